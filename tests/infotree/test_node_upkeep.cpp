// What a node offers besides its analysis: the texts a draft prints for a panel's slots, edge
// marks, the reduction to plain meshes, the slots re-applied by an update, bounds within a slab,
// the texture direction of a face and the area rule of the panel classification.
#include "BoardMeshes.h"
#include "PanelFixture.h"
#include "TestSlotParts.h"

#include "infotree/InfoJoint.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoTree.h"

#include <QScopeGuard>
#include <cmath>

using namespace InfoAnalysis;

namespace test_node_upkeep {

// Thickness given to every extruded board here. The boards span z from 0 to this value, so tests
// pick out the top main face by comparing z with it.
constexpr float UpkeepT = 0.018f;

class UpkeepFixture : public PanelFixture {
protected:
    // Returns a reference into the board's own first part, so writing through it changes the mesh
    // the node works on, not a copy. The leaf must have at least one part.
    Obj &Mesh(CFurnitureNode *leaf) { return leaf->GetData()->pData->parts.front(); }
};

// A master that reports its own destruction. It writes to a flag owned by the test, which must
// outlive it.
class UpkeepMaster : public TMaster {
public:
    explicit UpkeepMaster(bool *gone) : FGone(gone) {}
    ~UpkeepMaster() override { *FGone = true; }
    uint32_t Memory(InfoFurniture::TMemoryCursor *, int, uint32_t) override { return 0; }
    int32_t Kind() const override { return KindShape; }

private:
    bool *FGone;
};

// Slots 0 and 1 are given the same name on purpose: an edge slot carrying the plate's material is
// reported as having no band, while slot 2, with a name of its own, is reported by that name.
TEST_F(UpkeepFixture, PanelSlotTextsNameThePlateAndEdgesWithoutABand)
{
    CDataNode *leaf = Board(Extrude(RectCap(0.6f, 0.4f), UpkeepT));
    TInfoFurnitureNode *node = Info(leaf);
    ASSERT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
    ASSERT_EQ(node->GetMaterialCount(), 5u);
    Obj &mesh = Mesh(leaf);
    mesh.materials[0].name = "ДСП 16";
    mesh.materials[1].name = "ДСП 16";
    mesh.materials[2].name = "Кромка 19";
    struct Case {
        int32_t Slot;
        // Expected texts. "given" is the value `second` holds before the call, so expecting it
        // means the call must leave that argument untouched.
        QString First, Second;
    } cases[] = {
        {0, "ДСП 16", "given"},
        {1, "Нет кромки", "Кромка"},
        {2, "Кромка 19", "given"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Slot);
        QString first, second = QStringLiteral("given");
        EXPECT_TRUE(node->GetPanelSlotTexts(c.Slot, first, second));
        EXPECT_EQ(first, c.First);
        EXPECT_EQ(second, c.Second);
    }
    // Anything but a panel leaf gives no texts.
    QString first = QStringLiteral("x"), second = QStringLiteral("y");
    // The same node gave texts for slot 0 a moment ago, so the refusal can only come from its
    // type. The group below is refused as well, and neither refusal may write to the two strings.
    node->SetType(TInfoFurnitureNode::TypeDecor);
    EXPECT_FALSE(node->GetPanelSlotTexts(0, first, second));
    CRootNode *group = Group({leaf});
    EXPECT_FALSE(Info(group)->GetPanelSlotTexts(0, first, second));
    EXPECT_EQ(first, "x");
    EXPECT_EQ(second, "y");
}

// An edge's mark follows every triangle edge on the same two points, whatever their indices.
TEST_F(UpkeepFixture, SetEdgeVisibleMarksTheEdgeOnEveryTriangleThatHasIt)
{
    // The third argument splits the vertices, so triangles meeting at an edge need not share
    // indices. That is why the edge has to be found by position.
    CDataNode *leaf = Board(Extrude(RectCap(0.6f, 0.4f), UpkeepT, true));
    Obj &mesh = Mesh(leaf);
    // The hidden diagonal of the top: the face edge that is not visible on a top triangle.
    const auto marks = [&](const D3DVECTOR &p, const D3DVECTOR &q) {
        // Counts the triangle edges lying on p and q in either direction, by whether they are
        // drawn. Flag k belongs to the edge from corner k to corner (k + 1) % 3, so k = 2 is the
        // edge from c back to a.
        int visible = 0, hidden = 0;
        for (const ObjFace &f : mesh.faces) {
            const int32_t v[3] = {f.a, f.b, f.c};
            const uint8_t flags[3] = {f.visibleAB, f.visibleBC, f.visibleCA};
            for (int k = 0; k < 3; ++k) {
                const ObjVertex &a = mesh.vertices[size_t(v[k])], &b = mesh.vertices[size_t(v[(k + 1) % 3])];
                const auto at = [](const ObjVertex &w, const D3DVECTOR &r) {
                    return std::fabs(w.x - r.x) < 1e-5f && std::fabs(w.y - r.y) < 1e-5f && std::fabs(w.z - r.z) < 1e-5f;
                };
                if ((at(a, p) && at(b, q)) || (at(a, q) && at(b, p))) (flags[k] ? visible : hidden)++;
            }
        }
        return std::pair(visible, hidden);
    };
    const D3DVECTOR p{0, 0, UpkeepT}, q{0.6f, 0.4f, UpkeepT};
    // Two triangles meet at the diagonal and both hide it. This also proves that the diagonal runs
    // between these two corners and not the other pair.
    ASSERT_EQ(marks(p, q), std::pair(0, 2));
    int32_t a = -1, b = -1;
    // Takes the first vertex found at each end. With split vertices the two may come from
    // different triangles, so no triangle need hold both indices. An index still at -1 means that
    // no vertex lies there.
    for (int32_t i = 0; i < mesh.VertexCount(); ++i) {
        const ObjVertex &w = mesh.vertices[size_t(i)];
        if (a < 0 && std::fabs(w.x - p.x) < 1e-5f && std::fabs(w.y - p.y) < 1e-5f && std::fabs(w.z - p.z) < 1e-5f) a = i;
        if (b < 0 && std::fabs(w.x - q.x) < 1e-5f && std::fabs(w.y - q.y) < 1e-5f && std::fabs(w.z - q.z) < 1e-5f) b = i;
    }
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    Info(leaf)->SetEdgeVisible(true, a, b);
    EXPECT_EQ(marks(p, q), std::pair(2, 0));
    // The ends are passed in reverse order here: the direction of the edge must not matter.
    Info(leaf)->SetEdgeVisible(false, b, a);
    EXPECT_EQ(marks(p, q), std::pair(0, 2));
}

TEST_F(UpkeepFixture, StripToMeshesDropsJointsPlanesCabinetsAndMastersAndKeepsTheMeshes)
{
    CDataNode *a = Board(Extrude(RectCap(0.6f, 0.4f), UpkeepT));
    CDataNode *b = Board(Extrude(RectCap(0.6f, 0.4f), UpkeepT, false, 0, 0, 1));
    // Stays out of the group, so its planes and the joint between its own figures have to survive
    // the stripping.
    CDataNode *elsewhere = Board(Extrude(RectCap(0.6f, 0.4f), UpkeepT, false, 0, 0, 3));
    CRootNode *group = Group({a, b});
    std::vector<TInfoFigure *> fa, fb, fe;
    Info(a)->CollectFigures(fa, 0, true);
    Info(b)->CollectFigures(fb, 0, true);
    Info(elsewhere)->CollectFigures(fe, 0, true);
    ASSERT_FALSE(fa.empty());
    ASSERT_FALSE(fe.empty());
    // A joint inside the product, one to an object outside it, one between outside figures.
    tree->Joints.push_back(new TInfoJoint(fa.front(), fb.front(), 1));
    tree->Joints.push_back(new TInfoJoint(fe.front(), fb.back(), 1));
    TInfoJoint *outside = new TInfoJoint(fe.front(), fe.back(), 1);
    tree->Joints.push_back(outside);
    std::vector<TInfoFurnitureNode *> cabinets;
    Links.push_back(tree->Notices.NodeStripping.Subscribe([&](TInfoFurnitureNode *n) { cabinets.push_back(n); }));
    bool masterGone = false;
    // The group takes ownership of the master, so the flag turning true shows that stripping
    // destroyed it and did not merely detach it.
    Info(group)->SetMaster(std::make_unique<UpkeepMaster>(&masterGone));
    const int faces = Mesh(a).FaceCount();

    Info(group)->StripToMeshes();
    // The first two joints have at least one end on a board of the group and must go. Only the
    // joint with both ends outside remains.
    EXPECT_EQ(tree->Joints, std::vector<TInfoJoint *>{outside});
    for (CDataNode *leaf : {a, b}) {
        TInfoFurnitureNode *node = Info(leaf);
        ASSERT_EQ(node->InfoObjs.size(), 1u);
        // The record itself stays, but its planes go. The node's three lists hold plain pointers
        // to such planes, so they have to be emptied along with it.
        EXPECT_TRUE(node->InfoObjs.front()->Planes.empty());
        EXPECT_TRUE(node->Planes.empty());
        EXPECT_TRUE(node->PlanesPanel.empty());
        EXPECT_TRUE(node->PlanesEdge.empty());
    }
    EXPECT_EQ(Mesh(a).FaceCount(), faces);
    EXPECT_FALSE(Info(elsewhere)->PlanesPanel.empty());
    EXPECT_TRUE(masterGone);
    EXPECT_EQ(Info(group)->GetMaster(), nullptr);
    // Each node of the subtree asks for its cabinets, the group first.
    ASSERT_EQ(cabinets.size(), 3u);
    // The group's own notice is the last of the three.
    EXPECT_EQ(cabinets.back(), Info(group));

    // A leaf of two records cannot be reduced.
    Info(elsewhere)->InfoObjs.push_back(std::make_unique<TInfoObj>(Info(elsewhere), 0));
    EXPECT_THROW(Info(elsewhere)->StripToMeshes(), NkError);
}

// An update after a change of materials or mesh gives the mesh the slots' materials again.
TEST_F(UpkeepFixture, UpdateReappliesTheSlotsByName)
{
    CDataNode *leaf = Board(Extrude(RectCap(0.6f, 0.4f), UpkeepT));
    TInfoFurnitureNode *node = Info(leaf);
    std::vector<std::pair<int32_t, QString>> groups;
    TestSlotParts slotParts(*tree);
    slotParts.HasMesh = [](TInfoFurnitureNode *) { return true; };
    // Notes each slot the update hands to the mesh, so the test can count the calls and read their
    // order.
    slotParts.SetGroup = [&](TInfoFurnitureNode *, int32_t index, const QString &name, const QString &) {
        groups.emplace_back(index, name);
    };
    slotParts.Join();
    const auto count = static_cast<int32_t>(node->GetMaterialCount());
    ASSERT_EQ(count, 5);
    struct Case {
        const char *Name;
        // A pointer to member lets one loop raise a different flag of the same node in each case.
        TNodeWork TInfoFurnitureNode::*Flag;
        bool Reapplied;
    } cases[] = {
        {"mesh", &TInfoFurnitureNode::FUpdateMesh, true},
        {"materials", &TInfoFurnitureNode::FUpdateMaterials, true},
        {"material names", &TInfoFurnitureNode::FUpdateMaterialNames, true},
        {"matrix", &TInfoFurnitureNode::FUpdateMatrix, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this the calls of the previous case would be counted again.
        groups.clear();
        node->*c.Flag = true;
        node->Update();
        EXPECT_FALSE(node->*c.Flag);
        // Each of the first three flags alone makes the update hand over all five slots; a matrix
        // change alone hands over none.
        EXPECT_EQ(groups.size(), c.Reapplied ? std::size_t(count) : 0u);
    }
    // A renamed plate: the slot and the mesh's group carry the new name after the update.
    groups.clear();
    // No flag is raised by hand here: SetMaterial followed by Update has to be enough to bring the
    // new name to the mesh.
    node->SetMaterial(QStringLiteral("ДСП 22"), 0);
    node->Update();
    EXPECT_EQ(node->InfoObjs.front()->Materials.Get(0)->Name(), "ДСП 22");
    EXPECT_EQ(node->GetMaterialName(0), "ДСП 22");
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.front(), std::pair(int32_t(0), QStringLiteral("ДСП 22")));
}

TEST_F(UpkeepFixture, BoundsInASlabTakeOnlyTheVerticesBetweenItsPlanes)
{
    // Each side of 0.4 is cut into 4 chords, so vertices stand at 0, 0.1, 0.2, 0.3 and 0.4. Bounds
    // are taken from vertices, so slab planes at 0.1 and 0.3 give exactly those limits.
    CDataNode *leaf = Board(Extrude(DividedSquareCap(0.4f, 4), UpkeepT));
    TInfoObj &record = Record(leaf);
    const D3DVECTOR o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    struct Case {
        const char *Name;
        // Two planes, each a normal followed by a point. Only the point's place along the normal
        // counts: {0.3, 5, 5} with a normal along x is the plane x = 0.3.
        TInfoSlab Slab;
        bool Any;
        D3DVECTOR Min, Max;
    } cases[] = {
        {"x from 0.1 to 0.3, planes facing in", {{1, 0, 0}, {0.1f, 0, 0}, {-1, 0, 0}, {0.3f, 5, 5}}, true, {0.1f, 0, 0}, {0.3f, 0.4f, UpkeepT}},
        {"the same, normals of any length and sense", {{-3, 0, 0}, {0.3f, 0, 0}, {-0.5f, 0, 0}, {0.1f, 0, 0}}, true, {0.1f, 0, 0}, {0.3f, 0.4f, UpkeepT}},
        {"the top face alone", {{0, 0, 1}, {0, 0, UpkeepT}, {0, 0, 1}, {0, 0, 1}}, true, {0, 0, UpkeepT}, {0.4f, 0.4f, UpkeepT}},
        {"beyond the board", {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, {0, 0, 0}, {0, 0, 0}},
        {"a plane without normal", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, false, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts at a value no case expects, so the zeros wanted when nothing is found prove that
        // the call wrote them.
        D3DVECTOR min{9, 9, 9}, max{9, 9, 9};
        EXPECT_EQ(record.GetBoundsInSlab(min, max, c.Slab, o, x, y, z, true), c.Any);
        for (auto [got, want] : {std::pair(min, c.Min), std::pair(max, c.Max)}) {
            EXPECT_NEAR(got.x, want.x, 1e-5);
            EXPECT_NEAR(got.y, want.y, 1e-5);
            EXPECT_NEAR(got.z, want.z, 1e-5);
        }
    }
    // Moved by 1 along x: the world flag tests and measures the moved vertices.
    leaf->GetAbout()->m_vPosition = {1, 0, 0};
    leaf->GetAbout()->UpdateMatrix();
    // The vertices now stand at x from 1 to 1.4 in the world, and the slab from 1.1 to 1.3 catches
    // some of them. With the flag off, the last check tests the unmoved 0 to 0.4 and finds none.
    scene->ApplyMatrix(leaf, nullptr);
    D3DVECTOR min, max;
    const TInfoSlab slab{{1, 0, 0}, {1.1f, 0, 0}, {1, 0, 0}, {1.3f, 0, 0}};
    EXPECT_TRUE(record.GetBoundsInSlab(min, max, slab, o, x, y, z, true));
    EXPECT_NEAR(min.x, 1.1f, 1e-5);
    EXPECT_NEAR(max.x, 1.3f, 1e-5);
    EXPECT_FALSE(record.GetBoundsInSlab(min, max, slab, o, x, y, z, false));
}

TEST_F(UpkeepFixture, TextureDirectionFollowsTheGrowingUOfTheRenderMesh)
{
    CDataNode *leaf = Board(Extrude(RectCap(0.6f, 0.4f), UpkeepT));
    TInfoFurnitureNode *node = Info(leaf);
    ASSERT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
    TInfoPlane *top = nullptr;
    for (TInfoPlane *plane : node->PlanesPanel)
        if (std::fabs(plane->FPoint.z - UpkeepT) < 1e-5f) top = plane;
    ASSERT_NE(top, nullptr);
    const D3DVECTOR point = top->FPoint;
    const float corners[4][2] = {{0, 0}, {0.6f, 0}, {0.6f, 0.4f}, {0, 0.4f}};
    struct Case {
        const char *Name;
        // For "u along y", the corner (0.6, 0.4) gets u = 4 and v = 6. Since u grows only with y,
        // the direction is (0, 1, 0). Only the unit direction is compared, not the rate of growth.
        float Ux, Uy, Vx, Vy;  // u = Ux x + Uy y, v = Vx x + Vy y
        bool Mesh;
        D3DVECTOR Want;
    } cases[] = {
        {"u along y", 0, 10, 10, 0, true, {0, 1, 0}},
        {"u along x", 10, 0, 0, 10, true, {1, 0, 0}},
        {"u against x", -10, 0, 0, 10, true, {-1, 0, 0}},
        {"u along the diagonal", 1, 1, -1, 1, true, {float(M_SQRT1_2), float(M_SQRT1_2), 0}},
        {"u and v run together: the first axis", 10, 0, 10, 0, true, {1, 0, 0}},
        {"u never changes: none", 0, 0, 0, 10, true, {0, 0, 0}},
        {"no render mesh: the default axis", 0, 10, 10, 0, false, {1, 0, 0}},
    };
    // The render meshes as the test makes them.
    struct TestMeshes : IInfoRenderMeshes {
        // Replaced for each case, so the object registered with the tree can stay the same.
        std::function<std::optional<std::vector<TRenderVertex>>(int32_t)> Vertices;
        std::optional<std::vector<TRenderVertex>> GroupVertices(TInfoFurnitureNode &, int32_t group) const override
        {
            return Vertices(group);
        }
    } meshes;
    tree->Parts.RenderMeshes = &meshes;
    // The tree holds a plain pointer to a local object. The guard is declared after that object,
    // so it clears the pointer first, even when the test returns early.
    const auto taken = qScopeGuard([this] { tree->Parts.RenderMeshes = nullptr; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        meshes.Vertices = [&](int32_t group) -> std::optional<std::vector<TRenderVertex>> {
            // No value means that there is no render mesh, which gives the default axis. An empty
            // list is a different answer, used after the loop.
            if (!c.Mesh) return std::nullopt;
            EXPECT_EQ(group, 0);
            std::vector<TRenderVertex> out;
            for (const auto &p : corners)
                out.push_back({{p[0], p[1], UpkeepT}, c.Ux * p[0] + c.Uy * p[1], c.Vx * p[0] + c.Vy * p[1]});
            return out;
        };
        const D3DVECTOR d = top->GetTextureDirection();
        EXPECT_NEAR(d.x, c.Want.x, 1e-4);
        EXPECT_NEAR(d.y, c.Want.y, 1e-4);
        EXPECT_NEAR(d.z, c.Want.z, 1e-4);
        EXPECT_EQ(top->FPoint.z, point.z);  // the plane's point is put back
    }
    // A face in no material group gives none.
    meshes.Vertices = [](int32_t) { return std::optional<std::vector<TRenderVertex>>(std::vector<TRenderVertex>{}); };
    // With every group's face list emptied, the top's faces belong to no group, and the result
    // must be the zero vector, not the default axis.
    for (int g = 0; g < Mesh(leaf).materials.Count(); ++g) Mesh(leaf).materials[g].indices.clear();
    const D3DVECTOR none = top->GetTextureDirection();
    EXPECT_EQ(std::fabs(none.x) + std::fabs(none.y) + std::fabs(none.z), 0.0f);
}

// A board whose larger main face has an extra sliver of `extra` square metres (a triangle on the
// long edge at y = 0): the two main faces differ by that much.
TEST_F(UpkeepFixture, MainFacesDifferingByMoreThanHalfASquareMillimetreMakeDecor)
{
    struct Case {
        const char *Name;
        // The cases place the limit between 0.0004 and 0.001 square metres.
        float Extra;
        int32_t Type;
    } cases[] = {
        {"no difference", 0, TInfoFurnitureNode::TypePanel},
        {"0.0004 m2", 0.0004f, TInfoFurnitureNode::TypePanel},
        {"0.001 m2", 0.001f, TInfoFurnitureNode::TypeDecor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        shkaf object = Extrude(RectCap(1, 0.5f), UpkeepT);
        Obj &part = object.parts.front();
        if (c.Extra > 0) {
            // Base 1 along x: the apex 2 * extra below the edge.
            ObjVertex apex;
            // For extra = 0.001 the apex is at y = -0.002, and the area is 1 * 0.002 / 2 = 0.001.
            // Keeping z at 0 leaves the sliver in the plane of the lower main face.
            apex.x = 0.5f, apex.y = -2 * c.Extra, apex.z = 0;
            part.vertices.push_back(apex);
            ObjFace f;
            // Joins the new vertex to vertices 0 and 1, the ends of the long edge. The apex has
            // already been added, so it is the last index. Only the two new sides are drawn; the
            // base stays hidden.
            f.a = 0, f.b = part.VertexCount() - 1, f.c = 1;
            f.visibleAB = f.visibleBC = 1, f.visibleCA = 0;
            part.faces.push_back(f);
            // Must follow the push of the face, because the last index is then the sliver's own.
            part.materials[0].indices.push_back(part.FaceCount() - 1);
        }
        // `part` refers into `object`, so all edits to the mesh have to be finished before this
        // move.
        CDataNode *leaf = Board(std::move(object));
        EXPECT_EQ(Info(leaf)->GetType(), c.Type);
        scene->DeleteNode(leaf);
    }
}

} // namespace test_node_upkeep
