// The engine's meshes on their own: crease splits, smoothing groups, normals, tessellation,
// long index lists and material groups.
#include "EngineTestUtil.h"
#include "RecordingDevice.h"

#include "engine/MyD3DApp.h"
#include "framework/Error.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace test_engine_mesh_rules {

TEST(EngineMesh, CreaseSplitOfCube)
{
    auto cube = MakeCube("cube");
    cube->SplitCreases();
    // A position gets its own copy when its vertex occurs again later on a face at 90
    // degrees; positions whose later occurrences are only on the coplanar twin triangle, and
    // the last occurrence of each vertex, keep the vertex: 36 - 8 - 4 here.
    EXPECT_EQ(cube->VertexCount(), 8u + 24u);
    EXPECT_FALSE(cube->SmoothingSplit);
    size_t copies = 0;
    for (const auto &[v, list] : cube->SplitVertices)
        copies += list.size();
    EXPECT_EQ(copies, 24u);
    // After the split every vertex is used by one plane only: the cube shades flat.
    ASSERT_EQ(cube->ComputeNormals(), S_OK);
    for (size_t k = 0; k < cube->Indices.size(); k += 3) {
        const auto &a = cube->Vertices[cube->Indices[k]], &b = cube->Vertices[cube->Indices[k + 1]],
                   &c = cube->Vertices[cube->Indices[k + 2]];
        D3DVECTOR n = Cross(D3DVECTOR{b.x - a.x, b.y - a.y, b.z - a.z}, D3DVECTOR{c.x - a.x, c.y - a.y, c.z - a.z});
        n = (1 / Length(n)) * n;
        for (int e = 0; e < 3; ++e) {
            const auto &v = cube->Vertices[cube->Indices[k + e]];
            EXPECT_NEAR(Dot(n, D3DVECTOR{v.nx, v.ny, v.nz}), 1, 1e-5) << k;
        }
    }
}

// Two triangles sharing vertex 0 with an angle between their planes.
std::unique_ptr<CD3DMesh> Hinge(double degrees)
{
    const double a = degrees * M_PI / 180;
    auto mesh = std::make_unique<CD3DMesh>();
    mesh->SetGeometry({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {float(std::cos(a)), float(std::sin(a)), 0}, {0, 0, 1}},
                      {0, 2, 1, 0, 3, 4});
    return mesh;
}

TEST(EngineMesh, CreaseAngleLimitAndSizeLimit)
{
    // The planes of the two triangles meet at (180 - angle) degrees of their normals.
    auto keep = Hinge(180 - 77);
    keep->SplitCreases();
    EXPECT_EQ(keep->VertexCount(), 5u);
    auto split = Hinge(180 - 78);
    split->SplitCreases();
    EXPECT_EQ(split->VertexCount(), 6u);
    EXPECT_EQ(split->Indices[0], 5u);

    for (auto [triangles, split] : {std::pair{3333, true}, std::pair{3334, false}}) {
        auto mesh = std::make_unique<CD3DMesh>();
        std::vector<D3DVERTEX> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
        std::vector<uint32_t> idx;
        for (int t = 0; t < triangles; ++t)
            idx.insert(idx.end(), t % 2 ? std::initializer_list<uint32_t>{0, 2, 1} : std::initializer_list<uint32_t>{0, 1, 3});
        mesh->SetGeometry(v, idx);
        mesh->SplitCreases();
        EXPECT_EQ(mesh->VertexCount() > 4, split) << triangles;
    }
}

