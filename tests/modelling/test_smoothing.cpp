#include "modelling/Smoothing.h"
#include "scene/Shkaf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace test_smoothing {

Obj Grid(int n)
{
    // An n x n grid of squares in z = 0, two triangles each, slightly bumped so smoothing moves it.
    Obj mesh;
    std::vector<ObjVertex> vertices;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            ObjVertex v;
            v.x = static_cast<float>(i);
            v.y = static_cast<float>(j);
            v.z = ((i * 7 + j * 3) % 5) * 0.1f;
            v.u = v.x / n;
            v.v = v.y / n;
            vertices.push_back(v);
        }
    std::vector<ObjFace> faces;
    const auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            ObjFace f;
            f.a = at(i, j), f.b = at(i, j + 1), f.c = at(i + 1, j);
            faces.push_back(f);
            f.a = at(i + 1, j), f.b = at(i, j + 1), f.c = at(i + 1, j + 1);
            faces.push_back(f);
        }
    mesh.vertices = vertices;
    mesh.faces = faces;
    fmat m;
    m.name = QStringLiteral("wood");
    for (int f = 0; f < 2 * n * n; ++f) m.indices.push_back(f);
    mesh.materials.Add(m);
    return mesh;
}

bool SameBytes(const Obj &a, const Obj &b)
{
    if (a.vertices.size() != b.vertices.size() || a.faces.size() != b.faces.size()) return false;
    return std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(ObjVertex)) == 0 &&
           std::memcmp(a.faces.data(), b.faces.data(), a.faces.size() * sizeof(ObjFace)) == 0 &&
           a.materials[0].indices == b.materials[0].indices;
}

// Every edge of a closed or open triangle mesh used once or twice: no midpoint left lonely.
bool Conforming(const Obj &mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const ObjFace &f : mesh.faces)
        for (auto [a, b] : {std::pair{f.a, f.b}, std::pair{f.b, f.c}, std::pair{f.c, f.a}}) uses[{std::min(a, b), std::max(a, b)}]++;
    // A vertex lying in the middle of an edge of another face would make that edge unpaired.
    for (const auto &[edge, count] : uses)
        if (count > 2) return false;
    int boundary = 0;
    for (const auto &[edge, count] : uses) boundary += count == 1;
    return boundary > 0;
}

}  // namespace test_smoothing

using namespace test_smoothing;

TEST(Smoothing, ScheduleBlendsTheTwoCounts)
{
    using S = RefineStep;
    struct Case { int i, d; std::vector<RefineStep> steps; };
    const Case cases[] = {
        {0, 0, {}},
        {2, 0, {S::Smooth, S::Smooth}},
        {0, 2, {S::Subdivide, S::Subdivide}},
        {1, 4, {S::Subdivide, S::Smooth, S::Subdivide, S::Subdivide, S::Smooth}},
        {3, 2, {S::Smooth, S::Subdivide, S::Smooth, S::Subdivide, S::Smooth}},
    };
    for (const Case &c : cases) EXPECT_EQ(RefineSchedule(c.i, c.d), c.steps) << c.i << "/" << c.d;
    const auto steps = RefineSchedule(4, 4);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), S::Smooth), 5);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), S::Subdivide), 3);
}

TEST(Smoothing, OneSubdivisionOfATriangle)
{
    Obj mesh;
    std::vector<ObjVertex> v(3);
    v[1].x = 2;
    v[1].u = 1;
    v[2].y = 2;
    mesh.vertices = v;
    ObjFace f;
    f.b = 1, f.c = 2, f.visibleCA = 0, f.extra[0] = 9;
    mesh.faces = std::vector<ObjFace>{f};
    fmat m;
    m.indices = {0};
    mesh.materials.Add(m);
    VertexFlags flags(3, 1);
    SubdivideMesh(mesh, flags, MeshSquaredAreaSum(mesh));
    EXPECT_EQ(mesh.VertexCount(), 6);  // three midpoints
    ASSERT_EQ(mesh.FaceCount(), 4);
    EXPECT_EQ(mesh.materials[0].indices, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(flags, VertexFlags(6, 1));
    // Midpoints in edge order AB, BC, CA; u, v averaged, normals 0.
    EXPECT_EQ(mesh.vertices[3].x, 1.0f);
    EXPECT_EQ(mesh.vertices[3].u, 0.5f);
    EXPECT_EQ(mesh.vertices[4].x, 1.0f);
    EXPECT_EQ(mesh.vertices[4].y, 1.0f);
    EXPECT_EQ(mesh.vertices[5].y, 1.0f);
    const int32_t expected[4][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}, {4, 5, 3}};
    for (int i = 0; i < 4; ++i) {
        const ObjFace c = mesh.faces[i];
        EXPECT_EQ(c.a, expected[i][0]);
        EXPECT_EQ(c.b, expected[i][1]);
        EXPECT_EQ(c.c, expected[i][2]);
        EXPECT_EQ(c.visibleCA, 0);  // every child keeps the parent's flags in order
        EXPECT_EQ(c.extra[0], 9);
    }
    // Four times a sixteenth of the area test's reference: still split next time.
    EXPECT_FLOAT_EQ(MeshSquaredAreaSum(mesh), 4.0f / 16 * 4);
}

