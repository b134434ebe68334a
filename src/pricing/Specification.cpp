#include "pricing/Specification.h"

#include "framework/NumberFormat.h"

namespace Pricing {

QString CellText(double value) { return NumberFormat::FloatToStr(value); }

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
    for (const TAttLine &line : lists.Atts)
        sink.MorvaAddAtts(QString::number(number++), line.Name, line.Unit, line.Count ? CellText(*line.Count) : QString(),
                             CellText(line.Cost), line.Article);
    number = 1;
    for (const TLongLine &line : lists.LongItems)
        sink.MorvaAddVarLength(QString::number(number++), line.Article, line.Color, line.Name, CellText(line.Count),
                         CellText(line.Cost), CellText(line.Summa));
    for (const TSurcharge &s : surcharges)
        if (s.Used)
            sink.AddAddition(s.Name, static_cast<float>(s.Percent), static_cast<float>(s.Percent * lists.BaseSum * 0.01));
    sink.ShowMorvaSpecification();
}

}
