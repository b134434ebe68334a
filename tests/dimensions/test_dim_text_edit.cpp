// Editing a dimension text: selecting, typing, the caret and its zones, dragging and turning.
#include "DimFixture.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeGabarite.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_text_edit {

QPointF Centre(const TScreenQuad &q) { return (q[0] + q[1] + q[2] + q[3]) / 4; }


// A finished 600 mm overall dimension of the top view, its line at y = 50, in the editing state.
struct TOverallFixture : ::testing::Test {
    TTopView Views;
    TSizeBaze Base{&Views};
    TSizeGabarite *Item = nullptr;
    TText3D *Text = nullptr;
    void SetUp() override
    {
        Base.StartCreate(1, 0, 1);
        for (QPoint p : {QPoint(700, 100), QPoint(100, 100), QPoint(400, 50)}) {
            Base.MouseMove(0, p.x(), p.y());
            Base.MouseDown(0, 0, p.x(), p.y());
            Base.MouseUp(0, 0, p.x(), p.y());
        }
        Base.BeginEdit();
        Item = dynamic_cast<TSizeGabarite *>(Base.Items()[0].get());
        ASSERT_TRUE(Item);
        Text = Item->Texts.front().get();
        PaintBase(Base);
        ASSERT_TRUE(Text->LaidOut);
    }
    void TearDown() override { Base.EndEdit(); }
    void Press(const QPointF &p, int button = 0)
    {
        Base.MouseDown(button, 0, int(p.x()), int(p.y()));
        Base.MouseUp(button, 0, int(p.x()), int(p.y()));
    }
    void DoubleClick(const QPointF &p)
    {
        Press(p);
        Base.DblClick(int(p.x()), int(p.y()));
        Press(p);
        PaintBase(Base);
    }
};

TEST_F(TOverallFixture, AClickSelectsTheLabelADoubleClickTypesIntoItAndEnterEndsIt)
{
    // The label sits centred above the line, its frame 5 pixels around it.
    EXPECT_NEAR(Text->TextQuad[0].y(), 50, 0.01);
    EXPECT_NEAR(Centre(Text->TextQuad).x(), 400, 1.01);
    EXPECT_NEAR(Text->FrameQuad[0].x(), Text->TextQuad[0].x() - 5, 0.01);
    EXPECT_NEAR(Text->FrameQuad[0].y(), 55, 0.01);
    Press(Centre(Text->TextQuad));
    EXPECT_TRUE(Text->Selected);
    EXPECT_EQ(GetSizeState(), 4);
    EXPECT_EQ(Base.SelectedText, Text);
    // Outside the frame: back to the editing state.
    Press({400, 200});
    EXPECT_FALSE(Text->Selected);
    EXPECT_EQ(GetSizeState(), 2);
    EXPECT_EQ(Base.SelectedText, nullptr);

    // A double click at the label's start: the caret before the field, typing goes in front.
    DoubleClick(Text->TextQuad[0] + QPointF(1, -3));
    ASSERT_TRUE(Text->Editing);
    EXPECT_EQ(GetSizeState(), 3);
    EXPECT_EQ(Base.EditedText(), Text);
    EXPECT_EQ(Text->Caret, 0);
    // Laid along the screen with a red frame while typed.
    Base.KeyPress(QLatin1Char('L'));
    Base.KeyPress(QLatin1Char('='));
    Base.KeyPress(QChar(7)); // a control character types nothing
    EXPECT_EQ(Text->Text(), QStringLiteral("L=600"));
    EXPECT_EQ(Text->Caret, 2);
    EXPECT_EQ(Text->CaretZones.size(), 4u); // before painting again: the zones of "600"
    PaintBase(Base);
    EXPECT_EQ(Text->CaretZones.size(), 6u);
    Base.TextKeyDown(13, 0);
    EXPECT_FALSE(Text->Editing);
    EXPECT_EQ(Text->Caret, -1);
    EXPECT_EQ(GetSizeState(), 2);
    EXPECT_EQ(Base.EditedText(), nullptr);
    // The field still follows the size.
    PaintBase(Base);
    EXPECT_EQ(Text->Text(), QStringLiteral("L=600"));
}

