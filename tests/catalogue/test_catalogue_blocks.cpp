// Row blocks: the bytes of "TAFolderBase" and "TDBRowPlateMaterial", and their refusals.
#include "CatalogueFixture.h"

#include "catalogue/DBUpdate.h"
#include "framework/Cp1251.h"
#include "framework/Paths.h"
#include "framework/Serialization/InfoMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstring>

using namespace Catalogue;
using namespace InfoFurniture;

namespace test_catalogue_blocks {

// Runs the row twice: the counting pass needs no buffer and gives the size, then the writing pass
// must fill exactly that many bytes. A row whose two passes disagree fails here, in whichever test
// uses it.
QByteArray Write(TAFolderBase &row)
{
    const uint32_t size = row.Memory(nullptr, MEMORY_COUNT, 0);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    TMemoryCursor c = TMemoryCursor::ForWrite(bytes);
    EXPECT_EQ(row.Memory(&c, MEMORY_WRITE, 0), size);
    EXPECT_TRUE(c.AtEnd());
    return bytes;
}

// Lets the row's exceptions through, so callers can wrap it in EXPECT_THROW.
void Read(TAFolderBase &row, const QByteArray &bytes)
{
    TMemoryCursor c = TMemoryCursor::ForRead(bytes);
    row.Memory(&c, MEMORY_READ, 0);
}

class BlockTest : public TCatalogueTest {
protected:
    void SetUp() override
    {
        // The connection comes first because the table is built on it; TearDown releases the two
        // in the opposite order.
        Db = std::make_unique<TDbConnection>(File(QStringLiteral("Vendor.sqlite")));
        Vendors = std::make_unique<TDBTableVendors>(*Db, QStringLiteral("Vendors"));
    }
    void TearDown() override
    {
        Vendors.reset();
        Db.reset();
    }
    TDBRowVendor *Vendor(const QString &name, const QString &about)
    {
        TDBRowVendor *v = Vendors->NewRow(nullptr);
        v->SetName(name);
        // About is assigned as a plain field, so the row is marked as modified by hand before
        // Post.
        v->About = about;
        v->IsModified = true;
        v->Post();
        return v;
    }
    // The image of a vendor row {Index 1, ParentIndex 0, Name, About, Priority 0, RowProperties 0}.
    static QByteArray VendorImage(const QString &name, const QString &about)
    {
        // The body is a column count followed by one entry per column: the name, the entry's size,
        // a type byte and the value.
        TBytes body;
        body.I32(6);
        // The key's entry is one byte long and has no value, so the image doesn't carry the row's
        // own key.
        body.Text(QStringLiteral("Index")).I32(1).U8(14);
        body.Text(QStringLiteral("ParentIndex")).I32(5).U8(3).I32(0);
        // Type byte, text length, characters and closing zero: "Дуб" takes 3 bytes in Cp1251, so
        // its entry is 1 + 4 + 3 + 1 = 9.
        const int nameSize = 1 + 4 + static_cast<int>(Cp1251::FromString(name).size()) + 1;
        body.Text(QStringLiteral("Name")).I32(nameSize).U8(24).Text(name);
        body.Text(QStringLiteral("About")).I32(1 + 4 + static_cast<int>(Cp1251::FromString(about).size()) + 1).U8(24).Text(about);
        body.Text(QStringLiteral("Priority")).I32(5).U8(3).I32(0);
        body.Text(QStringLiteral("RowProperties")).I32(5).U8(3).I32(0);
        return TBytes::Block("TAFolderBase", 1, body.B);
    }
    std::unique_ptr<TDbConnection> Db;
    std::unique_ptr<TDBTableVendors> Vendors;
};

TEST_F(BlockTest, FolderBaseVersionOneIsByteExactAndReadsBackIdentically)
{
    TDBRowVendor *v = Vendor(QStringLiteral("Дуб"), QStringLiteral("Завод"));
    const QByteArray bytes = Write(*v);
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(bytes.toHex(), VendorImage(QStringLiteral("Дуб"), QStringLiteral("Завод")).toHex());

    // Into another file: the new row has the same key, so a second write gives the same bytes.
    TDbConnection other(File(QStringLiteral("Other.sqlite")));
    // The second file is empty, so the values checked below can only have come from the image.
    TDBTableVendors t(other, QStringLiteral("Vendors"));
    TDBRowVendor *r = t.NewRow(nullptr);
    Read(*r, bytes);
    EXPECT_EQ(r->Name, QStringLiteral("Дуб"));
    EXPECT_EQ(r->About, QStringLiteral("Завод"));
    // A read leaves the row modified, so the following Post has something to store.
    EXPECT_TRUE(r->IsModified);
    r->Post();
    EXPECT_EQ(Write(*r), bytes);
}

TEST_F(BlockTest, ReadingMatchesColumnsByNameInAnotherOrder)
{
    TDbConnection other(File(QStringLiteral("Other.sqlite")));
    // The table is made by hand with its columns shuffled before TDBTableVendors opens it. A
    // reader going by position would put the image's second value into RowProperties here.
    other.Exec(QStringLiteral("CREATE TABLE \"Vendors\" (\"About\" TEXT, \"RowProperties\" INTEGER, \"Name\" TEXT, "
                              "\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Priority\" INTEGER, \"ParentIndex\" INTEGER)"));
    TDBTableVendors t(other, QStringLiteral("Vendors"));
    TDBRowVendor *r = t.NewRow(nullptr);
    Read(*r, VendorImage(QStringLiteral("Бук"), QStringLiteral("about")));
    EXPECT_EQ(r->Name, QStringLiteral("Бук"));
    EXPECT_EQ(r->About, QStringLiteral("about"));
}

TEST_F(BlockTest, VersionZeroMatchesByPositionAndUniqueNamesGetSuffixes)
{
    // Set before the first vendor is added, so that the imported "Ель" meets the rule and becomes
    // "Ель_1".
    Vendors->UniqueNames = true;
    Vendor(QStringLiteral("Ель"), QString());
    TBytes body;
    // Version 0 has neither column names nor entry sizes, just type bytes and values in column
    // order. The 7 is the fifth entry and so must land in Priority.
    body.I32(6).U8(14).U8(3).I32(0).U8(24).Text(QStringLiteral("Ель")).U8(24).Text(QStringLiteral("v0")).U8(3).I32(7).U8(3).I32(0);
    TDBRowVendor *r = Vendors->NewRow(nullptr);
    Read(*r, TBytes::Block("TAFolderBase", 0, body.B));
    EXPECT_EQ(r->Name, QStringLiteral("Ель_1"));
    EXPECT_EQ(r->About, QStringLiteral("v0"));
    EXPECT_EQ(r->Priority, 7);
}

TEST_F(BlockTest, FloatsTravelAsSinglePrecision)
{
    TDbConnection c(File(QStringLiteral("Atts.sqlite")));
    TDBTableAtts atts(c, QStringLiteral("Atts"));
    TDBRowAtts *a = atts.NewRow(nullptr);
    // 0.1 goes out as four bytes, so what comes back is 0.1f widened to double, which differs from
    // 0.1 in the ninth decimal place. Both checks pin that loss as part of the format.
    a->Cost = 0.1;
    a->IsModified = true;
    a->Post();
    const QByteArray bytes = Write(*a);
    TDBRowAtts *b = atts.NewRow(nullptr);
    Read(*b, bytes);
    EXPECT_EQ(b->Cost, static_cast<double>(0.1f));
    EXPECT_EQ(QString::number(b->Cost, 'g', 15), QStringLiteral("0.100000001490116"));
}

TEST_F(BlockTest, DamagedImagesAreRefusedWithoutChangingTheRow)
{
    const QByteArray good = VendorImage(QStringLiteral("Клён"), QStringLiteral("a"));
    TDBRowVendor *r = Vendor(QStringLiteral("before"), QString());
    // Every truncation.
    for (int n = 0; n < good.size(); ++n) {
        // The cuts start at length 0, so the empty image is covered too. The name is checked
        // without a Reload, which means the row in memory must be untouched as well.
        EXPECT_THROW(Read(*r, good.left(n)), NkDamagedData) << n;
        EXPECT_EQ(r->Name, QStringLiteral("before")) << n;
    }
    // With a 12-letter block name the header is 4 + 15 bytes of name, then size at 19, version at
    // 23, options at 27 and the column count at 31. Replaced names keep their length, so the sizes
    // around them stay right and only the name is wrong. For the entry size, 6 skips "Index" and
    // its closing zero.
    struct {
        const char *what;
        QByteArray bytes;
    } damaged[] = {
        {"other block name", QByteArray(good).replace("TAFolderBase", "TAFolderBasf")},
        {"newer version", [&] { QByteArray b = good; b[4 + 15 + 4] = 2; return b; }()},
        {"huge count", [&] { QByteArray b = good; std::memset(b.data() + 4 + 15 + 12, 0x7f, 4); return b; }()},
        {"unknown column", QByteArray(good).replace("About", "Abort")},
        {"entry size past the end", [&] { QByteArray b = good; const int at = b.indexOf("Index") + 6; std::memset(b.data() + at, 0x7f, 4); return b; }()},
    };
    for (const auto &d : damaged) {
        EXPECT_THROW(Read(*r, d.bytes), NkDamagedData) << d.what;
        // Here the stored record is checked: Reload drops what the failed read may have put into
        // the row and fetches the values from the table.
        r->Reload();
        EXPECT_EQ(r->Name, QStringLiteral("before")) << d.what;
    }
    // Still readable afterwards.
    Read(*r, good);
    // A refusal must not leave the row or its table in a state that blocks the next good read.
    EXPECT_EQ(r->Name, QStringLiteral("Клён"));
}

class PlateBlockTest : public TCatalogueSetTest {};

TEST_F(PlateBlockTest, PlateBringsItsRenderMaterialAndTakesOverAnEqualVendor)
{
    auto a = Open(QStringLiteral("a"));
    TDBRowVendor *vendor = a->TableVendors->NewRow(nullptr);
    vendor->SetName(QStringLiteral("Завод"));
    vendor->About = QStringLiteral("about");
    vendor->IsModified = true;
    vendor->Post();
    TDBRowPlateMaterial *plate = a->TablePlateMaterials->NewRow(nullptr);
    plate->SetName(QStringLiteral("Дуб 16"));
    // The link is the vendor's key, which has a meaning only inside catalogue a; the import has to
    // find the matching key in b.
    plate->Vendor = vendor->Index;
    plate->SizeZ = 0.016;
    plate->IsModified = true;
    plate->Post();
    // The new plate already names a render material of its own, so the test changes that one
    // instead of adding another.
    TDBRowMaterial *m = a->TableMaterials->FindByName(plate->FrontColor);
    m->SetTexture(QStringLiteral("oak.png"));
    m->Post();
    const QByteArray bytes = Write(*plate);
    // The outer block carries the plate's own name, not the "TAFolderBase" of a plain row.
    ASSERT_EQ(PeekBlockName(TMemoryCursor::ForRead(bytes)), QStringLiteral("TDBRowPlateMaterial"));

    auto b = Open(QStringLiteral("b"));
    // An unrelated vendor goes in first and takes the first key in b. Copying the key from a would
    // then link the plate to "Другой" instead of the equal vendor.
    TDBRowVendor *same = b->TableVendors->NewRow(nullptr);
    same->SetName(QStringLiteral("Другой"));
    same->Post();
    TDBRowVendor *equal = b->TableVendors->NewRow(nullptr);
    equal->SetName(QStringLiteral("Завод"));
    equal->About = QStringLiteral("about");
    equal->IsModified = true;
    equal->Post();
    TDBRowPlateMaterial *in = b->TablePlateMaterials->NewRow(nullptr);
    // Counted after the new row exists, so the one added below is the material the read brought
    // along.
    const unsigned materialsBefore = b->TableMaterials->Count();
    Read(*in, bytes);
    EXPECT_EQ(in->Name, QStringLiteral("Дуб 16"));
    // Sizes travel in single precision, so the expected value is 0.016f widened, not 0.016.
    EXPECT_DOUBLE_EQ(in->SizeZ, static_cast<double>(0.016f));
    EXPECT_EQ(in->Vendor, equal->Index);
    // Still the two vendors from before: the imported one was recognised as equal and not kept.
    EXPECT_EQ(b->TableVendors->Count(), 2u);
    EXPECT_EQ(b->TableMaterials->Count(), materialsBefore + 1);
    TDBRowMaterial *copy = b->TableMaterials->FindByName(in->FrontColor);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->TextureFile, QStringLiteral("oak.png"));

