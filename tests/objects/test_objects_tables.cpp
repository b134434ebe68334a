// Objects catalogue tables: opening and upgrading, the purge of unreachable rows, catalogue
// types, product columns and sizes, variant keys and look-ups.
#include "ObjectsFixture.h"

#include "catalogue/DataSet.h"
#include "scene/FurnitureBrush.h"
#include "objects/ProductShapes.h"

#include <QSqlQuery>

using namespace Objects;

// Adds a one-box furniture leaf directly to the tree, with no catalogue product behind it, and
// returns it for the test to place.
CFurnitureNode *TObjectsTest::InsertBox(CFurnitureTree &tree, float x0, float y0, float z0, float x1, float y1, float z1)
{
    shkaf s;
    AddBox(s, {x0, y0, z0}, {x1, y1, z1}, QStringLiteral("Корпус"), QStringLiteral("Бук"));
    CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(s)));
    // The bounds come before the pivot, so that updating them cannot replace the pivot set below.
    tree.UpdateNodeBounds(leaf);
    leaf->GetAbout()->m_vPivot = D3DVECTOR{}; // a stored pivot apart from the box centre
    return leaf;
}

TEST_F(TObjectsTest, OpensTablesInOrderWithTheirCaptions)
{
    // Callers may index this list, so the position of a table in it is part of what is checked,
    // not just the number of tables.
    ASSERT_EQ(db->ObjectTables.size(), 6u);
    EXPECT_EQ(db->ObjectTables[3], db->DBTableAnchors);
    EXPECT_EQ(db->DBTableFurn->TableName, "variant_furn");
    // The caption is compared exactly, the double space included.
    EXPECT_EQ(db->DBTableColor->Caption, QString::fromUtf8("Варианты  исполнения - цвет"));
    EXPECT_EQ(db->DBTableObjectProducts->FormatName, "product");
    EXPECT_EQ(db->DBTableObjectCatalogue->FormatName, "objects");
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/Objects.sqlite"));
    // The anchors live in a database file of their own beside the one for products and variants.
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/Anchors.sqlite"));
}

TEST_F(TObjectsTest, OldProductTableGainsFormatVersionFiveAndVariantGroup)
{
    // The catalogue is closed before its file is removed, as an open database file cannot be
    // deleted on every platform.
    db.reset();
    QFile::remove(dir.path() + "/Objects.sqlite");
    {
        // The connection lives only in this block, so the hand-made file is closed again before
        // Open upgrades it.
        Catalogue::TDbConnection c(dir.path() + "/Objects.sqlite");
        // These tables lack the columns added later, among them the model's format version and the
        // variant's group.
        c.Exec("CREATE TABLE products (Product_id INTEGER PRIMARY KEY AUTOINCREMENT, Catalogue_id INTEGER, Product_name TEXT)");
        c.Exec("INSERT INTO products (Catalogue_id, Product_name) VALUES (0, 'old')");
        c.Exec("CREATE TABLE variant_furn (\"Index\" INTEGER PRIMARY KEY AUTOINCREMENT, ParentIndex INTEGER, Name TEXT, "
               "Type INTEGER, Color INTEGER, Cost REAL)");
        c.Exec("INSERT INTO variant_furn (Type, Color, Cost) VALUES (1, 2, 3.5)");
    }
    Open();
    ASSERT_EQ(db->DBTableObjectProducts->Count(), 1u);
    int32_t version = 0;
    db->DBTableObjectProducts->At(0)->ModelStream(&version);
    // A row from before the version column existed reports 5, the value the upgrade gives it.
    EXPECT_EQ(version, 5);
    ASSERT_EQ(db->DBTableFurn->Count(), 1u);
    // The added group column reads as empty text, and the cost stored earlier comes through
    // unchanged.
    EXPECT_EQ(db->DBTableFurn->At(0)->Vid, "");
    EXPECT_DOUBLE_EQ(db->DBTableFurn->At(0)->Cost, 3.5);
}

