#pragma once
// The catalogue tables: the abstract table every catalogue editor talks to, and the template
// that keeps all rows of one database table in memory for one row class.
#include "catalogue/CatalogueJournal.h"
#include "catalogue/DataSet.h"
#include "catalogue/FolderBase.h"
#include "catalogue/OnlineCatalog.h"
#include "framework/Events/TDPEvent.h"
#include "framework/Translate.h"

#include <QHash>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace InfoFurniture {
class IInfoProgress;  // infotree/InfoProgress.h
}

namespace Catalogue {

// The key a name is looked up under in a table's name index (its case-folded spelling), in a
// buffer of the calling thread that the next call overwrites.
const QString &FoldedLookupKey(const QString &name);

}
#include "catalogue/TreeExchange.h"
namespace Catalogue {

class TDBATableBase {
public:
    TDBATableBase() = default;
    // Watchers of the table's rows hear that it goes (a closed catalogue takes its tables along).
    virtual ~TDBATableBase() { OnGone.Fire(this); }
    TDBATableBase(const TDBATableBase &) = delete;
    TDBATableBase &operator=(const TDBATableBase &) = delete;

    virtual bool Eof() const = 0;
    virtual bool Delete(TAFolderBase *row = nullptr) = 0;
    virtual bool IsModified() const = 0;
    virtual void Clear() = 0;
    virtual void Save() = 0;
    virtual void KeepSaveState() = 0;
    virtual void WriteChanges() = 0;
    virtual void RestoreSaveState() = 0;
    virtual void EndSave() = 0;
    virtual int ChangeCount() const = 0;
    virtual void Load() = 0;
    virtual TAFolderBase *NewRowBase(TAFolderBase *parent) = 0;
    // A new row whose block is read at once: what the block brings needs no stand-in first.
    virtual TAFolderBase *NewRowForRead(TAFolderBase *parent) { return NewRowBase(parent); }
    // The other tables that reading this table's row blocks may write (render materials and
    // the rows a block brings along): an exchange read takes them into its one transaction.
    virtual std::vector<TDBATableBase *> TablesReadsWrite() const { return {}; }
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual unsigned Count() const = 0;
    virtual void ClearNameCache() = 0;
    virtual TAFolderBase *FindByNameBase(const QString &name) = 0;
    virtual TAFolderBase *FindByKeyBase(int32_t key) const = 0;
    virtual TAFolderBase *AtBase(int index) const = 0;
    virtual TAFolderBase *CurrentBase() const = 0;
    int IndexOf(const TAFolderBase *row) const;
    void AttachRow(TAFolderBase *row)
    {
        row->Owner = this;
        row->FRowOrder = ++FNextRowOrder;
    }

    // The name index: rows by case-folded name, made at the first look-up and then kept as
    // rows come, go and change their names (an import of thousands of rows of one name looked
    // every name up by a walk over the table). The row of a name is the first in the table's
    // order; `NoteName` files a row again under its current name.
    TAFolderBase *FindByNameIndexed(const QString &name) const;
    void NoteName(TAFolderBase *row);
    void NoteRowAdded(TAFolderBase *row);
    void NoteRowRemoved(TAFolderBase *row);
    // The first free k of FirstFreeName.
    std::size_t FirstFreeSuffix(const QString &base, QStringView separator, const TAFolderBase *self) const;

    // The online catalogue: sends the row, and for a row of the table "catalogues" its items and
    // subfolders below the record the server made for it. A failed row is handed to `onFailure`
    // with the server's error and its subtree is not sent; its siblings still are. Each row sent
    // steps the progress, when one is given.
    void UploadToOnlineCatalog(TAFolderBase *row, const QString &catalogId, TDBATableBase *items, TDBATableBase *folders,
                               const std::function<void(const QString &)> &onFailure,
                               InfoFurniture::IInfoProgress *progress = nullptr);
    // The number of rows that upload sends when every request succeeds.
    static int CountOnlineUpload(TAFolderBase *row, TDBATableBase *items, TDBATableBase *folders);
    // The server's catalogue list compared with the folders under `parent` (none: the top): a
    // folder is added for each catalogue whose name (in any case) none of them has; the added rows.
    std::vector<TAFolderBase *> AddOnlineCatalogs(TAFolderBase *parent, const std::vector<OnlineCatalog::TOnlineCatalogEntry> &list);

    // A folder and an item match when they are different rows with the same upper-case name
    // and the same parent.
    static bool SameNameInFolder(const TAFolderBase *a, const TAFolderBase *b);

