// Material slots of analysed objects against the program's own catalogue, engine and panel
// analysis: an added object takes its catalogue material, a mesh made again keeps the slots'
// placement, a panel read back maps its edge bands along its axes, and the material page
// changes analysed objects through their slots.
#include "TestPaths.h"
#include "BoardMeshes.h"
#include "DocumentFixture.h"
#include "NodeShapes.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/MaterialLookup.h"
#include "catalogue/InfoTreeCatalogue.h"
#include "catalogue/Tables.h"
#include "engine/NodeMaterials.h"
#include "engine/TextureManager.h"
#include "framework/Paths.h"
#include "catalogue/PlateMaterial.h"
#include "startup/TextureIndex.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "mainwindow/ObjectMaterials.h"
#include "regimes/SlotEngine.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"

#include <QTemporaryDir>
#include <cmath>
#include <tuple>
#include <gtest/gtest.h>

namespace test_slot_materials {
const QString Plate = QStringLiteral("Дуб сонома 18 мм");
constexpr float T = 0.018f; // the plate's thickness: the panel keeps its size

class SlotMaterials : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        Paths::SetProgramFolder(root.path());
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), root.path());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        ASSERT_TRUE(Catalogue::CatalogueDatabases());
        TextureIndex().ScanTextures();
        InfoFurniture::EnableInfoTrees();
        scene = std::make_unique<TDocumentScene>(Catalogue::ProgramMaterialLookups());
        info = InfoFurniture::CreateInfoTree(scene->Tree);
        ASSERT_NE(info, nullptr);
        InfoAnalysis::ConnectPanelAnalysis(*info);
        info->Parts.Catalogue = &Catalogue::InfoTreeCatalogue();
        info->Parts.RenderMeshes = &Regime::InfoTreeRenderMeshes();
        info->Parts.MaterialRows = &Catalogue::InfoTreeMaterialRows();
        info->Parts.MeshGroups = &Regime::InfoTreeMeshGroups();
    }
    void TearDown() override
    {
        scene.reset();
        InfoFurniture::DisableInfoTrees();
        Catalogue::CloseCatalogueDatabases();
    }
    // The object read into the scene as a project or the clipboard brings it, then mirrored.
    CFurnitureNode *Add(shkaf object, const QString &name)
    {
        CFurnitureTree source;
        CDataNode *leaf = source.AddData(new CFurnitureBrush(std::move(object)));
        leaf->GetAbout()->m_Product.name = name;
        const QByteArray image = WriteImage([&] { return source.MemorySize(1); },
                                            [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        scene->Tree->ReadObjects(cursor, 0, 6);
        CFurnitureNode *added = scene->Tree->GetNodeAt(0);
        if (!GetInfoNode(added)) InfoFurniture::AnalyseInfoNode(scene->Tree, added->GetKey());
        return added;
    }
    // A board of the plate's thickness whose mesh names the plate.
    CFurnitureNode *Panel()
    {
        shkaf board = Extrude(RectCap(0.6f, 0.4f), T);
        for (int k = 0; k < board.parts[0].materials.Count(); ++k) board.parts[0].materials[k].name = Plate;
        board.ApplyMaterialNames();
        return Add(std::move(board), QStringLiteral("Полка"));
    }
    TInfoMaterial *Slot(CFurnitureNode *leaf, uint32_t i) { return GetInfoNode(leaf)->InfoObjs.front()->Materials.Get(i); }
    TEXTURESTATE State(CFurnitureNode *leaf, int group) { return GetNodeTextureState(&scene->App, *scene->Tree, leaf, group); }
    CD3DMesh &Mesh(CFurnitureNode *leaf) { return *AsComplexMesh(leaf->GetData()->m_pMesh)->GetMesh(); }

    QTemporaryDir root;
    std::unique_ptr<TDocumentScene> scene;
    TInfoFurnitureTree *info = nullptr;
};

TEST_F(SlotMaterials, AnAddedPanelTakesItsPlateFromTheCatalogue)
{
    const Catalogue::TDBRowPlateMaterial *row = Catalogue::CatalogueDatabases()->TablePlateMaterials->FindByName(Plate);
    ASSERT_NE(row, nullptr);
    CFurnitureNode *leaf = Panel();
    TInfoFurnitureNode *node = GetInfoNode(leaf);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
    EXPECT_EQ(Slot(leaf, 0)->Name(), Plate);
    // The face shows the plate's texture placement, not the mesh's default one.
    const TEXTURESTATE face = State(leaf, 0);
    EXPECT_NEAR(face.TileSizeU, row->TextureSizeU * 1000, 0.01);
    EXPECT_NEAR(face.TileSizeV, row->TextureSizeV * 1000, 0.01);
    EXPECT_EQ(Mesh(leaf).Materials[0].Name, Plate);
}

// A project without its information tree may bring an object whose first part has no faces:
// the leaf stays without an engine mesh, and its analysis (a decor object: no faces, no panel)
// set the slots with the engine's check for that mesh, the internal error "pMesh". The slots
// take their values alone.
TEST_F(SlotMaterials, AnObjectWithoutAnEngineMeshTakesItsMaterialsInItsSlotsAlone)
{
    shkaf board = Extrude(RectCap(0.6f, 0.4f), T);
    for (int k = 0; k < board.parts[0].materials.Count(); ++k) board.parts[0].materials[k].name = Plate;
    board.ApplyMaterialNames();
    board.parts[0].faces = {};
    CFurnitureNode *leaf = Add(std::move(board), QStringLiteral("Полка"));
    ASSERT_EQ(leaf->GetData()->m_pMesh, nullptr);
    TInfoFurnitureNode *node = GetInfoNode(leaf);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetType(), TInfoFurnitureNode::TypeDecor);
    EXPECT_EQ(Slot(leaf, 0)->Name(), Plate);
    EXPECT_EQ(leaf->GetData()->pData->parts[0].materials[0].name, Plate);
}

