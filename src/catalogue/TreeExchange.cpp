#include "catalogue/TreeExchange.h"

#include "catalogue/CatalogueEdit.h"
#include "catalogue/TableBase.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSaveFile>

namespace Catalogue {

using namespace InfoFurniture;

// One row of an exchange image.
struct TRowRecord {
    uint8_t Kind = 0; // 0 folder, 1 item
    int32_t Key = 0, Parent = 0;
    QString Name;           // patches only
    std::size_t Offset = 0; // of the row's block in the image
};

namespace {
constexpr int32_t kSubtreeVersion = 1;
// Patches carry each row's name beside its keys: rows are matched by name before they are read.
constexpr int32_t kPatchVersion = 2;
// Per row: kind byte, own key, parent key, then the row's block (at least a block header).
constexpr std::size_t kMinRowBytes = 1 + 4 + 4 + 12;

[[noreturn]] void Damaged() { throw NkDamagedData(TranslateText("Файл обмена повреждён")); }

// Checks the whole image before anything is created: header, counts, every block's frame and
// every parent key. Returns the rows.
std::vector<TRowRecord> ParseImage(const QByteArray &image, const QString &formatName, int32_t expectedVersion)
{
    TMemoryCursor c = TMemoryCursor::ForRead(image);
    if (c.Remaining() < 4 || c.Take<int32_t>() != kExchangeMagic) throw NkDamagedData(TranslateText("Файл не является файлом обмена каталога"));
    QString format;
    MemoryString(&c, format, MEMORY_READ);
    if (format != formatName) throw NkDamagedData(TranslateText("Файл обмена другого формата: ") + format);
    const int32_t version = c.Take<int32_t>();
    if (version != expectedVersion)
        throw NkDamagedData(TranslateText("Неподдерживаемая версия файла обмена: ") + QString::number(version));
    const int32_t count = c.Take<int32_t>();
    if (count < 1 || static_cast<std::size_t>(count) > c.Remaining() / kMinRowBytes) Damaged();
    std::vector<TRowRecord> rows;
    QHash<int32_t, int> folderKeys;
    for (int32_t i = 0; i < count; ++i) {
        TRowRecord r;
        r.Kind = c.Take<uint8_t>();
        r.Key = c.Take<int32_t>();
        r.Parent = c.Take<int32_t>();
        if (r.Kind > 1) Damaged();
        if (version == kPatchVersion) MemoryString(&c, r.Name, MEMORY_READ);
        r.Offset = c.Offset();
        SkipRowBlock(c);
        // The first row is the exported folder; every other row hangs below a folder read before it.
        if (i == 0 ? r.Kind != 0 : !folderKeys.contains(r.Parent)) Damaged();
        if (r.Kind == 0) {
            if (folderKeys.contains(r.Key)) Damaged();
            folderKeys.insert(r.Key, i);
        }
        rows.push_back(std::move(r));
    }
    if (!c.AtEnd()) Damaged();
    return rows;
}

void ReadBlock(TAFolderBase *row, const QByteArray &image, std::size_t offset)
{
    TMemoryCursor c = TMemoryCursor::ForRead(image);
    c.Seek(offset);
    row->Memory(&c, MEMORY_READ, 0);
}

QByteArray ReadWhole(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw NkError(TranslateText("Не удалось открыть файл ") + fileName);
    return f.readAll();
}
}

QByteArray CountedImage(const std::function<uint32_t(TMemoryCursor *, int)> &write)
{
    QByteArray image(static_cast<qsizetype>(write(nullptr, MEMORY_COUNT)), '\0');
    TMemoryCursor c = TMemoryCursor::ForWrite(image);
    write(&c, MEMORY_WRITE);
    NK_CHECK_TEXT(c.AtEnd(), "AtEnd()");
    return image;
}

void WriteWholeFile(const QString &fileName, const QByteArray &image)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size() || !f.commit())
        throw NkError(TranslateText("Не удалось записать файл ") + fileName);
}

