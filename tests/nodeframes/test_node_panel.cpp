// The node property panel over an analysed tree (no views): which tabs a node's pages give,
// following the tree's selection (the last node once after an update bracket, a cleared
// selection), switching off and on, the pages' own refreshes and the delete request.
#include "BoardMeshes.h"
#include "NodeShapes.h"
#include "PanelFixture.h"

#include "infotree/InfoTree.h"
#include "controls/ui/FloatEdit.h"
#include "modelling/ui/FurnitTransform.h"
#include "nodeframes/ui/FrameMatBox.h"
#include "nodeframes/ui/FrameMatCupboard.h"
#include "nodeframes/ui/FrameMatEdge.h"
#include "nodeframes/ui/FrameMatPlate.h"
#include "nodeframes/ui/FrameMatSummary.h"
#include "nodeframes/ui/FrameMatTexture.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "nodeframes/ui/FrameTransformTab.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "walls/ui/DecorChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace test_node_panel {}
using namespace test_node_panel;

namespace test_node_panel {
class NodePanel : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        panel = std::make_unique<TFrameNodeMaterials>();
        panel->FrameMatSummary1->PanelKinds = [] {
            return std::vector<std::pair<int32_t, QString>>{{1, QStringLiteral("Боковина")}, {2, QStringLiteral("Полка")}};
        };
        panel->SetTree(tree);
    }
    void TearDown() override
    {
        panel.reset();
        PanelFixture::TearDown();
    }
    CDataNode *Shelf(float x = 0) { return Board(Extrude(RectCap(0.6f, 0.4f), T, false, x), QStringLiteral("shelf")); }
    CDataNode *Decor(float x = 3)
    {
        return BoardAs(TInfoFurnitureNode::TypeDecor, BoxShape(x, 0, 0, x + 0.3f, 0.3f, 0.3f), QStringLiteral("vase"));
    }
    // The captions of the visible tabs, in order.
    QStringList Tabs() const { return TabsOf(*panel); }
    static QStringList TabsOf(const TFrameNodeMaterials &shown)
    {
        QStringList out;
        if (shown.Pages->isHidden()) return out;
        for (int i = 0; i < shown.Pages->count(); ++i)
            if (shown.Pages->isTabVisible(i)) out << shown.Pages->tabText(i);
        return out;
    }
    QString Current() const { return panel->Pages->tabText(panel->Pages->currentIndex()); }
    void Select(CFurnitureNode *node)
    {
        Info(node)->SetSelected(true);
    }
    std::unique_ptr<TFrameNodeMaterials> panel;
};
}

