// The ray tracer over a generated room of about 200,000 triangles (walls, 300 cabinets, four
// lamps): building the scene, closest-hit rays per second (camera rays at 1280 x 720 and random
// secondary kRays), the first progressive picture and the whole picture; beside Embree's build
// and closest-hit queries on the same triangles where Embree is installed, on as many threads.
//
// The hit rule is the render's: an opaque triangle is hit from its front only (edge1 x edge2
// towards the ray's origin), so that a camera outside the room sees in through the walls' backs
// and a ray that starts inside a cabinet goes on through its sides. Embree hits both sides; its
// filter refuses the back-side hits, so both find the same nearest hits (checked before timing).
#include "Goal.h"
#include "InTurns.h"
#include "TimeKeeper.h"

#include "raytracer/RtContainer.h"
#include "raytracer/RtConvert.h"
#include "raytracer/RtPreview.h"
#include "raytracer/RtRender.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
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

// The processors this process may run on (fewer than the machine's under taskset): both sides
// take as many threads.
int Cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1u, std::thread::hardware_concurrency()));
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
// triangle arrays as well), on every core: on threads and working arrays made for each build
// (state.range(0) == 0) or on threads and arrays kept from the first build (1; the scene keeps
// its threads so, a builder that makes a tree each render may keep the arrays, and Embree's
// device is made before its builds); or on one thread (2), with the arrays kept.
void BM_BuildSearchTree(benchmark::State &state)
{
    TRtScene scene;
    TRtView view;
    BuildScene(TheRoom(), scene, view);
    scene.PrepareForTracing();
    TTaskPool kept{unsigned(Cores())}, oneThread{1};
    TSearchTreeScratch keptArrays;
    for (auto _ : state) {
        std::optional<TTaskPool> started;
        TTaskPool &threads = state.range(0) == 1 ? kept : state.range(0) == 2 ? oneThread : started.emplace(static_cast<unsigned>(Cores()));
        std::optional<TSearchTreeScratch> made;
        TSearchTreeScratch &arrays = state.range(0) == 0 ? made.emplace() : keptArrays;
        for (const auto &p : scene.PrimitiveList.Items())
            if (p->kind == KindContainer)
                BuildSearchTree(static_cast<CMyRectangle &>(*p), false, &threads, &arrays);
    }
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
    return wanted > 0 ? int(wanted) : Cores();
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

// The rays of a run: camera rays (through each pixel's centre) or random rays from points
// inside the room, ray i of the run as (origin, direction, pixel).
struct TRays {
    Vector3 eye;
    const TProgressiveRender *camera = nullptr;
    std::vector<std::pair<Vector3, Vector3>> random;
    bool primary() const { return random.empty(); }
};

// Every ray of the run once on threads threads, rows of 1280 handed out as they are taken; each
// thread traces with a tracer of its own, made by makeTracer: t = trace(origin, direction,
// column, row), -1 for a miss. Answers the hits and the sum of their distances.
template <class F> std::pair<long, double> TraceAll(const TRays &rays, int threads, F makeTracer)
{
    std::atomic<int> next{0};
    std::atomic<long> hits{0};
    std::atomic<double> reach{0};
    auto work = [&] {
        auto trace = makeTracer();
        long h = 0;
        double r = 0;
        for (;;) {
            const int begin = next.fetch_add(1280);
            if (begin >= kRays)
                break;
            for (int i = begin; i < begin + 1280; ++i) {
                const int column = i % 1280, row = i / 1280;
                const float t = rays.primary() ? trace(rays.eye, rays.camera->PixelDirection(column, row), column, row)
                                               : trace(rays.random[size_t(i)].first, rays.random[size_t(i)].second, -1, -1);
                h += t >= 0;
                r += t >= 0 ? double(t) : 0.0;
            }
        }
        hits += h;
        reach.fetch_add(r);
    };
    OnThreads(threads, work);
    return {hits.load(), reach.load()};
}

// Our tracer's: a camera ray is refused by the pixel rectangles, any other by the boxes.
auto OurTracer(const TRtScene &scene)
{
    return [&scene] {
        return [&scene, ts = TTraceState()](Vector3 o, Vector3 d, int column, int row) mutable {
            ts.PrimaryRay = column >= 0;
            ts.CurrentColumn = column;
            ts.CurrentRow = row;
            return Nearest(scene, ts, o, d);
        };
    };
}

// Rays per second, the hit share and the mean distance to the hit (the same on both sides).
template <class F> void TimeRays(benchmark::State &state, const TRays &rays, F makeTracer)
{
    const int threads = ThreadCount(state.range(1));
    long hits = 0;
    double reach = 0;
    for (auto _ : state) {
        const auto [h, r] = TraceAll(rays, threads, makeTracer);
        hits += h;
        reach += r;
    }
    state.counters["rays/s"] = benchmark::Counter(double(kRays), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hit share"] = double(hits) / double(kRays) / double(state.iterations());
    state.counters["mean distance"] = reach / double(std::max(1L, hits));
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
    const TRays rays{view.eye, &camera, state.range(0) == 1 ? std::vector<std::pair<Vector3, Vector3>>{} : RandomRays(kRays)};
    TimeRays(state, rays, OurTracer(scene));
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
// The render's hit rule in Embree's terms: a hit on an opaque triangle's back is refused, and
// the ray goes on. Embree's geometry normal is (v1 - v0) x (v2 - v0), the tracer's front.
void FrontOnly(const RTCFilterFunctionNArguments *args)
{
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] == 0)
            continue;
        const float dn = RTCHitN_Ng_x(args->hit, args->N, i) * RTCRayN_dir_x(args->ray, args->N, i) +
                         RTCHitN_Ng_y(args->hit, args->N, i) * RTCRayN_dir_y(args->ray, args->N, i) +
                         RTCHitN_Ng_z(args->hit, args->N, i) * RTCRayN_dir_z(args->ray, args->N, i);
        if (!(dn < 0))
            args->valid[i] = 0;
    }
}

