// The anchor editor's rows: measured from the arrangement in the room, overwritten only when
// asked, and never written for objects that are not there.
#include "ObjectsFixture.h"

#include "objects/AnchorEditing.h"
#include "objects/Anchors.h"
#include "objects/ObjectTables.h"

#include <cmath>

using namespace Objects;

// Checks how SaveAnchorLines turns the anchor editor's lines into rows of the anchors table. The
// fixture stores three products with box models, BASE, SINK and TOP; Place stands them in a scene
// at known matrices and Line builds the request that joins BASE to one of the others. The tests
// then save lines and compare the row with the arrangement: place, axes, box, offset and priority.
// They also cover the callback that permits an overwrite, and the report that lists what could not
// be written. Objects must be placed before saving, because the measurements come from the scene
// and not from the line.
class TObjectsAnchorEdit : public TObjectsTest {
protected:
    void SetUp() override
    {
        TObjectsTest::SetUp();
        auto *units = Folder(QString::fromUtf8("Модули"));
        auto *sinks = Folder(QString::fromUtf8("Мойки"), 5);
        // Folder types 5 and 4 are set here on the folders, not on the products. The tests below
        // expect a row per priority for SINK but a single row per pair for TOP.
        auto *tops = Folder(QString::fromUtf8("Столешницы"), 4);
        base = Product(QString::fromUtf8("Тумба"), "BASE", units);
        base->SetModelStream(BoxStream(0, 0, 0, 0.6f, 0.85f, 0.56f), kModelFormatVersion);
        // The sink's own origin is the bottom centre of its box.
        sink = Product(QString::fromUtf8("Мойка"), "SINK", sinks);
        sink->SetModelStream(BoxStream(-0.25f, 0, -0.2f, 0.25f, 0.2f, 0.2f), kModelFormatVersion);
        top = Product(QString::fromUtf8("Столешница"), "TOP", tops);
        top->SetModelStream(BoxStream(0, 0, 0, 1.2f, 0.038f, 0.6f), kModelFormatVersion);
    }
    // The inserted node is top-level, so the matrix set on it is its place in the room.
    // ApplyMatrix must follow SetNodeMatrix so that the world matrix is current when a test or a
    // save measures it.
    CFurnitureNode *Place(TDBRowObjectProduct *product, const D3DMATRIX &world)
    {
        CFurnitureNode *n = TopLevelNode(&tree, InsertToScene(*product, &tree, 0));
        tree.SetNodeMatrix(n, world);
        tree.ApplyMatrix(n, nullptr);
        return n;
    }
    // The base is BASE in all lines. Priority stays text, as PriorityOf parses it; offsets and
    // IsReplace keep their defaults unless a test sets them.
    TAnchorLine Line(const char *anchored, const char *priority = "0")
    {
        TAnchorLine line;
        line.Article = "BASE";
        line.AnchorArticle = anchored;
        line.Priority = priority;
        return line;
    }
    int RowCount() const { return int(db->DBTableAnchors->Rows.size()); }
    CFurnitureTree tree;
    TDBRowObjectProduct *base = nullptr, *sink = nullptr, *top = nullptr;
};

TEST_F(TObjectsAnchorEdit, MeasuresASeatFromTheRoomAndTheInsertionPutsItBack)
{
    Place(base, IdentityMatrix());
    // The sink's origin is its bottom centre, so this seats it on the base's top (0.85) at half
    // its width, 0.6 / 2 = 0.3.
    Place(sink, TranslationMatrix({0.3f, 0.85f, 0}));
    TAnchorLine line = Line("SINK");
    // The line gives millimetres and the row keeps metres: 20 becomes 0.02. The offset is stored
    // apart, so the measured X below stays 0.3.
    line.OffsetMm[0] = 20;
    line.IsReplace = true;
    const TAnchorSaveReport report = SaveAnchorLines(*db, &tree, {line});
    EXPECT_EQ(report.Written, 1);
    EXPECT_TRUE(report.Missing.isEmpty());
    ASSERT_EQ(RowCount(), 1);
    const TDBRowAnchor *row = db->DBTableAnchors->Rows[0];
    EXPECT_NEAR(row->X, 0.3, 1e-6);
    EXPECT_NEAR(row->Y, 0.85, 1e-6);
    EXPECT_NEAR(row->Z, 0, 1e-6);
    const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double *axes[3] = {row->OX, row->OY, row->OZ};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(axes[r][c], identity[r][c], 1e-6);
    // The slot box is the sink's own box in the slot's frame, hence x from -0.25 and not from 0.05
    // as in the room.
    D3DVECTOR lo, hi;
    row->SlotBox(lo, hi);
    EXPECT_NEAR(lo.x, -0.25, 1e-6);
    EXPECT_NEAR(hi.y, 0.2, 1e-6);
    EXPECT_NEAR(hi.z, 0.2, 1e-6);
    EXPECT_NEAR(row->Offset[0], 0.02, 1e-12);
    EXPECT_TRUE(row->IsReplace);

    // Taught on a turned base with the sink off its centre, the row seats a new sink exactly
    // where the taught one stood.
    while (tree.GetFirst()) tree.DeleteNode(tree.GetFirst());
    D3DMATRIX turn;
    SetRotateYMatrix(turn, 1.2f);
    D3DMATRIX baseAt, sinkAt;
    MultiplyMatrix(baseAt, turn, TranslationMatrix({2, 0, 1}));
    // The sink's shift is given in the base's frame and then carried by baseAt, so the row should
    // hold the same relation whatever the turn.
    MultiplyMatrix(sinkAt, TranslationMatrix({0.2f, 0.85f, 0.3f}), baseAt);
    CFurnitureNode *b = Place(base, baseAt);
    CFurnitureNode *s = Place(sink, sinkAt);
    // Priority 1 keeps this line from matching the row of priority 0 saved above; it becomes
    // Rows[1], which the insertion below uses.
    TAnchorLine seat = Line("SINK", "1");
    ASSERT_EQ(SaveAnchorLines(*db, &tree, {seat}).Written, 1);
    ASSERT_EQ(RowCount(), 2);
    // Copied before the node is deleted, since the comparison needs the matrix afterwards.
    const D3DMATRIX taught = s->GetAbout()->m_mWorld;
    tree.DeleteNode(s);
    TAnchorsInfo anchors(&tree);
    CFurnitureNode *again = anchors.InsertByAnchor(*sink, b, *db->DBTableAnchors->Rows[1], {});
    ASSERT_TRUE(again);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(again->GetAbout()->m_mWorld(r, c), taught(r, c), 1e-4) << r << c;
}

