// Fuzz entries of the catalogue's readers and of settings.ini: row blocks, the update folder's
// row files and delete list, exchange and patch files, database files, the online catalogue's
// replies and the header links. One catalogue is opened per process; a refused input must
// leave every table as it was.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/DBUpdate.h"
#include "catalogue/FolderBase.h"
#include "catalogue/OnlineCatalog.h"
#include "catalogue/TreeExchange.h"
#include "framework/Serialization/MemoryCursor.h"
#include "mainwindow/HeaderLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

using InfoFurniture::TMemoryCursor;
using namespace Catalogue;

namespace Fuzz {

namespace {

QTemporaryDir &Folder()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    static QTemporaryDir dir;
    return dir;
}

// The catalogue every entry reads into, with a target folder and one plate in it.
struct TCatalogue {
    TCatalogueDatabases Set{Folder().path() + QStringLiteral("/catalogue")};
    TDBRowPlateMaterialDir *Target = nullptr;
    TCatalogue()
    {
        Set.Open();
        Target = Set.TablePlateDirectory->NewRow(nullptr);
        Target->SetName(QStringLiteral("Target"));
        Target->Post();
        TDBRowPlateMaterial *plate = Set.TablePlateMaterials->NewRow(Target);
        plate->SetName(QStringLiteral("plate"));
        plate->Post();
        Set.TableMaterials->FormatName = QStringLiteral("materials");
        Set.TablePlateMaterials->FormatName = QStringLiteral("pmaterials");
        Set.SaveCatalogueDatabases(nullptr);
    }
    // The rows of every table, in the catalogue's order of tables.
    std::vector<unsigned> Counts() const
    {
        std::vector<unsigned> counts;
        for (const TDBATableBase *table : Set.CatalogueTables) counts.push_back(table->Count());
        return counts;
    }
};

TCatalogue &Catalogue()
{
    static TCatalogue catalogue;
    return catalogue;
}

// Runs a catalogue read: refused, it must leave the tables as they were; read, its new rows go
// again so that the catalogue stays small.
template <class F> void CatalogueRead(F read)
{
    TCatalogue &c = Catalogue();
    const auto before = c.Counts();
    bool done = false;
    Refusable([&] {
        read(c);
        done = true;
    });
    if (!done && c.Counts() != before) Finding("a refused catalogue input changed the catalogue");
    if (c.Set.ChangeCount() != 0) Finding("a catalogue input left unsaved changes");
    if (!done) return;
    for (std::size_t t = 0; t < before.size(); ++t) {
        TDBATableBase *table = c.Set.CatalogueTables[t];
        while (table->Count() > before[t]) {
            TAFolderBase *row = table->AtBase(int(table->Count()) - 1);
            row->RowProperties = 0;
            if (!table->Delete(row)) break;
        }
        table->Save();
    }
}
}

void RowBlocks(const uint8_t *data, std::size_t size)
{
    const QByteArray image = Bytes(data, size);
    CatalogueRead([&](TCatalogue &c) {
        TDBRowPlateMaterial *row = c.Set.TablePlateMaterials->NewRow(c.Target);
        try {
            auto cursor = TMemoryCursor::ForRead(image);
            row->Memory(&cursor, InfoFurniture::MEMORY_READ, 0);
            row->Post();
        } catch (...) {
            // As every reader of row blocks does: the plate made for the read goes with what
            // its making and its read brought.
            row->TakeBackRead(true);
            row->RowProperties = 0;
            c.Set.TablePlateMaterials->Delete(row);
            c.Set.TablePlateMaterials->Save();
            throw;
        }
        c.Set.SaveCatalogueDatabases(nullptr);
    });
}

