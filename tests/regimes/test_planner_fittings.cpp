// A product lightened for planning with fittings on it: the free-standing ones leave the scene
// into the fittings buffer and come back under their keys; those on the product's own panels
// become parts of it and come back as fittings when it is restored.
#include "FittingsFixture.h"

#include "framework/Cp1251.h"
#include "framework/Paths.h"
#include "regimes/NodeRegime.h"
#include "regimes/ViewRegime.h"

#include <QDir>
#include <type_traits>

using namespace Regime;
using namespace InfoFurniture;

namespace test_planner_fittings {

class PlannerFittingsTest : public FittingsFixture {
protected:
    void SetUp() override
    {
        FittingsFixture::SetUp();
        ASSERT_TRUE(Root.isValid());
        Paths::SetProgramFolder(Root.path());
        InstallNodeRegimes();
        tree->Parts.Regimes = &InfoTreeRegimes();
        ReleaseRegimes();
    }
    void TearDown() override
    {
        TearDownWatch();
        ReleaseRegimes();
        FittingsFixture::TearDown();
    }
    // The cabinet with a fastening fitting on the bottom's joint to the left side.
    TMasterFurniture *Fastening(int32_t kind)
    {
        BuildCabinet();
        auto *m = new TMasterFurniture(tree, AddFitting(QStringLiteral("Конфирмат"), 0, 0), BottomJoint());
        m->FKind = kind;
        m->Rebind(false);
        return m;
    }
    TMasterFurniture *Handle()
    {
        std::vector<TInfoPlane *> faces;
        Info(Left)->CollectPlanes(faces, 0x1, true);
        return new TMasterFurniture(tree, AddFitting(QStringLiteral("Ручка"), 1, 0), faces.at(0)->FFigures.at(0).get());
    }
    TInfoFurnitureNode *Product() { return Info(Left)->GetParent(); }
    TMasterFurniture *MasterOfObject(int32_t key)
    {
        for (TMasterFurniture *m : TMasterFurniture::AttachedMasters())
            if (m->FNodeKey == key) return m;
        return nullptr;
    }
    // What the information tree's after-storing event is raised with while reading back.
    void WatchReads()
    {
        using TEvent = std::remove_reference_t<decltype(TInfoFurnitureTree::AfterTreeMemory())>;
        TInfoFurnitureTree::AfterTreeMemory().Connect(
            new TEvent::TPrEventFunctor(this, 0, [this](TInfoFurnitureTree *, std::vector<TInfoFurnitureNode *> &nodes, uint32_t mode) {
                if (mode == MEMORY_READ) Reads.push_back(nodes);
                return false;
            }));
    }
    void TearDownWatch()
    {
        using TEvent = std::remove_reference_t<decltype(TInfoFurnitureTree::AfterTreeMemory())>;
        TInfoFurnitureTree::AfterTreeMemory().Disconnect(new TEvent::TPrEventFunctor(this, 0, {}));
    }
    std::vector<std::vector<TInfoFurnitureNode *>> Reads;
    QTemporaryDir Root;
};

struct TRecord {
    int32_t Key;
    uint8_t Attached, IsFitting, IsTop;
};

// The fastening fitting (its object a top-level object of its own) goes out of the scene with
// its fitting into the fittings buffer; the handle's object joins the product and its fitting
// goes. Restoring brings both fittings back, bound to the same panels, the objects under their
// old keys and where they stood.
TEST_F(PlannerFittingsTest, FreeStandingFittingsLeaveTheSceneAndComeBack)
{
    TMasterFurniture *fastening = Fastening(TMasterFurniture::KindTie);
    TMasterFurniture *handle = Handle();
    TInfoFurnitureNode *product = Product();
    ASSERT_TRUE(product && product->IsGroup());
    const int32_t fasteningKey = fastening->FNodeKey, handleKey = handle->FNodeKey;
    ASSERT_EQ(fastening->FNode->GetParent(), nullptr);
    ASSERT_EQ(handle->FNode->GetParent(), nullptr);
    ASSERT_FALSE(handle->FNode->IsGroup());
    const D3DVECTOR hole = HoleInWorld(fastening);

    TInfoNodeRegime3DPlaner planner(product);
    uint32_t steps = 0;
    planner.FOnProgress = [&](TAInfoNodeRegime *, uint32_t amount) { steps += amount; };
    // Counting shows every fitting on the product: the product's four nodes, the handle's
    // object, one for the fastening fitting.
    handle->SetVisible(false);
    ASSERT_FALSE(handle->FNode->IsVisible());
    EXPECT_EQ(planner.GetWorkCount(), 6u);
    EXPECT_TRUE(handle->FNode->IsVisible());
    planner.Simplify();
    EXPECT_EQ(steps, 6u);  // one fitting written, five nodes

    EXPECT_EQ(scene->FindNodeByKey(fasteningKey), nullptr);
    EXPECT_EQ(tree->FindNode(fasteningKey), nullptr);
    EXPECT_TRUE(TMasterFurniture::AttachedMasters().empty());
    ASSERT_NE(tree->FindNode(handleKey), nullptr);
    EXPECT_EQ(tree->FindNode(handleKey)->GetParent(), product);
    const std::vector<TRecord> expected = {
        {product->GetKey(), 1, 0, 1}, {Info(Left)->GetKey(), 1, 0, 0}, {Info(Right)->GetKey(), 1, 0, 0},
        {Info(Bottom)->GetKey(), 1, 0, 0}, {handleKey, 0, 0, 1}, {fasteningKey, 0, 1, 1}};
    ASSERT_EQ(planner.FNodesData.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &d = planner.FNodesData[i];
        EXPECT_EQ(d.OldKey, expected[i].Key);
        EXPECT_EQ(d.Key, expected[i].Key);
        EXPECT_EQ(d.Attached, expected[i].Attached);
        EXPECT_EQ(d.IsFitting, expected[i].IsFitting);
        EXPECT_EQ(d.IsTop, expected[i].IsTop);
    }
    EXPECT_TRUE(planner.SwappedOut());
    // Swapped out, the product is counted again: its five nodes, no fittings left on it.
    EXPECT_EQ(planner.GetWorkCount(), 5u);
    ASSERT_TRUE(planner.SwapIn());
    EXPECT_EQ(planner.GetWorkCount(), 1u);
    EXPECT_EQ(planner.FSizeFittings, planner.FDataFittings.size());
    EXPECT_TRUE(planner.FDataFittings.contains(Cp1251::FromString(QStringLiteral("Конфирмат"))));
    EXPECT_TRUE(planner.FDataFittings.contains(Cp1251::FromString(QStringLiteral("Мастер-Фурнитура"))));
    EXPECT_FALSE(planner.FDataFittings.contains(Cp1251::FromString(QStringLiteral("Ручка"))));
    // The handle's fitting rides in its object's block among the product's nodes.
    EXPECT_TRUE(planner.FDataRestore.contains(Cp1251::FromString(QStringLiteral("Ручка"))));
    planner.SwapOut();

    steps = 0;
    WatchReads();
    planner.Restore();
    EXPECT_EQ(steps, 6u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    EXPECT_FALSE(planner.Prepared());
    CFurnitureNode *back = scene->FindNodeByKey(fasteningKey);
    ASSERT_NE(back, nullptr);
    // Raised once, when everything is back, with the fittings read back.
    EXPECT_EQ(Reads, std::vector<std::vector<TInfoFurnitureNode *>>{{Info(back)}});
    EXPECT_EQ(scene->GetTopLevelNode(back), back);
    TMasterFurniture *fasteningBack = MasterOfObject(fasteningKey);
    ASSERT_NE(fasteningBack, nullptr);
    EXPECT_EQ(fasteningBack->FNode, Info(back));
    EXPECT_EQ(fasteningBack->FKind, TMasterFurniture::KindTie);
    ASSERT_EQ(fasteningBack->FFigures.size(), 3u);
    EXPECT_EQ(fasteningBack->FFigures[1]->Node(), Info(Bottom));
    const D3DVECTOR holeBack = HoleInWorld(fasteningBack);
    EXPECT_NEAR(holeBack.x, hole.x, 1e-5);
    EXPECT_NEAR(holeBack.y, hole.y, 1e-5);
    EXPECT_NEAR(holeBack.z, hole.z, 1e-5);
    TMasterFurniture *handleBack = MasterOfObject(handleKey);
    ASSERT_NE(handleBack, nullptr);
    EXPECT_EQ(handleBack->FKind, TMasterFurniture::KindFacial);
    ASSERT_EQ(handleBack->FFigures.size(), 1u);
    EXPECT_EQ(handleBack->FFigures[0]->Node(), Info(Left));
    EXPECT_EQ(handleBack->FNode->GetParent(), nullptr);
    EXPECT_EQ(TMasterFurniture::AttachedMasters().size(), 2u);
    EXPECT_EQ(Info(Left)->GetParent(), product);
}

// A handle whose panel moved since it was last placed is placed on it again before its object
// becomes a part of the product.
TEST_F(PlannerFittingsTest, HandleIsPlacedOnItsPanelBeforeItJoinsTheProduct)
{
    BuildCabinet();
    TMasterFurniture *handle = Handle();
    TInfoFurnitureNode *object = handle->FNode;
    const int32_t key = handle->FNodeKey;
    const D3DVECTOR point = handle->GetHole(0)->Point;
    const D3DVECTOR before = HoleInWorld(handle);
    Info(Left)->MoveBy({0.5f, 0, 0});
    Info(Left)->Update();
    scene->ApplyMatrix(scene->GetTopLevelNode(Left), nullptr);
    TInfoNodeRegime3DPlaner planner(Product());
    planner.Simplify();
    ASSERT_EQ(tree->FindNode(key), object);
    D3DVECTOR after;
    TransformPoint(after, point, object->WorldMatrix());
    EXPECT_NEAR(after.x - before.x, 0.5, 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-5);
    EXPECT_NEAR(after.z, before.z, 1e-5);
}

// A fitting whose key is taken while the product is simplified comes back under a fresh key.
TEST_F(PlannerFittingsTest, FittingWhoseKeyIsTakenComesBackUnderAFreshKey)
{
    TMasterFurniture *fastening = Fastening(TMasterFurniture::KindTie);
    const int32_t key = fastening->FNodeKey;
    TInfoNodeRegime3DPlaner planner(Product());
    planner.Simplify();
    CDataNode *other = Board(Box(2, 0, 0, 0.1f, 0.1f, 0.1f, 0), QStringLiteral("other"));
    other->SetKey(key);
    WatchReads();
    planner.Restore();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    ASSERT_EQ(TMasterFurniture::AttachedMasters().size(), 1u);
    TMasterFurniture *back = TMasterFurniture::AttachedMasters().front();
    EXPECT_NE(back->FNodeKey, key);
    ASSERT_NE(back->FNode, nullptr);
    EXPECT_EQ(back->FNode->GetKey(), back->FNodeKey);
    EXPECT_EQ(Reads, std::vector<std::vector<TInfoFurnitureNode *>>{{back->FNode}});
    EXPECT_EQ(scene->FindNodeByKey(key), other);
}

// Two free-standing fittings are written one after the other and read back in turn; a fittings
// image cut short brings the product back whole and names the damage.
TEST_F(PlannerFittingsTest, FittingsReadBackInTurnAndACutImageIsNamed)
{
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut);
        TMasterFurniture *left = Fastening(TMasterFurniture::KindTie);
        TInfoJoint *joint = nullptr;
        for (TInfoJoint *j : tree->Joints)
            if (j->GetEdge() && j->GetEdge()->Node() == Info(Bottom) && j->GetFace()->Node() == Info(Right)) joint = j;
        ASSERT_NE(joint, nullptr);
        auto *right = new TMasterFurniture(tree, AddFitting(QStringLiteral("Шкант"), 0, 0), joint);
        const std::vector<int32_t> keys = {left->FNodeKey, right->FNodeKey};
        TInfoFurnitureNode *product = Product();
        TInfoNodeRegime3DPlaner planner(product);
        planner.Simplify();
        ASSERT_TRUE(planner.SwapIn());
        if (cut) {
            planner.FDataFittings.chop(planner.FDataFittings.size() / 4);
            planner.FSizeFittings = int32_t(planner.FDataFittings.size());
        }
        planner.Restore();
        EXPECT_EQ(Info(Left)->GetParent(), product);
        EXPECT_EQ(Info(Bottom)->GetParent(), product);
        EXPECT_FALSE(planner.Prepared());
        if (cut) {
            EXPECT_EQ(Messages, QStringList{QStringLiteral("Объект неисправен.Будет предпринята попытка восстановления.")});
            EXPECT_NE(MasterOfObject(keys[0]), nullptr);
            EXPECT_EQ(MasterOfObject(keys[1]), nullptr);
            EXPECT_EQ(scene->FindNodeByKey(keys[1]), nullptr);
        } else {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
            for (int32_t key : keys) {
                ASSERT_NE(MasterOfObject(key), nullptr);
                EXPECT_EQ(MasterOfObject(key)->FNode, Info(scene->FindNodeByKey(key)));
            }
        }
        Messages.clear();
        for (TMasterFurniture *m : std::vector(TMasterFurniture::Masters())) TMasterFurniture::Free(m);
        scene->DeleteAll();
    }
}

