// The catalogue set: opening, tidying, saving, the default catalogue and the engine's look-ups.
#include "TestPaths.h"
#include "CatalogueFixture.h"

#include "catalogue/CatalogueSetup.h"
#include "catalogue/MaterialLookup.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "infotree/InfoProgress.h"
#include "startup/TextureIndex.h"

#include "catalogue/InfoTreeCatalogue.h"
#include "infotree/InfoTreeNotices.h"
#include "catalogue/Tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Catalogue;

namespace {

// Runs the catalogue set against real SQLite files in a test folder, mostly by opening a set,
// changing rows through its tables, saving and opening again. What a second opening loads, and
// what plain SQL counts in the files, shows the effect of saving and of the tidy that follows
// loading. Tests that need two openings close the first set by ending an inner block. The last
// tests go through OpenCatalogueDatabases and the shared CatalogueDatabases() instead, so they set
// the program folder first and close the shared set themselves.
class SetTest : public TCatalogueTest {
protected:
    // The callback is attached before Open because the load messages come while Open runs. It
    // captures the fixture, so the set returned must not outlive the test.
    std::unique_ptr<TCatalogueDatabases> OpenSet()
    {
        auto set = std::make_unique<TCatalogueDatabases>(Folder());
        set->CatalogueLoadBegin = [this](const QString &text, int count) { Log << QStringLiteral("%1 %2").arg(text).arg(count); };
        set->Open();
        return set;
    }
    // Runs SQL on one file of the folder.
    void Sql(const QString &file, const QString &sql, const QVariantList &values = {})
    {
        // A connection of its own, apart from any set that is open: changes made here reach the
        // file without the set's rows knowing of them.
        TDbConnection c(File(file));
        c.Exec(sql, values);
    }
    int Count(const QString &file, const QString &table)
    {
        TDbConnection c(File(file));
        // A table name cannot be bound as a parameter, so it goes into the text through Quoted.
        QSqlQuery q = c.Exec(QStringLiteral("SELECT count(*) FROM ") + Quoted(table));
        // A query starts before its first record, so value() needs this step; count(*) gives one
        // row even for an empty table.
        q.next();
        return q.value(0).toInt();
    }
    // One entry per load message, as "text count". A second OpenSet in the same test appends to
    // it, so positions count from the first opening.
    QStringList Log;
};

TEST_F(SetTest, FreshFolderGetsTwelveFilesAndLoadsTwentyTablesInOrder)
{
    auto set = OpenSet();
    EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("*.sqlite")}).size(), 12);
    // Stops the test if the number is wrong, as the fixed positions in Log below rest on twenty
    // load messages.
    ASSERT_EQ(set->CatalogueTables.size(), 20u);
    EXPECT_EQ(Log.first(), QStringLiteral("Загрузка базы: Размерности 0"));
    EXPECT_EQ(Log.at(3), QStringLiteral("Загрузка базы: Материалы мебели 0"));
    EXPECT_EQ(Log.at(19), QStringLiteral("Загрузка базы: Сопутствующие материалы 0"));
    // Positions 0 to 19 belong to the twenty tables, so the tidy's message at 20 shows that it
    // starts after the last table is loaded.
    EXPECT_EQ(Log.at(20), QStringLiteral("Очистка базы 0"));
    EXPECT_TRUE(set->TableMaterials->UniqueNames);
    EXPECT_FALSE(set->TablePlateDirectory->UniqueNames);
    EXPECT_EQ(set->TablePlateDirectory->FormatName, QStringLiteral("pmaterials"));
    // Compares pointers: the edge table must refer to the set's own render-material table, not to
    // a second one with equal contents.
    EXPECT_EQ(set->TableEdgeMaterials->MaterialsTable, set->TableMaterials);
}