TEST_F(NodePanel, TheTabsAreThePagesThatAnswerForTheNode)
{
    CDataNode *shelf = Shelf(), *vase = Decor();
    CRootNode *both = Group({Shelf(1), Decor(4)});
    panel->SetActive(true);
    const struct {
        const char *Name;
        CFurnitureNode *Node;
        QStringList Tabs;
    } cases[] = {
        {"a panel", shelf, {"Общее", "Материалы", "Кромка", "Сегменты", "Варианты", "Анимация"}},
        {"a decor", vase, {"Общее", "Текстуры", "Сегменты", "Варианты", "Анимация"}},
        {"a group of both", both, {"Общее", "Текстуры", "Материалы", "Кромка", "Сегменты", "Варианты", "Анимация"}},
    };
    for (const auto &c : cases) {
        panel->SetNode(Info(c.Node), false);
        EXPECT_EQ(Tabs(), c.Tabs) << c.Name;
        EXPECT_EQ(Current(), QStringLiteral("Общее")) << c.Name;
    }
    // A refresh asks the joints page too: it never applies; nor do the cabinet pages, whose tabs
    // are there ("Шкаф" second) but never shown.
    panel->RefreshTabs();
    EXPECT_EQ(Tabs(), cases[2].Tabs);
    EXPECT_EQ(panel->Pages->tabText(1), QStringLiteral("Шкаф"));
    EXPECT_GE(panel->Pages->indexOf(panel->FrameMatBox1), 0);
    EXPECT_GE(panel->Pages->indexOf(panel->FrameFurnitTransform1), 0);
    // "Закончить редактирование" of the cabinet page goes back to "Общее".
    panel->Pages->setCurrentWidget(panel->FrameMatEdge1);
    panel->FrameMatCupboard1->Label6->click();
    EXPECT_EQ(Current(), QStringLiteral("Общее"));
    // While "Заменить на объект..." is down the views' clicks are taken; the next refresh
    // releases it.
    EXPECT_FALSE(panel->MouseDown(0, 0, 10, 10));
    panel->FrameMatSummary1->sbReplace->setChecked(true);
    EXPECT_TRUE(panel->MouseDown(0, 0, 10, 10));
    panel->SetNode(Info(shelf), false);
    EXPECT_FALSE(panel->FrameMatSummary1->sbReplace->isChecked());
    EXPECT_FALSE(panel->MouseDown(0, 0, 10, 10));
    // The summary's caption measures the object's box.
    shelf->GetAbout()->m_vMin = {0, 0, 0};
    shelf->GetAbout()->m_vMax = {0.6f, 0.4f, 0.018f};
    panel->SetNode(Info(shelf), false);
    EXPECT_EQ(panel->FrameMatSummary1->gbGlobal->title(), QStringLiteral("Объект (600x400x18)"));
    EXPECT_FALSE(panel->FrameMatSummary1->gbSummary->isHidden());
    panel->SetNode(Info(vase), false);
    EXPECT_TRUE(panel->FrameMatSummary1->gbSummary->isHidden());
    // Off: nothing is asked and nothing shows.
    panel->SetActive(false);
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(NodePanel, TheSelectionIsFollowedAndAnUpdateShowsItsLastNodeOnce)
{
    CDataNode *a = Shelf(), *b = Decor();
    panel->SetActive(true);
    EXPECT_FALSE(panel->Panel1->isHidden());
    EXPECT_EQ(panel->Label1->text(), QStringLiteral("Нет выбранных объектов"));

    Select(a);
    EXPECT_EQ(panel->Node(), Info(a));
    Select(b);  // the last one selected shows
    EXPECT_EQ(panel->Node(), Info(b));
    EXPECT_TRUE(panel->Pages->isVisible() || !panel->Pages->isHidden());
    // Deselecting the shown node while the other stays selected shows none.
    Info(b)->SetSelected(false);
    EXPECT_EQ(panel->Node(), nullptr);
    EXPECT_FALSE(panel->Panel1->isHidden());

    // Inside an update bracket nothing is shown until it closes; then the last node, forced.
    int summaries = 0;
    panel->FrameMatSummary1->PanelKinds = [&] {
        ++summaries;
        return std::vector<std::pair<int32_t, QString>>{};
    };
    tree->BeginUpdate();
    Select(a);
    Select(b);
    EXPECT_EQ(summaries, 0);
    EXPECT_TRUE(panel->Pages->isHidden());
    tree->EndUpdate();
    EXPECT_EQ(panel->Node(), Info(b));
    EXPECT_EQ(Tabs(), (QStringList{"Общее", "Текстуры", "Сегменты", "Варианты", "Анимация"}));
    EXPECT_EQ(summaries, 1);

    // A cleared selection shows the label and closes the decor chooser.
    TFormDBSelWallMaterial chooser;
    chooser.show();
    ASSERT_EQ(TFormDBSelWallMaterial::Existing(), &chooser);
    tree->ClearSelection();
    EXPECT_EQ(panel->Node(), nullptr);
    EXPECT_TRUE(panel->Pages->isHidden());
    EXPECT_TRUE(chooser.isHidden());
}

TEST_F(NodePanel, OffAndOnKeepTheNodeAndTheLastTab)
{
    CRootNode *both = Group({Shelf(), Decor()});
    panel->SetActive(true);
    panel->SetNode(Info(both), false);
    panel->Pages->setCurrentIndex(panel->Pages->indexOf(panel->FrameMatEdge1));
    EXPECT_TRUE(panel->FrameMatEdge1->IsShown());
    EXPECT_FALSE(panel->FrameMatTexture1->IsShown());
    ASSERT_FALSE(panel->FrameMatEdge1->Shown().empty());

    panel->SetActive(false);
    EXPECT_FALSE(panel->FrameMatEdge1->IsShown());
    EXPECT_EQ(panel->Node(), Info(both));
    // Selected while off: kept, shown when on again.
    panel->SetActive(true);
    EXPECT_EQ(Current(), QStringLiteral("Кромка"));
    EXPECT_TRUE(panel->FrameMatEdge1->IsShown());
    EXPECT_EQ(panel->FrameMatEdge1->Shown().size(), 4u);

    // The last tab is not there for another node: the first visible one comes up.
    CDataNode *vase = Decor(5);
    panel->SetNode(Info(vase), false);
    EXPECT_EQ(Current(), QStringLiteral("Общее"));
}

TEST_F(NodePanel, TheEdgePageEmptiesItsGridForANodeWithoutEdges)
{
    CDataNode *shelf = Shelf();
    CRootNode *group = Group({shelf});
    panel->SetActive(true);
    panel->SetNode(Info(group), false);
    panel->Pages->setCurrentIndex(panel->Pages->indexOf(panel->FrameMatEdge1));
    ASSERT_EQ(panel->FrameMatEdge1->sgEdges->rowCount(), 4);
    panel->FrameMatEdge1->cbIsGrouping->setChecked(true);
    EXPECT_EQ(panel->FrameMatEdge1->sgEdges->rowCount(), 1);
    EXPECT_EQ(panel->FrameMatEdge1->sgEdges->item(0, 3)->text(), QStringLiteral("4"));
    // The same page for a node whose panel has lost its edge slots: no rows of the last node.
    Obj *mesh = Info(shelf)->InfoObjs.front()->GetObj();
    ASSERT_NE(mesh, nullptr);
    mesh->materials.SetCount(1);
    panel->RefreshTabs();
    EXPECT_EQ(panel->FrameMatEdge1->sgEdges->rowCount(), 0);
    EXPECT_TRUE(panel->FrameMatEdge1->Shown().empty());
}

TEST_F(NodePanel, ADeleteIsForwardedOnlyForTheShownTree)
{
    CDataNode *shelf = Shelf();
    int asked = 0;
    panel->OnDelete.push_back([&](CFurnitureTree *) {
        ++asked;
        return true;
    });
    CFurnitureTree other(&engine);
    EXPECT_FALSE(panel->OnDeleteRequest(scene.get()));  // off
    panel->SetActive(true);
    EXPECT_FALSE(panel->OnDeleteRequest(scene.get()));  // no node
    panel->SetNode(Info(shelf), false);
    EXPECT_FALSE(panel->OnDeleteRequest(&other));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(panel->OnDeleteRequest(scene.get()));
    EXPECT_EQ(asked, 1);
}

TEST_F(NodePanel, ANodeTypeChangeRebuildsTheTabsAndAGoneNodeIsLeft)
{
    CDataNode *vase = Decor();
    panel->SetActive(true);
    panel->SetNode(Info(vase), false);
    ASSERT_EQ(Tabs(), (QStringList{"Общее", "Текстуры", "Сегменты", "Варианты", "Анимация"}));
    Info(vase)->SetType(TInfoFurnitureNode::TypeElement);
    EXPECT_EQ(Tabs(), (QStringList{"Общее", "Текстуры", "Сегменты", "Варианты", "Анимация"}));  // an element has textures too
    Info(vase)->SetType(TInfoFurnitureNode::TypePanel);
    EXPECT_FALSE(Tabs().contains(QStringLiteral("Текстуры")));
    EXPECT_TRUE(Tabs().contains(QStringLiteral("Общее")));
    scene->DeleteNode(vase);
    EXPECT_EQ(panel->Node(), nullptr);
}

// Two panels, as two main windows hold them: each shows its own node and hears its node's type
// change, also after the other panel has gone.
TEST_F(NodePanel, ASecondPanelFollowsItsOwnNodeAlsoAfterTheFirstHasGone)
{
    CDataNode *shelf = Shelf(), *vase = Decor();
    auto other = std::make_unique<TFrameNodeMaterials>();
    other->SetTree(tree);
    panel->SetActive(true);
    other->SetActive(true);
    panel->SetNode(Info(shelf), false);
    other->SetNode(Info(vase), false);
    const QStringList shelfTabs = Tabs();
    ASSERT_TRUE(TabsOf(*other).contains(QStringLiteral("Текстуры")));
    ASSERT_FALSE(shelfTabs.contains(QStringLiteral("Текстуры")));

    Info(vase)->SetType(TInfoFurnitureNode::TypePanel);
    EXPECT_FALSE(TabsOf(*other).contains(QStringLiteral("Текстуры")));
    EXPECT_EQ(panel->Node(), Info(shelf));
    EXPECT_EQ(Tabs(), shelfTabs);

    panel.reset();
    Info(vase)->SetType(TInfoFurnitureNode::TypeDecor);
    EXPECT_TRUE(TabsOf(*other).contains(QStringLiteral("Текстуры")));
    scene->DeleteNode(vase);
    EXPECT_EQ(other->Node(), nullptr);
}

namespace test_node_panel {
TEST_F(NodePanel, ALeftRootNodeTakesTheViewsRegimeAndAChildKeepsItsOwn)
{
    CDataNode *shelf = Shelf(0), *other = Shelf(2);
    CRootNode *group = Group({Shelf(4), Shelf(6)});
    ASSERT_FALSE(Info(group)->Children().empty());
    TInfoFurnitureNode *child = Info(group)->Children()[0];
    int32_t view = 3;
    panel->ViewRegime = [&view](TInfoFurnitureNode *) { return std::optional<int32_t>(view); };
    panel->SetActive(true);
    panel->SetNode(Info(shelf), false);
    EXPECT_EQ(Info(shelf)->GetRegime(), 0);
    // Shown again: not left.
    panel->SetNode(Info(shelf), false);
    EXPECT_EQ(Info(shelf)->GetRegime(), 0);
    panel->SetNode(Info(other), false);
    EXPECT_EQ(Info(shelf)->GetRegime(), 3);
    EXPECT_EQ(Info(other)->GetRegime(), 0);
    // A child left: no regime is touched (its root's stays as it was).
    Info(group)->SetRegime(1);
    view = 5;
    panel->SetNode(child, false);
    EXPECT_EQ(Info(other)->GetRegime(), 5);
    panel->SetNode(nullptr, false);
    EXPECT_EQ(Info(group)->GetRegime(), 1);
    // No regime to give: the node keeps its own.
    panel->SetNode(Info(shelf), false);
    panel->ViewRegime = [](TInfoFurnitureNode *) { return std::optional<int32_t>(); };
    panel->SetNode(nullptr, false);
    EXPECT_EQ(Info(shelf)->GetRegime(), 3);
}
}

namespace test_node_panel {

// "Трансформация" is never offered by a node; its finish button goes back to "Общее".
TEST_F(NodePanel, TheTransformPageFinishesBackToTheSummary)
{
    CDataNode *shelf = Shelf();
    panel->SetActive(true);
    panel->SetNode(Info(shelf), false);
    panel->RefreshTabs();
    EXPECT_FALSE(Tabs().contains(QStringLiteral("Трансформация")));
    panel->Pages->setCurrentWidget(panel->FrameMatEdge1);
    panel->FrameFurnitTransform1->Page->Button1->click();
    EXPECT_EQ(Current(), QStringLiteral("Общее"));
    EXPECT_TRUE(panel->FrameMatSummary1->IsShown());
    EXPECT_FALSE(panel->FrameMatEdge1->IsShown());
}

}

// The summary's design-regime and cost controls stay hidden through a refresh; the panel kind's
// name goes into the name field, and Enter there leaves the node's name as it is.
TEST_F(NodePanel, TheSummaryKeepsItsHiddenControlsAndChangesNoName)
{
    CDataNode *shelf = Shelf();
    panel->SetActive(true);
    TFrameMatSummary *s = panel->FrameMatSummary1;
    s->PanelKinds = [] { return std::vector<std::pair<int32_t, QString>>{{0, QStringLiteral("Полка")}}; };
    panel->SetNode(Info(shelf), false);
    for (QWidget *w : std::initializer_list<QWidget *>{s->plRegime, s->gbCost, s->sbReplaceBase, s->sbRotateBase})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(s->rbCostDB->isChecked());
    EXPECT_FALSE(s->feCost->isEnabled());
    EXPECT_FALSE(s->rbCostAuto->isEnabled());
    EXPECT_GE(s->sbReplace->minimumWidth(), 50);
    const QString name = Info(shelf)->GetName();
    s->cbTypesPanel->setCurrentIndex(0);
    s->PutWordSB->click();
    EXPECT_EQ(s->edName->text(), QStringLiteral("Полка"));
    QTest::keyClick(s->edName, Qt::Key_Return);
    EXPECT_EQ(Info(shelf)->GetName(), name);
}

// The summary page shows a name given to its node elsewhere (the tree frame's edit, an undo), also
// for a node of another document's tree shown after one of the panel's own tree.
TEST_F(NodePanel, TheSummaryShowsANameGivenElsewhereInTheShownNodesTree)
{
    CDataNode *shelf = Shelf();
    panel->SetActive(true);
    TFrameMatSummary *s = panel->FrameMatSummary1;
    panel->SetNode(Info(shelf), false);
    Info(shelf)->SetName(QStringLiteral("Полка верхняя"));
    EXPECT_EQ(s->edName->text(), QStringLiteral("Полка верхняя"));

    CFurnitureTree second(&engine);
    TInfoFurnitureTree *secondInfo = InfoFurniture::CreateInfoTree(&second);
    ASSERT_NE(secondInfo, nullptr);
    InfoAnalysis::ConnectPanelAnalysis(*secondInfo);
    TInfoFurnitureNode *there = Info(BoardIn(second, Extrude(RectCap(0.6f, 0.4f), T)));
    panel->SetNode(there, false);
    ASSERT_EQ(s->Node(), there);
    there->SetName(QStringLiteral("Стенка"));
    EXPECT_EQ(s->edName->text(), QStringLiteral("Стенка"));
    panel->SetNode(nullptr, false);
}

// The list pages keep the form's unused buttons hidden, and their previews as wide as they are
// high less the strip below the picture.
TEST_F(NodePanel, TheListPagesHideTheirUnusedButtonsAndKeepTheirPreviewsSquare)
{
    TFrameMatPlate *plate = panel->FrameMatPlate1;
    TFrameMatEdge *edge = panel->FrameMatEdge1;
    TFrameMatTexture *texture = panel->FrameMatTexture1;
    struct Hidden {
        QWidget *widget;
        const char *text, *hint;
    };
    const Hidden hidden[] = {
        {plate->btnChange, "Заменить на    ...", ""},
        {plate->SpeedButton1, "", "Поворот текстуры на панели \nна 45 гр. по часовой стрелке"},
        {edge->btnChange, "Заменить на    ...", ""},
        {edge->Panel3, "", ""},
    };
    for (const Hidden &h : hidden) {
        EXPECT_TRUE(h.widget->isHidden()) << h.widget->objectName().toStdString();
        if (auto *b = qobject_cast<QAbstractButton *>(h.widget)) { EXPECT_EQ(b->text(), QString::fromUtf8(h.text)); }
        EXPECT_EQ(h.widget->toolTip(), QString::fromUtf8(h.hint));
    }
    // The panel's texture page is the one the process holds; later ones are not.
    EXPECT_EQ(TFrameMatTexture::FrameMatTexture(), texture);
    {
        TFrameMatTexture later;
        EXPECT_EQ(TFrameMatTexture::FrameMatTexture(), texture);
    }
    EXPECT_EQ(edge->SpeedButton1->parentWidget(), edge->Panel3);
    EXPECT_EQ(edge->SpeedButton1->toolTip(), QStringLiteral("Удалить кромку на стыках"));
    EXPECT_FALSE(texture->btnChange->isHidden());
    EXPECT_EQ(texture->btnChange->parentWidget(), texture->PanelPreview);

    // Shown on their own, each at the size its page's layout gives it and at two heights more.
    panel.reset();
    EXPECT_EQ(TFrameMatTexture::FrameMatTexture(), nullptr);
    TFrameMatPlate shownPlate;
    TFrameMatEdge shownEdge;
    TFrameMatTexture shownTexture;
    const std::pair<QWidget *, std::function<int()>> previews[] = {
        {shownPlate.PanelPreview, [] { return 23; }},
        {shownEdge.PanelPreview, [] { return 23; }},
        {shownTexture.PanelPreview, [&shownTexture] { return shownTexture.btnChange->sizeHint().height(); }},
    };
    EXPECT_EQ(TFrameMatTexture::FrameMatTexture(), &shownTexture);
    for (const auto &[preview, less] : previews) {
        QWidget *frame = preview->window();
        frame->resize(900, 400);
        frame->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(preview->width(), std::min(preview->height() - less(), 240)) << frame->objectName().toStdString();
        // The picture stays square; a tall panel stops at 240 pixels.
        for (int height : {200, 300}) {
            preview->resize(preview->width(), height);
            EXPECT_EQ(preview->width(), std::min(height - less(), 240)) << height;
            const QLabel *picture = preview->findChild<QLabel *>(QStringLiteral("ImagePreview"));
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->size(), QSize(preview->width(), preview->width()));
        }
        frame->hide();
    }
}