    // An extra way to save a folder subtree, offered after the table's own format.
    struct TExport {
        std::function<void(TAFolderBase *folder, TDBATableBase *folders, TDBATableBase *items, const QString &file)> Operation;
        QString Description, Filter;
    };
    // Asks for the file of an extension, to save or to open; empty when cancelled.
    using TChooseFile = std::function<QString(bool save, const QString &extension)>;
    // The exchange files of a folder table, `items` the table shown under its folders. Nothing
    // happens without a format name; a subtree or patch is read only into a folder of this
    // table. A file of another format or a damaged one raises NkError from the exchanger.
    void ImportSubtree(TAFolderBase *folder, TDBATableBase *items, const TChooseFile &choose);
    void ExportSubtree(TAFolderBase *folder, TDBATableBase *items, const QString &file);
    void ImportPatch(TAFolderBase *folder, TDBATableBase *items, const TChooseFile &choose);
    void ExportPatch(TAFolderBase *folder, TDBATableBase *items, const TChooseFile &choose);
    // The patch files' extension: the format name followed by "patch".
    QString PatchExtension() const { return FormatName + QStringLiteral("patch"); }

    std::unique_ptr<TDBTreeImportExport> TreeExchange;
    QString TableName;
    QString KeyField = QStringLiteral("Index");
    QString Fields = QStringLiteral("*");
    std::unique_ptr<TDataSet> Query;
    bool UniqueNames = false;
    std::function<void(TDBATableBase *, TAFolderBase *)> OnRowPosted;
    QString Caption;
    QString FormatName;
    std::vector<TExport> Exports;
    Events::TPEvent<TAFolderBase *> OnChanged, OnAdded, OnDeleted;
    Events::TPEvent<TDBATableBase *> OnGone;
    std::function<void(const QString &, int)> OnLoadBegin;
    std::function<void(int)> OnLoadStep;
    std::function<void()> OnLoadEnd;

