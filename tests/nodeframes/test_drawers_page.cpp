// The drawers page of the section page (a test window: the node panel never offers it), over a
// cabinet made in code: drawers added as one undo step, the list of a section's drawers, the
// group gaps kept within the section, a count asked for, the controls applied to the drawer left
// in the list, a drawer deleted after its question, a drawer gone elsewhere forgotten.
#include "InteriorFixture.h"

#include "controls/ui/FloatEdit.h"
#include "cupboard/Interior/BoxPanel.h"
#include "nodeframes/ui/FrameMatCupboard.h"
#include "nodeframes/ui/FrameMatCupboardDrawers.h"
#include "nodeframes/ui/FrameMatCupboardSection.h"

#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QAbstractItemView>
#include <gtest/gtest.h>

namespace test_drawers_page {

class DrawersPage : public InteriorFixture {
protected:
    void SetUp() override
    {
        InteriorFixture::SetUp();
        page = std::make_unique<TFrameMatCupboard>();
        section = page->FrameMatCupboardSection1;
        drawers = section->FrameMatCupboardBoxs1;
        drawers->AskYesNo = [this](const QString &text) {
            asked << text;
            return yes;
        };
        drawers->AskCount = [this](int &count) {
            if (typed.isNull()) return false;
            count = typed.toInt();
            return true;
        };
        cabinet = Build([](TCupboard *c) { c->FSizes.X.SetValue(0.8); });
        root = Root(cabinet);
        page->SetCupboard(cabinet);
        page->Pages->setCurrentWidget(page->TabSection);
        section->sbBox->click();
    }
    void TearDown() override
    {
        page.reset();
        InteriorFixture::TearDown();
    }
    QStringList Lines() const
    {
        QStringList out;
        for (int i = 0; i < drawers->cbBoxs->count(); ++i) out << drawers->cbBoxs->itemText(i);
        return out;
    }
    TBoxPanel *Drawer(std::size_t i) const { return static_cast<TBoxPanel *>(root->FBoxs[i]); }
    std::unique_ptr<TFrameMatCupboard> page;
    TFrameMatCupboardSection *section = nullptr;
    TFrameMatCupboardBoxs *drawers = nullptr;
    TCupboard *cabinet = nullptr;
    TSectionCupboard *root = nullptr;
    QStringList asked;
    QString typed;
    bool yes = false;
};

TEST_F(DrawersPage, DrawersAreAddedAsOneStepAndListedBeforeANewOne)
{
    EXPECT_EQ(section->Pages->currentWidget(), section->TabBox);
    EXPECT_EQ(drawers->Section(), root);
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("Новый ящик...")});
    EXPECT_FALSE(drawers->btnDelBox->isEnabled());
    int changes = 0;
    drawers->SetOnChange([&](QObject *) { ++changes; });

    drawers->AddBoxes(2);
    ASSERT_EQ(root->FBoxs.size(), 2u);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Наполнение секции ящиками"));
    EXPECT_EQ(changes, 1);
    // The last new drawer is the current one.
    EXPECT_EQ(drawers->Box(), Drawer(1));
    // Named from 1 again for this filling.
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("Ящик 1"), QStringLiteral("Ящик 2"), QStringLiteral("Новый ящик...")}));
    if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty()) {
        page->resize(420, 1000);
        page->grab().save(shots + QStringLiteral("/cabinet-page-drawers.png"));
    }
    EXPECT_EQ(drawers->cbBoxs->currentIndex(), 1);
    EXPECT_FALSE(drawers->btnAddBox->isEnabled());
    EXPECT_TRUE(drawers->btnDelBox->isEnabled());

    // One undo takes both away; the page forgets the drawer it held.
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(root->FBoxs.empty());
    EXPECT_EQ(drawers->Box(), nullptr);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(root->FBoxs.size(), 2u);

    // A section with drawers, none chosen: "Новый ящик...", nothing to delete.
    page->SetCupboard(cabinet);
    section->PartSelected(root);
    EXPECT_EQ(section->Pages->currentWidget(), section->TabBox);
    EXPECT_EQ(drawers->Box(), nullptr);
    EXPECT_EQ(drawers->cbBoxs->currentText(), QStringLiteral("Новый ящик..."));
    EXPECT_FALSE(drawers->btnDelBox->isEnabled());
}

TEST_F(DrawersPage, TheCountAskedForIsAWholeNumberUpToAHundred)
{
    const QString before = UndoRedo::GetUndoName();
    // Cancelled, letters, below one, above a hundred: nothing added, no step.
    for (const QString &entry : {QString(), QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("101")}) {
        typed = entry;
        drawers->N61Click();
        EXPECT_TRUE(root->FBoxs.empty()) << entry.toStdString();
        EXPECT_EQ(UndoRedo::GetUndoName(), before) << entry.toStdString();
    }
    typed = QStringLiteral("3");
    drawers->N61Click();
    EXPECT_EQ(root->FBoxs.size(), 3u);
}

