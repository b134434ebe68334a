// The mesh reducer: weld, costs, the order of collapses, the reduced mesh and its edge lines;
// the fast weld and search against the plain ones; the scene simplification of the engine.
#include "ReducerMeshes.h"
#include "RecordingDevice.h"

#include "engine/MyD3DApp.h"
#include "engine/ReduceSettings.h"
#include "framework/Error.h"
#include "framework/IniFile.h"
#include "regimes/MeshReducer.h"
#include "regimes/ReduceSettingsIni.h"
#include "regimes/SceneReduction.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numbers>
#include <random>

using namespace ReducerMeshes;
using progmesh::Reducer;

namespace test_mesh_reducer {
TReduceSettings Settings(double decor = 0.3, int32_t spread = 32)
{
    TReduceSettings s;
    s.DecorFactor = decor;
    s.Spread = spread;
    return s;
}

std::vector<D3DVECTOR> Positions(const CD3DMesh &mesh)
{
    std::vector<D3DVECTOR> out;
    for (const D3DVERTEX &v : mesh.Vertices) out.push_back({v.x, v.y, v.z});
    return out;
}

bool Has(const std::vector<D3DVECTOR> &points, D3DVECTOR p)
{
    for (const D3DVECTOR &q : points)
        if (q.x == p.x && q.y == p.y && q.z == p.z) return true;
    return false;
}

TEST(MeshReducer, FlatGridLosesMidpointsAndCentreAndKeepsItsCorners)
{
    auto grid = Grid(3);
    Reducer reducer(Settings(0.25), grid.get());
    // The mid points and the centre lie on straight lines; a corner's right angle costs 16.
    for (const progmesh::Vertex *v : reducer.LiveVertices()) {
        const bool corner = (v->Index % 3 != 1) && (v->Index / 3 != 1);
        EXPECT_EQ(v->Flatness, corner ? 16 : 0) << v->Index;
    }
    auto reduced = reducer.Reduce(0);
    ASSERT_TRUE(reduced);
    const auto points = Positions(*reduced);
    ASSERT_EQ(points.size(), 4u);
    for (D3DVECTOR corner : {D3DVECTOR{0, 0, 0}, D3DVECTOR{1, 0, 0}, D3DVECTOR{0, 0, 1}, D3DVECTOR{1, 0, 1}})
        EXPECT_TRUE(Has(points, corner));
    EXPECT_EQ(reduced->IndexCount(), 6u);
    // One material over the whole list; the box stays the source's.
    EXPECT_EQ(reduced->MaterialCount, 1u);
    ASSERT_EQ(reduced->Materials.size(), 1u);
    EXPECT_EQ(reduced->Materials[0].IndexCount, 6u);
    EXPECT_FLOAT_EQ(reduced->Size.x, 1);
    EXPECT_TRUE(reduced->HasGeometry);
}

TEST(MeshReducer, TargetsAndSmallObjects)
{
    const struct {
        float size;
        uint32_t target;
        int expected; // vertices of the reduced mesh, -1 none
    } cases[] = {
        {1, 400, -1},    // at or above the vertex count: no reduced mesh
        {1, 121, -1},
        {1, 30, 30},
        {0.1f, 30, 4},   // at the small size: the small vertex count whatever was asked
        {0.05f, 0, 4},
        {0.05f, 200, 4},
    };
    for (const auto &c : cases) {
        auto sphere = Sphere(120);
        for (D3DVERTEX &v : sphere->Vertices) v.x *= c.size, v.y *= c.size, v.z *= c.size;
        SetBox(*sphere);
        const uint32_t count = sphere->VertexCount();
        Reducer reducer(Settings(), sphere.get());
        auto reduced = reducer.Reduce(c.target == 121 ? count : c.target);
        if (c.expected < 0) {
            EXPECT_FALSE(reduced) << c.size << " " << c.target;
        } else {
            ASSERT_TRUE(reduced) << c.size << " " << c.target;
            EXPECT_EQ(int(reduced->VertexCount()), c.expected) << c.size << " " << c.target;
            // Every index names a vertex of the new mesh.
            for (uint32_t i : reduced->Indices) EXPECT_LT(i, reduced->VertexCount());
        }
    }
}

TEST(MeshReducer, WeldToleranceIsTenThousandthOfTheSize)
{
    // Two triangles of a 1 m square that share an edge through separate vertices; the second
    // copy of one corner is moved off by `gap`.
    const struct {
        float gap;
        size_t live;
    } cases[] = {{0, 4}, {0.00005f, 4}, {0.0002f, 5}};
    for (const auto &c : cases) {
        std::vector<D3DVERTEX> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1 + c.gap, 0, 0}, {0, 0, 1}};
        auto mesh = Finish(v, {0, 2, 1, 4, 5, 3});
        Reducer reducer(Settings(), mesh.get());
        EXPECT_EQ(reducer.LiveVertices().size(), c.live) << c.gap;
        EXPECT_EQ(reducer.LiveFaces().size(), 2u);
    }
}