// A row is kept when its chain of parents reaches the root. That its direct parent exists is not
// enough: "orphan" lies in "below", which lies in "lost", whose own parent is missing, so all
// three go.
TEST_F(TObjectsTest, PurgeRemovesUnreachableFoldersAndProductsOnce)
{
    auto *top = Folder("top");
    auto *lost = Folder("lost");
    auto *below = Folder("below", 0, lost);
    auto *loopA = Folder("loopA");
    auto *loopB = Folder("loopB", 0, loopA);
    Product("kept", "K", top);
    Product("root", "R", nullptr);
    Product("orphan", "O", below);
    Product("gone", "G", nullptr)->SetParentIndex(987654);
    lost->SetParentIndex(555555);
    // This closes a ring: each of the two folders has an existing parent, yet neither can be
    // reached from the root.
    loopA->SetParentIndex(loopB->Index);
    // The purge runs on opening and sees what is in the file, so the broken links have to be saved
    // first.
    db->DBTableObjectCatalogue->Save();
    db->DBTableObjectProducts->Save();
    Open();
    QStringList folders, products;
    for (auto *f : db->DBTableObjectCatalogue->Rows) folders << f->Name;
    for (auto *p : db->DBTableObjectProducts->Rows) products << p->Name;
    EXPECT_EQ(folders, QStringList{"top"});
    // Sorted because the order of the products is not what is checked here.
    products.sort();
    EXPECT_EQ(products, (QStringList{"kept", "root"}));
    // A second opening finds nothing more to remove, and the reachable folder stays.
    Open();
    EXPECT_EQ(db->DBTableObjectCatalogue->Count(), 1u);
}

TEST_F(TObjectsTest, CatalogueTypesInheritAndSurviveLoops)
{
    auto *longItems = Folder("long", 4);
    auto *child = Folder("child", 0, longItems);
    auto *root = Folder("root", 0);
    auto *orphan = Folder("orphan", 0);
    // The parent is set directly on the open row. Reopening would purge the folder before its type
    // could be asked for.
    orphan->ParentIndex = 424242;
    auto *a = Folder("a", 0);
    auto *b = Folder("b", 0, a);
    a->ParentIndex = b->Index; // made after the start-up purge
    auto *self = Folder("self", 0);
    self->ParentIndex = self->Index;
    struct TCase {
        TDBRowObjectCatalogue *F;
        // A folder's own type wins, and 0 means ask the parent: "child" gets 4 from "long". A
        // chain that ends, breaks or loops without finding a type gives 0.
        int32_t Type;
    } cases[] = {{longItems, 4}, {child, 4}, {root, 0}, {orphan, 0}, {a, 0}, {b, 0}, {self, 0}};
    for (const TCase &c : cases) EXPECT_EQ(c.F->GetCatalogueType(), c.Type) << c.F->Name.toStdString();
    auto *p = Product("p", "", child);
    EXPECT_EQ(p->GetCatalogueType(), 4);
    p->ParentIndex = 999;
    // A product whose folder is missing gives -1, unlike a folder with a missing parent, which
    // gives 0.
    EXPECT_EQ(p->GetCatalogueType(), -1);
}