// Four drawers in the section, gaps 10, 10 and 5: the gap between raised to 300 gives way by
// the overflow shared among the three gaps between; the drawers keep 20 mm each.
TEST_F(DrawersPage, TheChangedGroupGapGivesWayToTheDrawers)
{
    drawers->AddBoxes(4);
    drawers->cbBoxs->setCurrentIndex(4);
    drawers->cbBoxsSelect();
    ASSERT_EQ(drawers->Box(), nullptr);
    TSettingsBoxs &s = *root->FSettingsBoxs;
    s.FGapTop->SetAbsValue(0.01);
    s.FGapBottom->SetAbsValue(0.01);
    s.FGapBetween->SetAbsValue(0.005);
    drawers->Show(cabinet, nullptr);
    EXPECT_DOUBLE_EQ(drawers->feGlGapBetween->Value(), 5);
    drawers->feGlGapBetween->WriteValue(300);
    drawers->Apply(cabinet, nullptr);
    const double height = root->FSize.Y->Value();
    const double room = height - 4 * 0.02;
    EXPECT_NEAR(0.01 + 0.01 + 3 * s.FGapBetween->Value(), room, 1e-9);
    EXPECT_NEAR(s.FGapTop->Value(), 0.01, 1e-12);
    EXPECT_NEAR(s.FGapBottom->Value(), 0.01, 1e-12);
}

TEST_F(DrawersPage, TheListAppliesToTheDrawerLeftAndADrawerGoesAfterItsQuestion)
{
    drawers->AddBoxes(2);
    // The second is current: its front gap typed, then the first chosen.
    drawers->feGapFrontTop->WriteValue(7);
    drawers->cbBoxs->setCurrentIndex(0);
    drawers->cbBoxsSelect();
    EXPECT_NEAR(Drawer(1)->FFacadeGapTop, 0.007, 1e-12);
    EXPECT_EQ(drawers->Box(), Drawer(0));
    EXPECT_NE(Drawer(0)->FFacadeGapTop, 0.007);

    // No: it stays. Yes: it goes, the section becomes current, the page holds no drawer.
    EXPECT_TRUE(section->QueryDelete());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы уверены, что хотите удалить ящик?")});
    EXPECT_EQ(root->FBoxs.size(), 2u);
    yes = true;
    TBoxPanel *left = Drawer(1);
    EXPECT_TRUE(section->QueryDelete());
    ASSERT_EQ(root->FBoxs.size(), 1u);
    EXPECT_EQ(Drawer(0), left);
    EXPECT_EQ(drawers->Box(), nullptr);

    // A drawer deleted elsewhere is forgotten before it goes.
    drawers->SetBox(left);
    EXPECT_EQ(drawers->Box(), left);
    root->DeleteBox(left);
    EXPECT_EQ(drawers->Box(), nullptr);
    asked.clear();
    EXPECT_TRUE(section->QueryDelete());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(DrawersPage, TheMenuAddsItsCountAndTheEditsTellEnterAndShowNegativeGapsRed)
{
    QStringList items;
    for (QAction *a : drawers->PopupMenu1->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{"1", "2", "3", "4", "5", QStringLiteral("Еще...")}));
    drawers->PopupMenu1->actions()[2]->trigger();
    EXPECT_EQ(root->FBoxs.size(), 3u);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Наполнение секции ящиками"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(root->FBoxs.empty());
    drawers->N11Click();
    EXPECT_EQ(root->FBoxs.size(), 1u);

    QStringList told;
    drawers->SetOnChange([&told](QObject *sender) { told << sender->objectName(); });
    drawers->feGapFrontLeft->WriteValue(-2);
    drawers->feHeightKeyPress(drawers->feHeight, Qt::Key_1);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(drawers->feGapFrontLeft->styleSheet().contains(QStringLiteral("red")));
    EXPECT_FALSE(drawers->feGapFrontTop->styleSheet().contains(QStringLiteral("red")));
    drawers->feGapFrontLeft->WriteValue(2);
    drawers->feHeightKeyPress(drawers->feHeight, Qt::Key_Return);
    EXPECT_FALSE(drawers->feGapFrontLeft->styleSheet().contains(QStringLiteral("red")));
    drawers->feGuideHeightEnter();
    EXPECT_EQ(told, (QStringList{"feHeight", "feGuideHeight"}));
    // A key typed into the edit itself goes the same way.
    told.clear();
    QTest::keyClick(drawers->feDepth, Qt::Key_Return);
    EXPECT_EQ(told, QStringList{"feDepth"});

    // The group gaps: Enter notes the gap that was edited.
    told.clear();
    drawers->feGlGapTopKeyPress(drawers->feGlBottomGap, Qt::Key_A);
    EXPECT_TRUE(told.isEmpty());
    drawers->feGlGapTopKeyPress(drawers->feGlBottomGap, Qt::Key_Enter);
    EXPECT_EQ(told, QStringList{"feGlBottomGap"});
    EXPECT_EQ(root->FSettingsBoxs->FFixedGaps, TSettingsBoxs::FixedBottom);
    drawers->cbGuidesDropDown();
    EXPECT_EQ(drawers->cbGuides->view()->minimumWidth(), 300);
}

}
