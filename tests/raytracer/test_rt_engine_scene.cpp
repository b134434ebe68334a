// The 3D application's scene read into the conversion's records: tree and loose meshes, lamp
// bodies and hidden meshes, material groups and their triangles, the light table, the camera,
// the engine's texture pictures.
#include "../engine/EngineTestUtil.h"
#include "../engine/RecordingDevice.h"

#include "engine/TextureManager.h"
#include "raytracer/RtContainer.h"
#include "raytracer/RtEngineScene.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rt_engine_scene_test {

// Gives each test an application of its own with a recording device and a camera in view 0. The
// tests put meshes, lights or textures into app, let EngineSceneInput read them into a
// TConvertInput, and pass that to BuildScene, which fills a TRtScene and a TRtView; the checks
// look at either stage.
class EngineScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetDevice(&device);
        device.Opened = true;
        camera = std::make_unique<CCamera>(&app);
        app.SetViewCamera(0, camera.get());
        app.ActiveView = 0;
        camera->m_fFOV = 1.0f;
        camera->SetViewAndProjection(0, {0, -5, 1}, {0, 0, 1}, {0, 0, 1}, 0.1f, 100);
    }
    void TearDown() override
    {
        // The tree goes before the meshes because its brushes hold plain pointers to them in
        // m_pMesh.
        root.reset();
        // The front is read anew in each round, since the removal shrinks the list under the loop.
        while (!app.SceneMeshes.empty())
            app.RemoveSceneMesh(app.SceneMeshes.front());
        // The resolver is static and outlives the test. The texture test installs a lambda that
        // refers to its local directory, so it has to be replaced before another test looks up a
        // path.
        TextureManager::SetPathResolver([](const QString &) { return QStringLiteral("-1"); });
    }
    _COMPLEXMESH *Cube(const QString &name, float x)
    {
        // The application takes the entry over, and the returned pointer is the test's handle on
        // it. The order of the calls matters: it gives each mesh its index in the conversion's
        // input.
        auto entry = std::make_unique<_COMPLEXMESH>();
        entry->SetMesh(MakeCube(name, 0.5f));
        entry->GetMesh()->Matrix = TranslationMatrix({x, 0, 0});
        return app.AddSceneMesh(std::move(entry));
    }
    static CDataNode *LeafOf(_COMPLEXMESH *mesh)
    {
        // The node comes back as a plain pointer, so the caller must find it an owner: the tree
        // through AddChild, or a unique_ptr for a node that is only linked in for a while.
        auto *brush = new CFurnitureBrush;
        brush->m_pMesh = mesh;
        return new CDataNode(brush);
    }

    // Members are destroyed in reverse order, so the camera goes before the application it was
    // made with, and the device handed to the application goes last.
    RecordingDevice device;
    CMyD3DApp app;
    std::unique_ptr<CCamera> camera;
    std::unique_ptr<CRootNode> root;
};

int CountMeshes(const Primitive &p)
{
    // The kind decides which cast is valid, so it is tested before the cast. Nested containers are
    // walked to their full depth, and a primitive of another kind counts as 0.
    if (p.kind == KindPolyMesh)
        return 1;
    int n = 0;
    if (p.kind == KindContainer)
        for (const auto &c : static_cast<const CMyRectangle &>(p).children)
            n += CountMeshes(*c);
    return n;
}