// The panel's own handlers by name, the keys it hands to the cabinet page, the empty panel's
// picture, and the summary's panel-kind page.
TEST_F(NodePanel, TheFormsHandlersCloseToggleAndFinishTheCabinet)
{
    CDataNode *shelf = Shelf();
    panel->SetActive(true);
    panel->SetNode(nullptr, false);
    EXPECT_EQ(panel->Image1->parentWidget(), panel->Panel1);
    EXPECT_FALSE(panel->Image1->pixmap().isNull());
    EXPECT_EQ(panel->Panel1->parentWidget(), panel->PanelMat);
    EXPECT_EQ(panel->Pages->parentWidget(), panel->PanelMat);

    panel->SetNode(Info(shelf), false);
    EXPECT_FALSE(panel->KeyPress('a'));
    EXPECT_FALSE(panel->KeyUp(Qt::Key_A, 0));
    TFrameMatSummary *s = panel->FrameMatSummary1;
    EXPECT_EQ(s->Pages->currentWidget(), s->TabPanel);
    EXPECT_EQ(s->cbTypesPanel->parentWidget(), s->TabPanel);
    s->cbTypesPanel->setCurrentIndex(1);
    s->PutWordSBClick();
    EXPECT_EQ(s->edName->text(), QStringLiteral("Полка"));
    const QString name = Info(shelf)->GetName();
    s->edNameKeyPress(Qt::Key_Return);
    panel->FrameMatSummary1rbPanelClick();
    EXPECT_EQ(Info(shelf)->GetName(), name);

    // "Закончить редактирование" brings "Общее" back.
    panel->Pages->setCurrentIndex(panel->Pages->indexOf(panel->FrameMatEdge1));
    panel->FrameMatCupboard1Label6Click();
    EXPECT_EQ(Current(), QStringLiteral("Общее"));
    panel->FrameMatPlate1btnChangeClick(); // the hidden button: nothing

    std::vector<bool> onTop;
    panel->OnStayOnTop = [&onTop](bool on) { onTop.push_back(on); };
    panel->StayOnTopBtnClick();
    panel->StayOnTopBtnClick();
    EXPECT_EQ(onTop, (std::vector<bool>{false, true}));

    int closed = 0;
    panel->OnClosed = [&closed] { ++closed; };
    panel->closeBtnClick();
    EXPECT_FALSE(panel->IsActive());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(panel->Node(), Info(shelf));
}

