/*
 * Groups panels by the material name in their plate slot and prepares the texts shown for a group.
 * BuildPlateLists reads the names through PanelPlate and makes one sorted entry per distinct name.
 * PlateRowTexts then describes an entry by its first panel, while PlateDetail looks at all its
 * panels. CataloguePlateClass has the signature PlateRowTexts expects of its class lookup, so it
 * can be passed in there.
 */
#include "nodeframes/PlateLists.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/PlateMaterial.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "nodeframes/NodeNumbers.h"
#include "regimes/ViewRegime.h"

#include <QStringList>
#include <algorithm>

namespace NodeFrames {

namespace {
// The first slot of the panel's first record, or null when the panel, the record or the slot is
// missing; callers have to test for that.
TInfoMaterial *PlateSlot(const TInfoFurnitureNode *panel)
{
    if (!panel || panel->InfoObjs.empty()) return nullptr;
    const TInfoMaterials &list = panel->InfoObjs.front()->Materials;
    return list.Count() > 0 ? list.Get(0) : nullptr;
}
const QString Differs = QStringLiteral("---");
}

// On false the name is left untouched. True may still come with an empty name, which
// BuildPlateLists then treats as a group of its own.
bool PanelPlate(const TInfoFurnitureNode *panel, QString &name)
{
    TInfoMaterial *slot = PlateSlot(panel);
    if (!slot) return false;
    name = slot->Name();
    return true;
}

std::vector<TPlateEntry> BuildPlateLists(const std::vector<TInfoFurnitureNode *> &panels)
{
    QStringList distinct;
    std::vector<std::pair<TInfoFurnitureNode *, QString>> taken;
    for (TInfoFurnitureNode *panel : panels) {
        QString name;
        if (!PanelPlate(panel, name)) continue;
        taken.emplace_back(panel, name);
        // The first spelling met becomes the entry's name; later ones that differ only in letter
        // case join it.
        if (std::none_of(distinct.begin(), distinct.end(), [&](const QString &d) { return SameName(d, name); })) distinct << name;
    }
    std::vector<TPlateEntry> out;
    for (int d : SortedOrder(distinct)) out.push_back({distinct[d], {}});
    // The names in taken are those distinct was built from, under the same comparison, so each
    // panel finds its entry, and the panels of an entry keep their incoming order.
    for (const auto &[panel, name] : taken)
        for (TPlateEntry &entry : out)
            if (SameName(entry.Name, name)) {
                entry.Panels.push_back(panel);
                break;
            }
    return out;
}

QString CataloguePlateClass(const QString &plate)
{
    auto *db = Catalogue::CatalogueDatabases();
    // A missing catalogue, plate or class gives the empty string, which PlateRowTexts turns into
    // its "Нет в базе" text.
    if (!db || !db->TablePlateMaterials || !db->TableClasses) return {};
    const Catalogue::TDBRowPlateMaterial *row = db->TablePlateMaterials->FindByName(plate);
    if (!row) return {};
    const auto *cls = db->TableClasses->FindByKey(row->Class);
    return cls ? cls->GetName() : QString();
}

TPlateRowTexts PlateRowTexts(const TPlateEntry &entry, const std::function<QString(const QString &)> &classOf)
{
    TPlateRowTexts t;
    if (entry.Panels.empty()) return t;
    TInfoFurnitureNode *first = entry.Panels.front();
    PanelPlate(first, t.Name);
    t.Class = classOf ? classOf(t.Name) : QString();
    if (t.Class.isEmpty()) t.Class = TranslateText(QStringLiteral("Нет в базе"));
    // The thickness comes from the panel's own slot, so it is shown even for a plate the catalogue
    // does not hold.
    TInfoMaterial *slot = PlateSlot(first);
    t.Thickness = WholeMillimetres(slot ? double(slot->GetSizes()[2]) : 0.0);
    return t;
}

TPlateDetail PlateDetail(const TPlateEntry &entry)
{
    TPlateDetail d;
    if (entry.Panels.empty()) return d;
    const auto angleOf = [](TInfoFurnitureNode *panel) {
        TInfoMaterial::TDataState s;
        if (TInfoMaterial *slot = PlateSlot(panel)) slot->GetDataState(s);
        return s.Angle;
    };
    const float angle = angleOf(entry.Panels.front());
    d.Angle = QString::number(RoundHalfEven(angle));
    // The unrounded angles are compared: 0.2 and 0.4 would both read 0, yet together they show the
    // dashes.
    for (TInfoFurnitureNode *panel : entry.Panels)
        if (angleOf(panel) != angle) {
            d.Angle = Differs;
            break;
        }
    if (entry.Panels.size() == 1) {
        const D3DVECTOR size = entry.Panels.front()->GetSize();
        d.Width = QString::number(RoundHalfEven(double(size.x) * 1000));
        d.Height = QString::number(RoundHalfEven(double(size.y) * 1000));
    } else {
        // Sizes are not compared: two panels or more show the dashes even when they are equal.
        d.Width = d.Height = Differs;
    }
    return d;
}

bool OffersFittingPage(TInfoFurnitureNode *node, const std::vector<TInfoFurnitureNode *> &panels)
{
    // The panel has to be the node itself, not a single panel somewhere below it. The null test
    // stands first because the regime is asked through the node.
    return node && panels.size() == 1 && panels.front() == node &&
           !Regime::IsPlannerRegime(uint32_t(node->GetRoot()->GetRegime()));
}

}
