// The plate chooser over 20,000 plates with pictures in one class and thickness: the fill up to
// the first paint beside a plain sqlite3 SELECT of the same rows (texts into QString), and the
// keyboard search in the name list with the pictures following. Goals: the fill within 2x of the
// plain read and under 200 ms, pictures made only for painted items, under 16 ms a key.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/ui/MaterialChooserFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

using namespace Catalogue;

namespace {

constexpr int kPlates = 20000;
using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct TBenchCatalogue {
    QTemporaryDir dir;
    std::unique_ptr<TCatalogueDatabases> set;
    int32_t classKey = 0;
    TBenchCatalogue()
    {
        {
            TCatalogueDatabases schema(dir.path());
            schema.Open();
            TDBRowClass *c = schema.TableClasses->NewRow(nullptr);
            c->SetName(QStringLiteral("ЛДСП"));
            c->Post();
            classKey = c->Index;
        }
        TDbConnection plates(dir.path() + QStringLiteral("/Plates.sqlite"));
        TDbConnection materials(dir.path() + QStringLiteral("/Materials.sqlite"));
        plates.Begin();
        for (int p = 1; p <= kPlates; ++p)
            plates.Exec(QStringLiteral("INSERT INTO \"PlateMaterials\" (\"ParentIndex\", \"Name\", \"Class\", \"FrontColor\", \"SizeZ\", "
                                       "\"Priority\", \"RowProperties\") VALUES (0, ?, ?, ?, 0.016, 0, 0)"),
                        {QStringLiteral("Плита %1").arg(p, 5, 10, QLatin1Char('0')), classKey, QStringLiteral("Материал %1").arg(p)});
        plates.Commit();
        materials.Begin();
        for (int p = 1; p <= kPlates; ++p)
            materials.Exec(QStringLiteral("INSERT INTO \"Materials\" (\"ParentIndex\", \"Name\", \"diffuse_r\", \"diffuse_g\", \"diffuse_b\", "
                                          "\"Priority\", \"RowProperties\") VALUES (0, ?, ?, 0.5, 0.5, 0, 0)"),
                           {QStringLiteral("Материал %1").arg(p), double(p % 100) / 100});
        materials.Commit();
        set = std::make_unique<TCatalogueDatabases>(dir.path());
        set->Open();
    }
};

TBenchCatalogue &Bench()
{
    static TBenchCatalogue b;
    return b;
}

std::size_t PlainRead(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"Name\", \"Class\", \"SizeZ\", \"FrontColor\" FROM \"PlateMaterials\"", -1, &st, nullptr);
    std::vector<QString> texts;
    std::size_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i : {0, 3})
            texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
        sum += std::size_t(sqlite3_column_int(st, 1)) + std::size_t(sqlite3_column_double(st, 2) * 1000);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum + texts.size();
}

void BM_PlateChooserFill(benchmark::State &state)
{
    TBenchCatalogue &b = Bench();
    const std::vector<TDBRowPlateMaterial *> rows(b.set->TablePlateMaterials->Rows.begin(), b.set->TablePlateMaterials->Rows.end());
    double fill = 0, plain = 0, decoded = 0;
    for (auto _ : state) {
        TFrameDBSelPlateMaterial frame(nullptr, b.set.get());
        frame.resize(320, 600);
        frame.SelectedClass = b.classKey;
        frame.SelectedThickness = 0.016;
        frame.show();
        QApplication::processEvents();
        const auto t0 = Clock::now();
        frame.SetMaterials(rows);
        frame.repaint();
        frame.PreviewTreeView->viewport()->repaint();
        const auto t1 = Clock::now();
        fill += Ms(t0, t1);
        decoded += frame.DecodedPictures();
        if (frame.Lists().Names.size() != kPlates) state.SkipWithError("names lost");
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(PlainRead(b.dir.path() + QStringLiteral("/Plates.sqlite")));
        plain += Ms(t2, Clock::now());
    }
    const double n = double(state.iterations());
    state.counters["fill_ms"] = fill / n;
    state.counters["plain_ms"] = plain / n;
    state.counters["ratio"] = plain > 0 ? fill / plain : 0;
    state.counters["pictures_made"] = decoded / n;
    state.counters["goal_ratio"] = 2;
    state.counters["goal_ms"] = 200;
}
BENCHMARK(BM_PlateChooserFill)->Unit(benchmark::kMillisecond)->Iterations(3);

// The fill's lists alone (filters, distinct names, their Russian order), without the widgets.
void BM_PlateChooserLists(benchmark::State &state)
{
    TBenchCatalogue &b = Bench();
    std::vector<TMaterialCandidate> candidates;
    for (TDBRowPlateMaterial *r : b.set->TablePlateMaterials->Rows)
        candidates.push_back(TMaterialCandidate{r, r->Class, r->SizeZ, r->GetName()});
    for (auto _ : state) {
        TMaterialChoiceState choice;
        choice.SelectedClass = b.classKey;
        choice.SelectedThickness = 0.016;
        benchmark::DoNotOptimize(BuildMaterialChoice(candidates, b.set->TableClasses, choice, false));
    }
}
BENCHMARK(BM_PlateChooserLists)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_PlateChooserKeyboardSearch(benchmark::State &state)
{
    TBenchCatalogue &b = Bench();
    const std::vector<TDBRowPlateMaterial *> rows(b.set->TablePlateMaterials->Rows.begin(), b.set->TablePlateMaterials->Rows.end());
    TFrameDBSelPlateMaterial frame(nullptr, b.set.get());
    frame.resize(320, 600);
    frame.SelectedClass = b.classKey;
    frame.SelectedThickness = 0.016;
    frame.show();
    frame.SetMaterials(rows);
    QApplication::processEvents();
    double worst = 0, total = 0;
    int keys = 0;
    const QString typed = QStringLiteral("Плита 1");
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            const QString text = round ? QStringLiteral("Плита 12") : typed;
            for (const QChar c : text) {
                const auto t0 = Clock::now();
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(frame.MaterialList, &press);
                frame.PreviewTreeView->viewport()->repaint();
                const double ms = Ms(t0, Clock::now());
                worst = std::max(worst, ms);
                total += ms;
                ++keys;
            }
            // A pause longer than the keyboard search interval starts a new search.
            for (auto until = Clock::now() + std::chrono::milliseconds(QApplication::keyboardInputInterval() + 50); Clock::now() < until;)
                QApplication::processEvents();
        }
    }
    if (frame.SelectedName.isEmpty()) state.SkipWithError("no name chosen by the keys");
    state.counters["key_ms"] = keys ? total / keys : 0;
    state.counters["worst_key_ms"] = worst;
    state.counters["pictures_made"] = frame.DecodedPictures();
    state.counters["goal_key_ms"] = 16;
}
BENCHMARK(BM_PlateChooserKeyboardSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
