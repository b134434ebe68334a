/*
 * Exercises the wall list by adding segments through AddWallSegment, setting some wall fields
 * directly and reading back indices, lengths, corners and hidden stretches. Where a test sets a
 * wall's level, height, kind or chain itself, it then runs the joining update so that the
 * rectangles reflect the new values. Most tests switch newWallsOnAllLevels off first, so that one
 * call adds one wall and the indices used later are predictable. Distances are in metres, and the
 * fixture's walls are 0.24 thick and 2.8 high.
 */
#include "WallFixture.h"

#include "framework/Error.h"

#include <gtest/gtest.h>

namespace test_wall_list {
struct WallListTest : ::testing::Test {
    // The list is built with a pointer to view.services, so the view has to be declared before it:
    // members are constructed in this order and destroyed in reverse.
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};
};

TEST_F(WallListTest, ThicknessAndHeightFloors)
{
    struct Case {
        float set, get;
    };
    // Values under 0.002, negative ones included, are raised to 0.002, while 0.3 passes unchanged.
    for (const Case &k : {Case{0.001f, 0.002f}, Case{0.3f, 0.3f}, Case{-1, 0.002f}}) {
        list.SetThickness(k.set);
        EXPECT_FLOAT_EQ(list.GetThickness(), k.get) << k.set;
    }
    list.SetHeight(0);
    EXPECT_FLOAT_EQ(list.GetHeight(), 0.001f);
    list.SetRoomLabels(7);
    EXPECT_EQ(list.roomLabels, 0);
}

TEST_F(WallListTest, GuardedAccessorsAndAssertion)
{
    list.newWallsOnAllLevels = false;
    list.AddWallSegment({0, 0}, {1, 0});
    // One wall exists, so index 0 is the valid one; -1, 5 and even 1, just past the end, answer
    // -1.
    EXPECT_EQ(list.GetWallLength(-1), -1);
    EXPECT_EQ(list.GetWallLength(5), -1);
    EXPECT_EQ(list.GetWallThickness(1), -1);
    // A missing part of an existing wall gives a zero segment, but a missing wall raises
    // NkBrokenCondition.
    const SLine none = list.GetEdgeSegment(0, 1, 5);
    EXPECT_EQ(none.x1, 0);
    EXPECT_EQ(none.x2, 0);
    EXPECT_THROW(list.GetEdgeSegment(1, 1, 0), NkBrokenCondition);
    WallMaterial m;
    m.Name = "x";
    list.SetWallPartMaterial(0, 1, 0, m);
    WallMaterial out;
    list.GetWallPartMaterial(-3, 1, 0, out);
    EXPECT_TRUE(out.Name.isEmpty());
    list.GetWallPartMaterial(0, 1, 0, out);
    EXPECT_EQ(out.Name, "x");
}

TEST_F(WallListTest, SetWallLengthMovesFollowingStarts)
{
    list.newWallsOnAllLevels = false;
    list.AddWallSegment({0, 0}, {2, 0});
    list.AddWallSegment({2, 0}, {2, 2});
    list.AddWallSegment({2, 0}, {4, 0});
    // This start lies 1.5 mm from the shared point (2, 0), outside the joining tolerance, so it
    // must stay put when wall 0 grows to 3.
    list.AddWallSegment({2.0015f, 0}, {2.0015f, -2});
    list.SetWallLength(0, 3);
    EXPECT_NEAR(list.GetWall(0)->end.x, 3, 1e-5);
    EXPECT_NEAR(list.GetWall(1)->start.x, 3, 1e-5);
    EXPECT_NEAR(list.GetWall(2)->start.x, 3, 1e-5);
    EXPECT_FLOAT_EQ(list.GetWall(3)->start.x, 2.0015f);
}

TEST_F(WallListTest, HidingNeedsSameStoreyKindAndHeight)
{
    struct Case {
        int level;
        int kind;
        float height;
        bool hides;
    };
    // The first case matches wall 0; each of the others differs in one property, and a height
    // difference of 0.0002 is already enough to stop the hiding.
    const Case cases[] = {{1, 0, 2.8f, true}, {2, 0, 2.8f, false}, {1, 1, 2.8f, false}, {1, 0, 2.8002f, false}};
    for (const Case &k : cases) {
        CWallList l(&view.services, 0.24f, 2.8f, false, 0);
        l.newWallsOnAllLevels = false;
        l.AddWallSegment({0, 0}, {4, 0});
        l.AddWallSegment({2, -1}, {2, 1});
        l.GetWall(1)->level = k.level;
        l.GetWall(1)->kind = k.kind;
        l.GetWall(1)->height = k.height;
        l.UpdateWallRects();
        l.UpdateWallJoins();
        bool any = false;
        for (int e = 0; e < 4; ++e) any = any || !l.GetWall(0)->rect.lines[e].unvisLines.empty();
        EXPECT_EQ(any, k.hides) << k.level << " " << k.kind << " " << k.height;
    }
}

