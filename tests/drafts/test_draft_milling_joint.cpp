// The milling of an analysed joint: an upright standing on a shelf, the joint milled 4 mm wide
// and 8 mm deep, gives one channel in the shelf's top along the upright's end.
#include "MilledJointFixture.h"

#include "drafts/DraftMilling.h"

#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"

#include <cmath>
#include <functional>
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

// The kept grooves follow every edit made after a showing: the next showing gets what the
// joints give then, not what they gave before.
TEST_F(MillingJointFixture, KeptGroovesFollowAnEditMadeAfterTheLastShowing)
{
    const auto flat = [](const std::vector<Drafts::TMillingChannel> &channels) {
        std::vector<float> out;
        for (const Drafts::TMillingChannel &c : channels)
            for (const D3DVECTOR &p : c) out.insert(out.end(), {p.x, p.y, p.z});
        return out;
    };
    // The kept objects placed by a matrix, as the channels they were made of.
    const auto placedFlat = [](const std::vector<shkaf> &objects) {
        std::vector<float> out;
        for (const shkaf &o : objects)
            for (const ObjVertex &v : o.parts.at(0).vertices) out.insert(out.end(), {v.x, v.y, v.z});
        return out;
    };
    const auto placed = [](std::vector<Drafts::TMillingChannel> channels, const D3DMATRIX &m) {
        for (Drafts::TMillingChannel &c : channels)
            for (D3DVECTOR &p : c) TransformPoint(p, p, m);
        return channels;
    };
    D3DMATRIX shift = IdentityMatrix(), other = IdentityMatrix();
    shift._41 = 1, shift._42 = -0.5f;
    other._43 = 0.25f;
    const auto cutter = [this]() -> TInfoJoint::TDataCutter & { return tree->Joints.front()->FDataCutter; };
    const auto moveUpright = [this](float dx) {
        CFurnitureAbout *about = Upright->GetAbout();
        about->m_vPosition.x += dx;
        about->UpdateMatrix();
        scene->ApplyAllMatrices();
    };
    // The upright's own vertices moved (its place kept), its figures and the joints analysed
    // again and milled as before.
    const auto reshapeUpright = [this] {
        auto &vertices = Upright->GetData()->pData->parts[0].vertices;
        for (size_t i = 0; i < vertices.size(); ++i) {
            ObjVertex v = vertices[i];
            v.x += 0.1f;
            vertices[i] = v;
        }
        Info(Upright)->Analyse(false);
        std::vector<TInfoFurnitureNode *> roots{Info(Joined)};
        InfoJoints::AnalyseJoints(roots);
        if (tree->Joints.size() == 1) MillJoint();
    };
    const struct {
        const char *Edit;
        std::function<void()> Apply;
    } edits[] = {
        {"deeper", [&] { cutter().FDepth = 0.012; }},
        {"wider", [&] { cutter().FWidth = 0.006; }},
        {"a rabbet", [&] { cutter().FIsQuarter = true; }},
        {"milling off", [&] { cutter().FIsCutter = false; }},
        {"upright moved", [&] { moveUpright(0.1f); }},
        {"upright reshaped", reshapeUpright},
    };
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.Edit);
        scene.reset();
        tree = nullptr;
        InfoFurniture::EnableInfoTrees();
        scene = std::make_unique<CFurnitureTree>(&engine);
        tree = InfoFurniture::CreateInfoTree(scene.get());
        InfoAnalysis::ConnectPanelAnalysis(*tree);
        ASSERT_TRUE(BuildJoint());
        MillJoint();
        Drafts::TMillingCache kept;
        const std::vector<float> before = flat(kept.Of(Joined));
        ASSERT_EQ(before, flat(Drafts::MillingsOf(Joined)));
        EXPECT_EQ(placedFlat(kept.PlacedOf(Joined, shift)), flat(placed(Drafts::MillingsOf(Joined), shift)));
        // Shown again unchanged: the same grooves.
        EXPECT_EQ(flat(kept.Of(Joined)), before);
        EXPECT_EQ(placedFlat(kept.PlacedOf(Joined, other)), flat(placed(Drafts::MillingsOf(Joined), other))) << "placed anew";
        edit.Apply();
        const std::vector<float> now = flat(Drafts::MillingsOf(Joined));
        ASSERT_NE(now, before) << "the edit changes the grooves";
        EXPECT_EQ(placedFlat(kept.PlacedOf(Joined, other)), flat(placed(Drafts::MillingsOf(Joined), other)));
        EXPECT_EQ(flat(kept.Of(Joined)), now);
    }
}

// The information tree counts what can change joints from within: a node's figures analysed
// again, a joint made and bound, joints gone.
TEST_F(MillingJointFixture, TheTreeCountsAnalysesAndJointsMadeAndGone)
{
    ASSERT_TRUE(BuildJoint());
    uint64_t last = tree->JointsChange();
    const auto counted = [&] {
        const bool more = tree->JointsChange() > last;
        last = tree->JointsChange();
        return more;
    };
    Info(Upright)->Analyse(false);
    EXPECT_TRUE(counted()) << "figures analysed";
    std::vector<TInfoFurnitureNode *> roots{Info(Joined)};
    InfoJoints::AnalyseJoints(roots);
    EXPECT_TRUE(counted()) << "joints analysed";
    tree->ClearJoints();
    EXPECT_TRUE(counted()) << "joints gone";
    Drafts::MillingsOf(Joined);
    EXPECT_FALSE(counted()) << "reading the grooves";
}

}
