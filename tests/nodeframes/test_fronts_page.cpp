// The fronts page of the cabinet page (a test window: the node panel never offers it), over a
// cabinet made in code: single and double fronts laid into a section, a typed width or height
// shared between the indents, the level, and a front deleted after its question.
#include "InteriorFixture.h"

#include "controls/ui/FloatEdit.h"
#include "cupboard/ui/FrameBasePanel.h"
#include "nodeframes/FrontNumbers.h"
#include "nodeframes/ui/FrameMatCupboard.h"
#include "nodeframes/ui/FrameMatCupboardFronts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace test_fronts_page {

class FrontsPage : public InteriorFixture {
protected:
    void SetUp() override
    {
        InteriorFixture::SetUp();
        page = std::make_unique<TFrameMatCupboard>();
        fronts = page->FrameMatCupboardFronts1;
        fronts->ChooseFront = [this](QString &plate, QString &) {
            ++chosen;
            if (!confirm) return false;
            plate = QStringLiteral("ЛДСП 16");
            return true;
        };
        fronts->Tell = [this](const QString &text) { told << text; };
        fronts->AskYesNo = [this](const QString &text) {
            asked << text;
            return yes;
        };
        // 0.8 wide of 16 mm sides: the right side at 0.784.
        cabinet = Build([](TCupboard *c) { c->FSizes.X.SetValue(0.8); });
        root = Root(cabinet);
        page->SetCupboard(cabinet);
        page->Pages->setCurrentWidget(page->TabFronts);
    }
    void TearDown() override
    {
        page.reset();
        InteriorFixture::TearDown();
    }
    std::vector<TFrontPanel *> &Made() { return Fronts(cabinet)->FFronts; }
    void LayInto(TSectionCupboard *s)
    {
        fronts->SetNewFrontSection(s);
        fronts->Show(cabinet);
    }
    std::unique_ptr<TFrameMatCupboard> page;
    TFrameMatCupboardFronts *fronts = nullptr;
    TCupboard *cabinet = nullptr;
    TSectionCupboard *root = nullptr;
    int chosen = 0;
    bool confirm = true, yes = false;
    QStringList told, asked;
};

TEST_F(FrontsPage, ASingleFrontFillsTheSectionsOpening)
{
    EXPECT_EQ(fronts->Pages->currentWidget(), fronts->TabInfo);
    // The lists drop down wider than their boxes.
    EXPECT_EQ(fronts->cbHands->view()->minimumWidth(), 300);
    EXPECT_EQ(fronts->cbTypeBack->view()->minimumWidth(), 200);
    LayInto(root);
    EXPECT_EQ(fronts->Pages->currentWidget(), fronts->TabFront);
    EXPECT_FALSE(fronts->Panel15->isHidden());

    // Not confirmed: nothing made, no step.
    const QString before = UndoRedo::GetUndoName();
    confirm = false;
    fronts->sbAdds->click();
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(Made().empty());
    EXPECT_EQ(UndoRedo::GetUndoName(), before);

    confirm = true;
    fronts->sbAdds->click();
    ASSERT_EQ(Made().size(), 1u);
    TFrontPanel *front = Made()[0];
    EXPECT_EQ(fronts->Front(), front);
    EXPECT_EQ(fronts->NewFrontSection(), nullptr);
    EXPECT_EQ(defaults.Front.PlateMaterial, QStringLiteral("ЛДСП 16"));
    // The choosers held no panel yet: the front keeps the section's bounds.
    EXPECT_EQ(front->BorderLeft, root->GetLeft());
    EXPECT_EQ(front->BorderRight, root->GetRight());
    EXPECT_EQ(front->BorderTop, root->GetTop());
    EXPECT_EQ(front->BorderBottom, root->GetBottom());
    EXPECT_EQ(front->FHingeSide, TFrontPanel::HingeLeft);
    EXPECT_FALSE(front->IsInset());

    // Shown again: the front's page, its bounds in the choosers, no create buttons.
    fronts->Show(cabinet);
    EXPECT_TRUE(fronts->Panel15->isHidden());
    TBasePanel left;
    fronts->FrameBasePanel1->GetBasePanel(left);
    EXPECT_EQ(left.Panel, root->GetLeft());
    if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty()) {
        page->resize(420, 1000);
        page->grab().save(shots + QStringLiteral("/cabinet-page-fronts.png"));
    }
}