TEST_F(WallListTest, PolylineJointClosesRightAngle)
{
    list.newWallsOnAllLevels = false;
    list.newWallSide = 0;
    list.AddWallSegment({0, 0}, {4, 0});
    list.AddWallSegment({4, 0}, {4, 3});
    list.GetWall(0)->chainHead = 0;
    list.GetWall(1)->chainHead = 0;
    list.UpdateWallJoinsAll();
    FPOINT a[4], b[4];
    list.GetWall(0)->rect.GetCorners(a);
    list.GetWall(1)->rect.GetCorners(b);
    // Half of 0.24 is 0.12, so the outer corner lies at 4 + 0.12, -0.12 and the inner one at 4 -
    // 0.12, 0.12, each shared by both walls.
    EXPECT_TRUE(SamePoint(a[2], {4.12f, -0.12f}));
    EXPECT_TRUE(SamePoint(b[1], {4.12f, -0.12f}));
    EXPECT_TRUE(SamePoint(a[3], {3.88f, 0.12f}));
    EXPECT_TRUE(SamePoint(b[0], {3.88f, 0.12f}));
    // Walls of one polyline never hide each other's stretches.
    for (int e = 0; e < 4; ++e) EXPECT_TRUE(list.GetWall(0)->rect.lines[e].unvisLines.empty());
}

TEST_F(WallListTest, DifferentHeightsDoNotJoin)
{
    list.newWallsOnAllLevels = false;
    list.AddWallSegment({0, 0}, {4, 0});
    list.AddWallSegment({4, 0}, {4, 3});
    list.GetWall(1)->height = 0.5f;
    list.UpdateWallJoinsAll();
    FPOINT a[4];
    list.GetWall(0)->rect.GetCorners(a);
    // A joint would pull this corner back to 3.88, as in the right-angle test; unjoined, it stays
    // at the wall's own end.
    EXPECT_FLOAT_EQ(a[3].x, 4);
}

TEST_F(WallListTest, CreateModesChooseKindAndHeight)
{
    struct Case {
        int mode, kind;
        float height;
    };
    for (const Case &k : {Case{0, 0, 2.8f}, Case{20, 1, 0.5f}, Case{21, 2, 0.5f}}) {
        list.createMode = k.mode;
        list.partitionHeight = 0.5f;
        list.beamHeight = 0.5f;
        const int i = list.AddWallSegment({0, 0}, {1, 0});
        EXPECT_EQ(list.GetWall(i)->kind, k.kind);
        EXPECT_FLOAT_EQ(list.GetWall(i)->height, k.height);
        EXPECT_FALSE(list.GetWall(i)->cornerCut);
    }
}

TEST_F(WallListTest, StoreysCopyAndRemoveWalls)
{
    list.newWallsOnAllLevels = false;
    list.AddWallSegment({0, 0}, {1, 0});
    list.SetWallOnAllLevels(0, true);
    EXPECT_EQ(list.GetWallCount(), 1);  // one storey: no copy
    list.SetWallOnAllLevels(0, false);
    list.levelCount = 3;
    // From storey 2 of 3 the copies go to storeys 1 and 3, in that order, behind the original.
    list.GetWall(0)->level = 2;
    list.SetWallOnAllLevels(0, true);
    ASSERT_EQ(list.GetWallCount(), 3);
    EXPECT_EQ(list.GetWall(1)->level, 1);
    EXPECT_EQ(list.GetWall(2)->level, 3);
    list.SetWallOnAllLevels(0, false);
    EXPECT_EQ(list.GetWallCount(), 1);
    EXPECT_EQ(list.GetWall(0)->levelSource, -1);
}

TEST_F(WallListTest, AddLevelKeepsPolylines)
{
    list.newWallsOnAllLevels = false;
    for (int i = 0; i < 3; ++i) {
        list.AddWallSegment({float(i), 0}, {float(i + 1), 0});
        list.GetWall(i)->chainHead = 0;
        list.GetWall(i)->levelSource = i;
        list.GetWall(i)->level = 1;
    }
    list.AddLevel();
    ASSERT_EQ(list.GetWallCount(), 6);
    for (int i = 3; i < 6; ++i) {
        // The copies form a chain of their own: their head is wall 3, the copy of wall 0, and not
        // wall 0 itself.
        EXPECT_EQ(list.GetWall(i)->chainHead, 3);
        EXPECT_EQ(list.GetWall(i)->level, 2);
    }
}

TEST_F(WallListTest, CopyHasOwnIdentity)
{
    SWall a;
    a.profile = QByteArray(48, '\0');
    SWall b(a);
    EXPECT_NE(a.ID(), b.ID());
    // The copy is also registered under its new ID, so the lookup returns its own address.
    EXPECT_EQ(SWall::FindById(b.ID()), &b);
}

} // namespace test_wall_list
