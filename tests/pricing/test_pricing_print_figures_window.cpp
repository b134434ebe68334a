// The printed figures of the real main window against the price dialog's, over many amounts,
// long items in metres and surcharges: the dialog's "Итого" (from "Заказ" > "Спецификация"),
// the specification's PDF ("Список объектов") and the order's title sheet ("Титульный лист")
// read back with pdftotext. Each printed line sum is the dialog's, the printed surcharges and
// line sums add up to the printed total, and that total is the dialog's; a long accompanying
// item's name is printed whole, and a showroom without details prints no empty separators.
#include "tests/pricing/PricingWindowTest.h"

#include "pricing/Money.h"
#include "pricing/Specification.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace Pricing;
using namespace pricing_window_test;

namespace pricing_print_figures_window_test {

struct TFiguresCase {
    double ObjectPrice;
    int Copies;  // of the object: one line counting them
    double LongPrice, LongMetres;  // no long item when the price is 0
    std::vector<double> Percents;  // the surcharges in use
};

long long Cents(const QString &text)
{
    QString t = text;
    t.remove(QChar(' ')).remove(QChar(0xA0)).replace(QLatin1Char(','), QLatin1Char('.'));
    return std::llround(t.toDouble() * 100);
}

constexpr long long NotInCents = std::numeric_limits<long long>::min();

class PricingPrintFigures : public PricingWindow {
protected:
    // The surcharges of the catalogue: the first ones at these percents and in use, the rest not.
    void UseSurcharges(const std::vector<double> &percents)
    {
        auto *table = Catalogue::CatalogueDatabases()->TableAdditions;
        while (table->Count() < percents.size()) table->NewRow(nullptr);
        for (unsigned i = 0; i < table->Count(); ++i) {
            Catalogue::TDBRowAddition *row = table->At(int(i));
            row->SetIsUse(i < percents.size());
            if (i < percents.size()) {
                row->SetName(QStringLiteral("Надбавка %1").arg(i + 1));
                row->SetAddition(percents[i]);
            }
        }
    }
    static QString PdfText(const QString &pdf)
    {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!text.waitForFinished(20000) || text.exitCode() != 0) return {};
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    // The PDF a command's preview saves.
    QString PrintedText(const char *command, const QString &pdf)
    {
        QFile::remove(pdf);
        form->PriceDialog()->AskPdfFile = [pdf] { return pdf; };
        WhileModal<QPrintPreviewDialog>(
            [&](QPrintPreviewDialog *preview) {
                if (QAction *save = preview->findChild<QAction *>(QStringLiteral("SavePdf"))) save->trigger();
                preview->reject();
            },
            [&] { Command(command)->trigger(); });
        return PdfText(pdf);
    }
    // The last number of the printed line holding `key`, in cents; -1 without such a line.
    static long long LastNumberOfLine(const QString &text, const QString &key)
    {
        static const QRegularExpression number(QStringLiteral("(-?[0-9]+(,[0-9]+)?)\\s*$"));
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.contains(key)) {
                const QRegularExpressionMatch m = number.match(line.trimmed());
                if (m.hasMatch()) return Cents(m.captured(1));
            }
        return -1;
    }
    // The amounts after "label...: " and before " руб." on the printed lines, in cents; an
    // amount printed with more than two decimals counts as NotInCents.
    static std::vector<long long> Amounts(const QString &text, const QString &label)
    {
        std::vector<long long> out;
        const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("[^\\n]*?:\\s*(-?[0-9]+(,[0-9]+)?)\\s*руб\\."));
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.push_back(m.captured(2).size() > 3 ? NotInCents : Cents(m.captured(1)));
        }
        return out;
    }
};

}
using namespace pricing_print_figures_window_test;

