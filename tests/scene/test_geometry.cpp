// Node geometry, fitting models to catalogue sizes, and the material-change undo record.
#include "SceneTestUtil.h"

#include "framework/UndoRedo/UndoRedo.h"
#include "scene/NodeGeometry.h"
#include "scene/TCURFTreeChangeMat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

using InfoFurniture::TMemoryCursor;

TEST(NodeGeometry, BoundsOverlapAndKeys)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree, 0, 1);
    CDataNode *b = AddLeaf(tree, 1, 2);  // shares the face x = 1
    CDataNode *far = AddLeaf(tree, 10, 11);
    tree.ApplyAllMatrices();
    // The boxes span x 0..1 and 1..2. With margin 0 the shared face counts as an overlap, while a
    // margin of 0.001 already rules it out.
    EXPECT_TRUE(NodeBoxesOverlap(a, b, 0));
    EXPECT_FALSE(NodeBoxesOverlap(a, b, 0.001));
    // The two outer leaves are grouped and b stays outside, although the group's box, x 0..11,
    // reaches across it.
    tree.Select(a);
    tree.Select(far);
    CRootNode *g = tree.Group();
    tree.ApplyAllMatrices();
    D3DVECTOR max, min;
    GetNodeBounds(g, max, min);
    EXPECT_EQ(min.x, 0);
    EXPECT_EQ(max.x, 11);
    GetTreeBounds(&tree, max, min);
    EXPECT_EQ(max.x, 11);
    // Without a tree nothing widens the box, so max keeps the huge negative value of an empty box.
    // Callers have to expect such an inverted box.
    GetTreeBounds(nullptr, max, min);
    EXPECT_EQ(max.x, -1e10f);
    // The key looked for comes first and the root of the subtree second. Equal keys count as
    // inside.
    EXPECT_TRUE(IsKeyInSubtree(&tree, 123456, 123456));
    EXPECT_TRUE(IsKeyInSubtree(&tree, far->GetKey(), g->GetKey()));
    EXPECT_FALSE(IsKeyInSubtree(&tree, b->GetKey(), g->GetKey()));
}

TEST(NodeGeometry, HiddenLeafAndFlippingTwice)
{
    FakeMesh mesh(0, 1);
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree);
    // A copy, because flipping changes the faces of pData in place.
    const shkaf before = *a->GetData()->pData;
    // Flipping is its own inverse: the second call has to restore the face bytes and also clear
    // the KindFlipped bit. Both calls run before the mesh is attached.
    FlipEngineNodeFaces(&tree, a);
    FlipEngineNodeFaces(&tree, a);
    EXPECT_EQ(std::memcmp(before.parts[0].faces.data(), a->GetData()->pData->parts[0].faces.data(), 32), 0);
    EXPECT_EQ(a->GetAbout()->m_bKind & CFurnitureAbout::KindFlipped, 0);
    a->GetData()->m_pMesh = &mesh;
    mesh.IsHidden = true;
    D3DVECTOR max, min;
    GetNodeBounds(a, max, min);
    // A hidden leaf adds nothing, so both sides keep the values of an empty box, with max below
    // min.
    EXPECT_EQ(max.x, -1e10f);
    EXPECT_EQ(min.x, 1e10f);
    // The mesh is a local of this test, so the leaf lets go of it before the tree is destroyed.
    a->GetData()->m_pMesh = nullptr;
}

TEST(NodeGeometry, PlaneRecordStream)
{
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree);
    pNodePlaneVertex record;
    record.normal = {0, 1, 0};
    record.nodeKey = a->GetKey();
    // Each entry pairs a vertex index with a pointer. The pointers are null here, since reading
    // has to find them again from the node key and the index. The part has vertices 0 to 2, so 7
    // points at nothing.
    record.vertices = {{0, nullptr}, {2, nullptr}, {7, nullptr}};
    const QByteArray bytes = WriteImage([&] { return record.StreamSize(); }, [&](TMemoryCursor &c) { record.Write(c); });
    EXPECT_EQ(bytes.size(), 68);
    pNodePlaneVertex read;
    auto cursor = TMemoryCursor::ForRead(bytes);
    read.Read(cursor, &tree);
    ASSERT_EQ(read.vertices.size(), 3u);
    EXPECT_EQ(read.vertices[1].second, &a->GetData()->pData->parts[0].vertices[2]);
    EXPECT_EQ(read.vertices[2].second, nullptr);  // outside the mesh part
    // An empty tree has no node for the stored key. The same record is read again, so the pointers
    // found the first time must be replaced by null and not left pointing into the other tree.
    CFurnitureTree other;
    auto again = TMemoryCursor::ForRead(bytes);
    read.Read(again, &other);
    EXPECT_EQ(read.vertices[0].second, nullptr);

    // Opposite normals still describe one plane. The point (5, 0, 3) differs from the origin just
    // within y = 0, whereas (0, 1, 0) lies 1 off along the normal.
    pNodePlaneVertex opposite = record;
    opposite.normal = {0, -1, 0};
    opposite.point = {5, 0, 3};
    EXPECT_TRUE(pNodePlaneVertex::SamePlane(record, opposite));
    opposite.point = {0, 1, 0};
    EXPECT_FALSE(pNodePlaneVertex::SamePlane(record, opposite));
}

