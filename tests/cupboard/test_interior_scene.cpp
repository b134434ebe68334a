#include "InteriorFixture.h"

#include "cupboard/Interior/Interior.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureTree.h"

using namespace InfoFurniture;

namespace test_interior_scene {

class InteriorScene : public InteriorFixture {
protected:
    void SetUp() override
    {
        InteriorFixture::SetUp();
        TCupboard::ConnectCupboards(scene.get());
    }
    void TearDown() override
    {
        TInfoFurnitureNode::UnregisterSubBlock(&TCupboard::Block());
        InteriorFixture::TearDown();
    }
    // A partition, a shelf right of it, a door on each side.
    TCupboard *Furnished()
    {
        return Build([](TCupboard *c) {
            TSectionCupboard *root = Interior::RootSection(c);
            root->AddBorder(true, 0.424);
            root->FChilds[1]->AddSheet(0.3);
            auto *set = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
            set->AddFront(root->FChilds[0])->RubricRight->SetAbsValue(0.002);
            set->AddFront(root->FChilds[1])->RubricLeft->SetAbsValue(0.002);
        });
    }
    std::vector<QString> Names(TInfoFurnitureNode *group)
    {
        std::vector<TInfoFurnitureNode *> nodes{group};
        group->CollectNodes(nodes, 0, true, true);
        std::vector<QString> names;
        for (TInfoFurnitureNode *n : nodes) names.push_back(n->GetName());
        return names;
    }
};

TEST_F(InteriorScene, CabinetBlockWithItsInteriorReadsBackToTheSameBytes)
{
    TCupboard *c = Furnished();
    const int32_t key = c->FGroupID;
    ASSERT_EQ(Fronts(c)->FGaps.size(), 1u);
    const QByteArray bytes = WriteBlock(key);
    ASSERT_TRUE(bytes.contains(QByteArray("\nTSectionCupboard\n")));
    ASSERT_TRUE(bytes.contains(QByteArray("\nTFrontPanels\n")));
    ASSERT_TRUE(bytes.contains(QByteArray("\nTVerticalPanels\n")));
    TCupboard::DeleteCupboard(c, true);
    // Every cut is refused and leaves nothing behind.
    ExpectEveryCutRefused(bytes, key, tree, 7);
    TCupboard *read = ReadBlock(bytes, key);
    TSectionCupboard *root = Root(read);
    ASSERT_EQ(root->FBorders.size(), 1u);
    ASSERT_EQ(root->FChilds[1]->FSheets.size(), 1u);
    ASSERT_EQ(Fronts(read)->FFronts.size(), 2u);
    EXPECT_EQ(Fronts(read)->FFronts[0]->BorderRight, root->FBorders[0]);
    EXPECT_EQ(WriteBlock(key).toHex(), bytes.toHex());
}

TEST_F(InteriorScene, AReadTreeKeepsTheInteriorAsPlainPanels)
{
    TCupboard *c = Furnished();
    const int32_t group = c->FGroupID;
    const QByteArray image = Image();
    TCupboard::DeleteCupboardsOfTree(scene.get());
    InfoFurniture::ClearInfoTree(scene.get());
    Read(image);
    for (const QString &p : tree->ReadProblems()) ADD_FAILURE() << p.toStdString();
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    TInfoFurnitureNode *node = InfoFurniture::FindInfoTree(scene.get())->FindNode(group);
    ASSERT_NE(node, nullptr);
    const std::vector<QString> names = Names(node);
    const auto has = [&](const char *name) { return std::count(names.begin(), names.end(), QString::fromUtf8(name)); };
    EXPECT_EQ(has("Вертикаль"), 1);
    EXPECT_EQ(has("Полка"), 1);
    EXPECT_EQ(has("Фасад"), 2);
    EXPECT_EQ(has("Фасады"), 1);
    EXPECT_EQ(has("Элемент для секций"), 0);
    EXPECT_EQ(has("Элемент для фасадов"), 0);
    EXPECT_EQ(has("Вертикали"), 0); // hidden in a straight cabinet: gone with the cabinet
    std::vector<TInfoFurnitureNode *> nodes{node};
    node->CollectNodes(nodes, 0, true, true);
    for (TInfoFurnitureNode *n : nodes) EXPECT_EQ(n->Settings.Owner, nullptr) << n->GetName().toStdString();
}

}