TEST_F(EngineScene, TreeAndLooseMeshesLampBodiesAndHiddenMeshes)
{
    // The input numbers the meshes in the order they are added: a is 0, b is 1, hidden is 2, the
    // lamp body is 3 and the loose cube is 4. The checks on the nodes below use these numbers.
    _COMPLEXMESH *a = Cube("a", 0), *b = Cube("b", 2), *hidden = Cube("hidden", 4);
    _COMPLEXMESH *lampBody = Cube("lamp", 6);
    Cube("loose", 8);
    hidden->IsHidden = true;
    lampBody->IsFlag8 = true;
    // A group of two leaves (one hidden) and a second top-level leaf.
    root = std::make_unique<CRootNode>(nullptr);
    root->AddChild(LeafOf(a));
    root->AddChild(LeafOf(hidden));
    // This leaf stays owned by the test; the root only links to it while the input is read.
    std::unique_ptr<CDataNode> second(LeafOf(b));
    root->SetNext(second.get());

    TEngineSceneSources sources;
    sources.App = &app;
    sources.FirstNode = root.get();
    TConvertInput in = EngineSceneInput(sources);
    // Unlinked before the first ASSERT, which may leave the test early. The second leaf is freed
    // when the test body ends, and the root, which lives until TearDown, would otherwise still
    // point to it.
    root->SetNext(nullptr);
    // The hidden cube and the lamp body are in the input too, only marked by their flags; it is
    // BuildScene that leaves them out.
    ASSERT_EQ(in.meshes.size(), 5u);
    ASSERT_EQ(in.roots.size(), 2u);
    ASSERT_EQ(in.roots[0].children.size(), 2u);
    // A group's newest child stands first.
    EXPECT_EQ(in.roots[0].children[0].mesh, 2);
    EXPECT_EQ(in.roots[0].children[1].mesh, 0);
    EXPECT_EQ(in.roots[1].mesh, 1);
    EXPECT_TRUE(in.meshes[2].hidden);
    EXPECT_TRUE(in.meshes[3].lampBody);
    EXPECT_FLOAT_EQ(in.meshes[1].world.row[3].x, 2);

    TRtScene scene;
    TRtView view;
    const TConvertCounts counts = BuildScene(in, scene, view);
    // a, b and the loose cube; the hidden one is met by the walk, the lamp body never.
    EXPECT_EQ(counts.SceneObjectCount, 3);
    // Three cubes of 8 vertices and 12 triangles each: 3 x 8 = 24 and 3 x 12 = 36.
    EXPECT_EQ(counts.SceneVertexCount, 24);
    EXPECT_EQ(counts.SceneFaceCount, 36);
    int containers = 0, looseMeshes = 0, treeMeshes = 0;
    for (const auto &p : scene.PrimitiveList.Items()) {
        containers += p->kind == KindContainer;
        looseMeshes += p->kind == KindPolyMesh;
        // Each of the two roots becomes one container, so tree meshes are counted inside
        // containers and a mesh standing directly in the list is a loose one.
        treeMeshes += p->kind == KindContainer ? CountMeshes(*p) : 0;
    }
    EXPECT_EQ(containers, 2);
    EXPECT_EQ(looseMeshes, 1);
    EXPECT_EQ(treeMeshes, 2);
    // The camera of the active view.
    EXPECT_FLOAT_EQ(view.eye.y, -5);
    EXPECT_FLOAT_EQ(view.target.z, 1);
    // The plane at distance 1 seen under the camera's angle of 1 radian: 2 x tan(0.5), about
    // 1.093.
    EXPECT_NEAR(view.viewPlaneSize, 2 * std::tan(0.5f), 1e-6f);
}

