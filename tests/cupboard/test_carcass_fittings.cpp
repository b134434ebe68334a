// The carcass parts that reach the fittings: the bottom's leg fittings and the back's groove
// on its joints.
#include "CupboardFixture.h"
#include "BoardMeshes.h"
#include "FittingRows.h"
#include "ShippedJointClasses.h"

#include "catalogue/CatalogueDatabases.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/MasterCupboard.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>

using namespace InfoFurniture;

namespace test_carcass_fittings {

class CarcassFittings : public CupboardFixture {
protected:
    void SetUp() override
    {
        EnsureTestApplication<QCoreApplication>("test_cupboard_fittings");
        CupboardFixture::SetUp();
        catalogue.Plates[QStringLiteral("ЛДСП 16")] = 0.016;
        catalogue.Install(scene.get());
        EmptyInterior();
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Dir.path());
        Db->Open();
        fittingTables = Fittings::ProvideFittingTables(*scene, *Db);
        TMasterFurniture::RegisterBlocks();
        Keep(TMasterFurniture::JoinInfoTree(*tree));
        fittingLinks = TMasterFurniture::ListenTo(*scene);
        // Facial fittings: a leg, a 0.03 cube on its base hole, and a handle.
        AddFittingRow(*Db, QStringLiteral("Опора"), 1, 0, BoxBoard(0, 0, 0, 0.03f, 0.03f, 0.03f, 2));
        AddFittingRow(*Db, QStringLiteral("Ручка"), 1, 0, BoxBoard(0, 0, 0, 0.01f, 0.01f, 0.01f, 2));
    }
    std::vector<Events::TLink> fittingLinks;
    Events::TLink fittingTables;
    void TearDown() override
    {
        CupboardFixture::TearDown();
        for (TMasterFurniture *m : std::vector(TMasterFurniture::Masters())) TMasterFurniture::Free(m);
        TMasterFurniture::UnregisterBlocks();
        fittingTables = {};
        Db.reset();
    }
    // A cabinet whose bottom carries legs of "Опора" at (0.05, 0.04).
    TBottomPanel *BottomWithLegs()
    {
        TCupboard *c = BuildCarcass([](TCupboard *c) {
            c->BottomPanel()->FLegFitting = QStringLiteral("Опора");
            c->BottomPanel()->FLegOffsetX = 0.05;
            c->BottomPanel()->FLegOffsetY = 0.04;
        });
        return c->BottomPanel();
    }
    static bool Alive(TMasterFurniture *m)
    {
        const auto &all = TMasterFurniture::Masters();
        return std::find(all.begin(), all.end(), m) != all.end();
    }

    TTestCatalogue catalogue;
    QTemporaryDir Dir;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
};