    TDbConnection &Connection() const { return Query->Connection(); }

protected:
    // Drops the name index; the next look-up makes it again from the rows.
    void DropNameIndex();

private:
    void BuildNameIndex() const;
    void File(TAFolderBase *row) const;
    void Unfile(TAFolderBase *row) const;
    // A name gone from the table: the free numbers noted for the names it could be numbered after.
    void ForgetFreeNumbers(const QString &folded) const;
    uint64_t FNextRowOrder = 0;
    mutable bool FNameIndexBuilt = false;
    // Case-folded name -> its rows in the table's order.
    mutable QHash<QString, std::vector<TAFolderBase *>> FNameIndex;
    // Case-folded base and separator -> a number below which every numbered name is taken.
    mutable QHash<QString, std::size_t> FFreeFrom;
};

template <class Row> class TATableBase : public TDBATableBase {
public:
    TATableBase(TDbConnection &connection, const QString &tableName, const QString &keyField = QString(),
                const QString &fields = QString())
    {
        KeyField = keyField.isEmpty() ? QStringLiteral("Index") : keyField;
        Fields = fields.isEmpty() ? QStringLiteral("*") : fields;
        TableName = tableName;
        CQuery query(connection);
        // The row classes' own columns first: a fresh file gets its table here.
        EnsureTableFields(query, tableName, KeyField, SchemaOf<Row>());
        for (const char *name : {"Priority", "RowProperties"})
            AddFieldIfMissing(query, tableName, {QString::fromLatin1(name), ftInteger, 0, QStringLiteral("0")}, true);
        Query = std::make_unique<TDataSet>(connection, TableName, KeyField);
        Query->OpenEmpty();
        TreeExchange = std::make_unique<TDBTreeImportExport>();
    }
    ~TATableBase() override
    {
        // Pending changes are written before a table goes away; a failing save loses nothing
        // more than the changes it could not write.
        try {
            Save();
        } catch (...) {
        }
        Clear();
    }

    std::vector<Row *> Rows;
    std::vector<Row *> DeletedRows;
    unsigned Position = 0;
    Row *Current = nullptr;

    bool Eof() const override { return Position >= Rows.size(); }
    void First() override
    {
        Position = 0;
        if (!Eof()) Current = Rows[0];
    }
    void Next() override
    {
        ++Position;
        if (!Eof()) Current = Rows[Position];
    }
    unsigned Count() const override { return static_cast<unsigned>(Rows.size()); }
    Row *At(int index) const { return Rows.at(static_cast<std::size_t>(index)); }
    TAFolderBase *AtBase(int index) const override { return At(index); }
    TAFolderBase *CurrentBase() const override { return Current; }
    void ClearNameCache() override { DropNameIndex(); }

    void Clear() override
    {
        ClearNameCache();
        for (Row *r : Rows) delete r;
        for (Row *r : DeletedRows) delete r;
        Rows.clear();
        DeletedRows.clear();
        Current = nullptr;
    }

    int ChangeCount() const override
    {
        int n = static_cast<int>(DeletedRows.size());
        for (const Row *r : Rows)
            if (r->IsModified) ++n;
        return n;
    }

    bool IsModified() const override
    {
        if (!DeletedRows.empty()) return true;
        return std::any_of(Rows.begin(), Rows.end(),
                           [](const Row *r) { return r->IsModified || r->IsDelete || r->Index == -1; });
    }

    void Load() override
    {
        ClearNameCache();
        Clear();
        OpenAll();
        int count = Query->RecordCount();
        if (OnLoadBegin) OnLoadBegin(TranslateText("Загрузка базы: ") + Caption, count);
        Rows.reserve(static_cast<std::size_t>(count));
        for (int i = 0; !Query->Eof(); ++i) {
            auto row = std::make_unique<Row>(Query.get());
            AttachRow(row.get());
            row->Reload();
            const bool refused = (UniqueNames && row->GetName().isEmpty()) || row->ParentIndex <= -100;
            if (refused) DeletedRows.push_back(row.release());
            else Rows.push_back(row.release());
            if (OnLoadStep) OnLoadStep(i);
            Query->Next();
        }
        if (OnLoadEnd) OnLoadEnd();
    }

    // A new row under a parent, held in memory with a temporary key: it reaches the file when
    // it is posted or its table saved, so a half-made row (a folder still without its name)
    // never stands in the catalogue.
    Row *NewRow(TAFolderBase *parent)
    {
        Row *row = new Row(parent, Query.get());
        AttachRow(row);
        Current = row;
        Rows.push_back(row);
        NoteRowAdded(row);
        OnAdded.Fire(row);
        return row;
    }
    TAFolderBase *NewRowBase(TAFolderBase *parent) override { return NewRow(parent); }

    bool Delete(TAFolderBase *row = nullptr) override
    {
        if (!row) row = Current;
        if (!row) return false;
        if (row->RowProperties & 1) return false;
        const auto it = std::find(Rows.begin(), Rows.end(), row);
        if (it == Rows.end()) throw TSilentAbort();
        OnDeleted.Fire(row);
        row->SetDeleted(true);
        DeletedRows.push_back(*it);
        Rows.erase(it);
        NoteRowRemoved(row);
        if (Current == row) Current = nullptr;
        Position = Count() + 1;
        return true;
    }
    bool DeleteRow(TAFolderBase *row = nullptr)
    {
        return Delete(row);
    }

    // Writes modifications and deletions in one transaction. A failure rolls the database back
    // and leaves every row as it was before the save (flags, keys, the deleted list).
    void Save() override
    {
        if (!IsModified()) return;
        KeepSaveState();
        TDbConnection &c = Connection();
        // Inside a catalogue action (TCatalogueEdit) the save joins its transaction: the action
        // commits it, or rolls it back and reads the rows again.
        if (c.InTransaction()) {
            try {
                WriteChanges();
            } catch (...) {
                RestoreSaveState();
                throw;
            }
            EndSave();
            return;
        }
        TCatalogueAction action(c.Journal);
        try {
            c.Begin();
            WriteChanges();
            c.Commit();
            action.Commit();
        } catch (...) {
            if (c.InTransaction()) c.Rollback();
            RestoreSaveState();
            throw;
        }
        EndSave();
    }

    // The steps of a save over several tables in one transaction (SaveTables): the rows' state
    // is kept, the changes are written inside the caller's transaction, and the save either
    // ends (the deleted rows go) or the kept state comes back.
    void KeepSaveState() override
    {
        FSaveState.clear();
        for (Row *r : Rows)
            if (r->IsModified) FSaveState.push_back({r, r->IsModified, r->IsNew, r->IsDelete, r->Index, r->ParentIndex});
        for (Row *r : DeletedRows) FSaveState.push_back({r, r->IsModified, r->IsNew, r->IsDelete, r->Index, r->ParentIndex});
    }
    void WriteChanges() override
    {
        for (std::size_t ct = 0; ct < Rows.size(); ++ct) {
            Row *r = Rows[ct];
            if (!r->IsModified) continue;
            r->Post();
            if (OnRowPosted) OnRowPosted(this, r);
            NK_CHECK_TEXT(!r->IsDelete, "!Rows[Ct]->IsDelete");
        }
        for (Row *r : DeletedRows) {
            r->SetDeleted(true);
            r->Post();
            if (OnRowPosted) OnRowPosted(this, r);
        }
    }
    void RestoreSaveState() override
    {
        for (const TSaveState &s : FSaveState) {
            s.R->IsModified = s.IsModified;
            s.R->IsNew = s.IsNew;
            s.R->IsDelete = s.IsDelete;
            s.R->Index = s.Index;
            s.R->ParentIndex = s.ParentIndex;
        }
        FSaveState.clear();
        Query->OpenEmpty();
    }
    void EndSave() override
    {
        FSaveState.clear();
        for (Row *r : DeletedRows) delete r;
        DeletedRows.clear();
    }

    Row *FindByName(const QString &name) { return static_cast<Row *>(FindByNameIndexed(name)); }
    TAFolderBase *FindByNameBase(const QString &name) override { return FindByName(name); }

    Row *FindByKey(int32_t key) const
    {
        for (Row *r : Rows)
            if (r->Index == key) return r;
        return nullptr;
    }
    TAFolderBase *FindByKeyBase(int32_t key) const override { return FindByKey(key); }

    void OpenAll() { Query->OpenAll(Fields); }
    void OpenEmpty() { Query->OpenEmpty(); }

private:
    struct TSaveState {
        Row *R;
        bool IsModified, IsNew, IsDelete;
        int32_t Index, ParentIndex;
    };
    std::vector<TSaveState> FSaveState;
};

}
