#pragma once
// The three prints of the composition: the detail report (materials with their panels, then the
// fittings), the materials report (plate materials, then the edge materials, fittings, the
// surcharges in use, accompanying items and the total) and the composition report (per object:
// materials with panels, fittings, accompanying items). Each hands its lines to a sink in a fixed
// order; the program's sinks lay them out as pages, tests record them.
#include "pricing/Composition.h"
#include "pricing/Specification.h"

#include <QStringList>
#include <functional>

namespace Catalogue { struct TCatalogueTables; }

namespace Pricing {

// The table report: the detail report is number 4, the materials report number 5.
class ITableReportSink {
public:
    virtual ~ITableReportSink() = default;
    // Drops what an earlier report left; then the new report starts.
    virtual void _DestroyForm() = 0;
    virtual void _CreateForm() = 0;
    virtual void _SetPathName(const QString &programFolder) = 0;
    virtual void _SetAddress(const QString &shop) = 0;
    virtual void _AddHeaderRow(const QString &first, const QString &second) = 0;
    virtual void _AddMaterialsHeader(const QStringList &captions) = 0;  // nine
    virtual void _SetProgramVersion(const QString &version) = 0;
    virtual void _AddMaterial(const QStringList &cells) = 0;  // nine
    virtual void _AddFurniture(const QString &number, const QString &name, const QString &count, const QString &unit,
                              const QString &cost, const QString &article) = 0;
    virtual void _AddAddition(const QString &number, const QString &name, const QString &percent, const QString &amount) = 0;
    virtual void _AddAtts(const QString &number, const QString &article, const QString &name, const QString &count,
                         const QString &cost, const QString &sum) = 0;
    virtual void _SetSummCost(const QString &total) = 0;
    virtual void _SetActiveReport(int report) = 0;
    virtual void _SetLogoPicture(const QString &logo) = 0;
    virtual void _ShowForm() = 0;
};

// The composition report.
class ICompositionReportSink {
public:
    virtual ~ICompositionReportSink() = default;
    virtual void Initialize(const QString &text) = 0;
    virtual void InitReport(const QString &order, const QString &customer, const QString &shop) = 0;
    virtual void SetProgramVersion(const QString &version) = 0;
    virtual void AddMaterial(const QStringList &cells) = 0;  // ten
    virtual void AddFurniture(const QStringList &cells) = 0;  // six
    virtual void AddAtts(const QStringList &cells) = 0;  // five
    virtual void ShowReport4() = 0;
    // Releases what Initialize took; called however the report ends.
    virtual void Deinitialize() = 0;
};

// What the prints read besides the composition.
struct TReportInputs {
    TOrderTexts Order;
    QString ProgramFolder, ProgramVersion, Logo;
    // The article and name of a top-level object by its key; empty texts when it is gone.
    std::function<std::pair<QString, QString>(int32_t)> ObjectTitle;
    // Edge materials are listed apart in the materials report.
    std::function<bool(const QString &materialName)> IsEdgeMaterial;
    std::vector<TSurcharge> Surcharges;
    double BaseSum = 0;  // the sum the surcharges apply to
    double Total = 0;    // the project's total with its surcharges
};

// The key of the first material class named the translated "Кромка"; -1 when there is none.
int32_t GetEdgeClassKey(const Catalogue::TCatalogueTables &tables);
// The class of the first plate material of that name; -1 when there is none.
int32_t GetPlateMaterialClass(const Catalogue::TCatalogueTables &tables, const QString &name);
// A material is an edge when its plate class is the edge class (both -1 counts too).
bool IsEdgeMaterial(const Catalogue::TCatalogueTables &tables, const QString &name);

// The prints. `composition.AllPanels` is made anew by the detail report for the whole project.
void DetailReport(TComposition &composition, const TReportInputs &in, ITableReportSink &sink);
void MaterialsReport(TComposition &composition, const std::vector<TAttLine> &atts, const TReportInputs &in,
                     ITableReportSink &sink);
void CompositionReport(const TComposition &composition, const std::vector<TAttLine> &atts, const TReportInputs &in,
                       ICompositionReportSink &sink);

// The materials report's accompanying line sum: the product held as a 32-bit float, then
// rounded to two decimals (1 x 1234567.891 gives 1234567.88).
double FloatLineSum(double count, double cost);

}