TEST(MeshReducer, RankFollowsTheNormalAgainstTheThinAxis)
{
    // A flat square in x-z: the thin axis is y.
    const struct {
        D3DVECTOR normal;
        int rank;
    } cases[] = {{{0, 1, 0}, 0}, {{1, 0, 0}, 255}, {{0, -1, 0}, 254}, {{0, 0, 1}, 255}};
    for (const auto &c : cases) {
        std::vector<D3DVERTEX> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        for (D3DVERTEX &p : v) p.nx = c.normal.x, p.ny = c.normal.y, p.nz = c.normal.z;
        auto mesh = Finish(v, {0, 2, 1});
        Reducer reducer(Settings(), mesh.get());
        EXPECT_EQ(reducer.LiveVertices().front()->Rank, c.rank);
    }
    // A merge keeps the lower rank's normal and texture coordinates.
    std::vector<D3DVERTEX> v = {{0, 0, 0, 1, 0, 0, 0.5f, 0.5f}, {1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 0}, {0, 0, 0, 0, 1, 0, 0.25f, 0.75f}};
    auto mesh = Finish(v, {0, 2, 1, 3, 2, 1});
    Reducer reducer(Settings(), mesh.get());
    const progmesh::Vertex *kept = reducer.LiveVertices().front();
    EXPECT_EQ(kept->Index, 0);
    EXPECT_EQ(kept->Rank, 0);
    EXPECT_FLOAT_EQ(kept->Data.ny, 1);
    EXPECT_FLOAT_EQ(kept->Data.tv, 0.75f);
}

TEST(MeshReducer, EdgeLinesFollowThePartsFlagsAndTheNewIndices)
{
    // One part face (a, b, c) = (0, 1, 2): the engine lists it as (2, 1, 0).
    shkaf object;
    Obj part;
    part.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    ObjFace face{0, 1, 2};
    face.visibleAB = 1;
    face.visibleBC = 1;
    face.visibleCA = 0;
    part.faces = {face};
    std::vector<D3DVERTEX> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    auto mesh = Finish(v, {2, 1, 0});
    Reducer reducer(Settings(), mesh.get(), &part);
    const progmesh::Face *f = reducer.LiveFaces().front();
    EXPECT_EQ(f->EdgeFlags[0], 1); // 2-1: BC
    EXPECT_EQ(f->EdgeFlags[1], 1); // 1-0: AB
    EXPECT_EQ(f->EdgeFlags[2], 0); // 0-2: CA
    // Edges whose first corner has the larger index give no line: 2-1 and 1-0 both do.
    EXPECT_TRUE(reducer.EdgeIndices().empty());

    auto listed = Finish(v, {0, 1, 2});
    Reducer other(Settings(), listed.get(), &part);
    EXPECT_EQ(other.EdgeIndices(), (std::vector<uint32_t>{0, 1, 1, 2}));
    // A part whose faces do not match the triangles gives no flags.
    part.faces.push_back(face);
    Reducer unmatched(Settings(), listed.get(), &part);
    EXPECT_TRUE(unmatched.EdgeIndices().empty());
}

