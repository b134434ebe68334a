// The fittings page as the panel's "Фурнитура": a panel carrying a facial fitting shows the tab
// only after the panel refreshes its tabs, never on a plain selection.
#include "FittingsFixture.h"

#include "fittings/ui/NodeFittingsFrame.h"
#include "nodeframes/ui/FrameFittingsTab.h"
#include "nodeframes/ui/FrameNodeMaterials.h"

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
