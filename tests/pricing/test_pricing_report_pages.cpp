// A report of tables written as a PDF: texts too wide for their cell are cut with an ellipsis,
// the others stand whole, and every row has its lines above and below on every page.
#include "pricing/ui/ReportPages.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace report_pages_test {

QString ReportPagesRun(const QString &program, const QStringList &arguments)
{
    QProcess run;
    run.start(program, arguments);
    if (!run.waitForFinished(20000) || run.exitCode() != 0) return {};
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Runs of dark pixels down one column of the picture, above `bottom`.
int ReportPagesDarkRuns(const QImage &page, int x, int bottom)
{
    int runs = 0;
    bool dark = false;
    for (int y = 0; y < bottom; ++y) {
        const bool now = qGray(page.pixel(x, y)) < 160;
        if (now && !dark) ++runs;
        dark = now;
    }
    return runs;
}

}

using namespace report_pages_test;

TEST(PricingReportPages, WideTextsAreCutAndEveryRowIsRuledOnEveryPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Pricing::TReportDocument doc;
    doc.Caption = QStringLiteral("Отчёт");
    Pricing::TReportTable table{QStringLiteral("Таблица"), {QStringLiteral("Цвет"), QStringLiteral("Код"), QStringLiteral("Сумма")}, {}};
    table.Shares = {0.12, 0.5, 0.38};
    table.RightFrom = 2;
    const QString wide = QStringLiteral("Очень длинное наименование");
    for (int i = 0; i < 80; ++i)
        table.Rows.push_back({i % 2 ? wide : QStringLiteral("Дуб"), QStringLiteral("R-%1").arg(i), QString::number(1000 + i)});
    doc.Tables.push_back(table);
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
    ASSERT_TRUE(doc.WritePdf(pdf));

    const QString text = ReportPagesRun(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(QStringLiteral("Дуб")));
    EXPECT_TRUE(text.contains(QStringLiteral("R-79")));
    EXPECT_TRUE(text.contains(QStringLiteral("1079")));
    EXPECT_FALSE(text.contains(wide)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Очень")));
    EXPECT_TRUE(text.contains(QChar(0x2026)));

    // Down the middle of the sum column: the lines of the header and of each row on the page,
    // and the closing one (the header's grey fill stays lighter than the lines).
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int page = 1; page <= 2; ++page) {
        const int rows = int(pages[page - 1].count(QStringLiteral("R-")));
        ASSERT_GT(rows, 0);
        const QString prefix = dir.filePath(QStringLiteral("page"));
        ReportPagesRun(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                                    QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                    QString::number(page), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
        const QImage picture(prefix + QStringLiteral(".png"));
        ASSERT_FALSE(picture.isNull());
        // 15 mm margins; the sum column is the last 38 % of the width between them.
        const double mm = picture.width() / 210.0;
        const int x = int(15 * mm + (210 - 30) * mm * (1 - 0.38 / 2));
        // Above the foot, where the page number stands.
        EXPECT_EQ(ReportPagesDarkRuns(picture, x, picture.height() - int(18 * mm)), rows + 2) << "page " << page;
    }
}