TEST_F(PricingPrintFigures, EveryPrintShowsTheDialogsFiguresAndItsTotal)
{
    const TFiguresCase cases[] = {
        {100.05, 1, 0, 0, {10}},             // 110,055: the dialog's 110,05, once printed 110,06
        {50, 2, 25, 2.3, {10, 5}},           // 157,50 + 15,75 + 7,875 = 181,125: 181,12
        {1234567.89, 1, 0, 0, {}},           // more than 32 bits hold to the cent
        {99999.99, 1, 12.35, 2.45, {12.5, -3}},
        {0.01, 3, 0, 0, {50}},
        {111.11, 3, 19.99, 1.234, {3, 3, 3}},
        {2.675, 1, 0, 0, {0}},
        {55555.55, 2, 7.77, 4.2, {7.5, 2.25}},
        {10.005, 4, 3.33, 0.5, {33.3}},
        {987654.32, 1, 1.01, 10.001, {18, 0.5}},
    };
    const QString pdf = root.filePath(QStringLiteral("figures.pdf"));
    for (const TFiguresCase &c : cases) {
        SCOPED_TRACE(c.ObjectPrice);
        Command("mmaNew")->trigger();
        UseSurcharges(c.Percents);
        for (int i = 0; i < c.Copies; ++i) Add(QStringLiteral("Ш-1"), QStringLiteral("Тумба"), c.ObjectPrice, 0, 600);
        if (c.LongPrice > 0) Add(QStringLiteral("T-38"), QStringLiteral("Столешница"), c.LongPrice, 4, c.LongMetres * 1000);

        QString objectSum, longSum, total;
        WhileModal<TSimplePriceMakingDlg>(
            [&](TSimplePriceMakingDlg *dlg) {
                objectSum = Cell(dlg->ObjectDBGrid, 0, 5);
                if (c.LongPrice > 0) longSum = Cell(dlg->VarLengthDBGrid, 0, 4);
                total = CellText(dlg->FloatEdit1->Value());
                QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton);
            },
            [&] { Command("mmaPrintReports")->trigger(); });
        ASSERT_FALSE(total.isEmpty());

        const QString spec = PrintedText("mmaItemsList", pdf);
        if (spec.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
        const std::vector<long long> specTotal = Amounts(spec, QStringLiteral("Итого"));
        ASSERT_EQ(specTotal.size(), 1u) << spec.toStdString();
        EXPECT_EQ(specTotal[0], Cents(total)) << "dialog " << total.toStdString() << "\n" << spec.toStdString();
        EXPECT_EQ(LastNumberOfLine(spec, QStringLiteral("Тумба")), Cents(objectSum));
        long long lines = Cents(objectSum);
        if (c.LongPrice > 0) {
            EXPECT_EQ(LastNumberOfLine(spec, QStringLiteral("Столешница")), Cents(longSum)) << spec.toStdString();
            lines += Cents(longSum);
        }
        const std::vector<long long> surcharges = Amounts(spec, QStringLiteral("Надбавка"));
        ASSERT_EQ(surcharges.size(), c.Percents.size()) << spec.toStdString();
        for (long long s : surcharges) {
            EXPECT_NE(s, NotInCents) << "printed in cents\n" << spec.toStdString();
            lines += s;
        }
        EXPECT_EQ(lines, specTotal[0]) << "the printed lines add up to the printed total\n" << spec.toStdString();

        const QString title = PrintedText("mmaOrderTitle", pdf);
        const std::vector<long long> titleTotal = Amounts(title, QStringLiteral("Итого"));
        ASSERT_EQ(titleTotal.size(), 1u) << title.toStdString();
        EXPECT_EQ(titleTotal[0], Cents(total)) << "title sheet\n" << title.toStdString();
    }
}

TEST_F(PricingPrintFigures, LongItemNamesPrintWholeAndAShowroomWithoutDetailsPrintsNoSeparators)
{
    Catalogue::TCatalogueTables *tables = Catalogue::CatalogueDatabases();
    Catalogue::TDBRowAtts *item = tables->TableAtts->NewRow(nullptr);
    item->SetName(QStringLiteral("Конфирмат евровинт 7x50 оцинкованный"));
    item->SetCost(0.07);
    item->SetUnit(QStringLiteral("шт"));
    UseSurcharges({});
    Add(QStringLiteral("Ш-1"), QStringLiteral("Тумба"), 100, 0, 600);
    WhileModal<TSimplePriceMakingDlg>(
        [&](TSimplePriceMakingDlg *dlg) {
            dlg->ChooseAtts = [](std::vector<TChosenAtt> &rows) {
                for (TChosenAtt &r : rows) r.Ticked = r.Name.startsWith(QStringLiteral("Конфирмат евровинт"));
                return true;
            };
            QTest::mouseClick(dlg->Button2, Qt::LeftButton);
            TypeInto(dlg->MorvaAttsDBGrid, 0, 2, QStringLiteral("40"));
            QTest::mouseClick(dlg->CloseBtn, Qt::LeftButton);
        },
        [&] { Command("mmaPrintReports")->trigger(); });
    // settings.ini of the test's data root holds no [Info].
    const QString spec = PrintedText("mmaItemsList", root.filePath(QStringLiteral("names.pdf")));
    if (spec.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    // The name goes on over a second line of its row, nothing cut (the headers neither).
    EXPECT_TRUE(spec.contains(QStringLiteral("Конфирмат евровинт 7x50"))) << spec.toStdString();
    EXPECT_TRUE(spec.contains(QStringLiteral("оцинкованный"))) << spec.toStdString();
    EXPECT_FALSE(spec.contains(QChar(0x2026))) << spec.toStdString();
    EXPECT_EQ(LastNumberOfLine(spec, QStringLiteral("Конфирмат")), 280);  // 40 x 0,07
    EXPECT_FALSE(spec.contains(QStringLiteral("Тел:"))) << spec.toStdString();
    EXPECT_FALSE(spec.contains(QStringLiteral(", ,"))) << spec.toStdString();
}
