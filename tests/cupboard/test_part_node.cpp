/*
 * Checks how a part's outline, sizes and offsets become a node in the scene, and how long that
 * node lives. Board() fills in a part by hand, Update3D builds or refreshes its node, and
 * ExpectBox compares the part's corners with the box expected from offset and size. FNode is
 * usable after the first Update3D, or after GetNode has found a node by its stored key. Other
 * tests trim one part against another and free parts with and without their nodes.
 */
#include "CupboardTestUtil.h"
#include "PanelFixture.h"

#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "scene/FurnitureAbout.h"

#include <gtest/gtest.h>

namespace test_part_node {

class PartNode : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        SetMouseMode(0, 0);
        defaults.emplace(*scene);
        catalogue.Plates[QStringLiteral("Oak 18")] = 0.018;
        catalogue.Edges.push_back(QStringLiteral("ABS"));
        catalogue.Install(scene.get());
    }
    // A board lying in X-Y, the thickness along Z, at (x, y, z) of size (w, h, t).
    std::unique_ptr<TTestPart> Board(float x, float y, float z, float w, float h, float t)
    {
        auto part = std::make_unique<TTestPart>(nullptr, &sizes, tree);
        part->FSourceContour = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        // Normalizing overwrites sizes and offsets, so it has to come before the values set below.
        // The square is flat along Z, which makes FSize.Z the thickness.
        part->NormalizeContour(true);
        // The field is set directly because SetPresent would also broadcast and store the choice
        // in the class settings. Presence matters here: an absent part's thickness reads 0 and its
        // node is hidden.
        part->FPresent = true;
        part->FSize.X->SetAbsValue(w);
        part->FSize.Y->SetAbsValue(h);
        part->FSize.Z->SetAbsValue(t);
        part->FOffset.X->SetAbsValue(x);
        part->FOffset.Y->SetAbsValue(y);
        part->FOffset.Z->SetAbsValue(z);
        return part;
    }
    static void ExpectBox(TDependPanel &part, D3DVECTOR lo, D3DVECTOR hi)
    {
        D3DVECTOR a, b;
        part.GetLowerCorner(a);
        part.GetUpperCorner(b);
        EXPECT_NEAR(a.x, lo.x, 1e-4);
        EXPECT_NEAR(a.y, lo.y, 1e-4);
        EXPECT_NEAR(a.z, lo.z, 1e-4);
        EXPECT_NEAR(b.x, hi.x, 1e-4);
        EXPECT_NEAR(b.y, hi.y, 1e-4);
        EXPECT_NEAR(b.z, hi.z, 1e-4);
    }

    TGDimension3D sizes;
    std::optional<TTestCabinetDefaults> defaults;
    TTestCatalogue catalogue;
};

TEST_F(PartNode, NormalizedOutlines)
{
    auto part = std::make_unique<TTestPart>(nullptr, &sizes, tree);
    part->FSourceContour = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    part->NormalizeContour(true);
    EXPECT_EQ(part->FThickness, part->FSize.Z);
    EXPECT_DOUBLE_EQ(part->FSize.X->Value(), 1);
    part->FSourceContour = {{2, 3, 5}, {4, 3, 5}, {4, 4, 5}};
    part->FSize.X->SetAbsValue(0.3);
    // The outline's lowest corner (2, 3, 5) goes into the offsets and is taken off each point, so
    // (4, 4, 5) becomes (2, 1, 0). The X size of 0.3 is replaced by 1, not by the outline's width
    // of 2.
    part->NormalizeContour(true);
    ASSERT_EQ(part->FContour.size(), 3u);
    const D3DVECTOR expected[3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(part->FContour[k].x, expected[k].x);
        EXPECT_FLOAT_EQ(part->FContour[k].y, expected[k].y);
        EXPECT_FLOAT_EQ(part->FContour[k].z, expected[k].z);
    }
    EXPECT_DOUBLE_EQ(part->FSize.X->Value(), 1);
    EXPECT_DOUBLE_EQ(part->FSize.Y->Value(), 1);
    EXPECT_DOUBLE_EQ(part->FOffset.X->Value(), 2);
    EXPECT_DOUBLE_EQ(part->FOffset.Y->Value(), 3);
    EXPECT_DOUBLE_EQ(part->FOffset.Z->Value(), 5);
}

