// The dimension toolbar's handlers, each reached through its own control: the style and variant
// buttons, the snap switches of the size menu, and the small edit that takes the keys.
#include "DimFixture.h"

#include "dimensions/SizeGabarite.h"
#include "dimensions/ui/FrameMechanic.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_toolbar_handlers {

struct THandlersFixture : ::testing::Test {
    QTemporaryDir StyleDir; // the style the base saves when it goes stays here
    DimFixture::TTopView Views;
    TSizeBaze Base{&Views};
    TFrameMechanic Frame;
    void SetUp() override
    {
        Frame.StyleFileName = StyleDir.filePath(QStringLiteral("SizeBaze.dat"));
        Frame.SetSizeBaze(nullptr, &Base);
        Base.SetViews(&Views);
    }
    void TearDown() override { Frame.ResetMode(); }
    QAction *MenuItem(const char *name) const { return Frame.SizeMenu->findChild<QAction *>(QString::fromLatin1(name)); }
};

TEST_F(THandlersFixture, TheStyleButtonsStartAndStopMakingTheirItems)
{
    const struct {
        const char *Button;
        int Style;
    } cases[] = {{"AddLinRazmer", 1}, {"AddNote", 2}, {"AddText", 3}, {"AddRadialSize", 4},
                 {"AddAngleSize", 6}, {"AddShadingSize", 7}, {"AddLine", 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Button);
        Frame.Button(QString::fromLatin1(c.Button))->click();
        ASSERT_EQ(GetSizeState(), 1);
        EXPECT_EQ(Base.CreateStyle, c.Style);
        ASSERT_TRUE(Base.CurrentItem);
        EXPECT_EQ(Base.CurrentItem->Style, c.Style);
        Frame.Button(QString::fromLatin1(c.Button))->click();
        EXPECT_EQ(GetSizeState(), 0);
        EXPECT_FALSE(Base.CurrentItem);
    }
    // Editing: the button stays down while the state is editing.
    Frame.Button(QStringLiteral("RedaktRazmer"))->click();
    EXPECT_EQ(GetSizeState(), 2);
    EXPECT_TRUE(Frame.Button(QStringLiteral("RedaktRazmer"))->isChecked());
    Frame.Button(QStringLiteral("RedaktRazmer"))->click();
    EXPECT_EQ(GetSizeState(), 0);
}

// The variants start the style being made again with the kept direction.
TEST_F(THandlersFixture, TheVariantsRestartTheStyleBeingMadeWithTheirVariant)
{
    Frame.Button(QStringLiteral("AddLinRazmer"))->click();
    Frame.Button(QStringLiteral("btnLineAlongX"))->click();
    const struct {
        const char *Button;
        int Variant;
    } cases[] = {{"btnSingleDimension", 1}, {"btnDimensionFromLine", 2}, {"btnCommonBaseDimension", 3}, {"btnChainDimension", 4}};
    for (const auto &c : cases) {
        Frame.Button(QString::fromLatin1(c.Button))->click();
        EXPECT_EQ(Base.CreateVariant, c.Variant) << c.Button;
        EXPECT_EQ(Base.CreateStyle, 1) << c.Button;
        EXPECT_EQ(Base.CreateOrientation, 2) << c.Button;
        EXPECT_TRUE(dynamic_cast<TSizeGabarite *>(Base.CurrentItem)) << c.Button;
    }
    // With no style being made a variant makes nothing.
    Frame.ResetMode();
    Base.CreateStyle = 0;
    Frame.SpeedButton3Click();
    EXPECT_FALSE(Base.CurrentItem);
}