    // Without an equal vendor the imported one stays.
    TDBRowPlateMaterial *in2 = b->TablePlateMaterials->NewRow(nullptr);
    // With the equal vendor gone one row is left, so the count of 2 after the second read means
    // the imported vendor was added.
    b->TableVendors->Delete(equal);
    b->TableVendors->Save();
    Read(*in2, bytes);
    EXPECT_EQ(b->TableVendors->Count(), 2u);
    EXPECT_EQ(b->TableVendors->FindByKey(in2->Vendor)->Name, QStringLiteral("Завод"));
}

TEST_F(PlateBlockTest, PlateWithoutRenderMaterialIsRefusedByName)
{
    auto a = Open(QStringLiteral("a"));
    TDBRowPlateMaterial *plate = a->TablePlateMaterials->NewRow(nullptr);
    plate->SetName(QStringLiteral("Сирота"));
    // No render material has this name, so the plate points at nothing.
    plate->FrontColor = QStringLiteral("missing");
    plate->IsModified = true;
    plate->Post();
    try {
        // The counting pass alone must already fail, before a buffer is allocated or a byte
        // written. The message has to name the plate so that a user can find it.
        plate->Memory(nullptr, MEMORY_COUNT, 0);
        FAIL() << "a plate without its render material must not be written";
    } catch (const NkError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Сирота")));
    }
}