TEST_F(SlotMaterials, AMeshMadeAgainKeepsTheSlotsPlacement)
{
    CFurnitureNode *leaf = Panel();
    TInfoFurnitureNode *node = GetInfoNode(leaf);
    TInfoMaterial::TDataState own;
    Slot(leaf, 0)->GetDataState(own);
    own.IsCatalogue = 0; // "Индивидуальные ( не из базы )"
    own.SizeU = 333;
    own.Angle = 30;
    Slot(leaf, 0)->SetDataState(own);
    ASSERT_NEAR(State(leaf, 0).TileSizeU, 333, 0.01);

    // A zone scaling or a changed material group makes the engine mesh again from the object.
    node->FUpdateMesh = true;
    node->Update();
    const TEXTURESTATE after = State(leaf, 0);
    EXPECT_NEAR(after.TileSizeU, 333, 0.01);
    EXPECT_NEAR(after.Angle, 30, 0.01);
    EXPECT_EQ(Mesh(leaf).Materials[0].Name, Plate);
}

TEST_F(SlotMaterials, TheMaterialPageChangesAnAnalysedObjectThroughItsSlots)
{
    const QString white = QStringLiteral("Стена белая"), grey = QStringLiteral("Стена серая");
    // A decor object (no two parallel faces make it a panel).
    shkaf vase = ShapeObject({{0, 0, 0, 0, 0, 0, 1, 0}, {0.4f, 0, 0, 1, 0, 0, 1, 0}, {0, 0.6f, 0, 0, 1, 0, 1, 0}, {0, 0, 0.3f, 1, 1, 0, 1, 0}},
                             {ShapeFace(0, 2, 1), ShapeFace(0, 1, 3), ShapeFace(0, 3, 2), ShapeFace(1, 2, 3)});
    vase.parts[0].materials[0].name = white;
    vase.ApplyMaterialNames();
    CFurnitureNode *leaf = Add(std::move(vase), QStringLiteral("Ваза"));
    ASSERT_NE(GetInfoNode(leaf), nullptr);
    ASSERT_NE(GetInfoNode(leaf)->GetType(), TInfoFurnitureNode::TypePanel);
    ASSERT_EQ(Slot(leaf, 0)->Name(), white);

    ObjectMaterials::TMaterialElements elements(scene->Tree, &scene->App);
    scene->Tree->Select(leaf);
    elements.Collect();
    ASSERT_EQ(elements.Count(), 1);
    ElemMat element = *scene->App.Materials.Load(grey);
    element.name = grey;
    ASSERT_TRUE(elements.ChangeMaterial(ObjectMaterials::TScope::WholeObject, white, element, TEXTURESTATE{}));

    EXPECT_EQ(Slot(leaf, 0)->Name(), grey);
    EXPECT_EQ(Slot(leaf, 0)->RenderName(), grey);
    EXPECT_EQ(Mesh(leaf).Materials[0].Name, grey);
    // The slots hold the change, so taking their materials again (undo, reopening) keeps it.
    GetInfoNode(leaf)->ReapplySlotMaterials();
    EXPECT_EQ(Mesh(leaf).Materials[0].Name, grey);
    EXPECT_EQ(leaf->GetData()->pData->parts[0].materials[0].name, grey);
}

