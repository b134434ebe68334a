#pragma once
// The objects catalogue: "Objects.sqlite" (variants, products, folders) and "Anchors.sqlite"
// below "\DataBases\Objects\", loaded at start-up, tidied and written back on demand.
#include "objects/ObjectTables.h"

#include <functional>
#include <memory>
#include <vector>

namespace InfoFurniture {
class IInfoProgress;
}

namespace Objects {

class TObjectDatabases {
public:
    // The folder of the two files, without a trailing separator.
    explicit TObjectDatabases(QString folder, QString driver = QStringLiteral("QSQLITE"));
    ~TObjectDatabases();
    TObjectDatabases(const TObjectDatabases &) = delete;
    TObjectDatabases &operator=(const TObjectDatabases &) = delete;

    std::function<void(const QString &, int)> LoadBegin;
    std::function<void(int)> LoadStep;
    std::function<void()> LoadEnd;

    // Makes, loads and tidies the tables (unreachable folders and products go).
    void Open();
    // Saves every table with changes; a progress window, when given, shows the stage. Without
    // one the tables are saved all the same.
    void Save(InfoFurniture::IInfoProgress *progress);
    int ChangeCount() const;

    TDbConnection *ObjectsConnection = nullptr;
    TDbConnection *AnchorsConnection = nullptr;
    TDBTableFurn *DBTableFurn = nullptr;
    TDBTableColor *DBTableColor = nullptr;
    TDBTableType *DBTableType = nullptr;
    TDBTableAnchors *DBTableAnchors = nullptr;
    TDBTableObjectProducts *DBTableObjectProducts = nullptr;
    TDBTableObjectCatalogue *DBTableObjectCatalogue = nullptr;
    // The tables in the order they are made, loaded and saved.
    std::vector<Catalogue::TDBATableBase *> ObjectTables;
    const QString &Folder() const { return FFolder; }

private:
    TDbConnection &Connect(const QString &file);
    template <class T> T *Register(std::unique_ptr<T> table, const char *caption);

    QString FFolder, FDriver;
    std::vector<std::unique_ptr<TDbConnection>> FConnections;
    std::vector<std::unique_ptr<Catalogue::TDBATableBase>> FOwned;
};

// The program's objects catalogue (none before the start-up opened it).
TObjectDatabases *ObjectDatabases();
// Opens the data root's objects catalogue (seeded from the default one when the folder holds
// no database) and makes it the program's.
void OpenObjectDatabases(std::function<void(const QString &, int)> begin, std::function<void(int)> step,
                         std::function<void()> end);
// Where the default objects catalogue built with the program lies; copies it into a data root
// that has no objects databases yet.
QString DefaultObjectsFolder();
QString DefaultObjectsFolder(const QString &programFolder);
// The objects catalogue this build folder makes (where no installed one lies beside the program).
QString BuiltObjectsFolder();
void SeedDefaultObjects(const QString &defaultFolder, const QString &dataRoot);
// Registers the opening of the objects catalogue with the start-up, after the materials.
void InstallObjectDatabases();
// Saves the program's objects catalogue.
void SaveObjectDatabases(InfoFurniture::IInfoProgress *progress);
void CloseObjectDatabases();
// Installs a set as the program's (tests); takes it over.
void SetObjectDatabases(std::unique_ptr<TObjectDatabases> set);

}