TEST_F(TOverallFixture, CaretZonesRunFromTheMiddleOfOneCharacterToTheNext)
{
    DoubleClick(Centre(Text->TextQuad));
    ASSERT_TRUE(Text->Editing);
    Text->SelLength = 0;
    Text->Caret = 0;
    Text->InsertText(QStringLiteral("ab "), 0, nullptr);
    PaintBase(Base);
    ASSERT_EQ(Text->CaretZones.size(), 7u);
    // Widths of the default font as the text measures it.
    const QFontMetricsF m(RunFont(Base.DefaultFormat, Base.TextScale, true));
    const QString chars = Text->Text();
    std::vector<int> w;
    for (QChar ch : chars) w.push_back(int(std::lround(m.horizontalAdvance(ch))));
    double x = Text->FrameQuad[0].x();
    for (size_t k = 0; k < Text->CaretZones.size(); ++k) {
        const double width = (k == 0 ? 5 : w[k - 1] - w[k - 1] / 2) + (k < w.size() ? w[k] / 2 : 5);
        EXPECT_NEAR(Text->CaretZones[k][0].x(), x, 0.01) << k;
        EXPECT_NEAR(Text->CaretZones[k][3].x() - Text->CaretZones[k][0].x(), width, 0.01) << k;
        EXPECT_NEAR(Text->CaretZones[k][0].y() - Text->CaretZones[k][1].y(), Text->FrameQuad[0].y() - Text->FrameQuad[1].y(), 0.01);
        x += width;
    }
    // A click on the field's middle character lands at the field's nearer end; outside: none.
    struct TCase {
        size_t Zone;
        int Caret;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 3}, {5, 6}, {6, 6}};
    for (const TCase &k : cases) EXPECT_EQ(Text->HitTest(Centre(Text->CaretZones[k.Zone])), k.Caret) << k.Zone;
    EXPECT_EQ(Text->HitTest({400, 250}), -1);
}

TEST_F(TOverallFixture, KeysMoveTheCaretSelectAndDelete)
{
    DoubleClick(Centre(Text->TextQuad));
    ASSERT_TRUE(Text->Editing);
    // A plain four-letter text.
    Text->DeleteText(0, Text->GetLength());
    Text->InsertText(QStringLiteral("abcd"), 0, nullptr);
    PaintBase(Base);
    Press(Centre(Text->CaretZones[2]));
    EXPECT_EQ(Text->Caret, 2);
    Base.TextKeyDown(39, 1);
    Base.TextKeyDown(39, 1);
    EXPECT_EQ(Text->SelAnchor, 2);
    EXPECT_EQ(Text->SelEnd, 4);
    EXPECT_EQ(Text->SelLength, 2);
    // Home and End keep the selection.
    Base.TextKeyDown(36, 0);
    EXPECT_EQ(Text->Caret, 0);
    EXPECT_EQ(Text->SelLength, 2);
    Base.TextKeyDown(35, 0);
    EXPECT_EQ(Text->Caret, 4);
    Base.TextKeyDown(37, 0);
    EXPECT_EQ(Text->SelLength, 0);
    EXPECT_EQ(Text->Caret, 3);

    // Characters 2 and 3 selected from the left: one typed character replaces them.
    Text->Caret = 1;
    Text->SelAnchor = 1;
    Base.TextKeyDown(39, 1);
    Base.TextKeyDown(39, 1);
    Base.KeyPress(QChar(0x0436)); // a Russian letter types
    EXPECT_EQ(Text->Text(), QStringLiteral("aжd"));
    EXPECT_EQ(Text->Caret, 2);
    // Backspace takes the character before the caret, Delete the one after.
    Base.TextKeyDown(8, 0);
    EXPECT_EQ(Text->Text(), QStringLiteral("ad"));
    EXPECT_EQ(Text->Caret, 1);
    Base.TextKeyDown(46, 0);
    EXPECT_EQ(Text->Text(), QStringLiteral("a"));
    Text->Caret = 0;
    Base.TextKeyDown(8, 0);
    EXPECT_EQ(Text->Text(), QStringLiteral("a"));
    // Escape ends typing too, and the base's Delete no longer reaches the item while typing.
    Base.TextKeyDown(27, 0);
    EXPECT_FALSE(Text->Editing);
    EXPECT_EQ(Base.Items().size(), 1u);
}