struct EmbreeRoom {
    RTCDevice device;
    RTCScene scene = nullptr;
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    // On as many threads as the tracer (every core), or on one thread.
    explicit EmbreeRoom(bool oneThread = false)
        : device(rtcNewDevice(("threads=" + std::to_string(oneThread ? 1 : Cores())).c_str()))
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
        rtcSetGeometryIntersectFilterFunction(geom, FrontOnly);
        rtcCommitGeometry(geom);
        rtcAttachGeometry(scene, geom);
        rtcReleaseGeometry(geom);
        rtcCommitScene(scene);
    }
    // The nearest hit's distance, -1 for none.
    float Nearest(RTCIntersectContext &context, Vector3 o, Vector3 d) const
    {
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
        rtcIntersect1(scene, &context, &rh);
        return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID ? rh.ray.tfar : -1.0f;
    }
};

void BM_EmbreeBuild(benchmark::State &state)
{
    EmbreeRoom room(state.range(0) == 1);
    for (auto _ : state)
        room.Build();
}
BENCHMARK(BM_EmbreeBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Embree's tracer: every ray alike.
auto EmbreeTracer(const EmbreeRoom &room)
{
    return [&room] {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        return [&room, context](Vector3 o, Vector3 d, int, int) mutable { return room.Nearest(context, o, d); };
    };
}

void BM_EmbreeClosestHit(benchmark::State &state)
{
    EmbreeRoom room;
    room.Build();
    TRtScene scene;
    TRtView view;
    BuildScene(TheRoom(), scene, view);
    TProgressiveRender camera(scene, view, 1280, 720, 0);
    const TRays rays{view.eye, &camera, state.range(0) == 1 ? std::vector<std::pair<Vector3, Vector3>>{} : RandomRays(kRays)};
    TimeRays(state, rays, EmbreeTracer(room));
}
BENCHMARK(BM_EmbreeClosestHit)->Args({1, 1})->Args({1, 0})->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// Whether both sides find the same nearest hits: the distances of every random ray compared
// (within rounding). Answers true without Embree.
bool SameHits()
{
#ifdef NK3D_WITH_EMBREE
    TRtScene scene;
    TRtView view;
    BuildScene(TheRoom(), scene, view);
    scene.PrepareForTracing();
    EmbreeRoom room;
    room.Build();
    const std::vector<std::pair<Vector3, Vector3>> rays = RandomRays(kRays);
    auto ours = OurTracer(scene)();
    auto theirs = EmbreeTracer(room)();
    long differ = 0;
    for (const auto &[o, d] : rays) {
        const float a = ours(o, d, -1, -1), b = theirs(o, d, -1, -1);
        if ((a < 0) != (b < 0) || std::fabs(a - b) > 1e-4f * std::max(1.0f, a))
            ++differ;
    }
    // A ray that grazes an edge may meet either triangle beside it; a few in a million.
    const bool same = differ <= kRays / 10000;
    std::printf("nearest hits of %d random rays: %ld differ from Embree's %s\n\n", kRays, differ, same ? "ok" : "HIT RULES DIFFER");
    return same;
#else
    return true;
#endif
}

void PrintGoals(const TTimeKeeper &k)
{
    std::printf("\n");
#ifdef NK3D_WITH_EMBREE
    // Not a number (so a goal missed) where either side did not run.
    const auto ratio = [&k](const char *ours, const char *theirs) {
        const double a = k.Time(ours), b = k.Time(theirs);
        return a > 0 && b > 0 ? a / b : std::nan("");
    };
    const std::string cores = std::to_string(Cores());
    PrintGoal("search tree build / Embree's on " + cores + " cores", ratio("BM_BuildSearchTree/1", "BM_EmbreeBuild/0"),
              TGoalRelation::AtMost, 2);
    PrintGoal("search tree build / Embree's on 1 core", ratio("BM_BuildSearchTree/2", "BM_EmbreeBuild/1"), TGoalRelation::AtMost, 2);
    // Times per run of as many rays: their ratio inverted is the ratio of rays per second.
    PrintGoal("random rays per second / Embree's on " + cores + " cores", 1 / ratio("BM_ClosestHit/0/0", "BM_EmbreeClosestHit/0/0"),
              TGoalRelation::AtLeast, 0.5);
    PrintGoal("random rays per second / Embree's on 1 core", 1 / ratio("BM_ClosestHit/0/1", "BM_EmbreeClosestHit/0/1"),
              TGoalRelation::AtLeast, 0.5);
    std::printf("camera rays per second / Embree's: %.2f on %s cores, %.2f on 1 core (no goal)\n",
                1 / ratio("BM_ClosestHit/1/0", "BM_EmbreeClosestHit/1/0"), cores.c_str(),
                1 / ratio("BM_ClosestHit/1/1", "BM_EmbreeClosestHit/1/1"));
#endif
    const double preview = k.Time("BM_MaterialPreview");
    PrintGoal("material preview, 128 x 128 on 1 core", preview > 0 ? preview : std::nan(""), TGoalRelation::AtMost, 20, " ms");
}

}  // namespace

int main(int argc, char **argv)
{
    const bool sameHits = SameHits();
    TTimeKeeper reporter(PrintGoals);
    RunInTurns(argc, argv, reporter, 5);
    return sameHits ? 0 : 1;
}
