// The dimension toolbar following its base: a direction along the view's axis blocked and the
// item turned off it, the chain's axis, Alt held over the snaps, the mode reset.
#include "DimFixture.h"

#include "dimensions/SizeGabarite.h"
#include "dimensions/ui/FrameMechanic.h"

#include <QGroupBox>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_toolbar {

struct TToolbarFixture : ::testing::Test {
    DimFixture::TTopView Views; // looking along −Y
    TSizeBaze Base{&Views};
    TFrameMechanic Frame;
    void SetUp() override
    {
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
    EXPECT_FALSE(Frame.Button(QStringLiteral("SpeedButton9"))->isEnabled());
    EXPECT_TRUE(Frame.Button(QStringLiteral("SpeedButton8"))->isEnabled());
    EXPECT_EQ(Orientation(), 4);
    EXPECT_TRUE(Frame.Button(QStringLiteral("SpeedButton10"))->isChecked());
    EXPECT_FALSE(Frame.findChild<QGroupBox *>(QStringLiteral("GabariteRazmer"))->isHidden());
    EXPECT_FALSE(Frame.findChild<QWidget *>(QStringLiteral("PanelLinSize"))->isHidden());
    // A chain keeps an axis: along the clicks is off, and in a view along Y it is X.
    Base.StartCreate(1, 0, 4);
    Frame.Refresh();
    EXPECT_FALSE(Frame.Button(QStringLiteral("SpeedButton6"))->isEnabled());
    EXPECT_EQ(Orientation(), 2);
    EXPECT_TRUE(Frame.Button(QStringLiteral("SpeedButton17"))->isChecked());
    // Single dimensions may follow the clicks again.
    Base.StartCreate(1, 0, 1);
    Frame.Refresh();
    EXPECT_TRUE(Frame.Button(QStringLiteral("SpeedButton6"))->isEnabled());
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

}
