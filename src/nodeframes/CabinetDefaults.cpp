/*
 * Replaces default plate names that the catalogue lacks. The collector gathers pointers to the
 * name fields inside the settings, and the mending step writes through them, so the defaults
 * change in place. The catalogue entry point joins the two, supplying the lookup by name and a
 * fallback picked from the rows in table order.
 */
#include "nodeframes/CabinetDefaults.h"
#include "cupboard/PartDefaults.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"
#include "cupboard/CarcassParts.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/TCupboard.h"

namespace NodeFrames {

QString FirstThickPlate(const std::vector<std::pair<QString, double>> &plates)
{
    // Thicknesses 0.0004, 0.016, 0.018 give the second plate: the first match wins, not the
    // thinnest.
    for (const auto &[name, thickness] : plates)
        if (thickness > 0.001) return name;
    return {};
}

// The pointers stay usable only while the settings they point into live and are not moved.
std::vector<QString *> CabinetPlateDefaults(TCabinetDefaults &defaults, const TCabinetInterior &interior)
{
    std::vector<QString *> out;
    const auto add = [&](TDependPanel::TSettings &s) { out.push_back(&s.PlateMaterial); };
    for (TDependPanel::TSettings *s : std::initializer_list<TDependPanel::TSettings *>{
             &defaults.Base, &defaults.Cover, &defaults.SideLeft, &defaults.SideRight, &defaults.Bottom, &defaults.Back,
             &defaults.SideBar, &defaults.SlatBack, &defaults.SlatFront, &defaults.Plinth})
        add(*s);
    // The interior's classes (sections, partitions, shelves, drawers, fronts) where it has given
    // them; a drawer also names the plates of its sides, back, front, bottom and facade.
    for (TDependPanel::TSettings *s : interior.Settings ? interior.Settings(defaults) : std::vector<TDependPanel::TSettings *>()) {
        // Null entries from the interior are skipped before the dereference in add.
        if (!s) continue;
        add(*s);
        if (auto *drawer = dynamic_cast<TBoxPanel::TSettings *>(s))
            for (QString *name : {&drawer->LeftPlate, &drawer->RightPlate, &drawer->BackPlate, &drawer->FrontPlate,
                                  &drawer->BottomPlate, &drawer->FacadePlate})
                out.push_back(name);
    }
    add(defaults.Legs);
    return out;
}

void MendPlateNames(const std::vector<QString *> &names, const std::function<bool(const QString &)> &known,
                    const QString &fallback)
{
    // A known name stays even if its plate is thin; thickness matters only in choosing the
    // fallback.
    for (QString *name : names)
        if (!known(*name)) *name = fallback;
}

void MendCabinetPlatesFromCatalogue(TCabinetDefaults &defaults, const TCabinetInterior &interior)
{
    // Without a catalogue (not opened) nothing is known to be missing.
    auto *db = Catalogue::CatalogueDatabases();
    if (!db || !db->TablePlateMaterials) return;
    std::vector<std::pair<QString, double>> plates;
    for (unsigned i = 0; i < db->TablePlateMaterials->Count(); ++i) {
            const Catalogue::TDBRowPlateMaterial *row = db->TablePlateMaterials->At(int(i));
            plates.emplace_back(row->GetName(), row->SizeZ);
        }
    // With no row above the limit the fallback is empty, so unknown names are cleared.
    MendPlateNames(CabinetPlateDefaults(defaults, interior), [db](const QString &name) {
        return db->TablePlateMaterials->FindByName(name) != nullptr;
    }, FirstThickPlate(plates));
}

}
