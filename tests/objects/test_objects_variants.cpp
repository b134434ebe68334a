// Execution variants applied to scene objects: the article's context, price texts and parsing,
// the key's change with its undo, and insertion applying the product's own variant.
#include "ObjectsFixture.h"

#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "objects/Variants.h"
#include "scene/FurnitureAbout.h"

#include <map>

using namespace Objects;

// Builds a small price table for one article and runs the variant code over it. Article() writes
// the rows through db, a TVariantContext loads them by article name, and the tests then read
// prices as text, put a variant on a scene node or save an edited price group. The rows must exist
// before Load or an insertion, so each test that uses them calls Article() first. Colour keys join
// a type and a colour pair with slashes, as in "T1/B/F".
class TObjectsVariants : public TObjectsTest {
protected:
    void Article(const QString &article)
    {
        const int32_t t1 = db->DBTableType->FindOrAdd(article, "T1");
        const int32_t t2 = db->DBTableType->FindOrAdd(article, "T2");
        // Has no priced row, so the context's type list must leave it out.
        db->DBTableType->FindOrAdd(article, "Unused");
        const int32_t c1 = db->DBTableColor->FindOrAdd(article, "B", "F");
        const int32_t c2 = db->DBTableColor->FindOrAdd(article, "B2", "F2");
        // More than three decimals on purpose: applying this variant must give 10.123.
        db->DBTableFurn->FindOrAdd(t1, c1, 10.12345f, false);
        db->DBTableFurn->FindOrAdd(t2, c2, 20, false);
        // The third row reuses T1 with the second colour pair but sits in group "ф", so the pair
        // T1 and B2/F2 has a price there and none in group "".
        auto *front = db->DBTableFurn->NewRow(nullptr);
        front->SetType(t1);
        front->SetColor(c2);
        front->SetCost(30);
        front->SetVid(QString::fromUtf8("ф"));
        front->Post();
    }
};

TEST_F(TObjectsVariants, ContextListsUsedTypesAndColoursWithGroupPrices)
{
    Article("A");
    TVariantContext c;
    c.Load(*db, "A");
    EXPECT_EQ(c.TypeNames(), (QStringList{"T1", "T2"}));
    EXPECT_EQ(c.Colours.size(), 2u);
    EXPECT_EQ(c.GroupCodes(), (QStringList{"", QString::fromUtf8("ф")}));
    const int32_t t1 = c.TypeKeyByName("T1"), b2 = c.ColorKeyByName("B2/F2");
    // A pair without a variant in the asked group reads as empty text, not as "0" and not as the
    // price from another group.
    EXPECT_EQ(c.PriceText(t1, b2, ""), "");
    EXPECT_EQ(c.PriceText(t1, b2, QString::fromUtf8("ф")), "30");
    EXPECT_EQ(c.TypeKeyByName("X"), -1);
}

TEST_F(TObjectsVariants, PriceTextsParseWithEitherSeparator)
{
    struct TCase {
        const char *Text;
        bool Ok;
        double Price;
    } cases[] = {{"12,5", true, 12.5}, {"12.5", true, 12.5}, {"7", true, 7}, {"", false, 0}, {"abc", false, 0},
                 {"3,25 руб", true, 3.25}, {"-4", true, -4}, {"1e5", true, 1}};
    for (const TCase &c : cases) {
        // Starts at a value no case expects, so a failed parse must itself write 0 to pass.
        double price = -1;
        EXPECT_EQ(ParsePrice(QString::fromUtf8(c.Text), price), c.Ok) << c.Text;
        EXPECT_DOUBLE_EQ(price, c.Price) << c.Text;
    }
    EXPECT_EQ(PriceToText(1234.5), "1234,5");
}

TEST_F(TObjectsVariants, KeyAndRoundedPriceChangeAsOneUndoStep)
{
    Article("A");
    CFurnitureTree tree;
    CFurnitureNode *node = InsertBox(tree, 0, 0, 0, 1, 1, 1);
    node->GetAbout()->m_Product.article = "A";
    node->GetAbout()->m_Product.colour = "old";
    node->GetAbout()->m_Product.price = 5;
    TVariantContext c;
    c.Load(*db, "A");
    // Both calls fall inside one undo step. The second is refused and must leave the first one's
    // key and price in place, so a single Undo brings back "old" and 5 together.
    UndoRedo::BeginAdd(12, "variant");
    EXPECT_TRUE(ApplyVariantKey(c, node, "T1/B/F", ""));
    EXPECT_FALSE(ApplyVariantKey(c, node, "T2/B/F", "")); // no variant of that pair
    UndoRedo::EndAdd(nullptr);
    EXPECT_EQ(node->GetAbout()->m_Product.colour, "T1/B/F");
    EXPECT_NEAR(double(node->GetAbout()->m_Product.price), 10.123, 1e-9);
    UndoRedo::Undo();
    EXPECT_EQ(node->GetAbout()->m_Product.colour, "old");
    EXPECT_EQ(double(node->GetAbout()->m_Product.price), 5);
    UndoRedo::Redo();
    EXPECT_EQ(node->GetAbout()->m_Product.colour, "T1/B/F");
}