TEST_F(SlotMaterials, MaterialMappingGivesTheMeshTheSlotsPlacementBack)
{
    CFurnitureNode *leaf = Panel();
    TInfoFurnitureNode *node = GetInfoNode(leaf);
    const int groups = int(Mesh(leaf).Materials.size());
    ASSERT_GE(groups, 2);
    std::vector<TEXTURESTATE> kept;
    for (int g = 0; g < groups; ++g) kept.push_back(State(leaf, g));
    const auto turnAll = [&] {
        for (int g = 0; g < groups; ++g) {
            TEXTURESTATE turned = kept[std::size_t(g)];
            turned.Angle += 45;
            SetNodeTextureState(&scene->App, *scene->Tree, leaf, g, turned);
        }
    };
    // As the texture frame leaves it: one slot given back, then every slot.
    const struct {
        int32_t slot;
        std::vector<bool> back;
    } cases[] = {{1, {false, true}}, {-1, {true, true}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slot);
        turnAll();
        node->ApplyMaterialMapping(c.slot, false);
        for (int g = 0; g < 2; ++g)
            EXPECT_EQ(std::fabs(State(leaf, g).Angle - kept[std::size_t(g)].Angle) < 0.01, c.back[std::size_t(g)]) << g;
    }
}

// The grain of a panel's face follows its texture on the engine mesh: a quarter turn of the
// plate's texture turns the face's texture direction by a quarter turn.
TEST_F(SlotMaterials, TheTextureDirectionOfAFaceTurnsWithItsTexture)
{
    CFurnitureNode *leaf = Panel();
    TInfoFurnitureNode *node = GetInfoNode(leaf);
    ASSERT_EQ(node->GetType(), TInfoFurnitureNode::TypePanel);
    TInfoPlane *face = node->PlanesPanel.at(0);
    const auto vertices = info->Parts.RenderMeshes->GroupVertices(*node, 0);
    ASSERT_TRUE(vertices);
    // The plate's group holds the two main faces: four triangles, on the main planes.
    ASSERT_EQ(vertices->size(), 12u);
    for (const TRenderVertex &v : *vertices) EXPECT_TRUE(std::fabs(v.Position.z) < 1e-5f || std::fabs(v.Position.z - T) < 1e-5f);
    const D3DVECTOR before = face->GetTextureDirection();
    const auto dot = [](const D3DVECTOR &a, const D3DVECTOR &b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    ASSERT_NEAR(dot(before, before), 1, 1e-4);
    EXPECT_NEAR(dot(before, face->FNormal), 0, 1e-4);

    TInfoMaterial::TDataState state;
    Slot(leaf, 0)->GetDataState(state);
    state.IsCatalogue = 0;
    state.Angle += 90;
    Slot(leaf, 0)->SetDataState(state);
    const D3DVECTOR after = face->GetTextureDirection();
    ASSERT_NEAR(dot(after, after), 1, 1e-4);
    EXPECT_NEAR(dot(after, before), 0, 1e-3);
    EXPECT_NEAR(dot(after, face->FNormal), 0, 1e-4);
    // Without render meshes the face falls back to its default axis.
    info->Parts.RenderMeshes = nullptr;
    const D3DVECTOR axis = face->GetTextureDirection(), fallback = face->DefaultAxisDirection();
    EXPECT_EQ(std::tie(axis.x, axis.y, axis.z), std::tie(fallback.x, fallback.y, fallback.z));
}

// Every shipped plate a workshop edges (not the hardboard backs) has shipped bands as wide as it
// is thick, and a panel of that plate takes each of them on its edges: a band of another width
// is refused by the slot, so without them no panel could be edged.
TEST_F(SlotMaterials, EveryShippedPlateHasBandsItsPanelsTake)
{
    Catalogue::TCatalogueDatabases *db = Catalogue::CatalogueDatabases();
    int plates = 0;
    for (unsigned i = 0; i < db->TablePlateMaterials->Count(); ++i) {
        const Catalogue::TDBRowPlateMaterial *plate = db->TablePlateMaterials->At(int(i));
        if (plate->SizeZ < 0.01) continue;
        ++plates;
        SCOPED_TRACE(plate->GetName().toStdString());
        QStringList bands;
        for (unsigned k = 0; k < db->TableEdgeMaterials->Count(); ++k) {
            const Catalogue::TDBRowEdgeMaterial *band = db->TableEdgeMaterials->At(int(k));
            if (std::fabs(band->SizeZ - plate->SizeZ) < 0.0001 && band->FrontColor == plate->FrontColor) bands << band->GetName();
        }
        ASSERT_EQ(bands.size(), 2) << "a thin and a thick band of the plate's colour";
        shkaf board = Extrude(RectCap(0.6f, 0.4f), float(plate->SizeZ));
        for (int k = 0; k < board.parts[0].materials.Count(); ++k) board.parts[0].materials[k].name = plate->GetName();
        board.ApplyMaterialNames();
        CFurnitureNode *leaf = Add(std::move(board), plate->GetName());
        ASSERT_EQ(GetInfoNode(leaf)->GetType(), TInfoFurnitureNode::TypePanel);
        ASSERT_GT(GetInfoNode(leaf)->GetMaterialCount(), 1u);
        for (const QString &band : bands) {
            Slot(leaf, 1)->SetMaterial(band);
            EXPECT_EQ(Slot(leaf, 1)->Name(), band);
        }
    }
    EXPECT_GT(plates, 0);
}
} // namespace test_slot_materials