TEST_F(CarcassFittings, LegsStandAtTheFourCornersOfTheBottom)
{
    TBottomPanel *bottom = BottomWithLegs();
    ASSERT_EQ(bottom->FFurnLegs.size(), 4u);
    const bool reverse[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (int i = 0; i < 4; ++i) {
        TMasterFurniture *leg = bottom->FFurnLegs[i];
        EXPECT_EQ(leg->FReverseX, reverse[i][0]) << "leg " << i;
        EXPECT_EQ(leg->FReverseY, reverse[i][1]) << "leg " << i;
        EXPECT_DOUBLE_EQ(leg->FOffsetX, 0.05) << "leg " << i;
        EXPECT_DOUBLE_EQ(leg->FOffsetY, 0.04) << "leg " << i;
        EXPECT_EQ(leg->FName, QStringLiteral("Опора"));
        EXPECT_EQ(leg->GetBaseNode(), bottom->FNode);
    }
    // Each update places the same four again.
    const std::vector<TMasterFurniture *> legs = bottom->FFurnLegs;
    bottom->Update3D(nullptr);
    EXPECT_EQ(bottom->FFurnLegs, legs);
    // The legs' height lowers the cabinet's box.
    EXPECT_NEAR(bottom->GetLegsHeight(), 0.03, 1e-4);
    D3DVECTOR lo, hi;
    ASSERT_TRUE(bottom->FCupboard->Master()->GetBox(lo, hi));
    EXPECT_NEAR(lo.y, -0.03, 1e-4);
}

TEST_F(CarcassFittings, LegsFollowTheirFittingName)
{
    // No name, or a name the catalogue lacks: no legs and no height.
    TBottomPanel *bottom = BuildCarcass()->BottomPanel();
    EXPECT_TRUE(bottom->FFurnLegs.empty());
    EXPECT_EQ(bottom->GetLegsHeight(), 0.0);
    bottom->FLegFitting = QStringLiteral("нет такой");
    bottom->Update3D(nullptr);
    EXPECT_TRUE(bottom->FFurnLegs.empty());

    // Six legs (an old file) are cut to four by destroying the first two.
    bottom->FLegFitting = QStringLiteral("опора"); // names compare without case
    bottom->Update3D(nullptr);
    ASSERT_EQ(bottom->FFurnLegs.size(), 4u);
    auto *extra1 = new TMasterFurniture(tree, Fittings::FindFurnitureRow(tree, QStringLiteral("Опора")), bottom->FNode);
    auto *extra2 = new TMasterFurniture(tree, Fittings::FindFurnitureRow(tree, QStringLiteral("Опора")), bottom->FNode);
    std::vector<TMasterFurniture *> six = {extra1, extra2};
    six.insert(six.end(), bottom->FFurnLegs.begin(), bottom->FFurnLegs.end());
    bottom->FFurnLegs = six;
    bottom->Update3D(nullptr);
    EXPECT_FALSE(Alive(extra1));
    EXPECT_FALSE(Alive(extra2));
    EXPECT_EQ(bottom->FFurnLegs, std::vector<TMasterFurniture *>(six.begin() + 2, six.end()));

    // Clearing the name destroys all four at the next update, without the bottom reacting.
    const std::vector<TMasterFurniture *> legs = bottom->FFurnLegs;
    bottom->FLegFitting.clear();
    bottom->Update3D(nullptr);
    EXPECT_TRUE(bottom->FFurnLegs.empty());
    for (TMasterFurniture *m : legs) EXPECT_FALSE(Alive(m));
}

TEST_F(CarcassFittings, EditingALegAsksAndHandsAllFourOver)
{
    TBottomPanel *bottom = BottomWithLegs();
    const std::vector<TMasterFurniture *> legs = bottom->FFurnLegs;
    int asked = 0;
    QString question;
    bool answer = false;
    catalogue.Services.AskYesCancel = [&](const QString &text) {
        ++asked;
        question = text;
        return answer;
    };
    // Cancel: the change is refused and nothing moves.
    bool ask = true;
    EXPECT_TRUE(legs[1]->OnBeforeChange.Fire(legs[1], nullptr, ask));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(question, QStringLiteral("Данная фурнитура принадлежит дну шкафа.Продолжить? "));
    EXPECT_EQ(bottom->FFurnLegs, legs);
    EXPECT_EQ(bottom->FLegFitting, QStringLiteral("Опора"));

    // Yes: the legs stay as the user's plain fittings and no new ones come.
    answer = true;
    ask = true;
    EXPECT_FALSE(legs[1]->OnBeforeChange.Fire(legs[1], nullptr, ask));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(ask);
    EXPECT_TRUE(bottom->FFurnLegs.empty());
    EXPECT_TRUE(bottom->FLegFitting.isEmpty());
    bottom->Update3D(nullptr);
    EXPECT_TRUE(bottom->FFurnLegs.empty());
    for (TMasterFurniture *m : legs) EXPECT_TRUE(Alive(m));
    // A later edit of a former leg asks nothing.
    legs[2]->SetOffsetX(0.1);
    EXPECT_EQ(asked, 2);
}

TEST_F(CarcassFittings, ALegsOwnSetterReleasesWithoutAsking)
{
    TBottomPanel *bottom = BottomWithLegs();
    int asked = 0;
    catalogue.Services.AskYesCancel = [&](const QString &) {
        ++asked;
        return false;
    };
    TMasterFurniture *leg = bottom->FFurnLegs[0];
    leg->SetOffsetX(0.2);
    EXPECT_EQ(asked, 0);
    EXPECT_DOUBLE_EQ(leg->FOffsetX, 0.2);
    EXPECT_TRUE(bottom->FFurnLegs.empty());
}

TEST_F(CarcassFittings, DeletingOneLegReleasesTheOthers)
{
    TBottomPanel *bottom = BottomWithLegs();
    const std::vector<TMasterFurniture *> legs = bottom->FFurnLegs;
    delete legs[3];
    EXPECT_TRUE(bottom->FFurnLegs.empty());
    EXPECT_TRUE(bottom->FLegFitting.isEmpty());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Alive(legs[i]));
}