TEST(FitPartsToItem, ScalesAnchorsAndSurvivesZeroExtent)
{
    Furnit item;
    // Catalogue sizes are a thousand times the model's units: width 2000 becomes an extent of 2.0
    // along x, height 1000 becomes 1.0 along y and depth 500 becomes 0.5 along z.
    item.sizes = {};
    item.sizes.width = 2000;
    item.sizes.height = 1000;
    item.sizes.depth = 500;
    shkaf model = MakeObject(0, 0, 0, 1, 1, 1);
    FitPartsToItem(&model, &item);
    D3DVECTOR lo, hi;
    model.parts[0].GetBounds(lo, hi);
    EXPECT_NEAR(hi.x - lo.x, 2.0, 1e-5);
    EXPECT_NEAR(hi.y - lo.y, 1.0, 1e-5);
    EXPECT_NEAR(hi.z - lo.z, 0.5, 1e-5);
    EXPECT_NEAR(lo.x, 0.0, 1e-5);  // the corner (max x, min y, max z) turned half a turn onto 0

    shkaf flat = MakeObject(0, 0, 0, 1, 0, 1);  // no height at all
    FitPartsToItem(&flat, &item);
    // Dividing the wanted height by an extent of 0 would give infinity, and 0 times infinity is
    // NaN, so each coordinate is checked for being finite.
    for (const ObjVertex &v : flat.parts[0].vertices) {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_EQ(v.y, 0.0f);
    }
    shkaf untouched = MakeObject(0, 0, 0, 1, 1, 1);
    // Without an item there are no sizes to fit to, and the model keeps its vertices.
    FitPartsToItem(&untouched, nullptr);
    EXPECT_EQ(untouched.parts[0].vertices[1].x, 1.0f);
}

TEST(MaterialChangeUndo, SwapsNamesBackAndForth)
{
    // The undo stack is shared by the whole program, so the test creates it, enables the kind it
    // records and destroys it at the end.
    UndoRedo::CreateUndoStack(100);
    UndoRedo::EnableKind(7);
    FakeMesh mesh(0, 1);
    CFurnitureTree tree;
    CDataNode *a = AddLeaf(tree);
    a->GetData()->m_pMesh = &mesh;
    MaterialStruct &entry = a->GetData()->pData->materials[0];
    UndoRedo::BeginAdd(7, QStringLiteral("Материал"));
    // The record has to be made before the entry is changed, because it takes the old names from
    // the leaf at this point.
    UndoRedo::AddRecord(std::make_unique<TCURFTreeChangeMat>(7, a, 0));
    const QString longName(80, QChar(u'д'));  // longer than the old 55-character fields
    entry.name = longName;
    entry.textureName = QStringLiteral("new.jpg");
    UndoRedo::EndAdd(nullptr);
    // Undo and redo exchange the names held by the record with those in the entry. The second
    // round shows that neither set was lost in the first.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(UndoRedo::Undo());
        EXPECT_EQ(entry.name, QStringLiteral("Дуб"));
        EXPECT_EQ(entry.textureName, QStringLiteral("oak.jpg"));
        // The mesh is given the material's name, not the texture's file name.
        EXPECT_EQ(mesh.Textures[0], QStringLiteral("Дуб"));
        ASSERT_TRUE(UndoRedo::Redo());
        EXPECT_EQ(entry.name, longName);
    }
    a->GetData()->m_pMesh = nullptr;
    UndoRedo::DestroyUndoStack();
    // The object has a single material, so index 5 is refused by the constructor itself.
    EXPECT_THROW(TCURFTreeChangeMat(7, a, 5), NkBrokenCondition);
}

