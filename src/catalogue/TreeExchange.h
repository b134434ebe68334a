#pragma once
// Folder subtrees exchanged through files: a folder with its subfolders and items, written as
// row blocks (docs/catalogue-formats.md).
#include <QString>
#include <vector>

namespace InfoFurniture {
class TMemoryCursor;
}

namespace Catalogue {

class TDBATableBase;

// Checks the frame of the row block at the cursor (name, size inside the image) and moves past
// it; a damaged frame raises NkDamagedData.
void SkipRowBlock(InfoFurniture::TMemoryCursor &cursor);
// Writes the file through a temporary one: the old file is replaced only by a complete new one.
void WriteWholeFile(const QString &fileName, const QByteArray &image);
class TAFolderBase;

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

    std::vector<TAFolderBase *> SelectedFolders, SelectedItems;

private:
    TDBATableBase *FFolders = nullptr;
    TDBATableBase *FItems = nullptr;
};

}
