// The binding between a cabinet and its nodes: the group node's master, the answers each
// part's node gives through its handlers, the vector event, a user's node imported in place
// of a generated board, and a node that carries a parametric shape.
#include "BoardMeshes.h"
#include "CupboardFixture.h"

#include "cupboard/CupboardBuilder.h"
#include "cupboard/MasterCupboard.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "scene/FurnitureAbout.h"

using namespace InfoFurniture;

namespace test_part_handlers {

class PartHandlers : public CupboardFixture {
protected:
    void SetUp() override
    {
        CupboardFixture::SetUp();
        catalogue.Plates[QStringLiteral("ЛДСП 16")] = 0.016;
        catalogue.Plates[QStringLiteral("ЛДСП 22")] = 0.022;
        catalogue.Install(scene.get());
        EmptyInterior();
    }
    TCupboard *Build()
    {
        return TCupboardBuilder(tree).Build([](TCupboard *c) {
            c->FSizes.X.SetValue(0.8);
            c->FSizes.Y.SetValue(2.0);
            c->FSizes.Z.SetValue(0.6);
            for (int i = 0; i < TCupboard::dCountStaticPanel; ++i)
                c->FPanels[i]->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
        });
    }
    static void DeleteKeepingNodes(TCupboard *c)
    {
        TCupboard::DeleteCupboard(c, true);
    }
    TTestCatalogue catalogue;
};

TEST_F(PartHandlers, TheGroupNodeCarriesTheCabinetsMasterWhileTheCabinetLives)
{
    TCupboard *c = Build();
    ASSERT_NE(c->FNode, nullptr);
    TMasterCupboard *master = c->Master();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->Kind(), TMaster::KindCupboard);
    EXPECT_TRUE(master->IsStoredElsewhere());
    EXPECT_EQ(master->Cupboard(), c);
    c->FBindSides = 4 | 16;
    EXPECT_TRUE(master->OffersSide(4));
    EXPECT_FALSE(master->OffersSide(2));
    D3DVECTOR lo, hi;
    ASSERT_TRUE(master->GetBox(lo, hi));
    EXPECT_FLOAT_EQ(hi.x, 0.8f);
    EXPECT_FLOAT_EQ(hi.y, 2.0f);
    EXPECT_FLOAT_EQ(hi.z, 0.6f);
    // Writing the cabinet again does not make a second master.
    WriteBlock(c->FGroupID);
    EXPECT_EQ(c->Master(), master);

    TInfoFurnitureNode *group = c->FNode;
    DeleteKeepingNodes(c);
    EXPECT_EQ(group->GetMaster(), nullptr);
}

TEST_F(PartHandlers, PartNodesAnswerThroughTheirCabinet)
{
    TCupboard *c = Build();
    TDependPanel *side = c->FPanels[TCupboard::SideLeft];
    TInfoFurnitureNode *node = side->FNode;
    ASSERT_NE(node, nullptr);
    const TInfoFurnitureNode::TSettingsNode &s = node->Settings;
    ASSERT_TRUE(s.OnMaterialChanged && s.OnParallelQuery && s.OnImport && s.OnOwnNodeQuery && s.OnGetOrientation &&
                s.OnSetOrientation);
    EXPECT_EQ(s.Owner, side);
    EXPECT_TRUE(s.OnOwnNodeQuery(node));
    // The group node is no part's board.
    EXPECT_FALSE(s.OnOwnNodeQuery(c->FNode));

    D3DMATRIX m = IdentityMatrix();
    m._41 = 0.25f;
    EXPECT_TRUE(s.OnSetOrientation(node, m));
    D3DMATRIX back{};
    EXPECT_TRUE(s.OnGetOrientation(node, back));
    EXPECT_FLOAT_EQ(back._41, 0.25f);
    EXPECT_FLOAT_EQ(side->FOrientation._41, 0.25f);
    EXPECT_TRUE(s.OnSetOrientation(node, IdentityMatrix()));

    // A plate taken on a board reaches its part (the cabinet passes it to every part once).
    bool handled = true;
    EXPECT_FALSE(s.OnMaterialChanged(node, QStringLiteral("ЛДСП 22"), false, handled));
    EXPECT_NEAR(side->FThickness->Value(), 0.022, 1e-9);
    EXPECT_EQ(side->FPlateMaterial, QStringLiteral("ЛДСП 22"));
    EXPECT_NEAR(c->FPanels[TCupboard::SideRight]->FThickness->Value(), 0.016, 1e-9);
    EXPECT_EQ(c->FMaterialLock, 0);
    // While the cabinet is already passing a change on, a nested one is dropped.
    ++c->FMaterialLock;
    EXPECT_FALSE(s.OnMaterialChanged(node, QStringLiteral("ЛДСП 16"), false, handled));
    --c->FMaterialLock;
    EXPECT_NEAR(side->FThickness->Value(), 0.022, 1e-9);

    // A slot taking another material tells the node's owner, the edge slots as edges.
    int plates = 0, edges = 0;
    node->Settings.OnMaterialChanged = [&](TInfoFurnitureNode *n, const QString &, bool edge, bool &) {
        EXPECT_EQ(n, node);
        ++(edge ? edges : plates);
        return false;
    };
    TInfoMaterials &list = node->GetObject(0)->Materials;
    ASSERT_GT(list.Count(), 1u);
    list.Get(0)->SetMaterial(QStringLiteral("other"));
    list.Get(1)->SetMaterial(QStringLiteral("band"));
    EXPECT_EQ(plates, 1);
    EXPECT_EQ(edges, 1);
}

