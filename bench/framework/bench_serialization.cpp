// Write and read of 100,000 small named blocks, beside a plain memcpy of the same bytes.
// The write is a save's: into a growing image that the owner keeps between saves, each block
// filling in its size as it closes (and, for reference, into a fresh image, and counted first into
// an exact buffer as undo snapshots still do). Reads go into fresh objects (a new text each) and
// into reused ones; every read is checked against the written values. The closing table gives each ratio to memcpy beside its goal, from
// the medians of five repetitions in CPU time: every side runs on one thread, and on a shared
// machine the wall clock also counts the other processes' turns.
#include "../include/MemcpyAnchor.h"
#include "../include/TimeKeeper.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Serialization/MemoryImage.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace InfoFurniture;

namespace {
struct TSmall {
    int32_t Kind = 3;
    double Width = 0.7, Height = 2.1, Depth = 0.42;
    uint8_t Flags = 1;
    QString Name = QStringLiteral("Полка");
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options)
    {
        return MemoryBlock(cursor, mode, options, "TShelf", 1, [&](auto &m) {
            m.Field(Kind);
            m.Field(Width);
            m.Field(Height);
            m.Field(Depth);
            m.Field(Flags);
            m.String(Name);
        });
    }
    bool operator==(const TSmall &o) const
    {
        return Kind == o.Kind && Width == o.Width && Height == o.Height && Depth == o.Depth && Flags == o.Flags &&
               Name == o.Name;
    }
};
constexpr int kBlocks = 100000;

std::vector<TSmall> &Objects()
{
    // Distinct values, so a read that mixes up blocks shows.
    static std::vector<TSmall> objects = [] {
        std::vector<TSmall> v(kBlocks);
        for (int i = 0; i < kBlocks; ++i) {
            v[i].Kind = i;
            v[i].Width = 0.5 + i * 1e-3;
            v[i].Flags = uint8_t(i);
            v[i].Name = (i % 2 ? QStringLiteral("Полка ") : QStringLiteral("Shelf ")) + QString::number(i % 1000);
        }
        return v;
    }();
    return objects;
}

QByteArray &Image()
{
    static QByteArray image = [] {
        uint32_t total = 0;
        for (TSmall &o : Objects()) total += o.Memory(nullptr, MEMORY_COUNT, 0);
        QByteArray data(total, 0);
        TMemoryCursor c = TMemoryCursor::ForWrite(data);
        for (TSmall &o : Objects()) o.Memory(&c, MEMORY_WRITE, 0);
        return data;
    }();
    return image;
}

// The memcpy anchor of the same bytes, taken beside each benchmark (see BestMemcpyMs).
void TakeAnchor() { BestMemcpyMs(Image().constData(), std::size_t(Image().size()), 50); }

void CheckRead(benchmark::State &state, const std::vector<TSmall> &back)
{
    if (back != Objects()) state.SkipWithError("read values differ from the written ones");
}
// Empties `back` and hands its memory back outside the timing, then makes the fresh objects a read
// goes into (timed: a fresh read makes them too).
void MakeFreshObjects(benchmark::State &state, std::vector<TSmall> &back)
{
    state.PauseTiming();
    back.clear();
    back.shrink_to_fit();
    state.ResumeTiming();
    back.resize(kBlocks);
}
}

