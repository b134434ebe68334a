// Filling a cabinet's empty section from the cabinet page (a test window: the node panel never
// offers it), over cabinets made in code: partitions spread evenly, shelves at a step, one undo
// step; a cancelled material dialog changes nothing.
#include "InteriorFixture.h"

#include "controls/ui/FloatEdit.h"
#include "nodeframes/SectionFilling.h"
#include "nodeframes/ui/FrameMatCupboard.h"
#include "nodeframes/ui/FrameMatCupboardSection.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace test_section_filling {

class SectionFilling : public InteriorFixture {
protected:
    void SetUp() override
    {
        InteriorFixture::SetUp();
        catalogue.Plates[QStringLiteral("ЛДСП 18")] = 0.018;
        catalogue.Install(scene.get());
        page = std::make_unique<TFrameMatCupboard>();
        section = page->FrameMatCupboardSection1;
        section->ChooseMaterial = [this](const QString &plate, const QString &, unsigned kind) {
            asked.emplace_back(plate, kind);
            return chosen;
        };
        // 0.832 wide of 16 mm sides: a section 0.8 wide inside.
        cabinet = Build([](TCupboard *c) { c->FSizes.X.SetValue(0.832); });
        page->SetCupboard(cabinet);
        page->Pages->setCurrentWidget(page->TabSection);
    }
    void TearDown() override
    {
        page.reset();
        InteriorFixture::TearDown();
    }
    std::vector<double> Positions(TSectionCupboard *s)
    {
        std::vector<double> out;
        for (TBorderSection *b : s->FBorders) out.push_back(b->GetSectionPosition());
        for (TSheetSection *b : s->FSheets) out.push_back(b->GetPosition()->Value());
        return out;
    }
    static void ExpectNear(const std::vector<double> &got, const std::vector<double> &want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
    }
    std::unique_ptr<TFrameMatCupboard> page;
    TFrameMatCupboardSection *section = nullptr;
    TCupboard *cabinet = nullptr;
    std::optional<TFrameMatCupboardSection::TChosen> chosen = TFrameMatCupboardSection::TChosen{QStringLiteral("ЛДСП 16"), {}, 0.016};
    std::vector<std::pair<QString, unsigned>> asked;
};

TEST_F(SectionFilling, ThreePartitionsSpreadEvenlyAsOneUndoStep)
{
    TSectionCupboard *root = Root(cabinet);
    ASSERT_NEAR(root->FSize.X->Value(), 0.8, 1e-9);
    EXPECT_EQ(section->Section(), root);
    EXPECT_TRUE(section->gbCreater->isVisibleTo(page.get()));
    EXPECT_EQ(section->Pages->currentWidget(), section->TabCreateBorders);
    defaults.Border.PlateMaterial = QStringLiteral("ЛДСП 16");
    section->feCount->WriteValue(3);
    // A partition takes the front indent only; the side indents are the shelves'.
    section->feRubric->WriteValue(17);
    section->feRubricLeft->WriteValue(5);
    section->feRubricRight->WriteValue(9);
    section->sbCreater->click();
    EXPECT_EQ(asked, (std::vector<std::pair<QString, unsigned>>{{QStringLiteral("ЛДСП 16"), 11u}}));
    ExpectNear(Positions(root), {0.188, 0.392, 0.596});
    EXPECT_TRUE(root->FSettingsBorders->FIsEven);
    for (TBorderSection *b : root->FBorders) EXPECT_EQ(b->FBase.GetPanel(), root->GetLeft());
    for (TBorderSection *b : root->FBorders) EXPECT_NEAR(b->FRubric->Value(), 0.017, 1e-12);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Наполнение секции"));

    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(root->IsEmpty());
    ASSERT_TRUE(UndoRedo::Redo());
    ExpectNear(Positions(root), {0.188, 0.392, 0.596});
}

TEST_F(SectionFilling, ShelvesAtAStepAndWhatFillsNothing)
{
    TSectionCupboard *root = Root(cabinet);
    section->sbSheet->click();
    EXPECT_TRUE(section->feRubricLeft->isEnabled());
    section->IsEven->click();
    EXPECT_TRUE(section->feStep->isEnabled());
    section->feStep->WriteValue(100);
    section->feCount->WriteValue(3);
    section->feRubric->WriteValue(12);
    section->feRubricLeft->WriteValue(4);
    section->feRubricRight->WriteValue(7);
    chosen = TFrameMatCupboardSection::TChosen{QStringLiteral("ЛДСП 18"), {}, 0.018};
    section->sbCreater->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second, 9u);
    ExpectNear(Positions(root), {0.1, 0.218, 0.336});
    for (TSheetSection *s : root->FSheets) {
        EXPECT_NEAR(s->FThickness->Value(), 0.018, 1e-12);
        EXPECT_NEAR(s->FRubric->Value(), 0.012, 1e-12);
        EXPECT_NEAR(s->FRubricLeft->Value(), 0.004, 1e-12);
        EXPECT_NEAR(s->FRubricRight->Value(), 0.007, 1e-12);
    }
    UndoRedo::Undo();
    ASSERT_TRUE(root->IsEmpty());

    // A cancelled dialog: no step at all.
    const QString before = UndoRedo::GetRedoName();
    chosen.reset();
    section->sbCreater->click();
    EXPECT_TRUE(root->IsEmpty());
    EXPECT_EQ(UndoRedo::GetRedoName(), before);
    // No count: the step holds nothing.
    chosen = TFrameMatCupboardSection::TChosen{QStringLiteral("ЛДСП 16"), {}, 0.016};
    section->feCount->WriteValue(0);
    section->sbCreater->click();
    EXPECT_TRUE(root->IsEmpty());
}

