// The OBJECTS image of 10,000 leaves of 1,000 triangles each, written and read beside a plain
// memcpy of the same bytes, and a walk over top-level nodes by index (linear thanks to the cache).
// Reads into reused memory (after a warm-up) and into memory fresh from the system are timed apart.
#include "../include/FreedMemory.h"
#include "../include/MemcpyAnchor.h"
#include "../include/TimeKeeper.h"
#include "scene/FurnitureTree.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <memory>

using InfoFurniture::TMemoryCursor;

namespace {
constexpr int kLeaves = 10000;
constexpr int kTriangles = 1000;

// A strip of kTriangles triangles over kTriangles + 2 vertices, one material group.
shkaf StripObject(int seed)
{
    shkaf object;
    Obj part;
    part.name = QStringLiteral("Панель");
    part.vertices.resize(kTriangles + 2);
    for (int i = 0; i < kTriangles + 2; ++i)
        part.vertices[std::size_t(i)] = {float(i / 2), float(i % 2), float(seed), float(i) / kTriangles, float(i % 2), 0, 0, 1};
    part.faces.resize(kTriangles);
    fmat group;
    group.name = QStringLiteral("ЛДСП Бук");
    group.textureName = QStringLiteral("beech.jpg");
    for (int i = 0; i < kTriangles; ++i) {
        part.faces[std::size_t(i)].a = i;
        part.faces[std::size_t(i)].b = i + 1;
        part.faces[std::size_t(i)].c = i + 2;
        group.indices.push_back(i);
    }
    part.materials.Add(group);
    object.parts.push_back(std::move(part));
    object.ApplyMaterialNames();
    return object;
}

CFurnitureTree &SourceTree()
{
    static CFurnitureTree *tree = [] {
        auto *t = new CFurnitureTree();
        for (int i = 0; i < kLeaves; ++i) {
            CDataNode *leaf = t->AddData(new CFurnitureBrush(StripObject(i)));
            leaf->GetAbout()->m_Product.name = QStringLiteral("Деталь %1").arg(i);
        }
        return t;
    }();
    return *tree;
}

QByteArray &Image()
{
    static QByteArray image = [] {
        CFurnitureTree &tree = SourceTree();
        QByteArray bytes(tree.MemorySize(CFurnitureTree::WithContent), Qt::Uninitialized);
        auto cursor = TMemoryCursor::ForWrite(bytes);
        tree.WriteObjects(cursor, CFurnitureTree::WithContent);
        return bytes;
    }();
    return image;
}

// The memcpy anchor of the same bytes, taken beside each benchmark (see BestMemcpyMs).
void TakeAnchor() { BestMemcpyMs(Image().constData(), std::size_t(Image().size()), 5); }

void BM_MemcpyObjectsSize(benchmark::State &state)
{
    const QByteArray &image = Image();
    QByteArray copy(image.size(), '\0');  // touched once, so page faults stay out of the timing
    for (auto _ : state) {
        std::memcpy(copy.data(), image.constData(), std::size_t(image.size()));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * image.size());
}
BENCHMARK(BM_MemcpyObjectsSize)->Unit(benchmark::kMillisecond);

void BM_WriteObjects(benchmark::State &state)
{
    TakeAnchor();
    CFurnitureTree &tree = SourceTree();
    QByteArray bytes(Image().size(), '\0');
    for (auto _ : state) {
        const int32_t size = tree.MemorySize(CFurnitureTree::WithContent);
        auto cursor = TMemoryCursor(bytes.data(), std::size_t(size));
        tree.WriteObjects(cursor, CFurnitureTree::WithContent);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_WriteObjects)->Unit(benchmark::kMillisecond);

// One read of the image into a new tree, checked; the tree is freed outside the timing.
void ReadOnce(benchmark::State &state, const QByteArray &image, bool timed = true)
{
    auto tree = std::make_unique<CFurnitureTree>();
    auto cursor = TMemoryCursor::ForRead(image);
    tree->ReadObjects(cursor, 0, 0);
    if (timed) state.PauseTiming();
    if (tree->Count() != kLeaves) state.SkipWithError("wrong node count");
    tree.reset();
    if (timed) state.ResumeTiming();
}

// Into memory the process used before (warmed up by one read first): copying, as memcpy does.
void BM_ReadObjectsReused(benchmark::State &state)
{
    TakeAnchor();
    const QByteArray &image = Image();
    ReadOnce(state, image, false);
    for (auto _ : state)
        ReadOnce(state, image);
    state.SetBytesProcessed(state.iterations() * image.size());
}
BENCHMARK(BM_ReadObjectsReused)->Unit(benchmark::kMillisecond);

// Into memory handed back to the system before every read: the page faults of a first open.
void BM_ReadObjectsFresh(benchmark::State &state)
{
    TakeAnchor();
    const QByteArray &image = Image();
    for (auto _ : state) {
        state.PauseTiming();
        ReleaseFreedMemory();
        state.ResumeTiming();
        ReadOnce(state, image);
    }
    state.SetBytesProcessed(state.iterations() * image.size());
}
BENCHMARK(BM_ReadObjectsFresh)->Unit(benchmark::kMillisecond);

// Top-level nodes by ascending index: each step reuses the cached position.
void BM_WalkByIndex(benchmark::State &state)
{
    const int count = int(state.range(0));
    CFurnitureTree tree;
    for (int i = 0; i < count; ++i) tree.AddNode(new CRootNode(nullptr));
    for (auto _ : state) {
        int visited = 0;
        for (int i = 0; i < tree.Count(); ++i) visited += tree.GetNodeAt(i) != nullptr;
        benchmark::DoNotOptimize(visited);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_WalkByIndex)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
}

// Freed trees stay in the process, so every read after the first writes into pages that were
// touched before, as memcpy's destination is: both then measure copying, not page faults.
int main(int argc, char **argv)
{
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, INT32_MAX);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Each time as a multiple of memcpy's (the best of many copies of the same bytes into a warm
    // buffer), beside its goal where it has one.
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        if (times.Time("BM_MemcpyObjectsSize") == 0) return;
        const QByteArray &image = Image();
        const double memcpy = BestMemcpyMs(image.constData(), std::size_t(image.size()), 10);
        std::printf("\nmemcpy of the objects image's %lld bytes: best %.3f ms\n", static_cast<long long>(image.size()), memcpy);
        PrintMemcpyRows(memcpy, {{"BM_WriteObjects", 0}, {"BM_ReadObjectsReused", 4}, {"BM_ReadObjectsFresh", 0}},
                        [&times](const char *name) { return times.Time(name); });
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
