// The base between the drawing panel that holds all views and the canvas of one view: mouse
// positions come in view pixels, the base picks in panel pixels and paints in view pixels again.
#include "DimFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"
#include "GuiApplicationEnvironment.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_panel {

// The top view of the fixture standing somewhere inside a larger drawing panel.
class TPanelView : public TTopView {
public:
    QPoint Origin;
    QPoint ViewOrigin() const override { return Origin; }
};

TEST(DimPanel, ConversionsAddAndTakeOffTheViewsOrigin)
{
    TPanelView views;
    views.Origin = {300, 200};
    TSizeBaze base(&views);
    int x = 5, y = 7;
    base.ViewToPanel(x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(305, 207));
    base.PanelToViewInt(x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(5, 7));
    QPointF p(310.5, 220.25);
    base.PanelToView(p);
    EXPECT_EQ(p, QPointF(10.5, 20.25));
    // A world point projects into panel pixels; its picking line goes back through it.
    const QPointF s = base.ProjectPoint({0.1f, 0.f, 0.2f});
    EXPECT_EQ(s, QPointF(500, 500));
    const TDimMouse m = base.GetRay(500, 500);
    EXPECT_NEAR(m.Origin.x, 0.1, 1e-6);
    EXPECT_NEAR(m.Origin.z, 0.2, 1e-6);
    EXPECT_EQ(QPoint(m.X, m.Y), QPoint(500, 500));
    // A view pixel, as the toolbar hands it on, names the same line.
    const TDimMouse v = base.MouseAt(200, 300);
    EXPECT_NEAR(v.Origin.x, m.Origin.x, 1e-6);
    EXPECT_NEAR(v.Origin.z, m.Origin.z, 1e-6);
    // One pixel to the right is a millimetre along the world's x in this view.
    const D3DVECTOR d = base.ScreenDeltaToWorld(500, 500, 501, 500);
    EXPECT_NEAR(d.x, 0.001, 1e-6);
    EXPECT_NEAR(d.z, 0.0, 1e-9);
}

// The same clicks in view pixels make, pick, drag and select the same wherever the view lies.
TEST(DimPanel, AViewAwayFromThePanelsCornerWorksAsOneAtIt)
{
    for (QPoint origin : {QPoint(0, 0), QPoint(300, 200), QPoint(-40, 650)}) {
        SCOPED_TRACE(testing::Message() << origin.x() << "," << origin.y());
        TPanelView views;
        views.Origin = origin;
        TSizeBaze base(&views);
        base.StartCreate(1, 0, 1);
        ClickAll(base, {{700, 100}, {100, 100}, {400, 50}});
        ASSERT_EQ(base.Items().size(), 2u);
        auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
        ASSERT_TRUE(item);
        EXPECT_EQ(item->ValueText, QStringLiteral("600"));
        EXPECT_NEAR(double(item->OffsetDistance), 0.05, 1e-4);
        // Picking the line, then dragging its first end.
        base.BeginEdit();
        PaintBase(base);
        base.MouseDown(0, 0, 101, 50);
        EXPECT_EQ(base.CurrentItem, item);
        EXPECT_EQ(base.Handle, 2);
        base.MouseMove(0, 101, 20);
        base.MouseUp(0, 0, 101, 20);
        EXPECT_NEAR(double(item->OffsetDistance), 0.08, 1e-4);
        // The label is hit where it was painted on the view's canvas.
        PaintBase(base);
        TText3D &label = *item->Texts.front();
        ASSERT_TRUE(label.LaidOut);
        const QPointF centre = (label.TextQuad[0] + label.TextQuad[2]) / 2;
        EXPECT_LT(centre.y(), 40);
        base.MouseDown(0, 0, int(centre.x()), int(centre.y()));
        base.MouseUp(0, 0, int(centre.x()), int(centre.y()));
        EXPECT_EQ(base.SelectedText, &label);
        base.EndEdit();
    }
}

// The selected item's handles: squares of five pixels filled with the canvas's brush in a red
// outline, on the view's canvas.
TEST(DimPanel, TheSelectedItemsHandlesAreFilledRedSquaresInViewPixels)
{
    for (QPoint origin : {QPoint(0, 0), QPoint(300, 200)}) {
        SCOPED_TRACE(origin.x());
        TPanelView views;
        views.Origin = origin;
        TSizeBaze base(&views);
        base.StartCreate(1, 0, 1);
        ClickAll(base, {{700, 100}, {100, 100}, {400, 50}});
        base.BeginEdit();
        base.MouseDown(0, 0, 400, 52);
        base.MouseUp(0, 0, 400, 52);
        ASSERT_TRUE(base.CurrentItem);
        EnsureGuiApplication();
        QImage image(800, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setBrush(QColor(0, 0, 255));
            base.BeforeRender();
            base.Paint(p);
            // The painter's pen is the caller's again.
            EXPECT_EQ(p.pen().color(), QColor(Qt::black));
        }
        if (qEnvironmentVariableIsSet("NK3D_SHOTS")) image.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/dim_handles.png"));
        // End B's handle at (700, 100): its corners red, its inside the brush's blue.
        EXPECT_EQ(image.pixel(698, 98), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(702, 102), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(701, 99), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(699, 101), qRgb(0, 0, 255));
        base.EndEdit();
    }
}

// A label kept level with the screen reads along the screen's right, not along its line.
TEST(DimPanel, AScreenAlignedLabelOfAnUprightDimensionReadsAcrossTheScreen)
{
    TPanelView views;
    views.Origin = {120, 80};
    TSizeBaze base(&views);
    base.StartCreate(1, 0, 1);
    ClickAll(base, {{300, 300}, {300, 100}, {250, 200}});
    auto *item = dynamic_cast<TSizeGabarite *>(base.Items()[0].get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ValueText, QStringLiteral("200"));
    TText3D &label = *item->Texts.front();
    PaintBase(base);
    EXPECT_NEAR(std::fabs(label.Anchors[0].Direction.z), 1.0, 1e-6);
    label.ScreenAligned = true;
    PaintBase(base);
    EXPECT_NEAR(label.Anchors[0].Direction.x, 1.0, 1e-6);
    EXPECT_NEAR(label.Anchors[0].Direction.z, 0.0, 1e-6);
    base.StopCreate();
}


// While the line of an overall dimension is placed, its first end carries a small red cross.
TEST(DimPanel, TheFirstEndOfALineBeingPlacedIsMarked)
{
    TPanelView views;
    TSizeBaze base(&views);
    base.StartCreate(1, 0, 1);
    ClickAll(base, {{700, 100}, {100, 100}});
    base.MouseMove(0, 400, 50);
    ASSERT_EQ(base.CreateStep, 2);
    const QImage placing = PaintBase(base);
    for (QPoint p : {QPoint(98, 48), QPoint(98, 52), QPoint(102, 52)}) EXPECT_EQ(placing.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
    // Finished, it is marked no more.
    base.MouseDown(0, 0, 400, 50);
    base.MouseUp(0, 0, 400, 50);
    base.StopCreate();
    const QImage done = PaintBase(base);
    EXPECT_NE(done.pixel(98, 48), qRgb(255, 0, 0));
}

}