TEST_F(PartNode, NodeSpansOffsetToOffsetPlusSize)
{
    auto part = Board(0.1f, 0.2f, 0.3f, 0.8f, 0.5f, 0.016f);
    part->FPlateMaterial = QStringLiteral("Oak 18");
    part->FEdgeMaterial = QStringLiteral("ABS");
    part->Update3D(nullptr);
    ASSERT_NE(part->FNode, nullptr);
    EXPECT_EQ(part->FNode->GetType(), TInfoFurnitureNode::TypePanel);
    EXPECT_EQ(part->FNode->Settings.Owner, part.get());
    EXPECT_TRUE(part->FNode->IsVisible());
    // The catalogue brought its board thickness.
    EXPECT_NEAR(part->FSize.Z->Value(), 0.018, 1e-9);
    // The upper corner is offset plus size: 0.1 + 0.8 = 0.9 in X, and 0.3 + 0.018 = 0.318 in Z,
    // with the catalogue's 0.018 in place of the 0.016 given to Board().
    ExpectBox(*part, {0.1f, 0.2f, 0.3f}, {0.9f, 0.7f, 0.318f});
    EXPECT_EQ(part->FEdgeMaterial, QStringLiteral("ABS"));

    // Resized: the same node, scaled.
    TInfoFurnitureNode *node = part->FNode;
    part->FSize.X->SetAbsValue(0.4);
    part->Update3D(nullptr);
    EXPECT_EQ(part->FNode, node);
    ExpectBox(*part, {0.1f, 0.2f, 0.3f}, {0.5f, 0.7f, 0.318f});
}

TEST_F(PartNode, FlatOrAbsentPartsHideTheirNode)
{
    auto part = Board(0, 0, 0, 0.5f, 0.5f, 0.018f);
    part->Update3D(nullptr);
    ASSERT_NE(part->FNode, nullptr);
    // Too thin to show, yet not zero. The node is hidden and not deleted, and the full box must
    // come back once the thickness does. With no plate material set, the catalogue does not
    // replace this value.
    part->FSize.Z->SetAbsValue(0.00005);
    part->Update3D(nullptr);
    EXPECT_FALSE(part->FNode->IsVisible());
    part->FSize.Z->SetAbsValue(0.018);
    part->Update3D(nullptr);
    EXPECT_TRUE(part->FNode->IsVisible());
    ExpectBox(*part, {0, 0, 0}, {0.5f, 0.5f, 0.018f});
    part->SetPresent(false);
    part->Update3D(nullptr);
    EXPECT_FALSE(part->FNode->IsVisible());
    const CFurnitureAbout *about = part->FNode->GetEngineNode()->GetAbout();
    EXPECT_EQ(about->m_vScale.x, 1.0f);
    EXPECT_EQ(about->m_vPosition.x, 0.0f);
}

TEST_F(PartNode, ThinWithoutCatalogueStaysThin)
{
    auto part = Board(0, 0, 0, 0.5f, 0.5f, 0.0f);
    part->Update3D(nullptr);
    ASSERT_NE(part->FNode, nullptr);
    EXPECT_DOUBLE_EQ(part->FSize.Z->Value(), 0.0);
    EXPECT_FALSE(part->FNode->IsVisible());
}