TEST_F(PlateBlockTest, TruncatedPlateImagesAreRefused)
{
    auto a = Open(QStringLiteral("a"));
    TDBRowPlateMaterial *plate = a->TablePlateMaterials->NewRow(nullptr);
    plate->SetName(QStringLiteral("P"));
    plate->Post();
    const QByteArray bytes = Write(*plate);
    // Every seventh length is tried, from the empty image on. Each attempt gets a new row, so no
    // attempt depends on what an earlier one left.
    for (int n = 0; n < bytes.size(); n += 7) {
        TDBRowPlateMaterial *in = a->TablePlateMaterials->NewRow(nullptr);
        EXPECT_THROW(Read(*in, bytes.left(n)), NkDamagedData) << n;
    }
}

class ExchangeTest : public PlateBlockTest {
protected:
    // Folder A > B; plates in both; returns A.
    TDBRowPlateMaterialDir *Tree(TCatalogueDatabases &set)
    {
        // A is posted before B is created under it, and the folders before their plates, so each
        // child is made under a parent already stored.
        auto *a = set.TablePlateDirectory->NewRow(nullptr);
        a->SetName(QStringLiteral("A"));
        a->Post();
        auto *b = set.TablePlateDirectory->NewRow(a);
        b->SetName(QStringLiteral("B"));
        b->Post();
        // One plate per folder, named after it, lets the tests check that both levels arrive and
        // stay apart.
        for (auto *f : {a, b}) {
            auto *p = set.TablePlateMaterials->NewRow(f);
            p->SetName(QStringLiteral("plate in ") + f->Name);
            p->Post();
        }
        return a;
    }
    QByteArray Image(TCatalogueDatabases &set, TAFolderBase *folder) { return FolderImage(set, folder); }
};

TEST_F(ExchangeTest, SubtreeTravelsIntoAnotherFolderOfAnotherCatalogue)
{
    auto a = Open(QStringLiteral("a"));
    const QString file = File(QStringLiteral("tree.pmaterials"));
    {
        TDBTreeImportExport &x = *a->TablePlateDirectory->TreeExchange;
        // The exchanger needs its tables before a folder can be selected. Only A is selected; B
        // and both plates come along as its subtree.
        x.SetTables(a->TablePlateDirectory, a->TablePlateMaterials);
        x.Select(Tree(*a));
        x.WriteSubtree(file, QStringLiteral("pmaterials"));
    }
    auto b = Open(QStringLiteral("b"));
    auto *target = Target(*b);
    TDBTreeImportExport &x = *b->TablePlateDirectory->TreeExchange;
    x.ReadSubtree(file, target, QStringLiteral("pmaterials"));
    auto *ra = b->TablePlateDirectory->FindByName(QStringLiteral("A"));
    auto *rb = b->TablePlateDirectory->FindByName(QStringLiteral("B"));
    ASSERT_TRUE(ra && rb);
    // The keys in the file belong to catalogue a. On reading, A is hung under the target and B
    // under the new A, and the plates follow their folders in the same way.
    EXPECT_EQ(ra->ParentIndex, target->Index);
    EXPECT_EQ(rb->ParentIndex, ra->Index);
    auto *pa = b->TablePlateMaterials->FindByName(QStringLiteral("plate in A"));
    auto *pb = b->TablePlateMaterials->FindByName(QStringLiteral("plate in B"));
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->ParentIndex, ra->Index);
    EXPECT_EQ(pb->ParentIndex, rb->Index);
    EXPECT_NE(b->TableMaterials->FindByName(pa->FrontColor), nullptr);
    // The import saves its own work, so no change may be left waiting.
    EXPECT_EQ(b->ChangeCount(), 0);
    // Read again into the same place: the names are made unique, nothing is overwritten.
    x.ReadSubtree(file, target, QStringLiteral("pmaterials"));
    EXPECT_NE(b->TablePlateMaterials->FindByName(QStringLiteral("plate in A_1")), nullptr);
}

// An imported row whose name is taken gets the first free "name_k", whatever the letter case of
// the rows there and whatever suffixes that are no such number they carry.
TEST_F(ExchangeTest, AClashingNameTakesTheFirstFreeNumber)
{
    auto a = Open(QStringLiteral("a"));
    auto *folder = a->TablePlateDirectory->NewRow(nullptr);
    folder->SetName(QStringLiteral("F"));
    folder->Post();
    auto *plate = a->TablePlateMaterials->NewRow(folder);
    plate->SetName(QStringLiteral("Дуб"));
    plate->Post();
    // The folder holds a single plate, so each read below asks for exactly one new name.
    const QByteArray image = Image(*a, folder);

    auto b = Open(QStringLiteral("b"));
    auto *target = Target(*b);
    // Switched off so that the names below are stored exactly as written, then on again before the
    // import, which is what the test is about.
    b->TablePlateMaterials->UniqueNames = false;
    // Only "ДУБ", "дуб_1" and "Дуб_3" count, letter case aside: they take the bare name and the
    // numbers 1 and 3. "Дуб_02", "Дуб_x", "Дуб_" and "Дуб_2_1" don't end in a plain number after
    // the name, and "Дубы_2" has another name.
    for (const char *name : {"ДУБ", "дуб_1", "Дуб_3", "Дуб_02", "Дуб_x", "Дуб_", "Дубы_2", "Дуб_2_1"}) {
        auto *p = b->TablePlateMaterials->NewRow(target);
        p->SetName(QString::fromUtf8(name));
        p->Post();
    }
    b->TablePlateMaterials->UniqueNames = true;
    TDBTreeImportExport &x = *b->TablePlateDirectory->TreeExchange;
    // The first read takes 2, the second skips the occupied 3 and takes 4, the third takes 5. The
    // check for "Дуб_6" afterwards shows that no read used up more than one number.
    for (const char *expected : {"Дуб_2", "Дуб_4", "Дуб_5"}) {
        x.ReadSubtreeImage(image, target, QStringLiteral("pmaterials"));
        EXPECT_NE(b->TablePlateMaterials->FindByName(QString::fromUtf8(expected)), nullptr) << expected;
    }
    EXPECT_EQ(b->TablePlateMaterials->FindByName(QStringLiteral("Дуб_6")), nullptr);
}