TEST_F(TObjectsTest, ProductColumnsReadBackAsStored)
{
    auto *f = Folder("f");
    struct TCase {
        // The height is cut towards zero, not rounded: 900.7 reads back as 900 and -0.5 as 0.
        double Height, HeightRead;
    } heights[] = {{900.7, 900}, {-32767, -32767}, {0, 0}, {-0.5, 0}};
    for (const TCase &c : heights) {
        auto *p = Product("Шкаф", "A1", f);
        p->SetHeightAboveFloor(c.Height);
        p->SetPrice(12.5);
        p->Post();
        // Opening again builds new row objects, so the key is kept to find the product, and the
        // folder pointer is fetched anew at the end of each round.
        const int32_t key = p->Index;
        Open();
        auto *q = db->DBTableObjectProducts->FindByKey(key);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->HeightAboveFloor, c.HeightRead);
        EXPECT_EQ(q->Price, 12.5);
        EXPECT_EQ(q->GetCaption(), QString::fromUtf8("A1 Шкаф"));
        // A product whose colour was never set reads back as the text "0", not as an empty string.
        EXPECT_EQ(q->Color, "0");
        f = db->DBTableObjectCatalogue->At(0);
    }
    auto *bare = Product("Стол", "", f);
    // Without an article the caption is the name alone, with no leading space.
    EXPECT_EQ(bare->GetCaption(), QString::fromUtf8("Стол"));
    // An empty price leaves the row's value.
    db->ObjectsConnection->Exec("UPDATE products SET Price = NULL WHERE Product_id = ?", {bare->Index});
    // The 7 exists only in memory while the column is NULL, so reading the field as 0 would show.
    bare->Price = 7;
    // The table's query has to be open before Find can place it on this row, and ReadFields then
    // takes the columns from there.
    db->DBTableObjectProducts->Query->OpenEmpty();
    ASSERT_TRUE(bare->Find());
    bare->ReadFields();
    EXPECT_EQ(bare->Price, 7);
}

TEST_F(TObjectsTest, SizesPreferTheLaterTripleWhenComplete)
{
    auto *p = Product("p", "A", nullptr);
    int32_t h, w, b;
    // A product with no sizes stored yet gives three zeros.
    p->GetSizes(h, w, b);
    EXPECT_EQ(std::tie(h, w, b), std::make_tuple(0, 0, 0));
    p->SetSizes(5, 6, 7);
    p->GetSizes(h, w, b);
    EXPECT_EQ(std::tie(h, w, b), std::make_tuple(5, 6, 7));
    struct TCase {
        // The later triple counts only as a whole: with 50, 0, 70 the answer is 5, 6, 7 and not a
        // mixture such as 50, 6, 70.
        int32_t HR, WR, BR, H, W, B;
    } cases[] = {{0, 60, 70, 5, 6, 7}, {50, 60, 70, 50, 60, 70}, {50, 0, 70, 5, 6, 7}};
    for (const TCase &c : cases) {
        db->ObjectsConnection->Exec("UPDATE sizes SET H_R = ?, W_R = ?, B_R = ? WHERE product_id = ?", {c.HR, c.WR, c.BR, p->Index});
        // The sizes are asked from the table on each call, which is why a change made by plain SQL
        // shows here without reopening.
        p->GetSizes(h, w, b);
        EXPECT_EQ(std::tie(h, w, b), std::tie(c.H, c.W, c.B));
    }
    // Once the product has its sizes row, new sizes go to the later triple. The first triple keeps
    // 5, 6, 7.
    p->SetSizes(1, 2, 3);
    QSqlQuery q = db->ObjectsConnection->Exec("SELECT H, W, B, H_R, W_R, B_R FROM sizes WHERE product_id = ?", {p->Index});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(5).toInt(), 3);
}

TEST_F(TObjectsTest, SameProductIgnoresCaseWithinOneFolder)
{
    auto *f = Folder("f");
    auto *g = Folder("g");
    auto *a = Product("Шкаф", "ab", f);
    auto *b = Product("шКАФ", "AB", f);
    auto *c = Product("Шкаф", "ab", g);
    // Cyrillic letters have to fold as well as Latin ones: the names differ in case here just as
    // the articles do.
    EXPECT_TRUE(TDBTableObjectProducts::IsSameProduct(a, b));
    EXPECT_FALSE(TDBTableObjectProducts::IsSameProduct(a, c));
    // A row is not counted as a duplicate of itself.
    EXPECT_FALSE(TDBTableObjectProducts::IsSameProduct(a, a));
}

