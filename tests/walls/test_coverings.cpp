// Coverings of the whole plan and the texture placement in the dialog's units.
#include "WallFixture.h"
#include "walls/WallCoverings.h"

#include <gtest/gtest.h>

namespace {
// Sizes are shown in thousandths and moves in hundredths of the covering's own unit: a SizeU of
// 0.6 reads 600, a MoveU of 0.25 reads 25.
TEST(TexturePlacementUnits, RoundingAndZeroSizes)
{
    WallMaterial m;
    m.SizeU = 0.6L, m.SizeV = 0.45L, m.MoveU = 0.25L, m.MoveV = 0.1L, m.Angle = 2.5L, m.IsStretch = true;
    // A half degree goes to the even neighbour on floors and up on walls.
    EXPECT_EQ(PlacementOf(m, false), (TexturePlacement{600, 450, 25, 10, 2, true}));
    EXPECT_EQ(PlacementOf(m, true), (TexturePlacement{600, 450, 25, 10, 3, true}));

    // What is typed, and the covering expected back: 450 gives 0.45 and a move of 10 gives 0.1. A
    // size of 0 stays 0 on floors but becomes 1 on walls.
    struct Case {
        bool walls;
        TexturePlacement typed;
        long double sizeU, sizeV, moveU;
    } cases[] = {
        {false, {450, 0, 10, 0, 90, false}, 0.45L, 0, 0.1L},
        {true, {450, 0, 10, 0, 90, false}, 0.45L, 1, 0.1L},
        {true, {0, 0, 0, 0, 0, false}, 1, 1, 0},
    };
    for (const Case &c : cases) {
        WallMaterial out;
        ApplyPlacement(out, c.typed, c.walls);
        EXPECT_NEAR(double(out.SizeU), double(c.sizeU), 1e-9) << c.walls;
        EXPECT_NEAR(double(out.SizeV), double(c.sizeV), 1e-9) << c.walls;
        EXPECT_NEAR(double(out.MoveU), double(c.moveU), 1e-9);
        // Degrees pass through unscaled, so this one is compared exactly.
        EXPECT_EQ(double(out.Angle), c.typed.Angle);
    }
}

struct Coverings : ::testing::Test {
    // Declared before the list, which keeps a pointer into it: members are destroyed in reverse
    // order, so the view outlives the list.
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};

    void SetUp() override
    {
        AddTwoRooms(list);
        ASSERT_EQ(list.rooms.size(), 2u);
    }
};

TEST_F(Coverings, DifferingRoomsShowNoSharedCovering)
{
    WallMaterial oak;
    oak.Name = QStringLiteral("Oak");
    EXPECT_TRUE(CoverEverything(list, CoveringKind::Floor, oak));
    EXPECT_EQ(SharedCovering(list, CoveringKind::Floor).Name, QStringLiteral("Oak"));
    EXPECT_TRUE(SharedCovering(list, CoveringKind::Ceiling).Name.isEmpty());
    // Changed behind CoverEverything's back: with Oak in one room and Tile in the other, the
    // shared covering has no name.
    list.rooms[1]->floorMaterial.Name = QStringLiteral("Tile");
    EXPECT_TRUE(SharedCovering(list, CoveringKind::Floor).Name.isEmpty());
}

TEST_F(Coverings, WallPartsAllTakeTheFirstPartsPlacementAndElement)
{
    WallMaterial paint;
    paint.Name = QStringLiteral("Paint");
    ASSERT_TRUE(CoverEverything(list, CoveringKind::Walls, paint));
    EXPECT_EQ(SharedCovering(list, CoveringKind::Walls).Name, QStringLiteral("Paint"));
    ElemMat red;
    red.name = QStringLiteral("red");
    red.diffuse_r = 1;
    // The first visible part leads: an end edge hidden by a joint shows nothing and is not covered.
    list.GetWall(0)->rect.HideEdge(0);
    // -1 marks "nothing found yet", so only the first call of the walk fills in wall, edge and
    // part.
    int first[3] = {-1, -1, -1};
    ForEachWallPart(list, [&](int w, int e, int k) {
        if (first[0] < 0) first[0] = w, first[1] = e, first[2] = k;
    });
    // Edge 0 of wall 0 was just hidden; an edge of 0 here would mean that the walk starts on
    // another wall or visits hidden edges.
    ASSERT_NE(first[1], 0);
    // Only the leading part turns red, so red found on the others below must have been spread by
    // PlaceEverywhere.
    list.GetWall(first[0])->rect.GetEdge(first[1]).SetPartElemMat(first[2], red);

    ASSERT_TRUE(PlaceEverywhere(list, CoveringKind::Walls, {0, 500, 50, 0, 45, false}));
    int parts = 0;
    ForEachWallPart(list, [&](int w, int e, int k) {
        ++parts;
        WallMaterial m;
        list.GetWallPartMaterial(w, e, k, m);
        EXPECT_EQ(m.Name, QStringLiteral("Paint"));
        EXPECT_NEAR(double(m.SizeU), 1.0, 1e-9);  // 0 typed for walls
        EXPECT_NEAR(double(m.SizeV), 0.5, 1e-9);
        EXPECT_NEAR(double(m.MoveU), 0.5, 1e-9);
        EXPECT_EQ(double(m.Angle), 45);
        EXPECT_EQ(list.GetWall(w)->rect.GetEdge(e).GetPartElemMat(k), red);
    });
    // The checks sit inside the callback and would pass unseen if the walk visited nothing.
    EXPECT_GT(parts, 8);
    // The dialog is filled again from what was placed, so the next change keeps it.
    WallMaterial shown;
    ASSERT_TRUE(FirstCovering(list, CoveringKind::Walls, shown));
    // The SizeU typed as 0 comes back as 1000, the value really placed.
    EXPECT_EQ(PlacementOf(shown, true), (TexturePlacement{1000, 500, 50, 0, 45, false}));

    ASSERT_TRUE(PlaceEverywhere(list, CoveringKind::Floor, {0, 500, 0, 0, 0, false}));
    for (const auto &room : list.rooms) EXPECT_EQ(double(room->floorMaterial.SizeU), 0);  // floors keep 0
}

TEST(CoveringsOfAnEmptyPlan, NothingToCover)
{
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};
    WallMaterial m;
    EXPECT_FALSE(FirstCovering(list, CoveringKind::Walls, m));
    EXPECT_FALSE(FirstCovering(list, CoveringKind::Floor, m));
    EXPECT_FALSE(CoverEverything(list, CoveringKind::Walls, m));
    // With no rooms or walls there is no target, so even a default placement answers false.
    EXPECT_FALSE(PlaceEverywhere(list, CoveringKind::Ceiling, {}));
    EXPECT_FALSE(PlaceEverywhere(list, CoveringKind::Walls, {}));
}
}
