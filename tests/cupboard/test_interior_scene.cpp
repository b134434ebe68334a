/*
 * Checks how a cabinet's interior (sections, partitions, shelves, drawers and fronts) behaves in a
 * scene. Most tests furnish a cabinet through Build and then follow one of two paths. Some write
 * it out, delete the cabinets, clear the info tree and read the bytes back; others rebuild or
 * ungroup the live parts and compare nodes before and after. Cabinets and parts are deleted or
 * replaced on the way, so the tests carry group keys, matrices or text across each step rather
 * than pointers. World matrices must be recomputed from the top of the scene before positions are
 * compared.
 */
#include "InteriorFixture.h"

#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Interior.h"
#include "geometry/D3DMath.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <QRegularExpression>
#include <cmath>

using namespace InfoFurniture;

namespace test_interior_scene {

// Adds text dumps of a cabinet's nodes to the scene fixture, and the exact text expected of them.
// DissolvedLines and ExpectedDissolvedBoards must keep the same line format, as
// ExpectDissolvedCabinets compares them as whole strings.
class InteriorScene : public InteriorSceneFixture {
protected:
    // The tests below count on what this furnishing gives: one partition, one shelf in the second
    // section, two fronts and the single gap between them.
    TCupboard *Furnished() { return Build(PartitionShelfAndDoors); }
    std::vector<QString> Names(TInfoFurnitureNode *group)
    {
        std::vector<TInfoFurnitureNode *> nodes{group};
        group->CollectNodes(nodes, 0, true, true);
        std::vector<QString> names;
        for (TInfoFurnitureNode *n : nodes) names.push_back(n->GetName());
        return names;
    }
    // A dissolved cabinet's nodes as lines (see ADissolvedCabinetLeavesTheSameBoardsAndJoints),
    // its bounds along X taken back by `dx` millimetres.
    static QString DissolvedLines(TInfoFurnitureNode *cabinet, int dx)
    {
        QStringList lines;
        std::vector<TInfoFurnitureNode *> nodes;
        cabinet->CollectNodes(nodes, 0, true, true);
        // Rounds to whole millimetres first and then subtracts, so float noise in a shifted
        // cabinet does not show. With dx 2200, a right wall starting at 3.184 gives 3184 - 2200 =
        // 984, the same as in the first cabinet.
        const auto mm = [](float v, int minus = 0) { return QString::number(std::lround(double(v) * 1000.0) - minus); };
        for (TInfoFurnitureNode *n : nodes) {
            int depth = 0;
            // Counts the steps up to the cabinet and stops at the cabinet's own parent, so the
            // cabinet gets 0 and its direct children 1. A drawer's wall passes the drawer, its
            // section, the sections' group and the cabinet: 4.
            for (TInfoFurnitureNode *p = n->GetParent(); p && p != cabinet->GetParent(); p = p->GetParent()) ++depth;
            // A group's number counts the groups made so far in the process ("Ящик 3"): left out.
            QString name = n->GetName();
            if (n->IsGroup()) name.remove(QRegularExpression(QStringLiteral("\\s*\\d+$")));
            QString line = QString::number(depth) + QLatin1Char(' ') + name + (n->IsGroup() ? " group" : " board") +
                           (n->IsVisible() ? "" : " hidden");
            if (!n->IsGroup()) {
                D3DVECTOR lo, hi;
                // The bounds are taken from the scene's origin along its axes, not from the
                // cabinet. That is why dx has to be taken off X, and why the caller applies the
                // matrices first.
                n->GetBounds(lo, hi, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, nullptr, true);
                line += QStringLiteral(" %1,%2,%3..%4,%5,%6").arg(mm(lo.x, dx), mm(lo.y), mm(lo.z), mm(hi.x, dx), mm(hi.y), mm(hi.z));
                // The plate's name ends the line only if the board has a named first material;
                // otherwise the line stops after the bounds.
                if (n->GetMaterialCount() > 0 && !n->GetMaterialName(0).isEmpty()) line += QLatin1Char(' ') + n->GetMaterialName(0);
            }
            lines << line;
        }
        return lines.join(QLatin1Char('\n'));
    }
    // Reads `count` such cabinets side by side and checks what each leaves.
    void ExpectDissolvedCabinets(int count);
    static QString ExpectedDissolvedBoards()
    {
        // The numbers hang together. The partition at 508..524 leaves openings of 16..508 and
        // 524..984; the shelves stand 400 apart; the drawer fronts are 664 high with 3 between
        // them (1..665, 668..1332, 1335..1999). Drawer walls keep 10 from the partition and the
        // right wall: 534 and 974. The order of lines counts too, as it is the order of the nodes
        // in the group.
        return QString::fromUtf8(R"(0 Изделие group
1 Стенка Правая board 984,0,16..1000,1984,584 ЛДСП 16
1 Стенка левая board 0,0,16..16,1984,584 ЛДСП 16
1 Крышка board 0,1984,16..1000,2000,584 ЛДСП 16
1 Дно board 16,0,16..984,16,584 ЛДСП 16
1 Стенка задняя board 0,0,584..1000,2000,600 ЛДСП 16
1 Фасады group
2 Фасад board 0,0,0..524,2000,16 ЛДСП 16
1 Секции group
2 Вертикаль board 508,16,16..524,1984,584 ЛДСП 16
2 Секция group
3 Полка board 16,916,16..508,932,584 ЛДСП 16
3 Полка board 16,1316,16..508,1332,584 ЛДСП 16
3 Полка board 16,1716,16..508,1732,584 ЛДСП 16
2 Секция group
3 Ящик group
4 Левая стенка ящика board 534,43,16..550,655,584 ЛДСП 16
4 Правая стенка ящика board 958,43,16..974,655,584 ЛДСП 16
4 Задняя стенка ящика board 550,43,568..958,655,584 ЛДСП 16
4 Передняя стенка ящика board 550,43,16..958,655,32 ЛДСП 16
4 Дно ящика board 534,27,16..974,43,584 ЛДСП 16
4 Фасад ящика board 509,1,0..999,665,16 ЛДСП 16
3 Ящик group
4 Левая стенка ящика board 534,694,16..550,1322,584 ЛДСП 16
4 Правая стенка ящика board 958,694,16..974,1322,584 ЛДСП 16
4 Задняя стенка ящика board 550,694,568..958,1322,584 ЛДСП 16
4 Передняя стенка ящика board 550,694,16..958,1322,32 ЛДСП 16
4 Дно ящика board 534,678,16..974,694,584 ЛДСП 16
4 Фасад ящика board 509,668,0..999,1332,16 ЛДСП 16
3 Ящик group
4 Левая стенка ящика board 534,1361,16..550,1973,584 ЛДСП 16
4 Правая стенка ящика board 958,1361,16..974,1973,584 ЛДСП 16
4 Задняя стенка ящика board 550,1361,568..958,1973,584 ЛДСП 16
4 Передняя стенка ящика board 550,1361,16..958,1973,32 ЛДСП 16
4 Дно ящика board 534,1345,16..974,1361,584 ЛДСП 16
4 Фасад ящика board 509,1335,0..999,1999,16 ЛДСП 16)");
    }
    static QString ExpectedDissolvedJoints()
    {
        // Each line is the face board, then the edge board, one line per joint, so three shelves
        // or three drawers repeat a line three times. Shelves give 3 x 4 = 12 lines, drawers 3 x
        // 14 = 42 and the remaining boards 13, which makes 67. The list must be kept in QString's
        // case-sensitive order, since only the joints found are sorted: a capital comes before a
        // small letter, so "Стенка Правая" stands before "Стенка задняя".
        return QString::fromUtf8(R"(Вертикаль / Полка
Вертикаль / Полка
Вертикаль / Полка
Дно / Вертикаль
Дно ящика / Задняя стенка ящика
Дно ящика / Задняя стенка ящика
Дно ящика / Задняя стенка ящика
Дно ящика / Левая стенка ящика
Дно ящика / Левая стенка ящика
Дно ящика / Левая стенка ящика
Дно ящика / Передняя стенка ящика
Дно ящика / Передняя стенка ящика
Дно ящика / Передняя стенка ящика
Дно ящика / Правая стенка ящика
Дно ящика / Правая стенка ящика
Дно ящика / Правая стенка ящика
Крышка / Вертикаль
Крышка / Стенка Правая
Крышка / Стенка левая
Левая стенка ящика / Задняя стенка ящика
Левая стенка ящика / Задняя стенка ящика
Левая стенка ящика / Задняя стенка ящика
Левая стенка ящика / Передняя стенка ящика
Левая стенка ящика / Передняя стенка ящика
Левая стенка ящика / Передняя стенка ящика
Правая стенка ящика / Задняя стенка ящика
Правая стенка ящика / Задняя стенка ящика
Правая стенка ящика / Задняя стенка ящика
Правая стенка ящика / Передняя стенка ящика
Правая стенка ящика / Передняя стенка ящика
Правая стенка ящика / Передняя стенка ящика
Стенка Правая / Дно
Стенка задняя / Вертикаль
Стенка задняя / Дно
Стенка задняя / Дно ящика
Стенка задняя / Дно ящика
Стенка задняя / Дно ящика
Стенка задняя / Крышка
Стенка задняя / Левая стенка ящика
Стенка задняя / Левая стенка ящика
Стенка задняя / Левая стенка ящика
Стенка задняя / Полка
Стенка задняя / Полка
Стенка задняя / Полка
Стенка задняя / Правая стенка ящика
Стенка задняя / Правая стенка ящика
Стенка задняя / Правая стенка ящика
Стенка задняя / Стенка Правая
Стенка задняя / Стенка левая
Стенка левая / Дно
Стенка левая / Полка
Стенка левая / Полка
Стенка левая / Полка
Фасад / Вертикаль
Фасад / Полка
Фасад / Полка
Фасад / Полка
Фасад / Стенка левая
Фасад ящика / Дно ящика
Фасад ящика / Дно ящика
Фасад ящика / Дно ящика
Фасад ящика / Левая стенка ящика
Фасад ящика / Левая стенка ящика
Фасад ящика / Левая стенка ящика
Фасад ящика / Правая стенка ящика
Фасад ящика / Правая стенка ящика
Фасад ящика / Правая стенка ящика)");
    }
};

TEST_F(InteriorScene, CabinetBlockWithItsInteriorReadsBackToTheSameBytes)
{
    TCupboard *c = Furnished();
    // Kept aside because the cabinet is deleted before its block is read, while the key is still
    // needed to read the block and to write it again.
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
    // Compares pointers: the first front must be bounded by the very partition that was read with
    // it, so links between parts are restored and not only their sizes.
    EXPECT_EQ(Fronts(read)->FFronts[0]->BorderRight, root->FBorders[0]);
    // Writing the read cabinet again covers whatever the checks above do not name. Hex keeps a
    // mismatch printable, as the block is binary.
    EXPECT_EQ(WriteBlock(key).toHex(), bytes.toHex());
}

TEST_F(InteriorScene, AReadTreeKeepsTheInteriorAsPlainPanels)
{
    TCupboard *c = Furnished();
    const int32_t group = c->FGroupID;
    const QByteArray image = Image();
    // The cabinets go before the tree whose nodes their parts point to. With both gone, what is
    // found below can only come from the image.
    TCupboard::DeleteCupboardsOfTree(scene.get());
    InfoFurniture::ClearInfoTree(scene.get());
    Read(image);
    for (const QString &p : tree->ReadProblems()) ADD_FAILURE() << p.toStdString();
    EXPECT_TRUE(TCupboard::Cupboards().empty());
    // The tree is looked up anew from the scene, since the earlier one was cleared before the
    // read.
    TInfoFurnitureNode *node = InfoFurniture::FindInfoTree(scene.get())->FindNode(group);
    ASSERT_NE(node, nullptr);
    const std::vector<QString> names = Names(node);
    const auto has = [&](const char *name) { return std::count(names.begin(), names.end(), QString::fromUtf8(name)); };
    EXPECT_EQ(has("Вертикаль"), 1);
    EXPECT_EQ(has("Полка"), 1);
    EXPECT_EQ(has("Фасад"), 2);
    EXPECT_EQ(has("Фасады"), 1);
    // The set elements for sections and fronts must leave no node of their own, though the group
    // of fronts above stays.
    EXPECT_EQ(has("Элемент для секций"), 0);
    EXPECT_EQ(has("Элемент для фасадов"), 0);
    EXPECT_EQ(has("Вертикали"), 0); // hidden in a straight cabinet: gone with the cabinet
    std::vector<TInfoFurnitureNode *> nodes{node};
    node->CollectNodes(nodes, 0, true, true);
    // With no cabinets left, an owner still set here would point to a part that is gone.
    for (TInfoFurnitureNode *n : nodes) EXPECT_EQ(n->Settings.Owner, nullptr) << n->GetName().toStdString();
}

}