TEST_F(TObjectsAnchorEdit, OverwritesOnlyWhenAskedAndMatchesPrioritiesOfSeatedProducts)
{
    Place(base, IdentityMatrix());
    Place(sink, TranslationMatrix({0.3f, 0.85f, 0}));
    Place(top, TranslationMatrix({0, 0.85f, 0}));
    QStringList asked;
    bool answer = false;
    // Records who was asked about as article/priority, and returns the current value of answer,
    // which is captured by reference.
    const auto ask = [&](const TAnchorLine &line) {
        asked << line.AnchorArticle + QLatin1Char('/') + line.Priority;
        return answer;
    };
    // A seated product keeps a row per priority.
    SaveAnchorLines(*db, &tree, {Line("SINK", "0"), Line("SINK", "1")}, ask);
    EXPECT_EQ(RowCount(), 2);
    EXPECT_TRUE(asked.isEmpty());
    TAnchorLine moved = Line("SINK", "1");
    moved.OffsetMm[2] = 15;
    SaveAnchorLines(*db, &tree, {moved}, ask);
    EXPECT_EQ(asked, QStringList{"SINK/1"});
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(db->DBTableAnchors->Rows[1]->Offset[2], 0); // declined: the row stays
    answer = true;
    SaveAnchorLines(*db, &tree, {moved}, ask);
    EXPECT_NEAR(db->DBTableAnchors->Rows[1]->Offset[2], 0.015, 1e-12);

    // A long item has one row per pair, whatever the priority; its anchor is the item's centre
    // from the base's top back corner.
    asked.clear();
    SaveAnchorLines(*db, &tree, {Line("TOP", "0")}, ask);
    SaveAnchorLines(*db, &tree, {Line("TOP", "3")}, ask);
    // The first TOP line finds no row and asks nothing. The second differs in priority yet still
    // asks, and as answer is still true it overwrites.
    EXPECT_EQ(asked, QStringList{"TOP/3"});
    EXPECT_EQ(RowCount(), 3);
    const TDBRowAnchor *row = db->DBTableAnchors->Rows[2];
    EXPECT_EQ(row->Priority, 3);
    // The corner is (0.6, 0.85, 0.56). The top's centre is (1.2 / 2, 0.85 + 0.038 / 2, 0.6 / 2) =
    // (0.6, 0.869, 0.3), so the anchor is (0, 0.019, -0.26).
    EXPECT_NEAR(row->AnchorX, 0.6 - 0.6, 1e-6);
    EXPECT_NEAR(row->AnchorY, 0.869 - 0.85, 1e-6);
    EXPECT_NEAR(row->AnchorZ, 0.3 - 0.56, 1e-6);
    // Non-numeric priorities read 0.
    EXPECT_EQ(PriorityOf(QStringLiteral("abc")), 0);
    EXPECT_EQ(PriorityOf(QStringLiteral(" 7 ")), 7);
}

TEST_F(TObjectsAnchorEdit, WritesNoLineWhoseObjectsAreNotInTheRoomAndSaysSo)
{
    Place(base, IdentityMatrix());
    // SINK exists as a product but has no object in the scene, which is enough to refuse the line.
    const TAnchorSaveReport report = SaveAnchorLines(*db, &tree, {Line("SINK")});
    EXPECT_EQ(report.Written, 0);
    EXPECT_EQ(RowCount(), 0);
    ASSERT_EQ(report.Missing.size(), 1);
    EXPECT_TRUE(report.Missing[0].contains(QStringLiteral("SINK")));
    // The table on disk holds nothing either.
    Open();
    // Open() builds a new database over the same folder, so this count comes from what was stored.
    EXPECT_EQ(RowCount(), 0);
}
