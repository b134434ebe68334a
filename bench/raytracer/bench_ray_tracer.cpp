// The ray tracer over a generated room of about 200,000 triangles (walls, 300 cabinets, four
// lamps): building the scene, closest-hit rays per second (camera rays at 1280 x 720 and random
// secondary kRays), the first progressive picture and the whole picture; beside Embree's build
// and closest-hit queries on the same triangles where Embree is installed.
#include "raytracer/RtContainer.h"
#include "raytracer/RtConvert.h"
#include "raytracer/RtPreview.h"
#include "raytracer/RtRender.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <thread>

#ifdef NK3D_WITH_EMBREE
#include <embree3/rtcore.h>
#endif

namespace {

// A box of n x n quads per face, of size s at p.
void AddBox(TConvertMesh &m, Vector3 p, Vector3 s, int n)
{
    TConvertGroup &g = m.groups.empty() ? m.groups.emplace_back() : m.groups[0];
    g.diffuse = {0.8f, 0.7f, 0.5f};
    g.absorption = {1, 1, 1};
    auto face = [&](Vector3 o, Vector3 a, Vector3 b, Vector3 normal) {
        const auto base = uint16_t(m.vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                m.vertices.push_back({o + (float(i) / float(n)) * a + (float(j) / float(n)) * b, normal,
                                      float(i) / float(n), float(j) / float(n)});
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const auto v = uint16_t(base + j * (n + 1) + i);
                g.indices.insert(g.indices.end(), {v, uint16_t(v + n + 1), uint16_t(v + 1), uint16_t(v + 1),
                                                   uint16_t(v + n + 1), uint16_t(v + n + 2)});
            }
    };
    const Vector3 x{s.x, 0, 0}, y{0, s.y, 0}, z{0, 0, s.z};
    face(p, y, x, {0, 0, -1});
    face(p + z, x, y, {0, 0, 1});
    face(p, z, y, {-1, 0, 0});
    face(p + x, y, z, {1, 0, 0});
    face(p, x, z, {0, -1, 0});
    face(p + y, z, x, {0, 1, 0});
}

TConvertInput Room(int width, int height)
{
    TConvertInput in;
    in.camera.eye = {5, 1.6f, -1};
    in.camera.target = {5, 1.2f, 4};
    in.camera.up = {0, 1, 0};
    in.camera.fov = 1.0f;
    in.bufferWidth = width;
    in.bufferHeight = height;
    TConvertNode root;
    // Walls, floor and ceiling: one box seen from inside.
    // AddBox's faces are front faces from inside (the tracer's front: edge1 x edge2 towards the eye).
    TConvertMesh walls;
    AddBox(walls, {-0.5f, 0, -2}, {11, 3, 13}, 40);
    for (auto &v : walls.vertices)
        v.normal = -1 * v.normal;
    in.meshes.push_back(walls);
    root.children.push_back({{}, 0});
    for (int c = 0; c < 300; ++c) {
        TConvertMesh cab;
        AddBox(cab, {float(c % 20) * 0.5f, 0, float(c / 20) * 0.7f}, {0.4f, 0.8f, 0.5f}, 7);
        for (auto &g : cab.groups)
            for (size_t k = 0; k + 2 < g.indices.size(); k += 3)
                std::swap(g.indices[k + 1], g.indices[k + 2]);
        in.meshes.push_back(cab);
        TConvertNode node;
        node.mesh = int(in.meshes.size()) - 1;
        root.children.push_back(node);
    }
    in.roots = {root};
    for (int l = 0; l < 4; ++l) {
        TConvertLight lamp;
        lamp.position = {1.5f + 2.5f * float(l), 2.8f, 4};
        lamp.ambient = {1, 1, 1};
        lamp.castsShadows = true;
        in.lights.push_back(lamp);
    }
    return in;
}

int Triangles(const TConvertInput &in)
{
    int n = 0;
    for (const auto &m : in.meshes)
        for (const auto &g : m.groups)
            n += int(g.indices.size() / 3);
    return n;
}

const TConvertInput &TheRoom()
{
    static const TConvertInput room = Room(1280, 720);
    return room;
}

void BM_BuildScene(benchmark::State &state)
{
    for (auto _ : state) {
        TRtScene scene;
        TRtView view;
        BuildScene(TheRoom(), scene, view);
        scene.PrepareForTracing();
        benchmark::DoNotOptimize(scene.PrimitiveList.Items().size());
    }
    state.counters["triangles"] = Triangles(TheRoom());
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// The search tree alone, over the meshes the conversion made (Embree's build starts from its
// triangle arrays as well), on every core: on threads started for each build (state.range(0) ==
// 0) or on the scene's threads, kept from its first build (1; Embree's device, made before its
// builds, keeps its threads likewise); or on one thread (2).
void BM_BuildSearchTree(benchmark::State &state)
{
    TRtScene scene;
    TRtView view;
    BuildScene(TheRoom(), scene, view);
    scene.PrepareForTracing();
    TTaskPool oneThread(1);
    TTaskPool *threads = state.range(0) == 1 ? &scene.buildThreads : state.range(0) == 2 ? &oneThread : nullptr;
    for (auto _ : state)
        for (const auto &p : scene.PrimitiveList.Items())
            if (p->kind == KindContainer)
                BuildSearchTree(static_cast<CMyRectangle &>(*p), false, threads);
    size_t nodes = 0, packets = 0;
    for (const auto &p : scene.PrimitiveList.Items())
        if (p->kind == KindContainer) {
            nodes += static_cast<CMyRectangle &>(*p).tree.nodes.size();
            packets += static_cast<CMyRectangle &>(*p).tree.packets.size();
        }
    state.counters["nodes"] = double(nodes);
    state.counters["packets"] = double(packets);
}
BENCHMARK(BM_BuildSearchTree)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kRays = 1280 * 720;

int ThreadCount(int64_t wanted)
{
    return wanted > 0 ? int(wanted) : int(std::max(1u, std::thread::hardware_concurrency()));
}

// Random rays from points inside the room.
std::vector<std::pair<Vector3, Vector3>> RandomRays(int count)
{
    std::vector<std::pair<Vector3, Vector3>> rays(static_cast<size_t>(count));
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> u(0, 1);
    for (auto &r : rays)
        r = {{u(gen) * 10, u(gen) * 3, u(gen) * 12 - 2}, Normalized({u(gen) - 0.5f, u(gen) - 0.5f, u(gen) - 0.5f})};
    return rays;
}

template <class F> void OnThreads(int threads, F &work)
{
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(std::ref(work));
    work();
    for (auto &t : pool)
        t.join();
}

// Nearest hit over the list as the kernel searches it.
float Nearest(const TRtScene &scene, TTraceState &ts, Vector3 o, Vector3 d)
{
    float best = -1;
    for (const auto &p : scene.PrimitiveList.Items()) {
        if (p->kind != KindContainer)
            continue;
        ts.BestHitDistance = -1;
        const float t = static_cast<CMyRectangle &>(*p).Search(d, o, ts);
        if (t >= 0 && (best < 0 || t < best))
            best = t;
    }
    return best;
}

// Camera rays (state.range(0) == 1) or random rays from points inside the room, on
// state.range(1) threads (0: every core).
void BM_ClosestHit(benchmark::State &state)
{
    TRtScene scene;
    TRtView view;
    BuildScene(TheRoom(), scene, view);
    scene.PrepareForTracing();
    TProgressiveRender camera(scene, view, 1280, 720, 0);
    const bool primary = state.range(0) == 1;
    const int threads = ThreadCount(state.range(1));
    const std::vector<std::pair<Vector3, Vector3>> random = RandomRays(primary ? 0 : kRays);
    std::atomic<long> hits{0};
    std::atomic<double> reach{0};
    for (auto _ : state) {
        std::atomic<int> next{0};
        auto work = [&] {
            TTraceState ts;
            long h = 0;
            double r = 0;
            for (;;) {
                const int begin = next.fetch_add(1280);
                if (begin >= kRays)
                    break;
                for (int i = begin; i < begin + 1280; ++i) {
                    float t;
                    if (primary) {
                        ts.PrimaryRay = true;
                        ts.CurrentColumn = i % 1280;
                        ts.CurrentRow = i / 1280;
                        t = Nearest(scene, ts, view.eye, camera.PixelDirection(i % 1280, i / 1280));
                    } else {
                        ts.PrimaryRay = false;
                        t = Nearest(scene, ts, random[size_t(i)].first, random[size_t(i)].second);
                    }
                    h += t >= 0;
                    r += t >= 0 ? double(t) : 0.0;
                }
            }
            hits += h;
            reach.fetch_add(r);
        };
        OnThreads(threads, work);
    }
    state.counters["rays/s"] = benchmark::Counter(double(kRays), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hit share"] = double(hits) / double(kRays) / double(state.iterations());
    // The mean distance to the hit: opaque triangles are hit from the front only, so a ray that
    // starts inside a cabinet goes on through its sides (Embree's stops at the first side).
    state.counters["mean distance"] = reach.load() / double(std::max(1L, hits.load()));
}
BENCHMARK(BM_ClosestHit)->Args({1, 1})->Args({1, 0})->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// From the start (conversion included) to the end of the first pass of steps of at most 10
// pixels, and to the whole picture, with shadows and depth 2 on state.range(1) threads (0: every
// core). The scene's end, after the picture, is not timed.
void BM_ProgressiveRender(benchmark::State &state)
{
    const bool whole = state.range(0) == 1;
    const int threads = ThreadCount(state.range(1));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto end = start;
        TRtScene scene;
        TRtView view;
        BuildScene(TheRoom(), scene, view);
        TProgressiveRender render(scene, view, 1280, 720, 2);
        std::atomic<bool> stop{false};
        render.Run(threads, stop, 0, {}, [&](int sx, int sy) {
            if (!whole && sx <= 10 && sy <= 10) {
                end = std::chrono::steady_clock::now();
                stop = true;
            }
        });
        if (whole)
            end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        benchmark::DoNotOptimize(render.traced.load());
    }
}
BENCHMARK(BM_ProgressiveRender)->Args({0, 2})->Args({1, 2})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The material editor's ball on its ground under its sky, 128 x 128 on one core (goal: 20 ms).
void BM_MaterialPreview(benchmark::State &state)
{
    Material m;
    m.diffuse = {0.8f, 0.3f, 0.2f};
    m.specular = {0.5f, 0.5f, 0.5f};
    m.glossiness = 30;
    m.mirrored = 0.2f;
    const QImage land = PreviewLandPicture(), sky = PreviewSkyPicture();
    const TKernelSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderPreview(m, true, land, sky, settings).constBits());
}
BENCHMARK(BM_MaterialPreview)->Unit(benchmark::kMillisecond);

#ifdef NK3D_WITH_EMBREE
struct EmbreeRoom {
    RTCDevice device;
    RTCScene scene = nullptr;
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    // On every core, or on one thread.
    explicit EmbreeRoom(bool oneThread = false) : device(rtcNewDevice(oneThread ? "threads=1" : nullptr))
    {
        const TConvertInput &in = TheRoom();
        for (const auto &m : in.meshes) {
            const auto base = uint32_t(vertices.size());
            for (const auto &v : m.vertices)
                vertices.push_back(m.world.Point(v.position));
            for (const auto &g : m.groups)
                for (uint16_t i : g.indices)
                    indices.push_back(base + i);
        }
    }
    ~EmbreeRoom()
    {
        if (scene)
            rtcReleaseScene(scene);
        rtcReleaseDevice(device);
    }
    void Build()
    {
        if (scene)
            rtcReleaseScene(scene);
        scene = rtcNewScene(device);
        RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        rtcSetSharedGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, vertices.data(), 0,
                                   sizeof(Vector3), vertices.size());
        rtcSetSharedGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, indices.data(), 0,
                                   3 * sizeof(uint32_t), indices.size() / 3);
        rtcCommitGeometry(geom);
        rtcAttachGeometry(scene, geom);
        rtcReleaseGeometry(geom);
        rtcCommitScene(scene);
    }
};

