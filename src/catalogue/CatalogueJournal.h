#pragma once
// One user action's writes to several catalogue files as one change. Before the action first
// writes a file, a copy of the file's committed state is kept in the folder "rollback" beside
// it; the mark "rollback/pending" stands while the action may have written part of its files.
// The action ends by taking the mark away once every file has committed. A failed action, or
// the next opening after a crash, copies the kept states back: the catalogue then holds the old
// state whole, never tables of two saves.
#include <QString>
#include <QStringList>
#include <vector>

namespace Catalogue {

class TDbConnection;

class TCatalogueJournal {
public:
    // `folder`: the folder of the database files.
    explicit TCatalogueJournal(QString folder);

    // Puts back the files of an action a crash left unfinished; the names of the files put
    // back (empty when the last action ended). Called before the files are opened.
    QStringList Recover();

    // Actions nest: only the outermost one keeps copies and ends.
    void Begin();
    // Every file written has committed: the old states are let go.
    void Commit();
    // The files written so far go back to their state before the action.
    void Abort();
    bool Active() const { return FDepth > 0; }

    // Called by a connection before it writes (`commitsAtOnce`: a write outside a transaction)
    // and after it committed a transaction.
    void BeforeWrite(TDbConnection &connection, bool commitsAtOnce);
    void Committed(TDbConnection &connection);

    QString RollbackFolder() const;

private:
    QString PendingMark() const;
    void Finish();

    QString FFolder;
    int FDepth = 0;
    bool FMarked = false;
    struct TKept {
        TDbConnection *Connection;
        bool Changed; // committed something since its copy was made
    };
    std::vector<TKept> FKept;
    TKept *Find(TDbConnection &connection);
};

// One action over a journal (none: no journal), aborted unless committed.
class TCatalogueAction {
public:
    explicit TCatalogueAction(TCatalogueJournal *journal);
    ~TCatalogueAction();
    TCatalogueAction(const TCatalogueAction &) = delete;
    TCatalogueAction &operator=(const TCatalogueAction &) = delete;
    void Commit();
    // Puts the files back at once (the destructor does it, silently, for an action left open).
    void Abort();

private:
    TCatalogueJournal *FJournal;
    bool FDone = false;
};

}
