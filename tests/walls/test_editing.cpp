// The wall tool on a fake top view (1 px = 1 cm, screen y down): drawing by clicks and typed
// commands, grips, keys, drags and their undo.
#include "WallFixture.h"

#include "framework/UndoRedo/UndoRedo.h"

#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace test_editing {
constexpr int Left = 0, Right = 1, Held = 8;

struct WallTool : ::testing::Test {
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, true, 0};
    int redraws = 0, released = 0;

    void SetUp() override
    {
        UndoRedo::CreateUndoStack(100);
        list.newWallsOnAllLevels = false;
        view.services.Redraw = [this] { ++redraws; };
        view.services.ReleaseCreateButtons = [this] { ++released; };
    }
    void TearDown() override { UndoRedo::DestroyUndoStack(); }

    // Pixel of a plan point.
    static QPoint Px(float x, float y) { return QPoint(int(std::lround(x * 100)), int(std::lround(-y * 100))); }
    void Click(float x, float y, int button = Left, int shift = 0)
    {
        const QPoint p = Px(x, y);
        list.MouseMove(p.x(), p.y(), shift);
        list.MouseDown(p.x(), p.y(), shift, button);
        list.MouseUp(p.x(), p.y(), shift, button);
    }
    void Drag(FPOINT from, FPOINT to)
    {
        const QPoint a = Px(from.x, from.y), b = Px(to.x, to.y);
        list.MouseMove(a.x(), a.y(), 0);
        list.MouseDown(a.x(), a.y(), 0, Left);
        list.MouseMove((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, Held);
        list.MouseMove(b.x(), b.y(), Held);
        list.MouseUp(b.x(), b.y(), 0, Left);
    }
    // A 4 x 3 m rectangle clicked counter-clockwise; the last click closes it.
    void ClickRoom()
    {
        list.SetDrawingMode(true);
        for (FPOINT p : {FPOINT{0, 0}, FPOINT{4, 0}, FPOINT{4, 3}, FPOINT{0, 3}, FPOINT{0, 0}}) Click(p.x, p.y);
    }
    // The plan the user sees: walls, rooms and openings (the tool's own state aside).
    QString Image()
    {
        QString out;
        auto n = [](float v) { return QString::number(double(v), 'f', 4); };
        for (int i = 0; i < list.GetWallCount(); ++i) {
            const SWall &w = *list.GetWall(i);
            out += QStringLiteral("w %1 %2 %3 %4 %5; ").arg(n(w.start.x), n(w.start.y), n(w.end.x), n(w.end.y), n(w.height));
        }
        for (const auto &r : list.rooms) out += QStringLiteral("r %1 %2; ").arg(n(r->GetArea()), r->name);
        for (const auto &o : list.openings) out += QStringLiteral("o %1 %2; ").arg(o->WallIndex).arg(n(o->Offset));
        return out;
    }
    static float ShorterSide(const SWall &w)
    {
        const SLine a = w.rect.GetLine(1), b = w.rect.GetLine(3);
        return std::min(std::hypot(a.x2 - a.x1, a.y2 - a.y1), std::hypot(b.x2 - b.x1, b.y2 - b.y1));
    }
};

TEST_F(WallTool, ClickedRectangleClosesIntoOneRoomAndUndoesStepByStep)
{
    std::vector<QString> steps{Image()};
    list.SetDrawingMode(true);
    for (FPOINT p : {FPOINT{0, 0}, FPOINT{4, 0}, FPOINT{4, 3}, FPOINT{0, 3}, FPOINT{0, 0}}) {
        Click(p.x, p.y);
        if (list.GetWallCount() > 0 && steps.size() <= std::size_t(list.GetWallCount())) steps.push_back(Image());
    }
    ASSERT_EQ(list.GetWallCount(), 4);
    EXPECT_FALSE(list.drawing);  // ending on the first wall's start ends drawing
    ASSERT_EQ(list.rooms.size(), 1u);
    for (int k = 4; k > 0; --k) {
        ASSERT_TRUE(UndoRedo::Undo()) << k;
        EXPECT_EQ(list.GetWallCount(), k - 1);
    }
    EXPECT_TRUE(list.rooms.empty());
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(UndoRedo::Redo());
        EXPECT_EQ(Image(), steps[std::size_t(k)]) << k;
    }
    EXPECT_EQ(list.rooms.size(), 1u);
}

