#pragma once
// One user action on the catalogue as one step: a transaction on every database file its tables
// write to, committed together at the end. An action that fails before its commits rolls every
// file back, reads its rows back from the files and drops the rows it made, so memory and files
// agree again.
#include <vector>

namespace Catalogue {

class TAFolderBase;
class TDBATableBase;
class TDbConnection;

class TCatalogueEdit {
public:
    // Tables may repeat or share a file; a file already in a transaction is left to its owner.
    explicit TCatalogueEdit(std::vector<TDBATableBase *> tables);
    ~TCatalogueEdit();
    TCatalogueEdit(const TCatalogueEdit &) = delete;
    TCatalogueEdit &operator=(const TCatalogueEdit &) = delete;
    // Commits every file; a failed commit raises (the files not yet committed roll back).
    void Commit();

private:
    void RollBack();
    struct TTable {
        TDBATableBase *Table;
        std::vector<TAFolderBase *> Rows; // the rows before the action
    };
    std::vector<TTable> FTables;
    std::vector<TDbConnection *> FBegun;
    bool FDone = false;
};

}