// Plates of one name, two of them on render materials of one name, read into a catalogue that
// has both names already: each plate and each render material takes the first free "name_k",
// the plates name their own copies, and nothing else is added to the render materials.
TEST_F(ExchangeTest, SameNamedPlatesGetNumberedNamesAndTheirOwnRenderMaterialsOnly)
{
    auto a = Open(QStringLiteral("a"));
    auto *folder = a->TablePlateDirectory->NewRow(nullptr);
    folder->SetName(QStringLiteral("Поставка"));
    folder->Post();
    // Without this the second "Плита" and the second "Дуб" would get suffixes already in the
    // source catalogue, and the file would hold no duplicates.
    a->TablePlateMaterials->UniqueNames = false;
    a->TableMaterials->UniqueNames = false;
    for (const char *decor : {"Дуб", "Дуб", "Орех"}) {
        auto *p = a->TablePlateMaterials->NewRow(folder);
        p->SetName(QStringLiteral("Плита"));
        // The plate's own material is renamed, and the plate must then be pointed at the new name,
        // or it would name a material that no longer exists.
        TDBRowMaterial *m = a->TableMaterials->FindByName(p->FrontColor);
        m->SetName(QString::fromUtf8(decor));
        m->Post();
        p->FrontColor = m->GetName();
        p->SizeZ = 0.016;
        p->IsModified = true;
        p->Post();
    }
    a->TablePlateMaterials->UniqueNames = true;
    a->TableMaterials->UniqueNames = true;
    const QByteArray image = Image(*a, folder);

    auto b = Open(QStringLiteral("b"));
    auto *target = Target(*b);
    auto *old = b->TablePlateMaterials->NewRow(target);
    old->SetName(QStringLiteral("Плита"));
    // The lookup uses the old FrontColor, so the material is renamed first and the plate's field
    // changed after it.
    b->TableMaterials->FindByName(old->FrontColor)->SetName(QStringLiteral("Дуб"));
    old->FrontColor = QStringLiteral("Дуб");
    old->IsModified = true;
    old->Post();
    b->TableMaterials->Save();
    // Taken after the existing plate and its material are in place, so the difference later is the
    // import's alone.
    const unsigned materialsBefore = b->TableMaterials->Count();
    b->TablePlateDirectory->TreeExchange->ReadSubtreeImage(image, target, QStringLiteral("pmaterials"));

    TDBRowPlateMaterialDir *in = b->TablePlateDirectory->FindByName(QStringLiteral("Поставка"));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->ParentIndex, target->Index);
    // Plates and materials are numbered separately. "Плита" is taken in b, so the three plates
    // become _1 to _3; "Дуб" is taken as well, so its two copies become _1 and _2; "Орех" is free
    // and keeps its name.
    const struct {
        const char *plate, *front;
    } expected[] = {{"Плита_1", "Дуб_1"}, {"Плита_2", "Дуб_2"}, {"Плита_3", "Орех"}};
    for (const auto &e : expected) {
        TDBRowPlateMaterial *p = b->TablePlateMaterials->FindByName(QString::fromUtf8(e.plate));
        ASSERT_NE(p, nullptr) << e.plate;
        EXPECT_EQ(p->GetName(), QString::fromUtf8(e.plate));
        EXPECT_EQ(p->ParentIndex, in->Index) << e.plate;
        EXPECT_EQ(p->FrontColor, QString::fromUtf8(e.front)) << e.plate;
        EXPECT_DOUBLE_EQ(p->SizeZ, static_cast<double>(0.016f)) << e.plate;
        EXPECT_NE(b->TableMaterials->FindByName(p->FrontColor), nullptr) << e.plate;
    }
    // The plate that was there before plus the three imported ones.
    EXPECT_EQ(b->TablePlateMaterials->Count(), 4u);
    // Only the three copies: no render material of a plate's own making is left behind.
    EXPECT_EQ(b->TableMaterials->Count(), materialsBefore + 3);
    EXPECT_EQ(b->ChangeCount(), 0);
    // The same after the catalogue is read again from its files.
    b.reset();
    // The first set was released just before, so this one can't share its rows and shows what
    // reached the files.
    auto again = Open(QStringLiteral("b"));
    EXPECT_EQ(again->TableMaterials->Count(), materialsBefore + 3);
    for (const auto &e : expected) {
        TDBRowPlateMaterial *p = again->TablePlateMaterials->FindByName(QString::fromUtf8(e.plate));
        ASSERT_NE(p, nullptr) << e.plate;
        EXPECT_EQ(p->FrontColor, QString::fromUtf8(e.front)) << e.plate;
    }
}