TEST_F(TOverallFixture, ADoubleClickWhileTypingSelectsAWordAndAnEmptyTextTakesItsFirstRun)
{
    DoubleClick(Centre(Text->TextQuad));
    ASSERT_TRUE(Text->Editing);
    Text->DeleteText(0, Text->GetLength());
    EXPECT_TRUE(Text->Runs().empty());
    PaintBase(Base);
    EXPECT_EQ(Text->CaretZones.size(), 1u);
    // An empty text is typed into with the input format.
    Text->Caret = 0;
    Text->InputFormat.lfHeight = 20;
    for (QChar ch : QStringLiteral("ab cd")) Base.KeyPress(ch);
    ASSERT_EQ(Text->Runs().size(), 1u);
    EXPECT_EQ(Text->Runs()[0].Format.lfHeight, 20);
    EXPECT_EQ(Text->Caret, 5);
    PaintBase(Base);
    Text->Caret = 4;
    Text->SelectWord();
    EXPECT_EQ(Text->SelAnchor, 3);
    EXPECT_EQ(Text->SelEnd, 5);
    EXPECT_EQ(Text->SelLength, 2);
    Text->SelLength = Text->SelAnchor = Text->SelEnd = 0;
    Text->Caret = 1;
    Text->SelectWord();
    EXPECT_EQ(Text->SelAnchor, 0);
    EXPECT_EQ(Text->SelEnd, 2);
    Text->SelLength = Text->SelAnchor = Text->SelEnd = 0;
    Text->Caret = 5;
    Text->SelectWord();
    EXPECT_EQ(Text->SelLength, 0);
}

TEST_F(TOverallFixture, DraggingTheLabelReattachesNearAnAnchorAndDetachesFarFromThem)
{
    Press(Centre(Text->TextQuad));
    ASSERT_TRUE(Text->Selected);
    // Near anchor 1 (the line's first end, at (100, 50)): attached there.
    const QPointF grab = Centre(Text->TextQuad);
    Base.MouseDown(0, 0, int(grab.x()), int(grab.y()));
    Base.MouseMove(0, 110, 45);
    EXPECT_EQ(Text->AnchorIndex, 1);
    EXPECT_FALSE(Text->Detached);
    // 150 pixels above the middle: detached from anchor 0 by the measured distance.
    Base.MouseMove(0, 400, -100);
    Base.MouseUp(0, 0, 400, -100);
    EXPECT_EQ(Text->AnchorIndex, 0);
    EXPECT_TRUE(Text->Detached);
    EXPECT_NEAR(double(Text->OffsetDistance), 0.15, 1e-5);
    EXPECT_NEAR(double(Text->OffsetCos), 0, 1e-5);
    PaintBase(Base);
    // The detached label hangs where it was dropped.
    QPointF at;
    Views.Project(Text->Origin3D, at);
    EXPECT_NEAR(at.x(), 400, 0.01);
    EXPECT_NEAR(at.y(), -100, 0.01);
    // The record keeps it.
    const int32_t size = Item->GetStreamSize(0);
    QByteArray bytes(size, '\0');
    InfoFurniture::TMemoryCursor w = InfoFurniture::TMemoryCursor::ForWrite(bytes);
    Item->Write(w, 0);
    TSizeGabarite copy(&Base, 0, 1, nullptr);
    InfoFurniture::TMemoryCursor r = InfoFurniture::TMemoryCursor::ForRead(bytes);
    copy.Read(r, 0);
    EXPECT_TRUE(copy.Texts.front()->Detached);
    EXPECT_NEAR(double(copy.Texts.front()->OffsetDistance), 0.15, 1e-5);
}

