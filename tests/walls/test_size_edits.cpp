/*
 * Checks what typing a new length for one stretch of a wall's side does to a wall list, mainly
 * which end moves, which neighbours follow and when the edit is refused. The fixture lays a 4 by 3
 * rectangle and replaces the confirmation question with a counter and a preset answer, so the
 * tests can play a user who agrees or cancels. The free-standing tests build their own lists for
 * single walls, corners, chains and whole rooms. Most follow one path: add walls, update the
 * joins, set a part's length, then compare end points or the side measured again.
 */
#include "WallFixture.h"
#include "walls/RoomBuild.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace test_size_edits {
struct SizeEditTest : ::testing::Test {
    // Declared before the list, which keeps working through a pointer to these services; members
    // are built in this order and destroyed in reverse.
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};
    int questions = 0;
    // What the stubbed question returns; a test sets it before the edit that may ask.
    bool answer = true;

    void SetUp() override
    {
        view.services.AskYesCancel = [this](const QString &) {
            ++questions;
            return answer;
        };
        // The new-wall settings have to be in place before the loop is added, since they apply to
        // walls as they are created.
        list.newWallSide = 1;
        list.newWallsOnAllLevels = false;
        AddLoop(list, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
        list.UpdateWallJoinsAll();
    }
    // Length of wall 0's room-side stretch. The segment runs from right to left, so x1 - x2 is
    // positive.
    float InnerBottom()
    {
        return list.GetEdgeSegment(0, 3, 0).x1 - list.GetEdgeSegment(0, 3, 0).x2;
    }
};

void ExpectPoint(FPOINT p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
}

TEST_F(SizeEditTest, RectangleStaysOneWhenBottomGrows)
{
    // Two wall thicknesses come off the axis length: 4 - 2 * 0.24 = 3.52.
    ASSERT_NEAR(InnerBottom(), 3.52f, 1e-4);
    // The side grows by 4.02 - 3.52 = 0.5, and the left end takes it all: x goes from 0 to -0.5
    // while the right corner stays at 4. Wall 3 shifts whole and wall 2's end follows it.
    list.SetEdgePartLength(0, 3, 0, 4.02f);
    list.UpdateWallJoinsAll();
    ExpectPoint(list.GetWall(0)->start, -0.5f, 0);
    ExpectPoint(list.GetWall(3)->start, -0.5f, 3);
    ExpectPoint(list.GetWall(3)->end, -0.5f, 0);
    ExpectPoint(list.GetWall(2)->end, -0.5f, 3);
    ExpectPoint(list.GetWall(1)->start, 4, 0);
    EXPECT_NEAR(InnerBottom(), 4.02f, 1e-3);
    list.RebuildRooms();
    ASSERT_EQ(list.rooms.size(), 1u);
    // The inner depth is untouched: 3 - 2 * 0.24 = 2.52.
    EXPECT_NEAR(list.rooms[0]->GetArea(), 4.02f * 2.52f, 1e-2);
    EXPECT_EQ(questions, 0);
}

TEST_F(SizeEditTest, GuardYesKeepsEditAndDropsMark)
{
    list.SetPartFixed(2, 3, 1, true);  // part 0 is the empty piece before the first stretch
    answer = true;
    // Lengthening the bottom also stretches the opposite wall 2, whose inner part is marked fixed,
    // so the question comes up.
    list.SetEdgePartLength(0, 3, 0, 4.02f);
    EXPECT_EQ(questions, 1);
    ExpectPoint(list.GetWall(0)->start, -0.5f, 0);
    EXPECT_FALSE(list.IsPartFixed(2, 3, 1));
}

