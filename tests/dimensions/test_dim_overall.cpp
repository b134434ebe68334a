// The overall dimension's steps: a common base and a chain made by clicks, stepping back, an
// item seen edge-on hidden and shown again, and the length measured in its drawing plane or
// along an axis for every plane and axis.
#include "DimFixture.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_overall {

// The fixture's top view looking along a direction that may be changed.
class TTurningView : public TTopView {
public:
    D3DVECTOR Direction{0, 1, 0};
    D3DVECTOR ViewDirection(int) const override { return Direction; }
};

void Click(TSizeBaze &base, int x, int y)
{
    base.MouseMove(0, x, y);
    base.MouseDown(0, 0, x, y);
    base.MouseUp(0, 0, x, y);
}

TSizeGabarite &Overall(TSizeBaze &base, size_t i) { return dynamic_cast<TSizeGabarite &>(*base.Items()[i]); }

// An overall dimension along X begun in the variant: its second end at 600 mm, its first at 300 mm.
void PlaceTwoEnds(TSizeBaze &base, int variant)
{
    base.StartCreate(1, 2, variant);
    Click(base, 700, 100);
    Click(base, 400, 100);
}

// Along X in the top view: pixel x is (x - 100) mm. The first item measures 600 to 300 mm;
// the next one starts from its first end (common base) or from its second (chain).
TEST(DimOverall, ACommonBaseStartsEachItemFromTheFirstEndAChainFromTheLast)
{
    struct TCase {
        int Variant;
        float NextB;      // where the next item starts, m
        int ClicksToEnd;  // clicks that finish the next item
        double NextValue; // mm
    } cases[] = {{3, 0.6f, 2, 500}, {4, 0.3f, 1, 200}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Variant);
        TTopView views;
        TSizeBaze base(&views);
        PlaceTwoEnds(base, c.Variant);
        Click(base, 550, 60);
        ASSERT_EQ(base.Items().size(), 2u);
        const TSizeGabarite &first = Overall(base, 0);
        EXPECT_EQ(first.ValueText, QStringLiteral("300"));
        auto &next = dynamic_cast<TSizeGabarite &>(*base.CurrentItem);
        EXPECT_EQ(base.CreateStep, 1);
        EXPECT_TRUE(next.Visible);
        EXPECT_NEAR(next.B.x, c.NextB, 1e-6);
        EXPECT_NEAR(next.A.x, c.NextB, 1e-6);
        ASSERT_TRUE(next.BindB);
        EXPECT_NEAR(next.BindB->Point.x, c.NextB, 1e-6);
        EXPECT_EQ(next.PlaneNormals.size(), first.PlaneNormals.size());
        // The next measured point: 100 mm for the chain, 100 mm from the base for the common base.
        Click(base, 200, 100);
        if (c.ClicksToEnd == 2) Click(base, 300, 40);
        ASSERT_EQ(base.Items().size(), 3u);
        const TSizeGabarite &second = Overall(base, 1);
        EXPECT_NEAR(double(second.LengthValue) * 1000, c.NextValue, 1e-3);
        EXPECT_NEAR(second.B.x, c.NextB, 1e-6);
        EXPECT_NEAR(second.A.x, 0.1, 1e-6);
        if (c.Variant == 4) {
            // The chain's link lies on the line of the one before it.
            EXPECT_EQ(second.Orientation, first.Orientation);
            const double firstLine = double(first.A.z) + double(first.OffsetDistance) * first.OffsetDir.z;
            const double secondLine = double(second.A.z) + double(second.OffsetDistance) * second.OffsetDir.z;
            EXPECT_NEAR(secondLine, firstLine, 1e-5);
        } else {
            EXPECT_NEAR(double(second.OffsetDistance), 0.06, 1e-4);
        }
        base.StopCreate();
    }
}

// A step back undoes the last click: from the line's placing to the second end, from there to
// the first end; the variants that cannot begin again (from an edge, chain) end the creation.
TEST(DimOverall, SteppingBackUndoesTheLastClick)
{
    struct TCase {
        int Variant;
        bool KeepsMakingAtTheFirstEnd;
    } cases[] = {{1, true}, {3, true}, {4, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Variant);
        TTopView views;
        TSizeBaze base(&views);
        PlaceTwoEnds(base, c.Variant);
        auto *item = dynamic_cast<TSizeGabarite *>(base.CurrentItem);
        ASSERT_TRUE(item);
        base.MouseMove(0, 550, 60);
        ASSERT_GE(base.CreateStep, 2);
        ASSERT_GT(double(item->OffsetDistance), 0.01);
        item->ChainBegun = true;
        base.Cancel();
        EXPECT_EQ(base.CreateStep, 1);
        EXPECT_EQ(double(item->OffsetDistance), 0.0);
        EXPECT_FALSE(item->ChainBegun);
        EXPECT_EQ(GetSizeState(), 1);
        // Back to the first end: the item, if the creation goes on, is empty again.
        base.Cancel();
        EXPECT_EQ(base.CreateStep, 0);
        ASSERT_EQ(GetSizeState(), c.KeepsMakingAtTheFirstEnd ? 1 : 0);
        if (c.KeepsMakingAtTheFirstEnd) {
            ASSERT_EQ(base.CurrentItem, item);
            EXPECT_FALSE(item->Visible);
            EXPECT_TRUE(item->PlaneNormals.empty());
            EXPECT_EQ(double(item->LengthValue), 0.0);
        } else {
            EXPECT_TRUE(base.Items().empty());
        }
        base.StopCreate();
    }
}