// The crease rule stated pairwise: position i of a vertex gets a copy when some later
// position of the same vertex lies on a face meeting i's face at a crease.
std::vector<uint32_t> PairwiseCreaseSplit(const CD3DMesh &mesh)
{
    std::vector<uint32_t> idx = mesh.Indices;
    const auto &vs = mesh.Vertices;
    auto normal = [&](size_t f) {
        auto p = [&](size_t k) { return D3DVECTOR{vs[mesh.Indices[k]].x, vs[mesh.Indices[k]].y, vs[mesh.Indices[k]].z}; };
        return Cross(p(3 * f + 1) - p(3 * f), p(3 * f + 2) - p(3 * f));
    };
    uint32_t next = uint32_t(vs.size());
    for (size_t i = 0; i < idx.size(); ++i)
        for (size_t j = i + 1; j < idx.size(); ++j) {
            if (mesh.Indices[i] != mesh.Indices[j] || i / 3 == j / 3)
                continue;
            const D3DVECTOR a = normal(i / 3), b = normal(j / 3);
            const float la = Dot(a, a), lb = Dot(b, b), d = Dot(a, b);
            if (la > 0 && lb > 0 && (d < 0 || (d / la) * (d / lb) < 0.05f)) {
                idx[i] = next++;
                break;
            }
        }
    return idx;
}

TEST(EngineMesh, CreaseSplitFollowsThePairwiseRuleOnAFoldedSheet)
{
    // A sheet of 20 x 20 quads folded along every fifth column by 90 degrees and randomly
    // rippled elsewhere: creases, near-creases and flat joins in one mesh.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> ripple(-0.3f, 0.3f);
    std::vector<D3DVERTEX> v;
    for (int r = 0; r <= 20; ++r)
        for (int c = 0; c <= 20; ++c) {
            const int fold = c / 5;
            const float along = float(c % 5);
            D3DVERTEX p{};
            p.x = fold % 2 ? float(fold * 5) : float(fold * 5) + along;
            p.z = fold % 2 ? along : 0;
            p.y = float(r) + (c % 5 ? ripple(rng) : 0);
            v.push_back(p);
        }
    std::vector<uint32_t> idx;
    for (uint32_t r = 0; r < 20; ++r)
        for (uint32_t c = 0; c < 20; ++c) {
            const uint32_t a = r * 21 + c, b = a + 1, d = a + 21, e = d + 1;
            idx.insert(idx.end(), {a, b, e, a, e, d});
        }
    CD3DMesh mesh;
    mesh.SetGeometry(v, idx);
    const std::vector<uint32_t> expected = PairwiseCreaseSplit(mesh);
    mesh.SplitCreases();
    EXPECT_EQ(mesh.Indices, expected);
    EXPECT_GT(mesh.VertexCount(), v.size());
    for (const auto &[vertex, copies] : mesh.SplitVertices)
        for (int32_t copy : copies)
            EXPECT_EQ(mesh.Vertices[size_t(copy)].x, v[size_t(vertex)].x);
}

TEST(EngineMesh, SmoothingGroupsCompareWholeValues)
{
    auto mesh = Hinge(10);
    mesh->SplitSmoothingGroups({1, 3});
    EXPECT_TRUE(mesh->SmoothingSplit);
    EXPECT_EQ(mesh->VertexCount(), 6u); // the shared vertex 0 gets a copy for group 3
    EXPECT_EQ(mesh->Indices[3], 5u);
    auto same = Hinge(10);
    same->SplitSmoothingGroups({1, 1});
    EXPECT_EQ(same->VertexCount(), 5u);
}

TEST(EngineMesh, NormalsAndTheirFailure)
{
    auto mesh = std::make_unique<CD3DMesh>();
    // One vertex used by two opposite faces only.
    mesh->SetGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 1});
    ASSERT_EQ(mesh->ComputeNormals(), S_OK);
    EXPECT_FLOAT_EQ(mesh->Vertices[0].nz, 1);
    EXPECT_FLOAT_EQ(mesh->Vertices[0].nx, 0);

    auto flat = Hinge(180);
    ASSERT_EQ(flat->ComputeNormals(), S_OK);
    EXPECT_NEAR(std::fabs(flat->Vertices[1].ny), 1, 1e-6);

    flat->Indices[5] = 99; // past the vertex count
    flat->Vertices[1].ny = 42;
    EXPECT_EQ(flat->ComputeNormals(), E_FAIL);
    EXPECT_EQ(flat->Vertices[1].ny, 42);
}

