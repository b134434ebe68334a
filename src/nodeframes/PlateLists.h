#pragma once
// The plate materials of the panels below a node as the page "Материалы" lists them: one row
// per name (letter case aside, spelled as the first panel carrying it), sorted, with the
// catalogue's class and the panels' thickness; for the chosen row the panel's sizes and the
// texture angle ("---" where the panels differ).
#include <QString>
#include <functional>
#include <vector>

class TInfoFurnitureNode;

namespace NodeFrames {

struct TPlateEntry {
    QString Name;
    std::vector<TInfoFurnitureNode *> Panels;
};

// The plate of a panel: the name in slot 0 of its first analysis record; none without one.
bool PanelPlate(const TInfoFurnitureNode *panel, QString &name);
// Panels without an analysis record give no row.
std::vector<TPlateEntry> BuildPlateLists(const std::vector<TInfoFurnitureNode *> &panels);

struct TPlateRowTexts {
    QString Name, Class, Thickness;
};
// classOf: the catalogue class of a plate by name, empty when the catalogue has no such plate
// or class ("Нет в базе").
TPlateRowTexts PlateRowTexts(const TPlateEntry &entry, const std::function<QString(const QString &)> &classOf);
// The class of a plate through the program's catalogue.
QString CataloguePlateClass(const QString &plate);

struct TPlateDetail {
    QString Width, Height, Angle;
};
TPlateDetail PlateDetail(const TPlateEntry &entry);

// Whether the page offers its "Фурнитура" page: one panel, the node itself, outside the planner.
bool OffersFittingPage(TInfoFurnitureNode *node, const std::vector<TInfoFurnitureNode *> &panels);

}
