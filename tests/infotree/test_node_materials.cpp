// Material groups that follow a node's type, a panel's thickness, a product's colour variant,
// geometry queries and the tree-wide refreshes.
#include "BoardMeshes.h"
#include "PanelFixture.h"

#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoTree.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <cmath>
#include <set>

using namespace InfoAnalysis;

namespace {

std::vector<int> GroupSizes(const Obj &mesh)
{
    std::vector<int> sizes;
    for (int i = 0; i < mesh.materials.Count(); ++i) sizes.push_back(static_cast<int>(mesh.materials[i].indices.size()));
    return sizes;
}

// Every face of the mesh in exactly one material group.
void ExpectFacesGroupedOnce(const Obj &mesh)
{
    std::vector<int> uses(mesh.faces.size(), 0);
    for (int i = 0; i < mesh.materials.Count(); ++i)
        for (int32_t f : mesh.materials[i].indices) {
            ASSERT_GE(f, 0);
            ASSERT_LT(static_cast<std::size_t>(f), uses.size());
            ++uses[static_cast<std::size_t>(f)];
        }
    for (std::size_t f = 0; f < uses.size(); ++f) EXPECT_EQ(uses[f], 1) << "face " << f;
}

std::set<int32_t> FacesOf(const std::vector<TInfoPlane *> &planes)
{
    std::set<int32_t> out;
    for (TInfoPlane *plane : planes) out.insert(plane->FNumFaces.begin(), plane->FNumFaces.end());
    return out;
}

class MaterialFixture : public PanelFixture {
protected:
    const Obj &Mesh(CFurnitureNode *leaf) { return leaf->GetData()->pData->parts.front(); }
    // A board whose one material group has this name.
    CDataNode *Named(TCap cap, const QString &node, const QString &material, int32_t forced = 0)
    {
        shkaf object = Extrude(cap, T);
        object.parts.front().materials[0].name = material;
        object.ApplyMaterialNames();
        return BoardAs(forced, std::move(object), node);
    }
};

// ---------------------------------------------------------------- type changes

TEST_F(MaterialFixture, PanelTypeGroupsPlateAndEdges)
{
    struct Case {
        const char *Name;
        TCap Cap;
        std::size_t ContourEdges;
    } cases[] = {
        {"rectangle", RectCap(0.6f, 0.4f), 4},
        {"L-shape", LCap(0.2f), 6},
        {"rounded corners", RoundedCap(0.6f, 0.4f, 0.05f, 8), 8},
        {"frame with a hole", FrameCap(0.5f, 0.3f), 8},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        CDataNode *leaf = Board(Extrude(c.Cap, T));
        TInfoFurnitureNode *node = Info(leaf);
        ASSERT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
        const Obj &mesh = Mesh(leaf);
        // The plate: exactly the faces of the main planes; then one group per contour edge.
        ASSERT_EQ(static_cast<std::size_t>(mesh.materials.Count()), 1 + c.ContourEdges);
        const std::set<int32_t> plate(mesh.materials[0].indices.begin(), mesh.materials[0].indices.end());
        EXPECT_EQ(plate, FacesOf(node->PlanesPanel));
        ExpectFacesGroupedOnce(mesh);
        EXPECT_EQ(node->PlateMaterials.size(), 1 + c.ContourEdges);
        EXPECT_EQ(node->GetMaterialCount(), 1 + c.ContourEdges);
        // The engine mesh was made again with the new groups.
        EXPECT_EQ(leaf->GetData()->m_pMesh->MaterialCount(), mesh.materials.Count());

        // Leaving the panel type: every main plane gets a group of its own.
        node->SetType(TInfoFurnitureNode::TypeDecor);
        EXPECT_EQ(static_cast<std::size_t>(mesh.materials.Count()), node->PlanesPanel.size() + c.ContourEdges);
        ExpectFacesGroupedOnce(mesh);
        EXPECT_EQ(leaf->GetData()->m_pMesh->MaterialCount(), mesh.materials.Count());
        node->SetType(TInfoFurnitureNode::TypePanel);
        EXPECT_EQ(static_cast<std::size_t>(mesh.materials.Count()), 1 + c.ContourEdges);
        ExpectFacesGroupedOnce(mesh);
        scene->DeleteNode(leaf);
    }
}

// Side faces join the group of the contour edge they touch in two vertices, by position when
// they share no vertex with the main faces: main faces moved within the vertex tolerance along
// any axis still bind them; moved clearly beyond it, every side face keeps a group of its own.
TEST_F(MaterialFixture, SideFacesJoinTheirContourEdgeWithinTheVertexTolerance)
{
    const TCap cap = RoundedCap(0.6f, 0.4f, 0.05f, 8);
    // The main faces (the first two per cap triangle) get vertices of their own, moved.
    const std::size_t mainFaces = 2 * cap.Triangles.size();
    const float within = 0.9f * static_cast<float>(VertexTolerance), beyond = 1.1f * static_cast<float>(VertexTolerance);
    struct Case {
        const char *Name;
        float Dx, Dy, Dz;
        std::vector<int> EdgeGroupSizes;  // sorted
    } cases[] = {
        {"in place", 0, 0, 0, {2, 2, 2, 2, 16, 16, 16, 16}},
        {"x within", within, 0, 0, {2, 2, 2, 2, 16, 16, 16, 16}},
        {"y within", 0, -within, 0, {2, 2, 2, 2, 16, 16, 16, 16}},
        {"z within", 0, 0, within, {2, 2, 2, 2, 16, 16, 16, 16}},
        {"x beyond", -beyond, 0, 0, std::vector<int>(36, 2)},
        {"y beyond", 0, beyond, 0, std::vector<int>(36, 2)},
        {"z beyond", 0, 0, -beyond, std::vector<int>(36, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        shkaf object = Extrude(cap, T);
        Obj &board = object.parts.front();
        ASSERT_GT(board.faces.size(), mainFaces);
        const int32_t count = board.VertexCount();
        for (int32_t v = 0; v < count; ++v) {
            ObjVertex moved = board.vertices[static_cast<std::size_t>(v)];
            moved.x += c.Dx;
            moved.y += c.Dy;
            moved.z += c.Dz;
            board.vertices.push_back(moved);
        }
        for (std::size_t f = 0; f < mainFaces; ++f) {
            ObjFace &face = board.faces[f];
            face.a += count;
            face.b += count;
            face.c += count;
        }
        CDataNode *leaf = Board(std::move(object));
        TInfoFurnitureNode *node = Info(leaf);
        ASSERT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
        ASSERT_EQ(node->PlanesEdge.size(), 36u);
        const Obj &mesh = Mesh(leaf);
        ExpectFacesGroupedOnce(mesh);
        std::vector<int> sizes = GroupSizes(mesh);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(static_cast<std::size_t>(sizes.front()), FacesOf(node->PlanesPanel).size());
        sizes.erase(sizes.begin());
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, c.EdgeGroupSizes);
        scene->DeleteNode(leaf);
    }
}

TEST_F(MaterialFixture, GroupsKeepTheirNamesAndUndoRestoresTheType)
{
    UndoRedo::CreateUndoStack(100);
    CDataNode *leaf = Named(RectCap(0.6f, 0.4f), "board", "Oak");
    TInfoFurnitureNode *node = Info(leaf);
    for (int i = 0; i < Mesh(leaf).materials.Count(); ++i) EXPECT_EQ(Mesh(leaf).materials[i].name, "Oak");
    UndoRedo::BeginAdd(TInfoFurnitureNode::UndoType, QStringLiteral("тип"));
    node->SetType(TInfoFurnitureNode::TypeDecor);
    UndoRedo::EndAdd(nullptr);
    EXPECT_EQ(Mesh(leaf).materials.Count(), 6);
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
    EXPECT_EQ(GroupSizes(Mesh(leaf)), (std::vector<int>{4, 2, 2, 2, 2}));
    UndoRedo::ClearUndo();
}

// A new group is named after the first mesh group listing its first face, also where groups
// overlap (an object read with faces in two groups), for the plate and every edge.
TEST_F(MaterialFixture, NewGroupsTakeTheNamesOfTheFirstGroupListingTheirFace)
{
    for (const TCap &cap : {RectCap(0.6f, 0.4f), RoundedCap(0.6f, 0.4f, 0.05f, 8)}) {
        shkaf object = Extrude(cap, T);
        CMyArray<fmat> &groups = object.parts.front().materials;
        groups[0].name = "Oak";
        fmat beech = groups[0];
        beech.name = "Beech";
        // The second group lists every face too, and the first loses its first few faces to a third.
        fmat walnut;
        walnut.name = "Walnut";
        walnut.indices.assign(groups[0].indices.begin(), groups[0].indices.begin() + 3);
        groups[0].indices.erase(groups[0].indices.begin(), groups[0].indices.begin() + 3);
        groups.Add(beech);
        groups.Add(walnut);
        CDataNode *leaf = Board(std::move(object));
        TInfoFurnitureNode *node = Info(leaf);
        ASSERT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
        const Obj &mesh = Mesh(leaf);
        ExpectFacesGroupedOnce(mesh);
        for (int i = 0; i < mesh.materials.Count(); ++i) {
            const int32_t first = mesh.materials[i].indices.front();
            EXPECT_EQ(mesh.materials[i].name, first < 3 ? "Beech" : "Oak") << "group " << i;
        }
        scene->DeleteNode(leaf);
    }
}

TEST_F(MaterialFixture, BindEdgePlanesNeedsTwoMainPlanes)
{
    CDataNode *leaf = Board(Extrude(RectCap(0.6f, 0.4f), T));
    TInfoFurnitureNode *node = Info(leaf);
    node->PlanesPanel.resize(1);
    EXPECT_THROW(node->BindEdgePlanes(), NkError);
}

// ---------------------------------------------------------------- thickness and sizes

TEST_F(MaterialFixture, SetThickness)
{
    struct Case {
        const char *Name;
        double Thickness;
        double Expected;
    } cases[] = {
        {"thicker", 0.025, 0.025},
        {"thinner", 0.01, 0.01},
        {"0.00005 away: unchanged", T + 0.00005, T},
        {"zero: unchanged", 0, T},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        CDataNode *leaf = Board(Extrude(RectCap(0.6f, 0.4f), T));
        TInfoFurnitureNode *node = Info(leaf);
        const auto before = Mesh(leaf).vertices;
        node->SetThickness(c.Thickness);
        const D3DVECTOR size = node->GetSize();
        EXPECT_NEAR(size.x, 0.6, 1e-5);
        EXPECT_NEAR(size.y, 0.4, 1e-5);
        EXPECT_NEAR(size.z, c.Expected, 1e-6);
        if (c.Expected == T) {
            for (std::size_t v = 0; v < before.size(); ++v) EXPECT_EQ(Mesh(leaf).vertices[v].z, before[v].z);
        }
        scene->DeleteNode(leaf);
    }
}

TEST_F(MaterialFixture, SetThicknessOfAFlattenedPanelChangesNothing)
{
    // A panel whose faces were pressed together has no thickness to scale from.
    CDataNode *leaf = Board(Extrude(RectCap(0.6f, 0.4f), T));
    TInfoFurnitureNode *node = Info(leaf);
    auto &vertices = leaf->GetData()->pData->parts.front().vertices;
    for (ObjVertex &v : vertices) v.z = 0.25f;
    const auto before = vertices;
    node->SetThickness(0.018);
    for (std::size_t v = 0; v < before.size(); ++v) {
        EXPECT_TRUE(std::isfinite(vertices[v].z));
        EXPECT_EQ(vertices[v].z, before[v].z);
    }
}

TEST_F(MaterialFixture, BoundsAndCollections)
{
    CDataNode *a = Board(Extrude(RectCap(0.6f, 0.4f), T));
    CDataNode *b = Named(RectCap(0.3f, 0.3f), "decor", "x", TInfoFurnitureNode::TypeDecor);
    CRootNode *group = Group({a, b});
    TInfoFurnitureNode *g = Info(group);
    const D3DVECTOR o{}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    D3DVECTOR min, max;
    g->GetBounds(min, max, o, x, y, z, false);
    EXPECT_NEAR(max.x - min.x, 0.6, 1e-6);
    EXPECT_NEAR(max.z - min.z, T, 1e-6);

    std::vector<TInfoFurnitureNode *> nodes;
    g->CollectNodes(nodes, 0xFFFF, false, true);
    EXPECT_EQ(nodes, (std::vector<TInfoFurnitureNode *>{g, Info(a), Info(b)}));
    nodes.clear();
    g->CollectNodes(nodes, TInfoFurnitureNode::TypePanel, true, false);
    EXPECT_EQ(nodes, (std::vector<TInfoFurnitureNode *>{Info(a)}));

    Info(b)->SetVisible(false);
    nodes.clear();
    g->CollectNodes(nodes, 0, false, false);
    EXPECT_EQ(nodes, (std::vector<TInfoFurnitureNode *>{Info(a)}));
    Info(b)->GetBounds(min, max, o, x, y, z, false);
    EXPECT_GT(min.x, max.x);  // a hidden node: the empty box
    Info(b)->GetBounds(min, max, o, x, y, z, false, nullptr, true);
    EXPECT_NEAR(max.x - min.x, 0.3, 1e-6);

    // Conversions through the world matrix and back.
    Info(a)->GetEngineNode()->GetAbout()->m_mWorld = TranslationMatrix({1, 2, 3});
    D3DVECTOR p{0.5f, 0, 0}, d{0, 0, 1};
    Info(a)->ToWorldPoint(p);
    Info(a)->ToWorldDirection(d);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(d.z, 1.0f);
    EXPECT_FLOAT_EQ(d.x, 0.0f);
    Info(a)->ToLocalPoint(p);
    EXPECT_FLOAT_EQ(p.x, 0.5f);
}

// ---------------------------------------------------------------- colour variant

TEST_F(MaterialFixture, ColourVariantRenamesByRole)
{
    struct Case {
        const char *Name;
        QString Node, Material;
        int32_t Forced;
        QString Filter;
        QString Plate;  // slot 0 afterwards
    } cases[] = {
        {"decor of role ф", "ф", "ф_7_01_02_03", TInfoFurnitureNode::TypeDecor, "", "ф_12_34_56"},
        {"panel к keeps its number", "к", "к_5_x", 0, "", "к_5_34"},
        {"panel takes the role of its material", "корпус", "ф_3_a_b_c", 0, "", "ф_3_12_34_56"},
        {"filter ф leaves к alone", "к", "к_5_x", 0, "ф", "к_5_x"},
        {"role outside the list", "shelf", "x_1", TInfoFurnitureNode::TypeDecor, "", "x_1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        CDataNode *leaf = Named(RectCap(0.6f, 0.4f), c.Node, c.Material, c.Forced);
        CDataNode *other = Named(RectCap(0.2f, 0.2f), "other", "z_1", TInfoFurnitureNode::TypeDecor);
        CRootNode *group = Group({leaf, other});
        TInfoFurnitureNode *node = Info(leaf);
        const bool panel = node->GetType() == TInfoFurnitureNode::TypePanel;
        Info(group)->ApplyColourVariant("12/34/56", 1.5f, {}, c.Filter);
        EXPECT_EQ(node->GetMaterialName(0), c.Plate);
        // A panel's edge slots lose their names whatever the filter: no band, the plate shows.
        if (panel) {
            for (uint32_t slot = 1; slot < node->GetMaterialCount(); ++slot) {
                EXPECT_EQ(node->InfoObjs.front()->Materials.Get(slot)->Name(), "");
                QString first, second;
                EXPECT_TRUE(node->GetPanelSlotTexts(static_cast<int32_t>(slot), first, second));
                EXPECT_EQ(first, "Нет кромки");
            }
        }
        EXPECT_EQ(group->GetAbout()->m_Product.colour, "12/34/56");
        scene->DeleteNode(group);
    }
}

TEST_F(MaterialFixture, ColourVariantShowsTheChosenSubObjectsAndUndoes)
{
    UndoRedo::CreateUndoStack(100);
    CDataNode *a = Named(RectCap(0.2f, 0.2f), "A", "ф_1_x_y_z", TInfoFurnitureNode::TypeDecor);
    CDataNode *b = Named(RectCap(0.2f, 0.2f), "B", "ф_1_x_y_z", TInfoFurnitureNode::TypeDecor);
    CDataNode *c = Named(RectCap(0.2f, 0.2f), "C", "ф_1_x_y_z", TInfoFurnitureNode::TypeDecor);
    TInfoFurnitureNode *product = Info(Group({a, b, c}));
    Info(b)->SetVisible(false);
    UndoRedo::BeginAdd(TInfoFurnitureNode::UndoProduct, QStringLiteral("вариант"));
    product->ApplyColourVariant("B/1/2", 123.45678f, {"A", "B", "C"}, "");
    UndoRedo::EndAdd(nullptr);
    EXPECT_FALSE(Info(a)->IsVisible());
    EXPECT_TRUE(Info(b)->IsVisible());
    EXPECT_FALSE(Info(c)->IsVisible());
    EXPECT_EQ(product->ProductTexts, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(static_cast<double>(product->GetEngineNode()->GetAbout()->m_Product.price), 123.457);
    EXPECT_EQ(Info(b)->GetMaterialName(0), "ф_B_1_2");

    ASSERT_TRUE(UndoRedo::Undo());
    // Undo brings back the names and visibility from before, not what the empty code gives.
    EXPECT_EQ(product->GetEngineNode()->GetAbout()->m_Product.colour, "");
    for (CDataNode *leaf : {a, b, c}) EXPECT_EQ(Info(leaf)->GetMaterialName(0), "ф_1_x_y_z");
    EXPECT_TRUE(Info(a)->IsVisible());
    EXPECT_FALSE(Info(b)->IsVisible());
    EXPECT_TRUE(Info(c)->IsVisible());
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_EQ(product->GetEngineNode()->GetAbout()->m_Product.colour, "B/1/2");
    EXPECT_EQ(Info(b)->GetMaterialName(0), "ф_B_1_2");
    EXPECT_FALSE(Info(a)->IsVisible());
    EXPECT_TRUE(Info(b)->IsVisible());
    UndoRedo::ClearUndo();

    // Code 12 alone: the missing parts stay empty between their separators.
    product->ApplyColourVariant("12", 0, {}, "");
    EXPECT_EQ(Info(b)->GetMaterialName(0), "ф_12__");
}

// ---------------------------------------------------------------- tree-wide refreshes

TEST_F(MaterialFixture, RefreshesOfTheSelectedNodes)
{
    // Moved nodes get their joints found again and tell of their new place; the dependents of a
    // changed node follow its figures and its place.
    std::vector<TInfoFurnitureNode *> joints, fittings;
    Links.push_back(tree->Notices.NodeChanged.Subscribe([&](TInfoFurnitureNode *n, uint32_t changes) {
        if (changes == TInfoTreeNotices::ChangedPlace) joints.push_back(n);
        if (changes == (TInfoTreeNotices::ChangedPlace | TInfoTreeNotices::ChangedFigures)) fittings.push_back(n);
    }));
    CDataNode *a = Board(Extrude(RectCap(0.6f, 0.4f), T));
    Board(Extrude(RectCap(0.6f, 0.4f), T, false, 1, 0, 0));
    scene->DeselectAll();
    scene->Select(a);
    // The scene's selection alone: joints follow only the nodes the tree marked.
    tree->UpdateJointsAndFittings(true);
    EXPECT_TRUE(joints.empty());
    tree->UpdateDependents(true);
    EXPECT_EQ(fittings, (std::vector<TInfoFurnitureNode *>{Info(a)}));
    joints.clear();
    tree->UpdateJointsAndFittings(false);
    EXPECT_EQ(joints.size(), tree->GetNodes().size());
}

}

namespace {
// The plate records of a read panel are made on first use: every sequence of the vector
// operations the program uses gives the records, sizes and order that a plain vector gives.
TEST(PlateMaterials, DefaultsMadeOnFirstUseBehaveAsAVector)
{
    struct Step {
        char op;  // r: resize, p: push a named record, c: clear, e: emplace with a thickness
        int value;
    };
    const std::vector<std::vector<Step>> cases = {
        {{'r', 3}},
        {{'r', 3}, {'p', 1}},
        {{'r', 2}, {'r', 5}, {'e', 7}},
        {{'p', 1}, {'r', 4}, {'p', 2}},
        {{'r', 6}, {'r', 2}, {'p', 3}},
        {{'r', 3}, {'c', 0}, {'p', 4}},
        {{'r', 0}, {'e', 9}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        TPlateMaterials lazy;
        std::vector<PlateMaterial> plain;
        for (const Step &step : cases[k]) {
            PlateMaterial record;
            record.Name = QString::number(step.value);
            switch (step.op) {
            case 'r':
                lazy.resize(static_cast<std::size_t>(step.value));
                plain.resize(static_cast<std::size_t>(step.value));
                break;
            case 'p':
                lazy.push_back(record);
                plain.push_back(record);
                break;
            case 'c':
                lazy.clear();
                plain.clear();
                break;
            case 'e':
                lazy.emplace_back().SizeZ = step.value;
                plain.emplace_back().SizeZ = step.value;
                break;
            }
            EXPECT_EQ(lazy.size(), plain.size());
            EXPECT_EQ(lazy.empty(), plain.empty());
        }
        ASSERT_EQ(lazy.Records().size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(lazy[i].Name, plain[i].Name) << i;
            EXPECT_EQ(lazy[i].SizeZ, plain[i].SizeZ) << i;
        }
    }
}

// A copy of a node's plate records (a fitting takes its model's) shares them until one side
// changes them: whatever either side changes, the other keeps what it had.
TEST(PlateMaterials, ACopyKeepsItsRecordsWhicheverSideChanges)
{
    const auto names = [](const TPlateMaterials &list) {
        QStringList out;
        for (std::size_t i = 0; i < list.size(); ++i) out << list[i].Name;
        return out;
    };
    const std::vector<std::function<void(TPlateMaterials &)>> changes = {
        [](TPlateMaterials &l) { l[0].Name = QStringLiteral("x"); },
        [](TPlateMaterials &l) { l.front().SizeZ = 5; l.back().Name = QStringLiteral("y"); },
        [](TPlateMaterials &l) { l.push_back(PlateMaterial{}); },
        [](TPlateMaterials &l) { l.emplace_back().Name = QStringLiteral("z"); },
        [](TPlateMaterials &l) { l.resize(1); },
        [](TPlateMaterials &l) { l.resize(6); l.Records()[5].Name = QStringLiteral("w"); },
        [](TPlateMaterials &l) { for (PlateMaterial &r : l) r.Name = QStringLiteral("v"); },
        [](TPlateMaterials &l) { l.clear(); },
    };
    for (std::size_t k = 0; k < changes.size(); ++k) {
        for (const int way : {0, 1, 2, 3}) {
            const bool changeCopy = way % 2 == 0, defaultsMade = way >= 2;
            SCOPED_TRACE(testing::Message() << k << (changeCopy ? " copy" : " original")
                                            << (defaultsMade ? ", defaults made" : ""));
            TPlateMaterials original;
            PlateMaterial record;
            record.Name = QStringLiteral("a");
            original.push_back(record);
            record.Name = QStringLiteral("b");
            original.push_back(record);
            original.resize(4);  // two defaults, made on first use
            if (defaultsMade) original.Records();
            TPlateMaterials copy = original;
            const QStringList before = names(original);
            const double thickness = static_cast<double>(original.front().SizeZ);
            changes[k](changeCopy ? copy : original);
            const TPlateMaterials &kept = changeCopy ? original : copy;
            EXPECT_EQ(names(kept), before);
            EXPECT_EQ(static_cast<double>(kept.front().SizeZ), thickness);
            EXPECT_NE(names(changeCopy ? copy : original), before);
        }
    }
}
}