TEST(MeshReducer, AVertexWithoutTargetFailsTheReduction)
{
    // Two lone vertices beside a triangle: the triangle goes, then one of them would have to.
    std::vector<D3DVERTEX> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}, {6, 5, 5}};
    auto mesh = Finish(v, {0, 2, 1});
    Reducer reducer(Settings(), mesh.get());
    EXPECT_THROW(reducer.Reduce(1), NkError);
}

TEST(MeshReducer, GridWeldAndQueueMatchThePlainScan)
{
    // Shaken spheres and lathes with seams and duplicated vertices, reduced to several targets.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const auto make = [seed] {
            auto m = seed % 2 ? Sphere(300 + 50 * int(seed), 0.01f, seed) : Vase(400);
            // Every seventh vertex gets a twin (as split normals give); faces use either copy.
            const size_t n = m->Vertices.size();
            std::vector<D3DVERTEX> v = m->Vertices;
            std::vector<uint32_t> idx = m->Indices;
            for (size_t i = 0; i < n; i += 7) v.push_back(v[i]);
            for (size_t k = 0; k < idx.size(); k += 5)
                if (idx[k] % 7 == 0) idx[k] = uint32_t(n + idx[k] / 7);
            return Finish(v, idx);
        };
        for (const uint32_t target : {0u, 16u, 60u}) {
            for (const double decor : {0.3, 0.1}) {
                auto a = make(), b = make();
                Reducer fast(Settings(decor), nullptr), plain(Settings(decor), nullptr);
                plain.PlainSearch = true;
                fast.Build(*a, nullptr);
                plain.Build(*b, nullptr);
                auto x = fast.Reduce(target), y = plain.Reduce(target);
                ASSERT_EQ(bool(x), bool(y));
                if (!x) continue;
                ASSERT_EQ(x->VertexCount(), y->VertexCount()) << seed << " " << target;
                EXPECT_EQ(0, std::memcmp(x->Vertices.data(), y->Vertices.data(), x->Vertices.size() * sizeof(D3DVERTEX)));
                EXPECT_EQ(x->Indices, y->Indices) << seed << " " << target;
            }
        }
    }
}

// The mesh turned about a skew axis (positions and normals).
std::unique_ptr<CD3DMesh> Turned(const CD3DMesh &mesh)
{
    const float c = 0.8f, s = 0.6f; // a turn about x, then one about z
    const auto turn = [&](float &x, float &y, float &z) {
        const float y1 = c * y - s * z, z1 = s * y + c * z;
        const float x2 = c * x - s * y1, y2 = s * x + c * y1;
        x = x2;
        y = y2;
        z = z1;
    };
    std::vector<D3DVERTEX> v = mesh.Vertices;
    for (D3DVERTEX &p : v) {
        turn(p.x, p.y, p.z);
        turn(p.nx, p.ny, p.nz);
    }
    return Finish(std::move(v), mesh.Indices);
}

