#pragma once
// The composition of a project as the price dialog's tab "Состав" lists it: materials, panels,
// fittings and accompanying items, for one object or merged for the whole project, and what
// closing the dialog makes of them (the saved price lines and the objects' report masters).
// The tab is not offered in this configuration; of its lists only the fittings are filled from
// the scene (the fittings placed on the project's objects). The saved price lines carry the
// composition's fittings and then the accompanying items of the whole project, so a project
// opened again has its items back.
#include "pricing/PriceInfo.h"
#include "pricing/PriceLists.h"

#include <QString>
#include <cstdint>
#include <vector>

class CFurnitureTree;
struct InfoFurn;

namespace Pricing {

struct TMaterialLine {
    int32_t ObjectID = 0;
    QString Article, Name;
    double Area = 0;
    QString Unit;
    double Cost = 0;
    double Depth = 0;  // thickness
};

struct TPanelLine {
    QString Name;
    double Length = 0, Width = 0;
    int32_t Count = 0;
    double Area = 0;
    QString Unit;
    int32_t ObjectID = 0;
    QString MaterialName, Article;
    // Edge names of the two long and the two short sides.
    QString KrmLen1{}, KrmLen2{}, KrmWid1{}, KrmWid2{};
    bool IsCutter = false;
    float CutterWidth = 0, CutterDepth = 0;
    int32_t Id = 0;
};

struct TFittingLine {
    int32_t ObjectID = 0;
    QString Article, Name;
    double Count = 0;
    QString Unit;
    double Cost = 0;
};

// One fitting placed in the scene: the top-level object it belongs to (its place among the
// tree's top-level objects, and its key) and its catalogue row's article, name and cost.
struct TPlacedFitting {
    int32_t ObjectPlace = 0;
    int32_t ObjectID = 0;
    QString Article, Name;
    double Cost = 0;
};

// The unit fittings are counted in.
inline const char *const FittingUnit = "шт";

// A whole-project accompanying item: the count is whole.
struct TProjectAttLine {
    QString Name;
    int32_t Count = 0;
    QString Unit;
    double Cost = 0;
    int32_t ObjectID = 0;
    QString Article;
};

// An entry of the filter box: the object is an engine key, 0 for the whole project.
struct TFilterEntry {
    QString Text;
    int32_t Object = 0;
};

// Merges a material into `rows`: same object, article and name and a thickness within 0.0001
// add their areas; every stored area is rounded to two decimals.
void AddMaterialRow(std::vector<TMaterialLine> &rows, int32_t object, const QString &article, const QString &name,
                    double area, const QString &unit, double cost, double thickness);
// Merges a fitting into `rows`: same object, article, name and unit and a cost within 0.001
// add their counts.
void AddFittingRow(std::vector<TFittingLine> &rows, int32_t object, const QString &article, const QString &name,
                   double count, const QString &unit, double cost);

// Merges a panel into `rows`: same object, article, material, name, unit, edges and cutter, and
// sizes and cutter sizes within 0.001 add their counts and areas; a new row keeps the cutter
// sizes rounded to three decimals.
void AddPanelRow(std::vector<TPanelLine> &rows, const TPanelLine &panel);

class TComposition {
public:
    std::vector<TMaterialLine> Materials, MaterialAll;
    std::vector<TPanelLine> Panels;
    // Made by the prints: the whole project's panels, and fittings merged by name and article.
    std::vector<TPanelLine> AllPanels;
    std::vector<TFittingLine> Furniture, AllFurn, ComplexFurn;
    // The fittings of the whole project merged over its objects, as the tab "Проект" lists them.
    std::vector<TFittingLine> ProjectFurn;
    std::vector<TProjectAttLine> AllAtts;
    std::vector<TFilterEntry> Filters{{QStringLiteral("Весь проект"), 0}};
    int Selected = 0;

    int32_t Object() const;
    // The scene's fittings become the fitting list (and its merged copy for "Проект").
    void TakeFittings(std::vector<TFittingLine> fittings);
    // The whole project: the grids show the merged, read-only lists.
    bool WholeProject() const { return Object() < 1; }
    // Selects a filter entry; for the whole project the merged lists are made anew from the
    // object lists and `atts`.
    void Select(int entry, const std::vector<TAttLine> &atts);
    // Whether the selected entry shows a row of that object (materials, fittings, items).
    bool Shows(int32_t object) const { return Object() == 0 || object == Object(); }
    // The filters of the lists while they are filtered: a row of the selected object (any for
    // the whole project); a panel besides of the current material's name.
    bool MaterialDataFilterRecord(const TMaterialLine &row) const { return Shows(row.ObjectID); }
    bool FurnitureDataFilterRecord(const TFittingLine &row) const { return Shows(row.ObjectID); }
    bool AttsDataFilterRecord(const TAttLine &row) const { return Shows(row.ObjectID); }
    bool PanelDataFilterRecord(const TPanelLine &panel, const TMaterialLine *currentMaterial) const;
    // A fitting or an accompanying item typed in takes the selected object.
    TFittingLine FurnitureDataNewRecord() const;
    void AttsDataNewRecord(TAttLine &row) const { row.ObjectID = Object(); }
};

// Empties a list of the composition (the whole-project panels, the merged fittings).
template <class Row> void ClearDataSet(std::vector<Row> &rows) { rows.clear(); }

// The fitting list of the placed fittings: a line per object, article, name and cost, counted
// in pieces, in the objects' order and then by article and name; costs at the rate.
std::vector<TFittingLine> FittingList(std::vector<TPlacedFitting> placed, double rate);

// The saved price lines the fittings give: counts rounded to whole numbers, ties to even.
std::vector<InfoFurn> FittingPriceLines(const std::vector<TFittingLine> &fittings);
// The saved price lines of the whole project's accompanying items (name, count rounded as the
// fittings' are, none as 0, unit, cost), after the fittings' lines; items of single objects
// travel in their objects' report masters instead.
void AppendAccompanyingLines(const std::vector<TAttLine> &atts, std::vector<InfoFurn> &lines);
// The accompanying items a project's saved lines give back: every line an item of the whole
// project, so lines written by `AppendAccompanyingLines` (or by another program) are written
// again with the same bytes when nothing was edited.
std::vector<TAttLine> AccompanyingFromLines(const std::vector<InfoFurn> &lines);

// How many of the saved lines are, at their head, the fittings' lines: all the fittings' when the
// lines begin with them (name, whole count and unit alike; a price may have changed in the
// catalogue since), else none.
std::size_t FittingLinesAtHead(const std::vector<InfoFurn> &lines, const std::vector<TFittingLine> &fittings);
// The saved lines' head of fittings' lines made again from `fittings`; the lines after it stay.
void RenewFittingLines(TPriceInfoLines &saved, const std::vector<TFittingLine> &fittings);

// Closing the price dialog: the top-level objects' information nodes lose their fitting
// records, the saved price lines become the fittings' followed by the whole project's
// accompanying items, and every object entry of the filter box gets a report master with its
// accompanying items (its subtree's masters go first).
void StoreComposition(const TComposition &composition, const std::vector<TAttLine> &atts, CFurnitureTree &tree,
                      std::vector<InfoFurn> &priceLines);

}
