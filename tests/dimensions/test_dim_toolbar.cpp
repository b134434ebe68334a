// The dimension toolbar following its base: a direction along the view's axis blocked and the
// item turned off it, the chain's axis, Alt held over the snaps, the mode reset.
#include "DimFixture.h"

#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeStyle.h"
#include "dimensions/ui/DimClipboard.h"
#include "dimensions/ui/FrameMechanic.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_toolbar {

struct TToolbarFixture : ::testing::Test {
    // The style file of its own: the program's folder holds whatever style an earlier
    // toolbar's base saved when it went (the snap switches among it).
    QTemporaryDir StyleDir;
    DimFixture::TTopView Views; // looking along −Y
    TSizeBaze Base{&Views};
    TFrameMechanic Frame;
    void SetUp() override
    {
        Frame.StyleFileName = StyleDir.filePath(QStringLiteral("SizeBaze.dat"));
        Frame.Bind(nullptr, &Base);
        Base.SetViews(&Views);
    }
    void TearDown() override { Frame.ResetMode(); }
    int Orientation() const { return static_cast<TSizeGabarite *>(Base.CurrentItem)->Orientation; }
};

TEST_F(TToolbarFixture, ADirectionAlongTheViewIsBlockedAndTheItemTurnsOffIt)
{
    EXPECT_TRUE(Frame.findChild<QGroupBox *>(QStringLiteral("GabariteRazmer"))->isHidden());
    Base.StartCreate(1, 3, 1);
    ASSERT_EQ(Orientation(), 3);
    Frame.Refresh();
    EXPECT_FALSE(Frame.Button(QStringLiteral("btnLineAlongY"))->isEnabled());
    EXPECT_TRUE(Frame.Button(QStringLiteral("btnLineAlongX"))->isEnabled());
    EXPECT_EQ(Orientation(), 4);
    EXPECT_TRUE(Frame.Button(QStringLiteral("btnLineAlongZ"))->isChecked());
    EXPECT_FALSE(Frame.findChild<QGroupBox *>(QStringLiteral("GabariteRazmer"))->isHidden());
    EXPECT_FALSE(Frame.findChild<QWidget *>(QStringLiteral("PanelLinSize"))->isHidden());
    // A chain keeps an axis: along the clicks is off, and in a view along Y it is X.
    Base.StartCreate(1, 0, 4);
    Frame.Refresh();
    EXPECT_FALSE(Frame.Button(QStringLiteral("btnLineAlongPoints"))->isEnabled());
    EXPECT_EQ(Orientation(), 2);
    EXPECT_TRUE(Frame.Button(QStringLiteral("btnChainDimension"))->isChecked());
    // Single dimensions may follow the clicks again.
    Base.StartCreate(1, 0, 1);
    Frame.Refresh();
    EXPECT_TRUE(Frame.Button(QStringLiteral("btnLineAlongPoints"))->isEnabled());
    EXPECT_EQ(Orientation(), 0);
    // Nothing current: the groups go.
    Frame.ResetMode();
    EXPECT_EQ(GetSizeState(), 0);
    EXPECT_TRUE(Frame.findChild<QGroupBox *>(QStringLiteral("GabariteRazmer"))->isHidden());
}

TEST_F(TToolbarFixture, AltHeldTurnsTheSnapsOverUntilItIsLetGo)
{
    for (const bool off : {false, true}) {
        if (off) Base.SetSnap(1);
        Frame.KeyDown(18, 2);
        Frame.KeyDown(18, 2); // a held key repeats
        EXPECT_EQ(Base.IsSnap(1), !off) << off;
        Frame.KeyUp(18, 0);
        EXPECT_EQ(Base.IsSnap(1), off) << off;
    }
}

// Alt's turn is not the user's choice: a base the toolbar lets go of while Alt is still held
// (its release never comes) keeps its own switch, in the base and in its style file.
TEST_F(TToolbarFixture, ABaseLetGoOfWhileAltIsHeldKeepsItsOwnSnaps)
{
    TSizeBaze other{&Views};
    Frame.KeyDown(18, 2);
    ASSERT_TRUE(Base.IsSnap(1));
    Frame.Bind(nullptr, &other);
    EXPECT_FALSE(Base.IsSnap(1));
    Frame.KeyUp(18, 0);
    EXPECT_FALSE(other.IsSnap(1));
    Frame.Bind(nullptr, &Base);
    // The window closed with Alt+F4: its own base goes with the toolbar and saves its style.
    const QString file = StyleDir.filePath(QStringLiteral("Own.dat"));
    {
        TFrameMechanic closed;
        closed.StyleFileName = file;
        closed.Bind(nullptr);
        closed.KeyDown(18, 2);
        ASSERT_TRUE(closed.Baze()->IsSnap(1));
    }
    TSizeBaze next{&Views};
    LoadSettings(next, file);
    EXPECT_FALSE(next.IsSnap(1));
}

// The run records of a text's payload, written by hand: byte 0, the text field, the default
// format with the style set.
QByteArray ClipRun(const QByteArray &text, uint8_t style)
{
    QByteArray f = DimFixture::DefaultFormatBytes();
    f[60] = char(style);
    return DimFixture::Hex("00") + DimFixture::Le<uint32_t>(uint32_t(text.size() + 1)) + text + "\0"_qba + f;
}

void ClipFill(TText3D &text)
{
    TLogFontPlus bold, italic;
    bold.Style = TLogFontPlus::Bold;
    italic.Style = TLogFontPlus::Italic;
    text.InsertText(QStringLiteral("ab"), 0, &bold);
    text.InsertText(QStringLiteral("cd"), 2, &italic);
}

TEST(DimTextClipboard, TheClipboardCarriesBothBlocksAndKeepsOtherFormats)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    auto *before = new QMimeData;
    before->setText(QStringLiteral("kept"));
    clipboard->setMimeData(before);
    TText3D source(1, nullptr);
    ClipFill(source);
    source.SelAnchor = 1;
    source.SelEnd = 3;
    source.SelLength = 2;
    CopyToClipboard(source);
    const QMimeData *data = clipboard->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), QStringLiteral("kept"));
    const QByteArray payload = ClipRun("b", 1) + ClipRun("c", 2) + DimFixture::Hex("01");
    EXPECT_EQ(data->data(TText3D::ClipFormat).toHex(), payload.toHex());
    EXPECT_EQ(data->data(TText3D::SizeClipFormat).toHex(), DimFixture::Le<int32_t>(int32_t(payload.size())).toHex());
    TText3D target(1, nullptr);
    target.Caret = 0;
    ASSERT_TRUE(PasteFromClipboard(target));
    EXPECT_EQ(target.Text(), QStringLiteral("bc"));
    clipboard->clear();
    EXPECT_FALSE(PasteFromClipboard(target));
}

}