TEST(SectionFillingSteps, EvenGapsOrAFixedStep)
{
    NodeFrames::TSectionFill fill;
    fill.Count = 3;
    fill.Thickness = 0.016;
    EXPECT_NEAR(NodeFrames::FillStep(fill, 0.8), 0.188, 1e-12);
    fill.Count = 0;
    EXPECT_NEAR(NodeFrames::FillStep(fill, 0.8), 0.8, 1e-12);
    fill.Step = 0.1;
    EXPECT_DOUBLE_EQ(NodeFrames::FillStep(fill, 0.8), 0.1);
}

}

#include "nodeframes/PartitionNumbers.h"
#include "nodeframes/ui/FrameMatCupboardBorder.h"
#include "cupboard/ui/FrameBasePanel.h"

namespace test_section_filling {

TEST(PartitionNumbers, APositionFromTheHighSideReadsFromTheBasesFarSide)
{
    struct Case {
        double position;
        std::optional<double> thickness;
        double shown;
    };
    for (const Case c : {Case{0.3, 0.016, 0.3}, Case{-0.0001, 0.016, -0.0001}, Case{-0.0002, 0.016, -0.0158},
                         // No base panel to measure from: the stored position stands.
                         Case{-0.0002, std::nullopt, -0.0002}})
        EXPECT_NEAR(NodeFrames::ShownPartitionPosition(c.position, c.thickness), c.shown, 1e-12) << c.position;
    // A vertical partition at 0.3 from a base at 0.5 turned to its far face (0.016 thick): 0.284.
    EXPECT_NEAR(NodeFrames::PositionOnNewBase(0.3, 0.5, 0.516), 0.284, 1e-12);
}

TEST_F(SectionFilling, ThePartitionPageShowsAndDeletesAPartitionAsOneStep)
{
    TSectionCupboard *root = Root(cabinet);
    section->feCount->WriteValue(2);
    section->sbCreater->click();
    ASSERT_EQ(root->FBorders.size(), 2u);
    TBorderSection *first = root->FBorders[0];
    section->PartSelected(first);
    TFrameMatCupboardBorder *border = section->FrameMatCupboardBorder1;
    if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty()) {
        page->resize(420, 760);
        page->grab().save(shots + QStringLiteral("/cabinet-page-partition.png"));
    }
    EXPECT_EQ(section->Pages->currentWidget(), section->TabBorder);
    EXPECT_FALSE(section->gbCreater->isVisibleTo(page.get()));
    EXPECT_EQ(border->Border(), first);
    // (0.8 − 0.032) / 3 = 0.256 shows 256.
    EXPECT_DOUBLE_EQ(border->edPosBorder->Value(), 256);
    EXPECT_FALSE(border->imBaseV->isHidden());
    EXPECT_TRUE(border->imBaseG->isHidden());
    // A position on the high side of its 16 mm base shows from the base's far side.
    first->GetPosition()->SetAbsValue(-0.0002);
    border->Show(cabinet, nullptr);
    EXPECT_DOUBLE_EQ(border->edPosBorder->Value(), -16);
    first->GetPosition()->SetAbsValue(0.256);
    border->Show(cabinet, nullptr);

    // Measured from the left side's near face now: the partition stays where it stands.
    ASSERT_TRUE(first->FBase.Side);
    const double standing = first->GetSectionPosition();
    border->FrameBasePanel1->sbIsSumSize->click();
    EXPECT_FALSE(first->FBase.Side);
    EXPECT_NEAR(first->GetPosition()->Value(), 0.272, 1e-9);
    EXPECT_NEAR(first->GetSectionPosition(), standing, 1e-9);
    EXPECT_DOUBLE_EQ(border->edPosBorder->Value(), 272);

