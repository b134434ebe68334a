#include "CupboardFixture.h"

#include "cupboard/CupboardBuilder.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"

#include <cstring>

using namespace InfoFurniture;

namespace test_cupboard_scene {

class CupboardScene : public CupboardFixture {
protected:
    std::vector<Events::TLink> cabinetLinks;
    TCupboardServices services;
    Events::TLink servicesLink;
    void SetUp() override
    {
        CupboardFixture::SetUp();
        cabinetLinks = TCupboard::ConnectCupboards(scene.get());
        Keep(TCupboard::JoinInfoTree(*tree));
        services.AskYesNoCancel = [this](const QString &text) {
            Questions << text;
            return Answer;
        };
        servicesLink = ProvideCupboardServices(*scene, services);
    }
    void TearDown() override
    {
        TInfoFurnitureNode::UnregisterSubBlock(&TCupboard::Block());
        CupboardFixture::TearDown();
    }
    TCupboard *Build()
    {
        return TCupboardBuilder(tree).Build([](TCupboard *c) {
            c->FSizes.X.SetValue(0.8);
            c->FPanels[TCupboard::SideBar]->SetPresent(false);
        });
    }
    void SelectOnly(CFurnitureNode *node)
    {
        scene->DeselectAll();
        scene->Select(node);
    }

