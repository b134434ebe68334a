/*
 * Owns the tables of the objects catalogue together with their database connections, and keeps one
 * such set for the whole program. At start-up the registered loader seeds an empty data root,
 * builds a set, loads its tables, applies the update folder and only then publishes the set
 * through gObjects. Tables are registered in one list, which loading, saving and change counting
 * all walk. The raw table and connection pointers handed out live no longer than the set.
 */
#include "objects/ObjectDatabases.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/DBUpdate.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "infotree/InfoProgress.h"

#include "startup/StartupSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace Objects {

using Catalogue::TDBATableBase;
using InfoFurniture::IInfoProgress;

TObjectDatabases::TObjectDatabases(QString folder, QString driver) : FFolder(std::move(folder)), FDriver(std::move(driver)) {}

TObjectDatabases::~TObjectDatabases()
{
    // Tables go before their connections (their destructors save what is pending).
    for (auto it = FOwned.rbegin(); it != FOwned.rend(); ++it) it->reset();
    FOwned.clear();
    FConnections.clear();
}

// SQLite creates a missing file but not its folder, hence mkpath. The returned reference survives
// later calls, since growing the vector moves the owning pointers and not the connections
// themselves.
TDbConnection &TObjectDatabases::Connect(const QString &file)
{
    QDir().mkpath(FFolder);
    FConnections.push_back(std::make_unique<TDbConnection>(FFolder + QLatin1Char('/') + file, FDriver));
    return *FConnections.back();
}

// The load callbacks are copied into the table at this moment, so they must be assigned to the set
// before Open. The back pointer is filled in just for table types that have a Set member.
// Ownership goes to FOwned, while ObjectTables and the caller get plain pointers.
template <class T> T *TObjectDatabases::Register(std::unique_ptr<T> table, const char *caption)
{
    T *t = table.get();
    t->OnLoadBegin = LoadBegin;
    t->OnLoadStep = LoadStep;
    t->OnLoadEnd = LoadEnd;
    t->Caption = TranslateText(QString::fromUtf8(caption));
    if constexpr (requires { t->Set; }) t->Set = this;
    ObjectTables.push_back(t);
    FOwned.push_back(std::move(table));
    return t;
}

void TObjectDatabases::Open()
{
    ObjectsConnection = &Connect(QStringLiteral("Objects.sqlite"));
    AnchorsConnection = &Connect(QStringLiteral("Anchors.sqlite"));
    TDbConnection &o = *ObjectsConnection;
    DBTableFurn = Register(std::make_unique<TDBTableFurn>(o, QStringLiteral("variant_furn")), "Варианты исполнения");
    DBTableColor = Register(std::make_unique<TDBTableColor>(o, QStringLiteral("variant_color")), "Варианты  исполнения - цвет");
    DBTableType = Register(std::make_unique<TDBTableType>(o, QStringLiteral("variant_type")), "Варианты исполнения - тип");
    DBTableAnchors = Register(std::make_unique<TDBTableAnchors>(*AnchorsConnection, QStringLiteral("Anchors")), "Привязки");
    DBTableObjectProducts = Register(
        std::make_unique<TDBTableObjectProducts>(
            o, QStringLiteral("products"),
            QStringLiteral("Product_id,Product_name,Catalogue_id,Bg_color,Is_in_specification,Height_above_floor,Article,"
                           "Price,Xper_1,Xper_2,Yper_1,Yper_2,Zper_1,Zper_2,X_min,Y_min,Z_min,Color,IsDraft,Priority,"
                           "RowProperties"),
            QStringLiteral("Product_id")),
        "Объекты");
    DBTableObjectCatalogue = Register(
        std::make_unique<TDBTableObjectCatalogue>(o, QStringLiteral("catalogues"),
                                                  QStringLiteral("Catalogue_id,Parent_id,Catalogue_name,Catalogue_type,Priority,RowProperties"),
                                                  QStringLiteral("Catalogue_id")),
        "Каталоги объектов");
    for (TDBATableBase *t : ObjectTables) t->Load();
    // Needs both tables loaded: whether a product can be reached depends on the folders.
    Catalogue::TCatalogueDatabases::RemoveUnreachableRows(*DBTableObjectCatalogue, *DBTableObjectProducts);
}

