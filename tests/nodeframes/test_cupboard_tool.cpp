// The cabinet tool frame over cabinets made in code: its page follows the selected cabinet and
// leaves with it, the part classes' default plates are mended from the plate catalogue, its
// paint handler sits on the views of the bound tree only, a new project deletes the cabinets;
// two frames in one process each follow their own document.
#include "CupboardFixture.h"

#include "cupboard/CupboardBuilder.h"
#include "nodeframes/CabinetDefaults.h"
#include "nodeframes/ui/FrameCupboard.h"

#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Interior.h"

#include <gtest/gtest.h>

namespace test_cupboard_tool {

// Another document's scene beside the fixture's: its cabinets connected, the same answers with
// notices of its own; its cabinets and information tree go with it.
struct TOtherDocument {
    TOtherDocument(InfoEngine &engine, const TCupboardServices &answers)
        : Scene(&engine), Info(InfoFurniture::CreateInfoTree(&Scene)), Services(answers), Links(TCupboard::ConnectCupboards(&Scene))
    {
        Links.push_back(ProvideCupboardServices(Scene, Services));
    }
    ~TOtherDocument()
    {
        TCupboard::DeleteCupboardsOfTree(&Scene);
        Links.clear();
        InfoFurniture::DeleteInfoTree(&Scene);
    }
    TOtherDocument(const TOtherDocument &) = delete;
    TOtherDocument &operator=(const TOtherDocument &) = delete;
    TCupboard *Build() { return TCupboardBuilder(Info).Build([](TCupboard *c) { c->FSizes.X.SetValue(0.8); }); }

    CFurnitureTree Scene;
    TInfoFurnitureTree *Info;
    const TCupboardServices Services;
    std::vector<Events::TLink> Links;
};

class CupboardTool : public CupboardFixture {
protected:
    std::vector<Events::TLink> cabinetLinks;
    void SetUp() override
    {
        CupboardFixture::SetUp();
        cabinetLinks = TCupboard::ConnectCupboards(scene.get());
        Keep(TCupboard::JoinInfoTree(*tree));
        frame = std::make_unique<TFrameCupboard>();
        frame->IsToolTabActive = [this] { return page == QStringLiteral("tcCupboard"); };
        frame->ShowToolTab = [this](bool show) {
            page = show ? QStringLiteral("tcCupboard") : QString();
            ++switches;
        };
        frame->AddPaint = [this](TInfoFurnitureTree *t, std::function<void(QPainter &)>) { painted.push_back(t); };
        frame->RemovePaint = [this](TInfoFurnitureTree *t) { std::erase(painted, t); ++removed; };
        frame->SetTree(scene.get());
    }
    void TearDown() override
    {
        frame.reset();
        TInfoFurnitureNode::UnregisterSubBlock(&TCupboard::Block());
        CupboardFixture::TearDown();
    }
    TCupboard *Build()
    {
        return TCupboardBuilder(tree).Build([](TCupboard *c) { c->FSizes.X.SetValue(0.8); });
    }
    CFurnitureNode *Cover(TCupboard *c) { return scene->FindNodeByKey(c->FPanels[TCupboard::Cover]->FNode->GetKey()); }