// An item whose drawing plane is seen edge-on (every plane within 0.1 of the line of sight) is
// hidden and comes back as the view turns; a view without a direction hides it.
TEST(DimOverall, AnItemSeenEdgeOnIsHiddenAndComesBackWhenTheViewTurns)
{
    TTurningView views;
    TSizeBaze base(&views);
    PlaceTwoEnds(base, 1);
    Click(base, 550, 60);
    base.StopCreate();
    ASSERT_EQ(base.Items().size(), 1u);
    TSizeGabarite &item = Overall(base, 0);
    ASSERT_EQ(item.PlaneNormals.size(), 1u);
    EXPECT_NEAR(std::fabs(item.PlaneNormal().y), 1.0, 1e-6);
    struct TCase {
        D3DVECTOR Direction;
        bool Shown;
    } cases[] = {
        // From shown: just within a tenth of the plane hides; just beyond it shows again.
        {{0.995f, 0.0998f, 0}, false}, {{0.99f, 0.141f, 0}, true}, {{1, 0, 0}, false}, {{0, -1, 0}, true},
        {{0, 0, 1}, false},            {{0, 1, 0}, true},          {{0, 0, 0}, false}, {{0, 1, 0}, true},
    };
    for (const TCase &c : cases) {
        views.Direction = c.Direction;
        item.Dirty = false;
        const bool before = item.Shown;
        item.ViewUpdate(0);
        EXPECT_EQ(item.Shown, c.Shown) << c.Direction.x << " " << c.Direction.y << " " << c.Direction.z;
        EXPECT_EQ(item.IsInView(0), c.Shown);
        if (Length(c.Direction) > 0) {
            EXPECT_EQ(item.Dirty, before != c.Shown);
        }
    }
}

// The length of B - A: projected into the drawing plane along the ends (orientation 0), or on
// the axis of an axis orientation; for every plane and every axis.
TEST(DimOverall, TheLengthIsMeasuredInTheDrawingPlaneOrAlongTheAxis)
{
    const D3DVECTOR a{0.1f, -0.2f, 0.05f}, b{0.4f, 0.2f, 1.25f}; // B - A = (0.3, 0.4, 1.2)
    struct TCase {
        uint8_t Orientation;
        D3DVECTOR Normal;
        double Length;
        D3DVECTOR Direction; // the measuring direction, up to its sign
    } cases[] = {
        {0, {0, 0, 1}, 0.5, {0.6f, 0.8f, 0}},
        {0, {0, 1, 0}, std::hypot(0.3, 1.2), {float(0.3 / std::hypot(0.3, 1.2)), 0, float(1.2 / std::hypot(0.3, 1.2))}},
        {0, {1, 0, 0}, std::hypot(0.4, 1.2), {0, float(0.4 / std::hypot(0.4, 1.2)), float(1.2 / std::hypot(0.4, 1.2))}},
        {2, {0, 0, 1}, 0.3, {1, 0, 0}},
        {3, {1, 0, 0}, 0.4, {0, 1, 0}},
        {4, {0, 1, 0}, 1.2, {0, 0, 1}},
    };
    TSizeBaze base(nullptr);
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Orientation) << " " << c.Normal.x << c.Normal.y << c.Normal.z);
        TSizeGabarite item(&base, 0, 1, nullptr);
        item.A = a;
        item.B = b;
        item.Orientation = c.Orientation;
        item.PlaneNormals = {c.Normal};
        item.PlaneIndex = 0;
        item.Visible = true;
        item.Update();
        item.Update();
        EXPECT_NEAR(double(item.LengthValue), c.Length, 1e-6);
        EXPECT_NEAR(std::fabs(Dot(item.MeasureDir, c.Direction)), 1.0, 1e-6);
        EXPECT_NEAR(Length(item.Measured), c.Length, 1e-6);
        EXPECT_EQ(item.ValueText, QString::number(std::lround(c.Length * 1000)));
    }
}

}
