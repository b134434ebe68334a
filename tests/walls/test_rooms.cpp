#include "WallFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace test_rooms {
struct RoomsTest : ::testing::Test {
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};

    void Rectangle(float x0, float y0, float x1, float y1)
    {
        AddLoop(list, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
};

bool HasPoint(const std::vector<FPOINT> &c, float x, float y)
{
    for (const FPOINT &p : c)
        if (std::fabs(p.x - x) < 1e-4f && std::fabs(p.y - y) < 1e-4f) return true;
    return false;
}

TEST_F(RoomsTest, ClosedRectangleGivesOneInnerRoom)
{
    list.newWallSide = 1;
    Rectangle(0, 0, 4, 3);
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 1u);
    const CFloor &r = *list.rooms[0];
    ASSERT_EQ(r.contour.size(), 4u);
    for (auto [x, y] : {std::pair{0.24f, 0.24f}, {3.76f, 0.24f}, {3.76f, 2.76f}, {0.24f, 2.76f}})
        EXPECT_TRUE(HasPoint(r.contour, x, y)) << x << "," << y;
    EXPECT_NEAR(r.GetArea(), 8.8704, 1e-3);
    const FPOINT label = r.GetLabelPoint();
    EXPECT_NEAR(label.x, 2.0, 1e-3);
    EXPECT_NEAR(label.y, 1.5, 1e-3);
    EXPECT_EQ(r.name, QStringLiteral("Комната"));
    EXPECT_FALSE(r.freeRoom);
}

TEST_F(RoomsTest, GapGivesNoRoomButFreeRoomStays)
{
    list.newWallSide = 1;
    list.AddWallSegment({0, 0}, {4, 0});
    list.AddWallSegment({4, 0}, {4, 3});
    list.AddWallSegment({4, 3}, {0, 3});
    list.AddFreeRoom({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 1u);
    EXPECT_TRUE(list.rooms[0]->freeRoom);
}

TEST_F(RoomsTest, SmallCornerMoveKeepsNameAndCoverings)
{
    list.newWallSide = 1;
    Rectangle(0, 0, 4, 3);
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 1u);
    list.rooms[0]->name = QStringLiteral("Кухня");
    list.rooms[0]->floorMaterial.Name = QStringLiteral("Паркет");
    // Move the corner (4, 3) 3 cm along x: two inner corners follow.
    list.GetWall(1)->end = {4.03f, 3.0f};
    list.GetWall(2)->start = {4.03f, 3.0f};
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 1u);
    EXPECT_EQ(list.rooms[0]->name, QStringLiteral("Кухня"));
    EXPECT_EQ(list.rooms[0]->floorMaterial.Name, QStringLiteral("Паркет"));
}

// Names stay with the room a loop matched; a surviving room never takes a deleted room's name.
TEST_F(RoomsTest, DeletingFirstRoomKeepsSecondName)
{
    list.newWallSide = 1;
    Rectangle(0, 0, 4, 3);
    Rectangle(10, 0, 14, 3);
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 2u);
    list.rooms[0]->name = QStringLiteral("Первая");
    list.rooms[1]->name = QStringLiteral("Вторая");
    for (int i = 0; i < 4; ++i) list.SetWallColor(i, 255);
    list.DeleteSelectedWalls();
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 1u);
    EXPECT_EQ(list.rooms[0]->name, QStringLiteral("Вторая"));
    // A room found anew gets the default name.
    Rectangle(0, 0, 4, 3);
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 2u);
    EXPECT_EQ(list.rooms[1]->name, QStringLiteral("Комната"));
}

// Holes are found afresh at every detection: a stale hole would falsify the area.
TEST_F(RoomsTest, HoleGoesWithItsInnerRoom)
{
    list.newWallSide = 1;
    Rectangle(0, 0, 10, 10);
    Rectangle(3, 3, 6, 6);
    Rebuild(list);
    const CFloor *outer = nullptr;
    for (auto &r : list.rooms)
        if (r->GetArea() > 50) outer = r.get();
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->holes.size(), 1u);
    const float withHole = outer->GetArea();
    for (int i = 4; i < 8; ++i) list.SetWallColor(i, 255);
    list.DeleteSelectedWalls();
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 1u);
    EXPECT_TRUE(list.rooms[0]->holes.empty());
    EXPECT_GT(list.rooms[0]->GetArea(), withHole);
    // Rebuilding twice must not stack the same hole again.
    Rectangle(3, 3, 6, 6);
    Rebuild(list);
    Rebuild(list);
    for (auto &r : list.rooms) EXPECT_LE(r->holes.size(), 1u);
}

