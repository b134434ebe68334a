// The fittings page as the panel's "Фурнитура": a panel carrying a facial fitting shows the tab
// only after the panel refreshes its tabs, never on a plain selection.
#include "FittingsFixture.h"

#include "fittings/ui/NodeFittingsFrame.h"
#include "fittings/ui/FacialFittingFrame.h"
#include "nodeframes/ui/FrameFittingsTab.h"
#include "nodeframes/ui/FrameMatPlate.h"
#include "nodeframes/ui/FrameNodeMaterials.h"

#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace test_fittings_tab {

class FittingsTab : public FittingsFixture {
protected:
    bool TabShown(TFrameNodeMaterials &panel, const QString &caption)
    {
        for (int i = 0; i < panel.Pages->count(); ++i)
            if (panel.Pages->tabText(i) == caption) return panel.Pages->isTabVisible(i);
        return false;
    }
};

TEST_F(FittingsTab, TheFittingsTabShowsOnlyAfterARefresh)
{
    BuildCabinet();
    Catalogue::TDBRowFurniture *handle = AddFitting(QStringLiteral("Ручка"), 1, 0);
    std::vector<TInfoPlane *> faces;
    Info(Left)->CollectPlanes(faces, 0x1, true);
    new TMasterFurniture(tree, handle, faces.at(0)->FFigures.at(0).get());

    TFrameNodeMaterials panel;
    panel.SetTree(tree);
    panel.SetActive(true);
    panel.SetNode(Info(Left), false);
    EXPECT_FALSE(TabShown(panel, QStringLiteral("Фурнитура")));
    panel.RefreshTabs();
    EXPECT_TRUE(TabShown(panel, QStringLiteral("Фурнитура")));
    // Shown, the page lists the handle.
    panel.Pages->setCurrentWidget(panel.FrameMatFurniture1);
    EXPECT_EQ(panel.FrameMatFurniture1->Page->Fittings().size(), 1u);
    // A new selection hides it again; a panel without fittings never shows it.
    panel.SetNode(Info(Bottom), false);
    panel.RefreshTabs();
    EXPECT_FALSE(TabShown(panel, QStringLiteral("Фурнитура")));
    EXPECT_TRUE(TabShown(panel, QStringLiteral("Общее")));
    panel.SetTree(nullptr);
}

}

namespace test_fittings_tab {

TEST_F(FittingsTab, AFacialFittingIsMadeOnASinglePanelAsOneUndoStep)
{
    BuildCabinet();
    AddFitting(QStringLiteral("Ручка"), 1, 0);
    TFrameNodeMaterials panel;
    panel.SetTree(tree);
    panel.SetActive(true);
    panel.SetNode(Info(Left), false);
    panel.Pages->setCurrentWidget(panel.FrameMatPlate1);
    TFrameMatPlate &plates = *panel.FrameMatPlate1;
    // One panel, the node itself: the plate page offers its fitting page.
    ASSERT_FALSE(plates.Pages->tabBar()->isHidden());
    QStringList said;
    plates.ShowMessage = [&](const QString &text) { said << text; };

    // A fitting the catalogue does not hold: the message, and no step.
    plates.FrameMatFurnitureFacial1->SetFurnitureName(QStringLiteral("Нет такой"));
    const bool couldUndo = UndoRedo::CanUndo();
    plates.btnAddFurnitureClick();
    EXPECT_EQ(said, QStringList{QStringLiteral("Фурнитура Нет такой не найдена в базе ")});
    EXPECT_EQ(UndoRedo::CanUndo(), couldUndo);
    EXPECT_TRUE(TMasterFurniture::AttachedMasters().empty());

    // The handle: made, the fittings tab comes with the refresh; one undo takes it away.
    plates.FrameMatFurnitureFacial1->SetFurnitureName(QStringLiteral("Ручка"));
    plates.btnAddFurnitureClick();
    ASSERT_EQ(TMasterFurniture::AttachedMasters().size(), 1u);
    EXPECT_TRUE(TabShown(panel, QStringLiteral("Фурнитура")));
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Создание лицевой фурнитуры"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(TMasterFurniture::AttachedMasters().empty());
    panel.SetTree(nullptr);
}

}

#include "nodeframes/ui/FrameMatFigures.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace test_fittings_tab {