namespace test_interior_scene {

class InteriorInstall : public InteriorFixture {};

TEST_F(InteriorInstall, NewCabinetsTakeTheRealInteriorAndTellTheirFronts)
{
    StandIn().MakePart = nullptr;
    UseStandardInterior();
    TCupboard *c = NewCupboard(GroupKey());
    EXPECT_NE(dynamic_cast<TSectionCupboard *>(c->FPanels[TCupboard::Section]), nullptr);
    EXPECT_NE(dynamic_cast<TVerticalPanels *>(c->FPanels[TCupboard::Verticals]), nullptr);
    TFrontPanels *set = dynamic_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
    ASSERT_NE(set, nullptr);
    TFrontPanel *f = set->AddFront(Root(c));
    const auto told = c->Interior().Fronts(c);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].Part, f);
    // A front on the undivided root section reaches over its whole height, so its bounds 2 and 3
    // are the cabinet's own top and bottom boards.
    EXPECT_EQ(told[0].Bounds[2], c->FPanels[TCupboard::Cover]);
    EXPECT_EQ(told[0].Bounds[3], c->FPanels[TCupboard::Bottom]);
}

// A scene's cabinets take the interior of the latest provision for that scene that brings one:
// services provided later without an interior (questions only) do not hide it, another scene
// keeps the standard interior, and dropping the link brings the earlier interior back.
TEST_F(InteriorInstall, CabinetsTakeTheLatestInteriorProvidedForTheirSceneOnly)
{
    TCupboardServices bare;
    bare.Interior.emplace().MakePart = [](TCupboard *c, int) { return new TStandInPart(c, &c->FSizes, c->FTree); };
    const auto madeWithSections = [this] {
        return dynamic_cast<TSectionCupboard *>(NewCupboard(GroupKey())->FPanels[TCupboard::Section]) != nullptr;
    };
    EXPECT_TRUE(madeWithSections());
    Events::TLink bareLink = ProvideCupboardServices(*scene, bare);
    TCupboardServices questions;
    questions.Tell = [](const QString &) {};
    // The link has to be held in a variable: a provision lasts only as long as its link, and a
    // dropped one would leave nothing to test.
    const Events::TLink questionsLink = ProvideCupboardServices(*scene, questions);
    EXPECT_FALSE(madeWithSections());
    // Compares addresses, so the provided interior is used in place and not copied. bare must
    // therefore outlive its link, which its earlier declaration ensures.
    EXPECT_EQ(&CabinetInterior(tree), &*bare.Interior);
    const CFurnitureTree other(nullptr);
    EXPECT_EQ(&CabinetInterior(&other), &StandardInterior());
    // Assigning an empty link ends the provision while the later one, with questions only, still
    // stands. The standard interior must show through it.
    bareLink = {};
    EXPECT_TRUE(madeWithSections());
}

}

