// The plate chooser over 20,000 plates with pictures in one class and thickness. Its fill up to
// the first paint, from the plates table in memory, as the user waits for it; and the same fill
// with the table read from its SQLite file first, beside a plain sqlite3 read of the same rows and
// columns (every column of every plate, texts into QString), both from the same file. And the
// keyboard search in the name list with the pictures following. Goals: the fill under 200 ms,
// the read and fill within 2x of the plain read, pictures made only for painted items, under
// 16 ms a key.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/ui/MaterialChooserFrame.h"
#include "../include/Goal.h"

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

// Every column of every plate, as the plates table reads them: texts into QString, numbers,
// blobs into QByteArray.
std::size_t PlainRead(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM \"PlateMaterials\"", -1, &st, nullptr);
    std::vector<QString> texts;
    std::vector<QByteArray> blobs;
    std::size_t sum = 0, rows = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: sum += std::size_t(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: sum += std::size_t(sqlite3_column_double(st, i) * 1000); break;
            case SQLITE_TEXT:
                texts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
                break;
            case SQLITE_BLOB:
                blobs.emplace_back(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                break;
            default: break;
            }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows == kPlates ? sum + texts.size() + blobs.size() : 0;
}

// The items of the picture list that lie in its viewport.
int PaintedItems(QListView *list)
{
    int painted = 0;
    const QRect shown = list->viewport()->rect();
    for (int r = 0; r < list->model()->rowCount(); ++r) painted += list->visualRect(list->model()->index(r, 0)).intersects(shown);
    return painted;
}

// The chooser of the plates of the class and thickness, shown.
struct TShownChooser {
    std::vector<TDBRowPlateMaterial *> rows;
    TFrameDBSelPlateMaterial frame;
    explicit TShownChooser(TBenchCatalogue &b)
        : rows(b.set->TablePlateMaterials->Rows.begin(), b.set->TablePlateMaterials->Rows.end()), frame(nullptr, b.set.get())
    {
        frame.resize(320, 600);
        frame.SelectedClass = b.classKey;
        frame.SelectedThickness = 0.016;
        frame.show();
    }
};

// The chooser filled with the plates and painted; the time of the fill and paint. `extra` gains
// the pictures made beyond the painted items.
double FillAndPaint(benchmark::State &state, TBenchCatalogue &b, int &extra)
{
    TShownChooser chooser(b);
    TFrameDBSelPlateMaterial &frame = chooser.frame;
    QApplication::processEvents();
    const auto t0 = Clock::now();
    frame.SetMaterials(chooser.rows);
    frame.repaint();
    frame.PreviewTreeView->viewport()->repaint();
    const double ms = Ms(t0, Clock::now());
    extra += std::max(0, frame.DecodedPictures() - PaintedItems(frame.PreviewTreeView));
    if (frame.Lists().Names.size() != kPlates) state.SkipWithError("names lost");
    return ms;
}

void BM_PlateChooserFill(benchmark::State &state)
{
    TBenchCatalogue &b = Bench();
    const QString file = b.dir.path() + QStringLiteral("/Plates.sqlite");
    double fill = 0, readAndFill = 0, plain = 0;
    int extra = 0;
    for (auto _ : state) {
        fill += FillAndPaint(state, b, extra);
        // The same rows read from the file by the table, then the fill; the plain read beside it.
        const auto t0 = Clock::now();
        b.set->TablePlateMaterials->Load();
        const double load = Ms(t0, Clock::now());
        if (b.set->TablePlateMaterials->Count() != kPlates) state.SkipWithError("plates lost by the table's read");
        readAndFill += load + FillAndPaint(state, b, extra);
        const auto t2 = Clock::now();
        if (PlainRead(file) == 0) state.SkipWithError("the plain read missed plates");
        plain += Ms(t2, Clock::now());
    }
    const double n = double(state.iterations());
    state.counters["fill_ms"] = fill / n;
    state.counters["read_and_fill_ms"] = readAndFill / n;
    state.counters["plain_read_ms"] = plain / n;
    PrintGoal("plate chooser pictures made beyond the painted items, a fill", double(extra) / (2 * n), TGoalRelation::AtMost, 0);
    PrintGoal("plate chooser fill from the table to the first paint", fill / n, TGoalRelation::Below, 200, " ms");
    PrintGoal("plate chooser read and fill / plain SQLite read of the same rows", readAndFill / plain, TGoalRelation::AtMost, 2);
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
    TShownChooser chooser(b);
    TFrameDBSelPlateMaterial &frame = chooser.frame;
    frame.SetMaterials(chooser.rows);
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
    PrintGoal("plate chooser keyboard search, worst key", worst, TGoalRelation::Below, 16, " ms");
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