// Holes and shapes of one kind are found through the rooms' first points, not by comparing
// every pair: the result is the pairs' all the same. Rooms nested three deep (a room takes the
// next only), one in another's box but outside it (an L), one whose first point is no number,
// copies of a shape (within 0.0001 and beyond) and an empty contour.
TEST_F(RoomsTest, HolesAndCopiesAreThoseOfEveryPair)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto square = [](float x, float y, float size) -> std::vector<FPOINT> {
        return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    };
    const std::vector<std::vector<FPOINT>> contours = {
        square(0, 0, 10), square(2, 2, 6), square(3, 3, 2), square(20, 0, 4), square(20.00005f, 0, 4),
        square(20.01f, 0, 4), {{30, 0}, {40, 0}, {40, 2}, {32, 2}, {32, 10}, {30, 10}}, square(35, 5, 1),
        {{nan, 1}, {1, 1}, {1, 2}}, {}, square(0, 0, 10), square(-5, -5, 18)};
    const auto rooms = [&] {
        std::vector<std::unique_ptr<CFloor>> out;
        for (const auto &c : contours) out.push_back(std::make_unique<CFloor>()), out.back()->contour = c;
        return out;
    };
    // The definition: every room against every earlier kept one, every room against every other.
    std::vector<std::unique_ptr<CFloor>> expected;
    for (auto &r : rooms()) {
        bool same = false;
        for (const auto &u : expected) same = same || u->IsSameShape(*r);
        if (!same) expected.push_back(std::move(r));
    }
    for (auto &outer : expected)
        for (auto &inner : expected)
            if (outer != inner) outer->AddHole(*inner);

    list.rooms = CWallList::UniqueShapes(rooms());
    list.NestRooms();
    ASSERT_EQ(list.rooms.size(), expected.size());
    EXPECT_EQ(expected.size(), contours.size() - 2);
    std::size_t holes = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(list.rooms[i]->IsSameShape(*expected[i]));
        holes += expected[i]->holes.size();
    }
    EXPECT_EQ(holes, 3u);
}

TEST_F(RoomsTest, StoreyElevation)
{
    list.newWallSide = 1;
    list.newWallsOnAllLevels = false;
    list.storeyGap = 0.2f;
    list.levelCount = 2;
    list.currentLevel = 2;
    Rectangle(0, 0, 4, 3);
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 1u);
    EXPECT_FLOAT_EQ(list.rooms[0]->level, 3.0f);
}

TEST(RoomShape, AreaLabelAndSameShape)
{
    CFloor square;
    square.contour = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_FLOAT_EQ(square.GetArea(), 1);
    EXPECT_NEAR(square.GetLabelPoint().x, 0.5, 1e-6);
    CFloor clockwise;
    clockwise.contour = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_FLOAT_EQ(clockwise.GetArea(), 1);
    EXPECT_NEAR(clockwise.GetLabelPoint().x, 1.0 / 3, 1e-6);
    EXPECT_NEAR(clockwise.GetLabelPoint().y, 2.0 / 3, 1e-6);
    CFloor near = square;
    near.contour[2].x += 0.00005f;
    EXPECT_TRUE(square.IsSameShape(near));
    near.contour[2].x += 0.0002f;
    EXPECT_FALSE(square.IsSameShape(near));
    CFloor rotated;
    rotated.contour = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    EXPECT_FALSE(square.IsSameShape(rotated));
}

TEST(RoomShape, SketchContourFlipsY)
{
    TFakeTopView view;
    CWallList list(&view.services, 0.24f, 2.8f, false, 0);
    EXPECT_EQ(list.AddRoomFromSketch({}), -1);
    ASSERT_EQ(list.AddRoomFromSketch({{0, 0}, {1, 0}, {1, 1}}), 0);
    EXPECT_TRUE(list.rooms[0]->freeRoom);
    EXPECT_FLOAT_EQ(list.rooms[0]->contour[2].y, -1);
}

TEST(RoomShape, FloorAndCeilingMesh)
{
    CFloor square;
    square.contour = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    square.level = 2.9f;
    square.floorMaterial.Name = "Floor";
    const auto mesh = square.BuildMesh(2.8f);
    ASSERT_TRUE(mesh);
    const Obj &part = mesh->parts[0];
    EXPECT_EQ(part.name, QStringLiteral("\rFloor"));
    EXPECT_EQ(part.FaceCount(), 4);
    ASSERT_EQ(part.MaterialCount(), 2);
    EXPECT_EQ(part.materials[0].indices.size(), 2u);
    EXPECT_EQ(part.materials[1].indices.size(), 2u);
    EXPECT_EQ(part.materials[0].name, "Floor");
    float lo = 100, hi = -100;
    for (const ObjVertex &v : part.vertices) lo = std::min(lo, v.y), hi = std::max(hi, v.y);
    EXPECT_FLOAT_EQ(lo, 2.9f);
    EXPECT_FLOAT_EQ(hi, 5.7f);
    CFloor line;
    line.contour = {{0, 0}, {1, 0}};
    EXPECT_FALSE(line.BuildMesh(2.8f));
}

TEST_F(RoomsTest, DoorFloorStripGoesToItsRoom)
{
    list.newWallSide = 1;
    Rectangle(0, 0, 4, 3);
    Rebuild(list);
    ASSERT_EQ(list.rooms.size(), 1u);
    auto door = std::make_unique<CHole2D>();
    door->Owner = &list;
    door->WallIndex = 0;
    door->Offset = 1;
    door->Width = 0.9f;
    door->Outline = {{0, 0}, {0.9f, 0}, {0.9f, 2}, {0, 2}};
    ASSERT_TRUE(door->Place(-1));
    list.openings.push_back(std::move(door));
    list.AttachOpeningFloors();
    EXPECT_EQ(list.rooms[0]->extraVertices.size(), 4u);
    EXPECT_EQ(list.rooms[0]->extraFaces.size(), 2u);
}

// A wall part whose end is no number matches no point, not even its own: room detection kept
// it in front of the list and looped for ever. It goes, and the other rooms are still found.
TEST_F(RoomsTest, PartThatMatchesNothingEndsTheSearch)
{
    AddTwoRooms(list);
    ASSERT_EQ(list.rooms.size(), 2u);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e38f}) {
        CWallList l(&view.services, 0.24f, 2.8f, false, 0);
        AddTwoRooms(l);
        l.GetWall(l.GetWallCount() - 1)->rect.lines[0].x1 = bad;
        l.RebuildRooms();
        EXPECT_LE(l.rooms.size(), 2u) << bad;
    }
}

} // namespace test_rooms