    // No: nothing goes. Yes: the partition goes as one undo step, and comes back.
    QStringList asked;
    bool yes = false;
    border->AskYesNo = [&](const QString &text) {
        asked << text;
        return yes;
    };
    EXPECT_TRUE(section->QueryDelete());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы уверены, что хотите удалить горизонталь/вертикаль?")});
    EXPECT_EQ(root->FBorders.size(), 2u);
    yes = true;
    section->PartSelected(root->FBorders[0]);
    EXPECT_TRUE(section->QueryDelete());
    EXPECT_EQ(root->FBorders.size(), 1u);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление вертикали шкафа"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(root->FBorders.size(), 2u);
}

}

#include "cupboard/ui/FrameBasePanel.h"

#include <QLabel>

namespace test_section_filling {

// The creation page's base: preset to the section's left bound (far face) for partitions, its
// bottom bound for horizontal ones; another base chosen there is the one the partitions stand
// on: from the right side's near face three partitions stand 188 mm apart from the right.
TEST_F(SectionFilling, TheBaseChosenOnTheCreationPageIsWhatThePartitionsStandOn)
{
    TSectionCupboard *root = Root(cabinet);
    TBasePanel base;
    section->FrameBasePanel1->GetBasePanel(base);
    EXPECT_EQ(base.GetPanel(), root->GetLeft());
    EXPECT_TRUE(base.Side);
    EXPECT_FALSE(section->imBaseV->isHidden());
    EXPECT_TRUE(section->imBaseG->isHidden());
    section->sbGorizontal->click();
    section->FrameBasePanel1->GetBasePanel(base);
    EXPECT_EQ(base.GetPanel(), root->GetBottom());
    EXPECT_FALSE(section->FrameBasePanel1->FAlongX);
    EXPECT_FALSE(section->imBaseG->isHidden());

    section->sbVertical->click();
    TBasePanel right;
    right.Number = -1;
    right.Panel = root->GetRight();
    right.Side = false;
    section->FrameBasePanel1->SetBasePanel(right);
    section->feCount->WriteValue(3);
    section->sbCreater->click();
    ASSERT_EQ(root->FBorders.size(), 3u);
    for (TBorderSection *b : root->FBorders) {
        EXPECT_EQ(b->FBase.GetPanel(), root->GetRight());
        EXPECT_FALSE(b->FBase.Side);
    }
    // Measured from the left inner face the parts stand where the even spread puts them.
    ExpectNear(Positions(root), {0.188, 0.392, 0.596});
    std::vector<double> stored;
    for (TBorderSection *b : root->FBorders) stored.push_back(b->GetPosition()->Value());
    std::sort(stored.begin(), stored.end());
    ExpectNear(stored, {-0.016 - 0.188 * 3 - 0.016 * 2, -0.016 - 0.188 * 2 - 0.016, -0.016 - 0.188});
}

// A section deleted elsewhere is forgotten: the commands do nothing until another is chosen.
TEST_F(SectionFilling, AGoneSectionIsForgotten)
{
    TSectionCupboard *root = Root(cabinet);
    root->AddBorder(true, 0.4);
    ASSERT_EQ(root->FChilds.size(), 2u);
    TSectionCupboard *left = root->FChilds[0];
    section->PartSelected(left);
    ASSERT_EQ(section->Section(), left);
    root->DeleteBorder(root->FBorders[0]);
    EXPECT_EQ(section->Section(), nullptr);
    section->feCount->WriteValue(2);
    section->sbCreater->click();
    EXPECT_TRUE(asked.empty());
}

TEST_F(SectionFilling, ADividedSectionShowsItsCurrentPartitionAndAPickTakesThePartsCabinet)
{
    TSectionCupboard *root = Root(cabinet);
    section->feCount->WriteValue(2);
    section->sbCreater->click();
    ASSERT_EQ(root->FBorders.size(), 2u);
    // Without a current partition a divided section asks for an element.
    section->SetCupboard(cabinet, nullptr);
    EXPECT_EQ(section->Pages->currentWidget(), section->TabInfo);
    section->PartSelected(root->FBorders[1]);
    section->Pages->setCurrentWidget(section->TabInfo);
    section->SetCupboard(cabinet, nullptr);
    EXPECT_EQ(section->Pages->currentWidget(), section->TabBorder);
    EXPECT_EQ(section->FrameMatCupboardBorder1->Border(), root->FBorders[1]);

    // A part of another cabinet makes that cabinet the page's.
    TCupboard *other = Build();
    TSectionCupboard *otherRoot = Root(other);
    section->PartSelected(otherRoot);
    EXPECT_EQ(section->Cupboard(), other);
    EXPECT_EQ(section->Section(), otherRoot);
    section->sbCreater->click();
    EXPECT_EQ(otherRoot->FBorders.size(), 2u);
    // Its undo shows the cabinet of the step again.
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(otherRoot->FBorders.empty());
    EXPECT_EQ(section->Section(), otherRoot);
    EXPECT_EQ(section->Pages->currentWidget(), section->TabCreateBorders);
}

}
