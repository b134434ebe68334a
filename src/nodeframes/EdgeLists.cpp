/*
 * Collects the edge slots of the visible panels below a node and arranges them as table rows.
 * EdgePanels supplies the panels, BuildEdgeLists labels each slot through EdgeLabel and fills two
 * sorted lists from the same segments, and EdgeRowTexts turns one entry into cell texts. Segments
 * hold bare panel pointers, so the lists must not be used after their panels are gone.
 */
#include "nodeframes/EdgeLists.h"

#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "nodeframes/NodeNumbers.h"

#include <QStringList>
#include <algorithm>

namespace NodeFrames {

std::vector<TInfoFurnitureNode *> EdgePanels(TInfoFurnitureNode *node)
{
    std::vector<TInfoFurnitureNode *> out;
    if (node) node->CollectVisiblePanels(out, false);
    return out;
}

QString EdgeLabel(const TEdgeSegment &s)
{
    const QString name = s.Panel->GetMaterialName(s.Slot);
    if (!name.isEmpty()) return name;
    // The thickness stays 0 when the panel has no record or no such slot. As it is part of the
    // label, unbanded edges of 16 and 18 mm form separate groups.
    double thickness = 0;
    if (!s.Panel->InfoObjs.empty())
        if (TInfoMaterial *slot = s.Panel->InfoObjs.front()->Materials.Get(uint32_t(s.Slot))) thickness = slot->GetSizes()[2];
    return TranslateText(QStringLiteral("Нет кромки")) + QStringLiteral(" (") + WholeMillimetres(thickness) + QLatin1Char(')');
}

TEdgeLists BuildEdgeLists(const std::vector<TInfoFurnitureNode *> &panels)
{
    std::vector<TEdgeSegment> segments;
    std::vector<int> groupOf;
    QStringList names;
    TNameGroups groups;
    for (TInfoFurnitureNode *panel : panels) {
        // A slot the record does not hold is no segment.
        const uint32_t taken = panel->InfoObjs.empty() ? 0 : panel->InfoObjs.front()->Materials.Count();
        const int32_t count = int32_t(std::min(panel->GetMaterialCount(), taken));
        // Slot 0 is the plate, so a panel with five slots gives the segments 1 to 4.
        for (int32_t slot = 1; slot < count; ++slot) {
            const TEdgeSegment s{panel, slot};
            const QString name = EdgeLabel(s);
            segments.push_back(s);
            names << name;
            groupOf.push_back(groups.Add(name));
        }
    }
    TEdgeLists lists;
    const std::vector<int> sortedGroups = SortedOrder(groups.Names);
    std::vector<std::size_t> entryOf(sortedGroups.size());
    for (std::size_t i = 0; i < sortedGroups.size(); ++i) {
        // The inverse of sortedGroups, from group number to row: groups c, a, b sort as 1, 2, 0,
        // and entryOf becomes 2, 0, 1.
        entryOf[std::size_t(sortedGroups[i])] = i;
        lists.ByName.push_back({groups.Names[sortedGroups[i]], {}});
    }
    for (int s : SortedOrder(names)) lists.BySegment.push_back({names[s], {segments[std::size_t(s)]}});
    // Walks the segments as collected, so within an entry they keep panel and slot order.
    for (std::size_t i = 0; i < segments.size(); ++i) lists.ByName[entryOf[std::size_t(groupOf[i])]].Segments.push_back(segments[i]);
    return lists;
}

TEdgeRowTexts EdgeRowTexts(const TEdgeEntry &entry)
{
    TEdgeRowTexts t;
    t.Name = entry.Name;
    t.Count = QString::number(entry.Segments.size());
    t.Width = t.Thickness = QStringLiteral("---");
    if (entry.Segments.empty()) return t;
    const TEdgeSegment &s = entry.Segments.front();
    // The first segment stands for the whole entry. Its raw name is asked for because the entry's
    // label is filled even for an unbanded slot, which has no catalogue row to find.
    const QString raw = s.Panel->GetMaterialName(s.Slot);
    const IInfoMaterialRows *rows = s.Panel->TreeParts().MaterialRows;
    if (raw.isEmpty() || !rows) return t;
    if (const auto row = rows->EdgeRow(raw)) {
        t.Width = TenthMillimetres(row->SizeZ);
        t.Thickness = TenthMillimetres(row->SizeY);
    }
    return t;
}

}