    std::unique_ptr<TFrameCupboard> frame;
    QString page = QStringLiteral("tcInfoTree");
    int switches = 0, removed = 0;
    std::vector<TInfoFurnitureTree *> painted;
};

TEST_F(CupboardTool, ThePageFollowsTheSelectedCabinetAndLeavesWithIt)
{
    TCupboard *a = Build(), *b = Build();
    ASSERT_TRUE(TCupboard::SelectByNode(scene.get(), Cover(a)));
    EXPECT_EQ(frame->Current(), a);
    EXPECT_EQ(page, QStringLiteral("tcCupboard"));
    EXPECT_EQ(switches, 1);
    // Its own cabinet again while the page is up: no switch.
    TCupboard::SelectByNode(scene.get(), scene->FindNodeByKey(a->FGroupID));
    EXPECT_EQ(switches, 1);
    // Leaving the cabinets leaves the page; another page is left alone.
    TCupboard::SelectByNode(scene.get(), nullptr);
    EXPECT_EQ(page, QString());
    EXPECT_EQ(switches, 2);
    TCupboard::SelectByNode(scene.get(), Cover(b));
    page = QStringLiteral("tcRulers");
    TCupboard::SelectByNode(scene.get(), nullptr);
    EXPECT_EQ(page, QStringLiteral("tcRulers"));

    // A cabinet going: the current one leaves the page and the frame; another changes nothing.
    TCupboard::SelectByNode(scene.get(), Cover(b));
    ASSERT_EQ(page, QStringLiteral("tcCupboard"));
    TCupboard::DeleteCupboard(a, true);
    EXPECT_EQ(frame->Current(), b);
    EXPECT_EQ(page, QStringLiteral("tcCupboard"));
    TCupboard::DeleteCupboard(b, true);
    EXPECT_EQ(frame->Current(), nullptr);
    EXPECT_EQ(page, QString());
}

// The frame follows the cabinets of the bound document only: another scene's picks and cabinets
// leave it as it is; bound to that scene, it forgets what it showed and follows that one.
TEST_F(CupboardTool, AnotherScenesCabinetsLeaveTheFrameAlone)
{
    TCupboard *a = Build();
    TOtherDocument otherDocument(engine, standIn);
    CFurnitureTree &second = otherDocument.Scene;
    ASSERT_NE(otherDocument.Info, nullptr);
    TCupboard *b = otherDocument.Build();
    CFurnitureNode *coverB = second.FindNodeByKey(b->FPanels[TCupboard::Cover]->FNode->GetKey());

    ASSERT_TRUE(TCupboard::SelectByNode(scene.get(), Cover(a)));
    frame->PrimaryPart = a->FPanels[TCupboard::Cover];
    EXPECT_FALSE(TCupboard::SelectByNode(&second, coverB));  // nobody shows the second scene
    EXPECT_EQ(TCupboard::CurrentOf(&second), b);
    TCupboard::SelectByNode(&second, nullptr);
    EXPECT_EQ(frame->Current(), a);
    EXPECT_EQ(page, QStringLiteral("tcCupboard"));
    EXPECT_EQ(switches, 1);
    TCupboard::SelectByNode(&second, coverB);
    TCupboard::DeleteCupboardsOfTree(&second);
    EXPECT_EQ(frame->Current(), a);
    EXPECT_EQ(frame->PrimaryPart, a->FPanels[TCupboard::Cover]);
    EXPECT_EQ(page, QStringLiteral("tcCupboard"));

    b = otherDocument.Build();
    frame->SetTree(&second);
    EXPECT_EQ(frame->Current(), nullptr);
    EXPECT_EQ(frame->PrimaryPart, nullptr);
    TCupboard::SelectByNode(scene.get(), nullptr);
    EXPECT_EQ(page, QStringLiteral("tcCupboard"));  // the first scene's leaving is not heard
    EXPECT_TRUE(TCupboard::SelectByNode(&second, second.FindNodeByKey(b->FGroupID)));
    EXPECT_EQ(frame->Current(), b);
    TCupboard::DeleteCupboardsOfTree(&second);
    EXPECT_EQ(frame->Current(), nullptr);
    EXPECT_EQ(page, QString());
    frame->SetTree(scene.get());
}

// Two frames, as two main windows hold them, each bound to a document of its own: a pick or a
// cabinet going in one document reaches that document's frame only, also after the other frame
// has gone.
TEST_F(CupboardTool, EachOfTwoFramesFollowsItsOwnDocument)
{
    TOtherDocument otherDocument(engine, standIn);
    CFurnitureTree &second = otherDocument.Scene;
    ASSERT_NE(otherDocument.Info, nullptr);
    QString otherPage;
    auto otherFrame = std::make_unique<TFrameCupboard>();
    otherFrame->IsToolTabActive = [&] { return otherPage == QStringLiteral("tcCupboard"); };
    otherFrame->ShowToolTab = [&](bool show) { otherPage = show ? QStringLiteral("tcCupboard") : QString(); };
    otherFrame->SetTree(&second);
    TCupboard *a = Build();
    TCupboard *b = otherDocument.Build();

    ASSERT_TRUE(TCupboard::SelectByNode(&second, second.FindNodeByKey(b->FGroupID)));
    EXPECT_EQ(otherFrame->Current(), b);
    EXPECT_EQ(otherPage, QStringLiteral("tcCupboard"));
    EXPECT_EQ(frame->Current(), nullptr);
    EXPECT_NE(page, QStringLiteral("tcCupboard"));
    ASSERT_TRUE(TCupboard::SelectByNode(scene.get(), Cover(a)));
    EXPECT_EQ(frame->Current(), a);
    EXPECT_EQ(otherFrame->Current(), b);
    TCupboard::DeleteCupboard(a, true);
    EXPECT_EQ(frame->Current(), nullptr);
    EXPECT_EQ(page, QString());
    EXPECT_EQ(otherFrame->Current(), b);
    EXPECT_EQ(otherPage, QStringLiteral("tcCupboard"));

    // The first frame gone, the second still follows its document.
    frame.reset();
    TCupboard::SelectByNode(&second, nullptr);
    EXPECT_EQ(otherPage, QString());
    TCupboard::DeleteCupboardsOfTree(&second);
    EXPECT_EQ(otherFrame->Current(), nullptr);
}

// A highlighted part is forgotten when it goes, with a cabinet that is not the current one.
TEST_F(CupboardTool, AHighlightedPartThatGoesIsForgotten)
{
    TCupboard *a = Build(), *b = Build();
    TDependPanel *coverA = a->FPanels[TCupboard::Cover], *coverB = b->FPanels[TCupboard::Cover];
    frame->PrimaryPart = coverA;
    frame->SecondaryPart = coverB;
    TCupboard::DeleteCupboard(a, true);
    EXPECT_EQ(frame->PrimaryPart, nullptr);
    EXPECT_EQ(frame->SecondaryPart, coverB);
    TCupboard::DeleteCupboard(b, true);
    EXPECT_EQ(frame->SecondaryPart, nullptr);
}

TEST_F(CupboardTool, ThePaintHandlerSitsOnTheBoundTreeOnly)
{
    frame->SetTree(scene.get());
    frame->SetTree(scene.get());
    EXPECT_EQ(painted, (std::vector<TInfoFurnitureTree *>{tree}));
    // A scene tree without an information tree changes nothing.
    CFurnitureTree bare(&engine);
    frame->SetTree(&bare);
    EXPECT_EQ(frame->Tree(), tree);
    EXPECT_EQ(painted.size(), 1u);
    // Another document: the first one's views lose the handler.
    CFurnitureTree second(&engine);
    TInfoFurnitureTree *other = InfoFurniture::CreateInfoTree(&second);
    ASSERT_NE(other, nullptr);
    frame->SetTree(&second);
    EXPECT_EQ(painted, (std::vector<TInfoFurnitureTree *>{other}));
    EXPECT_EQ(removed, 1);
    // Gone with the frame.
    frame.reset();
    EXPECT_TRUE(painted.empty());
    EXPECT_EQ(removed, 2);
}

TEST_F(CupboardTool, ANewProjectDeletesTheCabinets)
{
    Build();
    Build();
    ASSERT_EQ(TCupboard::Cupboards().size(), 2u);
    frame->ClearTree(scene.get());
    EXPECT_TRUE(TCupboard::Cupboards().empty());
}

TEST_F(CupboardTool, DefaultPlatesNotInTheCatalogueTakeTheFirstThickPlate)
{
    EXPECT_EQ(NodeFrames::FirstThickPlate({{"Бумага", 0}, {"Шпон", 0.0005}, {"ЛДСП 16", 0.016}, {"ЛДСП 18", 0.018}}),
              QStringLiteral("ЛДСП 16"));
    EXPECT_EQ(NodeFrames::FirstThickPlate({{"Шпон", 0.0005}}), QString());
    EXPECT_EQ(NodeFrames::FirstThickPlate({}), QString());

    defaults.Cover.PlateMaterial = QStringLiteral("ЛДСП 18");
    defaults.Back.PlateMaterial = QStringLiteral("Снятый с продажи");
    const std::vector<QString *> names = NodeFrames::CabinetPlateDefaults(defaults, StandardInterior());
    ASSERT_GE(names.size(), 11u);
    EXPECT_EQ(names[1], &defaults.Cover.PlateMaterial);
    const QStringList rows{QStringLiteral("ЛДСП 16"), QStringLiteral("ЛДСП 18")};
    NodeFrames::MendPlateNames(names, [&](const QString &n) { return rows.contains(n); }, QStringLiteral("ЛДСП 16"));
    EXPECT_EQ(defaults.Cover.PlateMaterial, QStringLiteral("ЛДСП 18"));
    EXPECT_EQ(defaults.Back.PlateMaterial, QStringLiteral("ЛДСП 16"));
    // An empty table: every name becomes empty.
    NodeFrames::MendPlateNames(names, [](const QString &) { return false; }, QString());
    for (QString *n : names) EXPECT_TRUE(n->isEmpty());
}

}