// A render material of the empty name (a damaged catalogue's) is no plate's: the plates an
// import makes take the folder's render values to no material, and leave nothing unsaved.
TEST_F(ExchangeTest, ImportedPlatesLeaveARenderMaterialOfNoNameAsItWas)
{
    auto a = Open(QStringLiteral("a"));
    TDBRowPlateMaterialDir *folder = Tree(*a);
    // Values other than the defaults give the import something to pass on to the plates'
    // materials; with defaults a wrong write to the blank material might go unseen.
    folder->Transparency = 40;
    folder->Gloss = 3;
    folder->IsModified = true;
    folder->Post();
    const QByteArray image = Image(*a, folder);
    auto b = Open(QStringLiteral("b"));
    auto *target = Target(*b);
    TDBRowMaterial *blank = b->TableMaterials->NewRow(nullptr);
    blank->Post();
    // The test depends on this: a lookup by the empty name must really find the blank material, or
    // leaving it alone would prove nothing.
    ASSERT_EQ(b->TableMaterials->FindByName(QString()), blank);
    // A copy of the whole record, so a change to whichever column shows, not just to the two set
    // on the folder.
    const std::vector<QVariant> before = blank->RecordValues();
    b->TablePlateDirectory->TreeExchange->ReadSubtreeImage(image, target, QStringLiteral("pmaterials"));
    EXPECT_EQ(blank->RecordValues(), before);
    EXPECT_FALSE(blank->IsModified);
    EXPECT_EQ(b->ChangeCount(), 0);
    for (const char *name : {"plate in A", "plate in B"}) {
        TDBRowPlateMaterial *p = b->TablePlateMaterials->FindByName(QString::fromUtf8(name));
        ASSERT_NE(p, nullptr) << name;
        // Each plate must name some other material than the blank one.
        EXPECT_NE(b->TableMaterials->FindByName(p->FrontColor), blank) << name;
    }
}

TEST_F(ExchangeTest, DamagedFilesAreRefusedAndLeaveNothingBehind)
{
    auto a = Open(QStringLiteral("a"));
    const QByteArray good = Image(*a, Tree(*a));
    auto b = Open(QStringLiteral("b"));
    auto *target = Target(*b);
    TDBTreeImportExport &x = *b->TablePlateDirectory->TreeExchange;
    // Returns a changed copy, so each damaged image differs from the good one in one number only.
    auto patched = [&](int at, int32_t value) {
        QByteArray d = good;
        std::memcpy(d.data() + at, &value, 4);
        return d;
    };
    // The text has a length field of 4, ten letters and a closing zero, which puts the version at
    // byte 19, the count at 23 and the kind of the first record at 27.
    const int afterFormat = 4 + 4 + 10 + 1; // magic, text "pmaterials"
    struct {
        const char *what;
        QByteArray bytes;
        QString format;
    } damaged[] = {
        {"magic", patched(0, 3456), QStringLiteral("pmaterials")},
        {"other format", good, QStringLiteral("ematerials")},
        {"version", patched(afterFormat, 2), QStringLiteral("pmaterials")},
        {"huge count", patched(afterFormat + 4, 0x7fffffff), QStringLiteral("pmaterials")},
        {"negative count", patched(afterFormat + 4, -1), QStringLiteral("pmaterials")},
        {"an item first", [&] { QByteArray d = good; d[afterFormat + 8] = 1; return d; }(), QStringLiteral("pmaterials")},
        {"unknown kind", [&] { QByteArray d = good; d[afterFormat + 8] = 7; return d; }(), QStringLiteral("pmaterials")},
        {"block size past the end", patched(afterFormat + 8 + 9 + 4 + 22, 0x7fffffff), QStringLiteral("pmaterials")},
        {"trailing bytes", good + QByteArray(3, '\0'), QStringLiteral("pmaterials")},
    };
    const unsigned folders = b->TablePlateDirectory->Count(), plates = b->TablePlateMaterials->Count();
    for (const auto &d : damaged) {
        // An entry that changed nothing would be a valid file and would be read. "other format"
        // also has the good bytes but stays in, because the format asked for differs.
        if (d.bytes == good && d.format == QLatin1String("pmaterials")) continue;
        EXPECT_THROW(x.ReadSubtreeImage(d.bytes, target, d.format), NkDamagedData) << d.what;
        // Compared after every refusal, so a leftover row is reported against the damage that
        // caused it.
        EXPECT_EQ(b->TablePlateDirectory->Count(), folders) << d.what;
        EXPECT_EQ(b->TablePlateMaterials->Count(), plates) << d.what;
    }
    // Every thirteenth length, starting with the empty file. Rows read before the cut must be
    // taken back as well.
    for (int n = 0; n < good.size(); n += 13) {
        EXPECT_THROW(x.ReadSubtreeImage(good.left(n), target, QStringLiteral("pmaterials")), NkDamagedData) << n;
        EXPECT_EQ(b->TablePlateMaterials->Count(), plates) << n;
    }
    EXPECT_EQ(b->ChangeCount(), 0);
}

// Every plate read makes its render material: a subtree or patch refused in its last row took
// its plates back but left their render materials (and a patch's restored plates got theirs
// anew). Refused, the catalogue holds the render materials it held.
TEST_F(ExchangeTest, RefusedFilesTakeBackTheRenderMaterialsTheyMade)
{
    auto a = Open(QStringLiteral("a"));
    TDBRowPlateMaterialDir *fa = Tree(*a);
    const QByteArray subtree = Image(*a, fa);
    TDBTreeImportExport &xa = *a->TablePlateDirectory->TreeExchange;
    // Uses the tables and the selection that Image left in the exchanger one step before; another
    // Select in between would change the patch.
    const QByteArray patch = xa.PatchImage(QStringLiteral("pmaterialspatch"));
    // Changes the last letter of the last "RowProperties", so the final row has an unknown column.
    // The length stays the same, and every row before it is read successfully before the refusal.
    const auto broken = [](QByteArray image) {
        image[image.lastIndexOf("RowProperties") + 12] = 'z';
        return image;
    };
    auto b = Open(QStringLiteral("b"));
    auto *target = Target(*b);
    TDBTreeImportExport &x = *b->TablePlateDirectory->TreeExchange;
    // All three tables are counted, since each plate read touches the render materials too.
    const auto counts = [&] {
        return std::vector<unsigned>{b->TablePlateDirectory->Count(), b->TablePlateMaterials->Count(), b->TableMaterials->Count()};
    };
    // Means before the import, not zero: the target folder is already counted.
    const auto empty = counts();
    EXPECT_THROW(x.ReadSubtreeImage(broken(subtree), target, QStringLiteral("pmaterials")), NkDamagedData);
    EXPECT_EQ(counts(), empty);

    x.ReadSubtreeImage(subtree, target, QStringLiteral("pmaterials"));
    const auto read = counts();
    TDBRowPlateMaterial *plate = b->TablePlateMaterials->FindByName(QStringLiteral("plate in A"));
    const QString front = plate->FrontColor;
    // By now the rows of the patch exist in b, so it overwrites them before it fails. The refusal
    // has to restore old values, not just delete new rows.
    EXPECT_THROW(x.ReadPatchImage(broken(patch), target, QStringLiteral("pmaterialspatch"), TDBATableBase::SameNameInFolder,
                                  TDBATableBase::SameNameInFolder),
                 NkDamagedData);
    EXPECT_EQ(counts(), read);
    // Reload brings back the stored record, so the restored name is checked in the table and not
    // only in memory.
    plate->Reload();
    EXPECT_EQ(plate->FrontColor, front);
    EXPECT_NE(b->TableMaterials->FindByName(front), nullptr);
    EXPECT_EQ(b->ChangeCount(), 0);
}