TEST_F(FrontsPage, ADoubleFrontTakesTheHalvesOfTheOpening)
{
    LayInto(root);
    // Top hinges: told, nothing chosen, nothing made.
    fronts->sbHingeTop->click();
    fronts->sbAddN->click();
    EXPECT_EQ(told, QStringList{QStringLiteral("Крепление у двойного фасад должно быть назначено справа или слева.")});
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(Made().empty());

    struct Case {
        bool inset;
        double half;
    };
    for (const Case c : {Case{false, 0.401}, Case{true, 0.385}}) {
        LayInto(root);
        fronts->sbHingeLeft->click();
        (c.inset ? fronts->rbInclude : fronts->rbExclude)->click();
        const std::size_t had = Made().size();
        fronts->sbAddN->click();
        ASSERT_EQ(Made().size(), had + 2) << c.inset;
        TFrontPanel *first = Made()[had], *second = Made()[had + 1];
        EXPECT_NEAR(first->RubricLeft->Value(), c.half, 1e-9) << c.inset;
        EXPECT_NEAR(second->RubricRight->Value(), c.half, 1e-9) << c.inset;
        EXPECT_EQ(first->FHingeSide, TFrontPanel::HingeRight);
        EXPECT_EQ(second->FHingeSide, TFrontPanel::HingeLeft);
        EXPECT_EQ(second->IsInset(), c.inset);
        EXPECT_EQ(fronts->Front(), second);
        EXPECT_EQ(fronts->NewFrontSection(), nullptr);
    }
}

TEST_F(FrontsPage, ATypedWidthOrHeightMovesTheIndents)
{
    // The section's bounds in the choosers, no front current.
    LayInto(root);
    const auto load = [](TFrameBasePanel *chooser, TDependPanel *panel) {
        TBasePanel ref;
        ref.Panel = panel;
        ref.Side = true;
        chooser->SetBasePanel(ref);
    };
    load(fronts->FrameBasePanel1, root->GetLeft());
    load(fronts->FrameBasePanel2, root->GetRight());
    load(fronts->FrameBasePanel3, root->GetTop());
    load(fronts->FrameBasePanel4, root->GetBottom());
    for (TFloatEdit *e : {fronts->feLeft, fronts->feRight, fronts->feTop, fronts->feBottom}) e->WriteValue(2);
    fronts->Show(cabinet);
    // Overlay over 16 mm sides at 0 and 0.784: 800 less 2 and 2.
    EXPECT_DOUBLE_EQ(fronts->FloatEdit1->Value(), 796);
    TDependPanel *top = root->GetTop(), *bottom = root->GetBottom();
    const double height = NodeFrames::OpeningSpan(bottom->FOffset.Y->Value(), bottom->FSize.Y->Value(), top->FOffset.Y->Value(),
                                                  top->FSize.Y->Value(), true) * 1000;
    EXPECT_DOUBLE_EQ(fronts->FloatEdit2->Value(), std::round(height) - 4);

    // Left hinges: the right indent takes the 6 mm.
    fronts->FloatEdit1->WriteValue(790);
    fronts->FloatEdit1Exit();
    EXPECT_DOUBLE_EQ(fronts->feRight->Value(), 8);
    EXPECT_DOUBLE_EQ(fronts->feLeft->Value(), 2);
    // Top hinges: both indents take half.
    fronts->feRight->WriteValue(2);
    fronts->sbHingeTop->click();
    fronts->FloatEdit1Exit();
    EXPECT_DOUBLE_EQ(fronts->feRight->Value(), 5);
    EXPECT_DOUBLE_EQ(fronts->feLeft->Value(), 5);
    // The height's difference goes to the hinge side.
    fronts->FloatEdit2->WriteValue(std::round(height) - 10);
    fronts->FloatEdit2Exit();
    EXPECT_DOUBLE_EQ(fronts->feTop->Value(), 8);
    EXPECT_DOUBLE_EQ(fronts->feBottom->Value(), 2);

    // A chooser without a panel: the width is left alone and the host is not told.
    int changes = 0;
    fronts->SetOnChange([&](QObject *) { ++changes; });
    load(fronts->FrameBasePanel2, nullptr);
    fronts->FloatEdit1->WriteValue(700);
    fronts->FloatEdit1Exit();
    EXPECT_DOUBLE_EQ(fronts->feLeft->Value(), 5);
    EXPECT_EQ(changes, 0);
}

