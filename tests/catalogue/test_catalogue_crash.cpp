// The catalogue under crashes, locks and lost files: a save is one change of every file it
// writes, a start-up after a crash finds the old or the new state whole and deletes nothing the
// user made, a locked file is waited for and a failed save keeps the edits.
#include "TestPaths.h"
#include "CatalogueFixture.h"
#include "ReadyChild.h"
#include "catalogue/CatalogueSetup.h"
#include "framework/Paths.h"
#include "startup/StartupSteps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <chrono>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Catalogue;

namespace {

class CrashTest : public TCatalogueTest {
protected:
    std::unique_ptr<TCatalogueDatabases> OpenSet(int busyMs = 5000)
    {
        auto set = std::make_unique<TCatalogueDatabases>(Folder());
        set->BusyTimeoutMs = busyMs;
        set->Open();
        return set;
    }
    // One column of a table's rows, read straight from the file.
    QStringList Column(const QString &file, const QString &table, const QString &column, const QString &where = {})
    {
        TDbConnection c(File(file));
        QSqlQuery q = c.Exec(QStringLiteral("SELECT ") + Quoted(column) + QStringLiteral(" FROM ") + Quoted(table) +
                             (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + QStringLiteral(" ORDER BY 1"));
        QStringList values;
        while (q.next()) values << q.value(0).toString();
        return values;
    }
    QString Integrity(const QString &file)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(File(file)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        QString result = sqlite3_step(st) == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))
                                                        : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return result;
    }
    // A render material, the plate that names it and a plate folder: what the save child edits.
    void MakeCatalogue()
    {
        auto set = OpenSet();
        TDBRowMaterial *m = set->TableMaterials->NewRow(nullptr);
        m->Name = QStringLiteral("Gen0");
        m->IsModified = true;
        TDBRowPlateMaterial *plate = set->TablePlateMaterials->NewRow(nullptr);
        plate->Name = QStringLiteral("Plate");
        plate->IsModified = true;
        TAFolderBase *folder = set->TablePlateDirectory->NewRow(nullptr);
        folder->Name = QStringLiteral("F0");
        folder->IsModified = true;
        set->SaveCatalogueDatabases(nullptr);
        // The plate's own new render material is left to the tidy; the plate names ours.
        plate->FrontColor = plate->BackColor = plate->LateralColor = QStringLiteral("Gen0");
        plate->IsModified = true;
        set->SaveCatalogueDatabases(nullptr);
    }
};

// Holds a write lock on a database file from another connection, as another program would.
class TLockHolder {
public:
    explicit TLockHolder(const QString &file)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &FDb, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(FDb, 5000);
        Ok = sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~TLockHolder() { Release(); sqlite3_close(FDb); }
    void Release()
    {
        if (Ok) sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
        Ok = false;
    }
    bool Ok = false;

private:
    sqlite3 *FDb = nullptr;
};

TEST_F(CrashTest, KilledWhileSavingLeavesTheOldOrNewCatalogueWholeAndTheStartDeletesNothing)
{
    constexpr int kills = 120;
    MakeCatalogue();
    const QByteArray folder = QFile::encodeName(Folder());
    long long last = 0;
    int changed = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const pid_t child = StartReadyChild(TestPaths::Beside("catalogue_save_child").constData(), {folder});
        ASSERT_NE(child, 0) << "kill " << kill << ": the child did not save";
        // Kills fall within a few saves after the first one.
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(30000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        // What the next start-up finds once it has put back an unfinished save.
        TCatalogueJournal(Folder()).Recover();
        for (const QString &file : QDir(Folder()).entryList({QStringLiteral("*.sqlite")}, QDir::Files))
            ASSERT_EQ(Integrity(file), QStringLiteral("ok")) << "kill " << kill << ": " << file.toStdString();
        const QStringList materials = Column(QStringLiteral("Materials.sqlite"), QStringLiteral("Materials"), QStringLiteral("Name"),
                                             QStringLiteral("\"Name\" LIKE 'Gen%'"));
        ASSERT_EQ(materials.size(), 1) << "kill " << kill << ": " << materials.join(QLatin1Char(' ')).toStdString();
        const long long generation = materials.first().mid(3).toLongLong();
        ASSERT_GE(generation, last) << "kill " << kill;
        EXPECT_EQ(Column(QStringLiteral("Plates.sqlite"), QStringLiteral("PlateMaterials"), QStringLiteral("FrontColor"),
                         QStringLiteral("\"Name\" = 'Plate'")),
                  QStringList{materials.first()})
            << "kill " << kill << ": the plate and its material come from two saves";
        EXPECT_EQ(Column(QStringLiteral("Plates.sqlite"), QStringLiteral("Directory"), QStringLiteral("NameDir")),
                  QStringList{QStringLiteral("F%1").arg(generation)})
            << "kill " << kill << ": a folder of another save, or one without its name";
        changed += generation != last;
        last = generation;

        // The start-up's tidy keeps the material the plate names.
        auto set = OpenSet();
        ASSERT_NE(set->TableMaterials->FindByName(materials.first()), nullptr) << "kill " << kill;
        EXPECT_TRUE(set->Warnings.isEmpty()) << set->Warnings.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_GT(changed, 0);
    EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("/rollback/pending")));
}