// Fastening classes 0 to 3 stand free and leave the scene; classes 4 to 8 and facial fittings
// become parts of the product.
struct TKindCase {
    int32_t Kind;
    bool LeavesScene;
};
class PlannerFittingKinds : public PlannerFittingsTest, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(PlannerFittingKinds, KindDecidesWhetherTheObjectLeavesOrJoins)
{
    TMasterFurniture *fitting = Fastening(GetParam().Kind);
    const int32_t key = fitting->FNodeKey;
    TInfoFurnitureNode *product = Product();
    TInfoNodeRegime3DPlaner planner(product);
    planner.Simplify();
    EXPECT_TRUE(TMasterFurniture::AttachedMasters().empty());
    ASSERT_EQ(planner.FNodesData.size(), 5u);
    EXPECT_EQ(planner.FNodesData.back().OldKey, key);
    EXPECT_EQ(planner.FNodesData.back().IsFitting, GetParam().LeavesScene ? 1 : 0);
    EXPECT_EQ(planner.FSizeFittings != 0, GetParam().LeavesScene);
    if (GetParam().LeavesScene) {
        EXPECT_EQ(tree->FindNode(key), nullptr);
    } else {
        ASSERT_NE(tree->FindNode(key), nullptr);
        EXPECT_EQ(tree->FindNode(key)->GetParent(), product);
    }
    planner.Restore();
    TMasterFurniture *back = MasterOfObject(key);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FKind, GetParam().Kind);
    EXPECT_EQ(back->FNode->GetParent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlannerFittingKinds,
                         ::testing::Values(TKindCase{5, true}, TKindCase{9, true}, TKindCase{17, true}, TKindCase{49, true},
                                           TKindCase{65, false}, TKindCase{129, false}, TKindCase{257, false},
                                           TKindCase{513, false}, TKindCase{1025, false}, TKindCase{2, false}));

}
