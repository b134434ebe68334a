/*
 * Merges the materials, panels, fittings and accompanying items of a project into lists, and turns
 * them into saved price lines and report masters. Placed fittings become lines through
 * FittingList, TakeFittings stores them, and Select remakes the whole-project lists from the
 * object lists. StoreComposition writes the result out. Saved price lines hold the fittings first
 * and the other items after them, and the functions that compare or renew the head of those lines
 * depend on that order.
 */
#include "pricing/Composition.h"

#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "pricing/Money.h"
#include "pricing/ReportMaster.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

namespace Pricing {

// Unit and cost are not compared: a merged row keeps those of the first material added.
void AddMaterialRow(std::vector<TMaterialLine> &rows, int32_t object, const QString &article, const QString &name,
                    double area, const QString &unit, double cost, double thickness)
{
    for (TMaterialLine &r : rows)
        if (r.ObjectID == object && r.Article == article && r.Name == name && std::fabs(r.Depth - thickness) < 0.0001) {
            // The running total is rounded at each step, so the order and number of additions
            // matter: 1.234 twice gives 1.23, then 2.464 rounded to 2.46, while the plain sum
            // 2.468 would give 2.47.
            r.Area = RoundMoney(r.Area + area);
            return;
        }
    rows.push_back({object, article, name, RoundMoney(area), unit, cost, thickness});
}

void AddFittingRow(std::vector<TFittingLine> &rows, int32_t object, const QString &article, const QString &name,
                   double count, const QString &unit, double cost)
{
    // The cost is compared with the row's stored cost, which merging leaves alone, so the
    // tolerance does not drift as rows are added.
    for (TFittingLine &r : rows)
        if (r.ObjectID == object && r.Article == article && r.Name == name && r.Unit == unit && std::fabs(r.Cost - cost) < 0.001) {
            r.Count += count;
            return;
        }
    rows.push_back({object, article, name, count, unit, cost});
}

// ProjectFurn is merged under object 0: 4 hinges of one object and 2 of another, alike in the
// rest, become one row of 6. AllFurn stays as the last Select left it.
void TComposition::TakeFittings(std::vector<TFittingLine> fittings)
{
    Furniture = std::move(fittings);
    ClearDataSet(ProjectFurn);
    for (const TFittingLine &f : Furniture) AddFittingRow(ProjectFurn, 0, f.Article, f.Name, f.Count, f.Unit, f.Cost);
}

std::vector<TFittingLine> FittingList(std::vector<TPlacedFitting> placed, double rate)
{
    // An order that does not hang on the registry's: a project opened again lists its fittings
    // as the saved one did.
    std::stable_sort(placed.begin(), placed.end(), [](const TPlacedFitting &a, const TPlacedFitting &b) {
        return std::tie(a.ObjectPlace, a.Article, a.Name) < std::tie(b.ObjectPlace, b.Article, b.Name);
    });
    std::vector<TFittingLine> lines;
    const QString unit = QString::fromUtf8(FittingUnit);
    // The rate is applied before merging, so the cost tolerance of 0.001 holds for converted
    // costs. Each placed fitting counts as one piece.
    for (const TPlacedFitting &f : placed) AddFittingRow(lines, f.ObjectID, f.Article, f.Name, 1, unit, f.Cost * rate);
    return lines;
}

// A selection outside the filter list counts as the whole project.
int32_t TComposition::Object() const
{
    return Selected >= 0 && Selected < static_cast<int>(Filters.size()) ? Filters[static_cast<std::size_t>(Selected)].Object : 0;
}

void AddPanelRow(std::vector<TPanelLine> &rows, const TPanelLine &panel)
{
    // Only sizes get a tolerance; edge names and the other texts must match exactly.
    const auto near = [](double a, double b) { return std::fabs(a - b) < 0.001; };
    for (TPanelLine &r : rows)
        if (r.ObjectID == panel.ObjectID && r.Article == panel.Article && r.MaterialName == panel.MaterialName &&
            r.Name == panel.Name && r.Unit == panel.Unit && near(r.Length, panel.Length) && near(r.Width, panel.Width) &&
            r.KrmLen1 == panel.KrmLen1 && r.KrmLen2 == panel.KrmLen2 && r.KrmWid1 == panel.KrmWid1 &&
            r.KrmWid2 == panel.KrmWid2 && r.IsCutter == panel.IsCutter && near(r.CutterWidth, panel.CutterWidth) &&
            near(r.CutterDepth, panel.CutterDepth)) {
            r.Count += panel.Count;
            r.Area += panel.Area;
            return;
        }
    TPanelLine added = panel;
    // Rounding moves a cutter size by at most about 0.0005, for example 3.1416 to 3.142, so the
    // next identical panel still falls within the 0.001 tolerance and merges with this row.
    const auto three = [](float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v) * 1000) / 1000); };
    added.CutterWidth = three(panel.CutterWidth);
    added.CutterDepth = three(panel.CutterDepth);
    rows.push_back(std::move(added));
}

