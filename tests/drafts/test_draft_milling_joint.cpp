// The milling of an analysed joint: an upright standing on a shelf, the joint milled 4 mm wide
// and 8 mm deep, gives one channel in the shelf's top along the upright's end.
#include "BoardMeshes.h"
#include "PanelFixture.h"

#include "drafts/DraftMilling.h"
#include "infotree/InfoJoint.h"

#include <cmath>
#include <gtest/gtest.h>

namespace test_draft_milling_joint {

class MillingJointFixture : public PanelFixture {};

TEST_F(MillingJointFixture, AMilledJointGivesOneChannelInTheFacePanelAlongTheEdge)
{
    CDataNode *shelf = Board(Extrude(RectCap(0.6f, 0.4f), T), QStringLiteral("shelf"));
    TCap cap;
    cap.Points = {{0, 0}, {T, 0}, {T, 0.4f}, {0, 0.4f}};
    cap.Triangles = {{0, 1, 2}, {0, 2, 3}};
    cap.Loops = {{0, 1, 2, 3}};
    shkaf upright = Extrude(cap, 0.3f, false, 0.2f, 0, 0);
    for (ObjVertex &v : upright.parts[0].vertices) {
        const float y = v.y, z = v.z;
        v.z = T + y;
        v.y = 0.35f - z;
    }
    CDataNode *up = Board(upright, QStringLiteral("upright"));
    CRootNode *group = Group({shelf, up});
    std::vector<TInfoFurnitureNode *> roots{Info(group)};
    InfoJoints::AnalyseJoints(roots);
    ASSERT_EQ(tree->Joints.size(), 1u);
    // Not milled: nothing.
    EXPECT_TRUE(Drafts::MillingsOf(group).empty());
    TInfoJoint::TDataCutter &cut = tree->Joints.front()->FDataCutter;
    cut.FIsCutter = true;
    cut.FDepth = 0.008;
    cut.FWidth = 0.004;
    const std::vector<Drafts::TMillingChannel> channels = Drafts::MillingsOf(group);
    ASSERT_EQ(channels.size(), 1u);
    const Drafts::TMillingChannel &c = channels.front();
    // From the shelf's top 8 mm down, through the shelf from side to side, 4 mm across.
    for (int i = 0; i < 8; ++i) {
        const bool top = i == 0 || i == 1 || i == 6 || i == 7;
        EXPECT_NEAR(c[size_t(i)].z, top ? T : T - 0.008f, 1e-5) << i;
        EXPECT_NEAR(c[size_t(i)].y, i % 2 == 0 ? c[0].y : c[1].y, 1e-5) << i;
    }
    EXPECT_NEAR(std::fabs(c[1].y - c[0].y), 0.4, 1e-5);
    EXPECT_NEAR(std::fabs(c[0].x - c[4].x), 0.004, 1e-5);
    EXPECT_GE(std::min(c[0].x, c[4].x), 0.2f - 0.0021f);
    EXPECT_LE(std::max(c[0].x, c[4].x), 0.2f + T + 0.0021f);
    // The upright alone holds no face of the joint.
    EXPECT_TRUE(Drafts::MillingsOf(up).empty());
    EXPECT_EQ(Drafts::MillingsOf(shelf).size(), 1u);
}

}