TEST(Smoothing, PartlyFlaggedMeshSplitsItsNeighboursToConform)
{
    // Flags on the lower-left corner only: faces with all three corners flagged split in four,
    // their neighbours in two or three, faces with one flagged corner keep their edges whole.
    Obj mesh = Grid(3);
    VertexFlags flags(16, 0);
    for (int v : {0, 1, 4, 5}) flags[v] = 1;
    SubdivideMesh(mesh, flags, MeshSquaredAreaSum(mesh));
    // Faces 0 and 1 (the first square) split in four, with 5 midpoints; the faces beyond the
    // square's inner edges split in two.
    EXPECT_EQ(mesh.VertexCount(), 16 + 5);
    EXPECT_EQ(mesh.FaceCount(), 18 + 2 * 3 + 2 * 1);
    EXPECT_TRUE(Conforming(mesh));
    // Area and material list cover the same faces as before.
    float area = 0;
    for (int32_t f = 0; f < mesh.FaceCount(); ++f) area += std::sqrt(TriangleSquaredArea(mesh, f));
    Obj before = Grid(3);
    float before_area = 0;
    for (int32_t f = 0; f < before.FaceCount(); ++f) before_area += std::sqrt(TriangleSquaredArea(before, f));
    EXPECT_NEAR(area, before_area, 1e-4);
    EXPECT_EQ(mesh.materials[0].indices.size(), size_t(mesh.FaceCount()));
    for (int v = 16; v < 21; ++v) EXPECT_EQ(flags[v], 1);
}

TEST(Smoothing, RunRestoresAndRecomputesFromItsCopies)
{
    Obj mesh = Grid(4);
    const Obj original = mesh;
    TSmoothingRun run;
    run.Begin({&mesh}, {VertexFlags(25, 1)});
    run.Recompute(0, 1);
    EXPECT_EQ(mesh.FaceCount(), 4 * 32);  // four times the faces
    run.Recompute(3, 2);
    const Obj raised = mesh;
    run.Recompute(0, 0);
    EXPECT_TRUE(SameBytes(mesh, original));
    run.Recompute(5, 3);
    run.Recompute(3, 2);
    EXPECT_TRUE(SameBytes(mesh, raised));  // lowering equals setting directly
    run.Recompute(2, 0);
    EXPECT_FALSE(SameBytes(mesh, original));
    EXPECT_EQ(mesh.FaceCount(), original.FaceCount());
    const std::vector<Obj> backups = run.End();
    EXPECT_FALSE(run.IsOpen());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(SameBytes(backups[0], original));  // what the undo step records
    run.Recompute(0, 0);                           // no run: nothing happens
    EXPECT_FALSE(SameBytes(mesh, original));
}

TEST(Smoothing, UnflaggedVerticesStay)
{
    Obj mesh = Grid(3);
    const Obj original = mesh;
    VertexFlags none(16, 0);
    RefineMesh(mesh, none, 4, 3, MeshSquaredAreaSum(mesh));
    EXPECT_TRUE(SameBytes(mesh, original));
    // Short flags (a broken caller) count as unflagged rather than read past their end.
    VertexFlags some(2, 1);
    SmoothPass(mesh, some);
    for (int v = 2; v < 16; ++v) EXPECT_EQ(mesh.vertices[v].z, original.vertices[v].z);
}