TEST_F(WallTool, MovesAndGripClicksChangeNothingTheyShouldNot)
{
    list.SetDrawingMode(true);
    Click(0, 0);
    Click(2, 0);
    ASSERT_EQ(list.GetWallCount(), 1);
    // A move to the pixel of the last move: not even a redraw.
    const QPoint p = Px(2, 1);
    list.MouseMove(p.x(), p.y(), 0);
    const int r = redraws;
    list.MouseMove(p.x(), p.y(), 0);
    EXPECT_EQ(redraws, r);
    // The provisional wall is shown and taken away again, on two storeys too.
    list.AddLevel();
    list.newWallsOnAllLevels = true;
    list.MouseMove(p.x() + 10, p.y(), 0);
    EXPECT_EQ(list.GetWallCount(), 1);
    // A click on the other end grip only switches the side: no wall, no undo step.
    ASSERT_TRUE(list.endGrips[1].visible);
    const QString undoName = UndoRedo::GetUndoName();
    const int side = list.newWallSide;
    const QPointF g = view.services.Project({list.endGrips[1].x, list.endGrips[1].y});
    list.MouseDown(int(std::lround(g.x())), int(std::lround(g.y())), 0, Left);
    EXPECT_EQ(list.GetWallCount(), 1);
    EXPECT_NE(list.newWallSide, side);
    EXPECT_EQ(UndoRedo::GetUndoName(), undoName);
}

TEST_F(WallTool, KeysAndRightClick)
{
    list.SetDrawingMode(true);
    Click(0, 0);
    Click(2, 0);
    // PgUp and PgDn both switch to the other far corner.
    struct Case {
        int key;
    };
    for (int key : {33, 34}) {
        const int side = list.newWallSide;
        list.KeyDown(key, 0);
        EXPECT_NE(list.newWallSide, side) << key;
        const PlanGrip &g = list.endGrips[list.newWallSide - 1];
        EXPECT_FLOAT_EQ(list.lastPoint.x, g.x);
        EXPECT_EQ(g.colour, 255);
    }
    // Delete while drawing does nothing.
    list.SelectWall(0, true);
    list.drawing = true;
    list.KeyDown(46, 0);
    EXPECT_EQ(list.GetWallCount(), 1);
    // A right click ends drawing and releases the buttons; it selects no room.
    released = 0;
    Click(1, 1, Right);
    EXPECT_FALSE(list.drawing);
    EXPECT_GE(released, 1);
    list.KeyDown(33, 0);  // PgUp with drawing off: nothing
}

TEST_F(WallTool, TypedCommands)
{
    list.newWallSide = 0;
    list.SetDrawingMode(true);
    list.TypedLength(2);  // no polyline under way
    EXPECT_EQ(list.GetWallCount(), 0);
    Click(0, 0);
    list.cursorPoint = {3, 0};
    list.TypedLength(2);
    ASSERT_EQ(list.GetWallCount(), 1);
    EXPECT_NEAR(ShorterSide(*list.GetWall(0)), 2, 1e-3);

    list.TypedOffset(0, 0);
    EXPECT_EQ(list.GetWallCount(), 1);
    list.TypedLengthAngle(0, 0);
    EXPECT_EQ(list.GetWallCount(), 1);
    list.TypedLengthAngle(1.5f, float(M_PI / 2));
    ASSERT_EQ(list.GetWallCount(), 2);
    EXPECT_GT(list.GetWall(1)->end.y, list.GetWall(1)->start.y);
    EXPECT_NEAR(ShorterSide(*list.GetWall(1)), 1.5f, 2e-3);
    list.TypedOffset(3, 4);
    ASSERT_EQ(list.GetWallCount(), 3);
    EXPECT_NEAR(list.GetWall(2)->angle, std::atan2(4.0f, 3.0f), 1e-3);
    EXPECT_NEAR(ShorterSide(*list.GetWall(2)), 5, 2e-3);
}

