// Saving and opening a project of 500 objects and 200,000 triangles, beside writing and reading
// the same number of bytes with plain file I/O (the save flushes to disk, so the plain write does).
// Every object has its own vertices; the opening runs with a texture that exists and with one
// that is missing. The scene is emptied outside the timing. The closing table gives each
// opening's ratio to the plain read beside the goal; "faults" counts the fresh pages each open
// and read takes; "in_place" is the share of the objects' face and vertex arrays left in the
// file's image after the open (and its meshes): 1 unless something copied them.
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"
#include "DocumentFixture.h"

#include "framework/Paths.h"
#include "mainwindow/TextureLookup.h"
#include "startup/TextureIndex.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int Objects = 500, TrianglesEach = 400;

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A strip of triangles over distinct vertices, one material group with the given texture.
shkaf StripObject(int seed, const QString &texture)
{
    shkaf object;
    Obj part;
    part.name = QStringLiteral("Панель");
    part.vertices.resize(TrianglesEach + 2);
    for (int i = 0; i < TrianglesEach + 2; ++i)
        part.vertices[std::size_t(i)] = {float(seed) + float(i / 2) * 0.01f, float(i % 2), 0.1f * float(seed % 7),
                                         float(i) / TrianglesEach, float(i % 2), 0, 0, 1};
    part.faces.resize(TrianglesEach);
    fmat group;
    group.name = QStringLiteral("ЛДСП Бук");
    group.textureName = texture;
    for (int i = 0; i < TrianglesEach; ++i) {
        ObjFace &f = part.faces[std::size_t(i)];
        f.a = i;
        f.b = i % 2 ? i + 2 : i + 1;
        f.c = i % 2 ? i + 1 : i + 2;
        group.indices.push_back(i);
    }
    part.materials.Add(group);
    object.parts.push_back(std::move(part));
    object.ApplyMaterialNames();
    return object;
}

struct TBench {
    QTemporaryDir Dir;
    TDocumentScene Scene;
    QString Found = Dir.filePath(QStringLiteral("found.3di"));
    QString Missing = Dir.filePath(QStringLiteral("missing.3di"));
    QByteArray Image;
    TBench()
    {
        Paths::SetProgramFolder(Dir.filePath(QStringLiteral("root")));
        QDir().mkpath(Paths::Join(QStringLiteral("Textures")));
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        picture.save(Paths::Join(QStringLiteral("Textures\\beech.bmp")), "BMP");
        // Textures are found as the program finds them: through the index of the texture folders.
        TextureIndex().ScanTextures();
        InstallTextureIndex();
        Write(QStringLiteral("beech.bmp"), Found);
        Write(QStringLiteral("missing.bmp"), Missing);
        QFile f(Found);
        f.open(QIODevice::ReadOnly);
        Image = f.readAll();
    }
    void Write(const QString &texture, const QString &name)
    {
        Scene.Tree->DeleteAll();
        CFurnitureTree source;
        for (int i = 0; i < Objects; ++i) {
            CDataNode *leaf = source.AddData(new CFurnitureBrush(StripObject(i, texture)));
            leaf->GetAbout()->m_Product.name = QStringLiteral("Шкаф %1").arg(i + 1);
            leaf->GetAbout()->m_vPosition = {float(i), 0, 0};
        }
        const QByteArray image = WriteImage([&] { return source.MemorySize(1); },
                                            [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        Scene.Tree->ReadObjects(cursor, 0, 6);
        Scene.Doc->Save(name);
    }
};
TBench &Bench()
{
    static TBench bench;
    return bench;
}

// How the meshes of the opened objects are made: on first use (as the program does), all at
// once during the open (as before), or on first use and then all of them, as the first frame
// after the open does.
enum class TMeshes { OnFirstUse, AtOnce, OnFirstUseThenAll };

void Open(benchmark::State &state, const QString &name, TMeshes meshes = TMeshes::OnFirstUse)
{
    TBench &b = Bench();
    b.Scene.App.BuildMeshesAtOnce = meshes == TMeshes::AtOnce;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.Scene.Tree->DeleteAll();
        const long before = MinorFaults();
        state.ResumeTiming();
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        const QByteArray image = f.readAll();
        benchmark::DoNotOptimize(b.Scene.Doc->LoadImage(image));
        if (meshes == TMeshes::OnFirstUseThenAll)
            for (const _COMPLEXMESH *m : b.Scene.App.SceneMeshes) benchmark::DoNotOptimize(m->GetMesh());
        state.PauseTiming();
        faults += MinorFaults() - before;
        state.ResumeTiming();
    }
    // Fresh pages cost a fault each (some microseconds on a virtual machine): the opens after the
    // first write into memory the process kept, so this stays near zero.
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    b.Scene.App.BuildMeshesAtOnce = false;
    if (b.Scene.Tree->Count() != Objects) state.SkipWithError("not every object was opened");
    // Records left in the file's image (the rest were copied out by a write).
    double arrays = 0, inPlace = 0;
    for (const _COMPLEXMESH *m : b.Scene.App.SceneMeshes)
        if (m->Source)
            for (const Obj &part : m->Source->parts) {
                arrays += 2;
                inPlace += part.faces.IsView() + part.vertices.IsView();
            }
    state.counters["in_place"] = arrays ? inPlace / arrays : 0;
    state.SetBytesProcessed(state.iterations() * b.Image.size());
    state.counters["objects"] = b.Scene.Tree->Count();
}
}