void TComposition::Select(int entry, const std::vector<TAttLine> &atts)
{
    Selected = entry;
    // For a single object the merged lists keep their former content; its rows are picked from the
    // object lists by the filter methods.
    if (!WholeProject()) return;
    ClearDataSet(AllFurn);
    // The object is kept here, unlike in ProjectFurn, so the same fitting on two objects stays two
    // rows.
    for (const TFittingLine &r : Furniture) AddFittingRow(AllFurn, r.ObjectID, r.Article, r.Name, r.Count, r.Unit, r.Cost);
    // Object 0 merges materials across objects.
    ClearDataSet(MaterialAll);
    for (const TMaterialLine &r : Materials) AddMaterialRow(MaterialAll, 0, r.Article, r.Name, r.Area, r.Unit, r.Cost, r.Depth);
    ClearDataSet(AllAtts);
    for (const TAttLine &a : atts) {
        const double count = a.Count.value_or(0);
        // Items merge by name alone, and the first one gives unit, cost, object and article.
        // Counts of 1.4 and 1.4 give 1, then 2.4 rounded to 2, not the 3 of the rounded sum.
        auto same = std::find_if(AllAtts.begin(), AllAtts.end(), [&](const TProjectAttLine &r) { return r.Name == a.Name; });
        // The whole-project count is a whole number, rounded as each item is added.
        if (same != AllAtts.end()) same->Count = static_cast<int32_t>(std::nearbyint(same->Count + count));
        else AllAtts.push_back({a.Name, static_cast<int32_t>(std::nearbyint(count)), a.Unit, a.Cost, a.ObjectID, a.Article});
    }
}

bool TComposition::PanelDataFilterRecord(const TPanelLine &panel, const TMaterialLine *currentMaterial) const
{
    // Without a current material no panel is shown, even for the whole project.
    return Shows(panel.ObjectID) && currentMaterial && panel.MaterialName == currentMaterial->Name;
}

TFittingLine TComposition::FurnitureDataNewRecord() const
{
    TFittingLine line;
    line.ObjectID = Object();
    return line;
}

namespace {
// A count as a saved line holds it: whole, ties to even, kept within 32 bits (no number: 0).
int32_t PricingWholeCount(double count)
{
    // NaN would pass through the clamp, and converting it or an out-of-range double to an integer
    // is undefined, so both are dealt with before the cast. 2.5 gives 2 and 3.5 gives 4.
    if (std::isnan(count)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(count), double(INT32_MIN), double(INT32_MAX)));
}
}

// Gives one line per fitting in the same order, without merging; FittingLinesAtHead and
// RenewFittingLines rely on this to match lines by position and count.
std::vector<InfoFurn> FittingPriceLines(const std::vector<TFittingLine> &fittings)
{
    std::vector<InfoFurn> lines;
    lines.reserve(fittings.size());
    for (const TFittingLine &f : fittings)
        lines.push_back({f.Article, f.Name, PricingWholeCount(f.Count), f.Unit, f.Cost});
    return lines;
}

