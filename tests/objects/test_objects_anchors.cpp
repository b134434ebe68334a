// Anchorings: a product seated in a base's slot, and the anchored object following its base
// through moves and turns.
#include "ObjectsFixture.h"

#include "objects/Anchors.h"
#include "scene/FurnitureAbout.h"

using namespace Objects;

namespace {
D3DVECTOR WorldPoint(CFurnitureNode *n, const D3DVECTOR &p)
{
    D3DVECTOR v{};
    TransformPoint(v, p, n->GetAbout()->m_mWorld);
    return v;
}
}

class TObjectsAnchors : public TObjectsTest {
protected:
    void SetUp() override
    {
        TObjectsTest::SetUp();
        base = Product(QString::fromUtf8("Тумба"), "BASE", nullptr);
        base->SetModelStream(BoxStream(0, 0, 0, 0.6f, 0.85f, 0.56f), kModelFormatVersion);
        sink = Product(QString::fromUtf8("Мойка"), "SINK", nullptr);
        sink->SetModelStream(BoxStream(0, 0, 0, 0.5f, 0.2f, 0.4f), kModelFormatVersion);
        slot = db->DBTableAnchors->NewRow(nullptr);
        slot->Article = "BASE";
        slot->AnchorArticle = "SINK";
        slot->OX[0] = slot->OY[1] = slot->OZ[2] = 1;
        slot->X = 0.3, slot->Y = 0.85, slot->Z = 0.28;
        slot->IsModified = true;
        slot->Post();
    }
    TDBRowObjectProduct *base = nullptr, *sink = nullptr;
    TDBRowAnchor *slot = nullptr;
    CFurnitureTree tree;
};

TEST_F(TObjectsAnchors, SeatsTheProductInTheSlotAndFollowsMovesAndTurns)
{
    TAnchorsInfo anchors(&tree);
    ASSERT_EQ(InsertToScene(*base, &tree, 0), 0);
    CFurnitureNode *b = TopLevelNode(&tree, 0);
    // The slot's origin in the world: the middle of the base's top.
    const D3DVECTOR origin = WorldPoint(b, {0.3f, 0.85f, 0.28f});
    CFurnitureNode *s = anchors.InsertByAnchor(*sink, b, *slot, {});
    ASSERT_TRUE(s);
    const D3DVECTOR seat = WorldPoint(s, {0.25f, 0, 0.2f});
    EXPECT_NEAR(seat.x, origin.x, 1e-5);
    EXPECT_NEAR(seat.y, origin.y, 1e-5);
    EXPECT_NEAR(seat.z, origin.z, 1e-5);
    EXPECT_EQ(anchors.GetAnchorOf(s->GetKey()), b->GetKey());
    EXPECT_EQ(anchors.CollectAnchored(b->GetKey(), true), std::vector<int32_t>{s->GetKey()});

    // Moved and turned bases carry the sink along: the seat stays on the slot's origin.
    struct TStep {
        D3DVECTOR Move;
        float Turn;
    } steps[] = {{{1, 0, 0}, 0}, {{0, 0, -2}, 0}, {{0, 0, 0}, float(M_PI / 2)}, {{0.5f, 0, 0.5f}, 0.3f}};
    for (const TStep &step : steps) {
        D3DMATRIX turn, m;
        SetRotateYMatrix(turn, step.Turn);
        MultiplyMatrix(m, b->GetAbout()->m_mLocal, turn);
        m(3, 0) += step.Move.x;
        m(3, 2) += step.Move.z;
        tree.SetNodeMatrix(b, m);
        tree.ApplyMatrix(b, nullptr);
        anchors.FollowAnchor(b);
        const D3DVECTOR o = WorldPoint(b, {0.3f, 0.85f, 0.28f}), p = WorldPoint(s, {0.25f, 0, 0.2f});
        EXPECT_NEAR(p.x, o.x, 1e-4);
        EXPECT_NEAR(p.y, o.y, 1e-4);
        EXPECT_NEAR(p.z, o.z, 1e-4);
    }
    anchors.RemoveAnchorings(b->GetKey());
    EXPECT_EQ(anchors.GetAnchorOf(s->GetKey()), 0);
}
