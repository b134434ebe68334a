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