namespace test_interior_scene {

class InteriorInstall : public InteriorFixture {};

TEST_F(InteriorInstall, NewCabinetsTakeTheRealInteriorAndTellTheirFronts)
{
    TCupboard::Interior().MakePart = nullptr;
    Interior::Install();
    TCupboard *c = NewCupboard(GroupKey());
    EXPECT_NE(dynamic_cast<TSectionCupboard *>(c->FPanels[TCupboard::Section]), nullptr);
    EXPECT_NE(dynamic_cast<TVerticalPanels *>(c->FPanels[TCupboard::Verticals]), nullptr);
    TFrontPanels *set = dynamic_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
    ASSERT_NE(set, nullptr);
    TFrontPanel *f = set->AddFront(Root(c));
    const auto told = TCupboard::Interior().Fronts(c);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].Part, f);
    EXPECT_EQ(told[0].Bounds[2], c->FPanels[TCupboard::Cover]);
    EXPECT_EQ(told[0].Bounds[3], c->FPanels[TCupboard::Bottom]);
}

}

namespace test_interior_scene {

TEST_F(InteriorScene, EveryShelfOfATallCabinetSurvivesTheRead)
{
    catalogue.Plates[QStringLiteral("Белый 18")] = 0.018;
    catalogue.Plates[QStringLiteral("ДВП 4")] = 0.004;
    catalogue.Install();
    TFrontPanel::ClassSettings().PlateMaterial = QStringLiteral("Белый 18");
    TCupboard *c = Build([](TCupboard *c) {
        TFrontPanel::ClassSettings().PlateMaterial = QStringLiteral("Белый 18");
        for (int slot : {int(TCupboard::Back), int(TCupboard::SecondBack)}) c->FPanels[slot]->SetPlateMaterial(QStringLiteral("ДВП 4"));
        c->FSizes.X.SetValue(1.0);
        c->FSizes.Y.SetValue(2.1);
        c->FSizes.Z.SetValue(0.6);
        TSectionCupboard *root = Interior::RootSection(c);
        root->AddBorder(true, 0.492);
        for (double y : {0.5, 0.9, 1.3, 1.7}) root->FChilds[0]->AddSheet(y);
        root->FChilds[1]->AddSheet(1.75);
        auto *set = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
        set->AddFront(root->FChilds[0])->RubricRight->SetAbsValue(0.0015);
        set->AddFront(root->FChilds[1])->RubricLeft->SetAbsValue(0.0015);
    });
    const int32_t group = c->FGroupID;
    ASSERT_EQ(Root(c)->FChilds[0]->FSheets.size(), 4u);
    const QByteArray image = Image();
    TCupboard::DeleteCupboardsOfTree(scene.get());
    InfoFurniture::ClearInfoTree(scene.get());
    Read(image);
    for (const QString &p : tree->ReadProblems()) ADD_FAILURE() << p.toStdString();
    TInfoFurnitureNode *node = InfoFurniture::FindInfoTree(scene.get())->FindNode(group);
    ASSERT_NE(node, nullptr);
    const std::vector<QString> names = Names(node);
    EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("Полка")), 5);
}

}


namespace test_interior_scene {

// Building the root section's rules and updating the front set put their groups back at the
// first placement; a placement a group had passes to its boards, which stay where they stood.
TEST_F(InteriorScene, InteriorGroupsGoBackToTheFirstPlacementAndTheirBoardsStayPut)
{
    TCupboard *c = Furnished();
    TSectionCupboard *root = Root(c);
    TFrontPanels *fronts = Fronts(c);
    struct TCase {
        const char *Name;
        TInfoFurnitureNode *Group;
        std::function<void()> Rebuild;
    };
    const TCase cases[] = {
        {"root section", root->GetNode(),
         [&] {
             c->FDependences.Clear();
             root->BuildDependences();
         }},
        {"front set", fronts->GetNode(), [&] { fronts->Update3D(fronts->GetNode()->GetParent()); }},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.Name);
        ASSERT_NE(k.Group, nullptr);
        ASSERT_TRUE(k.Group->IsGroup());
        ASSERT_FALSE(k.Group->Children().empty());
        // As if the scene had moved the group within the cabinet.
        k.Group->SetMatrix(TranslationMatrix({0.1f, 0.2f, -0.05f}));
        std::vector<D3DMATRIX> before;
        for (TInfoFurnitureNode *child : k.Group->Children()) before.push_back(child->WorldMatrix());
        k.Rebuild();
        // The world matrices as the scene computes them from the top.
        scene->ApplyMatrix(scene->GetTopLevelNode(k.Group->GetEngineNode()), nullptr);
        const D3DMATRIX own = k.Group->GetMatrix(), identity = IdentityMatrix();
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ((&own._11)[i], (&identity._11)[i]) << i;
        const std::vector<TInfoFurnitureNode *> children = k.Group->Children();
        ASSERT_EQ(children.size(), before.size());
        for (std::size_t n = 0; n < children.size(); ++n) {
            const D3DMATRIX now = children[n]->WorldMatrix();
            for (int i = 12; i < 15; ++i) EXPECT_NEAR((&now._11)[i], (&before[n]._11)[i], 1e-5) << children[n]->GetName().toStdString();
        }
    }
}

}