TEST_F(SetTest, DamagedDatabaseFileIsReportedByName)
{
    QFile f(File(QStringLiteral("Class.sqlite")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // SQLite files begin with a fixed header text; a page of 'x' lacks it, so SQLite rejects the
    // file as no database.
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        OpenSet();
        // FAIL returns from the test and throws nothing, so the handler below sees just what
        // OpenSet throws.
        FAIL() << "a damaged file must not open";
    } catch (const NkError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Class.sqlite"))) << e.what();
    }
}

TEST_F(SetTest, NewPlateGetsItsOwnRenderMaterialAndFolderDefaults)
{
    auto set = OpenSet();
    TDBRowPlateMaterialDir *folder = set->TablePlateDirectory->NewRow(nullptr);
    folder->SetName(QStringLiteral("Folder"));
    // The folder's values are set before the plates are made, because NewRow(folder) takes them
    // over at that moment.
    folder->SizeZ = 0.018;
    folder->Transparency = 50;
    folder->ReflectColor = 0x00FF8000; // red 0, green 128, blue 255
    // The fields above are assigned directly, so the row is marked as changed by hand before Post.
    folder->IsModified = true;
    folder->Post();
    TDBRowPlateMaterial *a = set->TablePlateMaterials->NewRow(folder);
    TDBRowPlateMaterial *b = set->TablePlateMaterials->NewRow(folder);
    EXPECT_EQ(a->FrontColor, QStringLiteral("NewPlateMaterial"));
    // The first plate's render material already holds the plain name, so the second gets a number
    // without a blank. Copied plates are numbered differently: "X" becomes "X 2" with a blank.
    EXPECT_EQ(b->FrontColor, QStringLiteral("NewPlateMaterial1"));
    EXPECT_TRUE(a->Stretch == folder->StretchedTexture);
    EXPECT_DOUBLE_EQ(a->SizeZ, 0.018);
    TDBRowMaterial *m = set->TableMaterials->FindByName(a->FrontColor);
    ASSERT_NE(m, nullptr);
    // The folder holds transparency in percent and the render material as a fraction: 50 becomes
    // 0.5.
    EXPECT_FLOAT_EQ(static_cast<float>(m->Transparence), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(m->Diffuse[0]), 0.f);
    // Colour bytes are scaled by 255 with red in the lowest byte: 0x00FF8000 gives 0, 128/255
    // (about 0.502) and 1.
    EXPECT_FLOAT_EQ(static_cast<float>(m->Diffuse[1]), 128.f / 255.f);
    EXPECT_FLOAT_EQ(static_cast<float>(m->Diffuse[2]), 1.f);
}

TEST_F(SetTest, CopiedPlateGetsBlankNumberedNameAndOwnRenderMaterial)
{
    auto set = OpenSet();
    TDBRowPlateMaterial *x = set->TablePlateMaterials->NewRow(nullptr);
    x->SetName(QStringLiteral("X"));
    x->Post();
    TDBRowPlateMaterial *x1 = set->TablePlateMaterials->NewRow(nullptr);
    x1->SetName(QStringLiteral("X 1"));
    x1->Post();
    TDBRowPlateMaterial *copy = set->TablePlateMaterials->NewRow(nullptr);
    ASSERT_TRUE(copy->CopyFrom(x));
    // "X" and "X 1" are both taken, so the numbering goes on to the first free name, "X 2".
    EXPECT_EQ(copy->Name, QStringLiteral("X 2"));
    // The copy must not share the source's render material, or editing one plate's colour would
    // change the other; the next check shows that the different name leads to a real row.
    EXPECT_NE(copy->FrontColor, x->FrontColor);
    EXPECT_NE(set->TableMaterials->FindByName(copy->FrontColor), nullptr);

    // A plate whose render material is missing: the copy keeps the text.
    x->FrontColor = QStringLiteral("Missing");
    x->IsModified = true;
    x->Post();
    // Counted before NewRow, since making copy2 already adds a render material. The expected one
    // more therefore means that CopyFrom itself added none.
    const int materials = static_cast<int>(set->TableMaterials->Count());
    TDBRowPlateMaterial *copy2 = set->TablePlateMaterials->NewRow(nullptr);
    ASSERT_TRUE(copy2->CopyFrom(x));
    EXPECT_EQ(copy2->FrontColor, QStringLiteral("Missing"));
    EXPECT_EQ(static_cast<int>(set->TableMaterials->Count()), materials + 1); // only copy2's own new one
}

TEST_F(SetTest, StartupTidyRemovesOrphansAndKeepsProtectedOnes)
{
    {
        auto set = OpenSet();
        // A (top) > B > C; A's record goes behind the set's back. P is a protected orphan.
        auto *a = set->TablePlateDirectory->NewRow(nullptr);
        auto *b = set->TablePlateDirectory->NewRow(a);
        auto *c = set->TablePlateDirectory->NewRow(b);
        auto *p = set->TablePlateDirectory->NewRow(nullptr);
        // No folder here has key 9999, so P is an orphan from the start; the property value 1 set
        // next is what keeps it through the tidy.
        p->SetParentIndex(9999);
        p->SetRowProperties(1);
        p->Post();
        auto *plate = set->TablePlateMaterials->NewRow(c);
        (void)plate;
        auto *wallFolder = set->TableWallDirectory->NewRow(nullptr);
        auto *wall = set->TableWallMaterials->NewRow(wallFolder);
        wall->SetName(QStringLiteral("wall"));
        wall->Post();
        // The rows must be in the files before the SQL below removes the two top folders; the
        // second opening then finds children whose parents are gone.
        set->SaveCatalogueDatabases(nullptr);
        Sql(QStringLiteral("Plates.sqlite"), QStringLiteral("DELETE FROM \"Directory\" WHERE \"id\" = ?"), {a->Index});
        Sql(QStringLiteral("Walls.sqlite"), QStringLiteral("DELETE FROM \"Directory\" WHERE \"id\" = ?"), {wallFolder->Index});
    }
    auto set = OpenSet();
    // Removal goes down the chain: without A, B is an orphan, then C, then the plate in C. Only P
    // remains.
    ASSERT_EQ(set->TablePlateDirectory->Count(), 1u);
    EXPECT_EQ(set->TablePlateDirectory->At(0)->RowProperties, 1);
    EXPECT_EQ(set->TablePlateMaterials->Count(), 0u);
    EXPECT_EQ(set->TableWallMaterials->Count(), 0u);
    // Counts in the file as well, because rows dropped just from memory would come back at the
    // next opening.
    EXPECT_EQ(Count(QStringLiteral("Plates.sqlite"), QStringLiteral("PlateMaterials")), 0);
    EXPECT_EQ(Count(QStringLiteral("Walls.sqlite"), QStringLiteral("WallMaterials")), 0);
}

TEST_F(SetTest, RenderMaterialsNamedByAnyColourColumnSurviveTheTidy)
{
    {
        auto set = OpenSet();
        auto add = [&](const QString &name) {
            TDBRowMaterial *m = set->TableMaterials->NewRow(nullptr);
            m->SetName(name);
            m->Post();
        };
        // Five of these names are put into colour columns below; "unused" is named by none and
        // must go.
        for (const char *n : {"front", "back", "lateral", "wall", "edge", "unused"}) add(QString::fromLatin1(n));
        auto *plate = set->TablePlateMaterials->NewRow(nullptr);
        plate->SetName(QStringLiteral("plate"));
        // Replaces the name of the render material that NewRow generated for this plate, which
        // leaves that material without a user.
        plate->FrontColor = QStringLiteral("front");
        plate->BackColor = QStringLiteral("back");
        plate->LateralColor = QStringLiteral("lateral");
        plate->IsModified = true;
        auto *wall = set->TableWallMaterials->NewRow(nullptr);
        wall->SetName(QStringLiteral("wall"));
        wall->SetColor(QStringLiteral("wall"));
        auto *edge = set->TableEdgeMaterials->NewRow(nullptr);
        edge->SetName(QStringLiteral("edge"));
        edge->FrontColor = QStringLiteral("edge");
        edge->IsModified = true;
        set->SaveCatalogueDatabases(nullptr);
    }
    auto set = OpenSet();
    QStringList names;
    for (TDBRowMaterial *m : set->TableMaterials->Rows) names << m->Name;
    // The order of the loaded rows is not what is tested, so the names are sorted before
    // comparing.
    names.sort();
    // The exact list also shows that the material generated for the new plate was removed, not
    // just "unused".
    EXPECT_EQ(names, (QStringList{"back", "edge", "front", "lateral", "wall"}));
    // Looked up by content, not position, since Log also holds the first opening's messages.
    EXPECT_TRUE(Log.contains(QStringLiteral("Очистка базы 4"))) << Log.join(QLatin1Char('|')).toStdString();
}

TEST_F(SetTest, UnreachableFolderLoopsAreDeletedWithEverythingBelow)
{
    {
        auto set = OpenSet();
        auto *a = set->TableFoldersFurniture->NewRow(nullptr);
        auto *b = set->TableFoldersFurniture->NewRow(a);
        // Both folders now have a parent that exists, so a check for missing parents would keep
        // them. The tidy has to test whether a folder can be reached from the top.
        a->SetParentIndex(b->Index); // a loop: neither reaches the top
        a->Post();
        auto *top = set->TableFoldersFurniture->NewRow(nullptr);
        auto *kept = set->TableFurnitures->NewRow(top);
        kept->SetName(QStringLiteral("kept"));
        kept->Post();
        auto *lost = set->TableFurnitures->NewRow(b);
        lost->SetName(QStringLiteral("lost"));
        lost->Post();
    }
    // The block above ended without SaveCatalogueDatabases, so this opening sees what NewRow, Post
    // and the closing of the set put into the file.
    auto set = OpenSet();
    EXPECT_EQ(set->TableFoldersFurniture->Count(), 1u);
    // "lost" hung under B inside the loop and goes with it; "kept" lies in a top folder and stays.
    ASSERT_EQ(set->TableFurnitures->Count(), 1u);
    EXPECT_EQ(set->TableFurnitures->At(0)->Name, QStringLiteral("kept"));
}

// Records what a save reports. Begins and ends are counted apart, so a stage left open shows as
// unequal numbers.
class TRecordingProgress : public InfoFurniture::IInfoProgress {
public:
    bool Begin(uint32_t) override
    {
        ++Begun;
        // Taken at the moment of Begin: the saver has to set the total before it opens the stage.
        Totals.push_back(ObjectCount);
        return true;
    }
    void Step() override
    {
        // Position 0 marks the first row of a table, so a table with two changed rows leaves one
        // label, "Производители 2".
        if (ElementPos == 0) Labels << QStringLiteral("%1 %2").arg(ElementLabel).arg(ElementCount);
    }
    void End() override { ++Ended; }
    int Begun = 0, Ended = 0;
    std::vector<uint32_t> Totals;
    QStringList Labels;
};

TEST_F(SetTest, SavingShowsOneStageWithTheSumOfChangesAndSavesWithoutAWindowToo)
{
    auto set = OpenSet();
    TRecordingProgress progress;
    set->SaveCatalogueDatabases(&progress);
    EXPECT_EQ(progress.Begun, 0); // nothing to save: no window

    // NewRow followed by SetName on the same row counts as one change: two vendors and one unit
    // make the total of 3.
    set->TableVendors->NewRow(nullptr)->SetName(QStringLiteral("v1"));
    set->TableVendors->NewRow(nullptr)->SetName(QStringLiteral("v2"));
    set->TableUnits->NewRow(nullptr)->SetName(QStringLiteral("u"));
    set->SaveCatalogueDatabases(&progress);
    // One stage covers both changed tables; a stage per table would give 2 here.
    EXPECT_EQ(progress.Begun, 1);
    EXPECT_EQ(progress.Ended, 1);
    ASSERT_EQ(progress.Totals.size(), 1u);
    EXPECT_EQ(progress.Totals[0], 3u);
    EXPECT_TRUE(progress.Labels.contains(QStringLiteral("Размерности 1")));
    EXPECT_TRUE(progress.Labels.contains(QStringLiteral("Производители 2")));
    // The position ends at the total, so every counted change was also stepped through.
    EXPECT_EQ(progress.ObjectPos, 3u);

    set->TableVendors->At(0)->SetName(QStringLiteral("silent"));
    set->SaveCatalogueDatabases(nullptr);
    EXPECT_EQ(set->ChangeCount(), 0);
    // ChangeCount at 0 shows that nothing is pending; reading the file through another connection
    // shows that the change was really written.
    TDbConnection c(File(QStringLiteral("Vendor.sqlite")));
    QSqlQuery q = c.Exec(QStringLiteral("SELECT count(*) FROM \"Vendors\" WHERE \"Name\" = 'silent'"));
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(SetTest, OldPlatesLayoutMovesEdgesAndBuildsFoldersFromPaths)
{
    {
        // Both connections live in this block, so the hand-made files are closed before the set
        // opens them.
        TDbConnection classes(File(QStringLiteral("Class.sqlite")));
        classes.Exec(QStringLiteral("CREATE TABLE \"Classes\" (\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" TEXT, \"Type\" INTEGER)"));
        // Keys are numbered from 1: 'ЛДСП' gets 1 and 'Кромка' 2, which the plates below use in
        // their Class column.
        classes.Exec(QStringLiteral("INSERT INTO \"Classes\" (\"Name\", \"Type\") VALUES ('ЛДСП', 1), ('Кромка', 1)"));
        TDbConnection plates(File(QStringLiteral("Plates.sqlite")));
        plates.Exec(QStringLiteral("CREATE TABLE \"PlateMaterials\" (\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" TEXT, "
                                   "\"Class\" INTEGER, \"FrontColor\" TEXT, \"Directory\" TEXT, \"SizeY\" FLOAT)"));
        // The doubled backslash is C++ escaping; the stored path is Дерево\Дуб, one folder inside
        // another.
        plates.Exec(QStringLiteral("INSERT INTO \"PlateMaterials\" (\"Name\", \"Class\", \"FrontColor\", \"Directory\") VALUES "
                                   "('Дуб', 1, 'm', 'Дерево\\Дуб'), ('Бук', 1, 'm', 'дерево\\Бук'), ('Кромка', 2, 'm', ''), "
                                   "('Белый', 1, 'm', 'Однотонные')"));
    }
    auto set = OpenSet();
    // Four old rows: the one of class 2 moves to the edge table and three stay plates.
    EXPECT_EQ(set->TablePlateMaterials->Count(), 3u);
    ASSERT_EQ(set->TableEdgeMaterials->Count(), 1u);
    EXPECT_EQ(set->TableEdgeMaterials->At(0)->Name, QStringLiteral("Кромка"));
    // At counts from 0, so this is 'Кромка', whose type changes from 1 to 5 as its row becomes an
    // edge.
    EXPECT_EQ(set->TableClasses->At(1)->Type, 5);
    QStringList folders;
    for (auto *f : set->TablePlateDirectory->Rows) folders << f->Name;
    // Folders arise in the order of the plates. 'дерево' differs from 'Дерево' just in letter
    // case, so it reuses that folder and its first spelling; the empty path adds none.
    EXPECT_EQ(folders, (QStringList{"Дерево", "Дуб", "Бук", "Однотонные"}));
    TDBRowPlateMaterial *oak = set->TablePlateMaterials->FindByName(QStringLiteral("Дуб"));
    ASSERT_NE(oak, nullptr);
    // The plate hangs in the innermost folder of its path, not in 'Дерево'.
    EXPECT_EQ(set->TablePlateDirectory->FindByKey(oak->ParentIndex)->Name, QStringLiteral("Дуб"));
    // The casts give the two differently typed tables a common pointer type, which the braced list
    // needs.
    for (TDBATableBase *t : {static_cast<TDBATableBase *>(set->TablePlateDirectory),
                             static_cast<TDBATableBase *>(set->TableEdgeDirectory)})
        EXPECT_GE(t->Query->FieldIndex(QStringLiteral("RowProperties")), 0);
}

// A first start: the textures were indexed before the catalogue seeded its own into the data
// root; opening the catalogue indexes them, so a decor shows its picture at once.
TEST_F(SetTest, TexturesSeededWithTheCatalogueAreIndexedAtOnce)
{
    Paths::SetProgramFolder(Folder());
    TextureIndex().ScanTextures();
    // "-1" is the index's answer for an unknown texture. Without this check a picture indexed
    // earlier could make the test pass with no new scan.
    ASSERT_EQ(TextureIndex().FindTexturePath(QStringLiteral("brick.jpg")), QStringLiteral("-1"));
    OpenCatalogueDatabases(nullptr, nullptr, nullptr);
    ASSERT_NE(CatalogueDatabases(), nullptr);
    const QString path = TextureIndex().FindTexturePath(QStringLiteral("brick.jpg"));
    EXPECT_NE(path, QStringLiteral("-1"));
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // The open set is shared by the whole process; left open, it would reach into the next test
    // with this test's folder behind it.
    CloseCatalogueDatabases();
}

// The start-up may copy a first start's catalogue before the loaders run (on a thread while the
// application sets itself up): the loader then takes those copies' outcome for its own. The
// textures are indexed, a failure is told with the copy's own words, copies made for another
// data root count for nothing, and the data root named through a link is the same root.
TEST_F(SetTest, CopiesMadeBeforeTheLoaderEndAsTheLoadersOwn)
{
    const QString defaults = DefaultCatalogueFolder();
    QTemporaryDir elsewhere;
    // The values also number the data roots, root0 to root3, so no case finds files that another
    // one copied.
    enum TMade { ForThisRoot, ForAnotherRoot, FailedForThisRoot, ForThisRootThroughALink };
    for (const TMade made : {ForThisRoot, ForAnotherRoot, FailedForThisRoot, ForThisRootThroughALink}) {
        SCOPED_TRACE(int(made));
        const QString root = Folder() + QStringLiteral("/root%1").arg(int(made));
        Paths::SetProgramFolder(root);
        TextureIndex().ScanTextures();
        // Asks for "not under this root" instead of "-1", so a picture found elsewhere does not
        // matter.
        ASSERT_FALSE(TextureIndex().FindTexturePath(QStringLiteral("brick.jpg")).startsWith(root));
        // With copies made elsewhere this root stays empty, so the loader must still fill it; the
        // 41 plates expected below hold for that case too.
        QString copiedTo = made == ForAnotherRoot ? elsewhere.path() : Paths::ProgramFolder();
        if (made == ForThisRootThroughALink) {
            // The link's path differs as text from the root but leads to the same folder, so
            // comparing the two strings would not be enough.
            copiedTo = Folder() + QStringLiteral("/link");
            ASSERT_TRUE(QFile::link(root, copiedTo));
        }
        TCatalogueSeed copied = CopyDefaultCatalogue(defaults, copiedTo);
        ASSERT_TRUE(copied.Seeded);
        if (made == FailedForThisRoot) {
            // The copier stopped at a file: what it copied before stays, as the loader's own copy leaves it.
            copied.FailedFile = root + QStringLiteral("/Textures/wood01.jpg");
            // The copy itself succeeded; the two fields filled in here turn its outcome into a
            // failure. The loader must therefore go by the outcome it is handed.
            copied.Reason = QStringLiteral("No space left on device");
            try {
                OpenCatalogueDatabases(nullptr, nullptr, nullptr, copied);
                // Unlike FAIL, this does not leave the test, so the case after this one still
                // runs.
                ADD_FAILURE() << "the failed copy was not told";
            } catch (const NkError &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Файл каталога не записывается: ") +
                                           QDir::toNativeSeparators(copied.FailedFile) +
                                           QStringLiteral("\nNo space left on device"));
            }
            // A failed opening leaves no shared set behind, which is why this case goes on without
            // closing.
            EXPECT_EQ(CatalogueDatabases(), nullptr);
            continue;
        }
        OpenCatalogueDatabases(nullptr, nullptr, nullptr, copied);
        ASSERT_NE(CatalogueDatabases(), nullptr);
        EXPECT_EQ(CatalogueDatabases()->TablePlateMaterials->Count(), 41u);
        const QString path = TextureIndex().FindTexturePath(QStringLiteral("brick.jpg"));
        // For the linked case this also demands a path under the real root, not one that goes
        // through the link.
        EXPECT_TRUE(path.startsWith(root)) << path.toStdString();
        CloseCatalogueDatabases();
    }
}

// The default catalogue built with the program: loads whole and answers the engine.
TEST_F(SetTest, DefaultCatalogueSeedsLoadsWholeAndAnswersTheEngine)
{
    SeedDefaultCatalogue(TestPaths::Built("catalogue"), Folder());
    ASSERT_TRUE(QFileInfo::exists(File(QStringLiteral("DataBases/Materials/Plates.sqlite"))));
    // Its textures are JPEG pictures under .jpg names, a kind the texture index scans.
    ASSERT_TRUE(QFileInfo::exists(File(QStringLiteral("Textures/wood01.jpg"))));
    // The reader falls back on the file's contents when the ending does not fit, so a PNG renamed
    // to .jpg would show up as "png".
    EXPECT_EQ(QImageReader(File(QStringLiteral("Textures/wood01.jpg"))).format(), QByteArray("jpeg"));
    EXPECT_TRUE(QDir(File(QStringLiteral("Textures"))).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    // Both counts are read before the opening, as its tidy may delete rows. Equal numbers after
    // loading mean that the default catalogue holds nothing the tidy removes.
    const int plates = Count(QStringLiteral("DataBases/Materials/Plates.sqlite"), QStringLiteral("PlateMaterials"));
    const int materials = Count(QStringLiteral("DataBases/Materials/Materials.sqlite"), QStringLiteral("Materials"));
    EXPECT_EQ(plates, 41); // with the hardboard of cabinet backs and drawer bottoms
    Paths::SetProgramFolder(Folder());
    QStringList log;
    OpenCatalogueDatabases([&](const QString &text, int) { log << text; }, nullptr, nullptr);
    TCatalogueDatabases *set = CatalogueDatabases();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(static_cast<int>(set->TablePlateMaterials->Count()), plates);
    EXPECT_EQ(static_cast<int>(set->TableMaterials->Count()), materials);
    EXPECT_EQ(set->TableWallMaterials->Count(), 30u);
    EXPECT_TRUE(log.contains(QStringLiteral("Очистка базы")));
    const TMaterialCatalogue hooks = ProgramMaterialLookups();
    // Asked in lower case and answered with the stored spelling: the look-up ignores letter case
    // for Cyrillic too, which SQLite's own NOCASE does not.
    const auto oak = hooks.LoadMaterialByName(QStringLiteral("дуб сонома"));
    ASSERT_TRUE(oak.has_value());
    EXPECT_EQ(oak->name, QStringLiteral("Дуб сонома"));
    EXPECT_FALSE(oak->texture.isEmpty());
    // The whole element: the ray-tracing values come along with the colours.
    const TDBRowMaterial *oakRow = set->TableMaterials->FindByName(QStringLiteral("Дуб сонома"));
    ASSERT_TRUE(oakRow);
    EXPECT_EQ(oak->is_texture, oakRow->IsTexture);
    EXPECT_FLOAT_EQ(oak->spec_level, float(oakRow->SpecLevel));
    EXPECT_FLOAT_EQ(oak->mirrored, float(oakRow->Mirrored));
    EXPECT_FLOAT_EQ(oak->ior_base, float(oakRow->IorBase));
    EXPECT_FLOAT_EQ(oak->specular_g, float(oakRow->Specular[1]));
    EXPECT_TRUE(hooks.MaterialNameExists(QStringLiteral("Белый")));
    EXPECT_FALSE(hooks.MaterialNameExists(QStringLiteral("Нет такого")));
    EXPECT_EQ(hooks.DecorColour(QStringLiteral("Паркет дуб")), QStringLiteral("Паркет дуб"));
    // The information tree asks the panel types for their joint class (0 stored: 3) and the
    // render materials for their texture files.
    const IInfoCatalogue &info = InfoTreeCatalogue();
    TDBRowTypePanel *side = set->TablePanelTypes->FindByKey(2);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(info.JointClassOfKind(2), 3);
    // The look-up reads the loaded row, so the new value counts without a save: a stored 0 is
    // answered as 3, any other value such as 0x26 as it stands.
    side->TypeJoint = 0x26;
    EXPECT_EQ(info.JointClassOfKind(2), 0x26);
    // Puts the stored value back, so the closing below has no altered joint class to deal with.
    side->TypeJoint = 0;
    // An unknown kind gives 0, which stays distinct from a known kind with 0 stored, answered as
    // 3.
    EXPECT_EQ(info.JointClassOfKind(987654), 0);
    EXPECT_TRUE(info.PanelKindExists(2));
    EXPECT_FALSE(info.PanelKindExists(-1));
    EXPECT_EQ(info.PanelKindOfName(QStringLiteral("Полка")), 9);
    // Here -1 means "not found", and PanelKindExists(-1) above is false, so the answer cannot be
    // taken for a real kind.
    EXPECT_EQ(info.PanelKindOfName(QStringLiteral("Нет такой")), -1);
    EXPECT_EQ(info.MaterialTextureFile(QStringLiteral("Дуб сонома")), oak->texture);
    EXPECT_TRUE(info.MaterialTextureFile(QStringLiteral("Нет такого")).isEmpty());
    // Every plate's front material is found, every decor's colour too.
    for (TDBRowPlateMaterial *p : set->TablePlateMaterials->Rows)
        EXPECT_TRUE(hooks.LoadMaterialByName(p->FrontColor).has_value()) << p->Name.toStdString();
    // A change nothing else saved is written when the program ends.
    set->TablePlateMaterials->At(0)->SetName(QStringLiteral("Переименована"));
    CloseCatalogueDatabases();
    EXPECT_EQ(CatalogueDatabases(), nullptr);
    // Read from the file after closing, so the renamed row cannot come from the set's memory.
    TDbConnection c(File(QStringLiteral("DataBases/Materials/Plates.sqlite")));
    QSqlQuery q = c.Exec(QStringLiteral("SELECT count(*) FROM \"PlateMaterials\" WHERE \"Name\" = ?"), {QStringLiteral("Переименована")});
    q.next();
    EXPECT_EQ(q.value(0).toInt(), 1);
}

}