TEST_F(PartHandlers, TheVectorEventSetsThePartsThicknessOutsideGroupings)
{
    TCupboard *c = Build();
    TDependPanel *side = c->FPanels[TCupboard::SideLeft];
    TInfoFurnitureNode *node = side->FNode;
    ASSERT_EQ(side->FThickness, side->FSize.X);
    D3DVECTOR v{0.019f, 0.5f, 0.5f};
    node->OnVector1.Fire(node, v);
    EXPECT_NEAR(side->FThickness->Value(), 0.019, 1e-6);
    D3DVECTOR w{0.03f, 0, 0};
    {
        const TCupboard::TOwnNodeMoves moves(c);
        node->OnVector1.Fire(node, w);
    }
    EXPECT_NEAR(side->FThickness->Value(), 0.019, 1e-6);

    // The nodes outlive the cabinet: their handlers and the event call into nothing.
    DeleteKeepingNodes(c);
    node->OnVector1.Fire(node, w);
    EXPECT_EQ(node->Settings.Owner, nullptr);
    EXPECT_FALSE(node->Settings.OnOwnNodeQuery && node->Settings.OnOwnNodeQuery(node));
}

TEST_F(PartHandlers, AnImportedNodeTakesTheBoardsPlace)
{
    TCupboard *c = Build();
    TDependPanel *side = c->FPanels[TCupboard::SideRight];
    TInfoFurnitureNode *generated = side->FNode;
    ASSERT_NE(generated, nullptr);
    // The user's board: 0.025 thick along X, lying loose in the scene.
    CDataNode *leaf = Board(Extrude(RectCap(0.025f, 1.0f), 0.5f), QStringLiteral("user"));
    TInfoFurnitureNode *user = tree->FindNode(leaf->GetKey());
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->GetParent(), nullptr);
    ASSERT_TRUE(generated->Settings.OnImport);
    EXPECT_TRUE(generated->Settings.OnImport(user));
    EXPECT_EQ(side->FNode, user);
    EXPECT_EQ(side->FImportedNode, user);
    EXPECT_NEAR(side->FThickness->Value(), 0.025, 1e-4);
    // They swapped places: the user's node in the cabinet, the generated one left loose.
    EXPECT_EQ(user->GetParent(), c->FNode);
    EXPECT_EQ(generated->GetParent(), nullptr);
    EXPECT_EQ(generated->Settings.Owner, nullptr);
    EXPECT_EQ(user->Settings.Owner, side);
    EXPECT_TRUE(user->Settings.OnOwnNodeQuery);
    // Sized like the board it replaced.
    D3DVECTOR lo, hi;
    side->GetLowerCorner(lo);
    side->GetUpperCorner(hi);
    EXPECT_NEAR(lo.x, side->FOffset.X->Value(), 1e-4);
    EXPECT_NEAR(hi.y - lo.y, side->FSize.Y->Value(), 1e-4);
    // Rebuilt later, the part keeps the user's node.
    TCupboardBuilder::Update3D(c);
    EXPECT_EQ(side->FNode, user);
}

