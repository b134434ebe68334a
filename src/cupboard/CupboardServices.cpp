#include "cupboard/CupboardServices.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/PlateMaterial.h"
#include "infotree/InfoTree.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {
struct TProvision {
    const CFurnitureTree *Scene;
    const TCupboardServices *Services;
    uint64_t Id;
};
struct TProvisions {
    std::vector<TProvision> List;
    uint64_t LastId = 0;
    // Links made before the list goes end nothing.
    std::shared_ptr<int> Alive = std::make_shared<int>(0);
};
TProvisions &Provisions()
{
    static TProvisions provisions;
    return provisions;
}
}

Events::TLink ProvideCupboardServices(const CFurnitureTree &scene, const TCupboardServices &services)
{
    TProvisions &p = Provisions();
    const uint64_t id = ++p.LastId;
    p.List.push_back({&scene, &services, id});
    return Events::TLink([id] { std::erase_if(Provisions().List, [id](const TProvision &e) { return e.Id == id; }); },
                         p.Alive);
}

const TCupboardServices &CupboardServices(const CFurnitureTree *scene)
{
    static const TCupboardServices none;
    const std::vector<TProvision> &list = Provisions().List;
    const auto it = std::find_if(list.rbegin(), list.rend(), [scene](const TProvision &e) { return e.Scene == scene; });
    return scene && it != list.rend() ? *it->Services : none;
}

const TCupboardServices &CupboardServices(const TInfoFurnitureTree *tree)
{
    return CupboardServices(tree ? tree->SceneTree() : nullptr);
}

const TCabinetInterior &CabinetInterior(const CFurnitureTree *scene)
{
    const std::vector<TProvision> &list = Provisions().List;
    const auto it = std::find_if(list.rbegin(), list.rend(), [scene](const TProvision &e) {
        return e.Scene == scene && e.Services->Interior;
    });
    return scene && it != list.rend() ? *it->Services->Interior : StandardInterior();
}

const TCabinetInterior &CabinetInterior(const TInfoFurnitureTree *tree)
{
    return CabinetInterior(tree ? tree->SceneTree() : nullptr);
}

void InstallCatalogueCupboardServices(TCupboardServices &services)
{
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
