#pragma once
// The customer specification: the priced lines of the project handed, call by call, to a
// report sink that lays them out. The sink's calls come in one fixed order: Initialize,
// InitMorvaReport, every object, every accompanying item (numbered from 1), every long item
// (numbered from 1 again), every surcharge in use, the total, ShowMorvaSpecification,
// Deinitialize. Every figure handed on is the price dialog's own money value: the surcharges'
// amounts and the total as 64-bit numbers (in 32 bits a cent was lost in about one amount
// of fifty), the printed surcharges adding up to the dialog's total.
#include "pricing/PriceLists.h"

#include <QString>
#include <vector>

namespace Pricing {

// The order texts as the order information holds them at the moment of printing.
struct TOrderTexts {
    QString Number, Name, Customer, Address, MadeDate, OrderDate, Shop;
};

class ISpecificationSink {
public:
    virtual ~ISpecificationSink() = default;
    virtual void Initialize(const QString &currency) = 0;
    virtual void InitMorvaReport(const TOrderTexts &order) = 0;
    virtual void MorvaAddObject(const QString &article, const QString &colour, const QString &name, int32_t count,
                           double cost, double sum) = 0;
    // Texts as the lists' cells show them ("1234,5"; an empty count is the empty text).
    virtual void MorvaAddAtts(const QString &number, const QString &name, const QString &unit, const QString &count,
                                 const QString &cost, const QString &article) = 0;
    virtual void MorvaAddVarLength(const QString &number, const QString &article, const QString &colour, const QString &name,
                             const QString &count, const QString &cost, const QString &sum) = 0;
    // The amount as printed: in cents, and with the lines' sums and the other surcharges the
    // dialog's total.
    virtual void AddAddition(const QString &name, double percent, double amount) = 0;
    // The dialog's total, as its "Итого" shows it.
    virtual void SetItogSumm(double total) = 0;
    // Builds and shows the document.
    virtual void ShowMorvaSpecification() = 0;
    // Releases what Initialize took; called also when a step before it failed.
    virtual void Deinitialize() = 0;
};

// Recalculates the total, then hands the lists to the sink. A failure inside the sink passes on
// after Deinitialize.
void PrintSpecification(TPriceLists &lists, const std::vector<TSurcharge> &surcharges, const QString &currency,
                        const TOrderTexts &order, ISpecificationSink &sink);

// The printed amounts of the surcharges in use, in table order: each the percentage of the base
// rounded to cents, the last one taking what the others leave of the rounded total, so that the
// printed lines add up to the dialog's total (10 % and 5 % of 157.50 print 15.75 and 7.87
// beside the total 181.12). Call after RecalcTotal.
std::vector<double> PrintedSurcharges(const TPriceLists &lists, const std::vector<TSurcharge> &surcharges);

// A number as a list cell shows it: general format with ',' ("1234,5").
QString CellText(double value);

}