TEST_F(PartHandlers, ABoardIsParallelOnlyToALooseFacingPanelOfItsKind)
{
    TCupboard *c = Build();
    TDependPanel *side = c->FPanels[TCupboard::SideLeft];
    TInfoFurnitureNode *node = side->FNode;
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->Settings.OnParallelQuery);
    // Loose boards: two facing along X as the side does, one facing along Y.
    const auto loose = [&](float x, float y, const char *name) {
        TInfoFurnitureNode *n = tree->FindNode(Board(Extrude(RectCap(x, y), 0.5f), QString::fromLatin1(name))->GetKey());
        EXPECT_NE(n, nullptr);
        return n;
    };
    TInfoFurnitureNode *facing = loose(0.025f, 1.0f, "facing"), *other = loose(0.025f, 1.0f, "other kind"),
                       *across = loose(1.0f, 0.025f, "across");
    ASSERT_TRUE(facing && other && across);
    ASSERT_EQ(facing->GetType(), TInfoFurnitureNode::TypePanel);
    facing->SetKind(node->GetKind());
    across->SetKind(node->GetKind());
    other->SetKind(node->GetKind() + 1);
    struct TCase {
        TInfoFurnitureNode *Other;
        bool Parallel;
        const char *What;
    } cases[] = {
        {facing, true, "a loose panel facing the same way"},
        {other, false, "another kind"},
        {across, false, "turned across"},
        {c->FPanels[TCupboard::SideRight]->FNode, false, "a board of a cabinet"},
        {c->FNode, false, "a group"},
        {nullptr, false, "no node"},
    };
    for (const TCase &t : cases) {
        bool result = false;
        EXPECT_EQ(node->Settings.OnParallelQuery(node, t.Other, result), t.Parallel) << t.What;
        EXPECT_TRUE(result) << t.What;
    }
    // A node that is no part's asks nothing.
    bool result = false;
    EXPECT_FALSE(c->OnPartParallelQuery(facing, node, result));
    EXPECT_FALSE(result);
}

TEST_F(PartHandlers, ABoardTakenOutOfTheGroupLeavesTheGroupWhereItStood)
{
    TCupboard *c = Build();
    CFurnitureNode *group = c->FNode->GetEngineNode();
    ASSERT_NE(group, nullptr);
    CFurnitureAbout *about = group->GetAbout();
    about->m_vPosition = {1.5f, 0, 2.0f};
    about->m_vAngles = {0, 0.5f, 0};
    about->m_Product.name = QStringLiteral("Шкаф у окна");
    tree->SceneTree()->ApplyMatrix(group, nullptr);
    const D3DMATRIX world = about->m_mWorld;
    TInfoFurnitureNode *side = c->FPanels[TCupboard::SideLeft]->FNode;
    c->ReparentNode(side, side->GetParent()); // already there: nothing
    c->ReparentNode(side, nullptr);
    EXPECT_EQ(side->GetParent(), nullptr);
    EXPECT_FALSE(TCupboard::MovesOwnNodes(tree));
    ASSERT_NE(c->FNode->GetEngineNode(), nullptr);
    const CFurnitureAbout *after = c->FNode->GetEngineNode()->GetAbout();
    EXPECT_FLOAT_EQ(after->m_vPosition.x, 1.5f);
    EXPECT_FLOAT_EQ(after->m_vPosition.z, 2.0f);
    EXPECT_FLOAT_EQ(after->m_vAngles.y, 0.5f);
    EXPECT_EQ(after->m_Product.name, QStringLiteral("Шкаф у окна"));
    // And back in, the same.
    c->ReparentNode(side, c->FNode);
    EXPECT_EQ(side->GetParent(), c->FNode);
    EXPECT_FLOAT_EQ(c->FNode->GetEngineNode()->GetAbout()->m_vPosition.x, 1.5f);
    const D3DMATRIX &back = c->FNode->GetEngineNode()->GetAbout()->m_mWorld;
    EXPECT_FLOAT_EQ(back._41, world._41);
    EXPECT_FLOAT_EQ(back._43, world._43);
    EXPECT_FLOAT_EQ(back._11, world._11);
}

// A parametric shape: its geometry is its size; the box it reports follows.
class TTestShape : public TMaster {
public:
    int32_t Kind() const override { return KindShape; }
    uint32_t Memory(InfoFurniture::TMemoryCursor *, int, uint32_t) override { return 0; }
    bool IsShape() const override { return true; }
    void SetSize(const D3DVECTOR &s) override
    {
        Size = s;
        ++Calls;
    }
    void GetBounds(D3DVECTOR &min, D3DVECTOR &max) const override
    {
        min = {0, 0, 0};
        max = Size;
    }
    void SetExtent(const D3DVECTOR &e) override { Extent = e; }
    D3DVECTOR Size{1, 1, 1}, Extent{0, 0, 0};
    int Calls = 0;
};