    QStringList Questions;
    int Answer = 1;
};

// A cabinet goes along when the node deleted in the scene is its own group (FGroupID). A board's
// node is not, so removing the left side leaves the cabinet and its cover in place.
TEST_F(CupboardScene, DeletingTheGroupDeletesTheCabinetKeepingItsBoards)
{
    TCupboard *c = Build();
    TCupboard *other = Build();
    const int32_t cover = c->FPanels[TCupboard::Cover]->FNode->GetKey();
    scene->DeleteNode(scene->FindNodeByKey(other->FGroupID));
    ASSERT_EQ(TCupboard::Cupboards().size(), 1u);
    EXPECT_EQ(TCupboard::Cupboards().front(), c);
    scene->DeleteNode(scene->FindNodeByKey(c->FPanels[TCupboard::SideLeft]->FNode->GetKey()));
    EXPECT_EQ(TCupboard::Cupboards().size(), 1u); // a part's node takes no cabinet along
    EXPECT_NE(scene->FindNodeByKey(cover), nullptr);
}

TEST_F(CupboardScene, DeletingAGroupOfTwoCabinetsDeletesBoth)
{
    TCupboard *a = Build();
    TCupboard *b = Build();
    scene->DeselectAll();
    scene->Select(scene->FindNodeByKey(a->FGroupID));
    scene->Select(scene->FindNodeByKey(b->FGroupID));
    CRootNode *outer = nullptr;
    {
        // Made for the first cabinet alone, the guard also lets through a selection with the
        // second in it; the braces end it before the deletion below.
        const TCupboard::TOwnNodeMoves moves(a); // grouping two cabinets is refused otherwise
        outer = scene->Group();
    }
    ASSERT_NE(outer, nullptr);
    // Both cabinets' groups now lie inside outer and are reached from its key; outer itself stays
    // in the scene.
    TCupboard::DeleteCupboardsWithNode(scene.get(), outer->GetKey(), true);
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    EXPECT_NE(scene->FindNodeByKey(outer->GetKey()), nullptr);
}

// The scene's own removal takes the cabinets built on a removed node or within it, and only
// those: a group around two cabinets takes both, a plain object none, a cabinet's group its own.
TEST_F(CupboardScene, TheScenesRemovalTakesTheCabinetsOnOrWithinTheRemovedNodes)
{
    TCupboard *a = Build();
    TCupboard *b = Build();
    TCupboard *alone = Build();
    TCupboard *c = Build();
    SelectOnly(scene->FindNodeByKey(a->FGroupID));
    scene->Select(scene->FindNodeByKey(b->FGroupID));
    CRootNode *outer = nullptr;
    {
        const TCupboard::TOwnNodeMoves moves(a);
        outer = scene->Group();
    }
    ASSERT_NE(outer, nullptr);
    const int32_t outerKey = outer->GetKey();
    // A plain object beside them: no cabinet is over it.
    scene->DeleteNode(Leaf(QStringLiteral("plain")));
    EXPECT_EQ(TCupboard::Cupboards().size(), 4u);
    scene->DeleteNode(scene->FindNodeByKey(outerKey));
    EXPECT_EQ(TCupboard::Cupboards(), (std::vector<TCupboard *>{alone, c}));
    scene->DeleteNode(scene->FindNodeByKey(alone->FGroupID));
    EXPECT_EQ(TCupboard::Cupboards(), std::vector<TCupboard *>{c});
}

TEST_F(CupboardScene, ClearingATreeDeletesOnlyItsCabinets)
{
    Build();
    InfoEngine otherEngine;
    auto otherScene = std::make_unique<CFurnitureTree>(&otherEngine);
    TInfoFurnitureTree *otherTree = InfoFurniture::CreateInfoTree(otherScene.get());
    // The constructor itself enters the cabinet in Cupboards(), with no builder needed. Its tree
    // is another one, so the call below returns 1 and leaves it, and it is deleted before its own
    // scene goes.
    TCupboard *foreign = new TCupboard(otherTree);
    EXPECT_EQ(TCupboard::DeleteCupboardsOfTree(scene.get()), 1);
    ASSERT_EQ(TCupboard::Cupboards().size(), 1u);
    EXPECT_EQ(TCupboard::Cupboards().front(), foreign);
    TCupboard::DeleteCupboard(foreign, true);
    otherScene.reset();
    EXPECT_THROW(TCupboard::DeleteCupboard(nullptr, false), NkBrokenCondition);
}

// In scenes nobody provides defaults for, each cabinet starts from the standard defaults and
// its edits stay with it: neither the next cabinet of its scene nor one of another such scene
// takes them, the scenes still read the standard ones, and the provided scene's are untouched.
TEST_F(CupboardScene, WithoutProvidedDefaultsACabinetsEditsStayWithIt)
{
    InfoEngine bareEngine;
    CFurnitureTree bare(&bareEngine), otherBare(&bareEngine);
    TInfoFurnitureTree *bareTree = InfoFurniture::CreateInfoTree(&bare);
    TInfoFurnitureTree *otherTree = InfoFurniture::CreateInfoTree(&otherBare);
    const TCabinetDefaults standard;
    const double width = standard.Sizes.X + 0.3;
    const bool inset = standard.Cover.Inset;
    const QString plate = QStringLiteral("Дуб 18");
    TCupboard *edited = TCupboardBuilder(bareTree).Build([](TCupboard *) {});
    edited->FSizes.X.SetValue(width);
    edited->CoverPanel()->SetInset(!inset);
    edited->CoverPanel()->SetPlateMaterial(plate);
    EXPECT_DOUBLE_EQ(edited->Defaults().Sizes.X, width);
    EXPECT_EQ(edited->Defaults().Cover.Inset, !inset);

    for (CFurnitureTree *scene : {&bare, &otherBare}) {
        EXPECT_DOUBLE_EQ(CabinetDefaults(scene).Sizes.X, standard.Sizes.X);
        EXPECT_EQ(CabinetDefaults(scene).Cover.Inset, inset);
        EXPECT_EQ(CabinetDefaults(scene).Cover.PlateMaterial, standard.Cover.PlateMaterial);
    }
    for (TInfoFurnitureTree *info : {bareTree, otherTree}) {
        TCupboard *next = TCupboardBuilder(info).Build([](TCupboard *) {});
        EXPECT_DOUBLE_EQ(next->FSizes.X.GetValue(), standard.Sizes.X);
        EXPECT_EQ(next->CoverPanel()->FInset, inset);
        EXPECT_EQ(next->Defaults().Cover.PlateMaterial, standard.Cover.PlateMaterial);
    }
    EXPECT_DOUBLE_EQ(defaults.Sizes.X, standard.Sizes.X);
    EXPECT_EQ(defaults.Cover.Inset, inset);

    TCupboard::DeleteCupboardsOfTree(&bare);
    TCupboard::DeleteCupboardsOfTree(&otherBare);
    InfoFurniture::DeleteInfoTree(&bare);
    InfoFurniture::DeleteInfoTree(&otherBare);
}

// CheckUngroup returns true when the scene must not ungroup by itself, which covers a yes as well
// as a refusal. On yes the cabinet is dissolved, but the group node and the visible boards stay,
// while the hidden part loses its node.
TEST_F(CupboardScene, UngroupAsksAndDissolvesOnYes)
{
    TCupboard *c = Build();
    // Taken as plain keys while the cabinet exists: after the yes, c points to a deleted object.
    const int32_t group = c->FGroupID;
    const int32_t visible = c->FPanels[TCupboard::Cover]->FNode->GetKey();
    const int32_t hidden = c->FPanels[TCupboard::SideBar]->FNode->GetKey();
    scene->DeselectAll();
    EXPECT_FALSE(TCupboard::CheckUngroup(scene.get()));
    EXPECT_TRUE(Questions.isEmpty());

    SelectOnly(scene->FindNodeByKey(group));
    for (int answer : {0, -1}) {
        Answer = answer;
        EXPECT_TRUE(TCupboard::CheckUngroup(scene.get()));
        EXPECT_EQ(TCupboard::Cupboards().size(), 1u);
    }
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_TRUE(Questions.front().startsWith(QStringLiteral("Разгруппировка шкафа")));
    Answer = 1;
    EXPECT_TRUE(TCupboard::CheckUngroup(scene.get()));
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    EXPECT_NE(scene->FindNodeByKey(group), nullptr);
    EXPECT_NE(scene->FindNodeByKey(visible), nullptr);
    EXPECT_EQ(scene->FindNodeByKey(hidden), nullptr);
    // The group is a plain group now: a second ungroup goes on.
    EXPECT_FALSE(TCupboard::CheckUngroup(scene.get()));
}

// True from CheckGroup means refused. While a TOwnNodeMoves guard is alive the same selection is
// let through, and neither way asks the user.
TEST_F(CupboardScene, GroupingACabinetIsRefusedSilently)
{
    TCupboard *c = Build();
    SelectOnly(scene->FindNodeByKey(c->FGroupID));
    EXPECT_TRUE(TCupboard::CheckGroup(scene.get()));
    {
        const TCupboard::TOwnNodeMoves moves(c);
        EXPECT_FALSE(TCupboard::CheckGroup(scene.get()));
    }
    EXPECT_TRUE(Questions.isEmpty());
}

TEST_F(CupboardScene, SelectionFollowsTheCabinet)
{
    TCupboard *c = Build();
    int set = 0, cleared = 0;
    const Events::TLink setLink = CupboardNotices(scene.get())->CurrentSet.Subscribe([&](TCupboard *) { ++set; });
    const Events::TLink clearedLink = CupboardNotices(scene.get())->CurrentCleared.Subscribe([&] { ++cleared; });
    EXPECT_TRUE(TCupboard::SelectByNode(scene.get(), scene->FindNodeByKey(c->FPanels[TCupboard::Cover]->FNode->GetKey())));
    EXPECT_EQ(TCupboard::CurrentOf(scene.get()), c);
    EXPECT_TRUE(TCupboard::SelectByNode(scene.get(), scene->FindNodeByKey(c->FGroupID)));
    EXPECT_EQ(set, 2);
    {
        const TCupboard::TOwnNodeMoves block(c, true);
        EXPECT_FALSE(TCupboard::SelectByNode(scene.get(), nullptr));
    }
    EXPECT_EQ(TCupboard::CurrentOf(scene.get()), c);
    EXPECT_FALSE(TCupboard::SelectByNode(scene.get(), nullptr));
    EXPECT_EQ(TCupboard::CurrentOf(scene.get()), nullptr);
    EXPECT_EQ(cleared, 1);
    TCupboard::SelectByNode(scene.get(), scene->FindNodeByKey(c->FGroupID));
    TCupboard::DeleteCupboard(c, true);
    EXPECT_EQ(TCupboard::CurrentOf(scene.get()), nullptr); // cleared before the parts go
    EXPECT_EQ(cleared, 2);
}

TEST_F(CupboardScene, AfterAReadNoCabinetIsLeft)
{
    TCupboard *c = Build();
    const uint64_t id = c->FId;
    const int32_t c_group = c->FGroupID;
    const QByteArray image = Image();
    ASSERT_TRUE(image.contains(QByteArray("TCupboard::TBlockMemoryCupboard")));
    // Read back: the block makes a cabinet, the pass after the read dissolves it.
    TCupboard::DeleteCupboardsOfTree(scene.get());
    InfoFurniture::ClearInfoTree(scene.get());
    int made = 0;
    const Events::TLink going = CupboardNotices(scene.get())->Destroying.Subscribe([&](TCupboard *) { ++made; });
    Read(image);
    for (const QString &p : tree->ReadProblems()) ADD_FAILURE() << p.toStdString();
    EXPECT_EQ(made, 1); // the block made one, the pass took it
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    EXPECT_EQ(TCupboard::FindById(id), nullptr);
    EXPECT_EQ(TCupboard::CurrentOf(scene.get()), nullptr);
    // The former group holds the visible boards as plain panels.
    TInfoFurnitureNode *group = InfoFurniture::FindInfoTree(scene.get())->FindNode(c_group);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsGroup());
    for (TInfoFurnitureNode *child : group->Children()) EXPECT_EQ(child->Settings.Owner, nullptr);
}