TEST_F(ExchangeTest, PatchOverwritesMatchingRowsAndAddsTheRest)
{
    auto a = Open(QStringLiteral("a"));
    TDBRowPlateMaterialDir *fa = Tree(*a);
    // Taken before the changes below, so b starts from the older state that the patch is meant to
    // bring up to date.
    const QByteArray subtree = Image(*a, fa);
    auto b = Open(QStringLiteral("b"));
    auto *target = Target(*b);
    TDBTreeImportExport &x = *b->TablePlateDirectory->TreeExchange;
    x.ReadSubtreeImage(subtree, target, QStringLiteral("pmaterials"));

    // The maker changes a plate and a folder, and adds a plate.
    TDBRowPlateMaterial *changed = a->TablePlateMaterials->FindByName(QStringLiteral("plate in A"));
    changed->SizeZ = 0.022;
    changed->IsModified = true;
    changed->Post();
    fa->SetPriority(5);
    fa->Post();
    auto *added = a->TablePlateMaterials->NewRow(a->TablePlateDirectory->FindByName(QStringLiteral("B")));
    added->SetName(QStringLiteral("new plate"));
    added->Post();
    TDBTreeImportExport &xa = *a->TablePlateDirectory->TreeExchange;
    // Image left the folder selected for the earlier file; the patch starts from an empty
    // selection.
    xa.ClearSelection();
    xa.Select(fa);
    const QString file = File(QStringLiteral("a.pmaterialspatch"));
    xa.WritePatch(file, QStringLiteral("pmaterialspatch"), TDBATableBase::SameNameInFolder, a->TablePlateDirectory,
                  TDBATableBase::SameNameInFolder, a->TablePlateMaterials);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray patch = f.readAll();
    // The head of a patch: magic, format text, version 2 and a count of 5, for two folders and
    // three plates. The first record is a folder with its key, parent 0 and its name, which the
    // reader needs to match it.
    EXPECT_TRUE(patch.startsWith(TBytes().I32(3455).Text(QStringLiteral("pmaterialspatch")).I32(2).I32(5).U8(0).I32(fa->Index).I32(0).Text(QStringLiteral("A")).B));

    const unsigned folders = b->TablePlateDirectory->Count(), plates = b->TablePlateMaterials->Count();
    TDBRowPlateMaterial *old = b->TablePlateMaterials->FindByName(QStringLiteral("plate in A"));
    // Key and size are noted now: the key must survive the good patch, and the size must survive
    // the broken one.
    const int32_t oldKey = old->Index;
    const double oldSize = old->SizeZ;
    auto *ba = b->TablePlateDirectory->FindByName(QStringLiteral("A"));

    // A patch that fails in its last row leaves the rows it overwrote as they were.
    QByteArray broken = patch;
    const int last = broken.lastIndexOf("RowProperties");
    // The unknown column is in the very last row, so the earlier rows have been overwritten by the
    // time the patch is refused.
    broken[last + 12] = 'z';
    EXPECT_THROW(x.ReadPatchImage(broken, target, QStringLiteral("pmaterialspatch"), TDBATableBase::SameNameInFolder,
                                  TDBATableBase::SameNameInFolder),
                 NkDamagedData);
    // The objects in memory must already hold the old values here; the Reload below then checks
    // the stored record.
    EXPECT_EQ(ba->Priority, 0);
    EXPECT_EQ(old->SizeZ, oldSize);
    old->Reload();
    EXPECT_EQ(old->SizeZ, oldSize);
    EXPECT_EQ(b->TablePlateMaterials->Count(), plates);
    EXPECT_EQ(b->ChangeCount(), 0);
    // Subtree files are no patches, and patches no subtrees.
    EXPECT_THROW(x.ReadPatchImage(subtree, target, QStringLiteral("pmaterials"), TDBATableBase::SameNameInFolder,
                                  TDBATableBase::SameNameInFolder),
                 NkDamagedData);
    EXPECT_THROW(x.ReadSubtreeImage(patch, target, QStringLiteral("pmaterialspatch")), NkDamagedData);
    // Cut patches, every eleventh length, must add no plate either.
    for (int n = 0; n < patch.size(); n += 11)
        EXPECT_THROW(x.ReadPatchImage(patch.left(n), target, QStringLiteral("pmaterialspatch"), TDBATableBase::SameNameInFolder,
                                      TDBATableBase::SameNameInFolder),
                     NkDamagedData)
            << n;
    EXPECT_EQ(b->TablePlateMaterials->Count(), plates);

    x.ReadPatch(file, target, QStringLiteral("pmaterialspatch"), TDBATableBase::SameNameInFolder, b->TablePlateDirectory,
                TDBATableBase::SameNameInFolder, b->TablePlateMaterials);
    // Both folders match by name, so none is added; of the three plates two match and one is new.
    EXPECT_EQ(b->TablePlateDirectory->Count(), folders);
    EXPECT_EQ(b->TablePlateMaterials->Count(), plates + 1);
    // The very same row object is updated in place, so pointers held elsewhere and links by its
    // key stay good.
    EXPECT_EQ(b->TablePlateMaterials->FindByName(QStringLiteral("plate in A")), old);
    EXPECT_EQ(old->Index, oldKey);
    EXPECT_EQ(old->Name, QStringLiteral("plate in A")); // matched rows keep their names
    EXPECT_DOUBLE_EQ(old->SizeZ, static_cast<double>(0.022f));
    EXPECT_EQ(ba->Priority, 5);
    auto *np = b->TablePlateMaterials->FindByName(QStringLiteral("new plate"));
    ASSERT_NE(np, nullptr);
    // The new plate's parent is b's own folder B, found by matching, not the key that B has in
    // catalogue a.
    EXPECT_EQ(np->ParentIndex, b->TablePlateDirectory->FindByName(QStringLiteral("B"))->Index);
    EXPECT_EQ(b->ChangeCount(), 0);
}

