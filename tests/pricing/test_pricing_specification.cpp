// The customer specification's calls into its report sink, recorded.
#include "framework/Error.h"
#include "pricing/Money.h"
#include "pricing/Specification.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Pricing;

namespace pricing_specification_test {

// Checks what PrintSpecification sends to its sink, using a recorder that turns each call into one
// string. A test fills the price lists, prints them into the recorder and looks at the strings, so
// the order of the calls counts as well as their values. The recorder can also throw from its show
// step, which lets a test see that the sink is released after a failure. The last test checks the
// rounded surcharges against the total from RecalcTotal before printing.
class TRecordingSink : public ISpecificationSink {
public:
    QStringList Calls;
    bool FailOnShow = false;
    void Initialize(const QString &currency) override { Calls << QStringLiteral("Initialize ") + currency; }
    void InitMorvaReport(const TOrderTexts &o) override
    {
        // Joining with a bar keeps empty fields visible: an order with only the number 17 gives
        // "InitMorvaReport|17||||||", one bar for each blank text.
        Calls << QStringList{QStringLiteral("InitMorvaReport"), o.Number, o.Name, o.Customer, o.Address, o.MadeDate, o.OrderDate, o.Shop}
                     .join(QLatin1Char('|'));
    }
    void MorvaAddObject(const QString &article, const QString &colour, const QString &name, int32_t count, double cost,
                   double sum) override
    {
        // QString::number writes a double with a point and at most six significant digits, so
        // 1234.5 stays "1234.5" in the record.
        Calls << QStringList{QStringLiteral("Object"), article, colour, name, QString::number(count), QString::number(cost),
                             QString::number(sum)}
                     .join(QLatin1Char('|'));
    }
    void MorvaAddAtts(const QString &number, const QString &name, const QString &unit, const QString &count,
                         const QString &cost, const QString &article) override
    {
        // Count and cost arrive here as finished text, so the decimal comma in "1234,5" comes from
        // the caller and not from this recorder.
        Calls << QStringList{QStringLiteral("Att"), number, name, unit, count, cost, article}.join(QLatin1Char('|'));
    }
    void MorvaAddVarLength(const QString &number, const QString &article, const QString &colour, const QString &name,
                     const QString &count, const QString &cost, const QString &sum) override
    {
        Calls << QStringList{QStringLiteral("Long"), number, article, colour, name, count, cost, sum}.join(QLatin1Char('|'));
    }
    void AddAddition(const QString &name, double percent, double amount) override
    {
        Calls << QStringList{QStringLiteral("Surcharge"), name, QString::number(percent), QString::number(amount)}.join(QLatin1Char('|'));
    }
    void SetItogSumm(double total) override { Calls << QStringLiteral("Total|") + QString::number(total); }
    void ShowMorvaSpecification() override
    {
        Calls << QStringLiteral("Show");
        if (FailOnShow) throw NkError(QStringLiteral("printer gone"));
    }
    void Deinitialize() override { Calls << QStringLiteral("Deinitialize"); }
};

}
using namespace pricing_specification_test;

TEST(PricingSpecification, CallsInOrderWithTheirNumbersAndTheUsedSurchargeOnly)
{
    TPriceLists lists;
    TObjectLine object;
    object.Article = QStringLiteral("A-1");
    object.Color = QStringLiteral("Дуб");
    object.Name = QStringLiteral("Шкаф");
    object.Count = 1;
    object.Cost = 1234.5;
    // Post has to run before push_back: the list takes a copy, which a later change to object
    // would not reach.
    TPriceLists::Post(object);
    lists.Objects.push_back(object);
    lists.Atts.push_back({QStringLiteral("Шкант"), 3.0, QStringLiteral("шт"), 1234.5, 0, QStringLiteral("Ш1")});
    // No count at all, which is expected as an empty text between the bars and adds 0 to the base;
    // the zero cost of the next item is written as "0".
    lists.Atts.push_back({QStringLiteral("Лента"), std::nullopt, QStringLiteral("м"), 0.5});
    lists.Atts.push_back({QStringLiteral("Клей"), 0.5, QString(), 0});
    TLongLine top;
    top.Article = QStringLiteral("413");
    top.Name = QStringLiteral("Столешница");
    top.Count = 2;
    top.Cost = 10.25;
    TPriceLists::Post(top);
    lists.LongItems.push_back(top);
    // The same line twice must stay two rows, numbered 1 and 2, that add 20.5 each; equal lines
    // are not merged.
    lists.LongItems.push_back(top);
    // Only the used surcharge may show up: 10 % of 4979 is 497.9, which gives the total 5476.9.
    const std::vector<TSurcharge> surcharges{{QStringLiteral("Выкл"), 7, false}, {QStringLiteral("Доставка"), 10, true}};
    TOrderTexts order;
    order.Number = QStringLiteral("17");
    TRecordingSink sink;
    PrintSpecification(lists, surcharges, QStringLiteral("руб."), order, sink);
    // Base: 1234.5 + 3703.5 + 0 + 0 + 20.5 + 20.5 = 4979; 10 % of it.
    const QStringList expected{
        QStringLiteral("Initialize руб."),
        QStringLiteral("InitMorvaReport|17||||||"),
        QStringLiteral("Object|A-1|Дуб|Шкаф|1|1234.5|1234.5"),
        QStringLiteral("Att|1|Шкант|шт|3|1234,5|Ш1"),
        QStringLiteral("Att|2|Лента|м||0,5|"),
        QStringLiteral("Att|3|Клей||0,5|0|"),
        QStringLiteral("Long|1|413||Столешница|2|10,25|20,5"),
        QStringLiteral("Long|2|413||Столешница|2|10,25|20,5"),
        QStringLiteral("Surcharge|Доставка|10|497.9"),
        QStringLiteral("Total|5476.9"),
        QStringLiteral("Show"),
        QStringLiteral("Deinitialize")};
    EXPECT_EQ(sink.Calls, expected);
    // The test never calculates the base itself, so this value was written into lists by the
    // print.
    EXPECT_DOUBLE_EQ(lists.BaseSum, 4979);
}

