// Texture states in user units and materials of scene tree nodes.
#include "RecordingDevice.h"

#include "engine/NodeMaterials.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

namespace {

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
        MaterialCatalogue() = TMaterialCatalogue();
    }
    void TearDown() override { MaterialCatalogue() = TMaterialCatalogue(); }
    _COMPLEXMESH *Entry() { return AsComplexMesh(leaf->GetData()->m_pMesh); }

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
    EXPECT_EQ(GetNodeTextureState(nullptr, tree, leaf, 0).TileSizeU, 0);
}

TEST_F(NodeMaterials, ReplacingANamedMaterial)
{
    MeshMaterialData record;
    record.Name = "Oak";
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
    record.Transparence = 0;
    ReplaceMaterial(app, leaf, record);
    EXPECT_FLOAT_EQ(Entry()->GetMesh()->Materials[0].Transparence, 0.25f);
}

TEST_F(NodeMaterials, ProjectMaterials)
{
    TMaterialElement a, b;
    a.Name = b.Name = "Glass";
    b.Transparency = 0.7f;
    MaterialCatalogue().ProjectMaterials = {a, a};
    EXPECT_TRUE(IsSceneMaterial("Glass"));
    EXPECT_FALSE(IsSceneMaterial("glass"));
    UpdateSceneMaterial(b);
    for (const TMaterialElement &e : MaterialCatalogue().ProjectMaterials)
        EXPECT_FLOAT_EQ(e.Transparency, 0.7f);
    TMaterialElement other;
    other.Name = "Steel";
    UpdateSceneMaterial(other);
    EXPECT_EQ(MaterialCatalogue().ProjectMaterials.size(), 2u);

    b.Name = "Oak";
    b.Diffuse = 0x00FF00;
    MaterialCatalogue().ProjectMaterials.push_back(b);
    RefreshNodeFromSceneMaterials(app, leaf);
    EXPECT_FLOAT_EQ(Entry()->GetMesh()->Materials[0].Material.diffuse.g, 1);
}

} // namespace