namespace test_cupboard_tool {

// The drawers' six plates are mended with the rest: a plate the catalogue lacks takes the first
// thick plate, one it holds stays.
TEST_F(CupboardTool, TheDrawersSixPlatesAreMendedByTheCatalogue)
{
    TBoxPanel::TSettings &drawer = defaults.Box;
    const struct {
        QString TBoxPanel::TSettings::*Field;
        const char *Set, *After;
    } cases[] = {
        {&TBoxPanel::TSettings::LeftPlate, "Снятый с продажи", "ЛДСП 16"}, {&TBoxPanel::TSettings::RightPlate, "ЛДСП 18", "ЛДСП 18"},
        {&TBoxPanel::TSettings::BackPlate, "ДВП 3", "ЛДСП 16"},           {&TBoxPanel::TSettings::FrontPlate, "МДФ 19", "МДФ 19"},
        {&TBoxPanel::TSettings::BottomPlate, "", "ЛДСП 16"},              {&TBoxPanel::TSettings::FacadePlate, "Стекло 4", "ЛДСП 16"},
    };
    for (const auto &c : cases) drawer.*c.Field = QString::fromUtf8(c.Set);
    const QStringList rows{QStringLiteral("ЛДСП 16"), QStringLiteral("ЛДСП 18"), QStringLiteral("МДФ 19")};
    NodeFrames::MendPlateNames(NodeFrames::CabinetPlateDefaults(defaults, StandardInterior()), [&](const QString &n) { return rows.contains(n); },
                               QStringLiteral("ЛДСП 16"));
    for (const auto &c : cases) EXPECT_EQ(drawer.*c.Field, QString::fromUtf8(c.After)) << c.Set;
    drawer = TBoxPanel::TSettings();
}

}
