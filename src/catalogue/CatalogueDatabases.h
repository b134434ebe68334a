#pragma once
// The materials catalogue: twelve database files below "\DataBases\Materials\", twenty tables
// loaded at start-up, tidied, kept in memory and written back.
#include "catalogue/CatalogueJournal.h"
#include "catalogue/Tables.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace InfoFurniture {
class IInfoProgress;
}

namespace Catalogue {

class TCatalogueDatabases : public TCatalogueTables {
public:
    // The folder of the database files, without a trailing separator.
    explicit TCatalogueDatabases(QString folder, QString driver = QStringLiteral("QSQLITE"));
    // Saves what is pending, then closes the tables and files.
    ~TCatalogueDatabases();

    std::function<void(const QString &, int)> CatalogueLoadBegin;
    std::function<void(int)> CatalogueLoadStep;
    std::function<void()> CatalogueLoadEnd;

    // Opens the files, makes, loads and tidies the tables. A file that cannot be opened raises
    // an error naming it. A save a crash left half done is put back first. A file that is
    // missing or empty while others hold rows is named in Warnings, and then nothing is tidied:
    // rows another table names may be in the file that could not be read. That finding is kept
    // in the folder (HeldTidyFile): later openings tidy nothing either until ConfirmTidy, told
    // which files were missing, agrees (without it nothing is deleted and Warnings says so).
    void Open();
    std::function<bool(const QString &question)> ConfirmTidy;
    // The file that holds back the tidy, naming the files once found missing or empty.
    QString HeldTidyFile() const { return FFolder + QStringLiteral("/TidyHeld.txt"); }

    // A write waits this long for another program's lock.
    int BusyTimeoutMs = 5000;
    // What the opening found and the user should hear of (translated texts).
    QStringList Warnings;
    TCatalogueJournal &Journal() { return FJournal; }

    // Deletes the items whose folder is missing (with folders == items: whole lost subtrees).
    // Protected rows stay where they are.
    void RemoveOrphans(TDBATableBase &folders, TDBATableBase &items);
    // Deletes the render materials no plate, edge or decor row names.
    void CleanUnusedMaterials();
    // Accompanying items of older files name their unit by its key: they take its short name.
    void UpgradeAttsUnits();
    // Deletes folders and items that cannot be reached from the top of the folder tree.
    static void RemoveUnreachableRows(TDBATableBase &folders, TDBATableBase &items);
    // Saves every table with changes; with a progress window it shows the stage.
    void SaveCatalogueDatabases(InfoFurniture::IInfoProgress *progress);
    // Saves pending changes, showing progress only when a window exists.
    void SaveChangedCatalogues(InfoFurniture::IInfoProgress *progress) { SaveCatalogueDatabases(progress); }
    int ChangeCount() const;

    TDbConnection *GetClassesConnection() const { return FClasses; }
    const QString &Folder() const { return FFolder; }

    std::vector<TDBATableBase *> CatalogueTables;
    std::vector<std::unique_ptr<TDbConnection>> CatalogueConnections;

private:
    TDbConnection &Connect(const QString &file);
    // False when the tidy is held back (a file missing or empty now or at an earlier opening
    // and the user did not agree); Warnings then says so.
    bool TidyAllowed(bool anyFile);
    template <class T> T *Register(std::unique_ptr<T> table, const char *caption, bool unique);

    QString FFolder;
    QString FDriver;
    TCatalogueJournal FJournal;
    QStringList FUnread;
    TDbConnection *FClasses = nullptr;
    std::vector<std::unique_ptr<TDBATableBase>> FOwned;
};

// Saves every table with changes, in order; with a progress window it shows the stage, without
// one it saves all the same. A failing table ends the save and passes the error on.
// `inside` runs in the same transaction after the tables' changes are written (writes of its own
// that must stand or fall with them); it runs even when the tables hold no change.
void SaveTables(const std::vector<TDBATableBase *> &tables, InfoFurniture::IInfoProgress *progress,
                const std::function<void()> &inside = {});

// The copies of a first start's catalogue (CopyDefaultCatalogue below).
struct TCatalogueSeed {
    QString DefaultFolder, DataRoot;
    bool Seeded = false;                  // the data root had no catalogue of its own
    QString FailedFolder;                 // a folder that could not be made
    QString FailedFile, Reason;           // a file that could not be written, and why
};

// The program's catalogue (none before the start-up opened it).
TCatalogueDatabases *CatalogueDatabases();
// Opens the program's catalogue in the data root's "\DataBases\Materials\" (seeding it from
// the default catalogue when the folder holds no database yet) and makes it the program's.
// `copied`: the first start's copies when they were made before (on the start-up's thread of
// copies); they count only for the same data root and default catalogue.
void OpenCatalogueDatabases(std::function<void(const QString &, int)> begin, std::function<void(int)> step,
                            std::function<void()> end, const std::optional<TCatalogueSeed> &copied = std::nullopt,
                            std::function<bool(const QString &)> confirmTidy = nullptr);
// Saves and closes the program's catalogue (at exit).
void CloseCatalogueDatabases();
// Where the default catalogue built with the program lies (for a program in `programFolder`).
QString DefaultCatalogueFolder();
QString DefaultCatalogueFolder(const QString &programFolder);
// The catalogue this build folder makes (where no installed one lies beside the program).
QString BuiltCatalogueFolder();
// Copies the default catalogue's files into the data root where they are missing; false when
// the data root has a catalogue of its own (nothing is copied).
bool SeedDefaultCatalogue(const QString &defaultFolder, const QString &dataRoot);
// The same in two steps: the copies, which throw nothing and touch nothing but files (any
// thread), and the outcome, which throws the copy's failure in the user's language.
TCatalogueSeed CopyDefaultCatalogue(const QString &defaultFolder, const QString &dataRoot);
bool FinishCatalogueSeed(const TCatalogueSeed &seed);

}