TEST(EngineMesh, TessellationCountsAndExchange)
{
    auto mesh = std::make_unique<CD3DMesh>();
    mesh->SetGeometry({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2}); // area 0.5
    mesh->SetMaterialFaces(0, nullptr);
    mesh->UseSubdivided(true); // before any Tessellate: nothing
    EXPECT_FALSE(mesh->Tessellated);
    struct Case {
        float target;
        uint32_t triangles;
    } cases[] = {{0.5f, 1}, {1.0f, 1}, {0.1f, 4}, {0.05f, 9}};
    for (const Case &c : cases) {
        mesh->Tessellate(c.target, false, {0, 0, 1});
        mesh->UseSubdivided(true);
        EXPECT_EQ(mesh->Materials[0].IndexCount / 3, c.triangles) << c.target;
        // The first triangle is the corner at A.
        EXPECT_EQ(mesh->Materials[0].Indices->at(0), 0u);
        mesh->UseSubdivided(false);
        EXPECT_EQ(mesh->VertexCount(), 3u);
        EXPECT_EQ(mesh->Materials[0].IndexCount, 3u);
    }
    // The nine triangles cover the original area.
    mesh->Tessellate(0.05f, false, {0, 0, 1});
    mesh->UseSubdivided(true);
    double area = 0;
    const auto &idx = *mesh->Materials[0].Indices;
    for (size_t k = 0; k < idx.size(); k += 3) {
        const auto &a = mesh->Vertices[idx[k]], &b = mesh->Vertices[idx[k + 1]], &c = mesh->Vertices[idx[k + 2]];
        const D3DVECTOR n = Cross(D3DVECTOR{b.x - a.x, b.y - a.y, b.z - a.z}, D3DVECTOR{c.x - a.x, c.y - a.y, c.z - a.z});
        EXPECT_LT(n.z, 0) << "winding kept";
        area += Length(n) / 2;
    }
    EXPECT_NEAR(area, 0.5, 1e-5);
}

// Culling looks along the view direction in the mesh's own space; a placement that cannot be
// inverted leaves the direction as given rather than turning it into nothing.
TEST(EngineMesh, TessellationCullsInTheMeshesOwnSpace)
{
    D3DMATRIX turned = IdentityMatrix();  // half a turn about y: the view now sees the back
    turned._11 = turned._33 = -1;
    D3DMATRIX flat = IdentityMatrix();
    flat._33 = 0;
    const struct { const char *what; D3DMATRIX placement; uint32_t triangles; } cases[] = {
        {"in place", IdentityMatrix(), 4}, {"turned", turned, 1}, {"singular placement", flat, 4}};
    for (const auto &c : cases) {
        auto mesh = std::make_unique<CD3DMesh>();
        mesh->SetGeometry({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2});  // faces -z
        mesh->SetMaterialFaces(0, nullptr);
        mesh->Matrix = c.placement;
        mesh->Tessellate(0.1f, true, {0, 0, 1});
        mesh->UseSubdivided(true);
        EXPECT_EQ(mesh->Materials[0].IndexCount / 3, c.triangles) << c.what;
    }
}

TEST(EngineMesh, IndicesPast65535StayWhole)
{
    auto mesh = std::make_unique<CD3DMesh>(QStringLiteral("big"));
    std::vector<D3DVERTEX> v(70000);
    v[65536] = {1, 0, 0};
    v[69999] = {0, 1, 0};
    mesh->SetGeometry(std::move(v), {0, 65536, 69999});
    mesh->SetMaterialFaces(0, nullptr);
    RecordingDevice device;
    device.Opened = true;
    CMyD3DApp app;
    app.SetDevice(&device);
    mesh->Render(&app, -1, nullptr);
    EXPECT_EQ(device.LastIndices, (std::vector<uint32_t>{0, 65536, 69999}));
    EXPECT_THROW(mesh->SetGeometry({{}}, {0, 1, 0}), NkError);
}