TEST_F(SizeEditTest, GuardCancelRestoresEveryWall)
{
    list.SetPartFixed(2, 3, 1, true);  // part 0 is the empty piece before the first stretch
    // Copies of the points, because the edit works on the walls themselves.
    std::vector<std::pair<FPOINT, FPOINT>> before;
    for (int i = 0; i < 4; ++i) before.push_back({list.GetWall(i)->start, list.GetWall(i)->end});
    answer = false;
    list.SetEdgePartLength(0, 3, 0, 4.02f);
    EXPECT_GE(questions, 1);
    for (int i = 0; i < 4; ++i) {
        ExpectPoint(list.GetWall(i)->start, before[i].first.x, before[i].first.y);
        ExpectPoint(list.GetWall(i)->end, before[i].second.x, before[i].second.y);
    }
    EXPECT_TRUE(list.IsPartFixed(2, 3, 1));
}

TEST_F(SizeEditTest, FixedPartIsNotEdited)
{
    list.SetPartFixed(0, 3, 0, true);
    // The fixed part is the very one being edited, so the request is dropped and the wall keeps
    // its start.
    list.SetEdgePartLength(0, 3, 0, 5);
    ExpectPoint(list.GetWall(0)->start, 0, 0);
}

TEST(SizeEdit, ShortestLengthAndMovingEnd)
{
    struct Case {
        FPOINT s, e;
        int edge;
        float length;
        bool refused;
        bool startMoves;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, 3, 0.2f, false, true},   // left to right: start moves
        {{1, 0}, {0, 0}, 3, 0.5f, false, false},  // right to left: end (left) moves
        {{0, 0}, {1, 1}, 3, 0.5f, false, false},  // 45 degrees: end moves
    };
    for (const Case &k : cases) {
        TFakeTopView view;
        CWallList list(&view.services, 0.24f, 2.8f, false, 0);
        list.newWallSide = 1;
        list.newWallsOnAllLevels = false;
        list.AddWallSegment(k.s, k.e);
        list.UpdateWallJoinsAll();
        // Edge 3 becomes 4 - 3 = 1 for the wall drawn right to left.
        const int edge = k.s.x < k.e.x ? k.edge : 4 - k.edge;  // the inner side turns with the wall
        list.SetEdgePartLength(0, edge, 0, k.length);
        EXPECT_EQ(view.messages, k.refused ? 1 : 0);
        const SWall *w = list.GetWall(0);
        if (k.refused) continue;
        // Exactly one end may move: the start keeps its place when the end moves, and the other
        // way round. The first case also shows that a lone wall may become shorter than its 0.24
        // thickness.
        EXPECT_EQ(SamePoint(w->start, k.s), !k.startMoves) << k.s.x << "," << k.e.x;
        EXPECT_EQ(SamePoint(w->end, k.e), k.startMoves);
    }
}

TEST(SizeEdit, LongerSideCannotGoBelowThickness)
{
    TFakeTopView view;
    CWallList list(&view.services, 0.24f, 2.8f, false, 0);
    list.newWallSide = 0;
    list.newWallsOnAllLevels = false;
    list.AddWallSegment({0, 0}, {1, 0});
    list.AddWallSegment({1, 0}, {1, 1});
    // A shared chain head makes the two walls one chain, so they are treated as a corner.
    list.GetWall(0)->chainHead = list.GetWall(1)->chainHead = 0;
    list.UpdateWallJoinsAll();
    // 0.2 is less than the 0.24 thickness, so this side is refused with a message and the wall
    // stays put.
    list.SetEdgePartLength(0, 1, 0, 0.2f);  // the outer side of the corner
    EXPECT_EQ(view.messages, 1);
    EXPECT_EQ(view.lastMessage, QStringLiteral("Невозможно задать такую длину стены!"));
    EXPECT_TRUE(SamePoint(list.GetWall(0)->start, {0, 0}));
    list.SetEdgePartLength(0, 3, 0, 0.2f);  // the inner side proceeds
    // Still one message, the one from the refused edit.
    EXPECT_EQ(view.messages, 1);
    EXPECT_FALSE(SamePoint(list.GetWall(0)->start, {0, 0}));
}