TEST_F(TOverallFixture, TurningADetachedLabelSnapsToItsAnchorsDirections)
{
    Text->Detached = true;
    Text->OffsetDistance = 0.1;
    Text->OffsetCos = 0;
    Text->OffsetSin = 1;
    PaintBase(Base);
    QPointF origin;
    Views.Project(Text->Origin3D, origin);
    Press(Centre(Text->TextQuad));
    ASSERT_TRUE(Text->Selected);
    // A press at the far end turns; the mouse where the sine is 0.15 snaps to the direction.
    const QPointF far = Text->FarEnd;
    Base.MouseDown(0, 0, int(far.x()), int(far.y()));
    const double sine = 0.15, cosine = std::sqrt(1 - sine * sine);
    struct TCase {
        double X, Y, Cos, Sin;
    } cases[] = {{cosine, sine, 1, 0}, {-cosine, sine, -1, 0}, {sine, cosine, 0, 1}, {0.6, 0.8, 0.6, 0.8}};
    for (const TCase &k : cases) {
        // 100 pixels from the label's origin, along the world x and -z (screen up).
        Base.MouseMove(0, int(std::lround(origin.x() + 100 * k.X)), int(std::lround(origin.y() - 100 * k.Y)));
        EXPECT_NEAR(double(Text->TurnCos), k.Cos, 0.01) << k.X;
        EXPECT_NEAR(std::fabs(double(Text->TurnSin)), k.Sin, 0.01) << k.X;
    }
    Base.MouseUp(0, 0, 0, 0);
}

TEST_F(TOverallFixture, DeleteOnASelectedLabelRemovesItsItem)
{
    // A press on the label just above the line picks the item and selects its label.
    Press((Text->TextQuad[0] + Text->TextQuad[3]) / 2 + QPointF(0, -2));
    ASSERT_EQ(Base.CurrentItem, Item);
    ASSERT_TRUE(Text->Selected);
    int key = 46;
    Base.KeyUp(key, 0);
    EXPECT_TRUE(Base.Items().empty());
    EXPECT_EQ(GetSizeState(), 2);
    EXPECT_EQ(Base.SelectedText, nullptr);
}

TEST_F(TOverallFixture, DeletingTheItemOfTheTypedTextPutsTheStateBack)
{
    DoubleClick(Centre(Text->TextQuad));
    ASSERT_EQ(GetSizeState(), 3);
    Base.DeleteSize(Item);
    EXPECT_EQ(GetSizeState(), 2);
    EXPECT_EQ(Base.EditedText(), nullptr);
    EXPECT_EQ(Base.SelectedText, nullptr);
}

}

namespace test_dim_text_edit {

// The editing state is the process's: a base that goes while its label is typed or selected
// must not leave it behind for the next base.
TEST(DimTextEdit, ABaseGoneWhileALabelIsTypedOrSelectedLeavesNoState)
{
    TTopView views;
    for (const bool typed : {true, false}) {
        {
            TSizeBaze base(&views);
            base.StartCreate(1, 0, 1);
            for (QPoint p : {QPoint(700, 100), QPoint(100, 100), QPoint(400, 50)}) {
                base.MouseMove(0, p.x(), p.y());
                base.MouseDown(0, 0, p.x(), p.y());
                base.MouseUp(0, 0, p.x(), p.y());
            }
            base.BeginEdit();
            PaintBase(base);
            TText3D &text = *base.Items()[0]->Texts.front();
            if (typed)
                text.BeginEdit(0);
            else
                text.Select();
            ASSERT_EQ(GetSizeState(), typed ? 3 : 4);
        }
        EXPECT_EQ(GetSizeState(), 0) << typed;
    }
}

}
