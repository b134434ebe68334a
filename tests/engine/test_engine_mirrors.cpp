// Reflection maps without drawing: which meshes get which kind of map, map sizes, mirror
// planes, reflected directions, and when a group draws with its reflection.
#include "EngineTestUtil.h"
#include "RecordingDevice.h"
#include "engine/Camera.h"
#include "engine/Mirrors.h"
#include "engine/MyD3DApp.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Holds the choice of reflection maps to known numbers. The map-size, mirror-plane and
// reflected-direction functions are checked on tables of literal values; the Mirrors fixture then
// places cubes with chosen reflection strengths in one view and asks the application's mirror
// manager, or the mesh itself, what it makes of them. The selection settings are static members of
// CMirrorManager, so the fixture saves them before a test and puts them back after it. Scene facts
// reach the manager through the HasInfoNode and IsWallMesh callbacks, which a test has to install
// before it asks.
void ExpectVector(const D3DVECTOR &got, const D3DVECTOR &want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(MirrorMaps, SizesAreHalvedUntilTheyFitTheViewport)
{
    // The values fit starting at 256 for the scene and 128 for a leaf and halving while the size
    // exceeds the shorter side. A side of 100 gives 256, 128, 64 and 128, 64; a side of 255 just
    // refuses 256, so both end at 128. A side below one pixel runs down to 0.
    struct Case {
        float w, h;
        int32_t scene, leaf;
    } cases[] = {{200, 100, 64, 64}, {300, 300, 256, 128}, {10000, 10000, 256, 128}, {100, 1000, 64, 64},
                 {255, 300, 128, 128}, {0.5f, 300, 0, 0}};
    for (const Case &c : cases) {
        const auto [scene, leaf] = CMirrorManager::MapSizes(c.w, c.h);
        EXPECT_EQ(scene, c.scene) << c.w << " x " << c.h;
        EXPECT_EQ(leaf, c.leaf) << c.w << " x " << c.h;
    }
}

TEST(MirrorMaps, TheMirrorPlaneOfABoxLiesAcrossItsThinnestExtent)
{
    // The first argument is the box's low corner. The front plane passes through that corner, and
    // the back plane's point moves along the thin axis alone, here by 0.02 or 0.01. Without the
    // floor flag the normal points out of the box; the flag turns it round but leaves the point
    // where it was.
    struct Case {
        D3DVECTOR size;
        bool front, floor;
        D3DVECTOR point, normal;
    } cases[] = {
        {{1, 1, 0.02f}, true, false, {0, 0, 0}, {0, 0, -1}},
        {{1, 1, 0.02f}, false, false, {0, 0, 0.02f}, {0, 0, 1}},
        {{0.5f, 0.5f, 2}, true, false, {0, 0, 0}, {0, 0, -1}}, // two equal smallest extents: Z
        {{0.02f, 1, 1}, true, false, {0, 0, 0}, {-1, 0, 0}},
        {{1, 0.02f, 1}, false, false, {0, 0.02f, 0}, {0, 1, 0}},
        {{4, 0.01f, 4}, true, true, {0, 0, 0}, {0, 1, 0}}, // a floor is seen from above
        {{4, 0.01f, 4}, false, true, {0, 0.01f, 0}, {0, -1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y << " x " << c.size.z << " front " << c.front
                                        << " floor " << c.floor);
        const D3DPOINTDIR plane = BoxMirrorPlane({0, 0, 0}, c.size, c.front, c.floor);
        ExpectVector(plane.point, c.point);
        ExpectVector(plane.direction, c.normal);
    }
}

TEST(MirrorMaps, ReflectedViewDirectionMirrorsTheWayToTheEye)
{
    // With v the way from the point to the eye, the results fit 2(v.n)n - (n.n)v: here v is {1, 1,
    // 0} and n is {0, 1, 0}, which gives {0, 2, 0} - {1, 1, 0}. Doubling n makes it {0, 8, 0} -
    // {4, 4, 0}, four times as long.
    ExpectVector(ReflectedViewDirection({0, 0, 0}, {0, 1, 0}, {1, 1, 0}), {-1, 1, 0});
    // A normal that is not unit scales the result, not its direction.
    ExpectVector(ReflectedViewDirection({0, 0, 0}, {0, 2, 0}, {1, 1, 0}), {-4, 4, 0});
    ExpectVector(ReflectedViewDirection({1, 0, 0}, {0, 0, -1}, {1, 0, -3}), {0, 0, -3});
}

class Mirrors : public ::testing::Test, public RecordedOneView {
protected:
    void SetUp() override
    {
        // Both full map sizes fit a 300 x 300 view, which is why the tests below expect 256 for
        // the shared map and 128 for a leaf's own.
        ASSERT_TRUE(CreateOneView({0, 0, 300, 300}));
        app->SetViewRenderMode(0, 0);
        app->SelectView(0);
        camera->SetViewAndProjection(0, {0, 0, -5}, {0, 0, 0}, {0, 1, 0}, 0.1f, 100);
        app->SelectView(0);
        saved = {CMirrorManager::MirrorSelectionMode, CMirrorManager::ReflectByMaterial,
                 CMirrorManager::ReflectionThreshold};
    }
    void TearDown() override
    {
        CMirrorManager::MirrorSelectionMode = saved.scope;
        CMirrorManager::ReflectByMaterial = saved.byMaterial;
        CMirrorManager::ReflectionThreshold = saved.threshold;
        while (!app->SceneMeshes.empty())
            app->RemoveSceneMesh(app->SceneMeshes.front());
        camera.reset();
    }
    // A cube whose groups reflect by the given strengths (one group each).
    _COMPLEXMESH *Add(std::initializer_list<float> strengths, const D3DVECTOR &at = {})
    {
        auto entry = std::make_unique<_COMPLEXMESH>();
        entry->SetMesh(MakeCube("cube"));
        CD3DMesh &m = *entry->GetMesh();
        m.SplitCreases();
        m.ComputeNormals();
        m.SetMaterialFaces(0, nullptr);
        m.Matrix = TranslationMatrix(at);
        // The group count follows the list: {0.2, 0.5} gives two groups with strengths 0.2 and 0.5
        // in that order.
        m.MaterialCount = uint32_t(strengths.size());
        uint32_t g = 0;
        for (float s : strengths)
            m.Materials[g++].Mirrored = s;
        return app->AddSceneMesh(std::move(entry));
    }
    // Marks the meshes whose leaves have an information node.
    void WithInfoNodes(std::initializer_list<const _COMPLEXMESH *> meshes)
    {
        // The initializer list's backing array ends with the caller's statement, so the callback,
        // which outlives it, keeps its own copy.
        std::vector<const _COMPLEXMESH *> list(meshes);
        app->Mirrors.HasInfoNode = [list](const _COMPLEXMESH &m) {
            return std::find(list.begin(), list.end(), &m) != list.end();
        };
    }

    struct {
        uint8_t scope;
        bool byMaterial;
        float threshold;
    } saved{};
};

TEST_F(Mirrors, WhichLeavesArePlanarMirrors)
{
    // One group at the threshold is enough, and the threshold itself counts: strong has 0.5
    // against 0.5, while weak gets no further than 0.4. The wall's 0.1 is too low and it has no
    // information node, so it is the wall callback that makes it a mirror.
    _COMPLEXMESH *strong = Add({0.2f, 0.5f}), *weak = Add({0.2f, 0.4f}), *loose = Add({0.9f}), *wall = Add({0.1f});
    WithInfoNodes({strong, weak});
    app->Mirrors.IsWallMesh = [wall](const _COMPLEXMESH &m) { return &m == wall; };
    CMirrorManager::MirrorSelectionMode = 0;
    CMirrorManager::ReflectByMaterial = true;
    CMirrorManager::ReflectionThreshold = 0.5f;
    EXPECT_TRUE(app->Mirrors.IsPlanarMirror(*strong));
    EXPECT_FALSE(app->Mirrors.IsPlanarMirror(*weak));
    EXPECT_FALSE(app->Mirrors.IsPlanarMirror(*loose)) << "no information node";
    EXPECT_TRUE(app->Mirrors.IsPlanarMirror(*wall)) << "walls are mirrors in every scope";
    CMirrorManager::ReflectByMaterial = false;
    EXPECT_FALSE(app->Mirrors.IsPlanarMirror(*strong));
    // In mode 2 the information node decides without the strength: weak now passes although it
    // stays below the threshold.
    CMirrorManager::MirrorSelectionMode = 2;
    EXPECT_TRUE(app->Mirrors.IsPlanarMirror(*weak));
    EXPECT_FALSE(app->Mirrors.IsPlanarMirror(*loose));
}

TEST_F(Mirrors, SceneScopeSharesOneCubeMapAndLeavesTheRestWithout)
{
    _COMPLEXMESH *a = Add({0.5f}, {-2, 0, 0}), *b = Add({0.3f}, {2, 0, 0}), *plain = Add({0});
    _COMPLEXMESH *lamp = Add({1}, {0, 3, 0});
    // The flag keeps this mesh from getting a map in spite of its strength of 1, yet its box still
    // counts for the map's centre.
    lamp->IsFlag8 = true;
    CMirrorManager::MirrorSelectionMode = 0;
    CMirrorManager::ReflectByMaterial = false;
    EXPECT_EQ(app->UpdateMirrors(), S_OK);
    const auto &mapA = a->GetMesh()->EnvironmentMap, &mapB = b->GetMesh()->EnvironmentMap;
    ASSERT_TRUE(mapA);
    EXPECT_EQ(mapA, mapB);
    EXPECT_TRUE(mapA->IsCube);
    EXPECT_EQ(mapA->Width, 256u);
    // The cubes reach 0.5 each way, so Y runs from -0.5 to 3.5 with its middle at 1.5; without the
    // lamp the centre would be at 0.
    ExpectVector(mapA->Centre, {0, 1.5f, 0}); // the middle of the scene box, lamp included
    EXPECT_FALSE(plain->GetMesh()->EnvironmentMap);
    EXPECT_FALSE(lamp->GetMesh()->EnvironmentMap);
}

TEST_F(Mirrors, LeafScopeGivesEachLeafItsOwnMapAndMirrorsHaveTwoSides)
{
    _COMPLEXMESH *panel = Add({0.5f}), *loose = Add({0.5f}, {3, 0, 0});
    D3DMATRIX thin = IdentityMatrix();
    thin._33 = 0.02f; // a sheet across Z
    panel->GetMesh()->Matrix = thin;
    WithInfoNodes({panel});
    CMirrorManager::MirrorSelectionMode = 2;
    app->UpdateMirrors();
    const auto &mirror = panel->GetMesh()->EnvironmentMap, &cube = loose->GetMesh()->EnvironmentMap;
    ASSERT_TRUE(mirror && cube);
    EXPECT_TRUE(cube->IsCube);
    EXPECT_EQ(cube->Width, 128u);
    ExpectVector(cube->Centre, {3, 0, 0});
    EXPECT_FALSE(mirror->IsCube);
    ExpectVector(mirror->Plane.direction, {0, 0, -1});
    ExpectVector(mirror->Plane.point, {-0.5f, -0.5f, -0.01f});
    ASSERT_TRUE(mirror->NextMap);
    ExpectVector(mirror->NextMap->Plane.direction, {0, 0, 1});
    EXPECT_NEAR(mirror->NextMap->Plane.point.z, 0.01f, 1e-6f);
    // Seen from -Z only the front faces the camera; edge-on neither side does.
    EXPECT_TRUE(mirror->FacesView(camera->m_vDir));
    EXPECT_FALSE(mirror->NextMap->FacesView(camera->m_vDir));
    // A side faces the view when its normal runs against the view direction; at right angles the
    // product is 0, which counts as not facing.
    EXPECT_FALSE(mirror->FacesView({1, 0, 0}) || mirror->NextMap->FacesView({1, 0, 0}));
}

TEST_F(Mirrors, AGroupDrawsItsReflectionOnlyOutsideNestedPasses)
{
    _COMPLEXMESH *entry = Add({0.5f, 0});
    entry->GetMesh()->MaterialCount = 2;
    CD3DMesh &m = *entry->GetMesh();
    auto cube = std::make_shared<CEnvironmentMap>(64, 64);
    auto planar = std::make_shared<CEnvironmentMap>(64, 64);
    planar->IsCube = false;
    // Depth and CubePass are set by hand to the state of a nested pass, so the rule can be asked
    // without running one.
    CMirrorManager &manager = app->Mirrors;
    struct Case {
        bool on;
        std::shared_ptr<CEnvironmentMap> map;
        uint32_t group;
        int depth;
        bool cubePass, uses;
    } cases[] = {
        {false, cube, 0, 0, false, false}, // reflections off
        {true, nullptr, 0, 0, false, false}, // no map
        {true, cube, 1, 0, false, false},    // the group does not reflect
        {true, cube, 0, 0, false, true},     {true, planar, 0, 0, false, true},
        {true, cube, 0, 1, true, false},     // nothing reflects inside a cube picture
        {true, planar, 0, 1, true, false},
        {true, cube, 0, 1, false, true},     // inside a planar reflection cube maps show
        {true, planar, 0, 1, false, false},  // but no mirror in a mirror
    };
    for (const Case &c : cases) {
        app->EnableReflections(c.on);
        m.EnvironmentMap = c.map;
        manager.Depth = c.depth;
        manager.CubePass = c.cubePass;
        EXPECT_EQ(m.UsesEnvironmentMap(*app, c.group), c.uses)
            << c.on << " " << (c.map ? (c.map->IsCube ? "cube" : "planar") : "none") << " group " << c.group
            << " depth " << c.depth << " cube pass " << c.cubePass;
    }
    manager.Depth = 0;
    manager.CubePass = false;
}

TEST_F(Mirrors, ReflectionCoordinatesAreTakenWhereTheMeshIsPlaced)
{
    // A cube moved to x = 5, seen from straight above it: the top reflects up, leaning out
    // from its middle, whatever the mesh's own coordinates.
    _COMPLEXMESH *entry = Add({1}, {5, 0, 0});
    CD3DMesh &m = *entry->GetMesh();
    CEnvironmentMap map(64, 64);
    map.ComputeReflectionCoordinates(m, {5, 10, 0});
    ASSERT_EQ(m.CubeVertices.size(), m.Vertices.size());
    int tops = 0;
    for (const TCubeVertex &c : m.CubeVertices)
        if (c.ny > 0.9f && c.y > 0.4f) {
            ++tops;
            // Reflection vertices keep the mesh's own coordinates, so the placement of 5 is added
            // to match the eye, which is given in world coordinates. At c.x = 0.5 the way to the
            // eye has x = -0.5 and the reflection 0.5; with the placement left out it would be
            // -4.5.
            const D3DVECTOR expected = ReflectedViewDirection({5 + c.x, c.y, c.z}, {0, 1, 0}, {5, 10, 0});
            ExpectVector({c.tu, c.tv, c.tw}, expected, 1e-4f);
            EXPECT_NEAR(c.tu, c.x, 1e-4f); // leaning away from the eye as far as the point lies from it
        }
    // Guards against a loop that matched no top vertex and so checked nothing.
    EXPECT_GT(tops, 0);
    // A new vertex set drops the old reflection vertices.
    m.SetGeometry(m.Vertices, m.Indices);
    EXPECT_TRUE(m.CubeVertices.empty());
}

} // namespace