// Render materials carry their texture's bytes; a reading catalogue keeps them in its own
// "Textures" folder by their bare name.
class TextureBlockTest : public PlateBlockTest {
protected:
    // The program folder is shared by the whole process. It points into the test's temporary
    // folder, and TearDown clears it so that later tests don't inherit it.
    void SetUp() override { Paths::SetProgramFolder(File(QStringLiteral("root-a"))); }
    void TearDown() override { Paths::SetProgramFolder(QString()); }
    static void PutFile(const QString &path, const QByteArray &bytes)
    {
        // Opening a file for writing doesn't create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        // A marker instead of an empty array, so a missing file can't be taken for an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A material "M" with the texture "oak.png" of root-a.
    QByteArray MaterialImage(TCatalogueDatabases &set, const QByteArray &textureBytes)
    {
        // The file must be there before Write, because the material's image takes in the bytes of
        // the texture.
        PutFile(File(QStringLiteral("root-a/Textures/oak.png")), textureBytes);
        TDBRowMaterial *m = set.TableMaterials->NewRow(nullptr);
        m->SetName(QStringLiteral("M"));
        m->SetTexture(QStringLiteral("oak.png"));
        m->Post();
        return Write(*m);
    }
};

TEST_F(TextureBlockTest, TextureTravelsAndNeverReplacesAnotherFile)
{
    auto a = Open(QStringLiteral("a"));
    const QByteArray image = MaterialImage(*a, "texture bytes");
    EXPECT_EQ(PeekBlockName(TMemoryCursor::ForRead(image)), QStringLiteral("TDBRowMaterial"));
    // The texture part closes the image: a flag of 1, the bare file name, the length 13 and the 13
    // bytes of "texture bytes".
    EXPECT_TRUE(image.endsWith(TBytes().U8(1).Text(QStringLiteral("oak.png")).I32(13).B + "texture bytes"));

    // Changed only after the image is written, so the read stores into root-b and can't simply
    // find the original file.
    Paths::SetProgramFolder(File(QStringLiteral("root-b")));
    const QString textures = File(QStringLiteral("root-b/Textures/"));
    // A free name is used as it is, an equal file is shared, and a different file of that name is
    // kept while the new one becomes oak_1.png.
    struct {
        const char *what;
        QByteArray existing; // empty: no file of that name
        QString stored;
    } cases[] = {
        {"no file of that name", {}, QStringLiteral("oak.png")},
        {"an equal file", "texture bytes", QStringLiteral("oak.png")},
        {"another file of that name", "someone else's", QStringLiteral("oak_1.png")},
    };
    for (const auto &c : cases) {
        // Each case starts with an empty root-b and a catalogue of its own, b0 to b2, so files
        // from one case can't decide the next.
        QDir(File(QStringLiteral("root-b"))).removeRecursively();
        if (!c.existing.isEmpty()) PutFile(textures + QStringLiteral("oak.png"), c.existing);
        auto b = Open(QStringLiteral("b%1").arg(&c - cases));
        TDBRowMaterial *in = b->TableMaterials->NewRow(nullptr);
        Read(*in, image);
        in->Post();
        EXPECT_EQ(in->TextureFile, c.stored) << c.what;
        EXPECT_EQ(FileBytes(textures + c.stored), QByteArray("texture bytes")) << c.what;
        // The file that was there first must keep its bytes, also when the import had to choose
        // another name.
        if (!c.existing.isEmpty()) { EXPECT_EQ(FileBytes(textures + QStringLiteral("oak.png")), c.existing) << c.what; }
        in->Reload();
        EXPECT_EQ(in->TextureFile, c.stored) << c.what;
    }
}

// A row file of the update folder refused in its texture part, after its first block had been
// posted, left the row it would update with the maker's values: the row keeps its own.
TEST_F(TextureBlockTest, RefusedRowFileLeavesTheRowItWouldUpdate)
{
    auto a = Open(QStringLiteral("a"));
    a->TableMaterials->FormatName = QStringLiteral("materials");
    const QByteArray good = MaterialImage(*a, "0123456789");
    const QByteArray rowFile = TDBUpdate(a->TableMaterials).RowImage(a->TableMaterials->FindByName(QStringLiteral("M")));
    // The row file ends with the plain block of the row, so cutting that off leaves the head,
    // which is joined to a damaged block below.
    ASSERT_TRUE(rowFile.endsWith(good));
    const QByteArray head = rowFile.left(rowFile.size() - good.size());
    // The last match is the texture part, since the name also stands in the row's column. Stepping
    // back 4 bytes reaches its length field.
    const int nameAt = good.lastIndexOf("oak.png") - 4;
    QByteArray block = good.left(nameAt) + TBytes().Text(QStringLiteral("sub/oak.png")).I32(10).B + "0123456789";
    const uint32_t size = static_cast<uint32_t>(block.size());
    // The block name has 14 letters and takes 17 bytes, so the size is at byte 21. It is corrected
    // for the longer file name; otherwise the wrong size could cause the refusal instead of the
    // path.
    std::memcpy(block.data() + 4 + 17, &size, 4); // the outer block's size

    Paths::SetProgramFolder(File(QStringLiteral("root-b")));
    auto b = Open(QStringLiteral("b"));
    b->TableMaterials->FormatName = QStringLiteral("materials");
    TDBRowMaterial *local = b->TableMaterials->NewRow(nullptr);
    // The same name as the row in the file, so the update picks this row; the other texture shows
    // whether it was changed.
    local->SetName(QStringLiteral("M"));
    local->SetTexture(QStringLiteral("pine.png"));
    local->Post();
    TDBUpdate update(b->TableMaterials);
    EXPECT_THROW(update.ImportRowImage(head + block), NkDamagedData);
    // The refused file must not add a second row in place of updating this one.
    EXPECT_EQ(b->TableMaterials->Count(), 1u);
    local->Reload();
    EXPECT_EQ(local->TextureFile, QStringLiteral("pine.png"));
    // The whole file is applied.
    update.ImportRowImage(rowFile);
    // The same file with its proper block does change the row, so the refusal above was due to the
    // damaged texture name.
    local->Reload();
    EXPECT_EQ(local->TextureFile, QStringLiteral("oak.png"));
}

TEST_F(TextureBlockTest, DamagedTexturePartsAreRefused)
{
    auto a = Open(QStringLiteral("a"));
    const QByteArray good = MaterialImage(*a, "0123456789");
    Paths::SetProgramFolder(File(QStringLiteral("root-b")));
    auto b = Open(QStringLiteral("b"));
    const int nameAt = good.lastIndexOf("oak.png") - 4;
    // Swaps in another texture name and corrects the outer size, so that the name is the only
    // thing wrong.
    auto named = [&](const QString &name) {
        QByteArray tail = TBytes().Text(name).I32(10).B + "0123456789";
        QByteArray d = good.left(nameAt) + tail;
        const uint32_t size = static_cast<uint32_t>(d.size());
        std::memcpy(d.data() + 4 + 17, &size, 4); // the outer block's size
        return d;
    };
    // Offsets are counted from nameAt: the flag is one byte before it, and the texture's size
    // comes after the 4-byte length and the 8 bytes of "oak.png" with its closing zero.
    struct {
        const char *what;
        QByteArray bytes;
    } damaged[] = {
        {"a path upwards", named(QStringLiteral("../oak.png"))},
        {"a path", named(QStringLiteral("sub/oak.png"))},
        {"a Windows path", named(QStringLiteral("..\\oak.png"))},
        {"an empty name", named(QString())},
        {"a flag of 2", [&] { QByteArray d = good; d[nameAt - 1] = 2; return d; }()},
        {"texture size past the end", [&] { QByteArray d = good; const int32_t v = 0x7fffffff; std::memcpy(d.data() + nameAt + 4 + 8, &v, 4); return d; }()},
    };
    for (const auto &d : damaged) {
        TDBRowMaterial *in = b->TableMaterials->NewRow(nullptr);
        EXPECT_THROW(Read(*in, d.bytes), NkDamagedData) << d.what;
    }
    // Cuts inside the texture bytes are included, so an incomplete texture must be refused as
    // well.
    for (int n = 0; n < good.size(); n += 3) {
        TDBRowMaterial *in = b->TableMaterials->NewRow(nullptr);
        EXPECT_THROW(Read(*in, good.left(n)), NkDamagedData) << n;
    }
    // Taken from root-b/Textures, "../oak.png" would land in root-b. Neither there nor one level
    // higher may a file appear, and the Textures folder itself must stay empty.
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("root-b/oak.png"))));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("oak.png"))));
    EXPECT_EQ(QDir(File(QStringLiteral("root-b/Textures"))).entryList(QDir::Files), QStringList());
}