TEST_F(EngineScene, MaterialGroupsTakeTheirOwnListOrTheirSliceOfTheMesh)
{
    _COMPLEXMESH *entry = Cube("groups", 0);
    CD3DMesh &mesh = *entry->GetMesh();
    mesh.MaterialCount = 3;
    // Group 0: the first two triangles of the mesh's list; group 1: its own list; group 2 the
    // next slice after group 0's.
    MeshMaterialData &g0 = mesh.GetMaterial(0);
    g0.Indices.reset();
    g0.IndexCount = 6;
    g0.Glossiness = 0;
    g0.SpecLevel = 0.5f;
    g0.Material.diffuse = {0.2f, 0.4f, 0.6f, 1};
    g0.Absorption[0] = 0.25f;
    g0.Mirrored = 0.3f;
    g0.Transparence = 0.1f;
    MeshMaterialData &g1 = mesh.GetMaterial(1);
    // The list is longer than IndexCount on purpose of the check below: only its first three
    // entries, 7, 6 and 5, belong to the group.
    g1.Indices = std::vector<uint32_t>{7, 6, 5, 4, 3, 2};
    g1.IndexCount = 3;
    MeshMaterialData &g2 = mesh.GetMaterial(2);
    // A group with its own list does not move the position in the mesh's list, so this slice
    // starts at 6, right after group 0, and ends before 9.
    g2.IndexCount = 3;
    g2.SpecLevel = 1.0f;

    TEngineSceneSources sources;
    sources.App = &app;
    TConvertInput in = EngineSceneInput(sources);
    ASSERT_EQ(in.meshes.size(), 1u);
    const auto &groups = in.meshes[0].groups;
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].indices, std::vector<uint32_t>(mesh.Indices.begin(), mesh.Indices.begin() + 6));
    EXPECT_EQ(groups[1].indices, (std::vector<uint32_t>{7, 6, 5}));
    EXPECT_EQ(groups[2].indices, std::vector<uint32_t>(mesh.Indices.begin() + 6, mesh.Indices.begin() + 9));
    EXPECT_FLOAT_EQ(groups[0].diffuse.g, 0.4f);
    EXPECT_FLOAT_EQ(groups[0].absorption.r, 0.25f);
    EXPECT_FLOAT_EQ(groups[0].mirror, 0.3f);
    EXPECT_FLOAT_EQ(groups[0].transparency, 0.1f);

    TRtScene scene;
    TRtView view;
    const TConvertCounts counts = BuildScene(in, scene, view);
    EXPECT_EQ(counts.SceneObjectCount, 1);
    // Two triangles from group 0 and one each from groups 1 and 2. The object count above stays 1
    // because it counts the mesh, not its groups.
    EXPECT_EQ(counts.SceneFaceCount, 4);
    ASSERT_EQ(scene.PrimitiveList.Items().size(), 3u);
    std::vector<const PolyMesh *> meshes;
    for (const auto &p : scene.PrimitiveList.Items())
        meshes.push_back(static_cast<const PolyMesh *>(p.get()));
    // Pushed at the head: the last group first. All share one vertex array.
    const PolyMesh &first = *meshes[2], &last = *meshes[0];
    EXPECT_EQ(first.vertices, last.vertices);
    EXPECT_FLOAT_EQ(first.material->glossiness, 1.0f);
    // Group 0 went in with glossiness 0 and specular level 0.5 and comes out with 1 and 0.001;
    // group 2 keeps its level of 1.
    EXPECT_FLOAT_EQ(first.material->spec_level, 0.001f);
    EXPECT_FLOAT_EQ(last.material->spec_level, 1.0f);
}

TEST_F(EngineScene, IndicesPastSixteenBitsKeepTheirVertex)
{
    // A mesh of 70,000 vertices whose one triangle uses the last three.
    auto entry = std::make_unique<_COMPLEXMESH>();
    auto mesh = std::make_unique<CD3DMesh>(QStringLiteral("large"));
    std::vector<D3DVERTEX> v(70000);
    v[69997] = {0, 0, 0, 0, -1, 0};
    v[69998] = {1, 0, 0, 0, -1, 0};
    v[69999] = {0, 0, 1, 0, -1, 0};
    mesh->SetGeometry(std::move(v), {69997, 69999, 69998});
    mesh->SetMaterialFaces(0, nullptr);
    entry->SetMesh(std::move(mesh));
    app.AddSceneMesh(std::move(entry));
    TEngineSceneSources sources;
    sources.App = &app;
    TConvertInput in = EngineSceneInput(sources);
    ASSERT_EQ(in.meshes.size(), 1u);
    // Cut to 16 bits, 69997 would become 69997 - 65536 = 4461 and name another vertex. The order
    // of the three must stay as well.
    EXPECT_EQ(in.meshes[0].groups[0].indices, (std::vector<uint32_t>{69997, 69999, 69998}));
    TRtScene scene;
    TRtView view;
    BuildScene(in, scene, view);
    ASSERT_EQ(scene.PrimitiveList.Items().size(), 1u);
    const auto &m = static_cast<const PolyMesh &>(*scene.PrimitiveList.Items()[0]);
    EXPECT_EQ(m.indices, (std::vector<int32_t>{69997, 69999, 69998}));
}

