// The typed text between renders: its caret blinking on the view's canvas and its frame wiped
// and painted again after an edit.
#include "DimFixture.h"

#include "dimensions/PaintMarker.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_caret {

// The fixture's top view with a picture of its own that can be drawn on between renders.
class TCanvasView : public TTopView {
public:
    QImage *Picture = nullptr;
    QPaintDevice *Canvas(int) const override { return Picture; }
};

struct TCaretFixture : testing::Test {
    TCanvasView Views;
    QImage Picture{800, 300, QImage::Format_RGB32};
    TSizeBaze Base{&Views};
    TSizeGabarite *Item = nullptr;

    void SetUp() override
    {
        EnsureGuiApplication();
        Picture.fill(Qt::white);
        Base.StartCreate(1, 0, 1);
        ClickAll(Base, {{700, 100}, {100, 100}, {400, 50}});
        Base.BeginEdit();
        Item = dynamic_cast<TSizeGabarite *>(Base.Items()[0].get());
        ASSERT_TRUE(Item);
        Render();
    }
    void Render()
    {
        QPainter p(&Picture);
        Base.LockTexts(1);
        Base.BeforeRender();
        Base.Paint(p);
        Base.LockTexts(-1);
    }
    TText3D &Label() { return *Item->Texts.front(); }
    void Type()
    {
        const QPointF c = (Label().TextQuad[0] + Label().TextQuad[2]) / 2;
        Base.DblClick(int(c.x()), int(c.y()));
        ASSERT_TRUE(Label().Editing);
        Render();
    }
    QRgb CaretPixel() const { return Picture.pixel(Item->Texts.front()->CaretX, Item->Texts.front()->CaretY - 2); }
};

TEST_F(TCaretFixture, TheCaretShowsBlackThenWhiteAndWaitsWhileARenderHoldsTheText)
{
    Views.Picture = &Picture;
    Type();
    TThreadPaintMarker *marker = Label().Marker.get();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->Target, &Label());
    const int renders = Views.Renders;
    Picture.setPixel(Label().CaretX, Label().CaretY - 2, qRgb(0, 200, 0));
    marker->Execute();
    EXPECT_EQ(CaretPixel(), qRgb(0, 0, 0));
    EXPECT_EQ(marker->CanvasDc, &Picture);
    marker->Execute();
    EXPECT_EQ(CaretPixel(), qRgb(255, 255, 255));
    // While the text is locked nothing is drawn and the blink starts again with black.
    Label().Lock();
    Picture.setPixel(Label().CaretX, Label().CaretY - 2, qRgb(0, 200, 0));
    marker->Execute();
    marker->PaintCaret();
    EXPECT_EQ(CaretPixel(), qRgb(0, 200, 0));
    Label().Unlock();
    marker->Execute();
    EXPECT_EQ(CaretPixel(), qRgb(0, 0, 0));
    // Drawing on the canvas renders nothing.
    EXPECT_EQ(Views.Renders, renders);
    // The typing ends: the blinking with it.
    Label().EndEdit();
    EXPECT_FALSE(Label().Marker);
    Base.EndEdit();
}

TEST_F(TCaretFixture, AViewWithoutACanvasShowsTheCaretsPhaseAtItsNextRender)
{
    Type();
    TThreadPaintMarker *marker = Label().Marker.get();
    ASSERT_TRUE(marker);
    const int renders = Views.Renders;
    marker->Execute();
    EXPECT_TRUE(Label().CaretPhase);
    marker->Execute();
    EXPECT_FALSE(Label().CaretPhase);
    EXPECT_EQ(Views.Renders, renders + 2);
    EXPECT_EQ(marker->CanvasDc, nullptr);
    // A text without a caret ends the blinking at its next turn.
    Label().Caret = -1;
    marker->Execute();
    EXPECT_TRUE(marker->Terminated());
    Label().Caret = 0;
    Base.EndEdit();
}

TEST_F(TCaretFixture, AnEditWipesTheFrameAndPaintsTheTextAgainOnTheCanvas)
{
    Views.Picture = &Picture;
    Type();
    const TScreenQuad frame = Label().FrameQuad;
    // Paint over the whole picture, then type one character.
    Picture.fill(qRgb(0, 200, 0));
    Base.TextKeyDown(36, 0);
    Base.KeyPress(QChar('7'));
    EXPECT_EQ(Label().Text(), QStringLiteral("7600"));
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) Picture.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/dim_redraw.png"));
    // The frame as it stood and two pixels round it are wiped; farther out nothing changed.
    const double left = std::min(frame[0].x(), frame[1].x()), top = std::min(frame[1].y(), frame[2].y());
    const double right = std::max(frame[2].x(), frame[3].x()), bottom = std::max(frame[0].y(), frame[3].y());
    const int above = int(std::floor(top)) - 1, below = int(std::ceil(bottom)) + 1, middle = int((left + right) / 2);
    EXPECT_EQ(Picture.pixel(middle, above), qRgb(255, 255, 255));
    EXPECT_EQ(Picture.pixel(middle, below), qRgb(255, 255, 255));
    EXPECT_EQ(Picture.pixel(middle, above - 4), qRgb(0, 200, 0));
    EXPECT_EQ(Picture.pixel(middle, below + 4), qRgb(0, 200, 0));
    int dark = 0;
    for (int y = int(top); y <= int(bottom); ++y)
        for (int x = int(left); x <= int(right); ++x)
            if (qGreen(Picture.pixel(x, y)) < 60) ++dark;
    EXPECT_GT(dark, 10);
    // The lock the redraw held is given back, and the base still asks for its render.
    EXPECT_EQ(Label().LockCount, 0);
    EXPECT_TRUE(Base.NeedsRender);
    Base.EndEdit();
}

}