TEST_F(CarcassFittings, StoredLegKeysFindTheLegsAgain)
{
    TBottomPanel *bottom = BottomWithLegs();
    const std::vector<TMasterFurniture *> legs = bottom->FFurnLegs;
    QByteArray bytes(static_cast<qsizetype>(bottom->Serialize(nullptr, MEMORY_COUNT, 0)), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
    bottom->Serialize(&out, MEMORY_WRITE, 0);
    // The block ends with the four legs' node keys.
    TFixture tail;
    tail.I32(4);
    for (TMasterFurniture *m : legs) tail.I32(m->FNodeKey);
    EXPECT_TRUE(bytes.endsWith(tail.Bytes));

    // Read into a bottom of its own: the keys resolve to the same fittings when the nodes bind.
    TCupboard *other = BuildCarcass();
    TBottomPanel *reader = other->BottomPanel();
    TMemoryCursor in = TMemoryCursor::ForRead(bytes);
    reader->Serialize(&in, MEMORY_READ, 0);
    EXPECT_EQ(reader->FLegKeys.size(), 4u);
    reader->BindNodeEvents();
    EXPECT_TRUE(reader->FLegKeys.empty());
    EXPECT_EQ(reader->FFurnLegs, legs);
    // A key without its fitting is skipped.
    reader->FFurnLegs.clear();
    reader->FLegKeys = {legs[0]->FNodeKey, 99999};
    reader->BindNodeEvents();
    EXPECT_EQ(reader->FFurnLegs, std::vector<TMasterFurniture *>{legs[0]});
    // Legs found by their keys alone are let go when one of them is deleted elsewhere.
    delete legs[0];
    EXPECT_TRUE(reader->FFurnLegs.empty());
}

TEST_F(CarcassFittings, AnOldFileFindsItsLegsByName)
{
    TBottomPanel *bottom = BuildCarcass()->BottomPanel();
    bottom->FLegFitting = QStringLiteral("Опора");
    bottom->Update3D(nullptr);
    const std::vector<TMasterFurniture *> legs = bottom->FFurnLegs;
    ASSERT_EQ(legs.size(), 4u);
    auto *handle = new TMasterFurniture(tree, Fittings::FindFurnitureRow(tree, QStringLiteral("Ручка")), bottom->FNode);
    // As a block of version 2 leaves them: no list, only the marker key.
    bottom->FFurnLegs.clear();
    bottom->FLegKeys = {TBottomPanel::OldLegsKey};
    bottom->BindNodeEvents();
    EXPECT_FALSE(Alive(handle)); // another facial fitting on the bottom goes
    std::vector<TMasterFurniture *> found = bottom->FFurnLegs, expected = legs;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(bottom->FLegKeys.empty());
}

TEST_F(CarcassFittings, BackGrooveGoesOnTheJointsOfItsEdges)
{
    // The catalogue lets back panels (kind 12) reach into the boards they meet, partly covered.
    const ShippedJoints::TJointClassesInUse classes(
        *tree, [](int32_t kind) { return kind == 12 ? InfoJoints::ClassReach | InfoJoints::ClassPartial : 0; });
    TCupboard *c = BuildCarcass([](TCupboard *c) {
        TBackPanel *back = c->BackPanel();
        back->FGroove = true;
        back->FGrooveDepth = 0.008;
        back->FGrooveWidth = 0.004;
        back->FRabbet = true;
    });
    TBackPanel *back = c->BackPanel();
    ASSERT_NE(back->FNode, nullptr);
    int edges = 0;
    for (TInfoJoint *j : tree->Joints) {
        if (j->GetEdge()->Node() != back->FNode) {
            EXPECT_FALSE(j->FDataCutter.FIsCutter); // the back as the face: left alone
            continue;
        }
        ++edges;
        EXPECT_TRUE(j->FDataCutter.FIsCutter);
        EXPECT_DOUBLE_EQ(j->FDataCutter.FDepth, 0.008);
        EXPECT_DOUBLE_EQ(j->FDataCutter.FWidth, 0.004);
        EXPECT_TRUE(j->FDataCutter.FIsQuarter);
    }
    EXPECT_EQ(edges, 4); // the sides, the cover and the bottom
    // Turned overlay, the milling goes off.
    back->SetInset(false);
    back->UpdateFittings();
    for (TInfoJoint *j : tree->Joints)
        EXPECT_TRUE(j->GetEdge()->Node() != back->FNode || !j->FDataCutter.FIsCutter);
}

}

#include <set>

namespace test_carcass_fittings {

TEST_F(CarcassFittings, TheShippedBackPanelKindReachesIntoItsGrooves)
{
    // The program's own joint classes: a back widened into its grooves reaches into the boards
    // it meets, and its top and bottom edges run past the cover and the bottom into the sides.
    ASSERT_EQ(ShippedJoints::ShippedJointClasses().count(12), 1u);
    const ShippedJoints::TJointClassesInUse classes(*tree, ShippedJoints::ShippedJointClassOfKind());
    TCupboard *c = BuildCarcass([](TCupboard *c) {
        TBackPanel *back = c->BackPanel();
        back->FGroove = true;
        back->FGrooveDepth = 0.008;
        back->FGrooveWidth = 0.004;
    });
    TBackPanel *back = c->BackPanel();
    ASSERT_NE(back->FNode, nullptr);
    std::set<TInfoFurnitureNode *> faces;
    for (TInfoJoint *j : tree->Joints) {
        if (j->GetEdge()->Node() != back->FNode) continue;
        faces.insert(j->GetFace()->Node());
        EXPECT_TRUE(j->FDataCutter.FIsCutter);
        EXPECT_DOUBLE_EQ(j->FDataCutter.FDepth, 0.008);
    }
    const std::set<TInfoFurnitureNode *> carcass = {c->LeftSide()->FNode, c->RightSide()->FNode, c->CoverPanel()->FNode,
                                                    c->BottomPanel()->FNode};
    EXPECT_EQ(faces, carcass);
}

}