TEST_F(CupboardScene, RefusedCabinetIsNamedAndNotWrittenBack)
{
    TCupboard *c = Build();
    const int32_t group = c->FGroupID;
    QByteArray image = Image();
    const int at = image.indexOf(QByteArray("\nTCupboard\n"));
    // A missing name gives -1, and the patch would then land on byte 15 of the image.
    ASSERT_GT(at, 0);
    // The name searched for has 9 letters and 2 line breaks, hence the 11; the byte changed is at
    // + 16.
    image[at + 11 + 1 + 4] = 9; // a newer "TCupboard" than this build reads
    TCupboard::DeleteCupboardsOfTree(scene.get());
    InfoFurniture::ClearInfoTree(scene.get());
    Read(image); // the rest of the tree is read
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(scene.get());
    ASSERT_EQ(info->ReadProblems().size(), 1);
    EXPECT_TRUE(info->ReadProblems().front().contains(QString::number(group))) << info->ReadProblems().front().toStdString();
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    EXPECT_NE(info->FindNode(group), nullptr);
    // Where no cabinet was made no block is written: the saved tree reads without a problem.
    const QByteArray again = Image();
    EXPECT_LT(again.indexOf(QByteArray("TCupboard::TBlockMemoryCupboard")), 0);
    InfoFurniture::ClearInfoTree(scene.get());
    Read(again);
    EXPECT_TRUE(InfoFurniture::FindInfoTree(scene.get())->ReadProblems().isEmpty());
}

