// Count+write and read of 100,000 small named blocks, beside a plain memcpy of the same bytes.
#include "framework/Serialization/InfoMemory.h"

#include <benchmark/benchmark.h>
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
        return MemoryBlock(cursor, mode, options, "TShelf", 1, [&](TInfoMemory &m) {
            m.Field(Kind);
            m.Field(Width);
            m.Field(Height);
            m.Field(Depth);
            m.Field(Flags);
            m.String(Name);
        });
    }
};
constexpr int kBlocks = 100000;

std::vector<TSmall> &Objects()
{
    static std::vector<TSmall> objects(kBlocks);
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
}

static void BM_CountAndWrite(benchmark::State &state)
{
    QByteArray data(Image().size(), 0);
    for (auto _ : state) {
        uint32_t total = 0;
        for (TSmall &o : Objects()) total += o.Memory(nullptr, MEMORY_COUNT, 0);
        TMemoryCursor c = TMemoryCursor::ForWrite(data);
        for (TSmall &o : Objects()) o.Memory(&c, MEMORY_WRITE, 0);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * Image().size());
}
BENCHMARK(BM_CountAndWrite)->Unit(benchmark::kMillisecond);

static void BM_Read(benchmark::State &state)
{
    std::vector<TSmall> back(kBlocks);
    for (auto _ : state) {
        TMemoryCursor c = TMemoryCursor::ForRead(Image());
        for (TSmall &o : back) o.Memory(&c, MEMORY_READ, 0);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * Image().size());
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

static void BM_Memcpy(benchmark::State &state)
{
    QByteArray data(Image().size(), 0);
    for (auto _ : state) {
        std::memcpy(data.data(), Image().constData(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Image().size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
