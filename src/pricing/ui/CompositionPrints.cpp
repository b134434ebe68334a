/*
 * Gathers the calls of two composition reports into a report document: head and foot lines are
 * appended, and each row goes to the table found by its translated title. A table is made by the
 * first row sent to it, so the order of first calls sets the order of the tables, and a list
 * without rows leaves none.
 */
#include "pricing/ui/CompositionPrints.h"

#include "framework/Translate.h"

namespace Pricing {

namespace {


// Shared by the fittings tables of both reports, so a change of column order here must be made in
// the cells of both callers.
QStringList FittingHeaders()
{
    return {QStringLiteral("№"), Tr("Наименование"), Tr("Кол-во"), Tr("Ед.изм."), Tr("Цена"), Tr("Артикул")};
}

}

void TTableReportPreview::_AddHeaderRow(const QString &first, const QString &second)
{
    FDoc.HeadLines << Tr("Заказ:") + QLatin1Char(' ') + first;
    FDoc.HeadLines << Tr("ФИО Заказчика:") + QLatin1Char(' ') + second;
}

// The table is made on the first call, so FCaptions has to be filled before it; the cells must
// follow the same order.
void TTableReportPreview::_AddMaterial(const QStringList &cells)
{
    FDoc.Table(Tr("Материалы"), FCaptions).Rows.push_back(cells);
}

void TTableReportPreview::_AddFurniture(const QString &number, const QString &name, const QString &count,
                                       const QString &unit, const QString &cost, const QString &article)
{
    FDoc.Table(Tr("Фурнитура"), FittingHeaders()).Rows.push_back({number, name, count, unit, cost, article});
}

void TTableReportPreview::_AddAddition(const QString &number, const QString &name, const QString &percent,
                                      const QString &amount)
{
    FDoc.Table(Tr("Надбавки"), {QStringLiteral("№"), Tr("Наименование"), Tr("Процент"), Tr("Сумма")})
        .Rows.push_back({number, name, percent, amount});
}

void TTableReportPreview::_AddAtts(const QString &number, const QString &article, const QString &name,
                                  const QString &count, const QString &cost, const QString &sum)
{
    FDoc.Table(Tr("Сопутствующие материалы"),
               {QStringLiteral("№"), Tr("Артикул"), Tr("Наименование"), Tr("Кол-во"), Tr("Цена"), Tr("Сумма")})
        .Rows.push_back({number, article, name, count, cost, sum});
}

void TTableReportPreview::_SetSummCost(const QString &total) { FDoc.FootLines << Tr("Итого:") + QLatin1Char(' ') + total; }

// Only the caption depends on the number: 4 gives "Детали", any other, such as 3, "Материалы".
void TTableReportPreview::_SetActiveReport(int report)
{
    FDoc.Caption = report == 4 ? Tr("Детали") : Tr("Материалы");
}

void TCompositionReportPreview::InitReport(const QString &order, const QString &customer, const QString &shop)
{
    // The shop and caption are replaced but the head lines appended, so a second call on the same
    // document would repeat the order lines.
    FDoc.TopLine = shop;
    FDoc.Caption = Tr("Состав");
    FDoc.HeadLines << Tr("Заказ:") + QLatin1Char(' ') + order << Tr("ФИО Заказчика:") + QLatin1Char(' ') + customer;
}

void TCompositionReportPreview::AddMaterial(const QStringList &cells)
{
    FDoc.Table(Tr("Материалы"), {QStringLiteral("№"), Tr("Артикул"), Tr("Наименование"), Tr("Длина"), Tr("Ширина"),
                                  Tr("Кол-во"), Tr("Площадь"), Tr("Ед.изм."), Tr("Цена"), Tr("Толщина")})
        .Rows.push_back(cells);
}

void TCompositionReportPreview::AddFurniture(const QStringList &cells)
{
    FDoc.Table(Tr("Фурнитура"), FittingHeaders()).Rows.push_back(cells);
}

// Five cells, with the unit before the count, the reverse of the fittings.
void TCompositionReportPreview::AddAtts(const QStringList &cells)
{
    FDoc.Table(Tr("Сопутствующие материалы"),
               {QStringLiteral("№"), Tr("Наименование"), Tr("Ед.изм."), Tr("Кол-во"), Tr("Цена")})
        .Rows.push_back(cells);
}

}