TEST(Smoothing, PassMovesTowardsTheNeighbours)
{
    // A spike on a flat fan: λ pulls it down by a quarter of the mean offset, μ pushes back less.
    Obj mesh;
    std::vector<ObjVertex> v(5);
    v[0].z = 1;
    v[1].x = 1, v[2].y = 1, v[3].x = -1, v[4].y = -1;
    mesh.vertices = v;
    std::vector<ObjFace> faces;
    for (int i = 0; i < 4; ++i) {
        ObjFace f;
        f.a = 0, f.b = 1 + i, f.c = 1 + (i + 1) % 4;
        faces.push_back(f);
    }
    mesh.faces = faces;
    VertexFlags flags{1, 0, 0, 0, 0};
    SmoothPass(mesh, flags);
    const float t = 1 + 0.5f * (0.5f * -4.0f) / 4;                     // 0.75
    const float mu = 0.5f / (0.1f * 0.5f - 1.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].z, t + mu * (0.5f * (-4 * t)) / 4);  // about 0.849
    EXPECT_EQ(mesh.vertices[1].x, 1.0f);
}

TEST(Smoothing, SmallTriangleBetweenTwoSplitOnesSplitsInThree)
{
    // A sliver A B C between two large triangles on its edges C-A and B-C: the sliver fails the
    // area test, but both its shared edges get midpoints.
    Obj mesh;
    std::vector<ObjVertex> v(5);
    v[1].x = 1;
    v[2].x = 0.5f, v[2].y = 0.01f;
    v[3].x = -10, v[3].y = 10;
    v[4].x = 11, v[4].y = 10;
    mesh.vertices = v;
    ObjFace sliver;
    sliver.a = 0, sliver.b = 1, sliver.c = 2, sliver.visibleAB = 0;
    ObjFace left;
    left.a = 0, left.b = 2, left.c = 3;
    ObjFace right;
    right.a = 2, right.b = 1, right.c = 4;
    mesh.faces = std::vector<ObjFace>{sliver, left, right};
    VertexFlags flags(5, 1);
    SubdivideMesh(mesh, flags, MeshSquaredAreaSum(mesh));
    ASSERT_EQ(mesh.VertexCount(), 11);  // left: AC 5, CD 6, DA 7; right: CB 8, BE 9, EC 10
    ASSERT_EQ(mesh.FaceCount(), 3 + 4 + 4);
    struct Expected { int32_t a, b, c; uint8_t ab, bc, ca; };
    const Expected children[3] = {{1, 8, 0, 1, 0, 0}, {8, 5, 0, 0, 1, 0}, {8, 2, 5, 1, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        const ObjFace f = mesh.faces[i];
        const Expected &e = children[i];
        EXPECT_EQ(f.a, e.a) << i;
        EXPECT_EQ(f.b, e.b) << i;
        EXPECT_EQ(f.c, e.c) << i;
        EXPECT_EQ(f.visibleAB, e.ab) << i;
        EXPECT_EQ(f.visibleBC, e.bc) << i;
        EXPECT_EQ(f.visibleCA, e.ca) << i;
    }
    EXPECT_TRUE(Conforming(mesh));
}

// The refined mesh keeps the bytes the first form of the neighbour lists and the midpoint
// table gave (their order sets the float sums): a bumped grid with a face naming a vertex the
// mesh lacks, a face with a repeated corner and a part of the vertices unflagged.
TEST(Smoothing, RefinedBytesStayAsTheFirstFormGaveThem)
{
    Obj mesh = Grid(12);
    ObjFace outside;
    outside.a = 3, outside.b = 4, outside.c = 9999;
    mesh.faces.push_back(outside);
    ObjFace repeated;
    repeated.a = 20, repeated.b = 20, repeated.c = 21;
    mesh.faces.push_back(repeated);
    VertexFlags flags(mesh.vertices.size(), 1);
    for (size_t v = 0; v < flags.size(); v += 5) flags[v] = 0;
    RefineMesh(mesh, flags, 3, 2, MeshSquaredAreaSum(mesh));
    uint64_t hash = 1469598103934665603ull;
    const auto add = [&hash](const void *data, size_t size) {
        for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<const uint8_t *>(data)[i]) * 1099511628211ull;
    };
    for (const ObjVertex &v : mesh.vertices)
        for (const float k : {v.x, v.y, v.z, v.u, v.v}) add(&k, sizeof k);
    for (const ObjFace &f : mesh.faces) {
        const int32_t k[6] = {f.a, f.b, f.c, f.visibleAB, f.visibleBC, f.visibleCA};
        add(k, sizeof k);
    }
    add(flags.data(), flags.size());
    EXPECT_EQ(mesh.vertices.size(), 1234u);
    EXPECT_EQ(mesh.faces.size(), 2363u);
    EXPECT_EQ(hash, 13961061493171360536ull);
}