// What a save does: the document's image written over again, without counting first.
static void BM_Write(benchmark::State &state)
{
    TakeAnchor();
    TMemoryImage image;
    for (auto _ : state) {
        TMemoryCursor &c = image.Start();
        for (TSmall &o : Objects()) o.Memory(&c, MEMORY_WRITE, 0);
        benchmark::DoNotOptimize(image.Data());
        benchmark::ClobberMemory();
    }
    if (image.View() != Image()) state.SkipWithError("written bytes differ");
    state.SetBytesProcessed(state.iterations() * Image().size());
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same into a fresh image each time: its pages are new to the process.
static void BM_WriteFresh(benchmark::State &state)
{
    TakeAnchor();
    QByteArray last;
    for (auto _ : state) {
        TMemoryImage image;
        TMemoryCursor &c = image.Start();
        for (TSmall &o : Objects()) o.Memory(&c, MEMORY_WRITE, 0);
        benchmark::DoNotOptimize(image.Data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        last = image.Bytes();
        state.ResumeTiming();
    }
    if (last != Image()) state.SkipWithError("written bytes differ");
    state.SetBytesProcessed(state.iterations() * Image().size());
}
BENCHMARK(BM_WriteFresh)->Unit(benchmark::kMillisecond)->Repetitions(5);

static void BM_CountAndWrite(benchmark::State &state)
{
    TakeAnchor();
    QByteArray data(Image().size(), 0);
    for (auto _ : state) {
        uint32_t total = 0;
        for (TSmall &o : Objects()) total += o.Memory(nullptr, MEMORY_COUNT, 0);
        TMemoryCursor c(data.data(), total);
        for (TSmall &o : Objects()) o.Memory(&c, MEMORY_WRITE, 0);
        benchmark::DoNotOptimize(total);
        benchmark::ClobberMemory();
    }
    if (data != Image()) state.SkipWithError("written bytes differ");
    state.SetBytesProcessed(state.iterations() * Image().size());
}
BENCHMARK(BM_CountAndWrite)->Unit(benchmark::kMillisecond)->Repetitions(5);

static void BM_ReadFresh(benchmark::State &state)
{
    TakeAnchor();
    std::vector<TSmall> back;
    for (auto _ : state) {
        MakeFreshObjects(state, back);
        TMemoryCursor c = TMemoryCursor::ForRead(Image());
        for (TSmall &o : back) o.Memory(&c, MEMORY_READ, 0);
        benchmark::DoNotOptimize(back.data());
    }
    CheckRead(state, back);
    state.SetBytesProcessed(state.iterations() * Image().size());
}
BENCHMARK(BM_ReadFresh)->Unit(benchmark::kMillisecond)->Repetitions(5);

static void BM_ReadReused(benchmark::State &state)
{
    TakeAnchor();
    std::vector<TSmall> back(kBlocks);
    for (auto _ : state) {
        TMemoryCursor c = TMemoryCursor::ForRead(Image());
        for (TSmall &o : back) o.Memory(&c, MEMORY_READ, 0);
        benchmark::DoNotOptimize(back.data());
    }
    CheckRead(state, back);
    state.SetBytesProcessed(state.iterations() * Image().size());
}
BENCHMARK(BM_ReadReused)->Unit(benchmark::kMillisecond)->Repetitions(5);

// For reference, the floors of the goals above: the pass over the objects' fields and texts that
// every write makes before it stores a byte, and the fresh objects with their 100,000 new texts
// alone (allocated, nothing read into them), which a fresh read cannot do without.
static void BM_SourcePass(benchmark::State &state)
{
    TakeAnchor();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (const TSmall &o : Objects()) {
            const char16_t *units = reinterpret_cast<const char16_t *>(o.Name.constData());
            sum += uint64_t(o.Kind) + uint64_t(o.Width + o.Height + o.Depth) + o.Flags + units[0] + units[o.Name.size() - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SourcePass)->Unit(benchmark::kMillisecond)->Repetitions(5);

static void BM_NewTexts(benchmark::State &state)
{
    TakeAnchor();
    std::vector<TSmall> back;
    for (auto _ : state) {
        MakeFreshObjects(state, back);
        for (TSmall &o : back) o.Name = QString(9, Qt::Uninitialized);
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_NewTexts)->Unit(benchmark::kMillisecond)->Repetitions(5);

static void BM_Memcpy(benchmark::State &state)
{
    QByteArray data(Image().size(), 0);
    for (auto _ : state) {
        std::memcpy(data.data(), Image().constData(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Image().size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Each time as a multiple of memcpy's (the best of many copies of the same bytes into a warm
    // buffer) beside its goal.
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        if (times.CpuTime("BM_Memcpy") == 0) return;
        const double memcpy = BestMemcpyMs(Image().constData(), std::size_t(Image().size()));
        std::printf("\nmemcpy of the image's %lld bytes: best %.3f ms\n", static_cast<long long>(Image().size()), memcpy);
        PrintMemcpyRows(memcpy,
                        {{"BM_Write", 2},
                         {"BM_WriteFresh", 0},
                         {"BM_CountAndWrite", 2},
                         {"BM_ReadFresh", 5},
                         {"BM_ReadReused", 5},
                         {"BM_SourcePass", 0},
                         {"BM_NewTexts", 0}},
                        [&times](const char *name) { return times.CpuTime(name); });
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
