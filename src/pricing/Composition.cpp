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

namespace Pricing {

void AddMaterialRow(std::vector<TMaterialLine> &rows, int32_t object, const QString &article, const QString &name,
                    double area, const QString &unit, double cost, double thickness)
{
    for (TMaterialLine &r : rows)
        if (r.ObjectID == object && r.Article == article && r.Name == name && std::fabs(r.Depth - thickness) < 0.0001) {
            r.Area = RoundMoney(r.Area + area);
            return;
        }
    rows.push_back({object, article, name, RoundMoney(area), unit, cost, thickness});
}

void AddFittingRow(std::vector<TFittingLine> &rows, int32_t object, const QString &article, const QString &name,
                   double count, const QString &unit, double cost)
{
    for (TFittingLine &r : rows)
        if (r.ObjectID == object && r.Article == article && r.Name == name && r.Unit == unit && std::fabs(r.Cost - cost) < 0.001) {
            r.Count += count;
            return;
        }
    rows.push_back({object, article, name, count, unit, cost});
}

int32_t TComposition::Object() const
{
    return Selected >= 0 && Selected < static_cast<int>(Filters.size()) ? Filters[static_cast<std::size_t>(Selected)].Object : 0;
}

void AddPanelRow(std::vector<TPanelLine> &rows, const TPanelLine &panel)
{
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
    const auto three = [](float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v) * 1000) / 1000); };
    added.CutterWidth = three(panel.CutterWidth);
    added.CutterDepth = three(panel.CutterDepth);
    rows.push_back(std::move(added));
}

void TComposition::Select(int entry, const std::vector<TAttLine> &atts)
{
    Selected = entry;
    if (!WholeProject()) return;
    ClearDataSet(AllFurn);
    for (const TFittingLine &r : Furniture) AddFittingRow(AllFurn, r.ObjectID, r.Article, r.Name, r.Count, r.Unit, r.Cost);
    // Object 0 merges materials across objects.
    ClearDataSet(MaterialAll);
    for (const TMaterialLine &r : Materials) AddMaterialRow(MaterialAll, 0, r.Article, r.Name, r.Area, r.Unit, r.Cost, r.Depth);
    ClearDataSet(AllAtts);
    for (const TAttLine &a : atts) {
        const double count = a.Count.value_or(0);
        auto same = std::find_if(AllAtts.begin(), AllAtts.end(), [&](const TProjectAttLine &r) { return r.Name == a.Name; });
        // The whole-project count is a whole number, rounded as each item is added.
        if (same != AllAtts.end()) same->Count = static_cast<int32_t>(std::nearbyint(same->Count + count));
        else AllAtts.push_back({a.Name, static_cast<int32_t>(std::nearbyint(count)), a.Unit, a.Cost, a.ObjectID, a.Article});
    }
}

bool TComposition::PanelDataFilterRecord(const TPanelLine &panel, const TMaterialLine *currentMaterial) const
{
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
    if (std::isnan(count)) return 0;
    return static_cast<int32_t>(std::clamp(std::nearbyint(count), double(INT32_MIN), double(INT32_MAX)));
}
}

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
        a.Count = l.Count;
        a.Unit = l.Unit;
        a.Cost = l.Cost;
        a.Article = l.Article;
        atts.push_back(std::move(a));
    }
    return atts;
}

void StoreComposition(const TComposition &composition, const std::vector<TAttLine> &atts, CFurnitureTree &tree,
                      std::vector<InfoFurn> &priceLines)
{
    for (int i = 0; i < tree.Count(); ++i)
        if (TInfoFurnitureNode *info = GetInfoNode(tree.GetNodeAt(i))) info->InfoFurns.clear();
    priceLines = FittingPriceLines(composition.Furniture);
    AppendAccompanyingLines(atts, priceLines);
    TInfoFurnitureTree *infoTree = InfoFurniture::FindInfoTree(&tree);
    for (std::size_t e = 1; infoTree && e < composition.Filters.size(); ++e) {
        const int32_t key = composition.Filters[e].Object;
        TInfoFurnitureNode *node = infoTree->FindNode(key);
        if (!node) continue;
        std::vector<TInfoFurnitureNode *> subtree;
        node->CollectNodes(subtree, 0, true, true);
        for (TInfoFurnitureNode *n : subtree)
            while (TMasterReport *m = FindMasterReport(n)) delete m;
        auto *master = new TMasterReport(infoTree, node);
        for (const TAttLine &a : atts)
            if (a.ObjectID == key) {
                master->Names.push_back(a.Name);
                master->Counts.push_back(a.Count.value_or(0));
            }
    }
}

}
