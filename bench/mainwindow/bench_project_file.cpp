// Saving and opening a project of 500 objects and 200,000 triangles, beside writing and reading
// the same number of bytes with plain file I/O (the save flushes to disk, so the plain write does).
#include "DocumentFixture.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {
constexpr int Objects = 500, TrianglesEach = 400;

struct TBench {
    QTemporaryDir Dir;
    TDocumentScene Scene;
    QString Name = Dir.filePath(QStringLiteral("bench.3di"));
    QByteArray Image;
    TBench()
    {
        Scene.AddObjects(Objects, TrianglesEach);
        Scene.Doc->Save(Name);
        QFile f(Name);
        f.open(QIODevice::ReadOnly);
        Image = f.readAll();
    }
};
TBench &Bench()
{
    static TBench bench;
    return bench;
}
}

static void BM_SaveProject(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) benchmark::DoNotOptimize(b.Scene.Doc->Save(b.Name));
    state.SetBytesProcessed(state.iterations() * b.Image.size());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

static void BM_OpenProject(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        b.Scene.Tree->DeleteAll();
        QFile f(b.Name);
        f.open(QIODevice::ReadOnly);
        const QByteArray image = f.readAll();
        benchmark::DoNotOptimize(b.Scene.Doc->LoadImage(image));
    }
    state.SetBytesProcessed(state.iterations() * b.Image.size());
    state.counters["objects"] = b.Scene.Tree->Count();
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) {
        QFile f(b.Name);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll());
    }
    state.SetBytesProcessed(state.iterations() * b.Image.size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
