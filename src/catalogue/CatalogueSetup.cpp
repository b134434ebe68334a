/*
 * Connects the catalogue to start-up and to the engine by storing callbacks. The loader opens the
 * catalogue when start-up runs it and afterwards passes its warnings on. The decor colour hook
 * asks for the catalogue at each call, so it can be installed before there is one.
 */
#include "catalogue/CatalogueSetup.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/MaterialLookup.h"
#include "catalogue/Tables.h"
#include "engine/MyD3DApp.h"
#include "startup/StartupSteps.h"

namespace Catalogue {

void InstallMaterialLookups()
{
    TMaterialCatalogue &hooks = MaterialCatalogue();
    // Through the program's one look-up: names found as the catalogue finds them (letter case
    // ignored).
    hooks.LoadMaterialByName = [](const QString &name) -> std::optional<ElemMat> {
        ElemMat m;
        if (!MaterialLookup().LoadMaterialByName(name, m, false)) return std::nullopt;
        return m;
    };
    hooks.MaterialNameExists = [](const QString &name) { return MaterialLookup().MaterialExists(name); };
    hooks.DecorColour = [](const QString &name) {
        // Before the opening there is no catalogue: the answer is then an empty string, the same
        // as for an unknown name.
        TCatalogueDatabases *c = CatalogueDatabases();
        if (!c || !c->TableWallMaterials) return QString();
        const TDBRowWallMaterial *w = c->TableWallMaterials->FindByName(name);
        return w ? w->Color : QString();
    };
}

void InstallCatalogueDatabases(std::optional<TCatalogueSeed> copied)
{
    AddCatalogueLoader(1, [copied = std::move(copied)](const TLoadProgress &progress) {
        OpenCatalogueDatabases(progress.Begin, progress.Step, progress.End, copied, progress.Ask);
        // Warnings are read after the opening, which fills them.
        if (progress.Warn && CatalogueDatabases())
            for (const QString &text : CatalogueDatabases()->Warnings) progress.Warn(text);
    });
    InstallMaterialLookups();
}

}