namespace test_interior_scene {

// Ungrouping the root section dissolves its group, its children's and its drawers' within the
// cabinet's group: every board stays there where it stood; the next update groups them again.
TEST_F(InteriorScene, UngroupingTheRootSectionDissolvesEveryGroupWithinTheCabinet)
{
    TCupboard *c = Build([](TCupboard *c) {
        TSectionCupboard *root = Interior::RootSection(c);
        root->AddBorder(true, 0.424);
        root->FChilds[1]->AddBox();
        root->FChilds[1]->AddBox();
    });
    TSectionCupboard *root = Root(c);
    TInfoFurnitureNode *cabinet = c->GetNode();
    ASSERT_NE(cabinet, nullptr);
    std::vector<TDependPanel *> grouped{root, root->FChilds[0], root->FChilds[1], root->FChilds[1]->FBoxs[0],
                                        root->FChilds[1]->FBoxs[1]};
    std::vector<int32_t> groups;
    for (TDependPanel *p : grouped) {
        ASSERT_NE(p->GetNode(), nullptr);
        ASSERT_TRUE(p->FNode->IsGroup());
        groups.push_back(p->FNode->GetKey());
    }
    struct TBoard {
        int32_t Key;
        D3DMATRIX World;
    };
    std::vector<TInfoFurnitureNode *> nodes;
    root->FNode->CollectNodes(nodes, 0, true, true);
    std::vector<TBoard> boards;
    for (TInfoFurnitureNode *n : nodes)
        if (!n->IsGroup()) boards.push_back({n->GetKey(), n->WorldMatrix()});
    ASSERT_GT(boards.size(), 8u);

    root->UngroupNodes();
    for (std::size_t i = 0; i < grouped.size(); ++i) {
        EXPECT_EQ(tree->FindNode(groups[i]), nullptr) << i;
        EXPECT_EQ(grouped[i]->FNode, nullptr) << i;
    }
    scene->ApplyMatrix(scene->GetTopLevelNode(cabinet->GetEngineNode()), nullptr);
    for (const TBoard &b : boards) {
        TInfoFurnitureNode *n = tree->FindNode(b.Key);
        ASSERT_NE(n, nullptr) << b.Key;
        EXPECT_EQ(n->GetParent(), cabinet) << n->GetName().toStdString();
        const D3DMATRIX now = n->WorldMatrix();
        for (int i = 12; i < 15; ++i) EXPECT_NEAR((&now._11)[i], (&b.World._11)[i], 1e-5) << n->GetName().toStdString();
    }

    root->Update3D(cabinet);
    for (TDependPanel *p : grouped) {
        ASSERT_NE(p->GetNode(), nullptr);
        EXPECT_TRUE(p->FNode->IsGroup());
    }
    EXPECT_EQ(root->FNode->GetParent(), cabinet);
}


// Placing the boards again after the first build keeps every interior group inside the cabinet's
// group: nothing of the cabinet comes out to the top of the scene.
TEST_F(InteriorScene, ASecondBuilderUpdateKeepsTheInteriorGroupsInTheCabinet)
{
    TCupboard *c = Furnished();
    TInfoFurnitureNode *cabinet = c->GetNode();
    ASSERT_NE(cabinet, nullptr);
    std::vector<TInfoFurnitureNode *> before{cabinet};
    cabinet->CollectNodes(before, 0, true, true);
    TCupboardBuilder::Update3D(c);
    TCupboardBuilder::Update3D(c);
    for (TDependPanel *p : {static_cast<TDependPanel *>(Root(c)), static_cast<TDependPanel *>(Fronts(c))}) {
        ASSERT_NE(p->GetNode(), nullptr);
        EXPECT_EQ(p->FNode->GetParent(), cabinet) << p->FNode->GetName().toStdString();
    }
    std::vector<TInfoFurnitureNode *> after{cabinet};
    cabinet->CollectNodes(after, 0, true, true);
    EXPECT_EQ(after.size(), before.size());
}

}