// The record a panel takes from its plate: every field its own, the class and unit by name, a
// unit the catalogue does not hold as "Нет в базе", the vendor's key in decimal.
TEST_F(PlateBlockTest, PlateFillsThePanelsRecordWithNamesOfItsClassAndUnit)
{
    auto a = Open(QStringLiteral("fill"));
    TAFolderBase *cls = a->TableClasses->NewRow(nullptr);
    cls->SetName(QStringLiteral("ЛДСП"));
    cls->Post();
    TAFolderBase *unit = a->TableUnits->NewRow(nullptr);
    unit->SetName(QStringLiteral("м2"));
    unit->Post();
    TDBRowPlateMaterial *plate = a->TablePlateMaterials->NewRow(nullptr);
    plate->SetName(QStringLiteral("Дуб 16"));
    plate->Class = cls->Index;
    plate->Artikul = QStringLiteral("A-16");
    // No vendor row has this key; the record is expected to hold the number as text, without a
    // lookup.
    plate->Vendor = 42;
    plate->BackColor = QStringLiteral("back");
    plate->LateralColor = QStringLiteral("edge");
    plate->SizeX = 2.8, plate->SizeY = 2.07, plate->SizeZ = 0.016;
    plate->IsFixedSizeX = true, plate->IsFixedSizeZ = true;
    plate->TextureSizeU = 1, plate->TextureSizeV = 2, plate->TextureMoveU = 3, plate->TextureMoveV = 4, plate->TextureAngle = 5;
    plate->Cost = 123.5;
    plate->Wastes = 9;
    plate->Unit = unit->Index;
    plate->Stretch = true;
    plate->IsModified = true;
    plate->Post();

    PlateMaterial r;
    plate->FillPlateMaterial(r);
    EXPECT_EQ(r.Name, QStringLiteral("Дуб 16"));
    EXPECT_EQ(r.ClassName, QStringLiteral("ЛДСП"));
    EXPECT_EQ(r.Artikul, QStringLiteral("A-16"));
    EXPECT_EQ(r.Vendor, QStringLiteral("42"));
    // The front colour is the name the plate was given for its own material, so it is compared
    // with the plate and then checked for not being empty.
    EXPECT_EQ(r.FrontColor, plate->FrontColor);
    EXPECT_FALSE(r.FrontColor.isEmpty());
    EXPECT_EQ(r.BackColor, QStringLiteral("back"));
    EXPECT_EQ(r.LateralColor, QStringLiteral("edge"));
    EXPECT_DOUBLE_EQ(double(r.SizeX), 2.8);
    EXPECT_DOUBLE_EQ(double(r.SizeY), 2.07);
    EXPECT_DOUBLE_EQ(double(r.SizeZ), 0.016);
    EXPECT_TRUE(r.IsFixedSizeX);
    // The only one of the three flags not set, which would reveal flags mixed up between the axes.
    EXPECT_FALSE(r.IsFixedSizeY);
    EXPECT_TRUE(r.IsFixedSizeZ);
    // The five texture values were set to 1 to 5 in the order size U, size V, move U, move V and
    // angle, so a swapped pair fails at its index.
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(double(r.Texture[i]), i + 1) << i;
    EXPECT_DOUBLE_EQ(double(r.Cost), 123.5);
    EXPECT_EQ(r.UnitName, QStringLiteral("м2"));
    EXPECT_TRUE(r.Stretch);

    // Keys 100 past the only rows of their tables find nothing. The same record is filled again,
    // so the names from the first call must be replaced: the unit by its fixed text, the class by
    // an empty string.
    plate->Unit = unit->Index + 100;
    plate->Class = cls->Index + 100;
    plate->FillPlateMaterial(r);
    EXPECT_EQ(r.UnitName, QStringLiteral("Нет в базе"));
    EXPECT_TRUE(r.ClassName.isEmpty());
}

} // namespace test_catalogue_blocks