void UpdateFolder(const uint8_t *data, std::size_t size)
{
    const QByteArray image = Bytes(data, size);
    CatalogueRead([&](TCatalogue &c) {
        TDBUpdate update(c.Set.TableMaterials);
        update.ImportRowImage(image);
    });
    // The same bytes as a delete list: it may delete, but only rows it names by article.
    TCatalogue &c = Catalogue();
    const auto before = c.Counts();
    TDBUpdate update(c.Set.TablePlateMaterials);
    Refusable([&] { update.ApplyDeleteList(QString::fromUtf8(image)); });
    const std::vector<unsigned> after = c.Counts();
    for (std::size_t t = 0; t < after.size(); ++t)
        if (c.Set.CatalogueTables[t] != c.Set.TablePlateMaterials && after[t] != before[t]) Finding("a delete list changed other tables");
    if (c.Set.TablePlateMaterials->Count() == 0) {
        // The fixed plate went (it has no article): make it again for the next input.
        TDBRowPlateMaterial *plate = c.Set.TablePlateMaterials->NewRow(c.Target);
        plate->SetName(QStringLiteral("plate"));
        plate->Post();
        c.Set.SaveCatalogueDatabases(nullptr);
    }
}

void ExchangeFile(const uint8_t *data, std::size_t size)
{
    const QByteArray image = Bytes(data, size);
    CatalogueRead([&](TCatalogue &c) {
        TDBTreeImportExport &x = *c.Set.TablePlateDirectory->TreeExchange;
        x.SetTables(c.Set.TablePlateDirectory, c.Set.TablePlateMaterials);
        x.ReadSubtreeImage(image, c.Target, QStringLiteral("pmaterials"));
    });
}

void PatchFile(const uint8_t *data, std::size_t size)
{
    const QByteArray image = Bytes(data, size);
    CatalogueRead([&](TCatalogue &c) {
        TDBTreeImportExport &x = *c.Set.TablePlateDirectory->TreeExchange;
        x.SetTables(c.Set.TablePlateDirectory, c.Set.TablePlateMaterials);
        x.ReadPatchImage(image, c.Target, QStringLiteral("pmaterialspatch"), TDBATableBase::SameNameInFolder,
                         TDBATableBase::SameNameInFolder);
    });
}

// A database file of the catalogue as it lies in the folder: the catalogue opens with it or
// names it damaged.
void DatabaseFile(const uint8_t *data, std::size_t size)
{
    static int run = 0;
    const QString folder = Folder().path() + QStringLiteral("/db%1").arg(run++ % 4);
    QDir(folder).removeRecursively();
    {
        // A catalogue made once and copied: only the plates' file is the fuzzed one.
        static const QString made = [] {
            const QString path = Folder().path() + QStringLiteral("/made");
            TCatalogueDatabases set(path);
            set.Open();
            return path;
        }();
        QDir().mkpath(folder);
        for (const QString &name : QDir(made).entryList(QDir::Files)) QFile::copy(made + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        if (files.isEmpty()) return;
        const QString victim = folder + QLatin1Char('/') + files[std::size_t(size) % std::size_t(files.size())];
        QFile f(victim);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TCatalogueDatabases set(folder);
    Refusable([&] {
        set.Open();
        for (unsigned i = 0; i < set.TablePlateMaterials->Count(); ++i) set.TablePlateMaterials->AtBase(int(i))->GetName();
    });
}

void OnlineReply(const uint8_t *data, std::size_t size)
{
    const QByteArray reply = Bytes(data, size);
    QString fault;
    OnlineCatalog::ReplyValues(reply, QStringLiteral("table"), &fault);
    QString listFault;
    const auto catalogs = OnlineCatalog::ReplyCatalogs(reply, &listFault);
    if (!listFault.isEmpty() && !catalogs.empty()) Finding("a reply with a fault gave catalogues");
}

void SettingsIni(const uint8_t *data, std::size_t size)
{
    const QString folder = Folder().path() + QStringLiteral("/program");
    static const bool made = [&] {
        QDir().mkpath(folder + QStringLiteral("/docs"));
        QFile doc(folder + QStringLiteral("/docs/a.pdf"));
        doc.open(QIODevice::WriteOnly);
        QFile::link(QDir::tempPath(), folder + QStringLiteral("/away"));
        return true;
    }();
    (void)made;
    const QString path = folder + QStringLiteral("/settings.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (const THeaderLink &link : ReadHeaderLinks(path)) {
        const QUrl target = HeaderLinkTarget(link.Link, folder);
        if (!target.isLocalFile()) continue;
        const QFileInfo info(target.toLocalFile());
        if (info.canonicalFilePath() != QDir::cleanPath(info.absoluteFilePath()))
            Finding("a header link leads through a symbolic link");
    }
}

}
