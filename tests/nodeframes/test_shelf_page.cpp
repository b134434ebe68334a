// The shelf page of the section page (a test window: the node panel never offers it), over a
// cabinet made in code: the list of a section's shelves, a shelf's numbers, a shelf added at the
// typed place, a new base that keeps a shelf in place, a shelf deleted as one undo step.
#include "InteriorFixture.h"

#include "controls/ui/FloatEdit.h"
#include "cupboard/ui/FrameBasePanel.h"
#include "nodeframes/ui/FrameMatCupboard.h"
#include "nodeframes/ui/FrameMatCupboardSection.h"
#include "nodeframes/ui/FrameMatCupboardBorder.h"
#include "nodeframes/ui/FrameMatCupboardSheet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace test_shelf_page {

class ShelfPage : public InteriorFixture {
protected:
    void SetUp() override
    {
        InteriorFixture::SetUp();
        page = std::make_unique<TFrameMatCupboard>();
        section = page->FrameMatCupboardSection1;
        shelves = section->FrameMatCupboardSheet1;
        cabinet = Build([](TCupboard *c) { c->FSizes.X.SetValue(0.832); });
        root = Root(cabinet);
        // Two shelves named A and B, made outside any undo step.
        a = root->AddSheet(0.2);
        b = root->AddSheet(0.45);
        a->FName = QStringLiteral("A");
        b->FName = QStringLiteral("B");
        b->FRubric->SetAbsValue(0.0126);
        b->FRubricRight->SetAbsValue(0.0625);
        b->FRubricLeft->SetAbsValue(0.003);
        page->SetCupboard(cabinet);
        page->Pages->setCurrentWidget(page->TabSection);
    }
    void TearDown() override
    {
        page.reset();
        InteriorFixture::TearDown();
    }
    QStringList Lines() const
    {
        QStringList out;
        for (int i = 0; i < shelves->cbSheets->count(); ++i) out << shelves->cbSheets->itemText(i);
        return out;
    }
    void Choose(int line)
    {
        shelves->cbSheets->setCurrentIndex(line);
        shelves->cbSheetsSelect();
    }
    std::unique_ptr<TFrameMatCupboard> page;
    TFrameMatCupboardSection *section = nullptr;
    TFrameMatCupboardSheet *shelves = nullptr;
    TCupboard *cabinet = nullptr;
    TSectionCupboard *root = nullptr;
    TSheetSection *a = nullptr, *b = nullptr;
};

TEST_F(ShelfPage, ASectionsShelvesAreListedAndAChosenOneFillsTheEdits)
{
    EXPECT_EQ(section->Pages->currentWidget(), section->TabSheet);
    EXPECT_EQ(shelves->Section(), root);
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Новая полка...")}));
    EXPECT_EQ(shelves->cbSheets->currentIndex(), 2);
    EXPECT_EQ(shelves->Sheet(), nullptr);
    EXPECT_TRUE(shelves->btnAddSheet->isEnabled());
    EXPECT_FALSE(shelves->btnDelSheet->isEnabled());

    // B: 450, a front indent of 12.6 shows 13, a right one of 62.5 shows 62 (the even half).
    Choose(1);
    EXPECT_EQ(shelves->Sheet(), b);
    EXPECT_DOUBLE_EQ(shelves->fePos->Value(), 450);
    EXPECT_DOUBLE_EQ(shelves->feRubric->Value(), 13);
    EXPECT_DOUBLE_EQ(shelves->feRubricRight->Value(), 62);
    EXPECT_DOUBLE_EQ(shelves->feRubricLeft->Value(), 3);
    EXPECT_FALSE(shelves->btnAddSheet->isEnabled());
    EXPECT_TRUE(shelves->btnDelSheet->isEnabled());
    if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty()) {
        page->resize(420, 760);
        page->grab().save(shots + QStringLiteral("/cabinet-page-shelf.png"));
    }
    Choose(2);
    EXPECT_EQ(shelves->Sheet(), nullptr);
    EXPECT_TRUE(shelves->btnAddSheet->isEnabled());

    // Picking a shelf through the host shows the shelf page with "Полки" down.
    section->sbVertical->click();
    section->PartSelected(a);
    EXPECT_EQ(section->Pages->currentWidget(), section->TabSheet);
    EXPECT_TRUE(section->sbSheet->isChecked());
    EXPECT_EQ(shelves->Sheet(), a);
    EXPECT_EQ(shelves->cbSheets->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(shelves->fePos->Value(), 200);
    // The section itself: the page keeps the section, with no shelf chosen.
    section->PartSelected(root);
    EXPECT_EQ(section->Pages->currentWidget(), section->TabSheet);
    EXPECT_EQ(shelves->Sheet(), nullptr);
    EXPECT_EQ(shelves->Section(), root);
    EXPECT_EQ(shelves->cbSheets->currentIndex(), 2);
}

