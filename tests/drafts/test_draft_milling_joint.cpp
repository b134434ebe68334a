// The milling of an analysed joint: an upright standing on a shelf, the joint milled 4 mm wide
// and 8 mm deep, gives one channel in the shelf's top along the upright's end.
#include "MilledJointFixture.h"

#include "drafts/DraftMilling.h"

#include <cmath>
#include <gtest/gtest.h>

namespace test_draft_milling_joint {

class MillingJointFixture : public MilledJointFixture {};

TEST_F(MillingJointFixture, AMilledJointGivesOneChannelInTheFacePanelAlongTheEdge)
{
    ASSERT_TRUE(BuildJoint());
    CDataNode *shelf = Shelf, *up = Upright;
    CRootNode *group = Joined;
    // Not milled: nothing.
    EXPECT_TRUE(Drafts::MillingsOf(group).empty());
    MillJoint();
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