TEST(PricingSpecification, EmptyProjectStillShowsAndAFailureReleasesTheSink)
{
    TPriceLists lists;
    TRecordingSink sink;
    // With empty lists the base is 0, yet the used surcharge is still sent, with the amount 0.
    PrintSpecification(lists, {{QStringLiteral("Доставка"), 10, true}}, QString(), {}, sink);
    EXPECT_EQ(sink.Calls, (QStringList{QStringLiteral("Initialize "), QStringLiteral("InitMorvaReport|||||||"),
                                       QStringLiteral("Surcharge|Доставка|10|0"), QStringLiteral("Total|0"), QStringLiteral("Show"),
                                       QStringLiteral("Deinitialize")}));
    TRecordingSink failing;
    failing.FailOnShow = true;
    EXPECT_THROW(PrintSpecification(lists, {}, QString(), {}, failing), NkError);
    EXPECT_EQ(failing.Calls.last(), QStringLiteral("Deinitialize"));
}

TEST(PricingSpecification, SurchargeAmountFromTheFreshBase)
{
    TPriceLists lists;
    TObjectLine object;
    object.Count = 3;
    object.Cost = 500;
    TPriceLists::Post(object);
    lists.Objects.push_back(object);
    lists.BaseSum = 1;  // stale: the print recalculates
    TRecordingSink sink;
    PrintSpecification(lists, {{QStringLiteral("A"), 5, false}, {QStringLiteral("B"), 10, true}}, QString(), {}, sink);
    // 3 x 500 gives 1500, and 10 % of that is 150; the stale base of 1 would give 0.1.
    EXPECT_TRUE(sink.Calls.contains(QStringLiteral("Surcharge|B|10|150")));
}

// The printed surcharges are in cents and, with the base, make the dialog's total: the last one
// used takes what the others leave.
TEST(PricingSpecification, PrintedSurchargesAddUpToTheDialogsTotal)
{
    const struct {
        double base;
        std::vector<TSurcharge> surcharges;
        // Holds entries for used surcharges only, so "Off" has none. For 157.5 with 10 % and 5 %
        // the total is 181.12: A takes 15.75 and B the remaining 7.87, where rounding 7.875 up to
        // 7.88 would make 181.13.
        std::vector<double> printed;
        double total;
    } cases[] = {
        {100.05, {{QStringLiteral("A"), 10, true}}, {10}, 110.05},
        {157.5, {{QStringLiteral("A"), 10, true}, {QStringLiteral("B"), 5, true}}, {15.75, 7.87}, 181.12},
        {157.5, {{QStringLiteral("A"), 10, true}, {QStringLiteral("Off"), 50, false}, {QStringLiteral("B"), 5, true}}, {15.75, 7.87}, 181.12},
        {333.33, {{QStringLiteral("A"), 3, true}, {QStringLiteral("B"), 3, true}, {QStringLiteral("C"), 3, true}}, {10, 10, 10}, 363.33},
        {99999.99, {{QStringLiteral("A"), 12.5, true}, {QStringLiteral("B"), -3, true}}, {12500, -3000}, 109499.99},
        {1234567.89, {}, {}, 1234567.89},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base);
        TPriceLists lists;
        TObjectLine object;
        object.Count = 1;
        object.Cost = c.base;
        TPriceLists::Post(object);
        lists.Objects.push_back(object);
        // Sets the BaseSum and Total that the checks below read, so it has to come first.
        lists.RecalcTotal(c.surcharges);
        EXPECT_DOUBLE_EQ(lists.Total, c.total);
        const std::vector<double> printed = PrintedSurcharges(lists, c.surcharges);
        // An assert, not an expect: the loop indexes c.printed up to printed.size(), and a longer
        // result would read past its end.
        ASSERT_EQ(printed.size(), c.printed.size());
        double sum = RoundMoney(lists.BaseSum);
        for (std::size_t i = 0; i < printed.size(); ++i) {
            EXPECT_DOUBLE_EQ(printed[i], c.printed[i]) << i;
            sum += printed[i];
        }
        EXPECT_DOUBLE_EQ(RoundMoney(sum), lists.Total);
        TRecordingSink sink;
        PrintSpecification(lists, c.surcharges, QString(), {}, sink);
        // Both sides have six significant digits, so 1234567.89 is compared as "1.23457e+06"; the
        // cents are covered by the checks of lists.Total above.
        EXPECT_TRUE(sink.Calls.contains(QStringLiteral("Total|") + QString::number(c.total))) << sink.Calls.join(QLatin1Char('\n')).toStdString();
    }
}
