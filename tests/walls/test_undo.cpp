/*
 * Checks that undo and redo bring back the stored plan byte for byte, joints and rooms included.
 * Each edit runs through Group, which records the old rooms and openings, makes the edit, rebuilds
 * what depends on the walls and closes one undo step. Tests then compare serialized images taken
 * before and after. The undo stack is shared by the whole process, so the fixture creates it
 * before each test and destroys it afterwards.
 */
#include "WallFixture.h"

#include "framework/UndoRedo/UndoRedo.h"

#include <gtest/gtest.h>
#include <random>

namespace test_walls_undo {
struct UndoTest : ::testing::Test {
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};

    void SetUp() override { UndoRedo::CreateUndoStack(100); }
    // Stored groups hold hooks that capture this fixture, so the stack goes while the fixture and
    // its list still exist.
    void TearDown() override { UndoRedo::DestroyUndoStack(); }

    // Runs after an edit and again as the group's after hook, so an image taken after undo has
    // joints and rooms rebuilt the same way as one taken after the edit.
    void AfterStep()
    {
        list.UpdateWallJoinsAll();
        list.RebuildRooms();
    }
    // One gesture: one undo group whose after-step rebuilds joints and rooms.
    template <class F> void Group(uint32_t kind, F &&edit)
    {
        UndoRedo::BeginAdd(kind, QStringLiteral("edit"));
        // One gesture can record several kinds: rooms and openings are recorded below whatever
        // kind was passed in.
        for (uint32_t k : {UndoWallMove, UndoWallThickness, UndoWallLength, UndoWallHeight, UndoWallCreate,
                           UndoWallDestroy, UndoRoomsAndOpenings})
            UndoRedo::EnableKind(k);
        // A gesture may close or open rooms: the rooms as they stand go first.
        list.RecordRoomsAndOpenings();
        edit();
        AfterStep();
        UndoRedo::EndAddWithHooks({}, [this](UndoRedo::TCAUndoRedo *) { AfterStep(); });
    }
    // The plan as stored; selection is not part of an edit.
    QByteArray Image()
    {
        // This really deselects in the list, so a test that needs a selection makes it inside the
        // gesture, after the last image.
        list.ClearAllSelections();
        return list.Image();
    }
};

// Undo puts back every wall whose start followed the edited end, not the edited wall alone.
TEST_F(UndoTest, LengthEditRestoresFollowingWalls)
{
    list.newWallSide = 1;
    AddLoop(list, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    AfterStep();
    const QByteArray before = Image();
    Group(UndoWallLength, [&] { list.SetWallLength(0, 5); });
    const QByteArray after = Image();
    // Guards against an edit that did nothing, which would let the undo check pass for no reason.
    ASSERT_NE(before, after);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Image(), before);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Image(), after);
}

// A wall brought back returns to its index, so openings, chains and rooms still name it.
TEST_F(UndoTest, DeletedWallReturnsToItsIndexWithItsOpenings)
{
    list.newWallSide = 1;
    AddLoop(list, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
    auto opening = std::make_unique<CHole2D>();
    opening->WallIndex = 2;
    list.openings.push_back(std::move(opening));
    AfterStep();
    const QByteArray before = Image();
    Group(UndoWallDestroy, [&] {
        list.SetWallColor(0, 255);
        list.DeleteSelectedWalls();
    });
    // Deleting wall 0 moves the later walls down by one, so the opening on wall 2 now names wall
    // 1. The open loop no longer encloses a room.
    EXPECT_EQ(list.openings[0]->WallIndex, 1);
    EXPECT_TRUE(list.rooms.empty());
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(list.openings[0]->WallIndex, 2);
    ASSERT_EQ(list.rooms.size(), 1u);
}

TEST_F(UndoTest, StoreyCopiesGoWithTheirWall)
{
    list.levelCount = 2;
    const QByteArray before = Image();
    Group(UndoWallCreate, [&] { list.AddWallSegment({0, 0}, {1, 0}); });
    // One segment on a two-storey plan makes two walls, and a single undo must remove both.
    ASSERT_EQ(list.GetWallCount(), 2);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(list.GetWallCount(), 0);
    EXPECT_EQ(Image(), before);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(list.GetWallCount(), 2);
}

TEST_F(UndoTest, ThicknessUndoRedoTwice)
{
    // Added outside a group, so the thickness change is the only step on the stack and undo leaves
    // the wall in place.
    list.AddWallSegment({0, 0}, {1, 0});
    Group(UndoWallThickness, [&] { list.SetWallThickness(0, 0.5f); });
    // The second round works from the records as the first undo and redo left them.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(UndoRedo::Undo());
        EXPECT_FLOAT_EQ(list.GetWallThickness(0), 0.24f);
        ASSERT_TRUE(UndoRedo::Redo());
        EXPECT_FLOAT_EQ(list.GetWallThickness(0), 0.5f);
    }
}