// On every core (state.range(0) == 0) or on one thread (1).
void BM_EmbreeBuild(benchmark::State &state)
{
    EmbreeRoom room(state.range(0) == 1);
    for (auto _ : state)
        room.Build();
}
BENCHMARK(BM_EmbreeBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmbreeClosestHit(benchmark::State &state)
{
    EmbreeRoom room;
    room.Build();
    TRtScene scene;
    TRtView view;
    BuildScene(TheRoom(), scene, view);
    TProgressiveRender camera(scene, view, 1280, 720, 0);
    const bool primary = state.range(0) == 1;
    const int threads = ThreadCount(state.range(1));
    const std::vector<std::pair<Vector3, Vector3>> random = RandomRays(primary ? 0 : kRays);
    std::atomic<double> reach{0};
    std::atomic<long> hits{0};
    for (auto _ : state) {
        std::atomic<int> next{0};
        auto work = [&] {
            double r = 0;
            long h = 0;
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            for (;;) {
                const int begin = next.fetch_add(1280);
                if (begin >= kRays)
                    break;
                for (int i = begin; i < begin + 1280; ++i) {
                    Vector3 o = view.eye, d;
                    if (primary) {
                        d = camera.PixelDirection(i % 1280, i / 1280);
                    } else {
                        o = random[size_t(i)].first;
                        d = random[size_t(i)].second;
                    }
                    RTCRayHit rh{};
                    rh.ray.org_x = o.x;
                    rh.ray.org_y = o.y;
                    rh.ray.org_z = o.z;
                    rh.ray.dir_x = d.x;
                    rh.ray.dir_y = d.y;
                    rh.ray.dir_z = d.z;
                    rh.ray.tnear = 0.0001f;
                    rh.ray.tfar = 3.4e38f;
                    rh.ray.mask = 0xffffffffu;
                    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                    rtcIntersect1(room.scene, &context, &rh);
                    if (rh.hit.geomID != RTC_INVALID_GEOMETRY_ID) {
                        ++h;
                        r += double(rh.ray.tfar);
                    }
                }
            }
            reach.fetch_add(r);
            hits += h;
        };
        OnThreads(threads, work);
    }
    state.counters["rays/s"] = benchmark::Counter(double(kRays), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["mean distance"] = reach.load() / double(std::max(1L, hits.load()));
}
BENCHMARK(BM_EmbreeClosestHit)->Args({1, 1})->Args({1, 0})->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