// A save that fails on one file puts back the files it already wrote and keeps every edit.
TEST_F(CrashTest, AnActionAbortedAfterOneFileCommittedPutsThatFileBack)
{
    MakeCatalogue();
    auto set = OpenSet();
    TCatalogueJournal &journal = set->Journal();
    TDBRowMaterial *m = set->TableMaterials->FindByName(QStringLiteral("Gen0"));
    ASSERT_NE(m, nullptr);
    {
        TCatalogueAction action(&journal);
        m->Name = QStringLiteral("Gen1");
        m->IsModified = true;
        set->TableMaterials->Save(); // committed inside the action
        EXPECT_EQ(Column(QStringLiteral("Materials.sqlite"), QStringLiteral("Materials"), QStringLiteral("Name"),
                         QStringLiteral("\"Name\" LIKE 'Gen%'")),
                  QStringList{QStringLiteral("Gen1")});
        action.Abort();
    }
    EXPECT_EQ(Column(QStringLiteral("Materials.sqlite"), QStringLiteral("Materials"), QStringLiteral("Name"),
                     QStringLiteral("\"Name\" LIKE 'Gen%'")),
              QStringList{QStringLiteral("Gen0")});
    EXPECT_FALSE(QDir(journal.RollbackFolder()).exists());
}

// A file that is missing or empty while the others hold the catalogue is named, and the tidy
// deletes nothing: the render materials only its plates name stay.
TEST_F(CrashTest, AMissingOrEmptyFileIsReportedAndNothingIsTidied)
{
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "missing");
        MakeCatalogue();
        const QStringList before = Column(QStringLiteral("Materials.sqlite"), QStringLiteral("Materials"), QStringLiteral("Name"));
        ASSERT_TRUE(before.contains(QStringLiteral("Gen0")));
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(File(QStringLiteral("Plates.sqlite") + suffix));
        if (empty) {
            QFile f(File(QStringLiteral("Plates.sqlite")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        {
            auto set = OpenSet();
            ASSERT_EQ(set->Warnings.size(), 1);
            EXPECT_TRUE(set->Warnings.first().contains(QStringLiteral("Plates.sqlite"))) << set->Warnings.first().toStdString();
        }
        EXPECT_EQ(Column(QStringLiteral("Materials.sqlite"), QStringLiteral("Materials"), QStringLiteral("Name")), before);
        for (const QString &file : QDir(Folder()).entryList(QDir::Files | QDir::NoDotAndDotDot)) QFile::remove(File(file));
    }
}

// The start after one that found a file missing makes that file anew, empty of rows: its tidy
// would delete every render material only the lost plates named. The finding outlives the
// start; every later start asks first, and deletes only when the user agrees.
TEST_F(CrashTest, TheTidyWaitsForTheUserAfterAStartThatFoundAFileMissing)
{
    struct TCase {
        const char *name;
        bool hook, answer;
    } const cases[] = {{"no one to ask", false, false}, {"the user says no", true, false}, {"the user agrees", true, true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        MakeCatalogue();
        const QStringList before = Column(QStringLiteral("Materials.sqlite"), QStringLiteral("Materials"), QStringLiteral("Name"));
        ASSERT_TRUE(before.contains(QStringLiteral("Gen0")));
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(File(QStringLiteral("Plates.sqlite") + suffix));
        OpenSet();
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            QStringList asked;
            {
                auto set = std::make_unique<TCatalogueDatabases>(Folder());
                if (c.hook)
                    set->ConfirmTidy = [&](const QString &question) {
                        asked << question;
                        return c.answer;
                    };
                set->Open();
                const bool tidied = c.answer && start == 0;
                EXPECT_EQ(set->Warnings.isEmpty(), c.answer);
                if (!set->Warnings.isEmpty()) {
                    EXPECT_TRUE(set->Warnings.first().contains(QStringLiteral("Plates.sqlite"))) << set->Warnings.first().toStdString();
                }
                EXPECT_EQ(asked.size(), c.hook && (start == 0 || !c.answer) ? 1 : 0);
                if (!asked.isEmpty()) {
                    EXPECT_TRUE(asked.first().contains(QStringLiteral("Plates.sqlite"))) << asked.first().toStdString();
                }
                EXPECT_EQ(QFileInfo::exists(set->HeldTidyFile()), !c.answer);
                if (tidied) {
                    EXPECT_EQ(set->TableMaterials->FindByName(QStringLiteral("Gen0")), nullptr);
                }
            }
            EXPECT_EQ(Column(QStringLiteral("Materials.sqlite"), QStringLiteral("Materials"), QStringLiteral("Name")).contains(
                          QStringLiteral("Gen0")),
                      !c.answer);
        }
        for (const QString &file : QDir(Folder()).entryList(QDir::Files | QDir::NoDotAndDotDot)) QFile::remove(File(file));
    }
}

// The program's catalogue loader, as the start-up runs it: the missing file is told through the
// start-up's warning, and at the next start the held tidy is asked through its question.
TEST_F(CrashTest, TheStartUpTellsAndAsksThroughItsProgress)
{
    QTemporaryDir root;
    Paths::SetProgramFolder(root.path());
    ClearCatalogueLoaders();
    InstallCatalogueDatabases();
    QStringList warned, asked;
    TLoadProgress progress;
    progress.Warn = [&](const QString &text) { warned << text; };
    progress.Ask = [&](const QString &question) {
        asked << question;
        return false;
    };
    const auto start = [&] {
        RunCatalogueLoaders(progress);
        CloseCatalogueDatabases();
    };
    start();  // the first start seeds the catalogue
    EXPECT_TRUE(warned.isEmpty()) << warned.join(QLatin1Char('|')).toStdString();
    const QString plates = root.path() + QStringLiteral("/DataBases/Materials/Plates.sqlite");
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(plates + suffix);
    start();
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned.first().contains(QStringLiteral("Plates.sqlite")));
    EXPECT_TRUE(asked.isEmpty());
    warned.clear();
    start();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("Plates.sqlite")));
    EXPECT_EQ(warned.size(), 1) << "no: nothing tidied, and said so";
    ClearCatalogueLoaders();
    Paths::SetProgramFolder(QString());
}