// Dragging a joined corner moves both walls' ends; undo puts both back.
TEST_F(WallTool, UndoOfJoinedCornerDragRestoresBothWalls)
{
    list.SetDrawingMode(true);
    Click(0, 0);
    Click(3, 0);
    Click(3, 2);
    Click(3, 2, Right);
    ASSERT_EQ(list.GetWallCount(), 2);
    const QString before = Image();
    // Select the second wall, whose start is the joined corner, and drag that end's grip.
    Click(3, 1);
    ASSERT_TRUE(list.IsWallSelected(1));
    list.bindGrips[0] = {255, 3, 0, true, 2, 1, 0, false};
    Drag({3, 0}, {3.5f, -0.5f});
    EXPECT_TRUE(SamePoint(list.GetWall(0)->end, {3.5f, -0.5f}));
    EXPECT_TRUE(SamePoint(list.GetWall(1)->start, {3.5f, -0.5f}));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Image(), before);
}

// Delete takes the selected walls, rooms and openings in one step; undo brings all back.
TEST_F(WallTool, DeleteIsOneStepWithTheOpenings)
{
    ClickRoom();
    ASSERT_EQ(list.GetWallCount(), 4);
    auto o = std::make_unique<CHole2D>();
    o->Owner = &list;
    o->WallIndex = 2;
    o->Offset = 1;
    o->Width = 0.9f;
    o->Outline = {{0, 0}, {0.9f, 0}, {0.9f, 2.1f}, {0, 2.1f}};
    o->Pending = false;
    list.openings.push_back(std::move(o));
    list.RefreshOpenings();
    ASSERT_EQ(list.openings.size(), 1u);
    const QString before = Image();
    list.SelectWall(0, true);
    list.openings[0]->Color = 255;
    list.KeyDown(46, 0);
    EXPECT_EQ(list.GetWallCount(), 3);
    EXPECT_TRUE(list.openings.empty());
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(list.GetWallCount(), 4);
    EXPECT_EQ(list.openings.size(), 1u);
    EXPECT_EQ(Image(), before);
    // Redo takes both again: the openings' removal belongs to the step.
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(list.GetWallCount(), 3);
    EXPECT_TRUE(list.openings.empty());
}

// Construction walls: a perpendicular wall's guide follows the mouse until the wall starts; the
// wall then grows along it, one wall at every step, and settles with joins and rooms on the last
// click.
TEST_F(WallTool, PerpendicularWallFollowsTheMouseAlongItsGuide)
{
    list.AddWallSegment({0, 0}, {4, 0});
    Rebuild(list);
    list.createMode = 2;  // the creation frame's perpendicular button
    Click(2, 0.1f);       // picks the face near y = 0.12
    ASSERT_TRUE(list.busy);
    const SLine g = list.guideLines[0];
    EXPECT_NEAR(g.x1, 2, 1e-4);
    EXPECT_NEAR(g.x2, 2, 1e-4);
    EXPECT_NEAR(std::fabs(g.y2 - g.y1), 4, 1e-3);  // as long as the face

    Click(2.5f, 0.5f);  // the guide moved along with the mouse; the wall starts level with the click
    EXPECT_NEAR(list.guideLines[0].x1, 2.5, 1e-4);
    EXPECT_TRUE(list.drawing);
    for (float y : {1.5f, 2.5f, 3.0f}) {
        const QPoint p = Px(1, y);
        list.MouseMove(p.x(), p.y(), 0);
        ASSERT_EQ(list.GetWallCount(), 2) << y;  // the previous step's wall is dropped
        const SWall &w = *list.GetWall(1);
        EXPECT_NEAR(std::fabs(w.start.x - 2.5), 0.12, 1e-4) << y;  // beside the guide by half a thickness
        EXPECT_NEAR(w.start.x, w.end.x, 1e-4);
        EXPECT_NEAR(w.start.y, y, 1e-4);
        EXPECT_NEAR(w.end.y, 0.5, 1e-4);
    }
    const int before = redraws;
    Click(1, 3);
    EXPECT_FALSE(list.busy);
    EXPECT_FALSE(list.drawing);
    ASSERT_EQ(list.GetWallCount(), 2);
    EXPECT_NEAR(list.GetWall(1)->start.y, 3, 1e-4);
    EXPECT_GT(redraws, before);
    // The finished wall is one undo step.
    const QString done = Image();
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(list.GetWallCount(), 1);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(Image(), done);
}

