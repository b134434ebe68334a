/*
 * Collects a specification piece by piece and turns it into a report document for paper, PDF or
 * preview. Initialize has to come before the rows, surcharges and total, because it replaces the
 * three tables and clears the rest. The add methods then append finished cell texts, and Document
 * puts them together with the order and the currency. Painting, writing a PDF and showing each
 * build their own document from that stored state, so they can be repeated and give the same
 * content.
 */
#include "pricing/ui/SpecificationReport.h"

#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "pricing/Money.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>

namespace Pricing {

// Gives six lines whatever the order holds; an empty value leaves its caption followed by a space.
QStringList OrderHeadLines(const TOrderTexts &order)
{
    // The values are references into `order`, which outlives this array, so no text is copied
    // until the lines are joined.
    const struct {
        const char *caption;
        const QString &value;
    } lines[] = {{"Номер заказа:", order.Number},     {"Наименование заказа:", order.Name},
                 {"ФИО Заказчика:", order.Customer}, {"Адрес:", order.Address},
                 {"Заказ принят:", order.OrderDate}, {"Дата изготовления:", order.MadeDate}};
    QStringList out;
    for (const auto &l : lines) out << TranslateText(QString::fromUtf8(l.caption)) + QLatin1Char(' ') + l.value;
    return out;
}

// The order texts are not reset here, so InitMorvaReport may come before or after this call.
void TSpecificationPreview::Initialize(const QString &currency)
{
    FCurrency = currency;
    // Column shares of the width, the name's the widest in each table (the accompanying items
    // have theirs third, without a colour) and going on over further lines when it must;
    // numbers on the right.
    const std::vector<double> withColour{0.05, 0.14, 0.14, 0.33, 0.09, 0.12, 0.13};
    // Both share lists have seven entries, one for each header, and add up to 1; a changed share
    // has to be made up in another column.
    const std::vector<double> items{0.05, 0.12, 0.36, 0.10, 0.09, 0.12, 0.16};
    // Each call returns a table without rows, so assigning it drops the rows of an earlier
    // specification.
    const auto table = [](const QString &title, const QStringList &headers, const std::vector<double> &shares, int wrap) {
        TReportTable t;
        t.Title = title;
        t.Headers = headers;
        t.Shares = shares;
        // Columns count from 0: 4, 5 and 6 are quantity or size, price and sum in all three
        // tables, which is why one value serves them all.
        t.RightFrom = 4;
        t.WrapColumn = wrap;
        return t;
    };
    FObjects = table(TranslateText(QStringLiteral("Предметный ряд")),
                     {QStringLiteral("№"), TranslateText(QStringLiteral("Артикул")), TranslateText(QStringLiteral("Цвет")),
                      TranslateText(QStringLiteral("Наименование")), TranslateText(QStringLiteral("Кол-во")),
                      TranslateText(QStringLiteral("Цена")), TranslateText(QStringLiteral("Сумма"))},
                     withColour, 3);
    FAtts = table(TranslateText(QStringLiteral("Дополнения")),
                  {QStringLiteral("№"), TranslateText(QStringLiteral("Артикул")), TranslateText(QStringLiteral("Наименование")),
                   TranslateText(QStringLiteral("Ед. изм.")), TranslateText(QStringLiteral("Кол-во")),
                   TranslateText(QStringLiteral("Цена")), TranslateText(QStringLiteral("Сумма"))},
                  items, 2);
    FLongItems = table(TranslateText(QStringLiteral("Длинномеры")),
                       {QStringLiteral("№"), TranslateText(QStringLiteral("Артикул")), TranslateText(QStringLiteral("Цвет")),
                        TranslateText(QStringLiteral("Наименование")), TranslateText(QStringLiteral("Размер")),
                        TranslateText(QStringLiteral("Цена")), TranslateText(QStringLiteral("Сумма"))},
                       withColour, 3);
    FSurcharges.clear();
    FTotal = 0;
}

// The row number comes from the rows already present, so the first object gets 1; the other two
// tables print the number the caller passes.
void TSpecificationPreview::MorvaAddObject(const QString &article, const QString &colour, const QString &name, int32_t count,
                                      double cost, double sum)
{
    FObjects.Rows.push_back({QString::number(FObjects.Rows.size() + 1), article, colour, name, QString::number(count),
                             CellText(cost), CellText(sum)});
}

// The article arrives last but is printed second. No sum is passed in, so it is worked out from
// the count and cost texts: 3 at 20 multiplies to 60, which then goes through RoundMoney.
void TSpecificationPreview::MorvaAddAtts(const QString &number, const QString &name, const QString &unit,
                                            const QString &count, const QString &cost, const QString &article)
{
    const double sum = RoundMoney(CellNumber(count) * CellNumber(cost));
    FAtts.Rows.push_back({number, article, name, unit, count, cost, CellText(sum)});
}

// Nothing is calculated here: the sum is printed as given, and `count` lands under the heading
// "Размер".
void TSpecificationPreview::MorvaAddVarLength(const QString &number, const QString &article, const QString &colour,
                                        const QString &name, const QString &count, const QString &cost, const QString &sum)
{
    FLongItems.Rows.push_back({number, article, colour, name, count, cost, sum});
}

// The percent is folded into the caption, giving the form "name (10%)"; only the amount stays a
// number until Document formats it.
void TSpecificationPreview::AddAddition(const QString &name, double percent, double amount)
{
    FSurcharges.push_back({name + QStringLiteral(" (") + CellText(percent) + QStringLiteral("%)"), amount});
}

// Keeps the collected data, so the pages and Total remain available after the caller has finished.
void TSpecificationPreview::Deinitialize() {}

TReportDocument TSpecificationPreview::Document() const
{
    TReportDocument doc;
    doc.PreviewName = QStringLiteral("SpecificationPreview");
    doc.TopLine = FOrder.Shop.isNull() ? QStringLiteral("") : FOrder.Shop;  // drawn even when empty
    doc.Caption = TranslateText(QStringLiteral("Спецификация"));
    doc.HeadLines = OrderHeadLines(FOrder);
    // The tables are copied in printing order, and one without rows is handed over too.
    for (const TReportTable *t : {&FObjects, &FAtts, &FLongItems}) doc.Tables.push_back(*t);
    for (const auto &[caption, amount] : FSurcharges)
        doc.FootNotes << caption + QStringLiteral(": ") + CellText(amount) + QLatin1Char(' ') + FCurrency;
    // Prints the total as handed over; neither the rows nor the surcharges are added up here.
    doc.FootLines << TranslateText(QStringLiteral("Итого:")) + QLatin1Char(' ') + CellText(FTotal) + QLatin1Char(' ') + FCurrency;
    return doc;
}

int TSpecificationPreview::Paint(QPagedPaintDevice &device) const { return Document().Paint(device); }

bool TSpecificationPreview::WritePdf(const QString &fileName) const { return Document().WritePdf(fileName); }

void TSpecificationPreview::ShowMorvaSpecification() { Document().Show(FParent, PdfFile, AskPdfFile); }

}
