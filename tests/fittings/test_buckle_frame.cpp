// The fastening fitting frame over dowels on a real joint, and in the patterns host.
#include "FittingsFixture.h"

#include "fittings/ui/BuckleFittingFrame.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>

namespace test_buckle_frame {

// The fixture owns the frame under test, while the fittings it shows live in the tree and registry
// of the base, whose TearDown frees them. Tests first place fittings with Dowels, then hand them
// to Frame and read its edits.
class BuckleFrame : public FittingsFixture {
protected:
    void SetUp() override
    {
        // The base makes the tree and the catalogue tables, so it has to run before the frame is
        // given the tree.
        FittingsFixture::SetUp();
        Frame.SetTree(tree);  // the frame offers the catalogue of the fixture's scene
    }
    // Builds the cabinet and puts all n fittings on the one joint of bottom and left side. Each
    // call adds another cabinet and catalogue row, so a test calls it once.
    std::vector<TMasterFurniture *> Dowels(int n)
    {
        BuildCabinet();
        Row = AddFitting(QStringLiteral("Шкант"), 0, 0);
        std::vector<TMasterFurniture *> out;
        for (int i = 0; i < n; ++i) out.push_back(new TMasterFurniture(tree, Row, BottomJoint()));
        return out;
    }
    Catalogue::TDBRowFurniture *Row = nullptr;
    Fittings::TFrameMatFurnitureBuckle Frame;
};

TEST_F(BuckleFrame, RotationsThatDifferShowZeroAndOneFittingShowsItsOffset)
{
    std::vector<TMasterFurniture *> two = Dowels(2);
    struct TCase {
        double A, B, Shown;
    } rotations[] = {{0.5, 0.7, 0}, {0.5, 0.5, 0.5 * 180 / std::numbers::pi}};
    // The fields are written directly, so SetFittings follows each change to load the edits again.
    // Two fittings at 0.5 radians show about 28.65 degrees; 0.5 and 0.7 have no common value and
    // show 0.
    for (const TCase &c : rotations) {
        two[0]->FRotation = c.A;
        two[1]->FRotation = c.B;
        Frame.SetFittings(two);
        EXPECT_NEAR(Frame.feRotate->value(), c.Shown, 0.01) << c.A << " " << c.B;
    }
    // A positive offset is a length in metres and a negative one a fraction of the face: 0.0625
    // shows as 62 with unit 0, -0.3 as 30 with unit 1. Zero comes under unit 1, and as the last
    // case it leaves the edit at 0 for the check below.
    struct TOffset {
        double Offset, Shown;
        int Unit;
    } offsets[] = {{0.0625, 62, 0}, {-0.3, 30, 1}, {0, 0, 1}};
    for (const TOffset &o : offsets) {
        two[0]->FOffsetX = o.Offset;
        Frame.SetFitting(two[0]);
        EXPECT_DOUBLE_EQ(Frame.feMoveX->value(), o.Shown) << o.Offset;
        EXPECT_EQ(Frame.cbMoveDimX->currentIndex(), o.Unit) << o.Offset;
    }
    // Several fittings leave the offset edit as it was; shown fittings are display only.
    two[1]->FOffsetX = 0.2;
    Frame.SetFittings(two);
    EXPECT_DOUBLE_EQ(Frame.feMoveX->value(), 0);
    EXPECT_FALSE(Frame.feRotate->isEnabled());
    EXPECT_TRUE(Frame.plChange->isEnabled());
}

TEST_F(BuckleFrame, ValuesReadInMillimetresOrPercent)
{
    // The way back from the edits, with no fitting shown: 50 percent gives -0.5, and 32
    // millimetres give 0.032.
    struct TCase {
        double Value;
        int Unit;
        double Offset;
    } cases[] = {{50, 1, -0.5}, {32, 0, 0.032}};
    for (const TCase &c : cases) {
        Frame.cbMoveDimX->setCurrentIndex(c.Unit);
        Frame.feMoveX->setValue(c.Value);
        EXPECT_DOUBLE_EQ(Frame.GetOffsetX(), c.Offset);
    }
}

TEST_F(BuckleFrame, APickReplacesEveryShownFittingOrOnlyFillsThePatternsValues)
{
    std::vector<TMasterFurniture *> three = Dowels(3);
    // Added before FillCatalogue, so the list holds two rows: this one and the row from Dowels.
    auto *other = AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    other->Rotate = std::numbers::pi / 2;
    int changed = 0;
    Frame.OnChanged = [&] { ++changed; };
    Frame.FillCatalogue();
    EXPECT_EQ(Frame.cbFurnitures->count(), 2);
    Frame.SetFittings(three);
    Frame.OnFittingChosen(other);
    // Three fittings are replaced, yet the listener is told once for the whole pick.
    EXPECT_EQ(changed, 1);
    for (TMasterFurniture *m : three) EXPECT_EQ(m->FName, QStringLiteral("Конфирмат"));

    // The patterns host: no fitting is shown; the pick gives its name and rotation only.
    Fittings::TFrameMatFurnitureBuckle host;
    host.SetTree(tree);
    int told = 0;
    host.OnChanged = [&] { ++told; };
    host.FillCatalogue();
    host.OnFittingChosen(Row);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(host.GetChosenName(), QStringLiteral("Шкант"));
    host.OnFittingChosen(other);
    EXPECT_EQ(host.GetChosenName(), QStringLiteral("Конфирмат"));
    // The row's rotation of pi / 2 radians appears in degrees.
    EXPECT_NEAR(host.feRotate->value(), 90, 1e-9);
    for (TMasterFurniture *m : three) EXPECT_EQ(m->FName, QStringLiteral("Конфирмат"));
}

}
