// Importing an exchange file of 3,500 plates that all carry one name into a catalogue with unique
// names: each incoming plate takes the first free "name_k". Beside it a plain loop that writes
// the same names into a hash. Goal: under 1 s (probing name_1, name_2, ... each with a linear
// look-up took 12 s for 250 plates). The catalogues live in memory (/dev/shm where there is
// one): every new plate writes its render material at once, and a disk's sync per row would
// measure the disk, not the naming.
#include "../include/Goal.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/TreeExchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace Catalogue;

namespace {

constexpr int kPlates = 3500;

QString MemoryFolder()
{
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/bench_exchange_XXXXXX")
                                                         : QDir::tempPath() + QStringLiteral("/bench_exchange_XXXXXX");
}

void MakeApplication()
{
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_exchange";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// A folder of kPlates plates of one name, written as the exchange file's image.
QByteArray SameNamedPlates(const QString &folder)
{
    TCatalogueDatabases set(folder);
    set.Open();
    auto *dir = set.TablePlateDirectory->NewRow(nullptr);
    dir->SetName(QStringLiteral("Поставка"));
    dir->Post();
    // Written by another catalogue that did not keep names apart.
    set.TablePlateMaterials->UniqueNames = false;
    for (int i = 0; i < kPlates; ++i) {
        auto *p = set.TablePlateMaterials->NewRow(dir);
        p->SetName(QStringLiteral("Плита"));
        p->IsModified = true;
    }
    set.TablePlateMaterials->Save();
    set.TablePlateMaterials->UniqueNames = true;
    TDBTreeImportExport &x = *set.TablePlateDirectory->TreeExchange;
    x.SetTables(set.TablePlateDirectory, set.TablePlateMaterials);
    x.Select(dir);
    return x.SubtreeImage(QStringLiteral("pmaterials"));
}

double gImportMs = 0;

void BM_ImportSameNamedPlates(benchmark::State &state)
{
    MakeApplication();
    QTemporaryDir source(MemoryFolder());
    const QByteArray image = SameNamedPlates(source.path());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(MemoryFolder());
        auto set = std::make_unique<TCatalogueDatabases>(dir.path());
        set->Open();
        auto *into = set->TablePlateDirectory->NewRow(nullptr);
        into->SetName(QStringLiteral("Склад %1").arg(++round));
        into->Post();
        TDBTreeImportExport &x = *set->TablePlateDirectory->TreeExchange;
        x.SetTables(set->TablePlateDirectory, set->TablePlateMaterials);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        x.ReadSubtreeImage(image, into, QStringLiteral("pmaterials"));
        gImportMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!set->TablePlateMaterials->FindByName(QStringLiteral("Плита_%1").arg(kPlates - 1)))
            state.SkipWithError("the last plate did not get its own name");
        set.reset();
        state.ResumeTiming();
    }
    state.counters["plates"] = kPlates;
}

// The names the import gives, made in a hash.
void BM_PlainNameLoop(benchmark::State &state)
{
    for (auto _ : state) {
        QHash<QString, int> names;
        for (int i = 0; i < kPlates; ++i) names.insert(i ? QStringLiteral("Плита_%1").arg(i) : QStringLiteral("Плита"), i);
        benchmark::DoNotOptimize(names.size());
    }
}

}

BENCHMARK(BM_ImportSameNamedPlates)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainNameLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (gImportMs > 0) PrintGoal("import of 3,500 same-named plates (last round)", gImportMs, TGoalRelation::Below, 1000, " ms");
    benchmark::Shutdown();
    return 0;
}
