#include "catalogue/PlateMaterial.h"
#include "catalogue/MaterialFolders.h"

#include "catalogue/Tables.h"
#include "framework/Paths.h"
#include "framework/Serialization/InfoMemory.h"
#include "startup/TextureIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

namespace Catalogue {

using namespace InfoFurniture;

void TDBRowMaterial::SetFieldValue(const QVariant &value, const QString &column)
{
    if (column.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && Owner) {
        const QString given = value.toString();
        QString text = given;
        for (int n = 1; Owner->FindByNameBase(text); ++n) text = given + QLatin1Char(' ') + QString::number(n);
        TAFolderBase::SetFieldValue(text, column);
        return;
    }
    TAFolderBase::SetFieldValue(value, column);
}

namespace {
QString BareName(const QString &file)
{
    QString name = file;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

bool ReadTexture(const QString &path, QByteArray &bytes)
{
    QFile f(path);
    if (path.isEmpty() || !Paths::OpenRegularFile(f, path)) return false;
    bytes = f.readAll();
    return true;
}

// The file a texture name stands for: the texture index's, else the one in "\Textures" (an
// index entry may name a file that has gone). Empty when neither can be read.
QString TextureSource(const QString &textureFile, QByteArray &bytes)
{
    const QString name = BareName(textureFile);
    if (!Paths::IsBareFileName(name) || Paths::ProgramFolder().isEmpty()) return QString();
    const QString indexed = TextureIndex().FindTexturePath(name);
    if (indexed != QLatin1String("-1") && ReadTexture(indexed, bytes)) return indexed;
    const QString inFolder = Paths::FindCaseInsensitive(TTextureIndex::TextureFolder(), name);
    return ReadTexture(inFolder, bytes) ? inFolder : QString();
}

// Stores a texture that came in a block: by its bare name below "\Textures"; an equal file is
// taken as it is, a different one keeps its place and the texture gets "name_1.ext", ...
// Answers the name stored.
QString StoreTexture(const QString &name, const QByteArray &bytes, QString *written = nullptr)
{
    const QString folder = TTextureIndex::TextureFolder();
    QDir().mkpath(folder);
    const QFileInfo info(name);
    const QString base = info.completeBaseName(), suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString stored = name;
    for (int n = 1;; ++n) {
        const QString path = folder + QLatin1Char('/') + stored;
        const QFileInfo existing(path);
        if (!existing.exists() && !existing.isSymLink()) break;
        QByteArray old;
        if (existing.isFile() && !existing.isSymLink() && ReadTexture(path, old) && old == bytes) return stored;
        stored = base + QLatin1Char('_') + QString::number(n) + suffix;
    }
    const QString path = folder + QLatin1Char('/') + stored;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw NkError(TranslateText("Не удалось записать файл ") + path);
    TextureIndex().SetTexturePath(path, stored);
    if (written) *written = path;
    return stored;
}
}

QString StoreTextureFile(const QString &name, const QByteArray &bytes) { return StoreTexture(name, bytes); }

uint32_t TDBRowMaterial::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = mode & MEMORY_READ;
    if (reading) FStoredTexture.clear();
    if (reading) RequireBlock(*cursor, QStringLiteral("TDBRowMaterial"));
    QString textureName;
    QByteArray texture;
    if (!reading) {
        // Counting reads the file; the write that follows sends the bytes counted.
        if (mode == MEMORY_COUNT || FTexturePath.isEmpty() || BareName(FTexturePath) != BareName(TextureFile)) {
            FTextureBytes.clear();
            FTexturePath = TextureSource(TextureFile, FTextureBytes);
        }
        if (!FTexturePath.isEmpty()) {
            textureName = BareName(TextureFile);
            texture = FTextureBytes;
        }
    }
    const uint32_t n = MemoryBlock(cursor, mode, options, "TDBRowMaterial", 0, [&](TInfoMemory &m) {
        uint32_t opts = options;
        m.Field(opts);
        m.Add(TAFolderBase::Memory(m.Cursor(), m.Mode(), opts));
        // A texture without its file travels as its name alone.
        uint8_t hasTexture = textureName.isEmpty() ? 0 : 1;
        m.Field(hasTexture);
        if (reading && hasTexture > 1) throw NkDamagedData(TranslateText("Повреждён блок строки каталога"));
        if (!hasTexture) return;
        m.String(textureName);
        uint32_t size = static_cast<uint32_t>(texture.size());
        m.Field(size);
        if (reading) {
            m.Cursor()->Need(size);
            texture = QByteArray(reinterpret_cast<const char *>(m.Cursor()->Pos()), static_cast<qsizetype>(size));
            m.Cursor()->Skip(size);
        } else if (mode & MEMORY_WRITE) {
            m.Cursor()->Put(texture.constData(), size);
        }
        m.Add(size);
        if (reading && !Paths::IsBareFileName(textureName))
            throw NkDamagedData(TranslateText("Недопустимое имя файла текстуры: ") + textureName);
    });
    if (reading && !textureName.isEmpty() && !Paths::ProgramFolder().isEmpty()) {
        TextureFile = StoreTexture(textureName, texture, &FStoredTexture);
        IsModified = true;
    }
    return n;
}

void TDBRowMaterial::TakeBackRead(bool)
{
    if (!FStoredTexture.isEmpty()) QFile::remove(FStoredTexture);
    FStoredTexture.clear();
}

void TDBRowPlateMaterialDir::CopyDefaults(const TDBRowPlateMaterialDir *source, int mask)
{
    if (!source) return;
    IsModified = true;
    if (mask & 1) {
        Class = source->Class;
        Vendor = source->Vendor;
        SizeZ = source->SizeZ;
        Cost = source->Cost;
        Unit = source->Unit;
    }
    if (mask & 4) CopyMapping(*this, *source);
    if (mask & 2) CopyRender(*source);
    Post();
}

TCatalogueTables &TDBRowPlateMaterial::Tables() const
{
    auto *table = dynamic_cast<TDBTablePlatesMaterial *>(Owner);
    NK_CHECK_TEXT(table && table->Tables, "TableMaterials");
    return *table->Tables;
}

void TDBRowPlateMaterial::FillPlateMaterial(PlateMaterial &record) const
{
    const TCatalogueTables &tables = Tables();
    const TAFolderBase *cls = tables.TableClasses ? tables.TableClasses->FindByKeyBase(Class) : nullptr;
    const TAFolderBase *unit = tables.TableUnits ? tables.TableUnits->FindByKeyBase(Unit) : nullptr;
    record.Name = GetName();
    record.ClassName = cls ? cls->GetName() : QString();
    record.Artikul = Artikul;
    record.Vendor = QString::number(Vendor);
    record.FrontColor = FrontColor;
    record.BackColor = BackColor;
    record.LateralColor = LateralColor;
    record.SizeX = SizeX, record.SizeY = SizeY, record.SizeZ = SizeZ;
    record.IsFixedSizeX = IsFixedSizeX, record.IsFixedSizeY = IsFixedSizeY, record.IsFixedSizeZ = IsFixedSizeZ;
    const double texture[5] = {TextureSizeU, TextureSizeV, TextureMoveU, TextureMoveV, TextureAngle};
    for (int i = 0; i < 5; ++i) record.Texture[i] = texture[i];
    record.Cost = Cost;
    record.UnitName = unit ? unit->GetName() : QStringLiteral("Нет в базе");
    record.Stretch = Stretch;
}

void TDBRowPlateMaterial::SetFieldValue(const QVariant &value, const QString &column)
{
    const QString upper = column.toUpper();
    if (upper == QLatin1String("NAME") && Owner) {
        const QString given = value.toString();
        QString text = given;
        for (int n = 1; Owner->FindByNameBase(text); ++n) text = given + QLatin1Char(' ') + QString::number(n);
        TAFolderBase::SetFieldValue(text, column);
        return;
    }
    if (upper == QLatin1String("FRONTCOLOR") && Owner) {
        TDBTableMaterial &materials = *Tables().TableMaterials;
        // A plate whose render material is missing keeps its text: there is nothing to copy.
        TDBRowMaterial *source = materials.FindByName(value.toString());
        if (!source) {
            TAFolderBase::SetFieldValue(value, column);
            return;
        }
        TDBRowMaterial *copy = materials.NewRow(nullptr);
        copy->AssignFrom(source);
        TAFolderBase::SetFieldValue(copy->GetName(), column);
        return;
    }
    TAFolderBase::SetFieldValue(value, column);
}

int TDBRowPlateMaterial::GetPreview(QImage &picture)
{
    if (Owner)
        if (TDBRowMaterial *m = Tables().TableMaterials->FindByName(FrontColor)) return m->GetPreview(picture);
    return TAFolderBase::GetPreview(picture);
}

void TDBRowPlateMaterial::ApplyFolderDefaults(TDBRowPlateMaterialDir *folder, int mask, TDBTableMaterial *materials)
{
    if (!folder) return;
    if (!materials) materials = Tables().TableMaterials;
    TDBRowMaterial *material = materials->FindByName(FrontColor);
    // Thousands of rows in one action: each writes what it changed without reading it again.
    const TKeptImages kept{mask & 5 ? this : nullptr, mask & 2 ? material : nullptr};
    if (mask & 1) {
        SetClass(folder->Class);
        Vendor = folder->Vendor;
        SizeZ = folder->SizeZ;
        Cost = folder->Cost;
        Unit = folder->Unit;
        Wastes = folder->Wastes;
        IsModified = true;
    }
    if (mask & 4) {
        TextureSizeU = folder->SizeU;
        TextureSizeV = folder->SizeV;
        TextureMoveU = folder->MoveU;
        TextureMoveV = folder->MoveV;
        TextureAngle = folder->Angle;
        Stretch = folder->StretchedTexture;
        IsModified = true;
    }
    // A stored row is written at once; a new one still in memory with its save.
    if (!material) {
        if (!IsNew) Post();
        return;
    }
    if (mask & 2) ApplyRenderDefaults(*material, *folder);
    if (!IsNew) Post();
    if (!material->IsNew) material->Post();
}

namespace {
// A row a read made goes again (a protected row too).
void DropRow(TDBATableBase &table, TAFolderBase *row)
{
    row->RowProperties = 0;
    table.Delete(row);
    table.Save();
}

// Counts, writes or reads an optional related row (vendor, class, unit) of a plate block; on
// reading, an equal row already in the table wins over the imported one, and an imported row
// that stays is noted in `added`. Returns the key.
template <class Table, class Row>
uint32_t RelatedRow(TInfoMemory &m, Table &table, int32_t &key, bool &changed, std::vector<TAFolderBase *> &added)
{
    uint8_t present = 0;
    Row *row = nullptr;
    if (!m.Reading()) {
        row = table.FindByKey(key);
        present = row ? 1 : 0;
    }
    m.Field(present);
    if (!present) return 0;
    if (!m.Reading()) {
        m.Add(row->Memory(m.Cursor(), m.Mode(), m.Options()));
        return 0;
    }
    Row *imported = table.NewRow(nullptr);
    try {
        m.Add(imported->Memory(m.Cursor(), m.Mode(), m.Options()));
    } catch (...) {
        // Its read wrote the new row before its values: a refused block leaves no row of it.
        DropRow(table, imported);
        throw;
    }
    table.Save();
    key = imported->Index;
    for (unsigned i = 0; i < table.Count(); ++i) {
        Row *other = table.At(static_cast<int>(i));
        if (other != imported && other->Equals(*imported)) {
            key = other->Index;
            table.Delete(imported);
            table.Save();
            imported = nullptr;
            break;
        }
    }
    if (imported) added.push_back(imported);
    changed = true;
    return 0;
}
}

uint32_t TDBRowPlateMaterial::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    TCatalogueTables &tables = Tables();
    const bool reading = mode & MEMORY_READ;
    TDBRowMaterial *material = reading ? nullptr : tables.TableMaterials->FindByName(FrontColor);
    if (reading) {
        FReadMaterial = nullptr;
        FReadRelated.clear();
        // Only a row still waiting for its first save was made for this read.
        FMadeWith = IsNew ? FrontColor : QString();
    }
    // Without its render material the block would not be readable again: refuse it by name.
    if (reading) RequireBlock(*cursor, QStringLiteral("TDBRowPlateMaterial"));
    if (!reading && !material)
        throw NkError(TranslateText("Нет материала отрисовки у материала мебели: ") + GetName());
    try {
        return ReadOrWrite(cursor, mode, options, material);
    } catch (...) {
        // A block refused after its render material was made takes that material back.
        if (reading) TakeBackRead(false);
        throw;
    }
}