TEST_F(FittingsTab, TheSegmentsPagePlacesAFacialFittingOnTheChosenFigure)
{
    BuildCabinet();
    AddFitting(QStringLiteral("Ручка"), 1, 0);
    TFrameMatFigures page;
    page.SetActive(true);
    QStringList said;
    page.ShowMessage = [&](const QString &text) { said << text; };
    // Both further pages are laid out with the facial frame inside, and not offered.
    ASSERT_EQ(page.pcPages->count(), 2);
    EXPECT_FALSE(page.pcPages->isTabVisible(0));
    EXPECT_FALSE(page.pcPages->isTabVisible(1));
    EXPECT_EQ(page.btnAddFurniture->toolTip(), QStringLiteral("Добавить фурнитуру"));
    EXPECT_TRUE(page.FrameMatFurnitureFacial1->sbChangeCourse->isHidden());

    // No row: the button does nothing.
    page.btnAddFurnitureClick();
    EXPECT_TRUE(said.isEmpty());
    EXPECT_FALSE(UndoRedo::CanUndo());

    // Shown, the page lets the facial frame choose the catalogue's one facial fitting.
    ASSERT_TRUE(page.SetNode(Info(Left)));
    EXPECT_EQ(page.FrameMatFurnitureFacial1->GetFurnitureName(), QStringLiteral("Ручка"));
    page.sgSegments->setCurrentCell(1, 0);
    TInfoFigure *chosen = page.Figures().at(1);

    // A fitting the catalogue does not hold: the message, no step.
    page.FrameMatFurnitureFacial1->SetFurnitureName(QStringLiteral("Нет такой"));
    page.btnAddFurnitureClick();
    EXPECT_EQ(said, QStringList{QStringLiteral("Фурнитура Нет такой не найдена в базе ")});
    EXPECT_FALSE(UndoRedo::CanUndo());
    EXPECT_TRUE(TMasterFurniture::AttachedMasters().empty());

    // The handle: from the chosen figure, placed and offset as the frame says, one undo step.
    page.FrameMatFurnitureFacial1->SetFurnitureName(QStringLiteral("Ручка"));
    page.FrameMatFurnitureFacial1->cbTypePlace->setCurrentIndex(page.FrameMatFurnitureFacial1->cbTypePlace->findData(TMasterFurniture::PlaceFrontBack));
    page.FrameMatFurnitureFacial1->feMoveX->setValue(5);
    page.FrameMatFurnitureFacial1->sbBaseIsCenter->setChecked(true);
    page.btnAddFurnitureClick();
    ASSERT_EQ(TMasterFurniture::AttachedMasters().size(), 1u);
    TMasterFurniture *made = TMasterFurniture::AttachedMasters().front();
    ASSERT_EQ(made->FFigures.size(), 1u);
    EXPECT_EQ(made->FFigures.front()->Node(), chosen->Node()); // placed by the object, on its face
    EXPECT_EQ(made->FPlacement, TMasterFurniture::PlaceFrontBack);
    EXPECT_DOUBLE_EQ(made->FOffsetX, page.FrameMatFurnitureFacial1->GetOffsetX());
    EXPECT_TRUE(made->FBaseIsCenter);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Создание лицевой фурнитуры"));
    const int renders = engine.Renders;
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_TRUE(TMasterFurniture::AttachedMasters().empty());
    EXPECT_GT(engine.Renders, renders);
    EXPECT_FALSE(UndoRedo::CanUndo());
}

}

namespace test_fittings_tab {

// A release in a view goes through the panel to the fittings page, which selects the fitting
// under the mouse and leaves the release to the panel's other pages.
TEST_F(FittingsTab, AReleaseOverAFittingThroughThePanelSelectsItsRow)
{
    BuildCabinet();
    Catalogue::TDBRowFurniture *handle = AddFitting(QStringLiteral("Ручка"), 1, 0);
    std::vector<TInfoPlane *> faces;
    Info(Left)->CollectPlanes(faces, 0x1, true);
    new TMasterFurniture(tree, handle, faces.at(0)->FFigures.at(0).get());
    auto *second = new TMasterFurniture(tree, handle, faces.at(0)->FFigures.at(0).get());
    second->SetOffsetX(0.3);
    second->SetOffsetY(0.4);
    second->Rebind(false);

    TFrameNodeMaterials panel;
    panel.SetTree(tree);
    panel.SetActive(true);
    panel.SetNode(Info(Left), false);
    panel.RefreshTabs();
    panel.Pages->setCurrentWidget(panel.FrameMatFurniture1);
    panel.show();
    Fittings::TFrameMatFurniture &page = *panel.FrameMatFurniture1->Page;
    ASSERT_EQ(page.Fittings().size(), 2u);
    page.sgFurnitures->setCurrentCell(0, 0);
    page.sgFurnituresClick();
    const D3DVECTOR target = HoleInWorld(second);
    page.Unproject = [&](int, int, D3DVECTOR &origin, D3DVECTOR &direction) {
        origin = D3DVECTOR{target.x - 1, target.y, target.z};
        direction = D3DVECTOR{1, 0, 0};
        return true;
    };
    EXPECT_FALSE(panel.MouseUp(1, 0, 10, 10));
    ASSERT_GE(page.sgFurnitures->currentRow(), 0);
    EXPECT_EQ(page.Fittings()[static_cast<std::size_t>(page.sgFurnitures->currentRow())], second);
    EXPECT_EQ(page.FrameMatFurnitureFacial1->FFittings, std::vector<TMasterFurniture *>{second});
    panel.SetTree(nullptr);
}

}