TEST_F(THandlersFixture, EachSnapItemTurnsItsOwnSwitchOver)
{
    const struct {
        const char *Item;
        uint16_t Bit;
    } cases[] = {{"mnuSnapObjectPoint", 2}, {"mnuSnapPerpendicular", 4}, {"mnuSnapAxisParallel", 16}, {"mnuSnapSegmentPoints", 64}, {"mnuSnapObjectCenter", 128}, {"mnuSnapSegmentMiddle", 32},
                 {"mnuSnapObjectBounds", 512}, {"mnuSnapCrossing", 256}, {"mnuSnapAlign", 2048}, {"mnuSnapFittingHoles", 1024}, {"mnuSnapNone", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Item);
        const uint16_t before = Base.SnapFlags;
        MenuItem(c.Item)->trigger();
        EXPECT_EQ(Base.SnapFlags, uint16_t(before ^ c.Bit));
        EXPECT_EQ(MenuItem(c.Item)->isChecked(), Base.IsSnap(c.Bit));
        MenuItem(c.Item)->trigger();
        EXPECT_EQ(Base.SnapFlags, before);
    }
    // "Запретить все привязи" greys every switch it overrides, and gives them back when let go.
    for (const bool allOff : {true, false}) {
        MenuItem("mnuSnapNone")->trigger();
        ASSERT_EQ(Base.IsSnap(1), allOff);
        // (A hidden item counts as disabled whatever it is set to.)
        for (const auto &c : cases)
            if (c.Bit != 1 && MenuItem(c.Item)->isVisible()) {
                EXPECT_EQ(MenuItem(c.Item)->isEnabled(), !allOff) << c.Item << " " << allOff;
            }
        EXPECT_TRUE(MenuItem("mnuSnapNone")->isEnabled());
    }
    // "Проставить все привязки" leaves the prohibition and the fittings' holes as they were.
    Base.SetSnapFlags(1);
    MenuItem("mnuSnapAll")->trigger();
    EXPECT_EQ(Base.SnapFlags, uint16_t(1 | 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256 | 512 | 2048));
}

// The small edit's keys reach the base, the edit is emptied and the key handed back is "a".
TEST_F(THandlersFixture, TheKeyEditHandsEveryKeyOnAndGetsAnABack)
{
    Frame.Button(QStringLiteral("AddLinRazmer"))->click();
    Frame.Button(QStringLiteral("btnSingleDimension"))->click();
    for (QPoint p : {QPoint(700, 100), QPoint(100, 100), QPoint(400, 50)}) {
        Frame.MouseMove(0, p.x(), p.y());
        Frame.MouseDown(0, 0, p.x(), p.y());
        Frame.MouseUp(0, 0, p.x(), p.y());
    }
    Frame.Button(QStringLiteral("RedaktRazmer"))->click();
    Frame.MouseDown(0, 0, 400, 51);
    Frame.MouseUp(0, 0, 400, 51);
    ASSERT_TRUE(Base.CurrentItem);
    Frame.KeyIns->setText(QStringLiteral("x"));
    int key = 46;
    Frame.KeyInsKeyDown(key, 0);
    EXPECT_EQ(key, 0x61);
    EXPECT_TRUE(Frame.KeyIns->text().isEmpty());
    EXPECT_TRUE(Base.Items().empty());
    Frame.KeyIns->setText(QStringLiteral("y"));
    int up = 27;
    Frame.KeyInsKeyUp(up, 0);
    EXPECT_EQ(up, 0x61);
    EXPECT_TRUE(Frame.KeyIns->text().isEmpty());
    QChar ch('q');
    Frame.KeyInsKeyPress(ch);
    EXPECT_EQ(ch, QChar(0x61));
}

// A release of the mouse over a view gives the keys back to the toolbar's edit, as a move does.
TEST_F(THandlersFixture, AMouseReleaseGivesTheKeyEditTheFocus)
{
    Frame.show();
    QToolButton *other = Frame.Button(QStringLiteral("AddLinRazmer"));
    for (const bool move : {false, true}) {
        other->setFocus();
        ASSERT_EQ(Frame.focusWidget(), other);
        if (move) {
            Frame.MouseMove(0, 300, 120);
        } else {
            Frame.MouseUp(0, 0, 300, 120);
        }
        EXPECT_EQ(Frame.focusWidget(), Frame.KeyIns) << move;
    }
    Frame.hide();
}

}
