// Camera and secondary rays through a converted room (walls, cabinets standing side by side so
// that their touching sides tie, a pane of glass hit from both sides) against a table of the hits
// the search gave before its tree was rebuilt: the same mesh piece, triangle and distance, and
// the plain walk's whole hit record for each of them.
#include "raytracer/RtContainer.h"
#include "raytracer/RtConvert.h"
#include "raytracer/RtRender.h"
#include "raytracer/RtTaskPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

namespace rt_tree_rays_test {

// A box of n x n quads per face, of size s at p; its faces are front faces from outside.
void AddBox(TConvertGroup &g, std::vector<TConvertVertex> &vertices, Vector3 p, Vector3 s, int n)
{
    const auto face = [&](Vector3 o, Vector3 a, Vector3 b) {
        const auto base = uint32_t(vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                vertices.push_back({o + (float(i) / float(n)) * a + (float(j) / float(n)) * b, {}, 0, 0});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const auto v = uint32_t(base + uint32_t(j * (n + 1) + i));
                const uint32_t w = uint32_t(n + 1);
                g.indices.insert(g.indices.end(), {v, v + 1, v + w, v + 1, v + w + 1, v + w});
            }
    };
    const Vector3 x{s.x, 0, 0}, y{0, s.y, 0}, z{0, 0, s.z};
    face(p, y, x);
    face(p + z, x, y);
    face(p, z, y);
    face(p + x, y, z);
    face(p, x, z);
    face(p + y, z, x);
}

TConvertInput Room(int cabinets = 12, int cabinetGrid = 3, int wallGrid = 4)
{
    TConvertInput in;
    in.camera.eye = {2, 1.6f, -1.5f};
    in.camera.target = {2, 1.0f, 3};
    in.camera.up = {0, 1, 0};
    in.camera.fov = 1.1f;
    in.bufferWidth = 160;
    in.bufferHeight = 90;
    in.vertexNormals = false;
    TConvertNode root;
    TConvertMesh walls;
    AddBox(walls.groups.emplace_back(), walls.vertices, {-0.5f, 0, -2}, {6, 3, 8}, wallGrid);
    for (size_t k = 0; k + 2 < walls.groups[0].indices.size(); k += 3)
        std::swap(walls.groups[0].indices[k + 1], walls.groups[0].indices[k + 2]);  // seen from inside
    in.meshes.push_back(walls);
    root.children.push_back({{}, 0});
    for (int c = 0; c < cabinets; ++c) {
        TConvertMesh cab;
        AddBox(cab.groups.emplace_back(), cab.vertices, {float(c % 4) * 0.5f, 0, float(c / 4) * 0.7f}, {0.5f, 0.8f, 0.5f},
               cabinetGrid);
        in.meshes.push_back(cab);
        root.children.push_back({{}, int(in.meshes.size()) - 1});
    }
    TConvertMesh glass;
    TConvertGroup &pane = glass.groups.emplace_back();
    pane.transparency = 0.5f;
    AddBox(pane, glass.vertices, {0.2f, 1.0f, 2.5f}, {3, 1.5f, 0.01f}, 2);
    in.meshes.push_back(glass);
    root.children.push_back({{}, int(in.meshes.size()) - 1});
    in.roots = {root};
    return in;
}

struct Ray {
    bool primary;
    int column, row;  // of a camera ray
    Vector3 origin, direction;
};

std::vector<Ray> Rays(const TProgressiveRender &camera, Vector3 eye)
{
    std::vector<Ray> rays;
    for (int k = 0; k < 40; ++k) {
        const int x = (7 + 37 * k) % 160, y = (3 + 23 * k) % 90;
        rays.push_back({true, x, y, eye, camera.PixelDirection(x, y)});
    }
    std::mt19937 random(19);
    std::uniform_real_distribution<float> u(0, 1);
    for (int k = 0; k < 40; ++k) {
        const Vector3 o{u(random) * 5, u(random) * 2.8f, u(random) * 7 - 1.8f};
        // Every fourth runs along an axis, grazing the cabinets' sides and tops.
        Vector3 d = Normalized({u(random) - 0.5f, u(random) - 0.5f, u(random) - 0.5f});
        if (k % 4 == 0)
            d = k % 8 ? Vector3{-1, 0, 0} : Vector3{0, 0, 1};
        rays.push_back({false, 0, 0, o, d});
    }
    // Down the plane where two cabinets touch, and along a cabinet's top.
    rays.push_back({false, 0, 0, {0.5f, 0.5f, -1.5f}, {0, 0, 1}});
    rays.push_back({false, 0, 0, {-0.3f, 0.8f, 0.25f}, {1, 0, 0}});
    // From outside the room: away from it (a miss), and in through the back of a wall.
    rays.push_back({false, 0, 0, {8, 1, 1}, {1, 0, 0}});
    rays.push_back({false, 0, 0, {8, 0.4f, 0.3f}, {-1, 0, 0}});
    return rays;
}

// Camera rays through random pixels and random rays from inside the room, one after the other.
std::vector<Ray> MixedRays(const TProgressiveRender &camera, Vector3 eye, int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<Ray> rays;
    for (int k = 0; k < count; ++k) {
        Ray ray;
        if (k % 2) {
            ray = {true, int(u(random) * 160), int(u(random) * 90), eye, {}};
            ray.direction = camera.PixelDirection(ray.column, ray.row);
        } else {
            ray = {false, 0, 0, {u(random) * 5, u(random) * 2.8f, u(random) * 7 - 1.8f},
                   Normalized({u(random) - 0.5f, u(random) - 0.5f, u(random) - 0.5f})};
        }
        rays.push_back(ray);
    }
    return rays;
}

// The meshes below a container in walk order.
void Leaves(const CMyRectangle &c, std::vector<const Primitive *> &out)
{
    for (const auto &child : c.children)
        child->kind == KindContainer ? Leaves(static_cast<const CMyRectangle &>(*child), out) : out.push_back(child.get());
}

struct Hit {
    int leaf = -1;  // the mesh piece's place in the walk, -1 for a miss
    int face = 0;
    float distance = -1;
    HitRecord record;
};

// The nearest hit over the scene's containers, as the kernel asks for it.
Hit Nearest(const TRtScene &scene, const Ray &ray)
{
    TTraceState ts;
    ts.PrimaryRay = ray.primary;
    ts.CurrentColumn = ray.column;
    ts.CurrentRow = ray.row;
    Hit best;
    for (const auto &p : scene.PrimitiveList.Items()) {
        if (p->kind != KindContainer)
            continue;
        auto &c = static_cast<CMyRectangle &>(*p);
        ts.BestHitDistance = -1;
        const float t = c.Search(ray.direction, ray.origin, ts);
        if (t < 0 || (best.leaf >= 0 && !(t < best.distance)))
            continue;
        std::vector<const Primitive *> leaves;
        Leaves(c, leaves);
        best.leaf = int(std::find(leaves.begin(), leaves.end(), ts.BestHitPrimitive) - leaves.begin());
        best.face = ts.CurrentHit.faceIndex;
        best.distance = t;
        best.record = ts.CurrentHit;
    }
    return best;
}

struct Expected {
    int leaf, face;
    float distance;
};

// The trees' boxes met four at a time, or eight where the processor can (false where it cannot).
bool MeetEightBoxes(TRtScene &scene, bool eight)
{
    if (eight && !__builtin_cpu_supports("avx2"))
        return false;
    for (const auto &p : scene.PrimitiveList.Items())
        if (p->kind == KindContainer)
            static_cast<CMyRectangle &>(*p).tree.wideBoxes = eight;
    return true;
}

// The hits of Rays() before the tree was rebuilt.
const Expected Before[] = {
    {12, 8, 0x1.bdb564p+1f}, {12, 9, 0x1.2d330cp+2f}, {126, 3, 0x1.00ce8p+2f},
    {11, 2, 0x1.6e19bp+2f}, {27, 0, 0x1.3f99a2p+1f}, {12, 9, 0x1.5885f8p+2f},
    {129, 0, 0x1.032d5p+2f}, {11, 5, 0x1.86e8b8p+2f}, {31, 1, 0x1.2698fp+1f},
    {13, 7, 0x1.6652fap+2f}, {16, 1, 0x1.f6e568p+2f}, {8, 10, 0x1.58b354p+2f},
    {35, 3, 0x1.1013f6p+1f}, {13, 5, 0x1.426b14p+2f}, {20, 4, 0x1.062afp+3f},
    {11, 7, 0x1.39755cp+2f}, {40, 2, 0x1.f92e26p+0f}, {0, 9, 0x1.bf4522p+1f},
    {16, 8, 0x1.a34c72p+2f}, {9, 5, 0x1.25b712p+2f}, {44, 4, 0x1.d98628p+0f},
    {0, 9, 0x1.e8fb26p+1f}, {14, 5, 0x1.69755cp+2f}, {9, 5, 0x1.1aa15p+2f},
    {48, 3, 0x1.c27ba6p+0f}, {2, 4, 0x1.159b9p+2f}, {14, 5, 0x1.461b1ap+2f},
    {9, 5, 0x1.15dc06p+2f}, {52, 4, 0x1.b52b6ep+0f}, {4, 0, 0x1.4ef3fep+2f},
    {2, 6, 0x1.c05efep+1f}, {17, 7, 0x1.15873p+2f}, {3, 7, 0x1.c48d8ap+1f},
    {5, 8, 0x1.c13878p+2f}, {7, 6, 0x1.ec9afap+1f}, {18, 10, 0x1.1833c2p+2f},
    {12, 7, 0x1.e9610ep+1f}, {126, 0, 0x1.08d5dap+2f}, {2, 7, 0x1.19424ep+2f},
    {12, 8, 0x1.a27502p+1f}, {5, 4, 0x1.3c51fap+1f}, {32, 3, 0x1.cea268p-6f},
    {10, 3, 0x1.e20b3ep+1f}, {14, 4, 0x1.2e6d62p+1f}, {0, 6, 0x1.9d288ap+1f},
    {18, 2, 0x1.830bc8p+1f}, {4, 6, 0x1.8a0c6cp-1f}, {20, 5, 0x1.c5c6cep+0f},
    {6, 1, 0x1.a6487ap+1f}, {17, 4, 0x1.92c6cp-1f}, {128, 1, 0x1.2fc6c2p-1f},
    {3, 5, 0x1.7e0504p+1f}, {0, 8, 0x1.9ad63ep+1f}, {3, 6, 0x1.4b845p-1f},
    {5, 8, 0x1.e5682ap-1f}, {8, 6, 0x1.77cdd2p+0f}, {6, 2, 0x1.001bp+0f},
    {20, 6, 0x1.c270bap+1f}, {18, 5, 0x1.f56268p+0f}, {125, 7, 0x1.f8b386p+0f},
    {7, 7, 0x1.32e9d8p+2f}, {19, 5, 0x1.ad27e6p+0f}, {105, 2, 0x1.6c6aa2p+1f},
    {12, 2, 0x1.8aab9p+2f}, {31, 0, 0x1.0d2904p-1f}, {5, 10, 0x1.b7d3ecp+0f},
    {18, 6, 0x1.144f4ep+0f}, {18, 10, 0x1.c5efe2p+0f}, {2, 4, 0x1.8a07a2p-1f},
    {3, 8, 0x1.7ea9d6p+1f}, {5, 4, 0x1.471c88p+1f}, {0, 11, 0x1.04dcdcp+0f},
    {10, 3, 0x1.484d38p+2f}, {127, 0, 0x1.dd9612p+0f}, {8, 10, 0x1.41ea9ep-2f},
    {20, 3, 0x1.0a2d76p+0f}, {2, 7, 0x1.1e6fdcp+1f}, {8, 7, 0x1.842dc8p+1f},
    {13, 9, 0x1.1ab0e4p+0f}, {20, 7, 0x1.99a80cp-1f}, {27, 2, 0x1.8p+0f},
    {24, 6, 0x1.333334p-2f}, {-1, 0, -1}, {53, 5, 0x1.8p+2f},
};

TEST(RtTreeRays, TheTreeGivesTheHitsItGaveBeforeAndThePlainWalksRecord)
{
    const TConvertInput in = Room();
    TRtScene searched, walked;
    TRtView view;
    BuildScene(in, searched, view);
    BuildScene(in, walked, view);
    walked.plainWalk = true;
    searched.PrepareForTracing();
    walked.PrepareForTracing();
    const TProgressiveRender camera(searched, view, in.bufferWidth, in.bufferHeight, 0);
    const std::vector<Ray> rays = Rays(camera, view.eye);
    ASSERT_EQ(rays.size(), std::size(Before));
    for (const bool eight : {false, true}) {
        if (!MeetEightBoxes(searched, eight))
            continue;
        SCOPED_TRACE(eight ? "eight boxes a step" : "four boxes a step");
        int hits = 0;
        for (size_t k = 0; k < rays.size(); ++k) {
            const Hit got = Nearest(searched, rays[k]), walk = Nearest(walked, rays[k]);
            const Expected &want = Before[k];
            EXPECT_EQ(got.leaf, want.leaf) << k;
            if (want.leaf < 0)
                continue;
            ++hits;
            EXPECT_EQ(got.face, want.face) << k;
            EXPECT_NEAR(got.distance, want.distance, 1e-6f * want.distance) << k;
            EXPECT_EQ(walk.leaf, got.leaf) << k;
            EXPECT_EQ(std::memcmp(&walk.record, &got.record, sizeof(HitRecord)), 0) << k;
        }
        EXPECT_GT(hits, 60);
    }
}

// Every triangle of in lies in its tree once, two builds lay it out alike, and rays find the
// plain walk's hits (more than hitsAtLeast of 3,000 hit something).
void ExpectTheWalksHits(TConvertInput in, int hitsAtLeast)
{
    // Every corner with a normal and texture coordinates of its own, and a layer on some
    // cabinets, so that the records the tree fills from its copy of the corners and those
    // its meshes fill are both compared with the walk's.
    in.vertexNormals = true;
    for (size_t m = 0; m < in.meshes.size(); ++m) {
        std::vector<TConvertVertex> &vertices = in.meshes[m].vertices;
        for (size_t k = 0; k < vertices.size(); ++k) {
            TConvertVertex &v = vertices[k];
            v.normal = {v.position.y + 0.3f, float(k % 7) - 3.1f, v.position.x - 0.1f * float(m)};
            v.tu = v.position.x * 0.7f + float(k % 5);
            v.tv = v.position.z * 1.3f - v.position.y;
        }
        if (m % 5 == 2)
            in.meshes[m].layers.push_back({QString(), std::vector<std::pair<float, float>>(vertices.size(), {0.5f, 0.5f})});
    }
    TRtScene searched, again, walked;
    TRtView view;
    BuildScene(in, searched, view);
    BuildScene(in, again, view);
    BuildScene(in, walked, view);
    walked.plainWalk = true;
    searched.PrepareForTracing();
    again.PrepareForTracing();
    walked.PrepareForTracing();
    const auto top = [](const TRtScene &s) -> const CMyRectangle & {
        for (const auto &p : s.PrimitiveList.Items())
            if (p->kind == KindContainer)
                return static_cast<const CMyRectangle &>(*p);
        throw std::logic_error("no container");
    };
    const CMyRectangle::TSearchTree &tree = top(searched).tree;
    ASSERT_FALSE(tree.Empty());
    size_t triangles = 0;
    std::vector<std::vector<int>> seen(tree.meshes.size());
    for (size_t m = 0; m < tree.meshes.size(); ++m) {
        triangles += tree.meshes[m]->triangles.size();
        seen[m].assign(tree.meshes[m]->triangles.size(), 0);
    }
    ASSERT_GT(triangles, 40000u);
    ASSERT_EQ(tree.corners.size(), 4 * tree.packets.size());
    for (size_t k = 0; k < tree.packets.size(); ++k)
        for (int lane = 0; lane < 4; ++lane) {
            const auto &p = tree.packets[k];
            if (p.nx[lane] != 0 || p.ny[lane] != 0 || p.nz[lane] != 0)
                ++seen[p.mesh[lane]][size_t(tree.corners[4 * k + size_t(lane)].face)];
        }
    // (A triangle with a corner at NaN has a zero normal, like an unused lane.)
    for (size_t m = 0; m < seen.size(); ++m)
        for (size_t f = 0; f < seen[m].size(); ++f) {
            const Vector3 n = tree.meshes[m]->triangles[f].normal;
            ASSERT_EQ(seen[m][f], n.x != 0 || n.y != 0 || n.z != 0 ? 1 : 0) << m << " " << f;
        }
    const CMyRectangle::TSearchTree &other = top(again).tree;
    ASSERT_EQ(tree.nodes.size(), other.nodes.size());
    ASSERT_EQ(tree.packets.size(), other.packets.size());
    EXPECT_EQ(std::memcmp(tree.nodes.data(), other.nodes.data(), tree.nodes.size() * sizeof(tree.nodes[0])), 0);
    // The triangles' data alike (the mesh numbers are places in the walk, alike too).
    EXPECT_EQ(std::memcmp(tree.packets.data(), other.packets.data(), tree.packets.size() * sizeof(tree.packets[0])), 0);
    EXPECT_EQ(std::memcmp(tree.corners.data(), other.corners.data(), tree.corners.size() * sizeof(tree.corners[0])), 0);

    const TProgressiveRender camera(searched, view, in.bufferWidth, in.bufferHeight, 0);
    const std::vector<Ray> mixed = MixedRays(camera, view.eye, 3000, 23);
    for (const bool eight : {false, true}) {
        if (!MeetEightBoxes(searched, eight))
            continue;
        SCOPED_TRACE(eight ? "eight boxes a step" : "four boxes a step");
        int hits = 0;
        for (int k = 0; k < 3000; ++k) {
            const Ray &ray = mixed[size_t(k)];
            const Hit got = Nearest(searched, ray), want = Nearest(walked, ray);
            ASSERT_EQ(got.leaf, want.leaf) << k;
            if (want.leaf < 0)
                continue;
            ++hits;
            EXPECT_EQ(got.distance, want.distance) << k;
            EXPECT_EQ(std::memcmp(&got.record, &want.record, sizeof(HitRecord)), 0) << k;
        }
        EXPECT_GT(hits, hitsAtLeast);
    }
}

// A room large enough that its tree is built on several threads: every triangle lies in the
// tree once, two builds lay it out alike, and rays find the plain walk's hits; also where some
// cabinets have a corner at NaN (the containers' boxes and rectangles then refuse more rays).
TEST(RtTreeRays, ATreeBuiltOnThreadsHoldsEveryTriangleOnceAndFindsTheWalksHits)
{
    for (const bool nan : {false, true}) {
        SCOPED_TRACE(nan ? "corners at NaN" : "finite corners");
        TConvertInput in = Room(40, 12, 24);
        if (nan)
            for (size_t m = 3; m < in.meshes.size(); m += 9) {
                TConvertVertex &v = in.meshes[m].vertices[m % 17];
                (m % 2 ? v.position.y : v.position.x) = std::nanf("");
            }
        ExpectTheWalksHits(in, nan ? 1000 : 2500);
    }
}

// The tree of a room large enough that its largest ranges keep their order when cut, built on
// eight threads (ranges counted, measured and partitioned in chunks side by side, subtrees on
// threads of their own), is byte for byte the tree one thread builds one range at a time: with
// the cabinets' corners, with small triangles scattered through the room (every box and bin
// boundary moves the cuts), and where some triangles span an axis without end (their centres at
// NaN, where the order of the boxes' minima and maxima matters).
TEST(RtTreeRays, ATreeBuiltOnManyThreadsIsTheTreeOneThreadBuilds)
{
    for (const char *room : {"cabinets", "scattered triangles", "centres at NaN"}) {
        SCOPED_TRACE(room);
        TConvertInput in = Room(40, 12, 24);
        if (room[0] == 'c' && room[1] == 'e')
            for (size_t m = 3; m < in.meshes.size(); m += 7) {
                in.meshes[m].vertices[0].position.z = INFINITY;
                in.meshes[m].vertices[1].position.z = -INFINITY;
            }
        if (room[0] == 's') {
            std::mt19937 random(31);
            std::uniform_real_distribution<float> u(0, 1);
            TConvertMesh soup;
            TConvertGroup &g = soup.groups.emplace_back();
            for (uint32_t k = 0; k < 20000; ++k) {
                // Through the room and beyond its walls, so that the centres' box is not the walls'.
                const Vector3 c{u(random) * 10 - 2.5f, u(random) * 5 - 1, u(random) * 12 - 4};
                for (int v = 0; v < 3; ++v)
                    soup.vertices.push_back({c + 0.05f * Vector3{u(random), u(random), u(random)}, {}, 0, 0});
                g.indices.insert(g.indices.end(), {3 * k, 3 * k + 1, 3 * k + 2});
            }
            in.meshes.push_back(soup);
            in.roots[0].children.push_back({{}, int(in.meshes.size()) - 1});
        }
        TRtScene scene;
        TRtView view;
        BuildScene(in, scene, view);
        scene.PrepareForTracing();
        CMyRectangle *top = nullptr;
        for (const auto &p : scene.PrimitiveList.Items())
            if (p->kind == KindContainer)
                top = static_cast<CMyRectangle *>(p.get());
        ASSERT_NE(top, nullptr);
        const auto bytes = [](const auto &v) {
            return std::string(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(v[0]));
        };
        TTaskPool many(8), one(1);
        BuildSearchTree(*top, false, &many);
        const std::string nodes = bytes(top->tree.nodes), packets = bytes(top->tree.packets), corners = bytes(top->tree.corners);
        BuildSearchTree(*top, false, &one);
        ASSERT_GT(top->tree.packets.size() * 4, 65536u);
        EXPECT_EQ(top->tree.nodes.size() * sizeof(top->tree.nodes[0]), nodes.size());
        EXPECT_TRUE(bytes(top->tree.nodes) == nodes);
        EXPECT_TRUE(bytes(top->tree.packets) == packets);
        EXPECT_TRUE(bytes(top->tree.corners) == corners);
        // And the layout is the one recorded when the build first ran on a single queue (the
        // bytes' FNV-1a hash): a faster build keeps every cut.
        uint64_t hash = 14695981039346656037ull;
        for (const std::string *part : {&nodes, &packets, &corners})
            for (const char c : *part)
                hash = (hash ^ uint8_t(c)) * 1099511628211ull;
        const uint64_t recorded = room[0] == 's' ? 0xb3b769ff3ad63ffeull : room[1] == 'a' ? 0x78e4a7f997ba32a1ull : 0x5f9c8bf868c3e6dcull;
        EXPECT_EQ(hash, recorded) << std::hex << hash;
    }
}

// A tree built over the arrays a larger tree left (the container's own and the build's working
// arrays, kept from build to build) is byte for byte the tree a fresh build makes: every lane of
// every packet and corner record is written, those a leaf leaves unused too.
TEST(RtTreeRays, ATreeBuiltOverALargerTreesArraysIsTheTreeAFreshBuildMakes)
{
    TConvertInput larger = Room(40, 12, 24), smaller = Room(33, 12, 24);
    larger.vertexNormals = smaller.vertexNormals = true;
    TRtScene large, reused, fresh;
    TRtView view;
    BuildScene(larger, large, view);
    BuildScene(smaller, reused, view);
    BuildScene(smaller, fresh, view);
    for (TRtScene *scene : {&large, &reused, &fresh})
        scene->PrepareForTracing();
    const auto top = [](TRtScene &scene) -> CMyRectangle & {
        for (const auto &p : scene.PrimitiveList.Items())
            if (p->kind == KindContainer)
                return static_cast<CMyRectangle &>(*p);
        throw std::logic_error("no container");
    };
    CMyRectangle &over = top(reused);
    TSearchTreeScratch kept;
    BuildSearchTree(top(large), false, &large.buildThreads, &kept);
    ASSERT_GT(top(large).tree.packets.size(), top(fresh).tree.packets.size());
    over.tree = std::move(top(large).tree);
    BuildSearchTree(over, false, &reused.buildThreads, &kept);
    const auto bytes = [](const auto &v) {
        return std::string(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(v[0]));
    };
    const CMyRectangle::TSearchTree &made = over.tree, &expected = top(fresh).tree;
    ASSERT_EQ(made.packets.size(), expected.packets.size());
    EXPECT_TRUE(bytes(made.nodes) == bytes(expected.nodes));
    EXPECT_TRUE(bytes(made.packets) == bytes(expected.packets));
    EXPECT_TRUE(bytes(made.corners) == bytes(expected.corners));
}

// Meshes that refuse rays hitting them (their boxes and pixel rectangles cut to a corner, as
// rounding may leave a hit just outside them): the tree passes such a hit over as the walk does,
// for the next one behind, whichever mesh it meets first.
TEST(RtTreeRays, AHitOnAMeshThatRefusesTheRayGoesToTheNextHitAsInTheWalk)
{
    const TConvertInput in = Room();
    TRtScene searched, walked, whole;
    TRtView view;
    BuildScene(in, searched, view);
    BuildScene(in, walked, view);
    BuildScene(in, whole, view);
    walked.plainWalk = true;
    searched.PrepareForTracing();
    walked.PrepareForTracing();
    whole.PrepareForTracing();
    const auto meshes = [](const TRtScene &s) {
        std::vector<const Primitive *> leaves;
        for (const auto &p : s.PrimitiveList.Items())
            if (p->kind == KindContainer)
                Leaves(static_cast<const CMyRectangle &>(*p), leaves);
        return leaves;
    };
    // Every third mesh keeps the lower third of its box and of its rectangle.
    const auto cut = [](PolyMesh &m) {
        m.boxMax = m.boxMin + (1 / 3.0f) * (m.boxMax - m.boxMin);
        m.screenRect.maxX = m.screenRect.minX + (m.screenRect.maxX - m.screenRect.minX) / 3;
        m.screenRect.maxY = m.screenRect.minY + (m.screenRect.maxY - m.screenRect.minY) / 3;
    };
    const std::vector<const Primitive *> searchedMeshes = meshes(searched), walkedMeshes = meshes(walked);
    ASSERT_EQ(searchedMeshes.size(), walkedMeshes.size());
    for (size_t m = 0; m < walkedMeshes.size(); m += 3) {
        ASSERT_EQ(walkedMeshes[m]->kind, KindPolyMesh);
        cut(const_cast<PolyMesh &>(static_cast<const PolyMesh &>(*walkedMeshes[m])));
        cut(const_cast<PolyMesh &>(static_cast<const PolyMesh &>(*searchedMeshes[m])));
    }
    for (const auto &p : searched.PrimitiveList.Items()) {
        if (p->kind != KindContainer)
            continue;
        CMyRectangle::TSearchTree &tree = static_cast<CMyRectangle &>(*p).tree;
        ASSERT_FALSE(tree.Empty());
        for (size_t m = 0; m < tree.meshes.size(); ++m) {
            tree.meshBounds[m].boxMax = tree.meshes[m]->boxMax;
            tree.meshBounds[m].screenRect = tree.meshes[m]->screenRect;
        }
    }
    const TProgressiveRender camera(searched, view, in.bufferWidth, in.bufferHeight, 0);
    const std::vector<Ray> mixed = MixedRays(camera, view.eye, 2000, 29);
    for (const bool eight : {false, true}) {
        if (!MeetEightBoxes(searched, eight))
            continue;
        SCOPED_TRACE(eight ? "eight boxes a step" : "four boxes a step");
        int passedOver = 0;
        for (size_t k = 0; k < mixed.size(); ++k) {
            const Ray &ray = mixed[k];
            const Hit got = Nearest(searched, ray), want = Nearest(walked, ray);
            passedOver += Nearest(whole, ray).leaf != want.leaf;
            ASSERT_EQ(got.leaf, want.leaf) << k;
            if (want.leaf < 0)
                continue;
            EXPECT_EQ(got.distance, want.distance) << k;
            EXPECT_EQ(std::memcmp(&got.record, &want.record, sizeof(HitRecord)), 0) << k;
        }
        // The cut meshes did refuse hits, camera rays' and others'.
        EXPECT_GT(passedOver, 100);
    }
}

}  // namespace rt_tree_rays_test
