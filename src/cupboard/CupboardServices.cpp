/*
 * Finds the services, notices, interior and defaults that hold for a scene, and fills in the
 * look-ups the program's catalogue answers. Every search goes through one shared registry of
 * provisions; the overloads taking an information tree only pass its scene on, a null tree
 * becoming a null scene. The interior and the defaults are searched with conditions of their own,
 * so the two may come from different provisions of one scene.
 */
#include "cupboard/CupboardServices.h"
#include "cupboard/PartDefaults.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/PlateMaterial.h"
#include "framework/Events/Provisions.h"
#include "infotree/InfoTree.h"

namespace {
using TServicesProvisions = Events::TProvisions<CFurnitureTree, const TCupboardServices>;
TServicesProvisions &ServicesProvisions()
{
    // Built on first use, so it is ready even for a call made while other statics are still being
    // constructed.
    static TServicesProvisions provisions;
    return provisions;
}
}

Events::TLink ProvideCupboardServices(const CFurnitureTree &scene, const TCupboardServices &services)
{
    return ServicesProvisions().Provide(scene, services);
}

const TCupboardServices &CupboardServices(const CFurnitureTree *scene)
{
    static const TCupboardServices none;
    const TCupboardServices *provided = ServicesProvisions().Find(scene);
    return provided ? *provided : none;
}

const TCupboardServices &CupboardServices(const TInfoFurnitureTree *tree)
{
    return CupboardServices(tree ? tree->SceneTree() : nullptr);
}

// Notices can be changed even through const services. Those of the shared empty object would mix
// the listeners of unrelated scenes, so without a provision the answer is null.
TCupboardNotices *CupboardNotices(const CFurnitureTree *scene)
{
    const TCupboardServices *provided = ServicesProvisions().Find(scene);
    return provided ? &provided->Notices : nullptr;
}

TCupboardNotices *CupboardNotices(const TInfoFurnitureTree *tree)
{
    return CupboardNotices(tree ? tree->SceneTree() : nullptr);
}

const TCabinetInterior &CabinetInterior(const CFurnitureTree *scene)
{
    // The condition passes over a provision without an interior, so it does not hide an earlier
    // one that has it.
    const TCupboardServices *provided =
        ServicesProvisions().Find(scene, [](const TCupboardServices &s) { return s.Interior.has_value(); });
    return provided ? *provided->Interior : StandardInterior();
}

const TCabinetInterior &CabinetInterior(const TInfoFurnitureTree *tree)
{
    return CabinetInterior(tree ? tree->SceneTree() : nullptr);
}

TCabinetDefaults *ProvidedCabinetDefaults(const CFurnitureTree *scene)
{
    const TCupboardServices *provided =
        ServicesProvisions().Find(scene, [](const TCupboardServices &s) { return s.Defaults != nullptr; });
    return provided ? provided->Defaults : nullptr;
}

TCabinetDefaults *ProvidedCabinetDefaults(const TInfoFurnitureTree *tree)
{
    return ProvidedCabinetDefaults(tree ? tree->SceneTree() : nullptr);
}

const TCabinetDefaults &CabinetDefaults(const CFurnitureTree *scene)
{
    static const TCabinetDefaults standard;
    const TCabinetDefaults *provided = ProvidedCabinetDefaults(scene);
    return provided ? *provided : standard;
}

const TCabinetDefaults &CabinetDefaults(const TInfoFurnitureTree *tree)
{
    return CabinetDefaults(tree ? tree->SceneTree() : nullptr);
}

void InstallCatalogueCupboardServices(TCupboardServices &services)
{
    // The catalogue is fetched at each call, not captured; a missing catalogue or table reads as
    // no such row.
    services.PlateThickness = [](const QString &name) -> std::optional<double> {
        Catalogue::TCatalogueDatabases *c = Catalogue::CatalogueDatabases();
        if (!c || !c->TablePlateMaterials) return std::nullopt;
        if (auto *row = c->TablePlateMaterials->FindByName(name)) return static_cast<double>(row->SizeZ);
        return std::nullopt;
    };
    services.HasEdgeMaterial = [](const QString &name) {
        Catalogue::TCatalogueDatabases *c = Catalogue::CatalogueDatabases();
        return c && c->TableEdgeMaterials && c->TableEdgeMaterials->FindByName(name) != nullptr;
    };
}