// A typed direction draws along a guide from the last point until the click; drawn again after a
// typed length, the wall before it is fitted so that its shorter side keeps that length.
TEST_F(WallTool, TypedDirectionDrawsAlongItsAngleAndKeepsTheTypedLength)
{
    list.SetDrawingMode(true);
    Click(0, 0);
    const QPoint toward = Px(3, 0);
    list.MouseMove(toward.x(), toward.y(), 0);
    list.TypedLength(2);
    ASSERT_EQ(list.GetWallCount(), 1);

    list.typedMode = 5;
    list.typedValues[0] = float(M_PI / 2);  // straight up
    const QPoint p = Px(2.5f, 1.5f);
    list.MouseMove(p.x(), p.y(), 0);
    ASSERT_TRUE(list.busy);
    EXPECT_EQ(list.typedMode, 0);
    const SLine g = list.guideLines[0];
    EXPECT_NEAR(g.x1, g.x2, 1e-4);  // vertical, five metres long
    EXPECT_NEAR(g.y2 - g.y1, 5, 1e-4);
    const QPoint q = Px(2.5f, 1.0f);
    list.MouseMove(q.x(), q.y(), 0);
    ASSERT_EQ(list.GetWallCount(), 2);
    EXPECT_NEAR(std::max(list.GetWall(1)->start.y, list.GetWall(1)->end.y), 1.0, 1e-4);

    Click(2.5f, 2.0f);  // ends it
    ASSERT_EQ(list.GetWallCount(), 2);
    EXPECT_FALSE(list.busy);
    const SWall &up = *list.GetWall(1);
    EXPECT_NEAR(up.start.x, up.end.x, 1e-4);
    EXPECT_NEAR(std::fabs(up.start.x - g.x1), 0.12, 1e-4);
    EXPECT_NEAR(std::max(up.start.y, up.end.y), 2.0, 1e-4);

    // The same last step right after a typed length of 2.5 for the first wall.
    list.lastWall = 0;
    list.typedLength = 2.5f;
    list.DrawConstructionWall({2.5f, 2.0f});
    ASSERT_EQ(list.GetWallCount(), 2);
    EXPECT_NEAR(ShorterSide(*list.GetWall(0)), 2.5, 2e-3);  // a hair over, as the fit adds half a millimetre
}

// A drag of selected walls: from its first step the moved walls join and hide their overlaps
// only among themselves and the others among themselves, and each step only moves them; the
// release joins everything again.
TEST_F(WallTool, DraggedWallsPartFromTheOthersUntilRelease)
{
    list.AddWallSegment({0, 0}, {4, 0});
    list.AddWallSegment({4, 0}, {4, 3});
    list.AddWallSegment({4, 3}, {0, 3});
    Rebuild(list);
    view.services.AltKeyDown = [] { return true; };  // no snapping: the wall goes where the mouse does
    // Which walls hide stretches of a wall's edges.
    const auto hiders = [this](int wall) {
        std::set<int> out;
        for (int e = 0; e < 4; ++e)
            for (const UnvisLine &u : list.GetWall(wall)->rect.GetEdge(e).unvisLines) out.insert(u.id);
        return out;
    };
    ASSERT_TRUE(hiders(0).count(1) || hiders(1).count(0));  // the corner at (4, 0) hides its overlap
    ASSERT_TRUE(hiders(1).count(2) || hiders(2).count(1));

    // The bottom wall dragged 5 cm along itself: still inside the right wall's end.
    const QPoint a = Px(2, 0.1f), b = Px(2.05f, 0.1f);
    list.MouseMove(a.x(), a.y(), 0);
    list.MouseDown(a.x(), a.y(), 0, Left);
    ASSERT_TRUE(list.IsWallSelected(0));
    list.MouseMove(b.x(), b.y(), Held);
    EXPECT_NEAR(list.GetWall(0)->start.x, 0.05f, 1e-4);
    EXPECT_FALSE(hiders(0).count(1));
    EXPECT_FALSE(hiders(1).count(0));
    // The walls left in place still hide each other's overlap.
    EXPECT_TRUE(hiders(1).count(2) || hiders(2).count(1));
    // A further step moves the wall and joins nothing across.
    const QPoint c = Px(2.08f, 0.1f);
    list.MouseMove(c.x(), c.y(), Held);
    EXPECT_NEAR(list.GetWall(0)->start.x, 0.08f, 1e-4);
    EXPECT_FALSE(hiders(0).count(1));
    EXPECT_FALSE(hiders(1).count(0));
    list.MouseUp(c.x(), c.y(), 0, Left);
    EXPECT_TRUE(hiders(0).count(1) || hiders(1).count(0));
}

} // namespace test_editing