// Two copies of a mesh reduced, one by the fast weld and search and one by the plain scan that
// measures every pair and every vertex: the same vertices and triangles, byte for byte.
template <class Make> void ExpectAsThePlainScan(const Make &make, uint32_t target, size_t widestAtLeast, int32_t spread = 32)
{
    auto a = make(), b = make();
    Reducer fast(Settings(0.3, spread), nullptr), plain(Settings(0.3, spread), nullptr);
    plain.PlainSearch = true;
    fast.Build(*a, nullptr);
    plain.Build(*b, nullptr);
    size_t widest = 0;
    for (const progmesh::Vertex *v : fast.LiveVertices()) widest = std::max(widest, v->Neighbours.size());
    ASSERT_GE(widest, widestAtLeast) << "the mesh has a hub";
    // The costs of the built mesh: a fine spread shows a different pair in them.
    const auto live = fast.LiveVertices(), plainLive = plain.LiveVertices();
    ASSERT_EQ(live.size(), plainLive.size());
    for (size_t k = 0; k < live.size(); ++k) {
        const progmesh::Vertex &p = *live[k], &q = *plainLive[k];
        ASSERT_EQ(std::tuple(p.Flatness, p.EdgeLength, p.Spread, p.Target ? p.Target->Index : -1),
                  std::tuple(q.Flatness, q.EdgeLength, q.Spread, q.Target ? q.Target->Index : -1)) << "vertex " << p.Index;
    }
    auto x = fast.Reduce(target), y = plain.Reduce(target);
    ASSERT_EQ(bool(x), bool(y));
    if (!x) return;
    ASSERT_EQ(x->VertexCount(), y->VertexCount());
    EXPECT_EQ(0, std::memcmp(x->Vertices.data(), y->Vertices.data(), x->Vertices.size() * sizeof(D3DVERTEX)));
    EXPECT_EQ(x->Indices, y->Indices);
}

TEST(MeshReducer, PolesOfManyNeighboursMatchThePlainScan)
{
    // Cones whose tip ring welds into one vertex of hundreds of neighbours: no two of its edges
    // are near opposite, so its pairs are all measured.
    for (const int segments : {60, 150, 300}) {
        for (const uint32_t target : {0u, 16u, 200u}) {
            SCOPED_TRACE(testing::Message() << segments << " segments, target " << target);
            ExpectAsThePlainScan([segments] {
                return Lathe(12, segments, [](float t) { return std::pair{0.5f * t, 0.8f * t}; }, 0.00002f, unsigned(segments));
            }, target, size_t(segments / 2));
        }
    }
}

TEST(MeshReducer, HubsOfNearlyOppositeEdgesMatchThePlainScan)
{
    // Fans and flat cones whose centre ring welds into a hub: its most opposite pair is looked up
    // in fine cells (edges within a degree or two of straight), coarse cells (a few degrees), or
    // by measuring every pair (further). Rings at 1/8, 2/8 ... of the radius lie on the same
    // rays to the bit, so once the hub reaches the second ring, equal cosines must go to the
    // first pair. A fine spread makes a different pair show in the costs.
    // Turned shapes put the hub's edges askew to the cells.
    struct TCase {
        const char *Name;
        int Rings, Segments;
        float Rise; // height of the rim over its radius
        float Shake;
        bool Turned;
    };
    const TCase cases[] = {
        {"flat regular fan, even", 9, 64, 0, 0, false},
        {"flat regular fan, odd", 14, 129, 0, 0, true},
        {"flat regular fan of rays", 9, 120, 0, 0, false},
        {"flat shaken fan", 14, 200, 0, 0.00003f, true},
        {"cone a degree from flat", 14, 120, 0.018f, 0, true},
        {"cone three degrees from flat", 14, 150, 0.05f, 0, true},
        {"cone five degrees from flat", 14, 180, 0.09f, 0.00003f, true},
        {"cone five degrees from flat, upright", 14, 160, 0.09f, 0, false},
        {"cone twelve degrees from flat", 14, 90, 0.21f, 0, true},
    };
    for (const TCase &c : cases) {
        for (const int32_t spread : {32, 30000}) {
            for (const uint32_t target : {0u, 150u}) {
                SCOPED_TRACE(testing::Message() << c.Name << ", spread " << spread << ", target " << target);
                ExpectAsThePlainScan([&c] {
                    auto m = Lathe(c.Rings, c.Segments, [&c](float t) { return std::pair{0.5f * t, 0.5f * c.Rise * t}; }, c.Shake, unsigned(c.Segments));
                    return c.Turned ? Turned(*m) : std::move(m);
                }, target, size_t(c.Segments / 2), spread);
            }
        }
    }
}

