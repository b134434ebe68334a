#include "catalogue/PlateMaterial.h"

#include "catalogue/Tables.h"
#include "framework/Serialization/InfoMemory.h"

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
    if (mask & 4) {
        SizeU = source->SizeU;
        SizeV = source->SizeV;
        MoveU = source->MoveU;
        MoveV = source->MoveV;
        Angle = source->Angle;
        StretchedTexture = source->StretchedTexture;
    }
    if (mask & 2) CopyRender(*source);
    Post();
}

TCatalogueTables &TDBRowPlateMaterial::Tables() const
{
    auto *table = dynamic_cast<TDBTablePlatesMaterial *>(Owner);
    NK_CHECK_TEXT(table && table->Tables, "TableMaterials");
    return *table->Tables;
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

namespace {
float Channel(int32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.f; }
}

void TDBRowPlateMaterial::ApplyFolderDefaults(TDBRowPlateMaterialDir *folder, int mask)
{
    if (!folder) return;
    TDBRowMaterial *material = Tables().TableMaterials->FindByName(FrontColor);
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
    if (!material) {
        Post();
        return;
    }
    if (mask & 2) {
        material->SetTransparence(static_cast<float>(folder->Transparency * 0.01));
        material->SetMirrored(static_cast<float>(folder->Mirror * 0.01));
        material->SetIorBase(static_cast<float>(folder->Refraction));
        material->SetGlossiness(static_cast<float>(folder->Gloss));
        material->SetSpecLevel(static_cast<float>(folder->Amplitude));
        material->SetEmissiveR(Channel(folder->EmissionColor, 0));
        material->SetEmissiveG(Channel(folder->EmissionColor, 8));
        material->SetEmissiveB(Channel(folder->EmissionColor, 16));
        material->SetDiffuseR(Channel(folder->ReflectColor, 0));
        material->SetDiffuseG(Channel(folder->ReflectColor, 8));
        material->SetDiffuseB(Channel(folder->ReflectColor, 16));
        material->SetAbsorptionR(Channel(folder->AbsorptionColor, 0));
        material->SetAbsorptionG(Channel(folder->AbsorptionColor, 8));
        material->SetAbsorptionB(Channel(folder->AbsorptionColor, 16));
        material->SetSpecularR(Channel(folder->DiffuseColor, 0));
        material->SetSpecularG(Channel(folder->DiffuseColor, 8));
        material->SetSpecularB(Channel(folder->DiffuseColor, 16));
    }
    Post();
    material->Post();
}

namespace {
// Counts, writes or reads an optional related row (vendor, class, unit) of a plate block; on
// reading, an equal row already in the table wins over the imported one. Returns the key.
template <class Table, class Row>
uint32_t RelatedRow(TInfoMemory &m, Table &table, int32_t &key, bool &changed)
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
    m.Add(imported->Memory(m.Cursor(), m.Mode(), m.Options()));
    table.Save();
    key = imported->Index;
    for (unsigned i = 0; i < table.Count(); ++i) {
        Row *other = table.At(static_cast<int>(i));
        if (other != imported && other->Equals(*imported)) {
            key = other->Index;
            table.Delete(imported);
            table.Save();
            break;
        }
    }
    changed = true;
    return 0;
}
}

uint32_t TDBRowPlateMaterial::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    TCatalogueTables &tables = Tables();
    const bool reading = mode & MEMORY_READ;
    TDBRowMaterial *material = reading ? nullptr : tables.TableMaterials->FindByName(FrontColor);
    // Without its render material the block would not be readable again: refuse it by name.
    if (reading) RequireBlock(*cursor, QStringLiteral("TDBRowPlateMaterial"));
    if (!reading && !material)
        throw NkError(TranslateText("Нет материала отрисовки у материала мебели: ") + GetName());
    return MemoryBlock(cursor, mode, options, "TDBRowPlateMaterial", 0, [&](TInfoMemory &m) {
        uint32_t opts = options;
        m.Field(opts);
        m.Add(TAFolderBase::Memory(m.Cursor(), m.Mode(), opts));
        if (reading) {
            TDBRowMaterial *added = tables.TableMaterials->NewRow(nullptr);
            m.Add(added->Memory(m.Cursor(), m.Mode(), opts));
            added->Post();
            FrontColor = added->GetName();
            IsModified = true;
        } else {
            m.Add(material->Memory(m.Cursor(), m.Mode(), opts));
        }
        bool changed = false;
        RelatedRow<TDBTableVendors, TDBRowVendor>(m, *tables.TableVendors, Vendor, changed);
        int32_t cls = Class;
        RelatedRow<TDBTableClass, TDBRowClass>(m, *tables.TableClasses, cls, changed);
        if (reading) SetClass(cls);
        RelatedRow<TDBTableUnits, TDBRowUnit>(m, *tables.TableUnits, Unit, changed);
        if (changed) IsModified = true;
    });
}

}