TEST_F(TObjectsTest, VariantKeysFindTheFirstVariantOfTheirPair)
{
    const int32_t t = db->DBTableType->FindOrAdd("A", "T");
    EXPECT_EQ(db->DBTableType->FindOrAdd("A", "T"), t);
    const int32_t c = db->DBTableColor->FindOrAdd("A", "B", "F");
    // This colour has body F and an empty front, the reverse of an empty body with front F.
    const int32_t cf = db->DBTableColor->FindOrAdd("A", "F", "");
    const int32_t first = db->DBTableFurn->FindOrAdd(t, c, 10, false);
    // A second variant of the same pair has to be made by hand, since FindOrAdd would return the
    // first one.
    auto *second = db->DBTableFurn->NewRow(nullptr);
    second->SetType(t);
    second->SetColor(c);
    second->SetVid(QString::fromUtf8("ф"));
    second->Post();
    EXPECT_EQ(db->DBTableFurn->FindByKey(first)->GetVariantKey(*db), "T/B/F");
    struct TCase {
        const char *Key, *Article;
        int32_t Expected;
    } cases[] = {
        {"T/B/F", "A", first}, {"T//F", "A", -1}, {"T/B/F", "", -1}, {"", "A", -1}, {"T/B/F", "a", -1}, {"X/B/F", "A", -1},
    };
    for (const TCase &k : cases) {
        TDBRowFurn *f = db->DBTableFurn->FindByVariantKey(k.Key, k.Article);
        EXPECT_EQ(f ? f->Index : -1, k.Expected) << k.Key << " " << k.Article;
    }
    // "T//F" names body colour F, front empty: found once such a pair has a variant.
    const int32_t other = db->DBTableFurn->FindOrAdd(t, cf, 3, false);
    EXPECT_EQ(db->DBTableFurn->FindByVariantKey("T//F", "A")->Index, other);
    // Update changes the first matching row only.
    db->DBTableFurn->FindOrAdd(t, c, 99, true);
    EXPECT_EQ(db->DBTableFurn->FindByKey(first)->Cost, 99);
    EXPECT_EQ(second->Cost, 0);
    // Without the update flag an existing variant keeps its cost, so the 50 is dropped and 99
    // stays.
    db->DBTableFurn->FindOrAdd(t, c, 50, false);
    EXPECT_EQ(db->DBTableFurn->FindByKey(first)->Cost, 99);
    // A variant whose colour row is gone has no key.
    db->DBTableColor->Delete(db->DBTableColor->FindByKey(c));
    EXPECT_EQ(db->DBTableFurn->FindByKey(first)->GetVariantKey(*db), "");
}

// Types and colours are matched to the product's article whatever its case. The order runs through
// all types of one colour before the next colour, and the pair T2 with B2/F2, which has no
// variant, is left out.
TEST_F(TObjectsTest, CollectForArticleFoldsCaseColourMajor)
{
    auto *p = Product("p", "ar", nullptr);
    const int32_t t1 = db->DBTableType->FindOrAdd("AR", "T1");
    const int32_t t2 = db->DBTableType->FindOrAdd("ar", "T2");
    const int32_t c1 = db->DBTableColor->FindOrAdd("Ar", "B1", "F1");
    const int32_t c2 = db->DBTableColor->FindOrAdd("ar", "B2", "F2");
    const int32_t v11 = db->DBTableFurn->FindOrAdd(t1, c1, 1, false);
    const int32_t v21 = db->DBTableFurn->FindOrAdd(t2, c1, 2, false);
    const int32_t v12 = db->DBTableFurn->FindOrAdd(t1, c2, 3, false);
    std::vector<TDBRowFurn *> list;
    db->DBTableFurn->CollectForArticle(p, list);
    std::vector<int32_t> keys;
    for (auto *f : list) keys.push_back(f->Index);
    EXPECT_EQ(keys, (std::vector<int32_t>{v11, v21, v12}));
}

TEST_F(TObjectsTest, SaveWritesWithoutAProgressWindow)
{
    auto *p = Product("p", "A", nullptr);
    // The price is changed without Post, so the catalogue's own Save has to write the pending row.
    p->SetPrice(42);
    EXPECT_GT(db->ChangeCount(), 0);
    SaveObjectDatabases(nullptr); // no program set: nothing to do
    db->Save(nullptr);
    EXPECT_EQ(db->ChangeCount(), 0);
    const int32_t key = p->Index;
    Open();
    EXPECT_EQ(db->DBTableObjectProducts->FindByKey(key)->Price, 42);
}

