#pragma once
// The customer specification: the priced lines of the project handed, call by call, to a
// report sink that lays them out. The sink's calls come in one fixed order: Initialize,
// InitMorvaReport, every object, every accompanying item (numbered from 1), every long item
// (numbered from 1 again), every surcharge in use, ShowMorvaSpecification, Deinitialize.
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
    virtual void AddAddition(const QString &name, float percent, float amount) = 0;
    // Builds and shows the document.
    virtual void ShowMorvaSpecification() = 0;
    // Releases what Initialize took; called also when a step before it failed.
    virtual void Deinitialize() = 0;
};

// Recalculates the total, then hands the lists to the sink. A failure inside the sink passes on
// after Deinitialize.
void PrintSpecification(TPriceLists &lists, const std::vector<TSurcharge> &surcharges, const QString &currency,
                        const TOrderTexts &order, ISpecificationSink &sink);

// A number as a list cell shows it: general format with ',' ("1234,5").
QString CellText(double value);

}
