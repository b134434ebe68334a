/*
 * Hands a project's priced lists to a report sink and fits the printed surcharges to the rounded
 * total. The total is recalculated first, because the surcharge amounts are derived from it and
 * from the base sum.
 */
#include "pricing/Specification.h"

#include "framework/NumberFormat.h"
#include "pricing/Money.h"

namespace Pricing {

QString CellText(double value) { return NumberFormat::FloatToStr(value); }

std::vector<double> PrintedSurcharges(const TPriceLists &lists, const std::vector<TSurcharge> &surcharges)
{
    std::vector<double> amounts;
    // What the surcharges must add up to. A base of 157.50 and a total of 181.12 leave 23.62; the
    // first takes 15.75 and the last gets 7.87.
    double left = RoundMoney(lists.Total - RoundMoney(lists.BaseSum));
    for (const TSurcharge &s : surcharges)
        if (s.Used) amounts.push_back(RoundMoney(s.Percent * lists.BaseSum * 0.01));
    // Without a surcharge in use there is no last entry to adjust, and back() needs one.
    if (amounts.empty()) return amounts;
    for (std::size_t i = 0; i + 1 < amounts.size(); ++i) left -= amounts[i];
    amounts.back() = RoundMoney(left);
    return amounts;
}

void PrintSpecification(TPriceLists &lists, const std::vector<TSurcharge> &surcharges, const QString &currency,
                        const TOrderTexts &order, ISpecificationSink &sink)
{
    lists.RecalcTotal(surcharges);
    sink.Initialize(currency);
    // The sink is released however the run ends.
    struct TRelease {
        ISpecificationSink &Sink;
        ~TRelease() { Sink.Deinitialize(); }
    } release{sink};
    sink.InitMorvaReport(order);
    for (const TObjectLine &line : lists.Objects)
        sink.MorvaAddObject(line.Article, line.Color, line.Name, line.Count, line.Cost, line.Summa);
    int number = 1;
    // An item without a count prints an empty text, not a zero.
    for (const TAttLine &line : lists.Atts)
        sink.MorvaAddAtts(QString::number(number++), line.Name, line.Unit, line.Count ? CellText(*line.Count) : QString(),
                             CellText(line.Cost), line.Article);
    number = 1;
    for (const TLongLine &line : lists.LongItems)
        sink.MorvaAddVarLength(QString::number(number++), line.Article, line.Color, line.Name, CellText(line.Count),
                         CellText(line.Cost), CellText(line.Summa));
    const std::vector<double> amounts = PrintedSurcharges(lists, surcharges);
    // Amounts exist only for used surcharges, so this index advances separately from the loop.
    std::size_t next = 0;
    for (const TSurcharge &s : surcharges)
        if (s.Used) sink.AddAddition(s.Name, s.Percent, amounts[next++]);
    sink.SetItogSumm(lists.Total);
    sink.ShowMorvaSpecification();
}

}