// A tree image refused after its cabinet's block was read leaves no cabinet on the nodes the
// rollback frees: a pick and the tree's deletion afterwards meet none.
TEST_F(CupboardScene, ARefusedTreeLeavesNoCabinet)
{
    Build();
    QByteArray image = Image();
    const QByteArray name("\nTInfoFurnitureTree\n");
    const int at = image.indexOf(name);
    ASSERT_GT(at, 0);
    uint32_t count = 0;
    std::memcpy(&count, image.constData() + at + name.size() + 1 + 12, 4);
    ++count; // one node more than the image holds
    std::memcpy(image.data() + at + name.size() + 1 + 12, &count, 4);
    TCupboard::DeleteCupboardsOfTree(scene.get());
    InfoFurniture::ClearInfoTree(scene.get());
    int made = 0;
    const Events::TLink going = CupboardNotices(scene.get())->Destroying.Subscribe([&](TCupboard *) { ++made; });
    auto cursor = TMemoryCursor::ForRead(image);
    EXPECT_THROW(InfoFurniture::InfoTreeRead(scene.get(), cursor, 0), NkDamagedData);
    EXPECT_EQ(made, 1); // read, then taken back with the nodes
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    for (CFurnitureNode *n = scene->GetFirst(); n; n = n->GetNext()) TCupboard::SelectByNode(scene.get(), n);
    EXPECT_EQ(TCupboard::CurrentOf(scene.get()), nullptr);
}

}

