// The plan painted into a picture over a fake top view (1 px = 1 cm, y up on the plan).
#include "WallFixture.h"
#include "walls/ui/WallPlanPainter.h"

#include "DisplayTestMain.h"

#include <QImage>
#include <gtest/gtest.h>
#include <cmath>

namespace {
struct PlanPainting : ::testing::Test {
    TFakeTopView view;
    CWallList list{&view.services, 0.24f, 2.8f, false, 0};

    void SetUp() override
    {
        // Plan (0, 0) at pixel (50, 350).
        view.services.ProjectPlanPoint = [](FPOINT p) { return QPointF(50 + p.x * 100.0, 350 - p.y * 100.0); };
        list.newWallSide = 0;
        list.newWallsOnAllLevels = false;
    }
    QImage Paint(bool solid = false, bool top = true)
    {
        QImage image(500, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TPlanView v;
        v.solid = solid, v.topView = top, v.size = image.size();
        DrawPlan(list, painter, v);
        return image;
    }
    // Pixels that are not white inside a rectangle of pixels.
    static int Ink(const QImage &image, QRect r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }
};
}

TEST_F(PlanPainting, OnlyWireframeTopViewsShowThePlan)
{
    list.AddWallSegment({0, 0}, {3, 0});
    list.UpdateWallJoinsAll();
    const QRect wall(60, 340, 280, 20);  // around the wall's pixels
    EXPECT_GT(Ink(Paint(), wall), 0);
    EXPECT_EQ(Ink(Paint(true), wall), 0);
    EXPECT_EQ(Ink(Paint(false, false), wall), 0);
}

TEST_F(PlanPainting, OtherStoreysAreOutlinedNotFilled)
{
    list.AddWallSegment({0, 0}, {3, 0});
    list.UpdateWallJoinsAll();
    const QRect inside(80, 344, 240, 12);  // strictly inside the 24-pixel band
    EXPECT_GT(Ink(Paint(), inside), 0);
    list.GetWall(0)->level = 2;
    EXPECT_EQ(Ink(Paint(), inside), 0);
    EXPECT_GT(Ink(Paint(), QRect(60, 336, 280, 28)), 0);  // the outline stays
}

TEST_F(PlanPainting, GripsOnlyOnStandaloneSelectedWalls)
{
    list.AddWallSegment({0, 0}, {3, 0});
    list.AddWallSegment({0, 2}, {3, 2});
    list.UpdateWallJoinsAll();
    struct Case {
        int selected, chainHead;
        bool grips;
    };
    const Case cases[] = {{-1, -1, false}, {1, -1, true}, {1, 0, false}};
    for (const Case &c : cases) {
        list.ClearAllSelections();
        list.GetWall(1)->chainHead = c.chainHead;
        if (c.selected >= 0) list.GetWall(c.selected)->rect.SetColor(255);
        Paint();
        EXPECT_EQ(list.bindGrips[0].visible, c.grips);
        EXPECT_EQ(list.bindGrips[1].visible, c.grips);
        if (c.grips) {
            EXPECT_EQ(list.bindGrips[0].wall, 1);
            EXPECT_FLOAT_EQ(list.bindGrips[1].x, 3);
            EXPECT_FLOAT_EQ(list.bindGrips[1].y, 2);
        }
    }
}

// While walls are drawn, the wall from the last point to the cursor is in the picture the view
// paints after the move (the plan itself holds only the walls placed).
TEST_F(PlanPainting, TheWallBeingDrawnFollowsTheCursor)
{
    list.SetDrawingMode(true);
    // The mouse works in the fake view's pixels (1 px = 1 cm, y up); the picture is painted with
    // the fixture's projection.
    list.MouseDown(0, 0, 0, 0);
    list.MouseUp(0, 0, 0, 0);
    list.MouseMove(300, 0, 0);
    EXPECT_EQ(list.GetWallCount(), 0);
    const QRect along(60, 340, 280, 20);
    EXPECT_GT(Ink(Paint(), along), 2000);
    // Moved on: the band goes with the cursor, and nothing stays where it was.
    list.MouseMove(0, -200, 0);
    EXPECT_EQ(Ink(Paint(), QRect(100, 340, 240, 20)), 0);
    EXPECT_GT(Ink(Paint(), QRect(54, 160, 6, 180)), 500);
    // Drawing ended: no band.
    list.SetDrawingMode(false);
    EXPECT_EQ(Ink(Paint(), QRect(54, 160, 6, 180)), 0);  // beside the guide line at x = 0
}

TEST_F(PlanPainting, LabelsOfTheWallBeingDrawn)
{
    SWall w;
    struct Case {
        FPOINT end;
        QString angle, length;
    };
    const float r = 1.5f / std::sqrt(2.0f);
    const Case cases[] = {{{r, -r}, QStringLiteral("315,0°"), QStringLiteral("1500,0")},
                          {{1.5f, 0}, QStringLiteral("360,0°"), QStringLiteral("1500,0")},
                          {{0, 2}, QStringLiteral("90,0°"), QStringLiteral("2000,0")}};
    for (const Case &c : cases) {
        w.start = {0, 0}, w.end = c.end;
        w.angle = std::atan2(c.end.y, c.end.x);
        EXPECT_EQ(WallAngleLabel(w), c.angle);
        EXPECT_EQ(WallLengthLabel(w), c.length);
    }
}

TEST_F(PlanPainting, RoomWithHoleLeavesTheHoleUnfilled)
{
    CFloor room;
    room.fillStyle = 2;
    room.contour = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    room.holes = {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}};
    QImage image(500, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EXPECT_EQ(DrawRoomPlan(room, painter, view.services), 0);
    }
    EXPECT_EQ(Ink(image, QRect(160, 160, 80, 80)), 0);  // the hole (1..2, 1..2)
    EXPECT_GT(Ink(image, QRect(60, 260, 80, 80)), 0);
    CFloor empty;
    QPainter painter(&image);
    EXPECT_EQ(DrawRoomPlan(empty, painter, view.services), 22222);
}

// The application object lives in main, so it goes before anything the tests left behind.
int main(int argc, char **argv) { return RunDisplayTests(argc, argv, nullptr); }