TEST(EngineMesh, GroupsAndDefaults)
{
    auto mesh = std::make_unique<CD3DMesh>();
    EXPECT_EQ(mesh->Materials.size(), 8u);
    EXPECT_FLOAT_EQ(mesh->Materials[0].Material.diffuse.r, 1);
    EXPECT_TRUE(mesh->Materials[1].Name.startsWith(QStringLiteral("Unknown")));
    // The default records are numbered one after another, across meshes too.
    const int first = mesh->Materials[0].Name.mid(7).toInt();
    EXPECT_GT(first, 0);
    auto next = std::make_unique<CD3DMesh>();
    // A record made on its first use has the number it took with its mesh, whatever was made
    // since and in whichever order the records are reached.
    const MeshMaterialData between;
    EXPECT_EQ(between.Name, QStringLiteral("Unknown") + QString::number(first + 16));
    for (int i : {13, 9, 5, 6, 15, 1}) {
        const MeshMaterialData &m = (i < 8 ? *mesh : *next).Materials[size_t(i % 8)];
        EXPECT_EQ(m.Name, QStringLiteral("Unknown") + QString::number(first + i)) << i;
    }
    for (int i = 0; i < 16; ++i) {
        const MeshMaterialData &m = (i < 8 ? *mesh : *next).Materials[size_t(i % 8)];
        EXPECT_EQ(m.Name, QStringLiteral("Unknown") + QString::number(first + i)) << i;
    }
    // Records past the eight take the next numbers when the list grows.
    auto grown = std::make_unique<CD3DMesh>();
    EXPECT_EQ(grown->GetMaterial(9).Name, QStringLiteral("Unknown") + QString::number(first + 17 + 8 + 1));
    EXPECT_EQ(grown->Materials[3].Name, QStringLiteral("Unknown") + QString::number(first + 17 + 3));
    EXPECT_EQ(grown->Materials.size(), 10u);
    grown->Materials.resize(2);
    EXPECT_EQ(grown->Materials.size(), 2u);
    EXPECT_EQ(grown->Materials.Made().size(), 2u);
    mesh->SetMaterial(20, D3DMATERIAL7(), QStringLiteral("x")); // ignored past the records
    EXPECT_EQ(mesh->Materials.size(), 8u);
    mesh->SetMaterial(1, D3DMATERIAL7(), QString(100, QChar('a')));
    EXPECT_EQ(mesh->Materials[1].TextureName.size(), 79);
    MeshMaterialData opaque, clear;
    opaque.Transparence = 0.000005f;
    clear.Transparence = 0.00002f;
    EXPECT_FALSE(opaque.IsTranslucent());
    EXPECT_TRUE(clear.IsTranslucent());
}

// Groups that follow one another in the draw list with the same material and texture reach the
// device as one draw of their triangles in their order; a group that differs starts another.
TEST(EngineMesh, NeighbouringGroupsOfOneMaterialAreOneDraw)
{
    auto mesh = std::make_unique<CD3DMesh>(QStringLiteral("m"));
    std::vector<D3DVERTEX> v(3);
    v[1] = {1, 0, 0};
    v[2] = {0, 1, 0};
    // Five triangles, one a group: oak, oak, glass, oak, oak.
    mesh->SetGeometry(std::move(v), {0, 1, 2, 0, 2, 1, 1, 2, 0, 2, 0, 1, 0, 1, 2});
    D3DMATERIAL7 oak, glass;
    oak.diffuse = {0.6f, 0.4f, 0.2f, 1};
    glass.diffuse = {0.2f, 0.6f, 0.8f, 1};
    const D3DMATERIAL7 *kinds[] = {&oak, &oak, &glass, &oak, &oak};
    for (uint32_t g = 0; g < 5; ++g) {
        mesh->SetMaterial(g, *kinds[g], QString());
        const std::vector<uint32_t> face{g};
        mesh->SetMaterialFaces(g, &face);
    }
    RecordingDevice device;
    device.Opened = true;
    CMyD3DApp app;
    app.SetDevice(&device);
    mesh->Render(&app, -1, nullptr);
    EXPECT_EQ(device.Matching("tri"), (QStringList{"tri m 6 blend=0 zwrite=1", "tri m 3 blend=0 zwrite=1",
                                                   "tri m 6 blend=0 zwrite=1"}));
    // The last draw is the last two groups' triangles in their order.
    EXPECT_EQ(device.LastIndices, (std::vector<uint32_t>{2, 0, 1, 0, 1, 2}));
}

} // namespace test_engine_mesh_rules
