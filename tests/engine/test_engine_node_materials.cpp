// Texture states in user units and materials of scene tree nodes.
#include "RecordingDevice.h"

#include "engine/NodeMaterials.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Changes texture states and materials through a scene tree leaf and checks what the leaf's engine
// mesh then holds. The NodeMaterials tests share one leaf with a two-triangle plate, whose mesh is
// built from the brush's own object. The StoredMaterials tests write a tree that has no
// application into bytes, read them back through a tree that has one, and compare the material
// record byte for byte with the one AddComplexMesh gives. The material catalogue and the project's
// material list outlive a test, so they are reset or emptied around their use.
shkaf Plate()
{
    shkaf object;
    Obj part;
    part.name = "plate";
    part.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0.5f}, {1, 0, 0.5f}};
    part.faces = {{0, 1, 2}, {1, 3, 2}};
    fmat group;
    group.name = "Oak";
    group.indices = {0, 1};
    part.materials.Add(group);
    object.parts.push_back(part);
    object.materials.push_back({"Oak", "", {}});
    return object;
}

class NodeMaterials : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        device.Opened = true;
        leaf = tree.AddData(new CFurnitureBrush(Plate()));
        leaf->GetData()->m_pMesh = app.AddComplexMesh(*leaf->GetData()->pData, 5);
    }
    _COMPLEXMESH *Entry() { return AsComplexMesh(leaf->GetData()->m_pMesh); }

    // Members are destroyed in reverse order: the tree goes first, then the application it points
    // to, then the device the application points to. Keep this order of declaration.
    RecordingDevice device;
    CMyD3DApp app;
    CFurnitureTree tree{&app};
    CDataNode *leaf = nullptr;
};

TEST_F(NodeMaterials, TextureStatesRoundTripInUserUnits)
{
    TEXTURESTATE s = GetNodeTextureState(&app, tree, leaf, 0);
    EXPECT_FLOAT_EQ(s.TileSizeU, 1000); // a new mesh's states start at 1 m tiles
    EXPECT_FLOAT_EQ(s.TileSizeV, 1000);
    // The two tile sizes differ, so swapping U and V on the way in or out would show.
    s.TileSizeU = 250;
    s.TileSizeV = 100;
    s.Angle = 90;
    s.OffsetU = 25;
    SetNodeTextureState(&app, tree, leaf, 0, s);
    const TEXTURESTATE back = GetNodeTextureState(&app, tree, leaf, 0);
    EXPECT_NEAR(back.TileSizeU, 250, 1e-2);
    EXPECT_NEAR(back.TileSizeV, 100, 1e-2);
    EXPECT_NEAR(back.Angle, 90, 1e-3);
    EXPECT_NEAR(back.OffsetU, 25, 1e-3);
    // Without an application there is no state to read: the result has zero tiles, not the 1000 of
    // a new mesh.
    EXPECT_EQ(GetNodeTextureState(nullptr, tree, leaf, 0).TileSizeU, 0);
}

TEST_F(NodeMaterials, ReplacingANamedMaterial)
{
    MeshMaterialData record;
    record.Name = "Oak";
    // The alpha of 1 given here does not survive: the mesh's alpha comes from Transparence, 1 -
    // 0.25 = 0.75, in all four colours.
    record.Material.diffuse = {0.2f, 0.4f, 0.6f, 1};
    record.Transparence = 0.25f;
    record.Mirrored = 0.5f;
    ReplaceMaterialDeep(app, leaf, record);
    const MeshMaterialData &m = Entry()->GetMesh()->Materials[0];
    EXPECT_FLOAT_EQ(m.Material.diffuse.b, 0.6f);
    for (float a : {m.Material.diffuse.a, m.Material.ambient.a, m.Material.specular.a, m.Material.emissive.a})
        EXPECT_FLOAT_EQ(a, 0.75f);
    EXPECT_FLOAT_EQ(m.Mirrored, 0.5f);

    record.Name = "Pine"; // no material of that name: nothing changes
    // Differs from the 0.25 already stored, so a replacement made in spite of the name would be
    // seen.
    record.Transparence = 0;
    ReplaceMaterial(app, leaf, record);
    EXPECT_FLOAT_EQ(Entry()->GetMesh()->Materials[0].Transparence, 0.25f);
}

TEST_F(NodeMaterials, ProjectMaterials)
{
    ElemMat a, b;
    a.name = b.name = "Glass";
    b.transparence = 0.7f;
    // Two elements with the same name: an update has to reach both, not stop at the first.
    ProjectMaterials() = {a, a};
    EXPECT_TRUE(IsSceneMaterial("Glass"));
    EXPECT_FALSE(IsSceneMaterial("glass"));
    UpdateSceneMaterial(b);
    for (const ElemMat &e : ProjectMaterials())
        EXPECT_FLOAT_EQ(e.transparence, 0.7f);
    ElemMat other;
    other.name = "Steel";
    // An update never adds: the name "Steel" is not in the list, which stays at two elements.
    UpdateSceneMaterial(other);
    EXPECT_EQ(ProjectMaterials().size(), 2u);

    // "Oak" is the name of the plate's group, so the refresh finds this element for the leaf's
    // only material.
    b.name = "Oak";
    b.diffuse_g = 1;
    ProjectMaterials().push_back(b);
    RefreshNodeFromSceneMaterials(app, leaf);
    EXPECT_FLOAT_EQ(Entry()->GetMesh()->Materials[0].Material.diffuse.g, 1);
    // The fixture resets the catalogue but not this list, so the test empties it itself.
    ProjectMaterials().clear();
}