namespace test_interior_scene {

TEST_F(InteriorScene, EveryShelfOfATallCabinetSurvivesTheRead)
{
    catalogue.Plates[QStringLiteral("Белый 18")] = 0.018;
    catalogue.Plates[QStringLiteral("ДВП 4")] = 0.004;
    catalogue.Install(scene.get());
    defaults.Front.PlateMaterial = QStringLiteral("Белый 18");
    TCupboard *c = Build([this](TCupboard *c) {
        defaults.Front.PlateMaterial = QStringLiteral("Белый 18");
        for (int slot : {int(TCupboard::Back), int(TCupboard::SecondBack)}) c->FPanels[slot]->SetPlateMaterial(QStringLiteral("ДВП 4"));
        c->FSizes.X.SetValue(1.0);
        c->FSizes.Y.SetValue(2.1);
        c->FSizes.Z.SetValue(0.6);
        TSectionCupboard *root = Interior::RootSection(c);
        root->AddBorder(true, 0.492);
        for (double y : {0.5, 0.9, 1.3, 1.7}) root->FChilds[0]->AddSheet(y);
        root->FChilds[1]->AddSheet(1.75);
        auto *set = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
        // The two facing indents add up to the gap between the fronts: 0.0015 + 0.0015 = 0.003.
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
    // Four shelves in the first section and one in the second. They share one name, so a shelf
    // lost in the read shows only in the count.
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
             // The old rules are cleared so that the section builds its rules into an empty set,
             // not on top of those from the first build.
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
        // Taken after the group was moved, so the shift is part of what must be kept. A board at x
        // 0.5 within the group stands at 0.6; once the group is back at identity, the board itself
        // must carry the 0.6.
        std::vector<D3DMATRIX> before;
        for (TInfoFurnitureNode *child : k.Group->Children()) before.push_back(child->WorldMatrix());
        k.Rebuild();
        // The world matrices as the scene computes them from the top.
        scene->ApplyMatrix(scene->GetTopLevelNode(k.Group->GetEngineNode()), nullptr);
        const D3DMATRIX own = k.Group->GetMatrix(), identity = IdentityMatrix();
        // Reads the matrix as 16 floats in a row starting at _11.
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ((&own._11)[i], (&identity._11)[i]) << i;
        const std::vector<TInfoFurnitureNode *> children = k.Group->Children();
        // The loop below pairs children by index, so a different count has to stop the test here.
        ASSERT_EQ(children.size(), before.size());
        for (std::size_t n = 0; n < children.size(); ++n) {
            const D3DMATRIX now = children[n]->WorldMatrix();
            // Elements 12 to 14 are _41, _42 and _43, the translation row of a Direct3D matrix.
            // Only positions are compared, with room for float rounding.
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
    // Ungrouping removes the group nodes, so their keys are noted now; afterwards a key is the
    // only way to ask the tree whether a group is gone.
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
    // Guards against an empty check: with too few boards collected, the loop over them would pass
    // without proving anything.
    ASSERT_GT(boards.size(), 8u);

    root->UngroupNodes();
    // Both sides must let go: the tree no longer finds the group, and the panel no longer holds a
    // pointer to its node.
    for (std::size_t i = 0; i < grouped.size(); ++i) {
        EXPECT_EQ(tree->FindNode(groups[i]), nullptr) << i;
        EXPECT_EQ(grouped[i]->FNode, nullptr) << i;
    }
    scene->ApplyMatrix(scene->GetTopLevelNode(cabinet->GetEngineNode()), nullptr);
    for (const TBoard &b : boards) {
        TInfoFurnitureNode *n = tree->FindNode(b.Key);
        ASSERT_NE(n, nullptr) << b.Key;
        // The boards end up directly under the cabinet, not under the group that was one level
        // above them. A drawer's wall thus climbs past the drawer, its section and the root
        // section at once.
        EXPECT_EQ(n->GetParent(), cabinet) << n->GetName().toStdString();
        const D3DMATRIX now = n->WorldMatrix();
        for (int i = 12; i < 15; ++i) EXPECT_NEAR((&now._11)[i], (&b.World._11)[i], 1e-5) << n->GetName().toStdString();
    }

    // Takes the cabinet's group as the parent, so the new root group is made inside it and not at
    // the top of the scene.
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
    // Run twice, as the second update starts from what the first one left. The node count at the
    // end shows that neither added nor lost a node.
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

namespace test_interior_scene {

// A furnished cabinet read back and dissolved leaves these nodes and joints, as the cabinet code
// has always left them: the dissolve may get faster, its result must not change. Each node in
// the order of the cabinet's group (depth, name, group or board, shown, bounds in millimetres,
// plate); each joint by its two boards' names, in sorted order. Several cabinets read together
// each leave the same, apart from their places: none disturbs another's boards while it goes.
void InteriorScene::ExpectDissolvedCabinets(int count)
{
    constexpr int spacing = 1100;  // millimetres between the cabinets, so no two boards meet
    std::vector<int32_t> groups;
    for (int i = 0; i < count; ++i) {
        TCupboard *c = Build(ShelvesAndDrawers);
        // Moves the whole cabinet by its group: the third one goes to 2 x 1100 / 1000 = 2.2. A
        // cabinet is 1000 wide, so 100 stays free between neighbours and no joint can form across
        // them.
        if (i > 0) c->GetNode()->SetMatrix(TranslationMatrix({float(i * spacing) / 1000.0f, 0, 0}));
        groups.push_back(c->FGroupID);
    }
    const QByteArray image = Image();
    TCupboard::DeleteCupboardsOfTree(scene.get());
    InfoFurniture::ClearInfoTree(scene.get());
    Read(image);
    for (const QString &p : tree->ReadProblems()) ADD_FAILURE() << p.toStdString();
    TInfoFurnitureTree *read = InfoFurniture::FindInfoTree(scene.get());
    for (int i = 0; i < count; ++i) {
        TInfoFurnitureNode *cabinet = read->FindNode(groups[std::size_t(i)]);
        // Reports and goes on instead of stopping, so the other cabinets and the joints are still
        // checked.
        if (!cabinet) {
            ADD_FAILURE() << "cabinet " << i << " not found";
            continue;
        }
        scene->ApplyMatrix(scene->GetTopLevelNode(cabinet->GetEngineNode()), nullptr);
        EXPECT_EQ(DissolvedLines(cabinet, i * spacing).toStdString(), ExpectedDissolvedBoards().toStdString()) << "cabinet " << i;
    }
    QStringList joints;
    for (TInfoJoint *j : read->Joints) {
        TInfoFurnitureNode *face = j->FaceNode(), *edge = j->EdgeNode();
        // A joint without one of its boards is written as "?", so it shows up as a differing line
        // and does not break the test on a null node.
        joints << (face ? face->GetName() : QStringLiteral("?")) + QStringLiteral(" / ") +
                      (edge ? edge->GetName() : QStringLiteral("?"));
    }
    joints.sort();
    QStringList expected;
    // Repeating each line count times in place keeps the expected list sorted without sorting it
    // again. The joints of all cabinets are compared as one list.
    for (const QString &joint : ExpectedDissolvedJoints().split(QLatin1Char('\n')))
        for (int i = 0; i < count; ++i) expected << joint;
    EXPECT_EQ(joints.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

TEST_F(InteriorScene, ADissolvedCabinetLeavesTheSameBoardsAndJoints) { ExpectDissolvedCabinets(1); }

// Three is the least number that gives one cabinet a neighbour on both sides.
TEST_F(InteriorScene, CabinetsReadTogetherEachLeaveTheSameBoardsAndJoints) { ExpectDissolvedCabinets(3); }

// The parts' class settings are the defaults of the next part made; a drawer cabinet built first
// in a fresh state must take the same plates as one built after another cabinet has used them.
TEST_F(InteriorScene, ADrawerCabinetBuiltFirstTakesThePlatesOfOneBuiltAfterAnother)
{
    // Lists each drawer part with its plate as text, so the first cabinet's result can be held
    // against the later one's without touching its parts again.
    const auto plates = [](TCupboard *c) {
        QStringList names;
        for (TDependPanel *d : Root(c)->FBoxs)
            for (TDependPanel *p : static_cast<TBoxPanel *>(d)->Parts()) {
                QString name;
                p->GetPlateMaterial(name);
                names << p->FName + QStringLiteral(": ") + name;
            }
        return names.join(QLatin1Char('\n')).toStdString();
    };
    const auto drawers = [](TCupboard *c) {
        for (int d = 0; d < 2; ++d) Root(c)->AddBox();
    };
    // This has to be the first Build in the test: any cabinet made earlier could already have
    // changed the class settings that new parts start from.
    const std::string first = plates(Build(drawers));
    Build();
    const std::string after = plates(Build(drawers));
    EXPECT_EQ(first, after);
    // Equality alone would also hold if both lists were empty or equally wrong, so one known plate
    // is checked by name.
    EXPECT_NE(first.find("Дно ящика: ЛДСП 16"), std::string::npos) << first;
}


}
