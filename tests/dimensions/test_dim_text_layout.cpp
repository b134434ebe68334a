// Laying out and drawing a dimension text: its runs, the selection in three pieces, the caret
// zones' edges, and the anchors the view's extent gathers.
#include "DimFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/TextPaint.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_text_layout {

// A canvas that keeps the texts and the polygons drawn on it, in order.
class TRecordingEngine : public QPaintEngine {
public:
    std::vector<QString> Texts;
    std::vector<QColor> PolygonBrushes;
    TRecordingEngine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override { Texts.push_back(item.text()); }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { PolygonBrushes.push_back(painter()->brush().color()); }
    Type type() const override { return User; }
};

class TRecordingCanvas : public QPaintDevice {
public:
    TRecordingEngine Engine;
    QPaintEngine *paintEngine() const override { return const_cast<TRecordingEngine *>(&Engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 800;
        case PdmHeight: return 400;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }
};

// A text of its own on the fixture's top view: anchored at the world's origin, reading along x.
struct TLayoutText {
    TTopView Views;
    TLogFontPlus Default{};
    TFontCache Fonts;
    TText3D Text{1, &Default};
    TLayoutText()
    {
        EnsureGuiApplication();
        Text.Anchors[0].Direction = {1, 0, 0};
    }
    void Paint(QPaintDevice &device)
    {
        QPainter p(&device);
        PaintText(p, Text, Views, 1.0, Default, Fonts);
    }
};

TEST(DimTextLayout, ASelectionIsDrawnAsThreePiecesTheMiddleOnABlueQuad)
{
    TLogFontPlus big{};
    big.lfHeight = 30;
    struct TCase {
        const char *Name;
        std::vector<std::pair<QString, bool>> Runs; // text, in the big format
        int From, To;
        std::vector<QString> Drawn;
        size_t Quads;
    } cases[] = {
        {"the middle of one run", {{"12345", false}}, 1, 4, {"1", "234", "5"}, 1},
        {"from the start", {{"12345", false}}, 0, 2, {"12", "345"}, 1},
        {"backwards to the end", {{"12345", false}}, 5, 3, {"123", "45"}, 1},
        // Ending at a run's end involves the next run too, with an empty selected piece.
        {"up to a run's end", {{"ab", false}, {"cd", true}}, 0, 2, {"ab", "cd"}, 2},
        {"across two runs", {{"ab", false}, {"cd", true}}, 1, 3, {"a", "b", "c", "d"}, 2},
        {"no selection", {{"ab", false}, {"cd", true}}, 0, 0, {"ab", "cd"}, 0},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.Name);
        TLayoutText t;
        int at = 0;
        for (const auto &[run, isBig] : k.Runs) {
            t.Text.InsertText(run, at, isBig ? &big : nullptr);
            at += int(run.size());
        }
        ASSERT_EQ(t.Text.Runs().size(), k.Runs.size());
        t.Text.SelAnchor = k.From;
        t.Text.SelEnd = k.To;
        t.Text.SelLength = k.To - k.From;
        TRecordingCanvas canvas;
        t.Paint(canvas);
        EXPECT_EQ(canvas.Engine.Texts, k.Drawn);
        ASSERT_EQ(canvas.Engine.PolygonBrushes.size(), k.Quads);
        for (const QColor &c : canvas.Engine.PolygonBrushes) EXPECT_EQ(c, QColor(0, 0, 255));
        // The runs are walked with their first characters and the pen moves past each.
        EXPECT_EQ(t.Text.PaintIndex, t.Text.GetLength());
        EXPECT_EQ(t.Text.CurrentRun, -1);
    }
}

// The edge two caret zones share belongs to the later one: a click exactly between two
// characters puts the caret after the first.
TEST(DimTextLayout, APointOnTheEdgeBetweenTwoZonesFallsInTheLaterOne)
{
    TLayoutText t;
    t.Text.InsertText(QStringLiteral("1234"), 0, nullptr);
    QImage image(800, 400, QImage::Format_RGB32);
    t.Paint(image);
    ASSERT_TRUE(t.Text.LaidOut);
    ASSERT_EQ(t.Text.CaretZones.size(), 5u);
    const double y = (t.Text.CaretZones[0][0].y() + t.Text.CaretZones[0][1].y()) / 2;
    for (int k = 0; k < 4; ++k) {
        const QPointF edge(t.Text.CaretZones[size_t(k)][3].x(), y);
        EXPECT_EQ(t.Text.HitTest(edge), k + 1) << k;
        EXPECT_EQ(t.Text.HitTest(edge - QPointF(0.25, 0)), k) << k;
    }
    // The frame's own start edge is the first zone's; its end edge is no zone's.
    EXPECT_EQ(t.Text.HitTest(QPointF(t.Text.CaretZones[0][0].x(), y)), 0);
    EXPECT_EQ(t.Text.HitTest(QPointF(t.Text.CaretZones[4][3].x(), y)), -1);
    EXPECT_FALSE(t.Text.Flipped);
    EXPECT_DOUBLE_EQ(t.Text.Angle, 0.0);
}

// Read from its far end, a text pointing left is flipped and turned half round.
TEST(DimTextLayout, ATextPointingLeftIsFlippedAndKeepsItsNearEndAtTheAnchor)
{
    TLayoutText t;
    t.Text.InsertText(QStringLiteral("12"), 0, nullptr);
    t.Text.Anchors[0].Direction = {-1, 0, 0};
    QImage image(800, 400, QImage::Format_RGB32);
    t.Paint(image);
    EXPECT_TRUE(t.Text.Flipped);
    EXPECT_DOUBLE_EQ(t.Text.Cos, 1.0);
    EXPECT_EQ(t.Text.NearEnd, QPointF(100, 100));
    EXPECT_EQ(t.Text.DirPoint, QPointF(-1, 0));
}

// The anchors the texts were laid from make up the view's extent since its render began.
TEST(DimTextLayout, TheViewsExtentGathersTheTextsAnchorsOfItsLastRender)
{
    TTopView views;
    TSizeBaze base(&views);
    QRectF r;
    EXPECT_FALSE(base.ViewExtent(0, r));
    base.StartCreate(1, 0, 1);
    ClickAll(base, {{700, 100}, {100, 100}, {400, 50}, {300, 300}, {300, 200}, {350, 250}});
    base.StopCreate();
    ASSERT_EQ(base.Items().size(), 2u);
    PaintBase(base);
    ASSERT_TRUE(base.ViewExtent(0, r));
    // The first label hangs at (400, 50), the second at (350, 250).
    EXPECT_EQ(r, QRectF(QPointF(350, 50), QPointF(400, 250)));
    EXPECT_FALSE(base.ViewExtent(1, r));
    // A render that lays out nothing leaves the extent empty.
    base.DeleteAllSizes();
    PaintBase(base);
    EXPECT_FALSE(base.ViewExtent(0, r));
}

}
