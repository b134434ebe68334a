#include "catalogue/CatalogueSetup.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/MaterialLookup.h"
#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"
#include "engine/MyD3DApp.h"
#include "infotree/InfoMaterials.h"
#include "startup/StartupSteps.h"

#include <algorithm>

namespace Catalogue {

namespace {
TDBRowMaterial *RenderMaterial(const QString &name)
{
    TCatalogueDatabases *c = CatalogueDatabases();
    return c && c->TableMaterials ? c->TableMaterials->FindByName(name) : nullptr;
}
}

// The material slots of analysed meshes read the plate, edge-band, decor and render rows.
static void InstallSlotLookups()
{
    TSlotServices &services = SlotServices();
    services.PlateRow = [](const QString &name) -> std::optional<TSlotPlateRow> {
        TCatalogueDatabases *c = CatalogueDatabases();
        const TDBRowPlateMaterial *r = c && c->TablePlateMaterials ? c->TablePlateMaterials->FindByName(name) : nullptr;
        if (!r) return std::nullopt;
        return TSlotPlateRow{r->FrontColor, r->SizeZ, r->TextureMoveU, r->TextureMoveV, r->TextureSizeU,
                             r->TextureSizeV, r->TextureAngle, r->Stretch};
    };
    services.EdgeRow = [](const QString &name) -> std::optional<TSlotEdgeRow> {
        TCatalogueDatabases *c = CatalogueDatabases();
        const TDBRowEdgeMaterial *r = c && c->TableEdgeMaterials ? c->TableEdgeMaterials->FindByName(name) : nullptr;
        if (!r) return std::nullopt;
        return TSlotEdgeRow{r->FrontColor, r->SizeY, r->SizeZ};
    };
    services.DecorRow = [](const QString &name) -> std::optional<TSlotDecorRow> {
        TCatalogueDatabases *c = CatalogueDatabases();
        const TDBRowWallMaterial *r = c && c->TableWallMaterials ? c->TableWallMaterials->FindByName(name) : nullptr;
        if (!r) return std::nullopt;
        return TSlotDecorRow{r->Color, r->Width, r->Height, r->Angle, r->OffsetX, r->OffsetY, r->IsStretch};
    };
    services.RenderRow = [](const QString &name) -> std::optional<TSlotRenderRow> {
        const TDBRowMaterial *m = RenderMaterial(name);
        if (!m) return std::nullopt;
        TSlotRenderRow row;
        row.Glossiness = float(m->Glossiness);
        row.SpecLevel = float(m->SpecLevel);
        const std::pair<float *, const double *> colours[] = {
            {row.Absorption, m->Absorption}, {row.Diffuse, m->Diffuse}, {row.Specular, m->Specular}, {row.Emissive, m->Emissive}};
        for (const auto &[to, from] : colours) std::transform(from, from + 3, to, [](double v) { return float(v); });
        row.Transparence = float(m->Transparence);
        row.Mirrored = float(m->Mirrored);
        row.IorBase = float(m->IorBase);
        row.TextureFile = m->TextureFile;
        row.IsTexture = m->IsTexture;
        return row;
    };
}

void InstallMaterialLookups()
{
    InstallSlotLookups();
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
        if (progress.Warn && CatalogueDatabases())
            for (const QString &text : CatalogueDatabases()->Warnings) progress.Warn(text);
    });
    InstallMaterialLookups();
}

}