static void BM_SaveProject(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) benchmark::DoNotOptimize(b.Scene.Doc->Save(b.Found));
    state.SetBytesProcessed(state.iterations() * b.Image.size());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

static void BM_OpenProject(benchmark::State &state) { Open(state, Bench().Found); }
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

static void BM_OpenProjectMissingTexture(benchmark::State &state) { Open(state, Bench().Missing); }
BENCHMARK(BM_OpenProjectMissingTexture)->Unit(benchmark::kMillisecond);

static void BM_OpenProjectMeshesAtOnce(benchmark::State &state) { Open(state, Bench().Found, TMeshes::AtOnce); }
BENCHMARK(BM_OpenProjectMeshesAtOnce)->Unit(benchmark::kMillisecond);

static void BM_OpenProjectThenAllMeshes(benchmark::State &state) { Open(state, Bench().Found, TMeshes::OnFirstUseThenAll); }
BENCHMARK(BM_OpenProjectThenAllMeshes)->Unit(benchmark::kMillisecond);

static void BM_PlainWrite(benchmark::State &state)
{
    TBench &b = Bench();
    const QString plain = b.Dir.filePath(QStringLiteral("plain.bin"));
    for (auto _ : state) {
        QFile f(plain);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(b.Image);
        f.flush();
        ::fsync(f.handle());
    }
    state.SetBytesProcessed(state.iterations() * b.Image.size());
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

static void BM_PlainRead(benchmark::State &state)
{
    TBench &b = Bench();
    const long before = MinorFaults();
    for (auto _ : state) {
        QFile f(b.Found);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    }
    state.counters["faults"] = benchmark::Counter(double(MinorFaults() - before), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * b.Image.size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// Emptying a scene of n small objects: the tree's removal of all its meshes at once, beside
// removing them one by one as before (each removal searched the whole scene: quadratic).
// The goal's rows start from caches that hold none of the scene, as a clear meets it in the
// program (it comes long after the open): read just before, 1,000 objects (about 4 MB) stay in
// the last-level cache and 8,000 (about 35 MB) do not, so the growth of the warm rows measures
// the cache's size as much as the clear. The warm rows are shown beside them.
namespace {
// Reads a buffer twice the size of the largest cache, so that what the set-up wrote is gone.
void EvictCaches()
{
    static const std::vector<char> buffer = [] {
        std::size_t largest = std::size_t(32) << 20;
        for (const auto &cache : benchmark::CPUInfo::Get().caches) largest = std::max(largest, std::size_t(cache.size));
        return std::vector<char>(2 * largest, 1);  // written, so that its pages are real
    }();
    long sum = 0;
    for (std::size_t i = 0; i < buffer.size(); i += 64) sum += buffer[i];
    benchmark::DoNotOptimize(sum);
}

TDocumentScene &ClearScene()
{
    static TDocumentScene scene;
    return scene;
}
QByteArray SmallObjects(int n)
{
    CFurnitureTree source;
    for (int i = 0; i < n; ++i) source.AddData(new CFurnitureBrush(MakeObject(float(i), 0, 0, float(i) + 0.5f, 1, 1)));
    return WriteImage([&] { return source.MemorySize(1); },
                      [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
}
enum class TCaches { Cold, Warm };
void Clear(benchmark::State &state, bool oneByOne, TCaches caches = TCaches::Cold)
{
    TDocumentScene &scene = ClearScene();
    const int n = int(state.range(0));
    const QByteArray image = SmallObjects(n);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Tree->DeleteAll();
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        scene.Tree->ReadObjects(cursor, 0, 6);
        if (scene.App.SceneMeshes.size() != size_t(n)) state.SkipWithError("the scene was not filled");
        if (caches == TCaches::Cold) EvictCaches();
        state.ResumeTiming();
        if (oneByOne)
            for (CFurnitureIterator it(scene.Tree->GetFirst()); !it.Done(); it.Next())
                if (CFurnitureBrush *b = it.GetBrush(); b && b->m_pMesh) {
                    scene.App.RemoveComplexMesh(b->m_pMesh);
                    b->m_pMesh = nullptr;
                }
        scene.Tree->DeleteAll();
    }
    if (!scene.App.SceneMeshes.empty()) state.SkipWithError("meshes were left");
    state.SetItemsProcessed(state.iterations() * n);
}
}
static void BM_ClearScene(benchmark::State &state) { Clear(state, false); }
BENCHMARK(BM_ClearScene)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
static void BM_ClearSceneOneByOne(benchmark::State &state) { Clear(state, true); }
BENCHMARK(BM_ClearSceneOneByOne)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
static void BM_ClearSceneWarm(benchmark::State &state) { Clear(state, false, TCaches::Warm); }
BENCHMARK(BM_ClearSceneWarm)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
static void BM_ClearSceneOneByOneWarm(benchmark::State &state) { Clear(state, true, TCaches::Warm); }
BENCHMARK(BM_ClearSceneOneByOneWarm)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Repeated in turns, each taken by its median, so that a load that comes and goes on a shared
    // machine does not fall on one side of a ratio only. Flags given on the command line win.
    std::vector<char *> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5", interleaving[] = "--benchmark_enable_random_interleaving=true",
         aggregates[] = "--benchmark_display_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleaving, aggregates});
    argc = int(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Each opening's time as a multiple of the plain read beside the goals.
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        const double plain = times.Time("BM_PlainRead");
        if (plain == 0) return;
        // Judged by CPU time: one thread on a machine that others share, where the wall clock
        // also counts their turns (the wall-clock ratio is shown beside it).
        const double plainCpu = times.CpuTime("BM_PlainRead");
        for (const char *name : {"BM_OpenProject", "BM_OpenProjectMissingTexture", "BM_OpenProjectMeshesAtOnce",
                                 "BM_OpenProjectThenAllMeshes"}) {
            if (times.Time(name) == 0 || plainCpu == 0) continue;
            const double ratio = times.CpuTime(name) / plainCpu, wall = times.Time(name) / plain;
            // The meshes built at once or all after the open are for reference: the goal is the
            // open itself, the meshes made on first use (the earlier goal was 10).
            const bool goal = std::string(name) == "BM_OpenProject" || std::string(name) == "BM_OpenProjectMissingTexture";
            const std::string what = std::string(name) + " / plain read";
            if (goal) PrintGoal(what + ", CPU time", ratio, TGoalRelation::AtMost, 3);
            else std::printf("%s, CPU time: %.1f (no goal of its own)\n", what.c_str(), ratio);
            std::printf("%s, wall time: %.1f (no goal of its own)\n", what.c_str(), wall);
        }
        // Linear: eight times the objects take at most about eight times as long (goal: growth
        // per object at most 2, judged from cold caches; the warm rows for reference).
        for (const char *name : {"BM_ClearScene", "BM_ClearSceneOneByOne", "BM_ClearSceneWarm", "BM_ClearSceneOneByOneWarm"}) {
            const double small = times.Time(std::string(name) + "/1000"), large = times.Time(std::string(name) + "/8000");
            if (small == 0 || large == 0) continue;
            const double growth = large / small / 8;
            const std::string what = std::string(name) + " growth per object, 1,000 to 8,000";
            std::printf("%s: %.2f ms for 8000 objects, %.3f for 1000\n", name, large, small);
            if (!std::string(name).ends_with("Warm")) PrintGoal(what, growth, TGoalRelation::AtMost, 2);
            else std::printf("%s: %.2f (no goal of its own)\n", what.c_str(), growth);
        }
        if (times.Time("BM_SaveProject") > 0 && times.Time("BM_PlainWrite") > 0)
            std::printf("%-34s %.1f\n", "save / plain write", times.Time("BM_SaveProject") / times.Time("BM_PlainWrite"));
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