namespace test_cupboard_scene {

QByteArray SettingsImage(TDependPanel::TSettings &s)
{
    // Serialize runs twice: with no cursor it counts the bytes, then it writes into a buffer of
    // just that size.
    QByteArray bytes(static_cast<qsizetype>(s.Serialize(nullptr, MEMORY_COUNT, 0)), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
    s.Serialize(&out, MEMORY_WRITE, 0);
    return bytes;
}

// The defaults of the sides, the cover and the back.
QByteArray DefaultsImage(TCabinetDefaults &defaults)
{
    return SettingsImage(defaults.SideLeft) + SettingsImage(defaults.SideRight) +
           SettingsImage(defaults.Cover) + SettingsImage(defaults.Back);
}

// Every default of the settings block, the interior's from the one given.
QByteArray AllDefaultsImage(TCabinetDefaults &s, const TCabinetInterior &interior)
{
    QByteArray bytes(static_cast<qsizetype>(s.Serialize(nullptr, MEMORY_COUNT, 0, interior)), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
    s.Serialize(&out, MEMORY_WRITE, 0, interior);
    return bytes;
}

// The defaults follow the user's edits only. A new cabinet takes them with the lengths that
// stay switched off in it (a bevel not made, an overhang of an inset cover, the offset of an
// overlaid back), and a read takes a cabinet's own values: neither writes into them.
TEST_F(CupboardScene, NeitherANewCabinetNorAReadChangesTheDefaults)
{
    const struct {
        const char *name;
        std::function<void()> Set;
    } cases[] = {
        {"no bevel, an inset cover, an overlaid back",
         [this] {
             for (TSidePanel::TSettings *s : {&defaults.SideLeft, &defaults.SideRight}) {
                 s->IsDilute = false;
                 s->DiluteY = 0.025;
                 s->DiluteZ = 0.027;
             }
             TCoverPanel::TSettings &cover = defaults.Cover;
             cover.Inset = true;
             cover.OverhangLeft = 0.011;
             cover.OverhangRight = 0.012;
             cover.OverhangBack = 0.013;
             cover.OverhangFront = 0.014;
             defaults.Back.Inset = false;
             defaults.Back.BackOffset = 0.017;
         }},
        {"bevels, an overlaid cover, an inset back",
         [this] {
             for (TSidePanel::TSettings *s : {&defaults.SideLeft, &defaults.SideRight}) {
                 s->IsDilute = true;
                 s->DiluteY = 0.031;
                 s->DiluteZ = 0.033;
             }
             TCoverPanel::TSettings &cover = defaults.Cover;
             cover.Inset = false;
             cover.FrontOffset = 0.019;
             defaults.Back.Inset = true;
             defaults.Back.BackOffset = 0.021;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ResetClassSettings();
        c.Set();
        const QByteArray before = DefaultsImage(defaults);
        TCupboard *made = TCupboardBuilder(InfoFurniture::FindInfoTree(scene.get())).Build([](TCupboard *) {});
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(DefaultsImage(defaults).toHex(), before.toHex()) << "a new cabinet";
        // The cabinet edited into other values (which the defaults follow), saved, and the
        // defaults put back as the user left them before the project is opened again.
        made->LeftSide()->SetDilute(!made->LeftSide()->FIsDilute);
        made->LeftSide()->FDiluteY->SetAbsValue(0.045);
        made->CoverPanel()->SetInset(!made->CoverPanel()->FInset);
        made->CoverPanel()->FOverhangLeft->SetAbsValue(0.04);
        made->BackPanel()->SetInset(!made->BackPanel()->FInset);
        made->BackPanel()->FBackOffset->SetAbsValue(0.042);
        const QByteArray image = Image();
        TCupboard::DeleteCupboardsOfTree(scene.get());
        InfoFurniture::ClearInfoTree(scene.get());
        ResetClassSettings();
        c.Set();
        const QByteArray all = AllDefaultsImage(defaults, SceneInterior());
        Read(image);
        for (const QString &p : InfoFurniture::FindInfoTree(scene.get())->ReadProblems()) ADD_FAILURE() << p.toStdString();
        EXPECT_EQ(AllDefaultsImage(defaults, SceneInterior()).toHex(), all.toHex()) << "a read";
    }
}

}