TEST_F(PartHandlers, AShapeIsGivenThePartsSizeAndPlacedByItsOwnBox)
{
    TCupboard *c = Build();
    TDependPanel *cover = c->FPanels[TCupboard::Cover];
    TInfoFurnitureNode *node = cover->FNode;
    auto shape = std::make_unique<TTestShape>();
    TTestShape *s = shape.get();
    // The shape's box is not the mesh's: a part that measured the mesh would scale it wrongly.
    s->Size = {3, 3, 3};
    node->SetMaster(std::move(shape));
    cover->Update3D(nullptr);
    EXPECT_EQ(s->Calls, 1);
    EXPECT_FLOAT_EQ(s->Size.x, 0.8f);
    EXPECT_FLOAT_EQ(s->Size.y, 0.016f);
    // It hears the extent it was measured at: its own box, sized.
    EXPECT_FLOAT_EQ(s->Extent.x, 0.8f);
    EXPECT_FLOAT_EQ(s->Extent.y, 0.016f);
    const CFurnitureAbout *about = node->GetEngineNode()->GetAbout();
    // The shape already has the size: no scale; it is moved to the part's offset.
    EXPECT_NEAR(about->m_mLocal._11, 1.0f, 1e-5);
    EXPECT_NEAR(about->m_mLocal._22, 1.0f, 1e-5);
    EXPECT_NEAR(about->m_mLocal._42, cover->FOffset.Y->Value(), 1e-5);
    node->SetMaster(nullptr);
}

}

namespace test_part_handlers {

// The places a cabinet offers: only the sides of its flags; the top, back and side ones at the
// middle of the top back edge with the whole box, differing in their type only; the floor one
// at the bottom's depth plus the plinth's recess, the legs' height as its extent; all in world
// terms through the cabinet's node.
TEST_F(PartHandlers, TheCabinetsMasterGivesThePlacesOfItsOfferedSides)
{
    TCupboard *c = Build();
    TMasterCupboard *master = c->Master();
    ASSERT_NE(master, nullptr);
    c->FBindSides = 1 | 4 | 16;
    auto *plinth = dynamic_cast<TSoclePanel *>(c->FPanels[TCupboard::Plinth]);
    ASSERT_NE(plinth, nullptr);
    plinth->FRecess->SetAbsValue(0.03);
    std::vector<TMasterKitchenCupboard::TBase> bases;
    master->GetBases(2, bases);
    master->GetBases(8, bases);
    EXPECT_TRUE(bases.empty());
    master->GetBases(1, bases);
    master->GetBases(16, bases);
    master->GetBases(4, bases);
    ASSERT_EQ(bases.size(), 3u);
    const auto world = [&](D3DVECTOR p) {
        c->FNode->ToWorldPoint(p);
        return p;
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const D3DVECTOR expected = world({0.4f, 2.0f, 0.6f});
        EXPECT_FLOAT_EQ(bases[i].Point.x, expected.x) << i;
        EXPECT_FLOAT_EQ(bases[i].Point.y, expected.y) << i;
        EXPECT_FLOAT_EQ(bases[i].Point.z, expected.z) << i;
        EXPECT_FLOAT_EQ(bases[i].Size.x, 0.8f);
        EXPECT_FLOAT_EQ(bases[i].Size.y, 2.0f);
        EXPECT_FLOAT_EQ(bases[i].Size.z, 0.6f);
    }
    EXPECT_EQ(bases[0].Type, 1);
    EXPECT_EQ(bases[1].Type, 16);
    const TMasterKitchenCupboard::TBase &floor = bases[2];
    EXPECT_EQ(floor.Type, 4);
    const double z = c->FPanels[TCupboard::Bottom]->FOffset.Z->Value() + 0.03;
    const D3DVECTOR expected = world({0.4f, 0.0f, static_cast<float>(z)});
    EXPECT_FLOAT_EQ(floor.Point.x, expected.x);
    EXPECT_FLOAT_EQ(floor.Point.z, expected.z);
    EXPECT_FLOAT_EQ(floor.Size.x, 0.0f);
    EXPECT_FLOAT_EQ(floor.Size.y, static_cast<float>(c->BottomPanel()->GetLegsHeight()));
    D3DVECTOR x{1, 0, 0};
    c->FNode->ToWorldDirection(x);
    EXPECT_FLOAT_EQ(floor.AxisX.x, x.x);
    EXPECT_FLOAT_EQ(floor.AxisX.z, x.z);
}

}