// A standalone wall (chainHead -1) is no chain: an opening never runs on over later walls.
TEST(SizeEdit, PointAlongChain)
{
    TFakeTopView view;
    CWallList list(&view.services, 0.24f, 2.8f, false, 0);
    list.newWallsOnAllLevels = false;
    list.AddWallSegment({0, 0}, {1, 0});
    list.AddWallSegment({1, 0}, {3, 0});
    FPOINT p;
    std::vector<int> chain;
    EXPECT_FALSE(list.PointAlongChain(0, 1.5f, 0.2f, p, chain));
    list.GetWall(0)->chainHead = list.GetWall(1)->chainHead = 0;
    // 1.5 + 0.2 = 1.7 along the chain lies beyond wall 0, which is 1 long, so the point falls on
    // wall 1 and wall 0 is listed as passed.
    ASSERT_TRUE(list.PointAlongChain(0, 1.5f, 0.2f, p, chain));
    EXPECT_NEAR(p.x, 1.7f, 2e-3);
    EXPECT_EQ(chain, std::vector<int>{0});
    // 0.5 + 0.2 = 0.7 stays on wall 0. The vector still holds the previous result, so an empty one
    // also shows that the call clears it.
    ASSERT_TRUE(list.PointAlongChain(0, 0.5f, 0.2f, p, chain));
    EXPECT_NEAR(p.x, 0.7f, 2e-3);
    EXPECT_TRUE(chain.empty());
}

// A length typed on the wall page for any wall of a closed room, on either long side, keeps the
// room closed: every wall end still meets the end of another wall where the room's corner is.
TEST(SizeEdit, EveryWallOfARoomKeepsItsCornersJoined)
{
    // Two directions, four walls, two long sides and two changes give 32 rooms, each built afresh
    // so that no edit builds on another.
    for (bool clockwise : {false, true})
    for (int wall = 0; wall < 4; ++wall)
        for (int edge : {1, 3})
            for (float change : {0.5f, -0.5f}) {
                TFakeTopView view;
                CWallList list(&view.services, 0.24f, 2.8f, true, 0);
                list.newWallsOnAllLevels = false;
                if (clockwise) {
                    // As a new project lays its closed room out: clockwise round the origin.
                    AddLoop(list, {{-2, -1.5f}, {-2, 1.5f}, {2, 1.5f}, {2, -1.5f}});
                    Rebuild(list);
                } else {
                    ASSERT_EQ(BuildRectRoom(list, 4, 3, 2.8f, 0.2f), 0);
                }
                std::vector<SLine> parts;
                list.GetWall(wall)->rect.GetVisibleSegments(edge, parts);
                // One visible stretch per side, so part 0 below means the whole side.
                ASSERT_EQ(parts.size(), 1u);
                // Measured as a distance because the walls run along x as well as y.
                const float before = std::hypot(parts[0].x2 - parts[0].x1, parts[0].y2 - parts[0].y1);
                list.SetEdgePartLength(wall, edge, 0, before + change);
                list.UpdateWallJoinsAll();
                const std::string where = std::string(clockwise ? "clockwise " : "") + "wall " + std::to_string(wall) + " edge " + std::to_string(edge) + " by " +
                                          std::to_string(change);
                for (int i = 0; i < 4; ++i) {
                    // The remainder wraps round, so wall 3's end is compared with wall 0's start
                    // and the closing corner is checked too.
                    const SWall &w = *list.GetWall(i), &next = *list.GetWall((i + 1) % 4);
                    EXPECT_NEAR(w.end.x, next.start.x, 1e-3) << where << ": corner after wall " << i;
                    EXPECT_NEAR(w.end.y, next.start.y, 1e-3) << where << ": corner after wall " << i;
                }
                list.GetWall(wall)->rect.GetVisibleSegments(edge, parts);
                EXPECT_NEAR(std::hypot(parts[0].x2 - parts[0].x1, parts[0].y2 - parts[0].y1), before + change, 2e-3) << where;
                list.RebuildRooms();
                EXPECT_EQ(list.rooms.size(), 1u) << where;
            }
}

} // namespace test_size_edits