TEST_F(EngineScene, TheLightTableToTheEndAndTheLampsThatCastShadows)
{
    D3DLIGHT7 point;
    InitLight(point, D3DLIGHT_POINT, 1, 2, 3);
    point.dcvAmbient = {0.5f, 0.6f, 0.7f, 1};
    point.dvAttenuation0 = 2;
    app.SetLight(0, point);
    D3DLIGHT7 spot;
    InitLight(spot, D3DLIGHT_SPOT, 0, 0, 3);
    spot.dvTheta = 0.6f;
    spot.dvPhi = 1.2f;
    // Setting slot 402 stretches the table to 403 entries. The unset slots between give no light
    // record, so the input holds two lights, each with its slot number.
    app.SetLight(402, spot);
    ASSERT_EQ(app.Lights.size(), 403u);

    TEngineSceneSources sources;
    sources.App = &app;
    sources.ShadowLampSlots = {402};
    sources.LightBrightness = 0.5f;
    TConvertInput in = EngineSceneInput(sources);
    ASSERT_EQ(in.lights.size(), 2u);
    EXPECT_EQ(in.lights[0].slot, 0);
    EXPECT_FALSE(in.lights[0].castsShadows);
    EXPECT_FLOAT_EQ(in.lights[0].position.z, 3);
    EXPECT_FLOAT_EQ(in.lights[0].ambient.b, 0.7f);
    EXPECT_EQ(in.lights[1].slot, 402);
    EXPECT_TRUE(in.lights[1].castsShadows);

    TRtScene scene;
    TRtView view;
    EXPECT_EQ(BuildScene(in, scene, view).SceneLampCount, 2);
    const auto &items = scene.PrimitiveList.Items();
    ASSERT_EQ(items.size(), 2u);
    // Lamps too are pushed at the head of the list, so the spot, read last, stands first.
    const auto &s = static_cast<const CSpotLight &>(*items[0]);
    EXPECT_EQ(s.kind, KindSpotLight);
    // The engine's light has full cone angles and the primitive half angles: 0.6 becomes 0.3 and
    // 1.2 becomes 0.6.
    EXPECT_FLOAT_EQ(s.innerHalfAngle, 0.3f);
    EXPECT_FLOAT_EQ(s.outerHalfAngle, 0.6f);
    EXPECT_TRUE(s.lightShadows);
    EXPECT_FLOAT_EQ(static_cast<const Surface &>(*items[1]).material->emissive.r, 1.0f);  // 2 x 0.5
    EXPECT_FALSE(static_cast<const Sphere &>(*items[1]).lightShadows);
}

TEST_F(EngineScene, TexturesComeFromTheEnginesPicture)
{
    QTemporaryDir dir;
    QImage picture(8, 4, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30));
    ASSERT_TRUE(picture.save(dir.filePath("oak.png")));
    TextureManager::SetPathResolver([&](const QString &name) { return dir.filePath(name); });
    ASSERT_EQ(TextureManager::CreateTexture("oak.png", &app), S_OK);
    ASSERT_EQ(TextureManager::RestoreTexture("oak.png", &app), S_OK);

    const auto map = LoadEngineTexturePixels("oak.png", &app);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width, 8);
    EXPECT_EQ(map->height, 4);
    // The mask drops the alpha byte; 10, 20 and 30 are 0A, 14 and 1E in hex.
    EXPECT_EQ(map->Pixel(3, 2) & 0xFFFFFFu, 0x0A141Eu);  // blue in the low byte
    // A name with no file behind it and an empty name both give a null result, which the caller
    // has to test for.
    EXPECT_FALSE(LoadEngineTexturePixels("missing.png", &app));
    EXPECT_FALSE(LoadEngineTexturePixels("", &app));

    _COMPLEXMESH *entry = Cube("textured", 0);
    entry->GetMesh()->GetMaterial(0).TextureName = "oak.png";
    TEngineSceneSources sources;
    sources.App = &app;
    TConvertInput in = EngineSceneInput(sources);
    TRtScene scene;
    TRtView view;
    BuildScene(in, scene, view);
    ASSERT_EQ(scene.PrimitiveList.Items().size(), 1u);
    const Material &m = *static_cast<const Surface &>(*scene.PrimitiveList.Items()[0]).material;
    ASSERT_TRUE(m.picture);
    EXPECT_EQ(m.picture->width, 8);
    TextureManager::ReleaseTexture("oak.png", &app);
}

}