void TDBRowPlateMaterial::TakeBackRead(bool created)
{
    TDBTableMaterial *materials = Tables().TableMaterials;
    const auto drop = [&](TDBRowMaterial *material) {
        if (!material) return;
        material->TakeBackRead(true);
        DropRow(*materials, material);
    };
    drop(std::exchange(FReadMaterial, nullptr));
    for (TAFolderBase *row : std::exchange(FReadRelated, {})) DropRow(*row->Owner, row);
    // A plate made for the read got a render material of its own when it was made.
    if (created && !FMadeWith.isEmpty()) drop(materials->FindByName(std::exchange(FMadeWith, QString())));
}

uint32_t TDBRowPlateMaterial::ReadOrWrite(TMemoryCursor *cursor, int mode, uint32_t options, TDBRowMaterial *material)
{
    TCatalogueTables &tables = Tables();
    const bool reading = mode & MEMORY_READ;
    return MemoryBlock(cursor, mode, options, "TDBRowPlateMaterial", 0, [&](TInfoMemory &m) {
        uint32_t opts = options;
        m.Field(opts);
        m.Add(TAFolderBase::Memory(m.Cursor(), m.Mode(), opts));
        if (reading) {
            FReadMaterial = tables.TableMaterials->NewRow(nullptr);
            m.Add(FReadMaterial->Memory(m.Cursor(), m.Mode(), opts));
            FReadMaterial->Post();
            FrontColor = FReadMaterial->GetName();
            IsModified = true;
        } else {
            m.Add(material->Memory(m.Cursor(), m.Mode(), opts));
        }
        bool changed = false;
        RelatedRow<TDBTableVendors, TDBRowVendor>(m, *tables.TableVendors, Vendor, changed, FReadRelated);
        int32_t cls = Class;
        RelatedRow<TDBTableClass, TDBRowClass>(m, *tables.TableClasses, cls, changed, FReadRelated);
        if (reading) SetClass(cls);
        RelatedRow<TDBTableUnits, TDBRowUnit>(m, *tables.TableUnits, Unit, changed, FReadRelated);
        if (changed) IsModified = true;
    });
}

}
