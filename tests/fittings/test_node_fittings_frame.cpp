// The node fittings page over handles and dowels of a real cabinet.
#include "FittingsFixture.h"

#include "fittings/ui/BuckleFittingFrame.h"
#include "fittings/ui/FacialFittingFrame.h"
#include "fittings/ui/NodeFittingsFrame.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QTableWidget>

namespace test_node_fittings_frame {

// Puts handles on one face of a cabinet's left panel and checks what the frame lists, how it
// groups the rows and where the selection lands after a deletion. SetUp must build the cabinet
// before it collects the faces, because AddHandle places every handle on the first figure of the
// first face. The tests add their fittings first, then call ShowNode to fill the grid, and drive
// the frame through its click handlers.
class NodeFittings : public FittingsFixture {
protected:
    void SetUp() override
    {
        FittingsFixture::SetUp();
        BuildCabinet();
        Handle = AddFitting(QStringLiteral("Ручка"), 1, 0);
        Info(Left)->CollectPlanes(Faces, 0x1, true);
    }
    TMasterFurniture *AddHandle(int32_t placement = 3)
    {
        auto *m = new TMasterFurniture(tree, Handle, Faces.at(0)->FFigures.at(0).get());
        m->FPlacement = placement;
        return m;
    }
    Catalogue::TDBRowFurniture *Handle = nullptr;
    std::vector<TInfoPlane *> Faces;
    Fittings::TFrameMatFurniture Frame;
};

TEST_F(NodeFittings, APanelWithOnlyFasteningFittingsShowsNothing)
{
    auto *dowel = AddFitting(QStringLiteral("Шкант"), 0, 0);
    // The dowel stands on the joint of the bottom panel, so that panel does carry a fitting, just
    // not one this page lists.
    new TMasterFurniture(tree, dowel, BottomJoint());
    EXPECT_FALSE(Frame.ShowNode(Info(Bottom)));
    EXPECT_FALSE(Fittings::TFrameMatFurniture::AppliesTo(Info(Bottom)));
    EXPECT_FALSE(Frame.ShowNode(nullptr));
    EXPECT_EQ(Frame.sgFurnitures->rowCount(), 0);
}

TEST_F(NodeFittings, GroupsKeepNamesAndPlacementsApartAndSumTheirQuantities)
{
    AddHandle(3);
    AddHandle(3);
    AddHandle(6);
    ASSERT_TRUE(Frame.ShowNode(Info(Left)));
    EXPECT_TRUE(Fittings::TFrameMatFurniture::AppliesTo(Info(Left)));
    EXPECT_EQ(Frame.sgFurnitures->rowCount(), 3);
    // Placements 3, 3 and 6 make the groups {3, 3} and {6}, even while the ungrouped grid still
    // has a row per handle.
    ASSERT_EQ(Frame.Groups().size(), 2u);
    EXPECT_EQ(Frame.Groups()[0].size(), 2u);
    Frame.chIsGroup->setChecked(true);
    // setChecked() emits no clicked() signal, so the handler is called directly.
    Frame.chIsGroupClick();
    ASSERT_EQ(Frame.sgFurnitures->rowCount(), 2);
    EXPECT_EQ(Frame.sgFurnitures->item(0, 1)->text(), QStringLiteral("Лиц."));
    const double each = Frame.Groups()[0][0]->GetParameter();
    EXPECT_EQ(Frame.sgFurnitures->item(0, 2)->text(), QString::number(2 * each, 'g', 15));
    // The group goes to the facial frame whole.
    EXPECT_EQ(Frame.Pages->currentWidget(), Frame.tcFacial);
    EXPECT_EQ(Frame.FrameMatFurnitureFacial1->FFittings.size(), 2u);
}

TEST_F(NodeFittings, DeletingARowMovesTheSelectionUpButNotAboveTheFirst)
{
    for (int i = 0; i < 3; ++i) AddHandle();
    ASSERT_TRUE(Frame.ShowNode(Info(Left)));
    struct TCase {
        int Row, After;
    } cases[] = {{2, 1}, {0, 0}};
    // The cases share one frame: deleting row 2 of three selects row 1, then deleting row 0 of the
    // remaining two stays at 0.
    for (const TCase &c : cases) {
        Frame.sgFurnitures->setCurrentCell(c.Row, 0);
        Frame.sgFurnituresClick();
        ASSERT_EQ(Frame.FrameMatFurnitureFacial1->FFittings.size(), 1u);
        Frame.FrameMatFurnitureFacial1->btnDeleteClick();
        EXPECT_EQ(Frame.sgFurnitures->currentRow(), c.After) << c.Row;
    }
    EXPECT_EQ(Frame.Fittings().size(), 1u);
    EXPECT_EQ(Frame.sgFurnitures->rowCount(), 1);
}

}
