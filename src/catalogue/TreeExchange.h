#pragma once
// Folder subtrees exchanged through files: a folder with its subfolders and items, written as
// row blocks (docs/catalogue-formats.md).
#include <QString>
#include <vector>

namespace Catalogue {

class TDBATableBase;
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
    TDBATableBase *Items() const { return FItems; }

    std::vector<TAFolderBase *> SelectedFolders, SelectedItems;

private:
    TDBATableBase *FFolders = nullptr;
    TDBATableBase *FItems = nullptr;
};

}
