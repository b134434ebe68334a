// The render-material look-ups over a catalogue made in code, the picture cache and the row
// setters' change marks.
#include "CatalogueFixture.h"

#include "catalogue/MaterialLookup.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cmath>
#include <limits>

using namespace Catalogue;

// Checks the look-up of materials by name, its picture cache, the change marks of row setters, the
// use of dictionary keys and the scan of picture folders. Each test starts from a fresh catalogue
// holding one posted material, "LAK1", whose texture file does not exist. The look-up gets its
// table through a function, so it can be made before the catalogue is open and can also be tried
// without a table. Files that a test needs are written into the fixture's own folder.
class MaterialLookupTest : public TCatalogueTest {
protected:
    void SetUp() override
    {
        FSet = std::make_unique<TCatalogueDatabases>(File(QStringLiteral("catalogue")));
        FSet->Open();
        TDBRowMaterial *m = FSet->TableMaterials->NewRow(nullptr);
        m->SetName(QStringLiteral("LAK1"));
        m->SetDiffuseR(0.25f);
        m->SetIorBase(1.5f);
        m->SetIsTexture(true);
        m->SetTexture(QStringLiteral("nowhere.jpg"));
        m->Post();
    }
    // Fills the picture with red n, so a pixel read back tells which file it came from. PNG keeps
    // the value exactly, which JPG might not.
    QString Picture(int n)
    {
        const QString path = File(QStringLiteral("p%1.png").arg(n));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(qRgb(n, 0, 0));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    std::unique_ptr<TCatalogueDatabases> FSet;
    // Built together with the fixture, when FSet is still null. The lambda fetches the table at
    // each call, after SetUp has opened the databases; passing the table itself here would
    // dereference a null pointer.
    TMaterialLookup FLookup{[this] { return FSet->TableMaterials; }};
};

TEST_F(MaterialLookupTest, NamesAreFoundWhateverTheirLetterCase)
{
    EXPECT_TRUE(FLookup.MaterialExists(QStringLiteral("LAK1")));
    EXPECT_TRUE(FLookup.MaterialExists(QStringLiteral("Lak1"))); // a new "Lak1" is no free name
    EXPECT_FALSE(FLookup.MaterialExists(QStringLiteral("Lak2")));
    EXPECT_FALSE(FLookup.MaterialExists(QString()));

    ElemMat e;
    e.name = QStringLiteral("kept");
    // A look-up that fails must leave the caller's material as it was: the name "kept" and the
    // null preview are checked after both misses.
    EXPECT_FALSE(FLookup.LoadMaterialByName(QString(), e, true));
    EXPECT_FALSE(FLookup.LoadMaterialByName(QStringLiteral("Lak2"), e, true));
    EXPECT_EQ(e.name, QStringLiteral("kept"));
    EXPECT_TRUE(e.Preview.isNull());

    ASSERT_TRUE(FLookup.LoadMaterialByName(QStringLiteral("lak1"), e, true));
    // The name comes from the row, not from the request: asking for "lak1" gives "LAK1".
    EXPECT_EQ(e.name, QStringLiteral("LAK1"));
    EXPECT_FLOAT_EQ(e.diffuse_r, 0.25f);
    EXPECT_FLOAT_EQ(e.ior_base, 1.5f);
    EXPECT_TRUE(e.is_texture);
    EXPECT_EQ(e.texture, QStringLiteral("nowhere.jpg"));
    EXPECT_EQ(e.Preview, TMaterialLookup::UnknownPicture()); // its texture is nowhere

    TMaterialLookup closed{[] { return static_cast<TDBTableMaterial *>(nullptr); }};
    EXPECT_FALSE(closed.MaterialExists(QStringLiteral("LAK1")));
    EXPECT_FALSE(closed.LoadMaterialByName(QStringLiteral("LAK1"), e, false));
}

TEST_F(MaterialLookupTest, TheCacheKeepsTheLastThirtyPicturesWhileTheirFilesKeepTheirTime)
{
    std::vector<QString> paths;
    // File numbers start at 1 and indexes at 0, so paths[30] holds picture 31, the one whose red
    // value is checked below.
    for (int i = 1; i <= 31; ++i) paths.push_back(Picture(i));
    QImage picture;
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(FLookup.LoadCachedPicture(paths[size_t(i)], picture));
    // Asking IsCached does not renew an entry: the first picture is still the one dropped when the
    // 31st comes in.
    EXPECT_TRUE(FLookup.IsCached(paths[0]));
    EXPECT_EQ(FLookup.CachedCount(), 30u);
    ASSERT_TRUE(FLookup.LoadCachedPicture(paths[30], picture)); // the 31st pushes the first out
    EXPECT_EQ(FLookup.CachedCount(), 30u);
    EXPECT_FALSE(FLookup.IsCached(paths[0]));
    EXPECT_TRUE(FLookup.IsCached(paths[1]));
    EXPECT_EQ(QColor(picture.pixel(0, 0)).red(), 31);

    // A file written again is read again.
    QImage changed(4, 4, QImage::Format_RGB32);
    // Green 99 takes the place of red 6, so a green value can only come from the new content and
    // not from the cached picture.
    changed.fill(qRgb(0, 99, 0));
    ASSERT_TRUE(changed.save(paths[5]));
    QFile(paths[5]).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    ASSERT_TRUE(FLookup.LoadCachedPicture(paths[5], picture));
    EXPECT_EQ(QColor(picture.pixel(0, 0)).green(), 99);

    // No file: false, the picture untouched; a file that is no picture: the placeholder.
    QImage untouched(2, 2, QImage::Format_RGB32);
    // Differs in size and colour from the cached pictures, so any write by a failed load would
    // show in the comparison.
    untouched.fill(Qt::blue);
    picture = untouched;
    EXPECT_FALSE(FLookup.LoadCachedPicture(File(QStringLiteral("missing.png")), picture));
    EXPECT_FALSE(FLookup.LoadCachedPicture(Folder(), picture)); // a folder is no picture file
    EXPECT_EQ(picture, untouched);
    QFile text(File(QStringLiteral("text.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    ASSERT_TRUE(FLookup.LoadCachedPicture(text.fileName(), picture));
    EXPECT_EQ(picture, TMaterialLookup::UnknownPicture());
}

TEST_F(MaterialLookupTest, SettersMarkTheRowOnlyForAnotherValue)
{
    TDBRowMaterial *row = FSet->TableMaterials->FindByName(QStringLiteral("LAK1"));
    ASSERT_TRUE(row);
    row->IsModified = false;
    // NaN is unequal to everything, itself included, so a plain "is it different" test would mark
    // the row. The setter ignores it, and the value is still 1.5 at the end.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct TCase {
        const char *What;
        std::function<void()> Set;
        bool Marks;
    } cases[] = {
        {"same ior", [&] { row->SetIorBase(1.5f); }, false},
        {"ior not a number", [&] { row->SetIorBase(nan); }, false},
        {"other gloss", [&] { row->SetGlossiness(2); }, true},
        {"same folder", [&] { row->SetTreeList(row->TreeList); }, false},
        {"other folder", [&] { row->SetTreeList(QStringLiteral("Лаки\nГлянец")); }, true},
        {"texture in other letter case", [&] { row->SetTexture(QStringLiteral("NOWHERE.JPG")); }, true},
        {"same texture flag", [&] { row->SetIsTexture(true); }, false},
        {"texture flag off", [&] { row->SetIsTexture(false); }, true},
    };
    for (const TCase &c : cases) {
        // Cleared before each case, since a mark left by an earlier one would hide a setter that
        // does nothing. The values do carry over from case to case.
        row->IsModified = false;
        c.Set();
        EXPECT_EQ(row->IsModified, c.Marks) << c.What;
    }
    EXPECT_FLOAT_EQ(float(row->IorBase), 1.5f);
    EXPECT_EQ(row->TreeList, QStringLiteral("Лаки\nГлянец"));
}

#include "catalogue/Dictionaries.h"
#include "catalogue/PlateMaterial.h"

// A dictionary key is in use while a plate, an edge, one of their folders or a fitting names it.
TEST_F(MaterialLookupTest, DictionaryKeysInUse)
{
    // None of these rows is posted, so keys count as used as soon as they stand in a row. Every
    // key is different, and the false cases ask for a key under the wrong dictionary: 12 is used
    // as a vendor, not as a class.
    TDBRowPlateMaterial *plate = FSet->TablePlateMaterials->NewRow(nullptr);
    plate->Class = 11;
    plate->Vendor = 12;
    plate->Unit = 13;
    TDBRowEdgeMaterialDir *folder = FSet->TableEdgeDirectory->NewRow(nullptr);
    folder->Unit = 23;
    TDBRowFurniture *fitting = FSet->TableFurnitures->NewRow(nullptr);
    fitting->VendorID = 32;
    struct TCase {
        TDictionary Dictionary;
        int32_t Key;
        bool Used;
    } cases[] = {{TDictionary::Classes, 11, true}, {TDictionary::Vendors, 12, true}, {TDictionary::Units, 13, true},
                 {TDictionary::Units, 23, true},   {TDictionary::Vendors, 32, true}, {TDictionary::Classes, 12, false},
                 {TDictionary::Vendors, 13, false}, {TDictionary::Units, 32, false}};
    for (const TCase &c : cases) EXPECT_EQ(DictionaryKeyUsed(*FSet, c.Dictionary, c.Key), c.Used) << int(c.Dictionary) << " " << c.Key;
}

#include "catalogue/FolderScan.h"

namespace {
// Turns the tree into flat lines in the order of Items, with a slash after folders and two more
// spaces for each level, so that one list comparison checks names, order and nesting.
QStringList FolderScanLines(const TFolders &node, const QString &indent = QString())
{
    QStringList lines;
    for (const auto &child : node.Items) {
        lines << indent + child->Name + (child->IsFolder ? "/" : "");
        lines << FolderScanLines(*child, indent + "  ");
    }
    return lines;
}
}

// Sorted names, the accepted extensions in any letter case, links not followed: a loop ends.
TEST_F(MaterialLookupTest, FolderScansListPicturesAndFolders)
{
    const QString root = File(QStringLiteral("pictures"));
    QDir().mkpath(root + "/Old");
    // The files stay empty, so they can only be picked by name. Pine.jpeg must be left out
    // although its extension resembles ".jpg".
    for (const char *name : {"Oak.jpg", "Ash.JPG", "Old/Elm.jpg", "Pine.jpeg", "notes.txt", "Old/Birch.bmp"}) {
        QFile f(root + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The link leads back to the root. Followed, it would make the scan go round without end; it
    // must not appear in the result either.
    ASSERT_TRUE(QFile::link(root, root + "/Old/loop"));
    TFolders scanned;
    scanned.IsFolder = true;
    scanned.Name = root;
    ScanFolder(scanned, {".bmp", ".jpg"});
    EXPECT_EQ(FolderScanLines(scanned), QStringList({"Ash.JPG", "Oak.jpg", "Old/", "  Birch.bmp", "  Elm.jpg"}));
    // Items[2] is "Old" and its Items[1] is Elm.jpg. FolderPath joins the names from the root
    // down, which gives a full path because the root's Name is one.
    EXPECT_EQ(scanned.Items[2]->Items[1]->FolderPath(), root + "/Old/Elm.jpg");

    TFolders twice;
    twice.IsFolder = true;
    twice.Name = root + "/Old";
    // Case is ignored, so both spellings match Elm.jpg and it is added once for each. Callers
    // should list an extension only once.
    ScanFolder(twice, {".jpg", ".JPG"}); // listed twice: the file twice
    EXPECT_EQ(FolderScanLines(twice), QStringList({"Elm.jpg", "Elm.jpg"}));
    TFolders missing;
    missing.Name = File(QStringLiteral("nowhere"));
    ScanFolder(missing, {".jpg"});
    EXPECT_TRUE(missing.Items.empty());
}