TEST_F(ShelfPage, AShelfIsAddedAtTheTypedPlaceAndANewBaseKeepsItInPlace)
{
    Choose(2);
    shelves->fePos->WriteValue(300);
    shelves->feRubric->WriteValue(20);
    shelves->feRubricRight->WriteValue(6);
    shelves->feRubricLeft->WriteValue(11);
    shelves->btnAddSheet->click();
    ASSERT_EQ(root->FSheets.size(), 3u);
    TSheetSection *made = root->FSheets.back();
    EXPECT_EQ(shelves->Sheet(), made);
    EXPECT_NEAR(made->GetPosition()->Value(), 0.3, 1e-12);
    EXPECT_NEAR(made->FRubric->Value(), 0.02, 1e-12);
    EXPECT_NEAR(made->FRubricRight->Value(), 0.006, 1e-12);
    EXPECT_NEAR(made->FRubricLeft->Value(), 0.011, 1e-12);
    EXPECT_EQ(Lines().size(), 4);
    EXPECT_EQ(shelves->cbSheets->currentIndex(), 2);
    EXPECT_FALSE(shelves->btnAddSheet->isEnabled());

    // Measured from the bottom's near face now (16 mm thick): the shelf does not move.
    ASSERT_TRUE(made->FBase.Side);
    ASSERT_EQ(made->FBase.GetPanel(), root->GetBottom());
    shelves->FrameBasePanel1->sbIsSumSize->click();
    EXPECT_FALSE(made->FBase.Side);
    EXPECT_NEAR(made->GetPosition()->Value(), 0.316, 1e-9);
    EXPECT_DOUBLE_EQ(shelves->fePos->Value(), 316);
}

TEST_F(ShelfPage, AShelfGoesAfterItsQuestionAsOneUndoStep)
{
    QStringList asked;
    bool yes = false;
    shelves->AskYesNo = [&](const QString &text) {
        asked << text;
        return yes;
    };
    // No shelf chosen: nothing is asked.
    EXPECT_TRUE(section->QueryDelete());
    EXPECT_TRUE(asked.isEmpty());
    section->PartSelected(a);
    EXPECT_TRUE(section->QueryDelete());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы уверены, что хотите удалить полку?")});
    EXPECT_EQ(root->FSheets.size(), 2u);

    yes = true;
    EXPECT_TRUE(section->QueryDelete());
    ASSERT_EQ(root->FSheets, std::vector<TSheetSection *>{b});
    EXPECT_EQ(shelves->Sheet(), nullptr);
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("B"), QStringLiteral("Новая полка...")}));
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление полки шкафа"));
    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_EQ(root->FSheets.size(), 2u);
    EXPECT_NEAR(root->FSheets[0]->GetPosition()->Value() + root->FSheets[1]->GetPosition()->Value(), 0.65, 1e-9);
    EXPECT_EQ(Lines().size(), 3);
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(root->FSheets.size(), 1u);

    // The last shelf gone: the empty section is offered its filling again.
    section->PartSelected(root->FSheets[0]);
    EXPECT_TRUE(section->QueryDelete());
    EXPECT_TRUE(root->IsEmpty());
    EXPECT_TRUE(section->gbCreater->isVisibleTo(page.get()));
    EXPECT_EQ(section->Pages->currentWidget(), section->TabCreateBorders);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(root->FSheets.size(), 1u);
}

TEST_F(ShelfPage, EnterAloneInThePartitionAndShelfEditsTellsTheHost)
{
    TFrameMatCupboardBorder *border = section->FrameMatCupboardBorder1;
    QStringList told;
    const auto listen = [&told](QObject *sender) { told << sender->objectName(); };
    border->SetOnChange(listen);
    shelves->SetOnChange(listen);
    const std::pair<std::function<void(QObject *, int)>, QObject *> cases[] = {
        {[&](QObject *o, int k) { border->edRubricBorderKeyPress(o, k); }, border->edRubricBorder},
        {[&](QObject *o, int k) { border->edRubricBorderKeyPress(o, k); }, border->edPosBorder},
        {[&](QObject *o, int k) { shelves->feRubricKeyPress(o, k); }, shelves->fePos},
        {[&](QObject *o, int k) { shelves->feRubricKeyPress(o, k); }, shelves->feRubricLeft},
    };
    for (const auto &[press, edit] : cases) {
        press(edit, Qt::Key_Escape);
        press(edit, Qt::Key_Return);
        press(edit, Qt::Key_Enter);
    }
    EXPECT_EQ(told, (QStringList{"edRubricBorder", "edRubricBorder", "edPosBorder", "edPosBorder", "fePos", "fePos",
                                 "feRubricLeft", "feRubricLeft"}));
    // Without a closure nothing is told.
    border->SetOnChange({});
    told.clear();
    border->edRubricBorderKeyPress(border->edPosBorder, Qt::Key_Return);
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(ShelfPage, ASheetSetWhileAnotherPageSetsOneTellsNobody)
{
    // The guard is the class's: a second page set from the first page's callback returns at once.
    TFrameMatCupboardSheet first, second;
    first.SetCupboard(cabinet);
    second.SetCupboard(cabinet);
    int secondTold = 0;
    first.OnPartSelected = [&](TDependPanel *) { second.SetSheet(b); };
    second.OnPartSelected = [&](TDependPanel *) { ++secondTold; };
    first.SetSheet(a);
    EXPECT_EQ(secondTold, 0);
    // Outside the first one's setting, the second page tells its host.
    second.SetSheet(a);
    EXPECT_EQ(secondTold, 1);
}

}