// The page list's pop-up menu: its entries in order ("Варианты" and "Ящики" not shown), the
// whole entry hidden by a node change.
TEST_F(NodePanel, ThePageMenuListsThePagesAndHidesOnANodeChange)
{
    QStringList shown;
    for (QAction *a : panel->miParametrs->actions())
        if (a->isVisible()) shown << a->text();
    EXPECT_EQ(shown, (QStringList{"Общее", "Шкаф", "Текстуры", "Материалы", "Кромка", "Стыки", "Фурнитура", "Трансформация"}));
    EXPECT_EQ(panel->miParametrs->actions().size(), 10);
    panel->SetActive(true);
    panel->miParametrs->menuAction()->setVisible(true);
    panel->SetNode(Info(Shelf()), false);
    EXPECT_FALSE(panel->miParametrs->menuAction()->isVisible());
    panel->miParametrs->menuAction()->setVisible(true);
    panel->SetNode(nullptr, false);
    EXPECT_FALSE(panel->miParametrs->menuAction()->isVisible());
}

#include <QApplication>

namespace test_node_panel_resize {

// A resize lays the empty panel over the whole frame and keeps the stay-on-top button 30
// pixels from the right edge, at every width.
TEST_F(NodePanel, AResizeLaysTheEmptyPanelOverTheFrameAndTheButtonByTheRightEdge)
{
    panel->SetActive(true);
    panel->SetNode(nullptr, false);
    panel->show();
    for (const QSize size : {QSize(300, 200), QSize(640, 480), QSize(180, 120)}) {
        panel->resize(size);
        QApplication::processEvents();
        EXPECT_EQ(panel->Panel1->geometry(), QRect(QPoint(0, 0), size)) << size.width();
        EXPECT_EQ(panel->StayOnTopBtn->x(), size.width() - panel->StayOnTopBtn->width() - 30) << size.width();
        EXPECT_GT(panel->StayOnTopBtn->width(), 0);
    }
    // Called by itself it does the same.
    panel->StayOnTopBtn->move(0, 0);
    panel->Panel1->setGeometry(5, 5, 10, 10);
    panel->FrameResize();
    EXPECT_EQ(panel->Panel1->geometry(), QRect(QPoint(0, 0), QSize(180, 120)));
    EXPECT_EQ(panel->StayOnTopBtn->x(), 180 - panel->StayOnTopBtn->width() - 30);
    panel->hide();
}

}
