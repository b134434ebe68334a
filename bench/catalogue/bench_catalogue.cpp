// Opening the catalogue with 20,000 plate materials (each with its render material) in 200
// folders, beside a plain sqlite3 SELECT that reads every column of the same rows. Goal: within
// 2x of the plain read and under 1 s (the start-up tidy must not go quadratic).
#include "../include/Goal.h"
#include "catalogue/CatalogueDatabases.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

using namespace Catalogue;

namespace {

// The plates spread evenly over the folders: 20,000 / 200 gives each one 100 rows. Both loops in
// Folder and the row check in the benchmark rely on these two numbers.
constexpr int kFolders = 200, kPlates = 20000;
// The last run's figures, for the goals printed once the run is over.
double gOpenMs = 0, gPlainMs = 0;

// Fills the catalogue on the first call and returns the same path on later ones, so the cost of
// making it stays outside the timed loop. The static directory lives until the program ends.
QString Folder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        {
            // Opening an empty folder makes the database files and their tables, which the inserts
            // below need. The block closes this set before the plain connections write to the same
            // files.
            TCatalogueDatabases schema(dir.path());
            schema.Open();
        }
        TDbConnection plates(dir.path() + QStringLiteral("/Plates.sqlite"));
        TDbConnection materials(dir.path() + QStringLiteral("/Materials.sqlite"));
        // One transaction for all rows: without it SQLite would commit each insert on its own.
        plates.Begin();
        // The folder keys are given explicitly, 1 to 200, because the plates name them as their
        // ParentIndex.
        for (int f = 1; f <= kFolders; ++f)
            plates.Exec(QStringLiteral("INSERT INTO \"Directory\" (\"id\", \"ParentIndex\", \"NameDir\", \"Priority\", \"RowProperties\") "
                                       "VALUES (?, 0, ?, 0, 0)"),
                        {f, QStringLiteral("Папка %1").arg(f)});
        // The parent is 1 + p % 200: plate 1 goes to folder 2, plate 199 to folder 200 and plate
        // 200 back to folder 1, so no plate points at a missing folder. The three colours hold one
        // material name, which must match the name given to row p in the Materials loop below.
        for (int p = 1; p <= kPlates; ++p)
            plates.Exec(QStringLiteral("INSERT INTO \"PlateMaterials\" (\"ParentIndex\", \"Name\", \"Class\", \"Artikul\", \"Vendor\", "
                                       "\"FrontColor\", \"BackColor\", \"LateralColor\", \"SizeX\", \"SizeY\", \"SizeZ\", \"Cost\", "
                                       "\"Unit\", \"Priority\", \"RowProperties\") VALUES (?, ?, 1, ?, 1, ?, ?, ?, 2.75, 1.83, 0.016, 14.5, 1, 0, 0)"),
                        {1 + p % kFolders, QStringLiteral("Плита %1").arg(p), QStringLiteral("A-%1").arg(p),
                         QStringLiteral("Материал %1").arg(p), QStringLiteral("Материал %1").arg(p), QStringLiteral("Материал %1").arg(p)});
        plates.Commit();
        materials.Begin();
        for (int p = 1; p <= kPlates; ++p)
            materials.Exec(QStringLiteral("INSERT INTO \"Materials\" (\"ParentIndex\", \"Name\", \"texture_file\", \"diffuse_r\", "
                                          "\"diffuse_g\", \"diffuse_b\", \"Priority\", \"RowProperties\") VALUES (0, ?, ?, 0.5, 0.5, 0.5, 0, 0)"),
                           {QStringLiteral("Материал %1").arg(p), QStringLiteral("wood%1.png").arg(p % 14)});
        materials.Commit();
    }
    return dir.path();
}

// Every column of every row of a table, texts into QString.
std::size_t PlainRead(const QString &file, const char *table)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT * FROM \"") + table + "\"").c_str(), -1, &st, nullptr);
    std::size_t sum = 0;
    std::vector<QString> texts;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        // SQLite types each value, not the column, so the switch runs for every cell; NULLs and
        // blobs add nothing.
        for (int i = 0; i < n; ++i) switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: sum += static_cast<std::size_t>(sqlite3_column_int(st, i)); break;
            case SQLITE_FLOAT: sum += static_cast<std::size_t>(sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT:
                // The text pointer is valid only until the next step, so fromUtf8 copies it.
                // Keeping the strings makes the plain read pay for their memory too.
                texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
                break;
            default: break;
            }
    }
    // The statement goes first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    // The result depends on every number and text read, so the reading cannot be dropped as unused
    // work.
    return sum + texts.size();
}

void BM_OpenCatalogueDatabases(benchmark::State &state)
{
    const QString folder = Folder();
    double open = 0, plain = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            TCatalogueDatabases set(folder);
            set.Open();
            // Opening must keep all 20,000 plates in memory; a faster open that loses rows is
            // reported as an error.
            if (set.TablePlateMaterials->Count() != static_cast<unsigned>(kPlates)) state.SkipWithError("rows lost");
            // Taken inside the block, so that destroying the set does not count as opening time.
            const auto t1 = Clock::now();
            open += std::chrono::duration<double, std::milli>(t1 - t0).count();
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(PlainRead(folder + QStringLiteral("/Plates.sqlite"), "PlateMaterials"));
        benchmark::DoNotOptimize(PlainRead(folder + QStringLiteral("/Materials.sqlite"), "Materials"));
        plain += std::chrono::duration<double, std::milli>(Clock::now() - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["plain_ms"] = plain / n;
    state.counters["ratio"] = plain > 0 ? open / plain : 0;
    gOpenMs = open / n;
    gPlainMs = plain / n;
}
// A fixed count of five, so the averages do not depend on how long the library would choose to
// run.
BENCHMARK(BM_OpenCatalogueDatabases)->Unit(benchmark::kMillisecond)->Iterations(5);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Stays zero when a filter leaves the benchmark out; then there is nothing to compare or
    // divide by.
    if (gPlainMs > 0) {
        PrintGoal("catalogue open of 20,000 plates", gOpenMs, TGoalRelation::Below, 1000, " ms");
        PrintGoal("catalogue open / plain SELECT of the same rows", gOpenMs / gPlainMs, TGoalRelation::AtMost, 2);
    }
    benchmark::Shutdown();
    return 0;
}
