// The joints page's pattern chooser on the bottom joint of real boards: "+" with "Нет шаблона"
// puts the fastening frame's fitting on the joint at its offset and turn, as one undo step; a
// pattern entry, an unknown name or no joint puts none.
#include "FittingsFixture.h"

#include "fittings/ui/BuckleFittingFrame.h"
#include "fittings/ui/PatternChooser.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QToolButton>
#include <cmath>
#include <numbers>

namespace test_pattern_chooser {

class PatternChooser : public FittingsFixture {
protected:
    void SetUp() override
    {
        FittingsFixture::SetUp();
        BuildCabinet();
        Dowel = AddFitting(QStringLiteral("Шкант"), 0, 0);
        AddFitting(QStringLiteral("Ручка"), 1, 0); // not a fastening fitting: not offered
        Joint = BottomJoint();
        ASSERT_NE(Joint, nullptr);
    }
    void AddPattern(const QString &name, int32_t edge, int32_t face)
    {
        auto *row = Db->TablePatterns->NewRow(nullptr);
        row->SetName(name);
        row->PanelEdge = edge;
        row->PanelFacial = face;
        row->IsModified = true;
        row->Post();
    }
    // The fittings that stand on the joint.
    std::vector<TMasterFurniture *> OnJoint()
    {
        std::vector<TMasterFurniture *> out;
        TMasterFurniture::CollectOnJoint(Joint, out);
        return out;
    }
    Catalogue::TDBRowFurniture *Dowel = nullptr;
    TInfoJoint *Joint = nullptr;
    Fittings::TFrameMatFurniturePatterns Chooser;
};

TEST_F(PatternChooser, NoPatternPutsTheFramesFittingOnTheJointAtItsOffsetAndTurnAsOneUndoStep)
{
    int changes = 0;
    QObject *told = nullptr;
    Chooser.OnChange = [&](int, QObject *sender) {
        ++changes;
        told = sender;
    };
    // Without a joint "+" does nothing at all.
    Chooser.FrameMatFurnitureBuckle1->FillCatalogue();
    Chooser.sbAddFurnitureClick(Chooser.sbAddFurniture);
    EXPECT_TRUE(TMasterFurniture::Masters().empty());
    EXPECT_EQ(changes, 0);

    Chooser.SetJoint(Joint);
    ASSERT_EQ(Chooser.cbPatterns->currentIndex(), 0);
    EXPECT_EQ(Chooser.FrameMatFurnitureBuckle1->GetChosenName(), QStringLiteral("Шкант"));
    Chooser.FrameMatFurnitureBuckle1->cbMoveDimX->setCurrentIndex(0); // millimetres
    Chooser.FrameMatFurnitureBuckle1->feMoveX->setValue(100);
    Chooser.FrameMatFurnitureBuckle1->feRotate->setValue(90);
    Chooser.sbAddFurniture->click();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(told, Chooser.sbAddFurniture);
    std::vector<TMasterFurniture *> placed = OnJoint();
    ASSERT_EQ(placed.size(), 1u);
    TMasterFurniture *m = placed.front();
    EXPECT_EQ(m->FName, QStringLiteral("Шкант"));
    EXPECT_DOUBLE_EQ(m->FOffsetX, 0.1);
    EXPECT_NEAR(m->FRotation, std::numbers::pi / 2, 1e-9);
    // Bound and placed: its hole lies 0.1 along the joint from the end the offsets count from
    // (left at 0 it would lie at that end).
    const D3DVECTOR start = Joint->GetWorldStartPoint(), dir = Joint->GetWorldDirection(), h = HoleInWorld(m);
    const double along = (h.x - start.x) * dir.x + (h.y - start.y) * dir.y + (h.z - start.z) * dir.z;
    EXPECT_NEAR(std::min(along, 0.6 - along), 0.1, 1e-4) << along;

    // One undo step takes it away; redo brings it back where it was.
    const uint64_t id = m->ID();
    UndoRedo::Undo();
    EXPECT_TRUE(OnJoint().empty());
    UndoRedo::Redo();
    ASSERT_EQ(OnJoint().size(), 1u);
    EXPECT_EQ(OnJoint().front()->ID(), id);
    EXPECT_DOUBLE_EQ(OnJoint().front()->FOffsetX, 0.1);

    // A call without a sender leaves the change closure alone.
    Chooser.sbAddFurnitureClick(nullptr);
    EXPECT_EQ(OnJoint().size(), 2u);
    EXPECT_EQ(changes, 1);
}

TEST_F(PatternChooser, APatternEntryOrANameNotInTheCatalogueCreatesNothing)
{
    // The bottom (kind 3) meets the side (kind 1) with its end.
    Joint->EdgeNode()->SetKind(3);
    Joint->FaceNode()->SetKind(1);
    const int32_t edge = 3, face = 1;
    Joint = BottomJoint();
    ASSERT_NE(Joint, nullptr);
    AddPattern(QStringLiteral("Петли"), edge, face);
    AddPattern(QStringLiteral("Чужой"), edge + 1, face);
    AddPattern(QStringLiteral("Любая торцевая"), -1, face);
    int changes = 0;
    Chooser.OnChange = [&](int, QObject *) { ++changes; };
    Chooser.SetJoint(Joint);
    // "Нет шаблона" first, then the patterns meant for this joint's panels.
    ASSERT_EQ(Chooser.cbPatterns->count(), 2);
    EXPECT_EQ(Chooser.cbPatterns->itemText(1), QStringLiteral("Петли"));
    Chooser.cbPatterns->setCurrentIndex(1);
    Chooser.sbAddFurniture->click();
    EXPECT_TRUE(TMasterFurniture::Masters().empty());
    EXPECT_EQ(changes, 1);

    Chooser.cbPatterns->setCurrentIndex(0);
    Chooser.FrameMatFurnitureBuckle1->cbFurnitures->addItem(QStringLiteral("Нет в базе"));
    Chooser.FrameMatFurnitureBuckle1->cbFurnitures->setCurrentIndex(Chooser.FrameMatFurnitureBuckle1->cbFurnitures->count() - 1);
    Chooser.sbAddFurniture->click();
    EXPECT_TRUE(TMasterFurniture::Masters().empty());
    EXPECT_EQ(changes, 1);
}

TEST_F(PatternChooser, TheListenerHearsTheFasteningFramesPick)
{
    QStringList heard;
    Chooser.SetJoint(Joint);
    Chooser.FrameMatFurnitureBuckle1->OnFittingChosen(Dowel); // no listener: nothing to tell
    Chooser.Listener = [&](const QString &name) { heard << name; };
    auto *other = AddFitting(QStringLiteral("Конфирмат"), 0, 0);
    Chooser.FrameMatFurnitureBuckle1->FillCatalogue();
    Chooser.FrameMatFurnitureBuckle1->OnFittingChosen(other);
    EXPECT_EQ(heard, QStringList{QStringLiteral("Конфирмат")});
}

}