TEST(NodeGeometry, RayHitsNodeFromTheFrontAtTheWorldPlace)
{
    // One face (0,0,0) (1,1,1) (0,1,1) of a leaf moved 5 along x; its front faces (0, 1, -1).
    CFurnitureTree tree;
    CDataNode *leaf = AddLeaf(tree);
    leaf->GetAbout()->m_vPosition = {5, 0, 0};
    tree.ApplyAllMatrices();
    // Runs against the front normal (0, 1, -1). From (5.25, 2.75, -1.25) two steps lead to (5.25,
    // 0.75, 0.75), which is (0.25, 0.75, 0.75) in the leaf and inside the triangle, where x runs
    // from 0 to y.
    const D3DVECTOR inward{0, -1, 1};
    struct Case {
        const char *what;
        D3DVECTOR o, d;
        bool hit;
    } cases[] = {
        {"front, at the world place", {5.25f, 2.75f, -1.25f}, inward, true},
        {"back side", {5.25f, -1.25f, 2.75f}, {0, 1, -1}, false},
        {"at the local place", {0.25f, 2.75f, -1.25f}, inward, false},
        {"beside the face", {6.5f, 2.75f, -1.25f}, inward, false},
        {"parallel to the face", {5.25f, 0.75f, 0.75f}, {1, 0, 0}, false},
    };
    // The back-side ray reaches the same point from behind. The ray at local x 0.25 would hit if
    // the leaf's shift of 5 were ignored, and the one at 6.5 arrives at local x 1.5, beyond the
    // edge at 0.75.
    for (const Case &c : cases) EXPECT_EQ(RayHitsNode(c.o, c.d, leaf), c.hit) << c.what;

    // A group answers for its leaves; a face naming a vertex its part lacks is left out.
    CDataNode *far = AddLeaf(tree, 10, 11);
    tree.Select(leaf);
    tree.Select(far);
    CRootNode *group = tree.Group();
    tree.ApplyAllMatrices();
    EXPECT_TRUE(RayHitsNode({10.25f, 2.75f, -1.25f}, inward, group));
    EXPECT_FALSE(RayHitsNode({20.25f, 2.75f, -1.25f}, inward, group));
    // Both faces of the leaf cover the same triangle, so both must be broken before the ray can
    // miss. Index 3 is one past the last vertex and -1 lies before the first.
    ObjFace &face = far->GetData()->pData->parts[0].faces[0];
    face.b = 3;
    far->GetData()->pData->parts[0].faces[1].c = -1;
    EXPECT_FALSE(RayHitsNode({10.25f, 2.75f, -1.25f}, inward, far));
    EXPECT_FALSE(RayHitsNode({0, 0, 0}, inward, nullptr));
}

// An object's box against widening a box vertex by vertex, bit for bit: short and long objects,
// NaN and infinite positions, and zeros of both signs in either order.
TEST(ObjBox, SameBitsAsWideningVertexByVertex)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The two zeros must stay in front, because the rounds limited to two choices draw from the
    // first two slots.
    const float pool[] = {0.0f, -0.0f, 1.5f, -2.25f, nan, inf, -inf, 3.4028235e38f, 1e-40f, 7.0f};
    // Floats are compared by their bits, since == takes 0 and -0 as equal and a NaN as different
    // from itself.
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    uint32_t seed = 12345;
    // The fixed seed makes each run draw the same values. Unsigned arithmetic wraps by definition,
    // and the shift drops the low bits, which repeat soonest in such a generator.
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int round = 0; round < 400; ++round) {
        Obj part;
        // The first 40 rounds take 0 to 39 vertices, so the empty object and each short length are
        // covered; later rounds take 8 to 67.
        const std::size_t count = round < 40 ? std::size_t(round) : 8 + next() % 60;
        // Some rounds only from the zeros, so that the sign of the zero kept is what decides.
        const std::size_t choices = round % 3 == 0 ? 2 : std::size(pool);
        for (std::size_t i = 0; i < count; ++i) {
            ObjVertex v;
            v.x = pool[next() % choices];
            v.y = pool[next() % choices];
            v.z = pool[next() % choices];
            // Drawn from the whole pool even in the zero-only rounds, so a texture coordinate
            // mistaken for a position would show in the box.
            v.u = pool[next() % std::size(pool)];
            part.vertices.push_back(v);
        }
        D3DVECTOR lo, hi, wantLo, wantHi;
        part.GetBounds(lo, hi);
        StartEmptyBox(wantLo, wantHi);
        for (const ObjVertex &v : part.vertices) WidenBox(wantLo, wantHi, {v.x, v.y, v.z});
        const float got[6] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}, want[6] = {wantLo.x, wantLo.y, wantLo.z, wantHi.x, wantHi.y, wantHi.z};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(bits(got[k]), bits(want[k])) << "round " << round << " side " << k;
    }
}
