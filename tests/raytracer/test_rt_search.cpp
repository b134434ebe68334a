// Polygon meshes and the bounding containers that search them: triangle hits, the pixel and box
// rejections, subdivision of large meshes and the nearest hit over a tree.
#include "raytracer/RtContainer.h"
#include "raytracer/RtMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <random>

namespace rt_search_test {

// A mesh over vertices the fixture keeps alive.
struct MeshData {
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices;
    std::shared_ptr<Material> material = std::make_shared<Material>();
    std::unique_ptr<PolyMesh> Make() const
    {
        auto m = std::make_unique<PolyMesh>();
        m->material = material.get();
        m->vertices = vertices.data();
        m->vertexCount = int(vertices.size());
        m->indices = indices;
        m->Prepare();
        return m;
    }
};

// One triangle in z = 0 with its normal (0, 0, 1).
MeshData OneTriangle()
{
    MeshData d;
    d.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    d.indices = {0, 1, 2};
    return d;
}

TEST(RtMesh, TriangleHitsFrontEdgesAndRejectsTheRest)
{
    const MeshData d = OneTriangle();
    auto m = d.Make();
    TTraceState ts;
    struct Case { Vector3 o, dir; float t; } cases[] = {
        {{0.25f, 0.25f, 5}, {0, 0, -1}, 5},      // front
        {{0.25f, 0.25f, -5}, {0, 0, 1}, -1},     // back of an opaque triangle
        {{0.5f, 0.5f, 1}, {0, 0, -1}, 1},        // on the edge a + b = 1
        {{0, 0.5f, 1}, {0, 0, -1}, 1},           // on the edge a = 0
        {{0.6f, 0.6f, 1}, {0, 0, -1}, -1},       // beyond it
        {{0.25f, 0.25f, 0.00005f}, {0, 0, -1}, -1},  // too close to its own surface
        {{-1, 0.25f, 0}, {1, 0, 0}, -1},         // in its plane
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(m->Intersect(c.dir, c.o, ts), c.t) << c.o.x << " " << c.o.y << " " << c.o.z;
    ASSERT_GT(m->Intersect({0, 0, -1}, {0.25f, 0.5f, 2}, ts), 0);
    EXPECT_FLOAT_EQ(ts.CurrentHit.surfaceU, 0.25f);
    EXPECT_FLOAT_EQ(ts.CurrentHit.surfaceV, 0.5f);
    EXPECT_FLOAT_EQ(ts.CurrentHit.texU, 0.25f);  // no texture coordinates: the weights
    EXPECT_FLOAT_EQ(ts.CurrentHit.texV, 0.5f);
    EXPECT_FLOAT_EQ(ts.CurrentHit.normal.z, -1);  // the flipped face normal
    EXPECT_FLOAT_EQ(ts.CurrentHit.point.y, 0.5f);

    MeshData clear = OneTriangle();
    clear.material->transparence[0] = 0.5f;
    auto c = clear.Make();
    EXPECT_FLOAT_EQ(c->Intersect({0, 0, 1}, {0.25f, 0.25f, -5}, ts), 5);
}

TEST(RtMesh, SameDistanceKeepsTheEarlierTriangleAndTheBoxRejects)
{
    MeshData d = OneTriangle();
    d.indices = {0, 1, 2, 0, 1, 2};
    auto m = d.Make();
    TTraceState ts;
    ASSERT_FLOAT_EQ(m->Intersect({0, 0, -1}, {0.2f, 0.2f, 1}, ts), 1);
    EXPECT_EQ(ts.CurrentHit.faceIndex, 0);
    EXPECT_FLOAT_EQ(m->bound.radiusSquared, 1);  // half the squared box diagonal
    EXPECT_FLOAT_EQ(m->bound.centre.x, 0.5f);
    // Camera rays are rejected by the pixel rectangle alone.
    m->screenRect = {10, 10, 20, 20};
    ts.PrimaryRay = true;
    ts.CurrentColumn = 21;
    ts.CurrentRow = 15;
    EXPECT_EQ(m->Intersect({0, 0, -1}, {0.2f, 0.2f, 1}, ts), -1);
    ts.CurrentColumn = 20;
    EXPECT_FLOAT_EQ(m->Intersect({0, 0, -1}, {0.2f, 0.2f, 1}, ts), 1);
}

TEST(RtMesh, SmoothNormalsTextureCoordinatesAndLayers)
{
    MeshData d = OneTriangle();
    const std::vector<Vector3> normals{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Vector3> uv{{0, 0, 0}, {10, 0, 0}, {0, 20, 0}};
    // A layer picture of 2 x 1: blue with alpha 255 at column 0, red at column 1.
    TexMap picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {0xFF0000FF, 0x80FF0000};
    const std::vector<Vector3> layerUv{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    const std::vector<Vector3> outside{{1.5f, 0, 0}, {1.5f, 0, 0}, {1.5f, 0, 0}};
    auto m = d.Make();
    m->normals = normals.data();
    m->texCoords = uv.data();
    m->layers = {{&picture, layerUv.data()}};
    TTraceState ts;
    ASSERT_GT(m->Intersect({0, 0, -1}, {0.5f, 0.5f, 1}, ts), 0);
    EXPECT_NEAR(ts.CurrentHit.normal.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(ts.CurrentHit.normal.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(ts.CurrentHit.texU, 5);
    EXPECT_FLOAT_EQ(ts.CurrentHit.texV, 10);
    // A layer coordinate of exactly 1 samples column 0.
    EXPECT_FLOAT_EQ(ts.CurrentHit.layerColor[2], 1);
    EXPECT_FLOAT_EQ(ts.CurrentHit.layerColor[0], 0);
    EXPECT_FLOAT_EQ(ts.CurrentHit.layerColor[3], 1);
    m->layers = {{&picture, outside.data()}};
    ASSERT_GT(m->Intersect({0, 0, -1}, {0.5f, 0.5f, 1}, ts), 0);
    EXPECT_FLOAT_EQ(ts.CurrentHit.layerColor[3], 0);
}

TEST(RtMesh, ProjectionAndScreenRectangle)
{
    MeshData d;
    d.vertices = {{1, 0, 2}, {-1, -1, 4}, {1, 1, -2}};
    d.indices = {0, 1, 2};
    auto m = d.Make();
    TRenderCamera camera;
    camera.eye = {0, 0, 0};
    camera.lookAt = {0, 0, 1};
    camera.viewPlaneSize = 2;
    camera.width = 101;
    camera.height = 100;
    m->ProjectVertices(camera);
    const ScreenPositions &p = *m->screenPositions;
    EXPECT_EQ(p[0].x, 75);
    EXPECT_EQ(p[0].y, 50);
    EXPECT_EQ(p[1].x, 38);  // the exact half of the odd width
    EXPECT_EQ(p[1].y, 37);
    EXPECT_EQ(p[2].x, 0);  // behind the eye: to the far border
    EXPECT_EQ(p[2].y, 0);
    m->UpdateScreenRect();
    EXPECT_EQ(m->screenRect.minX, 0);
    EXPECT_EQ(m->screenRect.maxX, 76);
    EXPECT_EQ(m->screenRect.maxY, 51);
    // A vertex in the eye's plane stays inside the int range.
    d.vertices[0] = {1, 0, 0};
    auto flat = d.Make();
    flat->ProjectVertices(camera);
    EXPECT_EQ((*flat->screenPositions)[0].x, 2147483647);
}

// The rectangle of pixels a mesh may cover, its first vertex widened by a pixel, when a vertex
// lies far off screen at the end of the int range: the rectangle reaches to it and keeps the
// pixels between.
TEST(RtMesh, ScreenRectangleOfAVertexFarOffScreen)
{
    constexpr int32_t Far = std::numeric_limits<int32_t>::max(), Near = std::numeric_limits<int32_t>::min();
    struct Case {
        ScreenPoint first;
        ScreenRect rect;
        int column, row;  // a pixel the mesh may cover
    } cases[] = {
        {{10, 12}, {9, 11, 60, 30}, 55, 25},
        {{Far, 12}, {50, 11, Far, 30}, 1000, 25},
        {{10, Far}, {9, 20, 60, Far}, 55, 1000},
        {{Near, Near}, {Near, Near, 60, 30}, -1000, -1000},
        {{Far, Near}, {50, Near, Far, 30}, 1000, -1000},
    };
    MeshData d = OneTriangle();
    for (const Case &c : cases) {
        auto m = d.Make();
        m->screenPositions = std::make_shared<ScreenPositions>(ScreenPositions{c.first, {50, 20}, {60, 30}});
        m->UpdateScreenRect();
        SCOPED_TRACE(std::to_string(c.first.x) + " " + std::to_string(c.first.y));
        EXPECT_EQ(m->screenRect.minX, c.rect.minX);
        EXPECT_EQ(m->screenRect.minY, c.rect.minY);
        EXPECT_EQ(m->screenRect.maxX, c.rect.maxX);
        EXPECT_EQ(m->screenRect.maxY, c.rect.maxY);
        EXPECT_FALSE(m->screenRect.Rejects(c.column, c.row));
    }
}

TEST(RtSearch, RayBoxDistance)
{
    const Vector3 lo{0, 0, 0}, hi{1, 1, 1};
    struct Case { Vector3 o, d; float t; } cases[] = {
        {{-5, 0.5f, 0.5f}, {1, 0, 0}, 5},
        {{0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0},       // inside
        {{-5, 2, 0.5f}, {1, 0, 0}, -1},
        {{-1, 0.5f, -3}, {1, 0, 1}, -1},          // the z entry after the x exit
        {{-1, 0.5f, -1.5f}, {1, 0, 1}, 1.5f},     // the z slab raises the entry
        {{0.5f, 0.5f, 5}, {0, 0, 1}, -1},         // behind the origin
        {{1, 0.5f, 0.5f}, {0, 1, 0}, 0},          // on a face, parallel to it
        {{1.01f, 0.5f, 0.5f}, {0, 1, 0}, -1},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(RayBoxDistance(c.o, c.d, lo, hi), c.t) << c.o.x << " " << c.o.y << " " << c.o.z;
}

// A container holding the meshes, boxed; screen rectangles wide open.
std::unique_ptr<CMyRectangle> Holding(std::vector<std::unique_ptr<PolyMesh>> meshes)
{
    auto c = std::make_unique<CMyRectangle>();
    for (auto &m : meshes) {
        m->screenRect = {-1000, -1000, 1000, 1000};
        c->Add(std::move(m));
    }
    ComputeContainerBox(*c);
    c->screenRect = {-1000, -1000, 1000, 1000};
    return c;
}

MeshData Square(float z, float size = 1)
{
    MeshData d;
    d.vertices = {{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}};
    d.indices = {0, 1, 2, 0, 2, 3};
    return d;
}

TEST(RtSearch, NearestChildSameDistanceKeepsTheEarlierAndTheRoomAroundTheEyeIsSearched)
{
    const MeshData a = Square(1), b = Square(1), low = Square(0);
    std::vector<std::unique_ptr<PolyMesh>> meshes;
    meshes.push_back(low.Make());
    meshes.push_back(a.Make());
    meshes.push_back(b.Make());
    Primitive *lowest = meshes[0].get(), *first = meshes[1].get();
    auto c = Holding(std::move(meshes));
    for (bool primary : {false, true}) {
        TTraceState ts;
        ts.PrimaryRay = primary;
        EXPECT_FLOAT_EQ(c->Search({0, 0, -1}, {0.5f, 0.5f, 5}, ts), 4);
        EXPECT_EQ(ts.BestHitPrimitive, first);
        EXPECT_FLOAT_EQ(ts.CurrentHit.distance, 4);  // the nearest one's record, restored
        // From inside the box, barely above the upper squares: still found.
        ts.BestHitDistance = -1;
        EXPECT_NEAR(c->Search({0, 0, -1}, {0.5f, 0.5f, 1.0005f}, ts), 0.0005f, 1e-6f);
        EXPECT_EQ(ts.BestHitPrimitive, first);
        // From between the squares, inside the box: the lower one.
        ts.BestHitDistance = -1;
        EXPECT_FLOAT_EQ(c->Search({0, 0, -1}, {0.5f, 0.5f, 0.5f}, ts), 0.5f);
        EXPECT_EQ(ts.BestHitPrimitive, lowest);
    }
}

TEST(RtSearch, CameraRaysSkipABoxBeyondTheBestHit)
{
    const MeshData d = Square(0);
    std::vector<std::unique_ptr<PolyMesh>> meshes;
    meshes.push_back(d.Make());
    auto c = Holding(std::move(meshes));
    TTraceState ts;
    ts.PrimaryRay = true;
    ts.BestHitDistance = 3;
    EXPECT_EQ(c->Search({0, 0, -1}, {0.5f, 0.5f, 5}, ts), -1);
    ts.BestHitDistance = -1;
    EXPECT_FLOAT_EQ(c->Search({0, 0, -1}, {0.5f, 0.5f, 5}, ts), 5);
    ts.CurrentColumn = 1001;
    ts.BestHitDistance = -1;
    EXPECT_EQ(c->Search({0, 0, -1}, {0.5f, 0.5f, 5}, ts), -1);
}

// Triangles of two low vertices and one at (x, 1, 1): inside the lower halves of y and z.
MeshData Strip(const std::vector<float> &xs)
{
    MeshData d;
    for (float x : xs) {
        const int32_t k = int32_t(d.vertices.size());
        d.vertices.push_back({x, 0, 0});
        d.vertices.push_back({x + 0.1f, 0, 0});
        d.vertices.push_back({x + 0.05f, 1, 1});
        d.indices.insert(d.indices.end(), {k, k + 1, k + 2});
    }
    return d;
}

TEST(RtSearch, SubdivisionCutsOnTheAxisThatHalvesTheTriangles)
{
    // 13 triangles: never cut.
    const MeshData small = Strip({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1, 1.1f, 1.2f});
    // 14 triangles all in the lower halves of every axis: no axis divides them.
    MeshData low;
    for (int k = 0; k < 14; ++k) {
        low.vertices.insert(low.vertices.end(), {{0, 0, 0}, {0.1f, 0, 0}, {1, 1, 1}});
        low.indices.insert(low.indices.end(), {3 * k, 3 * k + 1, 3 * k + 2});
    }
    // 7 triangles low on x and 7 high, all low on y and z: cut on x.
    std::vector<float> xs;
    for (int k = 0; k < 7; ++k)
        xs.push_back(0.01f * float(k));
    for (int k = 0; k < 7; ++k)
        xs.push_back(0.8f + 0.01f * float(k));
    const MeshData halves = Strip(xs);

    CMyRectangle top;
    top.Add(small.Make());
    top.Add(low.Make());
    top.Add(halves.Make());
    SubdivideContainer(top);
    ASSERT_EQ(top.children.size(), 3u);
    EXPECT_EQ(top.children[0]->kind, KindPolyMesh);
    EXPECT_EQ(top.children[1]->kind, KindPolyMesh);
    ASSERT_EQ(top.children[2]->kind, KindContainer);
    const auto &n = static_cast<CMyRectangle &>(*top.children[2]);
    ASSERT_EQ(n.children.size(), 2u);
    const auto &inside = static_cast<PolyMesh &>(*n.children[0]);
    const auto &outside = static_cast<PolyMesh &>(*n.children[1]);
    EXPECT_EQ(inside.IndexCount(), 21);
    EXPECT_EQ(outside.IndexCount(), 21);
    EXPECT_EQ(inside.indices[0], 0);
    EXPECT_EQ(outside.indices[0], 21);
    EXPECT_FLOAT_EQ(outside.boxMin.x, 0.8f);
    EXPECT_EQ(inside.vertices, halves.vertices.data());  // shared, not copied

    // A mesh as balanced on every axis as on x (each triangle within one octant): cut on x
    // too, and on down to pieces of at most 40 entries.
    MeshData cube;
    for (int k = 0; k < 64; ++k) {
        const float x = float(k & 1), y = float((k >> 1) & 1), z = float((k >> 2) & 1);
        const int32_t b = int32_t(cube.vertices.size());
        cube.vertices.insert(cube.vertices.end(), {{x, y, z}, {x + 0.1f, y, z}, {x, y + 0.1f, z + 0.1f}});
        cube.indices.insert(cube.indices.end(), {b, b + 1, b + 2});
    }
    CMyRectangle sym;
    sym.Add(cube.Make());
    SubdivideContainer(sym);
    ASSERT_EQ(sym.children[0]->kind, KindContainer);
    std::function<int(const CMyRectangle &)> largest = [&](const CMyRectangle &c) {
        int most = 0;
        for (const auto &child : c.children)
            most = std::max(most, child->kind == KindContainer ? largest(static_cast<const CMyRectangle &>(*child))
                                                                : static_cast<const PolyMesh &>(*child).IndexCount());
        return most;
    };
    EXPECT_LE(largest(sym), 40);
}

TEST(RtSearch, ContainerBoxesAndRectangles)
{
    CMyRectangle empty;
    ComputeContainerBox(empty);
    ComputeContainerRect(empty);
    EXPECT_FLOAT_EQ(empty.boxMax.x, 0);
    EXPECT_EQ(empty.screenRect.minX, 2147483647);
    EXPECT_EQ(empty.screenRect.maxX, -2147483647);

    MeshData point;
    point.vertices = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    point.indices = {0, 1, 2};
    CMyRectangle c;
    c.Add(point.Make());
    ComputeContainerBox(c);
    EXPECT_FLOAT_EQ(c.bound.radiusSquared, 0);

    const MeshData a = Square(0, 2), b = Square(4, 1);
    CMyRectangle outer;
    auto inner = std::make_unique<CMyRectangle>();
    inner->Add(b.Make());
    outer.Add(a.Make());
    outer.Add(std::move(inner));
    ComputeContainerBox(outer);
    EXPECT_FLOAT_EQ(outer.boxMax.x, 2);
    EXPECT_FLOAT_EQ(outer.boxMax.z, 4);
    EXPECT_FLOAT_EQ(outer.bound.radiusSquared, 0.25f * (4 + 4 + 16));
    const auto &in = static_cast<CMyRectangle &>(*outer.children[1]);
    EXPECT_FLOAT_EQ(in.boxMin.z, 4);
    EXPECT_FLOAT_EQ(in.boxMax.x, 1);

    TPrimitiveList list;
    auto owned = std::make_unique<CMyRectangle>();
    owned->Add(a.Make());
    auto *top = static_cast<CMyRectangle *>(list.Push(std::move(owned)));
    TRenderCamera camera;
    camera.eye = {1, 1, 10};
    camera.lookAt = {1, 1, 0};
    camera.ViewTransform.row[2] = {0, 0, -1};
    camera.ViewTransform.row[3] = {-1, -1, 10};
    camera.viewPlaneSize = 2;
    camera.width = camera.height = 100;
    ProjectContainers(list, camera);
    ComputeContainerRect(*top);
    // Corners at (0, 0) and (2, 2), 10 ahead: one pixel around 45..55.
    EXPECT_EQ(top->screenRect.minX, 44);
    EXPECT_EQ(top->screenRect.maxX, 55);
}

// Many triangles at random: the subdivided tree gives the one big mesh's nearest hit.
// The box of nested containers is what growing a box over their vertices in the walk's order
// gives, NaN included: a NaN minimum is replaced by the next vertex, so a child's NaN makes its
// own box no stand-in for its vertices.
TEST(RtSearch, NestedBoxesAreTheScanOfTheVerticesInWalkOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), big = 3.4028235e38f;
    auto triangle = [](float x0, float x1, float x2) {
        MeshData d;
        d.vertices = {{x0, 0, 0}, {x1, 1, 0}, {x2, 0, 1}};
        d.indices = {0, 1, 2};
        return d;
    };
    struct Case {
        const char *name;
        float a[3], b[3], c[3], d[3]; // x of each mesh's vertices, in walk order A, B, C, D
    } cases[] = {
        {"plain", {0, 1, 2}, {5, 6, 7}, {1, 2, 3}, {3, 4, 9}},
        {"NaN in a child container", {0, 1, 2}, {nan, 5, 6}, {1, 2, 3}, {3, 4, 9}},
        {"NaN in a mesh before the containers", {nan, 4, 2}, {5, 6, 7}, {1, 2, 3}, {3, 4, 9}},
        {"NaN last", {0, 1, 2}, {5, 6, 7}, {1, 2, 3}, {3, 4, nan}},
        {"beyond the largest float", {big, big, big}, {big, big, big}, {big, big, big}, {big, big, big}},
    };
    for (const Case &c : cases) {
        const MeshData a = triangle(c.a[0], c.a[1], c.a[2]), b = triangle(c.b[0], c.b[1], c.b[2]),
                       cc = triangle(c.c[0], c.c[1], c.c[2]), d = triangle(c.d[0], c.d[1], c.d[2]);
        // A, a container of B, a container of a container of C, then D.
        CMyRectangle outer;
        outer.Add(a.Make());
        auto holdsB = std::make_unique<CMyRectangle>();
        holdsB->Add(b.Make());
        outer.Add(std::move(holdsB));
        auto holdsC = std::make_unique<CMyRectangle>(), inner = std::make_unique<CMyRectangle>();
        inner->Add(cc.Make());
        holdsC->Add(std::move(inner));
        outer.Add(std::move(holdsC));
        outer.Add(d.Make());
        Vector3 min{big, big, big}, max{-big, -big, -big};
        for (const MeshData *m : {&a, &b, &cc, &d})
            for (const Vector3 &v : m->vertices)
                GrowBox(min, max, v.x, v.y, v.z);
        if (min.x == big || max.x == -big)
            min = max = {0, 0, 0};
        for (bool sideBySide : {false, true}) {
            if (sideBySide)
                ComputeContainerBoxes(outer);
            else
                ComputeContainerBox(outer);
            EXPECT_EQ(std::memcmp(&outer.boxMin, &min, sizeof min), 0) << c.name << " " << outer.boxMin.x << " " << min.x;
            EXPECT_EQ(std::memcmp(&outer.boxMax, &max, sizeof max), 0) << c.name << " " << outer.boxMax.x << " " << max.x;
        }
    }
}

TEST(RtSearch, SubdividedTreeFindsThePlainWalksNearestHit)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(-5, 5);
    MeshData d;
    for (int k = 0; k < 600; ++k) {
        const Vector3 c{u(random), u(random), u(random)};
        for (int j = 0; j < 3; ++j)
            d.vertices.push_back(c + Vector3{u(random) * 0.3f, u(random) * 0.3f, u(random) * 0.3f});
        d.indices.insert(d.indices.end(), {3 * k, 3 * k + 1, 3 * k + 2});
    }
    d.material->transparence[0] = 0.5f;  // both sides
    auto plain = d.Make();
    CMyRectangle tree;
    tree.Add(d.Make());
    SubdivideContainer(tree);
    ComputeContainerBox(tree);
    int leaves = 0, entries = 0;
    std::function<void(const CMyRectangle &)> walk = [&](const CMyRectangle &c) {
        for (const auto &child : c.children) {
            if (child->kind == KindContainer) {
                walk(static_cast<const CMyRectangle &>(*child));
                continue;
            }
            ++leaves;
            entries += static_cast<const PolyMesh &>(*child).IndexCount();
        }
    };
    walk(tree);
    EXPECT_EQ(entries, 1800);
    EXPECT_GT(leaves, 40);
    int hits = 0;
    for (int r = 0; r < 3000; ++r) {
        const Vector3 o{u(random) * 2, u(random) * 2, u(random) * 2};
        const Vector3 dir = Normalized({u(random), u(random), u(random)});
        TTraceState a, b;
        const float want = plain->Intersect(dir, o, a);
        b.BestHitDistance = -1;
        const float got = tree.Search(dir, o, b);
        ASSERT_EQ(want < 0, got < 0) << r;
        if (want < 0)
            continue;
        ++hits;
        EXPECT_EQ(want, got);
        EXPECT_EQ(a.CurrentHit.point.x, b.CurrentHit.point.x);
    }
    EXPECT_GT(hits, 300);
}

// The search tree over a container's triangles gives the walk's nearest hit and hit record, for
// the triangles at random and for faces lying on their pieces' boxes (a grid of touching cubes,
// each face a hit at the same distance as its neighbour's), ties going to the mesh walked first.
TEST(RtSearch, TheSearchTreeGivesTheWalksHitAndRecord)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(-5, 5);
    MeshData scattered;
    for (int k = 0; k < 600; ++k) {
        const Vector3 c{u(random), u(random), u(random)};
        for (int j = 0; j < 3; ++j)
            scattered.vertices.push_back(c + Vector3{u(random) * 0.3f, u(random) * 0.3f, u(random) * 0.3f});
        scattered.indices.insert(scattered.indices.end(), {3 * k, 3 * k + 1, 3 * k + 2});
    }
    scattered.material->transparence[0] = 0.5f;
    // Unit cubes side by side, their faces as two triangles each, both sides hit; each cube twice,
    // so that every hit has a tie in a later mesh.
    MeshData cubes;
    cubes.material->transparence[0] = 0.5f;
    for (int k = 0; k < 27; ++k) {
        const Vector3 p{float(k % 3), float(k / 3 % 3), float(k / 9)};
        const auto quad = [&](Vector3 o, Vector3 a, Vector3 b) {
            const int32_t v = int32_t(cubes.vertices.size());
            cubes.vertices.insert(cubes.vertices.end(), {o, o + a, o + b, o + a + b});
            cubes.indices.insert(cubes.indices.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
        };
        const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
        quad(p, x, y), quad(p + z, x, y), quad(p, y, z), quad(p + x, y, z), quad(p, x, z), quad(p + y, x, z);
    }
    for (const MeshData *d : {&scattered, &cubes}) {
        const auto make = [&] {
            auto c = std::make_unique<CMyRectangle>();
            for (int copy = 0; copy < 2; ++copy) {
                auto inner = std::make_unique<CMyRectangle>();
                inner->Add(d->Make());
                c->Add(std::move(inner));
            }
            SubdivideContainer(*c);
            ComputeContainerBox(*c);
            BuildTriangleCaches(*c);
            return c;
        };
        const auto walked = make(), searched = make();
        BuildSearchTree(*searched);
        ASSERT_FALSE(searched->tree.Empty());
        ASSERT_TRUE(walked->tree.Empty());
        int hits = 0;
        for (int r = 0; r < 3000; ++r) {
            const Vector3 o{1.5f + 0.5f * u(random), 1.5f + 0.5f * u(random), 1.5f + 0.5f * u(random)};
            // Every other ray runs along an axis, grazing the cubes' faces.
            const Vector3 dir = r % 2 ? Normalized({u(random), u(random), u(random)})
                                      : Vector3{r % 3 == 0 ? 1.0f : 0.0f, r % 3 == 1 ? 1.0f : 0.0f, r % 3 == 2 ? -1.0f : 0.0f};
            TTraceState a, b;
            a.BestHitDistance = b.BestHitDistance = -1;
            const float want = walked->Search(dir, o, a);
            const float got = searched->Search(dir, o, b);
            ASSERT_EQ(want, got) << r;
            if (want < 0)
                continue;
            ++hits;
            EXPECT_EQ(a.BestHitPrimitive == nullptr, false);
            // The same mesh of the walk: its place among the leaves.
            std::vector<const Primitive *> leavesA, leavesB;
            std::function<void(const CMyRectangle &, std::vector<const Primitive *> &)> leaves =
                [&](const CMyRectangle &c, std::vector<const Primitive *> &out) {
                    for (const auto &child : c.children)
                        child->kind == KindContainer ? leaves(static_cast<const CMyRectangle &>(*child), out)
                                                     : out.push_back(child.get());
                };
            leaves(*walked, leavesA);
            leaves(*searched, leavesB);
            const auto at = [](const std::vector<const Primitive *> &v, const Primitive *p) {
                return std::find(v.begin(), v.end(), p) - v.begin();
            };
            EXPECT_EQ(at(leavesA, a.BestHitPrimitive), at(leavesB, b.BestHitPrimitive)) << r;
            EXPECT_EQ(a.CurrentHit.faceIndex, b.CurrentHit.faceIndex) << r;
            EXPECT_EQ(std::memcmp(&a.CurrentHit, &b.CurrentHit, sizeof(HitRecord)), 0) << r;
        }
        EXPECT_GT(hits, 300);
    }
}

// Cutting the children of a scene's container side by side gives the one-by-one walk's pieces.
TEST(RtSearch, ContainersCutSideBySideGiveTheWalksPieces)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-5, 5);
    std::vector<MeshData> meshes(12);
    for (MeshData &d : meshes)
        for (int k = 0; k < 50; ++k) {
            const Vector3 c{u(random), u(random), u(random)};
            for (int j = 0; j < 3; ++j)
                d.vertices.push_back(c + Vector3{u(random) * 0.3f, u(random) * 0.3f, u(random) * 0.3f});
            d.indices.insert(d.indices.end(), {3 * k, 3 * k + 1, 3 * k + 2});
        }
    const auto make = [&] {
        auto c = std::make_unique<CMyRectangle>();
        for (size_t k = 0; k < meshes.size(); ++k) {
            if (k % 3 == 0) {
                c->Add(meshes[k].Make());  // a mesh of the container itself
                continue;
            }
            auto inner = std::make_unique<CMyRectangle>();
            inner->Add(meshes[k].Make());
            c->Add(std::move(inner));
        }
        return c;
    };
    auto one = make();
    SubdivideContainer(*one);
    ComputeContainerBox(*one);
    TPrimitiveList list;
    auto *many = static_cast<CMyRectangle *>(list.Push(make()));
    SubdivideContainers(list);
    ComputeContainerBoxes(*many);
    std::function<void(const Primitive &, std::string &)> shape = [&](const Primitive &p, std::string &out) {
        if (p.kind == KindContainer) {
            const auto &c = static_cast<const CMyRectangle &>(p);
            out += "(" + std::to_string(c.boxMin.x) + "," + std::to_string(c.boxMax.z);
            for (const auto &child : c.children)
                shape(*child, out);
            out += ")";
            return;
        }
        for (int32_t i : static_cast<const PolyMesh &>(p).indices)
            out += std::to_string(i) + " ";
    };
    std::string a, b;
    shape(*one, a);
    shape(*many, b);
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
}

}  // namespace rt_search_test
