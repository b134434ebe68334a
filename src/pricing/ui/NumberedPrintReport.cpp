/*
 * Turns the numbered print's calls into a report document: product rows gather in one untitled
 * table and footer rows become total lines. _CreateForm comes first, since it empties the document
 * and would wipe anything already gathered.
 */
#include "pricing/ui/NumberedPrintReport.h"

#include "framework/Translate.h"

namespace Pricing {

void TNumberedPrintPreview::_CreateForm()
{
    FDoc = {};
    FDoc.PreviewName = QStringLiteral("NumberedPrintPreview");
    FDoc.Caption = TranslateText(QStringLiteral("Активное окно(с нумерацией)"));
}

void TNumberedPrintPreview::_AddProduct(const QStringList &cells)
{
    TReportTable &table = FDoc.Table(QString(), {QStringLiteral("№"), TranslateText(QStringLiteral("Артикул")),
                                                 TranslateText(QStringLiteral("Наименование")),
                                                 TranslateText(QStringLiteral("Размеры")),
                                                 TranslateText(QStringLiteral("Кол-во")), TranslateText(QStringLiteral("Цена")),
                                                 TranslateText(QStringLiteral("Сумма"))});
    // Columns 4 to 6 (count, price, sum) are right-aligned. Repeating this per row changes
    // nothing: the same empty title finds the same table.
    table.RightFrom = 4;
    table.Rows.push_back(cells);
}

void TNumberedPrintPreview::_AddFooterRow(const QStringList &cells)
{
    // value(0) gives an empty text for an empty list, so the line is then the label alone.
    FDoc.FootLines << TranslateText(QStringLiteral("Итого:")) + QLatin1Char(' ') + cells.value(0);
}

}
