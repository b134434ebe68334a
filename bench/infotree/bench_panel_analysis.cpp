// Panel analysis of 1,000 generated panels (12 to 128 triangles, about 60,000 in all) in 50
// cabinets, and one joint analysis over the cabinets, beside a plain pass over the same meshes
// (every face normal; with a uniform grid, the vertex pairs closer than 0.0001 and the panel
// pairs within 0.02). Goal: the analysis within 10 times the plain pass and under 100 ms.
#include "BoardMeshes.h"

#include "infotree/InfoJoint.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "framework/Serialization/MemoryImage.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include "../include/FreedMemory.h"
#include "../include/Goal.h"
#include "../include/MemcpyAnchor.h"
#include "../include/TimeKeeper.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <cmath>
#include <unordered_map>

namespace {
constexpr float T = 0.018f;
// The last run's best analysis and plain pass, for the goals printed once the run is over.
double gAnalysisMs = 0, gPlainMs = 0;

// A cap drawn in x-y turned to lie flat (y up), then moved.
shkaf Flat(const TCap &cap, float dx, float dy, float dz, float depth)
{
    shkaf s = Extrude(cap, T);
    for (ObjVertex &v : s.parts[0].vertices) {
        const float y = v.y, z = v.z;
        v.x += dx;
        v.y = z + dy;
        v.z = depth - y + dz;
    }
    return s;
}

shkaf Upright(float height, float depth, float dx, float dz)
{
    shkaf s = Extrude(RectCap(T, height), depth);
    for (ObjVertex &v : s.parts[0].vertices) {
        v.x += dx;
        v.z += dz;
    }
    return s;
}

struct Scene {
    CFurnitureTree tree;
    std::vector<CFurnitureNode *> cabinets;
    std::size_t triangles = 0;
    Scene()
    {
        InfoFurniture::EnableInfoTrees();
        InfoAnalysis::ConnectPanelAnalysis(*InfoFurniture::CreateInfoTree(&tree));
        int panel = 0;
        for (int c = 0; c < 50; ++c) {
            const float x = 2.0f * c;
            std::vector<CFurnitureNode *> parts;
            const auto add = [&](shkaf object) {
                for (const Obj &p : object.parts) triangles += p.faces.size();
                CDataNode *leaf = tree.AddData(new CFurnitureBrush(std::move(object)));
                InfoFurniture::AnalyseInfoNode(&tree, leaf->GetKey());
                parts.push_back(leaf);
                ++panel;
            };
            add(Upright(2.0f, 0.4f, x, 0));
            add(Upright(2.0f, 0.4f, x + 0.6f - T, 0));
            for (int s = 0; s < 18; ++s) {
                // Shelves between the sides: boxes and rounded boards of 16 to 128 triangles.
                const int segments = (panel * 7) % 9 - 1;
                const TCap cap = segments < 0 ? RectCap(0.6f - 2 * T, 0.4f) : RoundedCap(0.6f - 2 * T, 0.4f, 0.03f, segments);
                add(Flat(cap, x + T, 0.1f * s + 0.05f, 0, 0.4f));
            }
            tree.DeselectAll();
            for (CFurnitureNode *p : parts) tree.Select(p);
            cabinets.push_back(tree.Group());
            tree.DeselectAll();
        }
        tree.ApplyAllMatrices();
    }
    TInfoFurnitureTree *Info() { return InfoFurniture::FindInfoTree(&tree); }
    std::vector<TInfoFurnitureNode *> Leaves()
    {
        std::vector<TInfoFurnitureNode *> out;
        for (TInfoFurnitureNode *n : Info()->GetNodes())
            if (!n->IsGroup()) out.push_back(n);
        return out;
    }
};

Scene &TheScene()
{
    static Scene scene;
    return scene;
}

double AnalyseAll(Scene &scene)
{
    const auto start = std::chrono::steady_clock::now();
    for (TInfoFurnitureNode *leaf : scene.Leaves()) leaf->Analyse(false);
    std::vector<TInfoFurnitureNode *> cabinets;
    for (CFurnitureNode *c : scene.cabinets) cabinets.push_back(GetInfoNode(c));
    InfoJoints::AnalyseJoints(cabinets);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Key {
    int64_t x, y, z;
    bool operator==(const Key &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct KeyHash {
    std::size_t operator()(const Key &k) const
    {
        return std::hash<int64_t>()(k.x * 73856093 ^ k.y * 19349663 ^ k.z * 83492791);
    }
};

double PlainPass(Scene &scene, std::size_t &found)
{
    const auto start = std::chrono::steady_clock::now();
    found = 0;
    std::vector<std::array<float, 6>> boxes;
    for (TInfoFurnitureNode *leaf : scene.Leaves()) {
        const Obj &mesh = leaf->GetEngineNode()->GetData()->pData->parts[0];
        for (const ObjFace &f : mesh.faces) {
            const ObjVertex &a = mesh.vertices[f.a], &b = mesh.vertices[f.b], &c = mesh.vertices[f.c];
            const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            found += std::sqrt(nx * nx + ny * ny + nz * nz) > 0;
        }
        // Coinciding vertices through a grid of 0.0001 cells.
        std::unordered_map<Key, std::vector<int>, KeyHash> grid;
        const auto cell = [](float v) { return static_cast<int64_t>(std::floor(v / 0.0001f)); };
        std::array<float, 6> box{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
        for (int i = 0; i < mesh.VertexCount(); ++i) {
            const ObjVertex &v = mesh.vertices[static_cast<std::size_t>(i)];
            const Key k{cell(v.x), cell(v.y), cell(v.z)};
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        auto it = grid.find({k.x + dx, k.y + dy, k.z + dz});
                        if (it == grid.end()) continue;
                        for (int j : it->second) {
                            const ObjVertex &w = mesh.vertices[static_cast<std::size_t>(j)];
                            const float d2 = (v.x - w.x) * (v.x - w.x) + (v.y - w.y) * (v.y - w.y) + (v.z - w.z) * (v.z - w.z);
                            found += d2 < 1e-8f;
                        }
                    }
            grid[k].push_back(i);
            box = {std::min(box[0], v.x), std::min(box[1], v.y), std::min(box[2], v.z),
                   std::max(box[3], v.x), std::max(box[4], v.y), std::max(box[5], v.z)};
        }
        boxes.push_back(box);
    }
    // Panel pairs within 0.02 through a grid of 0.5 cells over the box corners.
    std::unordered_map<Key, std::vector<int>, KeyHash> cells;
    const auto cell = [](float v) { return static_cast<int64_t>(std::floor(v / 0.5f)); };
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
        const auto &b = boxes[static_cast<std::size_t>(i)];
        std::vector<int> near;
        for (int64_t x = cell(b[0] - 0.02f); x <= cell(b[3] + 0.02f); ++x)
            for (int64_t y = cell(b[1] - 0.02f); y <= cell(b[4] + 0.02f); ++y)
                for (int64_t z = cell(b[2] - 0.02f); z <= cell(b[5] + 0.02f); ++z) {
                    auto it = cells.find({x, y, z});
                    if (it != cells.end()) near.insert(near.end(), it->second.begin(), it->second.end());
                }
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (int j : near) {
            const auto &o = boxes[static_cast<std::size_t>(j)];
            found += b[0] - 0.02f <= o[3] && o[0] <= b[3] + 0.02f && b[1] - 0.02f <= o[4] && o[1] <= b[4] + 0.02f &&
                     b[2] - 0.02f <= o[5] && o[2] <= b[5] + 0.02f;
        }
        for (int64_t x = cell(b[0]); x <= cell(b[3]); ++x)
            for (int64_t y = cell(b[1]); y <= cell(b[4]); ++y)
                for (int64_t z = cell(b[2]); z <= cell(b[5]); ++z) cells[{x, y, z}].push_back(i);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_AnalyseCabinets(benchmark::State &state)
{
    Scene &scene = TheScene();
    // The best of the iterations on each side: on a shared machine a pass that another
    // process interrupts says nothing about either.
    double analysis = 1e300, plain = 1e300;
    std::size_t found = 0;
    for (auto _ : state) {
        analysis = std::min(analysis, AnalyseAll(scene));
        plain = std::min(plain, PlainPass(scene, found));
        benchmark::DoNotOptimize(found);
    }
    state.counters["panels"] = static_cast<double>(scene.Leaves().size());
    state.counters["triangles"] = static_cast<double>(scene.triangles);
    state.counters["joints"] = static_cast<double>(scene.Info()->Joints.size());
    state.counters["analysis_ms"] = analysis;
    state.counters["plain_ms"] = plain;
    state.counters["ratio"] = analysis / plain;
    gAnalysisMs = analysis;
    gPlainMs = plain;
}
BENCHMARK(BM_AnalyseCabinets)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AnalyseLargeObject(benchmark::State &state)
{
    // 249 corners: 996 triangles, just under the analysis limit of 1000.
    static Scene &scene = TheScene();
    CDataNode *leaf = scene.tree.AddData(new CFurnitureBrush(Extrude(PolygonCap(249, 0.3f), T)));
    InfoFurniture::AnalyseInfoNode(&scene.tree, leaf->GetKey());
    TInfoFurnitureNode *node = GetInfoNode(leaf);
    for (auto _ : state) node->Analyse(false);
    state.counters["triangles"] = static_cast<double>(leaf->GetData()->pData->parts[0].faces.size());
    state.counters["planes"] = static_cast<double>(node->InfoObjs.front()->Planes.size());
}
BENCHMARK(BM_AnalyseLargeObject)->Unit(benchmark::kMillisecond);

// The information tree of the analysed cabinets (nodes, objects, planes, figures, outlines,
// joints) written as a save writes it, and read back into the same tree, beside memcpy of its bytes.
TInfoFurnitureTree *AnalysedInfo()
{
    static TInfoFurnitureTree *info = [] {
        AnalyseAll(TheScene());
        return TheScene().Info();
    }();
    return info;
}
QByteArray InfoImage()
{
    TInfoFurnitureTree *info = AnalysedInfo();
    QByteArray bytes(info->Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0), '\0');
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(bytes);
    info->Memory(&cursor, InfoFurniture::MEMORY_WRITE, 0);
    return bytes;
}
// The memcpy anchor of the same bytes, taken beside each benchmark (see BestMemcpyMs).
void TakeAnchor(const QByteArray &image) { BestMemcpyMs(image.constData(), std::size_t(image.size()), 20); }

void BM_InfoTreeWrite(benchmark::State &state)
{
    // Written once into an image kept between saves, its block sizes filled in as they close:
    // as a save does.
    TInfoFurnitureTree *info = AnalysedInfo();
    const QByteArray expected = InfoImage();
    TakeAnchor(expected);
    InfoFurniture::TMemoryImage image;
    for (auto _ : state) {
        InfoFurniture::TMemoryCursor &cursor = image.Start();
        info->Memory(&cursor, InfoFurniture::MEMORY_WRITE, 0);
        benchmark::DoNotOptimize(image.Data());
        benchmark::ClobberMemory();
    }
    if (image.View() != expected) state.SkipWithError("written bytes differ");
    state.SetBytesProcessed(state.iterations() * expected.size());
}
BENCHMARK(BM_InfoTreeWrite)->Unit(benchmark::kMillisecond)->Repetitions(5);

// For reference: counted, then written into an exact buffer, as undo snapshots still do.
void BM_InfoTreeCountAndWrite(benchmark::State &state)
{
    TInfoFurnitureTree *info = AnalysedInfo();
    const QByteArray expected = InfoImage();
    TakeAnchor(expected);
    QByteArray bytes(expected.size(), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(info->Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0));
        auto cursor = InfoFurniture::TMemoryCursor::ForWrite(bytes);
        info->Memory(&cursor, InfoFurniture::MEMORY_WRITE, 0);
        benchmark::ClobberMemory();
    }
    if (bytes != expected) state.SkipWithError("written bytes differ");
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_InfoTreeCountAndWrite)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Read as a project opens: into the emptied information tree of the same scene, so that every
// node is made and linked again (reading over linked nodes would only skip them).
// fresh: the freed memory is handed back to the system before each read, whose new objects then
// land on pages never touched (page faults); otherwise they reuse the memory of the cleared tree,
// as memcpy writes into a buffer it has touched before.
// withClear: the clearing is timed too. The allocator may leave part of the freeing's work to
// the next allocations (glibc sorts the freed small blocks only when a larger one is asked for),
// so a read can look faster only because that work moved into the clearing; this shows the sum.
enum class TReadStart { Reused, Fresh, WithClear };
void ReadInfoTree(benchmark::State &state, TReadStart start)
{
    TInfoFurnitureTree *info = AnalysedInfo();
    const QByteArray image = InfoImage();
    TakeAnchor(image);
    const std::size_t nodes = info->GetNodes().size(), joints = info->Joints.size();
    for (auto _ : state) {
        if (start == TReadStart::WithClear) {
            info->Clear();
        } else {
            state.PauseTiming();
            info->Clear();
            if (start == TReadStart::Fresh) ReleaseFreedMemory();
            state.ResumeTiming();
        }
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        info->Memory(&cursor, InfoFurniture::MEMORY_READ, 0);
    }
    if (info->GetNodes().size() != nodes || info->Joints.size() != joints || !info->ReadProblems().isEmpty())
        state.SkipWithError("not every node and joint was read");
    // What was read writes the same bytes again.
    if (InfoImage() != image) state.SkipWithError("read values differ from the written ones");
    state.SetBytesProcessed(state.iterations() * image.size());
}
void BM_InfoTreeRead(benchmark::State &state) { ReadInfoTree(state, TReadStart::Reused); }
BENCHMARK(BM_InfoTreeRead)->Unit(benchmark::kMillisecond)->Repetitions(3);
void BM_InfoTreeReadFresh(benchmark::State &state) { ReadInfoTree(state, TReadStart::Fresh); }
BENCHMARK(BM_InfoTreeReadFresh)->Unit(benchmark::kMillisecond)->Repetitions(3);
void BM_InfoTreeClearAndRead(benchmark::State &state) { ReadInfoTree(state, TReadStart::WithClear); }
BENCHMARK(BM_InfoTreeClearAndRead)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_InfoTreeMemcpy(benchmark::State &state)
{
    const QByteArray image = InfoImage();
    QByteArray bytes(image.size(), '\0');
    for (auto _ : state) {
        std::memcpy(bytes.data(), image.constData(), std::size_t(image.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * image.size());
}
BENCHMARK(BM_InfoTreeMemcpy)->Unit(benchmark::kMillisecond)->Repetitions(5);
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The information tree's write and read as multiples of memcpy's time beside the goals of
    // block serialization: medians of the repetitions in CPU time (every side runs on one
    // thread; on a shared machine the wall clock also counts the other processes' turns), beside
    // the best of many copies of the same bytes into a warm buffer. The read into fresh pages
    // and the clearing with the read have no goal of their own.
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        if (gPlainMs > 0) {
            PrintGoal("analysis of 1,000 panels in 50 cabinets", gAnalysisMs, TGoalRelation::Below, 100, " ms");
            PrintGoal("analysis / plain pass over the same meshes", gAnalysisMs / gPlainMs, TGoalRelation::AtMost, 10);
        }
        if (times.CpuTime("BM_InfoTreeMemcpy") == 0) return;
        const QByteArray image = InfoImage();
        const double memcpy = BestMemcpyMs(image.constData(), std::size_t(image.size()));
        std::printf("\nmemcpy of the information tree's %lld bytes: best %.3f ms\n", static_cast<long long>(image.size()), memcpy);
        PrintMemcpyRows(memcpy,
                        {{"BM_InfoTreeWrite", 8},
                         {"BM_InfoTreeCountAndWrite", 0},
                         {"BM_InfoTreeRead", 20},
                         {"BM_InfoTreeReadFresh", 0},
                         {"BM_InfoTreeClearAndRead", 0}},
                        [&times](const char *name) { return times.CpuTime(name); });
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