void AppendAccompanyingLines(const std::vector<TAttLine> &atts, std::vector<InfoFurn> &lines)
{
    for (const TAttLine &a : atts)
        if (a.ObjectID == 0)
            lines.push_back({a.Article, a.Name, PricingWholeCount(a.Count.value_or(0)), a.Unit, a.Cost});
}

std::vector<TAttLine> AccompanyingFromLines(const std::vector<InfoFurn> &lines)
{
    std::vector<TAttLine> atts;
    atts.reserve(lines.size());
    for (const InfoFurn &l : lines) {
        TAttLine a;
        a.Name = l.Name;
        // The count is set even when it is 0, so an item saved without a count comes back with 0
        // instead of none.
        a.Count = l.Count;
        a.Unit = l.Unit;
        a.Cost = l.Cost;
        a.Article = l.Article;
        atts.push_back(std::move(a));
    }
    return atts;
}

// All or nothing: with three fittings and five saved lines the result is 3 when the first three
// match, and 0 when one count differs. An empty fitting list gives 0 as well.
std::size_t FittingLinesAtHead(const std::vector<InfoFurn> &lines, const std::vector<TFittingLine> &fittings)
{
    const std::vector<InfoFurn> head = FittingPriceLines(fittings);
    if (head.size() > lines.size()) return 0;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (head[i].Name != lines[i].Name || head[i].Count != lines[i].Count || head[i].Unit != lines[i].Unit) return 0;
    return head.size();
}

void RenewFittingLines(TPriceInfoLines &saved, const std::vector<TFittingLine> &fittings)
{
    std::vector<InfoFurn> lines = FittingPriceLines(fittings);
    // The limit keeps the iterator below inside the list when the recorded number exceeds the
    // lines present. With 2 of 5 lines being fittings and 3 new ones, the result is 6 lines and
    // Fittings becomes 3.
    const std::size_t kept = std::min(saved.Fittings, saved.Lines.size());
    lines.insert(lines.end(), saved.Lines.begin() + static_cast<std::ptrdiff_t>(kept), saved.Lines.end());
    saved.Lines = std::move(lines);
    saved.Fittings = fittings.size();
}

void StoreComposition(const TComposition &composition, const std::vector<TAttLine> &atts, CFurnitureTree &tree,
                      std::vector<InfoFurn> &priceLines)
{
    for (int i = 0; i < tree.Count(); ++i)
        if (TInfoFurnitureNode *info = GetInfoNode(tree.GetNodeAt(i))) info->InfoFurns.clear();
    priceLines = FittingPriceLines(composition.Furniture);
    AppendAccompanyingLines(atts, priceLines);
    TInfoFurnitureTree *infoTree = InfoFurniture::FindInfoTree(&tree);
    // Entry 0 is the whole project, whose items are already in the price lines, so the masters
    // start at entry 1. Without an information tree none are made.
    for (std::size_t e = 1; infoTree && e < composition.Filters.size(); ++e) {
        const int32_t key = composition.Filters[e].Object;
        TInfoFurnitureNode *node = infoTree->FindNode(key);
        if (!node) continue;
        std::vector<TInfoFurnitureNode *> subtree;
        node->CollectNodes(subtree, 0, true, true);
        // Old masters are deleted until none is found for the node, and before the new one is
        // created, which this loop would otherwise delete too.
        for (TInfoFurnitureNode *n : subtree)
            while (TMasterReport *m = FindMasterReport(n)) delete m;
        // A master is made even for an object without items. Names and Counts grow together, so an
        // index means the same item in both.
        auto *master = new TMasterReport(infoTree, node);
        for (const TAttLine &a : atts)
            if (a.ObjectID == key) {
                master->Names.push_back(a.Name);
                master->Counts.push_back(a.Count.value_or(0));
            }
    }
}

}