TEST(MeshReducer, RandomHubsChooseTheirPairAsThePlainScan)
{
    // One hub at the origin with 33 to 400 spokes (mostly few) of random length, rising out of
    // a plane by half to all of a lean (a cone from nearly flat to steep), turned askew. In every
    // other hub one spoke is doubled on its own ray and one points exactly the other way: the
    // first two pairs of the smallest cosine are equal to the bit, and the first must win. A fine
    // spread shows a different pair in the hub's costs.
    std::mt19937 random(7);
    const float leans[] = {0.002f, 0.01f, 0.03f, 0.06f, 0.1f, 0.2f, 0.5f};
    for (int trial = 0; trial < 280; ++trial) {
        const bool tie = trial % 2 == 1;
        const size_t spokes = 33 + size_t(random() % (trial % 3 ? 40 : 368));
        const float lean = leans[size_t(trial / 2) % std::size(leans)];
        std::uniform_real_distribution<float> angle(0, 2 * std::numbers::pi_v<float>), tilt(lean / 2, lean), length(0.05f, 0.15f);
        std::vector<float> angles(tie ? spokes - 2 : spokes);
        for (float &a : angles) a = angle(random);
        std::sort(angles.begin(), angles.end());
        // The opposite spoke starts the fan, so that its row holds both spokes of the doubled ray.
        const size_t doubled = tie ? angles.size() / 2 : angles.size();
        std::vector<D3DVERTEX> v{{0, 0, 0, 0, 1, 0, 0, 0}};
        const auto spoke = [](float a, float t, float l) {
            return D3DVERTEX{l * std::cos(t) * std::cos(a), l * std::sin(t), l * std::cos(t) * std::sin(a), 0, 1, 0, 0, 0};
        };
        for (size_t k = 0; k < angles.size(); ++k) {
            const D3DVERTEX p = spoke(angles[k], tilt(random), length(random));
            if (k == doubled) {
                v.insert(v.begin() + 1, {-p.x, -p.y, -p.z, 0, 1, 0, 0, 0});
                v.push_back(p);
                v.push_back({2 * p.x, 2 * p.y, 2 * p.z, 0, 1, 0, 0, 0});
            } else {
                v.push_back(p);
            }
        }
        std::vector<uint32_t> idx;
        for (uint32_t k = 1; k < uint32_t(v.size()); ++k) idx.insert(idx.end(), {0, k, k + 1 < v.size() ? k + 1 : 1});
        auto mesh = Turned(*Finish(v, idx));
        // Seen from the vertex at the origin, a regular fan: neither copy welds anything.
        Reducer fast(Settings(0.3, 30000), mesh.get()), plain(Settings(0.3, 30000), nullptr);
        plain.PlainSearch = true;
        plain.Build(*mesh, nullptr);
        const progmesh::Vertex &p = *fast.LiveVertices().front(), &q = *plain.LiveVertices().front();
        ASSERT_EQ(p.Neighbours.size(), spokes);
        EXPECT_EQ(std::tuple(p.Flatness, p.EdgeLength, p.Spread, p.Target->Index), std::tuple(q.Flatness, q.EdgeLength, q.Spread, q.Target->Index))
            << "trial " << trial << ", " << spokes << " spokes leaning up to " << lean;
    }
}

