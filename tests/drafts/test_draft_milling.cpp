// Milled grooves and rabbets: the channel of a joint in a 600 × 400 × 16 panel, its mesh, and
// the cases that give none.
#include "DraftFixture.h"

#include "drafts/DraftMilling.h"
#include "scene/Shkaf.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace Drafts;

namespace test_draft_milling {

// A panel x 0 to 0.6, y 0 to 0.4, z 0 to 0.016 whose figures are end rectangles across x at the
// given places (its two ends, and any others the test adds).
class TBoxPanel : public TMillingPanel {
public:
    std::vector<float> Ends{0, 0.6f};
    void Bounds(const D3DVECTOR &o, const D3DVECTOR &u, const D3DVECTOR &v, const D3DVECTOR &n, D3DVECTOR &min, D3DVECTOR &max) const override
    {
        min = {1e10f, 1e10f, 1e10f};
        max = {-1e10f, -1e10f, -1e10f};
        for (float x : {0.f, 0.6f})
            for (float y : {0.f, 0.4f})
                for (float z : {0.f, 0.016f}) {
                    const D3DVECTOR d{x - o.x, y - o.y, z - o.z};
                    const float f[3] = {d.x * u.x + d.y * u.y + d.z * u.z, d.x * v.x + d.y * v.y + d.z * v.z, d.x * n.x + d.y * n.y + d.z * n.z};
                    for (int i = 0; i < 3; ++i) {
                        (&min.x)[i] = std::min((&min.x)[i], f[i]);
                        (&max.x)[i] = std::max((&max.x)[i], f[i]);
                    }
                }
    }
    std::vector<int> Pick(const D3DVECTOR &p, const D3DVECTOR &d) const override
    {
        std::vector<std::pair<float, int>> hits;
        for (size_t i = 0; i < Ends.size(); ++i) {
            D3DVECTOR h;
            if (Intersect(int(i), p, d, h)) hits.push_back({std::fabs(h.x - p.x), int(i)});
        }
        std::sort(hits.begin(), hits.end());
        std::vector<int> out;
        for (const auto &h : hits) out.push_back(h.second);
        return out;
    }
    bool Intersect(int figure, const D3DVECTOR &p, const D3DVECTOR &d, D3DVECTOR &hit) const override
    {
        if (std::fabs(d.x) < 1e-9) return false;
        const float t = (Ends[size_t(figure)] - p.x) / d.x;
        hit = {p.x + t * d.x, p.y + t * d.y, p.z + t * d.z};
        return hit.y >= 0 && hit.y <= 0.4f && hit.z >= 0 && hit.z <= 0.016f;
    }
};

// A panel standing on the top face along x, at y; the milling 4 mm wide, 8 mm deep.
TMillingJoint Joint(float y, bool rabbet, double gap = 0)
{
    TMillingJoint j;
    // The joint's point lies the gap beyond the face along the edge panel's normal.
    j.P = {0, y, float(0.016 - gap)};
    j.U = {1, 0, 0};
    j.V = {0, 1, 0};
    j.N = {0, 0, -1};
    j.Gap = gap;
    j.Depth = 0.008;
    j.Width = 0.004;
    j.Rabbet = rabbet;
    return j;
}

TEST(DraftMilling, AGrooveIsAChannelOfTwoWallsAndAFloorInsideThePanel)
{
    TBoxPanel panel;
    TMillingChannel c;
    // The gap is taken back first: the channel starts on the face.
    ASSERT_TRUE(MillingGroove(Joint(0.2f, false, 0.001), panel, c));
    const float expected[8][3] = {{0, 0.202f, 0.016f}, {0.6f, 0.202f, 0.016f}, {0, 0.202f, 0.008f}, {0.6f, 0.202f, 0.008f},
                                  {0, 0.198f, 0.008f}, {0.6f, 0.198f, 0.008f}, {0, 0.198f, 0.016f}, {0.6f, 0.198f, 0.016f}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(c[size_t(i)].x, expected[i][0], 1e-6) << i;
        EXPECT_NEAR(c[size_t(i)].y, expected[i][1], 1e-6) << i;
        EXPECT_NEAR(c[size_t(i)].z, expected[i][2], 1e-6) << i;
    }
    const std::unique_ptr<shkaf> object = MillingObject(c);
    ASSERT_EQ(object->parts.size(), 1u);
    const Obj &part = object->parts[0];
    EXPECT_EQ(part.name, QStringLiteral("Фрезеровка"));
    EXPECT_EQ(part.VertexCount(), 8);
    ASSERT_EQ(part.FaceCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const ObjFace f = part.faces[size_t(i)];
        EXPECT_EQ(f.a, i);
        EXPECT_EQ(f.b, i + 1);
        EXPECT_EQ(f.c, i + 2);
        EXPECT_EQ(f.visibleAB, i % 2 == 0 ? 1 : 0) << i;
        EXPECT_EQ(f.visibleBC, i % 2 == 0 ? 0 : 1) << i;
        EXPECT_EQ(f.visibleCA, 1) << i;
    }
    // Near the far side: a groove is pushed back inside, a rabbet reaches the side.
    struct Case {
        bool rabbet;
        float low, high;
    } cases[] = {{false, 0.396f, 0.4f}, {true, 0.396f, 0.4f}};
    for (const Case &k : cases) {
        ASSERT_TRUE(MillingGroove(Joint(0.399f, k.rabbet), panel, c));
        EXPECT_NEAR(c[4].y, k.low, 1e-6) << k.rabbet;
        EXPECT_NEAR(c[0].y, k.high, 1e-6) << k.rabbet;
    }
    // A rabbet 10 mm in from the far side is as wide as that and half the width.
    ASSERT_TRUE(MillingGroove(Joint(0.39f, true), panel, c));
    EXPECT_NEAR(c[0].y - c[4].y, 0.012, 1e-6);
    EXPECT_NEAR(c[0].y, 0.4, 1e-6);
    // Near the near side the groove is pushed inside too.
    ASSERT_TRUE(MillingGroove(Joint(0.001f, false), panel, c));
    EXPECT_NEAR(c[4].y, 0, 1e-6);
}

TEST(DraftMilling, ALineThroughOneOrThreeFiguresGivesNoChannel)
{
    TMillingChannel c;
    for (const std::vector<float> &ends : {std::vector<float>{0}, std::vector<float>{0, 0.3f, 0.6f}, std::vector<float>{}}) {
        TBoxPanel panel;
        panel.Ends = ends;
        EXPECT_FALSE(MillingGroove(Joint(0.2f, false), panel, c)) << ends.size();
    }
}

TEST(DraftMilling, ANodeWithoutAnalysisHasNoMillingAndAChannelGoesInBlack)
{
    CFurnitureTree tree;
    CDataNode *box = tree.AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    EXPECT_TRUE(MillingsOf(box).empty());
    EXPECT_TRUE(MillingsOf(nullptr).empty());
    TBoxPanel panel;
    TMillingChannel c;
    ASSERT_TRUE(MillingGroove(Joint(0.2f, false), panel, c));
    D3DMATRIX shift = IdentityMatrix();
    shift._41 = 1;
    CFurnitureNode *node = InsertMilling(tree, c, shift);
    EXPECT_EQ(tree.Count(), 2);
    EXPECT_EQ(node->GetAbout()->m_Product.name, QStringLiteral("Фрезеровка"));
    EXPECT_EQ(node->GetAbout()->m_vColour.x, 0);
    EXPECT_NEAR(node->GetData()->pData->parts[0].vertices[1].x, 1.6, 1e-6);
}


TEST(DraftMilling, SeveralChannelsGoInPlacedAndBoundedAsOneByOne)
{
    TBoxPanel panel;
    std::vector<TMillingChannel> channels(2);
    ASSERT_TRUE(MillingGroove(Joint(0.1f, false), panel, channels[0]));
    ASSERT_TRUE(MillingGroove(Joint(0.3f, true), panel, channels[1]));
    D3DMATRIX shift = IdentityMatrix();
    shift._41 = 1, shift._42 = -0.5f;
    CFurnitureTree single, batch;
    for (CFurnitureTree *tree : {&single, &batch})
        tree->AddData(new CFurnitureBrush(std::move(*MakeBoxObject(0.2f, 0, 0, 0))));
    for (const TMillingChannel &c : channels) InsertMilling(single, c, shift);
    InsertMillings(batch, channels, shift);
    InsertMillings(batch, {}, shift);
    ASSERT_EQ(batch.Count(), single.Count());
    for (CFurnitureNode *a = single.GetFirst(), *b = batch.GetFirst(); a && b; a = a->GetNext(), b = b->GetNext()) {
        const CFurnitureAbout *x = a->GetAbout(), *y = b->GetAbout();
        EXPECT_EQ(y->m_Product.name, x->m_Product.name);
        EXPECT_EQ(std::memcmp(&y->m_mWorld, &x->m_mWorld, sizeof(D3DMATRIX)), 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ((&y->m_vMin.x)[k], (&x->m_vMin.x)[k]) << k;
            EXPECT_EQ((&y->m_vMax.x)[k], (&x->m_vMax.x)[k]) << k;
        }
        const auto &p = a->GetData()->pData->parts[0].vertices, &q = b->GetData()->pData->parts[0].vertices;
        ASSERT_EQ(q.size(), p.size());
        for (size_t v = 0; v < p.size(); ++v) EXPECT_EQ(q[v].x, p[v].x) << v;
    }
}

}
