// A 20-page specification written as a PDF beside QPdfWriter drawing the same texts in place
// (no tables, no page count pass): goal within 1.5x and under 1 s.
#include "../include/Goal.h"
#include "../include/TimeKeeper.h"
#include "pricing/ui/SpecificationReport.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

namespace {

// Lines enough for 20 A4 pages at 300 dpi.
constexpr int kLines = 1000;

QString Article(int i) { return QStringLiteral("A-%1").arg(i, 4, 10, QLatin1Char('0')); }

void FillSpecification(Pricing::TSpecificationPreview &sink)
{
    sink.Initialize(QStringLiteral("руб."));
    sink.InitMorvaReport({QStringLiteral("17"), QStringLiteral("Кухня"), QStringLiteral("Иванов"), QStringLiteral("Москва"),
                    QStringLiteral("19.12.2026"), QStringLiteral("01.12.2026"), QStringLiteral("Салон")});
    for (int i = 0; i < kLines; ++i)
        sink.MorvaAddObject(Article(i), QStringLiteral("Дуб"), QStringLiteral("Шкаф навесной"), 1 + i % 3, 1000 + i, 1000 + i);
}

// An A4 PDF at 300 dpi into memory, handed to `draw`.
template <class F> void InMemoryPdf(F &&draw)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    draw(pdf);
}

void BM_SpecificationPdf(benchmark::State &state)
{
    Pricing::TSpecificationPreview sink(nullptr);
    FillSpecification(sink);
    int pages = 0;
    for (auto _ : state) InMemoryPdf([&](QPdfWriter &pdf) { pages = sink.Paint(pdf); });
    state.counters["pages"] = pages;
}
BENCHMARK(BM_SpecificationPdf)->Unit(benchmark::kMillisecond)->Repetitions(7);

void BM_PlainPdfTexts(benchmark::State &state)
{
    for (auto _ : state) InMemoryPdf([](QPdfWriter &pdf) {
        QPainter painter(&pdf);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        const int line = painter.fontMetrics().height() + 18, bottom = pdf.height() - 200;
        int y = 180;
        for (int i = 0; i < kLines; ++i) {
            if (y + line > bottom) {
                pdf.newPage();
                y = 180;
            }
            const QString cells[] = {QString::number(i + 1), Article(i), QStringLiteral("Дуб"), QStringLiteral("Шкаф навесной"),
                                     QString::number(1 + i % 3), QString::number(1000 + i), QString::number(1000 + i)};
            int x = 180;
            for (const QString &c : cells) {
                painter.drawText(QPoint(x, y + line - 10), c);
                x += 300;
            }
            y += line;
        }
    });
}
BENCHMARK(BM_PlainPdfTexts)->Unit(benchmark::kMillisecond)->Repetitions(7);

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "--pdf <file>": writes the measured specification once, to look at.
    if (argc == 3 && QByteArray(argv[1]) == "--pdf") {
        Pricing::TSpecificationPreview sink(nullptr);
        FillSpecification(sink);
        return sink.WritePdf(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TTimeKeeper reporter([](const TTimeKeeper &times) {
        const double spec = times.Time("BM_SpecificationPdf"), plain = times.Time("BM_PlainPdfTexts");
        const double specCpu = times.CpuTime("BM_SpecificationPdf"), plainCpu = times.CpuTime("BM_PlainPdfTexts");
        if (spec == 0 || plain == 0 || specCpu == 0 || plainCpu == 0) return;
        // Times are in the benchmarks' unit (ms), medians of the repetitions. The ratio is of CPU
        // time: on the shared machine the wall clock also counts the waits for a core.
        const double ratio = specCpu / plainCpu;
        PrintGoal("specification to PDF", spec, TGoalRelation::Below, 1000, " ms");
        PrintGoal("specification to PDF / drawing the texts in place, CPU time", ratio, TGoalRelation::AtMost, 1.5);
        std::printf("the same in wall time: %.2f (no goal of its own)\n", spec / plain);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