void SkipRowBlock(TMemoryCursor &c)
{
    // The block's frame: framed name, then its stored size from the block's start.
    TMemoryCursor head = c;
    const int32_t n = head.Take<int32_t>();
    if (n < 3 || static_cast<std::size_t>(n) > head.Remaining()) Damaged();
    head.Skip(static_cast<std::size_t>(n));
    const uint32_t size = head.Take<uint32_t>();
    if (size < static_cast<uint32_t>(n) + 16 || size > c.Remaining()) Damaged();
    c.Skip(size);
}

QByteArray TDBTreeImportExport::Image(const QString &formatName, int32_t version)
{
    NK_CHECK_TEXT(FFolders && !SelectedFolders.empty(), "SelectedFolders");
    // The folder, its subfolders breadth first, then the items of every one of them.
    std::vector<TAFolderBase *> folders{SelectedFolders.front()};
    for (std::size_t i = 0; i < folders.size(); ++i)
        for (unsigned k = 0; k < FFolders->Count(); ++k) {
            TAFolderBase *f = FFolders->AtBase(static_cast<int>(k));
            if (f->ParentIndex == folders[i]->Index && f != folders[i] &&
                std::find(folders.begin(), folders.end(), f) == folders.end())
                folders.push_back(f);
        }
    std::vector<TAFolderBase *> items;
    if (FItems && FItems != FFolders)
        for (TAFolderBase *f : folders)
            for (unsigned k = 0; k < FItems->Count(); ++k)
                if (FItems->AtBase(static_cast<int>(k))->ParentIndex == f->Index) items.push_back(FItems->AtBase(static_cast<int>(k)));

    auto write = [&](TMemoryCursor *c, int mode) {
        uint32_t n = 0;
        int32_t magic = kExchangeMagic, count = static_cast<int32_t>(folders.size() + items.size());
        QString format = formatName;
        n += MemoryValue(c, magic, mode);
        n += MemoryString(c, format, mode);
        n += MemoryValue(c, version, mode);
        n += MemoryValue(c, count, mode);
        auto row = [&](TAFolderBase *r, uint8_t kind) {
            int32_t key = r->Index, parent = r == folders.front() ? 0 : r->ParentIndex;
            n += MemoryValue(c, kind, mode);
            n += MemoryValue(c, key, mode);
            n += MemoryValue(c, parent, mode);
            if (version == kPatchVersion) {
                QString name = r->GetName();
                n += MemoryString(c, name, mode);
            }
            n += r->Memory(c, mode, 0);
        };
        for (TAFolderBase *f : folders) row(f, 0);
        for (TAFolderBase *i : items) row(i, 1);
        return n;
    };
    return CountedImage(write);
}

QByteArray TDBTreeImportExport::SubtreeImage(const QString &formatName) { return Image(formatName, kSubtreeVersion); }

void TDBTreeImportExport::WriteSubtree(const QString &fileName, const QString &formatName)
{
    WriteWholeFile(fileName, SubtreeImage(formatName));
}

void TDBTreeImportExport::ReadSubtree(const QString &fileName, TAFolderBase *folder, const QString &formatName)
{
    ReadSubtreeImage(ReadWhole(fileName), folder, formatName);
}

void TDBTreeImportExport::ReadSubtreeImage(const QByteArray &image, TAFolderBase *folder, const QString &formatName)
{
    NK_CHECK_TEXT(FFolders, "FFolders");
    Merge(image, ParseImage(image, formatName, kSubtreeVersion), folder, {}, {});
}

QByteArray TDBTreeImportExport::PatchImage(const QString &extension) { return Image(extension, kPatchVersion); }

void TDBTreeImportExport::WritePatch(const QString &fileName, const QString &extension, const TRowMatch &,
                                     TDBATableBase *folderTable, const TRowMatch &, TDBATableBase *itemTable)
{
    // The rules match rows when the patch is read; the writer only picks the tables.
    FFolders = folderTable;
    FItems = itemTable;
    WriteWholeFile(fileName, PatchImage(extension));
}

