#include "catalogue/CatalogueSetup.h"

#include "catalogue/CatalogueDatabases.h"
#include "engine/MyD3DApp.h"
#include "startup/StartupSteps.h"

#include <algorithm>

namespace Catalogue {

namespace {
uint32_t ColourWord(const double rgb[3])
{
    auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return channel(rgb[0]) << 16 | channel(rgb[1]) << 8 | channel(rgb[2]);
}

TDBRowMaterial *RenderMaterial(const QString &name)
{
    TCatalogueDatabases *c = CatalogueDatabases();
    return c && c->TableMaterials ? c->TableMaterials->FindByName(name) : nullptr;
}
}

void InstallMaterialLookups()
{
    TMaterialCatalogue &hooks = MaterialCatalogue();
    hooks.LoadMaterialByName = [](const QString &name) -> std::optional<TMaterialElement> {
        const TDBRowMaterial *m = RenderMaterial(name);
        if (!m) return std::nullopt;
        TMaterialElement e;
        e.Name = m->GetName();
        e.Diffuse = ColourWord(m->Diffuse);
        e.Specular = ColourWord(m->Specular);
        e.Emissive = ColourWord(m->Emissive);
        e.Transparency = static_cast<float>(m->Transparence);
        e.Power = static_cast<float>(m->Glossiness);
        e.TextureFile = m->TextureFile;
        return e;
    };
    hooks.MaterialNameExists = [](const QString &name) { return RenderMaterial(name) != nullptr; };
    hooks.DecorColour = [](const QString &name) {
        TCatalogueDatabases *c = CatalogueDatabases();
        if (!c || !c->TableWallMaterials) return QString();
        const TDBRowWallMaterial *w = c->TableWallMaterials->FindByName(name);
        return w ? w->Color : QString();
    };
}

void InstallCatalogueDatabases()
{
    AddCatalogueLoader(1, [](const TLoadProgress &progress) {
        OpenCatalogueDatabases(progress.Begin, progress.Step, progress.End);
    });
    InstallMaterialLookups();
}

}
