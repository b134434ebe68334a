// The material editors' writes: a folder's render defaults pushed into 20,000 plates in 200
// folders as one catalogue action, beside a plain sqlite3 UPDATE of the same columns in one
// transaction (goal: within 3x and under 1 s); and one texture-size edit of a decor (store,
// post, one preview render) beside a plain UPDATE and the same render (goal: under 16 ms).
#include "../include/Goal.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueEdit.h"
#include "catalogue/MaterialFolders.h"
#include "catalogue/MaterialPreview.h"
#include "catalogue/Tables.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

using namespace Catalogue;

namespace {

// The last run's figures, for the goals printed once the run is over.
double gApplyMs = 0, gPlainApplyMs = 0, gEditMs = 0;

// kFolders counts the sub-folders only. With the root there are 201 folder rows, keys 1 to 201.
constexpr int kFolders = 200, kPlates = 20000;
using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// A root folder (key 1) with 200 sub-folders, 100 plates each with its render material.
QString Folder()
{
    // The benchmarks share this one folder, and whichever runs first fills it, so each can also
    // run alone under a filter. Rows that one of them adds or changes are still there for the
    // next.
    static QTemporaryDir dir;
    static bool made = false;
    if (made) return dir.path();
    made = true;
    {
        // Makes the files and tables, then closes them before the plain connections below start
        // writing.
        TCatalogueDatabases schema(dir.path());
        schema.Open();
    }
    TDbConnection plates(dir.path() + QStringLiteral("/Plates.sqlite"));
    TDbConnection materials(dir.path() + QStringLiteral("/Materials.sqlite"));
    plates.Begin();
    // Key 1 gets parent 0 and becomes the root; keys 2 to 201 get parent 1.
    for (int f = 1; f <= kFolders + 1; ++f)
        plates.Exec(QStringLiteral("INSERT INTO \"Directory\" (\"id\", \"ParentIndex\", \"NameDir\", \"Priority\", \"RowProperties\", "
                                   "\"Refraction\", \"Gloss\", \"Amplitude\") VALUES (?, ?, ?, 0, 0, 1, 1, 1)"),
                    {f, f == 1 ? 0 : 1, QStringLiteral("Папка %1").arg(f)});
    // The parent is 2 + p % 200: plate 199 goes to folder 201 and plate 200 to folder 2. The root
    // holds no plates itself, so the benchmark's values must travel down through the sub-folders
    // to reach any plate.
    for (int p = 1; p <= kPlates; ++p)
        plates.Exec(QStringLiteral("INSERT INTO \"PlateMaterials\" (\"ParentIndex\", \"Name\", \"Class\", \"Vendor\", \"FrontColor\", "
                                   "\"SizeZ\", \"Unit\", \"Priority\", \"RowProperties\") VALUES (?, ?, 1, 1, ?, 0.016, 1, 0, 0)"),
                    {2 + p % kFolders, QStringLiteral("Плита %1").arg(p), QStringLiteral("Материал %1").arg(p)});
    plates.Commit();
    materials.Begin();
    // PlainUpdate addresses these rows by Index 1 to kPlates, so nothing may be inserted before
    // them or between them. The names must match the plates' FrontColor.
    for (int p = 1; p <= kPlates; ++p)
        materials.Exec(QStringLiteral("INSERT INTO \"Materials\" (\"ParentIndex\", \"Name\", \"diffuse_r\", \"diffuse_g\", "
                                      "\"diffuse_b\", \"Priority\", \"RowProperties\") VALUES (0, ?, 0.5, 0.5, 0.5, 0, 0)"),
                       {QStringLiteral("Материал %1").arg(p)});
    materials.Commit();
    return dir.path();
}

// The same columns by hand: the nine render values of every plate's material and of every
// sub-folder by key, one transaction, prepared statements.
void PlainUpdate(const QString &folder, double transparency)
{
    sqlite3 *db = nullptr;
    sqlite3_open((folder + QStringLiteral("/Materials.sqlite")).toUtf8().constData(), &db);
    // Takes the write lock at once instead of at the first UPDATE, and gathers all the updates
    // into one commit.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE \"Materials\" SET \"transparence\"=?1, \"mirrored\"=?2, \"ior_base\"=?3, \"glossiness\"=?4, "
                       "\"spec_level\"=?5, \"emissive_r\"=0, \"emissive_g\"=0, \"emissive_b\"=0, \"diffuse_r\"=1, \"diffuse_g\"=1, "
                       "\"diffuse_b\"=1, \"absorption_r\"=1, \"absorption_g\"=1, \"absorption_b\"=1, \"specular_r\"=0, "
                       "\"specular_g\"=0, \"specular_b\"=0 WHERE \"Index\"=?6",
                       -1, &st, nullptr);
    for (int p = 1; p <= kPlates; ++p) {
        // The material stores a fraction where the folder stores the whole figure: 25 is written
        // here as 0.25, and as 25 in the Directory rows below.
        sqlite3_bind_double(st, 1, transparency * 0.01);
        sqlite3_bind_double(st, 2, 0);
        sqlite3_bind_double(st, 3, 1);
        sqlite3_bind_double(st, 4, 1);
        sqlite3_bind_double(st, 5, 1);
        sqlite3_bind_int(st, 6, p); // the rows were made in this order
        sqlite3_step(st);
        // A statement that has been stepped takes new values only after a reset; the next round
        // then binds all six again.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The folders live in another file, so they get a connection and a transaction of their own.
    // Both handles are free for reuse because the first pair was finalized and closed.
    sqlite3_open((folder + QStringLiteral("/Plates.sqlite")).toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "UPDATE \"Directory\" SET \"Transparency\"=?1, \"Mirror\"=0, \"Refraction\"=1, \"Gloss\"=1, "
                           "\"Amplitude\"=1, \"EmissionColor\"=0, \"DiffuseColor\"=0, \"AbsorptionColor\"=16777215, "
                           "\"ReflectColor\"=16777215 WHERE \"id\"=?2", -1, &st, nullptr);
    // Starts at 2 because the root is the source of the values, not a target.
    for (int f = 2; f <= kFolders + 1; ++f) {
        sqlite3_bind_double(st, 1, transparency);
        sqlite3_bind_int(st, 2, f);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Times the catalogue's way and the plain way in turn on the same files. The set stays open
// throughout, so after a plain update its rows in memory no longer match the files; the next apply
// works from the rows in memory.
void BM_ApplyToFolderRenderValues(benchmark::State &state)
{
    const QString folder = Folder();
    TCatalogueDatabases set(folder);
    set.Open();
    auto *root = set.TablePlateDirectory->FindByKey(1);
    // Without the root or with plates missing, the times would describe less work than the goal
    // names. Returning here leaves the global figures at zero, and main then prints no goal for
    // them.
    if (!root || set.TablePlateMaterials->Count() != unsigned(kPlates)) {
        state.SkipWithError("catalogue not made");
        return;
    }
    double apply = 0, plain = 0;
    int turn = 0;
    for (auto _ : state) {
        // Another value each time, so that every row is written.
        root->Transparency = 10 + (++turn % 2) * 10;
        // The clock covers the making of the edit, the push into the rows and the commit, since a
        // user waits for all three.
        const auto t0 = Clock::now();
        // The action names the three tables it covers: folders, plates and the plates' render
        // materials.
        TCatalogueEdit edit({set.TablePlateDirectory, set.TablePlateMaterials, set.TableMaterials});
        ApplyPlateFolder(set, root, 2);
        edit.Commit();
        apply += Ms(t0);
        const auto t1 = Clock::now();
        // Five more than the value just applied, so the plain update also changes every row: after
        // 20 it writes 25, after 10 it writes 15. The edit has to be committed by now, as an open
        // write transaction on these files would make BEGIN IMMEDIATE fail.
        PlainUpdate(folder, root->Transparency + 5);
        plain += Ms(t1);
    }
    const double n = double(state.iterations());
    state.counters["apply_ms"] = apply / n;
    state.counters["plain_ms"] = plain / n;
    state.counters["ratio"] = plain > 0 ? apply / plain : 0;
    gApplyMs = apply / n;
    gPlainApplyMs = plain / n;
}
// An even count, so 20 and 10 are each applied twice.
BENCHMARK(BM_ApplyToFolderRenderValues)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_DecorTextureSizeEdit(benchmark::State &state)
{
    const QString folder = Folder();
    TCatalogueDatabases set(folder);
    set.Open();
    // The row is made and posted before the loop, so only changes to an existing row are timed,
    // and its Index is there for the plain UPDATE's WHERE.
    TDBRowWallMaterial *decor = set.TableWallMaterials->NewRow(nullptr);
    decor->SetName(QStringLiteral("Bench"));
    decor->IsModified = true;
    decor->Post();
    TPreviewControls controls;
    double edit = 0, plain = 0;
    int turn = 0;
    sqlite3 *db = nullptr;
    // Opened once, outside the timing; the catalogue keeps its own connection to the same file.
    sqlite3_open((folder + QStringLiteral("/Walls.sqlite")).toUtf8().constData(), &db);
    for (auto _ : state) {
        // Alternates between 1.2 and 0.6, so each post has a changed width to store.
        const float width = 0.6f + float(++turn % 2) * 0.6f;
        const auto t0 = Clock::now();
        decor->SetWidth(width);
        decor->Post();
        // DoNotOptimize keeps the picture from being dropped as unused. The controls stay the
        // same, so each round renders equal work.
        benchmark::DoNotOptimize(RenderMaterialPreview(controls));
        edit += Ms(t0);
        const auto t1 = Clock::now();
        sqlite3_stmt *st = nullptr;
        // Prepared anew in each round and run without BEGIN, so the UPDATE commits by itself in
        // the step, like a single edit.
        sqlite3_prepare_v2(db, "UPDATE \"WallMaterials\" SET \"Width\"=?1 WHERE \"Index\"=?2", -1, &st, nullptr);
        // The 0.1 keeps this width apart from the one the post has just stored.
        sqlite3_bind_double(st, 1, width + 0.1);
        sqlite3_bind_int(st, 2, decor->Index);
        sqlite3_step(st);
        sqlite3_finalize(st);
        // The same render as on the catalogue's side, so the two times differ only by how the row
        // is written.
        benchmark::DoNotOptimize(RenderMaterialPreview(controls));
        plain += Ms(t1);
    }
    sqlite3_close(db);
    const double n = double(state.iterations());
    state.counters["edit_ms"] = edit / n;
    state.counters["plain_ms"] = plain / n;
    // Only the edit's time is kept for main: its goal is a fixed 16 ms, not a ratio to the plain
    // side.
    gEditMs = edit / n;
}
BENCHMARK(BM_DecorTextureSizeEdit)->Unit(benchmark::kMillisecond)->Iterations(50);

// The edit's two halves apart: the row's store and post alone, and the preview frame's traced
// picture alone (drawn when a preview control changes, not by a texture-size edit).
void BM_DecorTextureSizePost(benchmark::State &state)
{
    TCatalogueDatabases set(Folder());
    set.Open();
    // Named differently from the decor of the edit benchmark, whose row may already be in the
    // shared folder.
    TDBRowWallMaterial *decor = set.TableWallMaterials->NewRow(nullptr);
    decor->SetName(QStringLiteral("Bench post"));
    decor->IsModified = true;
    decor->Post();
    int turn = 0;
    for (auto _ : state) {
        // The same two widths as in the edit benchmark, so this time can be set beside that one.
        decor->SetWidth(0.6f + float(++turn % 2) * 0.6f);
        decor->Post();
    }
}
BENCHMARK(BM_DecorTextureSizePost)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MaterialPreviewTrace(benchmark::State &state)
{
    const TPreviewControls controls;
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderMaterialPreview(controls));
}
BENCHMARK(BM_MaterialPreviewTrace)->Unit(benchmark::kMillisecond)->Iterations(50);

// Builds the preview's scene without asking for a picture; it is reported in microseconds, unlike
// the other benchmarks here.
void BM_MaterialPreviewScene(benchmark::State &state)
{
    const TPreviewControls controls;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildMaterialPreviewScene(controls));
}
BENCHMARK(BM_MaterialPreviewScene)->Unit(benchmark::kMicrosecond)->Iterations(200);

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Each goal is printed only if its benchmark ran to the end; this test also guards the
    // division below.
    if (gPlainApplyMs > 0) {
        PrintGoal("folder render values into 20,000 plates", gApplyMs, TGoalRelation::Below, 1000, " ms");
        PrintGoal("folder render values / plain UPDATE", gApplyMs / gPlainApplyMs, TGoalRelation::AtMost, 3);
    }
    if (gEditMs > 0) PrintGoal("decor texture-size edit with its preview", gEditMs, TGoalRelation::Below, 16, " ms");
    benchmark::Shutdown();
    return 0;
}