void TDBTreeImportExport::ReadPatch(const QString &fileName, TAFolderBase *folder, const QString &extension,
                                    const TRowMatch &folderMatch, TDBATableBase *folderTable, const TRowMatch &itemMatch,
                                    TDBATableBase *itemTable)
{
    FFolders = folderTable;
    FItems = itemTable;
    ReadPatchImage(ReadWhole(fileName), folder, extension, folderMatch, itemMatch);
}

void TDBTreeImportExport::ReadPatchImage(const QByteArray &image, TAFolderBase *folder, const QString &extension,
                                         const TRowMatch &folderMatch, const TRowMatch &itemMatch)
{
    NK_CHECK_TEXT(FFolders, "FFolders");
    Merge(image, ParseImage(image, extension, kPatchVersion), folder, folderMatch, itemMatch);
}

void TDBTreeImportExport::Merge(const QByteArray &image, const std::vector<TRowRecord> &rows, TAFolderBase *folder,
                                const TRowMatch &folderMatch, const TRowMatch &itemMatch)
{
    QHash<int32_t, TAFolderBase *> made; // stored folder key -> our folder row
    std::vector<std::pair<TDBATableBase *, TAFolderBase *>> created;
    // Rows a patch overwrote, with their images from before: a failure reads them back.
    std::vector<std::pair<TAFolderBase *, std::vector<QVariant>>> overwritten;
    // Every row read into so far: a patch may match one row again.
    QSet<TAFolderBase *> read;
    // The whole read is one transaction on every file it writes: a row posted on its own
    // would begin and commit its file, and its render material's, once per row.
    std::vector<TDBATableBase *> written{FFolders, FItems};
    for (TDBATableBase *table : {FFolders, FItems})
        if (table) for (TDBATableBase *other : table->TablesReadsWrite()) written.push_back(other);
    TCatalogueEdit edit(written);
    try {
        for (const TRowRecord &r : rows) {
            TDBATableBase *table = r.Kind == 0 || !FItems ? FFolders : FItems;
            TAFolderBase *parent = &r == &rows.front() ? folder : made.value(r.Parent);
            const int32_t parentKey = parent ? parent->Index : 0;
            TAFolderBase *row = nullptr;
            if (const TRowMatch &match = r.Kind == 0 ? folderMatch : itemMatch) {
                TAFolderBase probe{TSchemaOnly{}};
                probe.Name = r.Name;
                probe.ParentIndex = parentKey;
                for (unsigned k = 0; k < table->Count() && !row; ++k)
                    if (match(table->AtBase(static_cast<int>(k)), &probe)) row = table->AtBase(static_cast<int>(k));
            }
            if (row && read.contains(row)) {
                // Read again: what its last read brought goes, or nothing would take it back.
                row->TakeBackRead(false);
            } else if (row) {
                overwritten.emplace_back(row, row->RecordValues());
            } else {
                row = table->NewRowForRead(parent);
                created.emplace_back(table, row);
            }
            read.insert(row);
            ReadBlock(row, image, r.Offset);
            // The block brought the writer's parent key: the row hangs where it was read into.
            row->ParentIndex = parentKey;
            row->IsModified = true;
            row->Post();
            if (r.Kind == 0) made.insert(r.Key, row);
        }
    } catch (...) {
        // A file that fails half way leaves nothing of itself behind: the records it overwrote
        // come back as they were (not read again, which would make their render materials
        // anew), and what its reads made beside the rows goes.
        for (auto it = overwritten.rbegin(); it != overwritten.rend(); ++it) {
            it->first->TakeBackRead(false);
            it->first->RestoreRecord(it->second);
        }
        for (auto it = created.rbegin(); it != created.rend(); ++it) {
            it->second->TakeBackRead(true);
            it->second->RowProperties = 0;
            it->first->Delete(it->second);
        }
        for (auto &[table, row] : created) table->Save();
        for (auto &[row, before] : overwritten) row->Owner->Save();
        // What was taken back is written like the rest: the files hold what they held before.
        edit.Commit();
        throw;
    }
    FFolders->Save();
    if (FItems) FItems->Save();
    edit.Commit();
}

}