// A tree without engine meshes (the catalogue tool writes products so) stores the material
// records an engine mesh of its objects would hold; a tree with an engine reads them back in
// those colours, also from images an older writer left with empty records.
class StoredMaterials : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        device.Opened = true;
    }
    // Meshes added only to obtain an expected record are not removed one by one; they go here,
    // while the application and device still exist.
    void TearDown() override { app.RemoveAllComplexMeshes(); }

    static QByteArray Write(CFurnitureTree &tree)
    {
        // The buffer has exactly the announced size, so AtEnd() below proves that MemorySize and
        // WriteObjects agree for the same mode.
        QByteArray bytes(tree.MemorySize(CFurnitureTree::WithContent), '\0');
        auto cursor = InfoFurniture::TMemoryCursor::ForWrite(bytes);
        tree.WriteObjects(cursor, CFurnitureTree::WithContent);
        EXPECT_TRUE(cursor.AtEnd());
        return bytes;
    }
    // The offset of the one leaf's material record: after the end marker and a count of 1.
    static qsizetype RecordOffset(const QByteArray &bytes)
    {
        char head[8];
        const uint32_t marker = CFurnitureTree::EndMarker;
        const int32_t count = 1;
        std::memcpy(head, &marker, 4);
        std::memcpy(head + 4, &count, 4);
        // Takes the first place where marker and count stand together, so it suits only trees of
        // one leaf with one material.
        const qsizetype at = bytes.indexOf(QByteArray(head, 8));
        // Gives -1 when the pattern is absent or a whole record would not fit behind it, so a
        // caller may copy sizeof(MATERIALRECORD) bytes from any other result.
        return at < 0 || at + 8 + qsizetype(sizeof(MATERIALRECORD)) > bytes.size() ? -1 : at + 8;
    }
    MATERIALRECORD ReadBack(const QByteArray &bytes)
    {
        CFurnitureTree tree{&app};
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(bytes);
        tree.ReadObjects(cursor, CFurnitureTree::FreshKeys, 0);
        CFurnitureNode *leaf = tree.GetFirst();
        EXPECT_TRUE(leaf && leaf->GetData() && leaf->GetData()->m_pMesh);
        // EXPECT does not stop the function, so a failed read falls through to an empty record
        // instead of a null pointer. The record is returned by value because the tree ends here.
        return leaf && leaf->GetData() && leaf->GetData()->m_pMesh ? leaf->GetData()->m_pMesh->GetMaterialRecord(0)
                                                                   : MATERIALRECORD{};
    }
    static bool Same(const MATERIALRECORD &a, const MATERIALRECORD &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    RecordingDevice device;
    CMyD3DApp app;
};

TEST_F(StoredMaterials, HeadlessTreesStoreTheColoursTheEngineGivesAndReadBackInThem)
{
    struct Case {
        const char *what;
        QString group;                  // the object's group; empty: the object has none
        QString entry;                  // the table's entry; empty: the table is empty
        std::array<uint8_t, 11> colours;
        // The fourth colour byte over 255: 204 gives 0.8 and 51 gives 0.2. Where no entry matches
        // the group, the engine shows 1.
        float diffuseRed;               // what the engine shows
    } cases[] = {
        {"coloured, translucent", "Oak", "Oak", {10, 20, 30, 204, 153, 102, 5, 6, 7, 30, 20}, 0.8f},
        {"names differ in case", "oak", "OAK", {0, 0, 0, 51, 51, 51, 0, 0, 0, 0, 0}, 0.2f},
        {"no groups, no table", "", "", {}, 1.0f},
        {"group not in the table", "Pine", "Oak", {0, 0, 0, 51, 51, 51, 0, 0, 0, 0, 0}, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shkaf object = Plate();
        // Plate() brings its own "Oak" entry, which would otherwise be found in the cases meant to
        // have no match.
        object.materials.clear();
        if (!c.entry.isEmpty()) object.materials.push_back({c.entry, "", c.colours});
        if (c.group.isEmpty()) object.parts[0].materials.Clear();
        else object.parts[0].materials[0].name = c.group;

        // AddComplexMesh takes the object by reference and can fill its table, so it gets a copy
        // and the headless tree below starts from the untouched object.
        shkaf copy = object;
        const MATERIALRECORD expected = app.AddComplexMesh(copy, 5)->GetMaterialRecord(0);
        EXPECT_NEAR(expected.Material[0], c.diffuseRed, 1e-6);

        CFurnitureTree headless;
        headless.AddData(new CFurnitureBrush(object));
        QByteArray bytes = Write(headless);
        const qsizetype at = RecordOffset(bytes);
        // Must stop here on failure: a negative offset would copy from before the buffer.
        ASSERT_GE(at, 0);
        MATERIALRECORD stored;
        std::memcpy(&stored, bytes.constData() + at, sizeof stored);
        EXPECT_TRUE(Same(stored, expected)) << "stored diffuse " << stored.Material[0] << " alpha " << stored.Material[3];
        EXPECT_TRUE(Same(ReadBack(bytes), expected));

        // An image an older writer left with a default-made record shows what the object's
        // table gives (the image keeps the table's names, its colours travel in the records).
        const MATERIALRECORD empty{};
        // Overwrites the record in place; the length and everything around it stay as written.
        std::memcpy(bytes.data() + at, &empty, sizeof empty);
        shkaf plain = object;
        // Only the colours go back to their defaults. The names stay, so the look-up by name ends
        // as it does for the object read from the image.
        for (MaterialStruct &e : plain.materials) e.colours = MaterialStruct().colours;
        const MATERIALRECORD older = app.AddComplexMesh(plain, 5)->GetMaterialRecord(0);
        EXPECT_FLOAT_EQ(older.Material[1], 1); // the table's default entry: white
        EXPECT_TRUE(Same(ReadBack(bytes), older));
    }
}

} // namespace