// Random gestures on one and two storeys; undoing all and redoing all passes through every
// image again.
TEST_F(UndoTest, RandomSequencesReturnTheChunkImage)
{
    for (int levels : {1, 2})
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << "levels " << levels << " seed " << seed);
            // The list is reused between runs, so the stack, walls, rooms and openings are all
            // emptied. Otherwise undo could reach steps of an earlier run.
            UndoRedo::DestroyUndoStack();
            UndoRedo::CreateUndoStack(100);
            list.RemoveAllWalls();
            list.rooms.clear();
            list.openings.clear();
            // Set before the loop is added, so that its walls get their storey copies.
            list.levelCount = levels;
            list.newWallSide = 1;
            AddLoop(list, {{0, 0}, {4, 0}, {4, 3}, {0, 3}});
            AfterStep();
            std::mt19937 random(seed);
            // Draws are taken inside the gestures too, so adding or removing one changes the later
            // steps of that seed.
            auto pick = [&](int n) { return int(random() % unsigned(n)); };
            auto coord = [&] { return float(pick(9)); };
            // images[k] is the plan after k gestures, and images[0] is the starting loop; 14 steps
            // give 15 images.
            std::vector<QByteArray> images{Image()};
            for (int step = 0; step < 14; ++step) {
                const int n = list.GetWallCount();
                // An empty plan can only gain a wall: the other gestures pick an existing one, and
                // pick(0) would divide by zero.
                const int op = n == 0 ? 0 : pick(5);
                if (getenv("WALLS_TRACE")) std::printf("step %d op %d walls %d rooms %d\n", step, op, n, int(list.rooms.size()));
                switch (op) {
                // Coordinates are whole numbers from 0 to 8, so the extra 0.5 keeps the segment
                // from having zero length: (3, 3) to (3, 3.5) at the shortest.
                case 0: Group(UndoWallCreate, [&] { list.AddWallSegment({coord(), coord()}, {coord(), coord() + 0.5f}); }); break;
                case 1:
                    Group(UndoWallMove, [&] {
                        SWall *w = list.GetWall(pick(n));
                        // The axis is written directly here, so the old one must be recorded
                        // before the two ends change.
                        list.RecordWallChange(UndoWallMove, w, WallMaskAxis);
                        w->start.x += 0.25f, w->end.x += 0.25f;
                    });
                    break;
                case 2: Group(UndoWallLength, [&] { list.SetWallLength(pick(n), 1 + float(pick(4))); }); break;
                case 3:
                    Group(UndoWallDestroy, [&] {
                        list.SetWallColor(pick(n), 255);
                        list.DeleteSelectedWalls();
                    });
                    break;
                case 4:
                    Group(UndoRoomsAndOpenings, [&] {
                        list.RecordRoomsAndOpenings();
                        auto o = std::make_unique<CHole2D>();
                        // Later deletions then have openings whose wall index must follow, as in
                        // the test above.
                        o->WallIndex = pick(n);
                        o->Offset = 0.5f;
                        list.openings.push_back(std::move(o));
                    });
                    break;
                }
                images.push_back(Image());
            }
            // Undoing step k must give images[k - 1]. k is unsigned, so the loop stops at 1 and k
            // - 1 never wraps.
            for (std::size_t k = images.size() - 1; k > 0; --k) {
                ASSERT_TRUE(UndoRedo::Undo());
                // With WALLS_TRACE set, prints the first differing byte before the assertion below
                // ends the test.
                if (getenv("WALLS_TRACE") && Image() != images[k - 1]) {
                    const QByteArray a = Image(), b = images[k - 1];
                    int d = 0;
                    while (d < a.size() && d < b.size() && a[d] == b[d]) ++d;
                    std::printf("differ at %d of %d / %d, rooms %d\n", d, int(a.size()), int(b.size()), int(list.rooms.size()));
                }
                ASSERT_EQ(Image(), images[k - 1]) << "undo to " << k - 1;
            }
            // Starts from images[0], where the undo loop ended, and redoes the same steps
            // forwards.
            for (std::size_t k = 1; k < images.size(); ++k) {
                ASSERT_TRUE(UndoRedo::Redo());
                ASSERT_EQ(Image(), images[k]) << "redo to " << k;
            }
        }
}

} // namespace test_walls_undo