TEST_F(FrontsPage, TheLevelOfAnInsetFrontByDepth)
{
    LayInto(root);
    fronts->sbAdds->click();
    TFrontPanel *front = fronts->Front();
    ASSERT_NE(front, nullptr);
    front->SetInset(true);
    front->FDepthMode = 7;
    front->FDepth = 0.018;
    fronts->Show(cabinet);
    EXPECT_EQ(fronts->cbTypeBack->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(fronts->feDepth->Value(), 18);
    EXPECT_TRUE(fronts->feDepth->isEnabled());
    fronts->Apply(cabinet);
    EXPECT_EQ(front->FDepthMode, 7);
    EXPECT_NEAR(front->FDepth, 0.018, 1e-12);
    // "По левому краю": level 2, no depth; applied again while it is still chosen: by depth.
    fronts->cbTypeBack->setCurrentIndex(2);
    fronts->Apply(cabinet);
    EXPECT_EQ(front->FDepthMode, 2);
    EXPECT_DOUBLE_EQ(front->FDepth, 0);
    fronts->Apply(cabinet);
    EXPECT_EQ(front->FDepthMode, 7);
    EXPECT_NEAR(front->FDepth, 0.018, 1e-12);
    // Not inset: by depth shows no level and no depth.
    front->SetInset(false);
    fronts->Show(cabinet);
    EXPECT_EQ(fronts->cbTypeBack->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(fronts->feDepth->Value(), 0);
}

TEST_F(FrontsPage, AFrontGoesAfterItsQuestion)
{
    page->show();
    // No front: nothing asked.
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    LayInto(root);
    fronts->sbAdds->click();
    ASSERT_EQ(Made().size(), 1u);
    page->hide();
    EXPECT_TRUE(fronts->QueryDelete());
    EXPECT_TRUE(asked.isEmpty());
    page->show();
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Вы уверены, что хотите удалить фасад?")});
    EXPECT_EQ(Made().size(), 1u);
    yes = true;
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    EXPECT_TRUE(Made().empty());
    EXPECT_EQ(fronts->Front(), nullptr);

    // A front deleted elsewhere: the next show forgets it and asks for a section.
    LayInto(root);
    fronts->sbAdds->click();
    Fronts(cabinet)->DeleteFront(Made()[0]);
    fronts->Show(cabinet);
    EXPECT_EQ(fronts->Front(), nullptr);
    EXPECT_EQ(fronts->Pages->currentWidget(), fronts->TabInfo);
}

TEST_F(FrontsPage, ADeletedFrontIsOneStepThatBringsItBackWithItsBytes)
{
    page->show();
    LayInto(root);
    fronts->sbAdds->click();
    ASSERT_EQ(Made().size(), 1u);
    TFrontPanel *front = Made()[0];
    front->RubricLeft->SetAbsValue(0.003);
    front->SetInset(true);
    front->FHingeSide = TFrontPanel::HingeRight;
    front->FDepthMode = 2;
    const int64_t id = front->FId;
    const QByteArray bytes = InteriorBytes::Written(front);
    const int32_t key = cabinet->FGroupID;
    const QByteArray block = WriteBlock(key);

    yes = true;
    EXPECT_TRUE(page->QueryDelete(scene.get()));
    ASSERT_TRUE(Made().empty());
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление фасада"));

    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_EQ(Made().size(), 1u);
    EXPECT_EQ(Made()[0]->FId, id);
    EXPECT_EQ(Made()[0]->FOwner, Fronts(cabinet));
    EXPECT_EQ(Made()[0]->BorderRight, root->GetRight());
    EXPECT_EQ(InteriorBytes::Written(Made()[0]).toHex(), bytes.toHex());
    EXPECT_EQ(WriteBlock(key).toHex(), block.toHex());
    // The page lets go of the front while it is gone and takes a section again.
    fronts->Show(cabinet);
    EXPECT_EQ(fronts->Front(), nullptr);

    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(Made().empty());
    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_EQ(Made().size(), 1u);

    // Saved and opened again after the undo: the front is in the block as it was.
    const QByteArray saved = WriteBlock(key);
    EXPECT_EQ(saved.toHex(), block.toHex());
    page.reset();
    TCupboard::DeleteCupboard(cabinet, true);
    TCupboard *read = ReadBlock(saved, key);
    ASSERT_EQ(Fronts(read)->FFronts.size(), 1u);
    TFrontPanel *back = Fronts(read)->FFronts[0];
    EXPECT_DOUBLE_EQ(back->RubricLeft->Value(), 0.003);
    EXPECT_TRUE(back->IsInset());
    EXPECT_EQ(back->FHingeSide, TFrontPanel::HingeRight);
    EXPECT_EQ(back->BorderRight, Root(read)->GetRight());
    EXPECT_EQ(WriteBlock(key).toHex(), saved.toHex());
}

}

namespace test_fronts_page {

TEST_F(FrontsPage, InTheSizeModeTheOppositeIndentKeepsTheWidth)
{
    LayInto(root);
    fronts->sbAdds->click();
    ASSERT_NE(fronts->Front(), nullptr);
    fronts->Show(cabinet);
    for (TFloatEdit *e : {fronts->feLeft, fronts->feRight}) e->WriteValue(2);
    fronts->Apply(cabinet);
    fronts->Show(cabinet);
    ASSERT_DOUBLE_EQ(fronts->FloatEdit1->Value(), 796);

    // The indent mode: only the host hears of it.
    int changes = 0;
    fronts->SetOnChange([&](QObject *) { ++changes; });
    fronts->feRight->WriteValue(12);
    fronts->feBottomExit(fronts->feRight);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(fronts->feRight->Value(), 12);
    EXPECT_DOUBLE_EQ(fronts->feLeft->Value(), 2);

    // The size mode: 786 after the edit; the left indent (2) cannot give 10, the right one gives
    // the rest back.
    fronts->rbSize->click();
    EXPECT_FALSE(fronts->rbRubric->isChecked());
    fronts->feBottomExit(fronts->feRight);
    EXPECT_DOUBLE_EQ(fronts->FloatEdit1->Value(), 786);
    EXPECT_DOUBLE_EQ(fronts->feRight->Value(), 4);
    EXPECT_DOUBLE_EQ(fronts->feLeft->Value(), 0);
    EXPECT_NEAR(fronts->Front()->RubricRight->Value(), 0.012, 1e-12);
    EXPECT_EQ(changes, 2);
}

}

namespace test_fronts_page {

TEST_F(FrontsPage, TheGapBetweenTheTwoHalvesOfADoubleFront)
{
    LayInto(root);
    fronts->sbHingeLeft->click();
    fronts->sbAddN->click();
    // The second front is the left half.
    ASSERT_EQ(Made().size(), 2u);
    Fronts(cabinet)->FindOrAddGap(Made()[1], Made()[0], nullptr, nullptr);
    ASSERT_FALSE(Fronts(cabinet)->FGaps.empty());
    TGapFronts *gap = Fronts(cabinet)->FGaps[0];
    fronts->SetGap(gap);
    fronts->Show(cabinet);
    EXPECT_EQ(fronts->Pages->currentWidget(), fronts->TabGapFronts);
    fronts->feSizeGap->WriteValue(4);
    fronts->feMoveGap->WriteValue(-10);
    fronts->Apply(cabinet);
    EXPECT_NEAR(gap->GetGapWidth(), 0.004, 1e-9);
    EXPECT_NEAR(gap->GetGapShift(), -0.01, 1e-9);
}

TEST_F(FrontsPage, OneChooserPicksAtATimeAndTheKeyHandlersTellEnterOnly)
{
    TFrameBasePanel *choosers[] = {fronts->FrameBasePanel1, fronts->FrameBasePanel2, fronts->FrameBasePanel3,
                                   fronts->FrameBasePanel4};
    for (TFrameBasePanel *pressed : choosers) {
        choosers[0]->sbSelect->setChecked(true);
        choosers[3]->sbSelect->setChecked(true);
        pressed->sbSelect->click();
        if (!pressed->IsSelecting()) pressed->sbSelect->click();
        for (TFrameBasePanel *c : choosers) EXPECT_EQ(c->IsSelecting(), c == pressed) << c->objectName().toStdString();
        pressed->sbSelect->click(); // released again: the views pick nothing
    }

    QStringList told;
    fronts->SetOnChange([&told](QObject *sender) { told << sender->objectName(); });
    for (TFloatEdit *e : {fronts->feSizeGap, fronts->feDepth, fronts->feRubricY}) {
        fronts->feSizeGapKeyPress(e, Qt::Key_Tab);
        fronts->feSizeGapKeyPress(e, Qt::Key_Return);
    }
    // In the indent mode an indent's Enter only tells.
    fronts->feBottomKeyPress(fronts->feLeft, Qt::Key_A);
    fronts->feBottomKeyPress(fronts->feLeft, Qt::Key_Enter);
    fronts->cbIsHandMouseUp();
    EXPECT_EQ(told, (QStringList{"feSizeGap", "feDepth", "feRubricY", "feLeft", "cbIsHand"}));
    // The width and height need both their choosers: none holds a panel, nothing is told.
    told.clear();
    fronts->FloatEdit1KeyPress(Qt::Key_Return);
    fronts->FloatEdit2KeyPress(Qt::Key_Return);
    EXPECT_TRUE(told.isEmpty());
}

}

#include "nodeframes/ui/FrameMatCupboardBorder.h"
#include "nodeframes/ui/FrameMatCupboardSection.h"

namespace test_fronts_page {

// A made front is one undo step: undo takes it away and leaves the block as it was before,
// redo brings it back with the bytes it had.
TEST_F(FrontsPage, AMadeFrontIsOneStepThatUndoTakesAwayAndRedoBringsBack)
{
    page->show();
    const int32_t key = cabinet->FGroupID;
    const QByteArray empty = WriteBlock(key);
    LayInto(root);
    fronts->sbAdds->click();
    ASSERT_EQ(Made().size(), 1u);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Создание фасада"));
    const int64_t id = Made()[0]->FId;
    const QByteArray bytes = InteriorBytes::Written(Made()[0]);
    const QByteArray block = WriteBlock(key);

    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(Made().empty());
    EXPECT_EQ(WriteBlock(key).toHex(), empty.toHex());
    fronts->Show(cabinet);
    EXPECT_EQ(fronts->Front(), nullptr);

    ASSERT_TRUE(UndoRedo::Redo());
    ASSERT_EQ(Made().size(), 1u);
    EXPECT_EQ(Made()[0]->FId, id);
    EXPECT_EQ(Made()[0]->BorderLeft, root->GetLeft());
    EXPECT_EQ(InteriorBytes::Written(Made()[0]).toHex(), bytes.toHex());
    EXPECT_EQ(WriteBlock(key).toHex(), block.toHex());
}

// Fronts hung on a partition go with it; undoing the partition's deletion brings them back
// with their bytes, redo takes them again, and the block saved after the undo reads back whole.
TEST_F(FrontsPage, FrontsDeletedWithTheirPartitionComeBackWhenItsDeletionIsUndone)
{
    page->show();
    ASSERT_NE(root->AddBorder(true, 0.384), nullptr);
    cabinet->Refresh();
    ASSERT_EQ(root->FChilds.size(), 2u);
    TBorderSection *partition = root->FBorders[0];
    for (TSectionCupboard *half : {root->FChilds[0], root->FChilds[1]}) {
        // Without a current front the new one takes the section's bounds.
        fronts->SetFront(nullptr);
        LayInto(half);
        fronts->sbAdds->click();
    }
    ASSERT_EQ(Made().size(), 2u);
    EXPECT_EQ(Made()[0]->BorderRight, partition);
    EXPECT_EQ(Made()[1]->BorderLeft, partition);
    Made()[0]->RubricLeft->SetAbsValue(0.002);
    Made()[1]->FHingeSide = TFrontPanel::HingeRight;
    cabinet->Refresh();
    std::vector<QByteArray> bytes;
    for (TFrontPanel *f : Made()) bytes.push_back(InteriorBytes::Written(f));
    const int32_t key = cabinet->FGroupID;
    const QByteArray block = WriteBlock(key);

    page->Pages->setCurrentWidget(page->TabSection);
    TFrameMatCupboardSection *section = page->FrameMatCupboardSection1;
    section->FrameMatCupboardBorder1->AskYesNo = [](const QString &) { return true; };
    section->PartSelected(partition);
    EXPECT_TRUE(section->QueryDelete());
    ASSERT_TRUE(root->FBorders.empty());
    ASSERT_TRUE(Made().empty());

    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_EQ(root->FBorders.size(), 1u);
    ASSERT_EQ(Made().size(), 2u);
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(InteriorBytes::Written(Made()[i]).toHex(), bytes[i].toHex()) << i;
    EXPECT_EQ(Made()[0]->BorderRight, root->FBorders[0]);
    EXPECT_EQ(WriteBlock(key).toHex(), block.toHex());

    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(root->FBorders.empty());
    EXPECT_TRUE(Made().empty());
    ASSERT_TRUE(UndoRedo::Undo());
    ASSERT_EQ(Made().size(), 2u);

    const QByteArray saved = WriteBlock(key);
    EXPECT_EQ(saved.toHex(), block.toHex());
    page.reset();
    TCupboard::DeleteCupboard(cabinet, true);
    TCupboard *read = ReadBlock(saved, key);
    ASSERT_EQ(Fronts(read)->FFronts.size(), 2u);
    EXPECT_EQ(Fronts(read)->FFronts[0]->BorderRight, Root(read)->FBorders[0]);
    EXPECT_EQ(Fronts(read)->FFronts[1]->BorderLeft, Root(read)->FBorders[0]);
    EXPECT_EQ(WriteBlock(key).toHex(), saved.toHex());
}

}

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/ui/FrontChooser.h"
#include "catalogue/ui/PanelMaterialFrame.h"
#include "controls/ui/MessageBox.h"
#include "cupboard/Interior/Fronts.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QTimer>

namespace test_fronts_page {

// The page's own front chooser over a small catalogue: one oak plate and its band.
class FrontChooserRuns : public InteriorFixture {
protected:
    void SetUp() override
    {
        InteriorFixture::SetUp();
        Set = std::make_unique<Catalogue::TCatalogueDatabases>(Dir.path() + QStringLiteral("/c"));
        Set->Open();
        Catalogue::TDBRowClass *c = Set->TableClasses->NewRow(nullptr);
        c->SetName(QStringLiteral("ЛДСП"));
        c->Post();
        const auto row = [&](auto *table, const char *name) {
            auto *r = table->NewRow(nullptr);
            r->SetName(QString::fromUtf8(name));
            r->Class = c->Index;
            r->SizeZ = 0.016;
            r->IsModified = true;
            r->Post();
        };
        row(Set->TablePlateMaterials, "Дуб 16");
        row(Set->TableEdgeMaterials, "Кромка 16");
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            Said << text;
            return int(QMessageBox::Ok);
        });
        page = std::make_unique<TFrameMatCupboard>();
        fronts = page->FrameMatCupboardFronts1;
        fronts->FrontTables = Set.get();
        cabinet = Build([](TCupboard *c) { c->FSizes.X.SetValue(0.8); });
        page->SetCupboard(cabinet);
        page->Pages->setCurrentWidget(page->TabFronts);
    }
    void TearDown() override
    {
        page.reset();
        SetMessageHook({});
        InteriorFixture::TearDown();
    }
    // Lays a single front into the cabinet with the chooser up; `inside` acts in it. A chooser
    // still open afterwards is noted and cancelled.
    void AddFront(const std::function<void(Catalogue::TFormDBSelFront &)> &inside)
    {
        Stayed = false;
        QTimer::singleShot(0, page.get(), [&] {
            Catalogue::TFormDBSelFront *form = fronts->FrontChooser();
            ASSERT_NE(form, nullptr);
            inside(*form);
            if (form->isVisible()) {
                Stayed = true;
                form->reject();
            }
        });
        fronts->SetNewFrontSection(Root(cabinet));
        fronts->Show(cabinet);
        fronts->sbAdds->click();
    }
    QTemporaryDir Dir;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Set;
    std::unique_ptr<TFrameMatCupboard> page;
    TFrameMatCupboardFronts *fronts = nullptr;
    TCupboard *cabinet = nullptr;
    QStringList Said;
    bool Stayed = false;
};

