// The ruler of a view: the graduation step, the ticks and their labels, guides picked, made,
// dragged out of a band and dropped back, and the pointer caught by unbound guides.
#include "viewtools/RulerCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
using Geometry2D::TPoint2D;
using ViewTools::TRulerCanvas;

TEST(Rulers, StepIsTheFirstRowWiderThanTwoBands)
{
    struct Case {
        double scale, millimetres;
        int subdivisions;
    } cases[] = {{1, 50, 10}, {3, 12.5, 5}, {0.1, 500, 10}, {-3, 12.5, 5}, {40, 1, 10}, {30, 1.25, 5}};
    for (const Case &c : cases) {
        const auto s = ViewTools::ChooseRulerStep(c.scale, 17);
        EXPECT_DOUBLE_EQ(s.Millimetres, c.millimetres) << c.scale;
        EXPECT_EQ(s.Subdivisions, c.subdivisions) << c.scale;
        EXPECT_GT(s.Pixels, 34) << c.scale;
    }
}

TEST(Rulers, LabelsUseTheCommaAndFarZerosKeepTheirValues)
{
    EXPECT_EQ(ViewTools::RulerLabel(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(ViewTools::RulerLabel(0), QStringLiteral("0"));
    EXPECT_EQ(ViewTools::RulerLabel(-600), QStringLiteral("-600"));
    EXPECT_EQ(ViewTools::RulerLabel(0.1 + 0.2), QStringLiteral("0,3"));
    // Whole numbers with halves toward zero.
    const double rounding[][2] = {{2.5, 2}, {-2.5, -2}, {2.51, 3}, {-0.4, 0}, {7, 7}};
    for (const auto &r : rounding) EXPECT_EQ(ViewTools::RoundToNearest(r[0]), r[1]) << r[0];

    auto majorAt = [](const std::vector<ViewTools::TRulerTick> &ticks, int pixel, double &label) {
        for (const auto &t : ticks)
            if (t.Major && t.Pixel == pixel) return label = t.Label, true;
        return false;
    };
    const auto step = ViewTools::ChooseRulerStep(3, 17); // 12.5 mm every 37.5 pixels
    double label = 0;
    const auto near = ViewTools::RulerTicks(100, step, 1, 17, 400);
    ASSERT_TRUE(majorAt(near, 137, label));
    EXPECT_DOUBLE_EQ(label, 12.5);
    ASSERT_TRUE(majorAt(near, 62, label));
    EXPECT_DOUBLE_EQ(label, -12.5);
    // Negative scale: values grow leftward.
    const auto mirrored = ViewTools::RulerTicks(100, step, -1, 17, 400);
    ASSERT_TRUE(majorAt(mirrored, 137, label));
    EXPECT_DOUBLE_EQ(label, -12.5);
    // The zero far to the right: the visible ticks carry their own values.
    const auto one = ViewTools::ChooseRulerStep(1, 17); // 50 mm every 50 pixels
    const auto far = ViewTools::RulerTicks(1000, one, 1, 17, 400);
    ASSERT_TRUE(majorAt(far, 400, label));
    EXPECT_DOUBLE_EQ(label, -600);
    EXPECT_LT(far.size(), 200u); // no walk over the pixels outside the band
}

class RulerGuides : public ::testing::Test {
protected:
    TRulerCanvas ruler{400, 300};
    void SetUp() override
    {
        ruler.Centre = {200, 150};
        ruler.Scale = {1, -1}; // y up on the screen
    }
    bool Press(int button, double x, double y) { return ruler.MouseDown(button, false, x, y); }
    bool Move(double x, double y) { return ruler.MouseMove(false, x, y); }
    bool Release(int button, double x, double y) { return ruler.MouseUp(button, false, x, y); }
};

TEST_F(RulerGuides, AClickOnTheTopBandMakesAVerticalGuideOnTheMinorGrid)
{
    EXPECT_TRUE(Press(0, 243, 8));
    EXPECT_TRUE(Release(0, 243, 8));
    ASSERT_EQ(ruler.Guides.size(), 1u);
    const auto &g = ruler.Guides.front();
    EXPECT_TRUE(g.Vertical());
    EXPECT_FLOAT_EQ(g.Position.x, 45); // 43 mm on the 5-mm grid
    EXPECT_EQ(ruler.CurrentGuide, &g);
    // A second click near it takes it instead of making another.
    Press(0, 246, 8);
    Release(0, 246, 8);
    EXPECT_EQ(ruler.Guides.size(), 1u);
    // A right click removes it.
    Press(1, 246, 8);
    Release(1, 246, 8);
    EXPECT_TRUE(ruler.Guides.empty());
    EXPECT_EQ(ruler.CurrentGuide, nullptr);
}

TEST_F(RulerGuides, AGuideDrawnOutOfTheTopBandAndDroppedBackIsDeleted)
{
    Press(0, 100, 8);
    Move(100, 80); // into the view: a horizontal guide follows the pointer
    Move(100, 90);
    ASSERT_EQ(ruler.Guides.size(), 1u);
    EXPECT_FALSE(ruler.Guides.front().Vertical());
    EXPECT_NEAR(ruler.Guides.front().Position.y, (90 - 150) / -1.0, 5);
    Release(0, 100, 90);
    EXPECT_EQ(ruler.Guides.size(), 1u); // released in the view: it stays

    // Taken again by its mark on the left band and dropped on the top band: gone.
    const float y = ruler.PixelOf(ruler.Guides.front().Position).y;
    Press(0, 8, y);
    ASSERT_NE(ruler.CurrentGuide, nullptr);
    Move(100, 60);
    Move(100, 8);
    Release(0, 100, 8);
    EXPECT_TRUE(ruler.Guides.empty());
}

TEST_F(RulerGuides, UnboundGuidesCatchThePointerWithinTenPixels)
{
    ruler.Guides.push_back({{30, 0}, {0, 1}, true});
    ruler.Guides.push_back({{0, 20}, {1, 0}, true});
    ruler.Guides.push_back({{-50, 0}, {0, 1}, false}); // bound: handed to the scene instead
    struct Case {
        float x, y, ex, ey;
    } cases[] = {{25, 25, 30, 20}, {41, 25, 41, 20}, {31, 31, 30, 31}, {-52, 0, -52, 0}, {0, 29.5f, 0, 20}};
    for (const Case &c : cases) {
        const TPoint2D u = ruler.SnapToGuides({c.x, c.y});
        EXPECT_FLOAT_EQ(u.x, c.ex) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(u.y, c.ey) << c.x << "," << c.y;
    }
}

TEST_F(RulerGuides, ACtrlDragOnABandPansAlongThatBandOnly)
{
    struct Case {
        double px, py; // press on a band
        bool handler;
        float cx, cy;  // the centre after moving the pointer by (30, 20)
    } cases[] = {{100, 8, true, 230, 150}, {8, 100, true, 200, 170}, {100, 8, false, 200, 150}};
    for (const Case &c : cases) {
        TRulerCanvas r(400, 300);
        r.Centre = {200, 150};
        r.Scale = {1, -1};
        std::vector<TPoint2D> asked;
        if (c.handler) r.OnPan = [&](double x, double y) { asked.push_back({float(x), float(y)}); };
        double x = c.px, y = c.py;
        ASSERT_TRUE(r.MouseDown(0, true, x, y));
        x = c.px + 30, y = c.py + 20;
        EXPECT_TRUE(r.MouseMove(true, x, y));
        x = c.px + 30, y = c.py + 20;
        r.MouseUp(0, true, x, y);
        EXPECT_FLOAT_EQ(r.Centre.x, c.cx) << c.px << "," << c.py;
        EXPECT_FLOAT_EQ(r.Centre.y, c.cy) << c.px << "," << c.py;
        EXPECT_TRUE(r.Guides.empty()); // a pan makes no guide
        if (c.handler) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_FLOAT_EQ(asked[0].x, c.cx);
            EXPECT_FLOAT_EQ(asked[0].y, c.cy);
        }
    }
}

TEST_F(RulerGuides, TheZeroDraggedOutOfTheCornerMovesOnlyWithBothHandlers)
{
    // No handlers: the corner drag does nothing.
    double x = 8, y = 8;
    ASSERT_TRUE(ruler.MouseDown(0, false, x, y));
    x = 250, y = 100;
    ruler.MouseMove(false, x, y);
    EXPECT_FLOAT_EQ(ruler.Offset.x, 0);

    int drags = 0, moved = 0;
    ruler.OnOriginDrag = [&](double &, double &) { ++drags; };
    ruler.OnOriginMoved = [&] { ++moved; };
    x = 8, y = 8;
    ruler.MouseDown(0, false, x, y);
    x = 17, y = 10; // still on the corner's edge
    ruler.MouseMove(false, x, y);
    EXPECT_EQ(drags, 0);
    x = 250, y = 100;
    ruler.MouseMove(false, x, y);
    x = 250, y = 100;
    ruler.MouseUp(0, false, x, y);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(moved, 1);
    EXPECT_FLOAT_EQ(ruler.Offset.x, 50);
    EXPECT_FLOAT_EQ(ruler.Offset.y, 50); // y up: 50 pixels above the centre
    EXPECT_TRUE(ruler.Guides.empty());
}

TEST_F(RulerGuides, PaintsBandsGuidesAndThePointer)
{
    // The labels need fonts.
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_viewtools";
        static char *argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    ruler.Guides.push_back({{30, 0}, {0, 1}, true});
    ruler.Pointer = {300, 100};
    QImage view(400, 300, QImage::Format_RGB32);
    view.fill(Qt::green);
    {
        QPainter p(&view);
        ruler.Paint(p);
    }
    EXPECT_TRUE(ruler.Valid);
    EXPECT_EQ(view.pixelColor(8, 8), QColor(Qt::white));       // the corner square
    EXPECT_EQ(view.pixelColor(230, 200), QColor(128, 0, 128)); // the guide across the view
    EXPECT_EQ(view.pixelColor(300, 8), QColor(255, 0, 0));     // the pointer's mark
    EXPECT_EQ(view.pixelColor(300, 100), QColor(Qt::green));   // the view itself untouched
}

}