TEST(ReduceSettings, PresetsAndConversions)
{
    // The standard preset shows 10, 16, 100, 4, 50, 32 and gives a decor factor of 0.25.
    const Regime::TReduceFields standard = Regime::PresetFields(2);
    EXPECT_EQ(standard, (Regime::TReduceFields{10, 16, 100, 4, 50, 32}));
    const TReduceSettings s = Regime::SettingsOf(standard, 2);
    EXPECT_DOUBLE_EQ(s.DecorFactor, 0.25);
    EXPECT_DOUBLE_EQ(s.SmallSize, 0.1);
    // The built-in 0.3 shows as 40 per cent; 150 mm is stored as 0.15 m.
    EXPECT_EQ(Regime::FieldsOf(TReduceSettings{}).DecorPercent, 40);
    EXPECT_DOUBLE_EQ(Regime::SettingsOf({10, 16, 150, 4, 40, 32}, 0).SmallSize, 0.15);
    EXPECT_EQ(Regime::PresetFields(1), (Regime::TReduceFields{10, 8, 200, 4, 25, 32}));
    EXPECT_EQ(Regime::PresetFields(3), (Regime::TReduceFields{10, 32, 50, 6, 75, 32}));
}

TEST(ReduceSettings, StoredUnderUntranslatedNamesAndReadUnderEither)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    TReduceSettings written;
    written.VertexCount = 32;
    written.SmallSize = 0.05;
    written.DecorFactor = 0.125;
    written.Preset = 3;
    {
        TIniFile ini(path);
        ASSERT_TRUE(Regime::WriteReduceSettings(ini, written));
    }
    TIniFile ini(path);
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("упрощение_сцены"), QStringLiteral("число_вершин")));
    EXPECT_EQ(Regime::ReadReduceSettings(ini, TReduceSettings{}), written);

    // Values a translated interface wrote under its words are read when ours are missing; the
    // dictionary is not installed here, so the translated words are the Russian ones: an empty
    // file gives the defaults passed in.
    TIniFile empty(dir.filePath(QStringLiteral("none.ini")));
    TReduceSettings current;
    current.Spread = 64;
    EXPECT_EQ(Regime::ReadReduceSettings(empty, current), current);
}

class SceneSimplification : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = ReduceSettings();
        ReduceSettings() = TReduceSettings{};
        app.SetDevice(&device);
        device.Opened = true;
        app.BuildMeshesAtOnce = true;
        tree = std::make_unique<CFurnitureTree>(&app);
        app.Tree = tree.get();
        Regime::InstallSceneReduction(app);
    }
    void TearDown() override
    {
        tree.reset();
        app.RemoveAllComplexMeshes();
        ReduceSettings() = saved;
    }
    // A leaf whose single part is the given mesh (as parts are stored: corners the other way).
    _COMPLEXMESH *AddLeaf(const CD3DMesh &mesh)
    {
        shkaf object;
        Obj part;
        for (const D3DVERTEX &v : mesh.Vertices) part.vertices.push_back({v.x, v.y, v.z, v.tu, v.tv, v.nx, v.ny, v.nz});
        for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3)
            part.faces.push_back({int32_t(mesh.Indices[t + 2]), int32_t(mesh.Indices[t + 1]), int32_t(mesh.Indices[t])});
        object.parts.push_back(part);
        CDataNode *leaf = tree->AddData(new CFurnitureBrush(object));
        leaf->GetData()->m_pMesh = app.AddComplexMesh(*leaf->GetData()->pData, 0);
        return AsComplexMesh(leaf->GetData()->m_pMesh);
    }

    TReduceSettings saved;
    RecordingDevice device;
    CMyD3DApp app;
    std::unique_ptr<CFurnitureTree> tree;
};