// Run after run the fronts page asks the same chooser: it keeps its ticks, and a preset plate
// the catalogue does not hold leaves the last run's plate and band chosen.
TEST_F(FrontChooserRuns, TheChooserKeepsItsChoiceFromRunToRun)
{
    TFrontPanel::TSettingsFront &settings = defaults.Front;
    settings.PlateMaterial = QStringLiteral("Дуб 16");
    settings.EdgeMaterial = QStringLiteral("Кромка 16");
    AddFront([](Catalogue::TFormDBSelFront &form) {
        if (!form.FrameDBSelPanelMaterial1->cbIsEdge->isChecked()) form.FrameDBSelPanelMaterial1->cbIsEdge->click();
        form.SpeedButton2->click();
    });
    EXPECT_FALSE(Stayed);
    const Catalogue::TFormDBSelFront *first = fronts->FrontChooser();

    settings.PlateMaterial = QStringLiteral("Нет такой");
    settings.EdgeMaterial.clear();
    bool ticked = false;
    AddFront([&](Catalogue::TFormDBSelFront &form) {
        ticked = form.FrameDBSelPanelMaterial1->cbIsEdge->isChecked();
        form.SpeedButton2->click();
    });
    EXPECT_FALSE(Stayed);
    EXPECT_TRUE(Said.isEmpty()) << Said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fronts->FrontChooser(), first);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(settings.PlateMaterial, QStringLiteral("Дуб 16"));
    EXPECT_EQ(settings.EdgeMaterial, QStringLiteral("Кромка 16"));
}

}
