#pragma once
// Folder subtrees exchanged through files: a folder with its subfolders and items, written as
// row blocks, whole or as a patch merged into the rows already there (docs/catalogue-formats.md).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace InfoFurniture {
class TMemoryCursor;
}

namespace Catalogue {

class TDBATableBase;

// The first word of an exchange image and of a "_row" image.
inline constexpr int32_t kExchangeMagic = 3455;

// Checks the frame of the row block at the cursor (name, size inside the image) and moves past
// it; a damaged frame raises NkDamagedData.
void SkipRowBlock(InfoFurniture::TMemoryCursor &cursor);
// An image made by a writer that counts (cursor none, MEMORY_COUNT) and then writes (MEMORY_WRITE).
QByteArray CountedImage(const std::function<uint32_t(InfoFurniture::TMemoryCursor *, int)> &write);
// Writes the file through a temporary one: the old file is replaced only by a complete new one.
void WriteWholeFile(const QString &fileName, const QByteArray &image);

class TAFolderBase;
struct TRowRecord;

// Whether two rows are the same (a patch's row and a row of the catalogue).
using TRowMatch = std::function<bool(const TAFolderBase *, const TAFolderBase *)>;

class TDBTreeImportExport {
public:
    // Makes the tables the exchanger's and clears both selections.
    void SetTables(TDBATableBase *folders, TDBATableBase *items)
    {
        FFolders = folders;
        FItems = items;
        ClearSelection();
    }
    void ClearSelection()
    {
        SelectedFolders.clear();
        SelectedItems.clear();
    }
    // Adds the row to the selected items when the item table holds it, else to the folders.
    void Select(TAFolderBase *row);
    TDBATableBase *Folders() const { return FFolders; }
    // Writes the first selected folder with its subfolders and their items (a file of that
    // format). The file is replaced only when it was written whole.
    void WriteSubtree(const QString &fileName, const QString &formatName);
    // Reads a subtree file into the folder row. A file of another format, an unsupported
    // version or damaged data is refused with a message and leaves the tables as they were.
    void ReadSubtree(const QString &fileName, TAFolderBase *folder, const QString &formatName);
    // The same on images in memory (files are read whole).
    QByteArray SubtreeImage(const QString &formatName);
    void ReadSubtreeImage(const QByteArray &image, TAFolderBase *folder, const QString &formatName);
    TDBATableBase *Items() const { return FItems; }

    // Patches (the file's format name is the extension, e.g. "pmaterialspatch"): the selected
    // folder's subtree as above; reading merges it into the folder, overwriting the folders and
    // items that the rules match and adding the others. Refusals as for subtrees; a patch that
    // fails half way leaves the catalogue as it was.
    void WritePatch(const QString &fileName, const QString &extension, const TRowMatch &folderMatch,
                    TDBATableBase *folderTable, const TRowMatch &itemMatch, TDBATableBase *itemTable);
    void ReadPatch(const QString &fileName, TAFolderBase *folder, const QString &extension, const TRowMatch &folderMatch,
                   TDBATableBase *folderTable, const TRowMatch &itemMatch, TDBATableBase *itemTable);
    QByteArray PatchImage(const QString &extension);
    void ReadPatchImage(const QByteArray &image, TAFolderBase *folder, const QString &extension,
                        const TRowMatch &folderMatch, const TRowMatch &itemMatch);

    std::vector<TAFolderBase *> SelectedFolders, SelectedItems;

private:
    QByteArray Image(const QString &formatName, int32_t version);
    void Merge(const QByteArray &image, const std::vector<TRowRecord> &rows, TAFolderBase *folder,
               const TRowMatch &folderMatch, const TRowMatch &itemMatch);
    TDBATableBase *FFolders = nullptr;
    TDBATableBase *FItems = nullptr;
};

}
