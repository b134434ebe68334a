#include "catalogue/CatalogueEdit.h"

#include "catalogue/DataSet.h"
#include "catalogue/TableBase.h"

#include <algorithm>
#include <unordered_set>

namespace Catalogue {

TCatalogueEdit::TCatalogueEdit(std::vector<TDBATableBase *> tables)
{
    try {
        for (TDBATableBase *table : tables) {
            if (!table || std::any_of(FTables.begin(), FTables.end(), [table](const TTable &t) { return t.Table == table; }))
                continue;
            TTable kept{table, {}};
            kept.Rows.reserve(table->Count());
            for (unsigned i = 0; i < table->Count(); ++i) kept.Rows.push_back(table->AtBase(int(i)));
            FTables.push_back(std::move(kept));
            TDbConnection &c = table->Connection();
            if (c.InTransaction()) continue;
            c.Begin();
            FBegun.push_back(&c);
        }
    } catch (...) {
        RollBack();
        FDone = true;
        throw;
    }
}

TCatalogueEdit::~TCatalogueEdit()
{
    if (FDone) return;
    try {
        RollBack();
    } catch (...) {
        // A rollback that fails leaves the file to the next start's repair.
    }
}

void TCatalogueEdit::Commit()
{
    if (FDone) return;
    std::size_t committed = 0;
    try {
        for (; committed < FBegun.size(); ++committed) FBegun[committed]->Commit();
    } catch (...) {
        FBegun.erase(FBegun.begin(), FBegun.begin() + std::ptrdiff_t(committed));
        RollBack();
        FDone = true;
        throw;
    }
    FDone = true;
}

void TCatalogueEdit::RollBack()
{
    for (TDbConnection *c : FBegun)
        if (c->InTransaction()) c->Rollback();
    FBegun.clear();
    // Memory follows the files again: rows made by the action go, the others read back.
    for (TTable &t : FTables) {
        // The record the data set holds is what the action wrote: the rows read the file again.
        if (t.Table->Query) t.Table->Query->OpenEmpty();
        const std::unordered_set<TAFolderBase *> before(t.Rows.begin(), t.Rows.end());
        std::vector<TAFolderBase *> made;
        for (unsigned i = 0; i < t.Table->Count(); ++i)
            if (!before.count(t.Table->AtBase(int(i)))) made.push_back(t.Table->AtBase(int(i)));
        for (TAFolderBase *row : made) {
            row->RowProperties &= ~1; // a protected row made here goes too
            t.Table->Delete(row);
        }
        for (TAFolderBase *row : t.Rows) {
            if (row->IsNew) continue;
            row->IsModified = false;
            row->IsCurrent = false;
            row->Reload();
        }
        t.Table->ClearNameCache();
    }
}

}