TEST_F(SceneSimplification, PermanentModeReducesHeavyMeshesWithTheirEdges)
{
    _COMPLEXMESH *heavy = AddLeaf(*Sphere(400));
    _COMPLEXMESH *light = AddLeaf(*Grid(4)); // 16 vertices: never reduced
    _COMPLEXMESH *lamp = AddLeaf(*Sphere(100));
    lamp->IsFlag8 = true;
    _COMPLEXMESH *room = AddLeaf(*Sphere(100));
    app.Reduction.IsRoomMesh = [room](const _COMPLEXMESH &m) { return &m == room; };
    ASSERT_TRUE(heavy && heavy->Edges);
    const size_t fullEdges = heavy->Edges->EdgeCount();

    app.SimplifyScene(2);
    EXPECT_EQ(app.ReduceMode, 2);
    ASSERT_TRUE(heavy->Simplified);
    EXPECT_EQ(heavy->Simplified->VertexCount(), 16u);
    EXPECT_FALSE(light->Simplified);
    EXPECT_FALSE(lamp->Simplified);
    EXPECT_FALSE(room->Simplified);
    // The edge drawing now runs over the reduced mesh, held by the canvas in the old one's place.
    EXPECT_EQ(heavy->Edges->Mesh, heavy->Simplified.get());
    EXPECT_LT(heavy->Edges->EdgeCount(), fullEdges);
    for (uint32_t i : heavy->Edges->Indices) EXPECT_LT(i, heavy->Simplified->VertexCount());
    const auto &held = app.Canvas().MeshEdges();
    EXPECT_TRUE(std::any_of(held.begin(), held.end(), [&](const auto &d) { return d.get() == heavy->Edges; }));

    // A reduced mesh is made once; mode 0 keeps it but draws the full one.
    CD3DMesh *made = heavy->Simplified.get();
    app.SimplifyScene(2);
    EXPECT_EQ(heavy->Simplified.get(), made);
    app.SimplifyScene(0);
    EXPECT_EQ(heavy->Simplified.get(), made);
}

TEST_F(SceneSimplification, FrameRatesDecideTheAutomaticMode)
{
    AddLeaf(*Sphere(400));
    app.SimplifyScene(1);
    const struct {
        std::vector<float> samples;
        bool slow;
    } cases[] = {
        {{5, 5, 5, 5, 5, 5, 5, 5, 5}, false},              // fewer than ten samples never simplify
        {{5, 5, 5, 5, 5, 5, 5, 5, 5, 0}, false},           // a zero sample does not count
        {{10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, true},  // exactly the threshold
        {{11, 11, 11, 11, 11, 11, 11, 11, 11, 11}, false},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 90}, true},   // a mean of 9.9
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 92}, false},
    };
    for (const auto &c : cases) {
        app.FpsRing.fill(0);
        std::copy(c.samples.begin(), c.samples.end(), app.FpsRing.begin());
        EXPECT_EQ(app.FramesTooSlow(), c.slow) << c.samples.size();
    }
    // Samples go round the ring; a frame of 0 ms counts as fast.
    app.FpsRing.fill(0);
    app.FrameRateIndex = 9;
    app.FrameTime = 50;
    app.SampleFrameRate();
    EXPECT_FLOAT_EQ(app.FpsRing[9], 20);
    EXPECT_EQ(app.FrameRateIndex, 0);
    app.FrameTime = 0;
    app.SampleFrameRate();
    EXPECT_TRUE(std::isinf(app.FpsRing[0]));

    // Reaching mode 2 and emptying the scene: measured again in mode 1.
    app.SimplifyScene(2);
    tree->DeleteAll();
    EXPECT_EQ(app.ReduceMode, 1);
    EXPECT_FLOAT_EQ(app.FpsRing[0], 0);
}

TEST_F(SceneSimplification, FailedReductionLeavesTheFullMesh)
{
    // Six lone vertices beside the sphere cannot all stay: the whole reduction fails quietly.
    auto sphere = Sphere(400);
    for (int i = 0; i < 6; ++i) sphere->Vertices.push_back({3, 3, float(i)});
    _COMPLEXMESH *mesh = AddLeaf(*sphere);
    _SIMPLEMESH *edges = mesh->Edges;
    ReduceSettings().VertexCount = 4;
    app.SimplifyScene(2);
    EXPECT_FALSE(mesh->Simplified);
    EXPECT_EQ(mesh->Edges, edges);
    EXPECT_EQ(mesh->Edges->Mesh, mesh->GetMesh());
}

} // namespace test_mesh_reducer
