/*
 * Checks that dragged wall ends and moved walls snap to nearby corners, and that walls, wall parts
 * and the plan grip are found by position. The fixture builds two separate walls: wall 0 mostly
 * serves as the fixed target, while wall 1 is dragged or moved. Results are read back from the
 * list's own walls, and the fake view supplies the pixel scale and the Alt key.
 */
#include "WallFixture.h"

#include <gtest/gtest.h>

namespace test_snapping {
struct SnapTest : ::testing::Test {
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};
    bool alt = false;
    void SetUp() override
    {
        // Reads the field at call time, so a test switches Alt just by setting alt.
        view.services.AltKeyDown = [this] { return alt; };
        list.newWallSide = 1;
        list.newWallsOnAllLevels = false;
        list.AddWallSegment({0, 0}, {4, 0});
        list.AddWallSegment({6, 3}, {8, 3});
    }
};

// 15 pixels of 1 cm: a corner within 0.15 m snaps, none with Alt.
TEST_F(SnapTest, DraggedEndSnapsToCorners)
{
    struct Case {
        FPOINT to;
        bool altDown;
        FPOINT expected;
    };
    // (4.1, 0.1) is 0.14 m from corner (4, 0), just within reach; (4.2, 0.5) is 0.54 m from it.
    const Case cases[] = {
        {{4.1f, 0.1f}, false, {4, 0}},        // corner 2 of wall 0
        {{4.1f, 0.1f}, true, {4.1f, 0.1f}},   // Alt: no snap
        {{4.2f, 0.5f}, false, {4.2f, 0.5f}},  // too far
    };
    for (const Case &k : cases) {
        alt = k.altDown;
        list.movingEnds = {{1, 0}};
        list.SnapWallEnd(1, 0, k.to.x, k.to.y);
        EXPECT_NEAR(list.GetWall(1)->start.x, k.expected.x, 1e-5);
        EXPECT_NEAR(list.GetWall(1)->start.y, k.expected.y, 1e-5);
    }
}

TEST_F(SnapTest, OwnOtherEndMakesWallStraight)
{
    list.movingEnds = {{1, 0}};
    // The wall's other end is at (8, 3): x is only 0.05 m off and becomes 8.
    list.SnapWallEnd(1, 0, 8.05f, 5);
    EXPECT_FLOAT_EQ(list.GetWall(1)->start.x, 8);
}

TEST_F(SnapTest, OpenEndsLimitTheCorners)
{
    list.GetWall(0)->openEnds = 1;  // only corners 2 and 3 snap
    float r;
    // Both points are 0.05 m in x from an end of wall 0, so only openEnds tells them apart. r is
    // read only after a true result.
    EXPECT_FALSE(list.SnapX({0.05f, 2}, r, false));
    EXPECT_TRUE(list.SnapX({3.95f, 2}, r, false));
    EXPECT_FLOAT_EQ(r, 4);
}

TEST_F(SnapTest, MoveSelectedWalls)
{
    // Colour 255 marks the wall as selected.
    list.SetWallColor(1, 255);
    // Near no fixed corner: the offset is applied unchanged.
    FPOINT applied = list.MoveSelectedWalls({1, 1});
    EXPECT_FLOAT_EQ(applied.x, 1);
    EXPECT_FLOAT_EQ(list.GetWall(1)->start.x, 7);
    // Corner (7, 4.24) pulled to within 0.1 of wall 0's corner (4, 0.24): snaps onto it.
    applied = list.MoveSelectedWalls({-2.9f, -3.9f});
    // Without the snap the start would be at x 7 - 2.9 = 4.1.
    EXPECT_NEAR(list.GetWall(1)->start.x, 4, 1e-4);
    EXPECT_NEAR(list.GetWall(1)->start.y, 0.24f - 0.24f + 0, 0.25f);
}

TEST_F(SnapTest, PickingWalls)
{
    EXPECT_EQ(list.FindWallAtPoint({2, 0.1f}), 0);
    EXPECT_EQ(list.FindWallAtPoint({0, 0}), -1);  // on the axis end
    list.GetWall(0)->level = 2;
    EXPECT_EQ(list.FindWallAtPoint({2, 0.1f}), -1);  // another storey
    list.GetWall(0)->level = 1;
    list.UpdateWallJoinsAll();
    list.PickWallPart(0, 2, 0.3f);
    int edge, part;
    EXPECT_EQ(list.FindSelectedPart(edge, part), 0);
    EXPECT_EQ(edge, 3);
}

TEST(PlanGripTest, HitRectangle)
{
    TFakeTopView view;
    PlanGrip g;
    g.x = 1, g.y = -1;  // pixel (100, 100)
    for (int dx = -6; dx <= 6; ++dx) {
        // The hit range is half-open, 8 pixels from -4 to 3. Below, y is negated because pixel
        // rows grow downwards.
        const bool inside = dx >= -4 && dx <= 3;
        EXPECT_EQ(g.HitTest(1 + dx / 100.0f, -1, view.services), inside) << dx;
        EXPECT_EQ(g.HitTest(1, -1 - dx / 100.0f, view.services), inside) << dx;
    }
}

} // namespace test_snapping