// A row made in memory reaches the file only when it is posted or saved; a posted row under a
// new folder writes the folder first and names its real key.
TEST_F(CrashTest, NoRowReachesTheFileBeforeItIsSaved)
{
    auto set = OpenSet();
    TAFolderBase *folder = set->TablePlateDirectory->NewRow(nullptr);
    EXPECT_LT(folder->Index, 0);
    EXPECT_TRUE(Column(QStringLiteral("Plates.sqlite"), QStringLiteral("Directory"), QStringLiteral("NameDir")).isEmpty());
    folder->Name = QStringLiteral("Doors");
    TDBRowPlateMaterial *plate = set->TablePlateMaterials->NewRow(folder);
    plate->Name = QStringLiteral("Oak");
    plate->Post();
    ASSERT_GT(folder->Index, 0);
    EXPECT_EQ(Column(QStringLiteral("Plates.sqlite"), QStringLiteral("Directory"), QStringLiteral("NameDir")),
              QStringList{QStringLiteral("Doors")});
    EXPECT_EQ(Column(QStringLiteral("Plates.sqlite"), QStringLiteral("PlateMaterials"), QStringLiteral("ParentIndex"),
                     QStringLiteral("\"Name\" = 'Oak'")),
              QStringList{QString::number(folder->Index)});
}

// Another program's write lock is waited for as long as the busy timeout says; a lock that
// outlasts it fails the save with the reason in the user's language, and the edits stay for
// the next save.
TEST_F(CrashTest, ALockedFileIsWaitedForAndAFailedSaveKeepsTheEdits)
{
    MakeCatalogue();
    {
        auto set = OpenSet(5000);
        TDBRowMaterial *m = set->TableMaterials->FindByName(QStringLiteral("Gen0"));
        ASSERT_NE(m, nullptr);
        m->Glossiness = 0.25;
        m->IsModified = true;
        auto holder = std::make_unique<TLockHolder>(File(QStringLiteral("Materials.sqlite")));
        ASSERT_TRUE(holder->Ok);
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder->Release();
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_NO_THROW(set->SaveCatalogueDatabases(nullptr));
        release.join();
        EXPECT_GE(clock.elapsed(), 250);
        EXPECT_EQ(set->ChangeCount(), 0);
    }
    auto set = OpenSet(200);
    TDBRowMaterial *m = set->TableMaterials->FindByName(QStringLiteral("Gen0"));
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->Glossiness, 0.25);
    m->Glossiness = 0.5;
    m->IsModified = true;
    TDBRowPlateMaterial *plate = set->TablePlateMaterials->FindByName(QStringLiteral("Plate"));
    plate->SizeZ = 0.022;
    plate->IsModified = true;
    {
        TLockHolder holder(File(QStringLiteral("Plates.sqlite")));
        ASSERT_TRUE(holder.Ok);
        try {
            set->SaveCatalogueDatabases(nullptr);
            ADD_FAILURE() << "a save onto a locked file must fail";
        } catch (const NkError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Plates.sqlite"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8("база данных занята другой программой"))) << e.what();
        }
        EXPECT_EQ(set->ChangeCount(), 2);
        // Neither file took part of the save.
        EXPECT_EQ(Column(QStringLiteral("Materials.sqlite"), QStringLiteral("Materials"), QStringLiteral("glossiness"),
                         QStringLiteral("\"Name\" = 'Gen0'")),
                  QStringList{QStringLiteral("0.25")});
    }
    set->SaveCatalogueDatabases(nullptr);
    EXPECT_EQ(set->ChangeCount(), 0);
    EXPECT_EQ(Column(QStringLiteral("Materials.sqlite"), QStringLiteral("Materials"), QStringLiteral("glossiness"),
                     QStringLiteral("\"Name\" = 'Gen0'")),
              QStringList{QStringLiteral("0.5")});
}

}