int TObjectDatabases::ChangeCount() const
{
    int n = 0;
    for (const TDBATableBase *t : ObjectTables) n += t->ChangeCount();
    return n;
}

void TObjectDatabases::Save(IInfoProgress *progress) { Catalogue::SaveTables(ObjectTables, progress); }

// --- the program's objects catalogue ----------------------------------------------------------

namespace {
// Null until a set is opened or installed, and null again after CloseObjectDatabases.
std::unique_ptr<TObjectDatabases> gObjects;
}

TObjectDatabases *ObjectDatabases() { return gObjects.get(); }

// The set held before is destroyed here, so pointers obtained from ObjectDatabases earlier become
// invalid.
void SetObjectDatabases(std::unique_ptr<TObjectDatabases> set) { gObjects = std::move(set); }

QString DefaultObjectsFolder()
{
    // Without an application object the program's folder is unknown; the empty string leads
    // straight to BuiltObjectsFolder.
    return DefaultObjectsFolder(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QString DefaultObjectsFolder(const QString &programFolder)
{
    if (!programFolder.isEmpty()) {
        // For a program in "/usr/bin" this is "/usr/share/nk3d/objects-catalogue" once cleanPath
        // has resolved the "..".
        const QString installed = programFolder + QStringLiteral("/../share/nk3d/objects-catalogue");
        if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed);
    }
    return BuiltObjectsFolder();
}

void SeedDefaultObjects(const QString &defaultFolder, const QString &dataRoot)
{
    // Only a data root without objects databases is seeded: a user's own files are never mixed
    // with ours.
    if (!QDir(dataRoot + QStringLiteral("/DataBases/Objects")).entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty())
        return;
    QDirIterator it(defaultFolder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(defaultFolder).relativeFilePath(source);
        // The test is on the path relative to the default folder, so it concerns the top level:
        // "Models/a.3ds" is left out, "DataBases/Models/a.3ds" is not.
        if (relative.startsWith(QLatin1Char('.')) || relative.startsWith(QStringLiteral("Models/"))) continue;
        const QString target = dataRoot + QLatin1Char('/') + relative;
        if (QFileInfo::exists(target)) continue;
        // QFile::copy does not create the folders of its target.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
        // QFile::copy carries over the source's permissions; a read-only installed file would
        // otherwise give a database that cannot be written.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

void InstallObjectDatabases()
{
    // Nothing is opened here; the closure runs when the start-up reaches this loader.
    AddCatalogueLoader(2, [](const TLoadProgress &progress) {
        OpenObjectDatabases(progress.Begin, progress.Step, progress.End);
    });
}

void OpenObjectDatabases(std::function<void(const QString &, int)> begin, std::function<void(int)> step,
                         std::function<void()> end)
{
    // Seeding has to come before Open, which may create the database files: once one exists,
    // SeedDefaultObjects returns without copying.
    SeedDefaultObjects(DefaultObjectsFolder(), Paths::ProgramFolder());
    auto set = std::make_unique<TObjectDatabases>(Paths::Join(QStringLiteral("\\DataBases\\Objects")));
    // Set before Open, because Register copies the callbacks into each table as it is made.
    set->LoadBegin = std::move(begin);
    set->LoadStep = std::move(step);
    set->LoadEnd = std::move(end);
    set->Open();
    // The maker's update folder; an imported product never overwrites the local price.
    Catalogue::TDBUpdate update(set->DBTableObjectProducts);
    update.KeptColumns << QStringLiteral("Price");
    update.ApplyUpdateFolder();
    // The splash is gone after the start-up: its closures must not be called again.
    for (TDBATableBase *t : set->ObjectTables) {
        t->OnLoadBegin = nullptr;
        t->OnLoadStep = nullptr;
        t->OnLoadEnd = nullptr;
    }
    // Published last: if a step above throws, the program keeps the set it had.
    gObjects = std::move(set);
}

void SaveObjectDatabases(IInfoProgress *progress)
{
    if (gObjects) gObjects->Save(progress);
}

void CloseObjectDatabases() { gObjects.reset(); }

}