TEST_F(TObjectsTest, AnchorRowsGiveTheirSlotFrameAndBox)
{
    auto *a = db->DBTableAnchors->NewRow(nullptr);
    a->Article = "BASE";
    a->AnchorArticle = "SINK";
    // The three axes form an identity, so the slot is not turned and its frame differs from it
    // only by the position.
    a->OX[0] = a->OY[1] = a->OZ[2] = 1;
    a->X = 0.3, a->Y = 0.85;
    a->Center[1] = 0.1;
    a->AnchorX = 0.6, a->AnchorY = 0.2, a->AnchorZ = 0.5;
    a->IsReplace = true;
    // The fields above are assigned directly, not through setters, so the row is marked as changed
    // by hand.
    a->IsModified = true;
    a->Post();
    Open();
    ASSERT_EQ(db->DBTableAnchors->SlotsFor("BASE", "SINK").size(), 1u);
    const TDBRowAnchor *r = db->DBTableAnchors->SlotsFor("BASE", "SINK")[0];
    // The slot's X and Y end up in row 3 of the matrix, the translation.
    const D3DMATRIX m = r->SlotFrame();
    EXPECT_FLOAT_EQ(m(3, 0), 0.3f);
    EXPECT_FLOAT_EQ(m(3, 1), 0.85f);
    EXPECT_FLOAT_EQ(m(1, 1), 1);
    D3DVECTOR lo, hi;
    // The box reaches half its size to each side of Center, within the slot's frame: X from 0 -
    // 0.3, Y from 0.1 - 0.1 = 0, Z up to 0 + 0.25.
    r->SlotBox(lo, hi);
    EXPECT_FLOAT_EQ(lo.x, -0.3f);
    EXPECT_FLOAT_EQ(lo.y, 0);
    EXPECT_FLOAT_EQ(hi.z, 0.25f);
    EXPECT_TRUE(r->IsReplace);
    EXPECT_FALSE(r->IsInvisible);
    // An unchanged priority leaves the row clean.
    auto *w = db->DBTableAnchors->At(0);
    w->SetPriority(w->Priority);
    EXPECT_FALSE(w->IsModified);
    w->SetPriority(w->Priority + 1);
    EXPECT_TRUE(w->IsModified);
}

// Opening reads the rows without their models and pictures; each is read when asked for, the
// pictures a folder at a time, and a picture stored again shows at once.
TEST_F(TObjectsTest, ModelsAndPicturesAreReadWhenAskedAndFollowChanges)
{
    auto *folder = Folder("units");
    const auto picture = [](Qt::GlobalColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    const Qt::GlobalColor colours[] = {Qt::red, Qt::blue, Qt::darkGreen};
    for (int i = 0; i < 3; ++i) {
        auto *p = Product(QStringLiteral("P%1").arg(i), QStringLiteral("A%1").arg(i), folder);
        // Each model has its own width and each picture its own colour, so the rows are not alike.
        p->SetModelStream(BoxStream(0, 0, 0, 1 + i, 1, 1), Objects::kModelFormatVersion);
        p->SetPreview(picture(colours[i]));
    }
    // Saving and opening again gives fresh row objects, so what they return below comes from the
    // file.
    db->Save(nullptr);
    Open();
    auto &rows = db->DBTableObjectProducts->Rows;
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(rows[std::size_t(i)]->ModelStream().isEmpty()) << i; // the last row read too
        QImage shown;
        rows[std::size_t(i)]->GetPreview(shown);
        // The picture is one flat colour and is compared exactly, so storing it must not alter
        // colours.
        EXPECT_EQ(shown.pixelColor(2, 2), QColor(colours[i])) << i;
    }
    // The earlier GetPreview has already loaded this picture, so the new one must replace the
    // loaded copy without a save or reopening.
    rows[0]->SetPreview(picture(Qt::yellow));
    QImage shown;
    rows[0]->GetPreview(shown);
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::yellow));
    // Its neighbour in the same folder keeps its own picture.
    rows[1]->GetPreview(shown);
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::blue));
}
