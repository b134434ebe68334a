/*
 * Checks how the rows of a new project become a room. Row values in millimetres turn into sizes in
 * metres, and a template with those sizes gives wall segments and a camera. The first test
 * compares these plain values. The second hands template and sizes to the builder with a fresh
 * wall list for each case, then reads back the walls, rooms, heights and settings the list holds.
 */
#include "WallFixture.h"
#include "mainwindow/NewProjectPlan.h"

#include <gtest/gtest.h>

namespace {
void ExpectPoint(FPOINT p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
}
void ExpectVector(const D3DVECTOR &v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}
}

TEST(NewProjectPlan, TheRowsGiveTheSizesAndTheTemplatesTheirWallsAndCamera)
{
    // "Длина:" (RoomWidth) 3000 is the plan's y, "Ширина:" (RoomLength) 4000 its x.
    const TNewRoomSizes s = NewRoomSizes(3000, 4000, 2700);
    // Millimetres become metres and the arguments cross over: the first, 3000, gives W = 3 and the
    // second, 4000, gives L = 4.
    EXPECT_FLOAT_EQ(s.L, 4);
    EXPECT_FLOAT_EQ(s.W, 3);
    EXPECT_FLOAT_EQ(s.H, 2.7f);

    // The rectangle is centred on the origin, so its corners lie at x = ±4/2 = ±2 and y = ±3/2 =
    // ±1.5. The closed walk ends at the point where it began, (-2, -1.5).
    const auto closed = TemplateWalls(TRoomTemplate::Closed, s.L, s.W);
    ASSERT_EQ(closed.size(), 4u);
    ExpectPoint(closed[0].From, -2, -1.5f);
    ExpectPoint(closed[0].To, -2, 1.5f);
    ExpectPoint(closed[1].To, 2, 1.5f);
    ExpectPoint(closed[2].To, 2, -1.5f);
    ExpectPoint(closed[3].To, -2, -1.5f);
    const auto corner = TemplateWalls(TRoomTemplate::Corner, s.L, s.W);
    ASSERT_EQ(corner.size(), 2u);
    ExpectPoint(corner[0].From, -2, 1.5f);
    ExpectPoint(corner[1].To, 2, -1.5f);
    EXPECT_EQ(TemplateWalls(TRoomTemplate::ThreeWalls, s.L, s.W).size(), 3u);
    EXPECT_TRUE(TemplateWalls(TRoomTemplate::None, s.L, s.W).empty());

    // With L = 4 and W = 3 the closed and corner eye stands 0.5 inside the corner (-2, -1.5), at x
    // = -1.5 and z = -1.0: the plan's y is the camera's z.
    const struct {
        TRoomTemplate kind;
        D3DVECTOR eye, target;
    } cameras[] = {{TRoomTemplate::Closed, {-1.5f, 1.2f, -1.0f}, {0.5f, 1, 0.5f}},
                   {TRoomTemplate::Corner, {-1.5f, 1.2f, -1.0f}, {0.5f, 1, 0.5f}},
                   {TRoomTemplate::ThreeWalls, {0, 1, -3}, {0, 1, 0}},
                   {TRoomTemplate::None, {0, 1.2f, -3}, {0, 1, 0}}};
    for (const auto &c : cameras) {
        SCOPED_TRACE(int(c.kind));
        const TNewProjectCamera camera = NewProjectCamera(c.kind, s.L, s.W);
        ExpectVector(camera.Eye, c.eye.x, c.eye.y, c.eye.z);
        ExpectVector(camera.Target, c.target.x, c.target.y, c.target.z);
    }
}

TEST(NewProjectPlan, EachTemplateBuildsItsWallsAndOneRoomOfTheWholeRectangle)
{
    // A zero side yields neither walls nor a room, yet the list still takes the height 2.7. A zero
    // height is raised to 0.001 and the walls are built all the same.
    const struct {
        const char *name;
        TRoomTemplate kind;
        double width, length, height;
        int walls;
        size_t rooms;
        float wallHeight;
    } cases[] = {
        {"closed 4000 x 3000 x 2700", TRoomTemplate::Closed, 3000, 4000, 2700, 4, 1, 2.7f},
        {"corner", TRoomTemplate::Corner, 5000, 5000, 2700, 2, 1, 2.7f},
        {"three walls", TRoomTemplate::ThreeWalls, 5000, 5000, 2700, 3, 1, 2.7f},
        {"no walls", TRoomTemplate::None, 5000, 5000, 2700, 0, 0, 2.7f},
        {"height 0", TRoomTemplate::Closed, 5000, 5000, 0, 4, 1, 0.001f},
        {"size 0: nothing", TRoomTemplate::ThreeWalls, 0, 5000, 2700, 0, 0, 2.7f},
        {"size 10000000", TRoomTemplate::Closed, 10000000, 10000000, 2700, 4, 1, 2.7f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFakeTopView view;
        // The list is given a pointer to the view's services, so the view is declared first and
        // outlives it.
        CWallList list{&view.services, 0.2f, 2.5f, false, 0};
        const TNewRoomSizes sizes = NewRoomSizes(c.width, c.length, c.height);
        EXPECT_EQ(BuildNewProjectRoom(list, c.kind, sizes), c.walls);
        ASSERT_EQ(list.GetWallCount(), c.walls);
        ASSERT_EQ(list.rooms.size(), c.rooms);
        EXPECT_FLOAT_EQ(list.GetHeight(), c.wallHeight);
        for (int i = 0; i < c.walls; ++i) EXPECT_FLOAT_EQ(list.GetWall(i)->height, c.wallHeight);
        if (c.rooms && (c.kind == TRoomTemplate::Corner || c.kind == TRoomTemplate::ThreeWalls)) {
            // The floor of the rooms the walls do not close: the whole rectangle.
            EXPECT_NEAR(list.rooms[0]->GetArea(), sizes.L * sizes.W, 1e-3);
        }
        // The list's own settings for later walls stay.
        EXPECT_FALSE(list.autoJoin);
        EXPECT_FLOAT_EQ(list.GetThickness(), 0.2f);
    }
}