TEST_F(PartNode, ResolveOverlapTrimsTheOther)
{
    auto a = Board(0, 0, 0, 0.5f, 1, 1);
    auto b = Board(0.4f, 0.2f, 0.2f, 0.6f, 0.6f, 0.6f);
    // Dimensions start out fixed, and ResolveOverlap leaves fixed ones alone, so b is released on
    // all axes. The part c below has the same box but stays fixed.
    for (int i = 0; i < 3; ++i) {
        b->FSize.Axis(i)->FFixed = false;
        b->FOffset.Axis(i)->FFixed = false;
    }
    a->Update3D(nullptr);
    b->Update3D(nullptr);
    // In X, a covers 0 to 0.5 and b covers 0.4 to 1.0. b's near face moves to 0.5 and its size
    // drops from 0.6 to 0.5, so the far face stays at 1.0. In Y and Z b lies wholly inside a, and
    // those axes keep their values.
    a->ResolveOverlap(b.get());
    EXPECT_NEAR(b->FOffset.X->Value(), 0.5, 1e-6);
    EXPECT_NEAR(b->FSize.X->Value(), 0.5, 1e-6);
    EXPECT_NEAR(b->FOffset.Y->Value(), 0.2, 1e-6);
    EXPECT_NEAR(b->FSize.Y->Value(), 0.6, 1e-6);
    ExpectBox(*b, {0.5f, 0.2f, 0.2f}, {1.0f, 0.8f, 0.8f});

    // A user's fixed size is never moved.
    auto c = Board(0.4f, 0.2f, 0.2f, 0.6f, 0.6f, 0.6f);
    c->Update3D(nullptr);
    a->ResolveOverlap(c.get());
    EXPECT_NEAR(c->FOffset.X->Value(), 0.4, 1e-6);
}

TEST_F(PartNode, ReadPartFindsItsNodeByKeyAndQueries)
{
    auto part = Board(0, 0, 0, 0.5f, 0.5f, 0.018f);
    part->FPanelKind = 2;
    part->Update3D(nullptr);
    const int32_t key = part->FNode->GetKey();
    EXPECT_TRUE(part->ContainsNodeKey(key));
    EXPECT_FALSE(part->ContainsNodeKey(key + 1000));
    EXPECT_TRUE(part->IsOwnPanelNode(part->FNode));
    EXPECT_EQ(part->FindPartOfNode(part->FNode), part.get());

    // The board as it lies takes over the read part: its plate and its texture's angle.
    part->SetPlateMaterial(QStringLiteral("Oak 18"));
    TInfoMaterial *slot = part->FNode->GetObject(0)->Materials.Get(0);
    TInfoMaterial::TDataState state;
    slot->GetDataState(state);
    state.Angle = 30;
    slot->SetDataState(state);
    auto other = std::make_unique<TTestPart>(nullptr, &sizes, tree);
    // This part knows the key alone. GetNode finds the node, resets the key to -1 and takes the
    // plate and the angle of 30 from the board's material.
    other->FNodeKey = key;
    EXPECT_EQ(other->GetNode(), part->FNode);
    EXPECT_EQ(other->FNodeKey, -1);
    EXPECT_EQ(other->FPlateMaterial, QStringLiteral("Oak 18"));
    EXPECT_FLOAT_EQ(static_cast<float>(other->FTextureAngle), 30.0f);
    // Both parts point at one node here, and freeing a part can delete its node, so other has to
    // let go before it is destroyed.
    other->FNode = nullptr; // the first part keeps the node
}

TEST_F(PartNode, DestroyedPartDeletesItsNodeUnlessKept)
{
    auto part = Board(0, 0, 0, 0.5f, 0.5f, 0.018f);
    part->Update3D(nullptr);
    const int32_t key = part->FNode->GetKey();
    // FreePart destroys the part, so release() must give up ownership first or it would be deleted
    // twice. The key was copied beforehand because the node goes too.
    TDependPanel::FreePart(part.release());
    EXPECT_EQ(scene->FindNodeByKey(key), nullptr);

    auto kept = Board(0, 0, 0, 0.5f, 0.5f, 0.018f);
    kept->Update3D(nullptr);
    const int32_t keptKey = kept->FNode->GetKey();
    TDependPanel::FreePart(kept.release(), TPartRemoval::KeepVisible); // visible: a cabinet deletion keeps it
    EXPECT_NE(scene->FindNodeByKey(keptKey), nullptr);

    // A part read with its board's key goes with that board, looked up or not.
    auto read = std::make_unique<TTestPart>(nullptr, &sizes, tree);
    // Takes over the node that kept left behind. FNode is not set and GetNode is not called, so
    // FreePart has to reach the node through the key.
    read->FNodeKey = keptKey;
    TDependPanel::FreePart(read.release());
    EXPECT_EQ(scene->FindNodeByKey(keptKey), nullptr);
}

}