TEST_F(TObjectsVariants, InsertionAppliesTheProductsVariantExceptWhileMoving)
{
    Article("A");
    auto *p = Product("p", "A", nullptr);
    p->SetVariantName("T2/B2/F2");
    // Differs from the table's 20 for T2/B2/F2, so the resulting price tells whether the variant
    // was applied: 20 normally, 1 while moving.
    p->SetPrice(1);
    p->Post();
    p->SetModelStream(BoxStream(0, 0, 0, 1, 1, 1), kModelFormatVersion);
    struct TCase {
        int Mode;
        double Price;
    } cases[] = {{MOUSE_MODE_NONE, 20}, {MOUSE_MODE_MOVE, 1}};
    for (const TCase &c : cases) {
        SetMouseMode(c.Mode, 0);
        CFurnitureTree tree;
        ASSERT_EQ(InsertToScene(*p, &tree, 0), 0);
        EXPECT_EQ(double(TopLevelNode(&tree, 0)->GetAbout()->m_Product.price), c.Price) << c.Mode;
    }
    // The mouse mode outlives the loop, so it is put back for whatever runs next.
    SetMouseMode(MOUSE_MODE_NONE, 0);
}

// The price editor's save of one group as the grid holds it: a price typed into an empty cell
// becomes a variant, an emptied cell loses its variant, a text without a number costs 0; the
// other groups keep theirs, and the table on disk says the same.
TEST_F(TObjectsVariants, SavingAGroupStoresTypedPricesAndDropsEmptiedOnes)
{
    Article("A");
    TVariantContext c;
    c.Load(*db, "A");
    // The grid below is keyed by position, so the type order has to be known first.
    ASSERT_EQ(c.TypeNames(), (QStringList{"T1", "T2"}));
    // Types as columns, colour pairs (B/F, B2/F2) as rows, group "": 10.12345 and 20 today.
    const std::map<std::pair<std::size_t, std::size_t>, QString> grid{
        {{0, 0}, ""}, {{0, 1}, "12,5"}, {{1, 0}, "abc"}, {{1, 1}, "20"}};
    QStringList stages;
    int steps = 0;
    TPriceSaveProgress progress;
    progress.Stage = [&](const QString &stage, int count) { stages << stage + QStringLiteral(" %1").arg(count); };
    progress.Step = [&] { ++steps; };
    SaveGroupPrices(*db, c, "", [&](std::size_t t, std::size_t k) { return grid.at({t, k}); }, progress);
    // The removal stage counts all 3 loaded variants, including the one in group "ф" that
    // survives, and the second counts the 2 x 2 cells; hence 7 steps.
    EXPECT_EQ(stages, (QStringList{QString::fromUtf8("Удаление вариантов 3"), QString::fromUtf8("Добавление цен 4")}));
    EXPECT_EQ(steps, 7);

    Open();  // the variant table as saved
    TVariantContext saved;
    saved.Load(*db, "A");
    const int32_t t1 = saved.TypeKeyByName("T1"), t2 = saved.TypeKeyByName("T2");
    const int32_t b = saved.ColorKeyByName("B/F"), b2 = saved.ColorKeyByName("B2/F2");
    EXPECT_EQ(saved.PriceText(t1, b, ""), "");
    EXPECT_EQ(saved.PriceText(t1, b2, ""), "12,5");
    // "abc" holds no number yet the cell is not empty, so a variant costing 0 is stored, unlike T1
    // with B/F, whose emptied cell leaves no variant.
    EXPECT_EQ(saved.PriceText(t2, b, ""), "0");
    EXPECT_EQ(saved.PriceText(t2, b2, ""), "20");
    EXPECT_EQ(saved.PriceText(t1, b2, QString::fromUtf8("ф")), "30");
    // Three from group "" (12,5, 0 and 20) plus the untouched 30 in "ф".
    EXPECT_EQ(saved.Variants.size(), 4u);
}
