// The update folder's "Delete.info": 100,000 lines against a table of 5,000 products, beside
// a plain loop that splits the same text and parses every line's folder key. Goal: under 1 s
// (one database look-up per line and row took minutes).
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"
#include "catalogue/DBUpdate.h"
#include "catalogue/FolderBase.h"
#include "catalogue/TableBase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace Catalogue;

namespace {

// Fills a temporary database with 5,000 products and times one ApplyDeleteList call over a
// 100,000-line text, next to a bare split and parse of the same text. ListText makes that text
// before either timed loop starts. The rows are written and saved while the clock is paused, and
// main prints the goal from the delete time alone.
class TProduct : public TAFolderBase {
public:
    using TAFolderBase::TAFolderBase;
    void Describe(TColumnIo &io) override { io.Text("Article", Article); }
    QString Article;
};

constexpr int kRows = 5000, kLines = 100000;

QString ListText()
{
    QString text;
    // For i = 8 the line is ART-8&1: an article, an ampersand and a folder key from 0 to 6. Stored
    // articles begin with KEEP-, so no line names one of them.
    for (int i = 0; i < kLines; ++i) text += QStringLiteral("ART-%1&%2\r\n").arg(i).arg(i % 7);
    return text;
}

void MakeApplication()
{
    if (QCoreApplication::instance()) return;
    // Static, because QCoreApplication holds argc by reference and needs argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "bench_update";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

void BM_DeleteList(benchmark::State &state)
{
    MakeApplication();
    const QString text = ListText();
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder and database give each pass the same start. Destruction runs in reverse, so
        // the table and connection go before their folder.
        QTemporaryDir dir;
        TDbConnection db(dir.path() + QStringLiteral("/p.sqlite"));
        TATableBase<TProduct> table(db, QStringLiteral("products"));
        for (int i = 0; i < kRows; ++i) {
            TProduct *p = table.NewRow(nullptr);
            p->ParentIndex = i % 7;
            p->SetName(QStringLiteral("p%1").arg(i));
            p->Article = QStringLiteral("KEEP-%1").arg(i);
            p->IsModified = true;
        }
        table.Save();
        state.ResumeTiming();
        TDBUpdate(&table).ApplyDeleteList(text);
    }
}

// The same text split and parsed: what the lines themselves cost.
void BM_PlainLineLoop(benchmark::State &state)
{
    const QString text = ListText();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // The piece after the last line break is empty, so amp is -1 and it adds nothing.
            const qsizetype amp = line.lastIndexOf(QLatin1Char('&'));
            if (amp >= 0) sum += line.mid(amp + 1).trimmed().toInt();
        }
        benchmark::DoNotOptimize(sum);
    }
}

}

// The count is fixed because the paused set-up still takes real time in every pass.
BENCHMARK(BM_DeleteList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainLineLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        if (const double ms = times.Time("BM_DeleteList"); ms > 0)
            PrintGoal("delete list of 100,000 lines on 5,000 products", ms, TGoalRelation::Below, 1000, " ms");
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
