// A drawer's handles and runners: made, placed and watched by the drawer.
#include "CabinetFittingsFixture.h"
#include "BoardMeshes.h"
#include "FittingRows.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FurnitureData.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Interior.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/Interior/SettingsBoxs.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace test_drawer_fittings {

class DrawerFittings : public CabinetFittingsFixture {
protected:
    void SetUp() override
    {
        CabinetFittingsFixture::SetUp();
        AddFittingRow(*Db, QStringLiteral("Ручка"), 1, 0, BoxBoard(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
        for (const auto &[name, length] : {std::pair{"Направляющая 500", 0.5f}, std::pair{"Направляющая 450", 0.45f}}) {
            Catalogue::TDBRowFurniture *row =
                AddFittingRow(*Db, QString::fromUtf8(name), 1, 0, BoxBoard(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
            Catalogue::TDBRowFurniture::TData data;
            row->LoadData(data);
            data.GuideLength = length;
            data.GuideThickness = 0.0125f;
            row->SaveData(data);
        }
    }
    // 0.8 x 0.7 x 0.49 with `count` drawers in the root section, handles of "Ручка"; `settings`
    // sets the section's drawer settings further before the drawers come.
    TCupboard *Build(int count, int32_t hands, const std::function<void(TSettingsBoxs &)> &settings = {})
    {
        return TCupboardBuilder(tree).Build([&](TCupboard *c) {
            c->FSizes.X.SetValue(0.8);
            c->FSizes.Y.SetValue(0.7);
            c->FSizes.Z.SetValue(0.49);
            for (int i = 0; i < TCupboard::dCountStaticPanel; ++i)
                if (c->FPanels[i]) c->FPanels[i]->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
            TSectionCupboard *root = Interior::RootSection(c);
            root->FSettingsBoxs->FHands = QStringLiteral("Ручка");
            root->FSettingsBoxs->FCountHands = hands;
            if (settings) settings(*root->FSettingsBoxs);
            for (int i = 0; i < count; ++i) root->AddBox();
        });
    }
    static TBoxPanel *Box(TCupboard *c, std::size_t i) { return static_cast<TBoxPanel *>(Interior::RootSection(c)->FBoxs[i]); }
    static bool Alive(TMasterFurniture *m)
    {
        const auto &all = TMasterFurniture::Masters();
        return std::find(all.begin(), all.end(), m) != all.end();
    }
};

TEST_F(DrawerFittings, HandlesArePlacedByTheirCount)
{
    TCupboard *c = Build(2, 2);
    TBoxPanel *b = Box(c, 0);
    b->UpdateHands();
    ASSERT_EQ(b->FFurnHands.size(), 2u);
    EXPECT_DOUBLE_EQ(b->FFurnHands[0]->FOffsetX, -0.5);
    EXPECT_DOUBLE_EQ(b->FFurnHands[0]->FOffsetY, -0.1);
    EXPECT_DOUBLE_EQ(b->FFurnHands[1]->FOffsetX, -0.5);
    EXPECT_DOUBLE_EQ(b->FFurnHands[1]->FOffsetY, -0.9);
    for (TMasterFurniture *m : b->FFurnHands) EXPECT_TRUE(m->FBaseIsCenter);
    // One handle with no height of its own sits in the middle; three keep their offsets.
    b->FHandCount = 1;
    b->FHandHeight = 0.0;
    b->UpdateHands();
    ASSERT_EQ(b->FFurnHands.size(), 1u);
    EXPECT_DOUBLE_EQ(b->FFurnHands[0]->FOffsetX, -0.5);
    EXPECT_DOUBLE_EQ(b->FFurnHands[0]->FOffsetY, -0.5);
    b->FHandCount = 3;
    b->UpdateHands();
    ASSERT_EQ(b->FFurnHands.size(), 3u);
    EXPECT_DOUBLE_EQ(b->FFurnHands[0]->FOffsetX, -0.5);
    // A name the table lacks changes nothing.
    b->FHandName = QStringLiteral("Нет такой");
    b->UpdateHands();
    EXPECT_EQ(b->FFurnHands.size(), 3u);
}

TEST_F(DrawerFittings, AnEditedHandleFreesTheGroupAfterAYes)
{
    TCupboard *c = Build(2, 2);
    for (int i = 0; i < 2; ++i) Box(c, i)->UpdateHands();
    TMasterFurniture *second = Box(c, 0)->FFurnHands[1];
    bool answer = false;
    int asked = 0;
    catalogue.Services.AskYesCancel = [&](const QString &text) {
        ++asked;
        EXPECT_EQ(text, QStringLiteral("Данная фурнитура принадлежит группе ящиков шкафа. Продолжить?"));
        return answer;
    };
    bool ask = true;
    EXPECT_TRUE(second->OnBeforeChange.Fire(second, nullptr, ask));
    EXPECT_EQ(Box(c, 1)->FFurnHands.size(), 2u);
    answer = true;
    ask = true;
    EXPECT_FALSE(second->OnBeforeChange.Fire(second, nullptr, ask));
    EXPECT_EQ(asked, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Box(c, i)->FFurnHands.empty()) << i;
        EXPECT_TRUE(Box(c, i)->FHandName.isEmpty()) << i;
    }
    EXPECT_TRUE(Interior::RootSection(c)->FSettingsBoxs->FHands.isEmpty());
    EXPECT_TRUE(Alive(second)); // a free fitting now
    // A free handle is the user's: its change is no longer the drawer's business.
    ask = true;
    EXPECT_FALSE(second->OnBeforeChange.Fire(second, nullptr, ask));
    EXPECT_EQ(asked, 2);
}

TEST_F(DrawerFittings, RunnersThatDoNotFitAreRefusedOrDropped)
{
    TCupboard *c = Build(1, 1);
    TBoxPanel *b = Box(c, 0);
    TSectionCupboard *root = Interior::RootSection(c);
    ASSERT_NE(b->FBottomPanel->GetNode(), nullptr);
    const double depth = root->FSize.Z->Value();
    ASSERT_LT(depth, 0.5);
    // Longer than the section: nothing changes.
    b->FSideGapLeft = 0.002;
    b->SetGuides(QStringLiteral("Направляющая 500"), false);
    EXPECT_TRUE(b->FGuideName.isEmpty());
    EXPECT_DOUBLE_EQ(b->FGuideLength, 0.0);
    EXPECT_DOUBLE_EQ(b->FSideGapLeft, 0.002);
    // Longer than a 0.42 drawer: dropped before the update, the length the largest 0.05 within it.
    b->FGuideName = QStringLiteral("Направляющая 450");
    b->FSize.Z->SetAbsValue(0.42);
    b->PrepareUpdate();
    EXPECT_TRUE(b->FGuideName.isEmpty());
    EXPECT_NEAR(b->FGuideLength, 0.4, 1e-9);
    EXPECT_DOUBLE_EQ(b->FSideGapLeft, 0.0);
    // One that fits gives its gap to both sides.
    b->FGuideName = QStringLiteral("Направляющая 450");
    b->FSize.Z->SetAbsValue(0.45);
    b->PrepareUpdate();
    EXPECT_EQ(b->FGuideName, QStringLiteral("Направляющая 450"));
    EXPECT_NEAR(b->FSideGapRight, 0.0125, 1e-6);
}

TEST_F(DrawerFittings, AGoneDrawerNoLongerAnswersForItsMasters)
{
    TCupboard *c = Build(1, 2);
    TBoxPanel *b = Box(c, 0);
    b->UpdateHands();
    ASSERT_EQ(b->FFurnHands.size(), 2u);
    TMasterFurniture *handle = b->FFurnHands[0];
    // Someone else deletes a handle: the drawer forgets its handles and their name.
    delete b->FFurnHands[1];
    EXPECT_TRUE(b->FFurnHands.empty());
    EXPECT_TRUE(b->FHandName.isEmpty());
    b->FHandName = QStringLiteral("Ручка");
    b->FHandCount = 1;
    b->UpdateHands();
    ASSERT_EQ(b->FFurnHands.size(), 1u);
    handle = b->FFurnHands[0];
    // The drawer goes while the boards keep their nodes: the handle stays and reaches it no more.
    const std::size_t watchers = handle->OnBeforeChange.Count();
    const std::size_t destroyWatchers = handle->OnDestroy.Count();
    {
        const TPartRemovalScope whole(c, TPartRemoval::KeepVisible);
        Interior::RootSection(c)->DeleteBox(b);
    }
    ASSERT_TRUE(Alive(handle));
    EXPECT_EQ(handle->OnBeforeChange.Count(), watchers - 1);
    // The drawer's handler goes (its facade holds no handle of its own, so it never watched).
    EXPECT_EQ(handle->OnDestroy.Count(), destroyWatchers - 1);
    bool ask = false;
    EXPECT_FALSE(handle->OnBeforeChange.Fire(handle, nullptr, ask));
    TMasterFurniture::Free(handle);
}

}

namespace test_drawer_fittings {

TEST_F(DrawerFittings, ADrawerThatFoundItsHandlesByKeyForgetsThemWhenOneGoes)
{
    TBoxPanel *made = Box(Build(1, 2), 0);
    made->UpdateHands();
    const std::vector<TMasterFurniture *> hands = made->FFurnHands;
    ASSERT_EQ(hands.size(), 2u);
    // A drawer that held no master before binding the keys it read.
    TBoxPanel *read = Box(Build(1, 0), 0);
    ASSERT_TRUE(read->FFurnHands.empty() && read->FFurnGuides.empty());
    read->FHandKeys = {hands[0]->FNodeKey, hands[1]->FNodeKey};
    read->BindNodeEvents();
    ASSERT_EQ(read->FFurnHands, hands);
    delete hands[1];
    EXPECT_TRUE(read->FFurnHands.empty());
    EXPECT_TRUE(made->FFurnHands.empty());
}

TEST_F(DrawerFittings, ARunnerThatFitsGivesItsLengthAndGaps)
{
    TCupboard *c = Build(1, 1);
    TBoxPanel *b = Box(c, 0);
    ASSERT_GE(Interior::RootSection(c)->FSize.Z->Value(), 0.45);
    b->SetGuides(QStringLiteral("Направляющая 450"), false);
    EXPECT_EQ(b->FGuideName, QStringLiteral("Направляющая 450"));
    EXPECT_NEAR(b->FGuideLength, 0.45, 1e-6);
    EXPECT_NEAR(b->FSideGapLeft, 0.0125, 1e-6);
    EXPECT_NEAR(b->FSideGapRight, 0.0125, 1e-6);
    // An empty name takes the runners away and keeps the chosen name.
    b->SetGuides(QString(), false);
    EXPECT_TRUE(b->FFurnGuides.empty());
    EXPECT_EQ(b->FGuideName, QStringLiteral("Направляющая 450"));
}

}

#include "ShippedJointClasses.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTree.h"

#include <QFile>
#include <map>

namespace test_drawer_fittings {

class DrawerRunnersInACabinet : public DrawerFittings {
protected:
    void SetUp() override
    {
        DrawerFittings::SetUp();
        ASSERT_FALSE(ShippedJoints::ShippedJointClasses().empty());
        Classes = std::make_unique<ShippedJoints::TJointClassesInUse>(*tree, ShippedJoints::ShippedJointClassOfKind());
    }
    TInfoJoint *JointOf(TMasterFurniture *m)
    {
        // A master on a joint holds the joint's edge, a figure beside it, and the joint's face.
        if (m->FFigures.size() != 3) return nullptr;
        for (TInfoJoint *j : tree->Joints)
            if (j->GetEdge() == m->FFigures[0] && j->GetFace() == m->FFigures[2]) return j;
        return nullptr;
    }
    void TearDown() override
    {
        Classes.reset();
        DrawerFittings::TearDown();
    }
    std::unique_ptr<ShippedJoints::TJointClassesInUse> Classes;
};

// A built cabinet's drawer stands off the section's sides by the runner gap: its runners go on
// the joints across that gap, on the bottom's ends or, for a let-in bottom, on the side walls;
// a milled let-in bottom reaches into the walls' grooves and its joints carry the groove.
TEST_F(DrawerRunnersInACabinet, RunnersSitOnTheJointsAcrossTheGapAndAMilledBottomCarriesItsGroove)
{
    struct TCase {
        const char *name;
        bool letIn, milled;
    };
    for (const TCase &k : {TCase{"plain bottom", false, false}, TCase{"let-in bottom", true, false},
                           TCase{"milled let-in bottom", true, true}}) {
        SCOPED_TRACE(k.name);
        TCupboard *c = Build(1, 1, [&](TSettingsBoxs &s) {
            s.FGuides = QStringLiteral("Направляющая 450");
            s.FBottomInclude = k.letIn;
            s.FIsCutter = k.milled;
            s.FCutterDepth = 0.006;
            s.FCutterWidth = 0.004;
        });
        ASSERT_NE(c, nullptr);
        TBoxPanel *b = Box(c, 0);
        TSectionCupboard *root = Interior::RootSection(c);
        EXPECT_NEAR(b->FSideGapLeft, 0.0125, 1e-6);
        TInfoFurnitureNode *left = root->GetLeft()->GetNode(), *right = root->GetRight()->GetNode();
        std::vector<TInfoFurnitureNode *> carriers{b->FBottomPanel->GetNode()};
        if (k.letIn) carriers = {b->FLeftPanel->GetNode(), b->FRightPanel->GetNode()};
        // One runner per side, each on a joint between a side of the section and its carrier.
        ASSERT_EQ(b->FFurnGuides.size(), 2u);
        std::vector<TInfoFurnitureNode *> faces;
        for (TMasterFurniture *m : b->FFurnGuides) {
            EXPECT_EQ(m->FName, QStringLiteral("Направляющая 450"));
            TInfoJoint *joint = JointOf(m);
            ASSERT_NE(joint, nullptr);
            EXPECT_NE(std::find(carriers.begin(), carriers.end(), joint->GetEdge()->Node()), carriers.end());
            faces.push_back(joint->GetFace()->Node());
        }
        std::sort(faces.begin(), faces.end());
        std::vector<TInfoFurnitureNode *> sides{left, right};
        std::sort(sides.begin(), sides.end());
        EXPECT_EQ(faces, sides);
        // The bottom's joints with the walls: grooved only when milled and let in.
        TInfoFurnitureNode *bottom = b->FBottomPanel->GetNode();
        int walls = 0;
        for (TInfoJoint *j : tree->Joints) {
            if (j->GetEdge()->Node() != bottom) continue;
            const TInfoFurnitureNode *face = j->GetFace()->Node();
            if (face != b->FLeftPanel->GetNode() && face != b->FRightPanel->GetNode()) continue;
            ++walls;
            EXPECT_EQ(j->FDataCutter.FIsCutter, k.milled);
            if (k.milled) { EXPECT_DOUBLE_EQ(j->FDataCutter.FDepth, 0.006); }
        }
        EXPECT_EQ(walls, k.letIn ? 2 : 0);
        // The section's sides join the drawer's boards only as faces.
        for (TInfoJoint *j : tree->Joints) {
            const TInfoFurnitureNode *e = j->GetEdge()->Node();
            if (e == left || e == right) { EXPECT_NE(j->GetFace()->Node(), bottom); }
        }
    }
}

}

namespace test_drawer_fittings {

// Drawers made with the cabinet, before any board exists, and a drawer added once the boards are
// there: each lays its boards out by its runner (the runner's length as its depth, its clearance
// beside it) and sits on a runner on each side, with its handle; so after the cabinet is built
// again.
TEST_F(DrawerRunnersInACabinet, ADrawerMadeBeforeItsBoardsOrAfterThemTakesItsRunners)
{
    Catalogue::TDBRowFurniture *row =
        AddFittingRow(*Db, QStringLiteral("Направляющая 400"), 0, 3, BoxBoard(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
    Catalogue::TDBRowFurniture::TData data;
    row->LoadData(data);
    data.GuideLength = 0.4f;
    data.GuideThickness = 0.0125f;
    row->SaveData(data);
    TCupboard *c = TCupboardBuilder(tree).Build([&](TCupboard *c) {
        c->FSizes.X.SetValue(0.4);
        c->FSizes.Y.SetValue(0.72);
        c->FSizes.Z.SetValue(0.5);
        for (int i = 0; i < TCupboard::dCountStaticPanel; ++i)
            if (c->FPanels[i]) c->FPanels[i]->SetPlateMaterial(QStringLiteral("ЛДСП 16"));
        TSectionCupboard *root = Interior::RootSection(c);
        root->FSettingsBoxs->FGuides = QStringLiteral("Направляющая 400");
        root->FSettingsBoxs->FHands = QStringLiteral("Ручка");
        root->FSettingsBoxs->FCountHands = 1;
        for (int i = 0; i < 2; ++i) root->AddBox();
    });
    ASSERT_NE(c, nullptr);
    const auto check = [&](const char *when, std::size_t drawers) {
        SCOPED_TRACE(when);
        ASSERT_EQ(Interior::RootSection(c)->FBoxs.size(), drawers);
        for (std::size_t i = 0; i < drawers; ++i) {
            SCOPED_TRACE(i);
            TBoxPanel *b = Box(c, i);
            EXPECT_EQ(b->FGuideName, QStringLiteral("Направляющая 400"));
            EXPECT_NEAR(b->FGuideLength, 0.4, 1e-6);
            EXPECT_NEAR(b->FSideGapLeft, 0.0125, 1e-6);
            EXPECT_NEAR(b->FSideGapRight, 0.0125, 1e-6);
            EXPECT_NEAR(b->FBottomPanel->FSize.Z->Value(), 0.4, 1e-6) << "the drawer as deep as its runner";
            ASSERT_EQ(b->FFurnGuides.size(), 2u);
            for (TMasterFurniture *m : b->FFurnGuides) {
                EXPECT_EQ(m->FName, QStringLiteral("Направляющая 400"));
                EXPECT_NE(JointOf(m), nullptr);
            }
            EXPECT_EQ(b->FFurnHands.size(), 1u);
        }
    };
    check("made before the boards", 2);
    Interior::RootSection(c)->AddBox();
    TCupboardBuilder::Update3D(c);
    check("one added after them, the cabinet built again", 3);
    TCupboardBuilder::Update3D(c);
    check("built again", 3);
}

}
