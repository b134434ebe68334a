/*
 * Answers the information trees' questions about panel kinds and materials by looking rows up in
 * the open catalogue. Two stateless adapters do the work: one gives kinds, joint classes and
 * texture names, the other whole material rows copied into plain structures. Both fetch the
 * databases anew for a question and test them and the table for null, so with no catalogue open
 * the answer is the same as for an unknown name. Callers reach the adapters through two accessors
 * that return shared constant objects.
 */
#include "catalogue/InfoTreeCatalogue.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/PlateMaterial.h"
#include "catalogue/Tables.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoTreeNotices.h"

#include <algorithm>

namespace Catalogue {

namespace {
// The pointer refers to a row held by the table, so both adapters copy what they need from it at
// once and keep nothing.
const TDBRowMaterial *RenderMaterial(const QString &name)
{
    TCatalogueDatabases *c = CatalogueDatabases();
    return c && c->TableMaterials ? c->TableMaterials->FindByName(name) : nullptr;
}

class TInfoTreeCatalogue : public IInfoCatalogue {
public:
    int32_t JointClassOfKind(int32_t kind) const override
    {
        const TDBRowTypePanel *row = PanelTypes() ? PanelTypes()->FindByKey(kind) : nullptr;
        // A missing kind and a row whose joint class is 0 look alike here; PanelKindExists tells
        // them apart.
        return row ? row->GetTypeJoint() : 0;
    }
    bool PanelKindExists(int32_t kind) const override { return PanelTypes() && PanelTypes()->FindByKey(kind) != nullptr; }
    int32_t PanelKindOfName(const QString &name) const override
    {
        const TDBRowTypePanel *row = PanelTypes() ? PanelTypes()->FindByName(name) : nullptr;
        return row ? row->Index : -1;
    }
    QString MaterialTextureFile(const QString &name) const override
    {
        // IsTexture is not consulted, so the file name comes back even when the material has its
        // texture switched off; RenderRow hands over both values.
        const TDBRowMaterial *m = RenderMaterial(name);
        return m ? m->TextureFile : QString();
    }

private:
    static TDBTableTypePanel *PanelTypes()
    {
        TCatalogueDatabases *c = CatalogueDatabases();
        return c ? c->TablePanelTypes : nullptr;
    }
};

// The plate, edge-band, decor and render material tables of the catalogue open at the time.
class TInfoTreeMaterialRows : public IInfoMaterialRows {
public:
    std::optional<TSlotPlateRow> PlateRow(const QString &name) const override
    {
        TCatalogueDatabases *c = CatalogueDatabases();
        const TDBRowPlateMaterial *r = c && c->TablePlateMaterials ? c->TablePlateMaterials->FindByName(name) : nullptr;
        if (!r) return std::nullopt;
        // Filled by position, so the order must follow the fields of TSlotPlateRow; swapping two
        // numbers of the same type would still compile.
        return TSlotPlateRow{r->FrontColor, r->SizeZ, r->TextureMoveU, r->TextureMoveV, r->TextureSizeU,
                             r->TextureSizeV, r->TextureAngle, r->Stretch};
    }
    std::optional<TSlotEdgeRow> EdgeRow(const QString &name) const override
    {
        TCatalogueDatabases *c = CatalogueDatabases();
        const TDBRowEdgeMaterial *r = c && c->TableEdgeMaterials ? c->TableEdgeMaterials->FindByName(name) : nullptr;
        if (!r) return std::nullopt;
        return TSlotEdgeRow{r->FrontColor, r->SizeY, r->SizeZ};
    }
    std::optional<TSlotDecorRow> DecorRow(const QString &name) const override
    {
        TCatalogueDatabases *c = CatalogueDatabases();
        const TDBRowWallMaterial *r = c && c->TableWallMaterials ? c->TableWallMaterials->FindByName(name) : nullptr;
        if (!r) return std::nullopt;
        return TSlotDecorRow{r->Color, r->Width, r->Height, r->Angle, r->OffsetX, r->OffsetY, r->IsStretch};
    }
    std::optional<TSlotRenderRow> RenderRow(const QString &name) const override
    {
        const TDBRowMaterial *m = RenderMaterial(name);
        if (!m) return std::nullopt;
        TSlotRenderRow row;
        row.Glossiness = float(m->Glossiness);
        row.SpecLevel = float(m->SpecLevel);
        // Pairs a target colour with its source so that one loop narrows all four from double to
        // float. The loop copies three components per pair, which both arrays must have.
        const std::pair<float *, const double *> colours[] = {
            {row.Absorption, m->Absorption}, {row.Diffuse, m->Diffuse}, {row.Specular, m->Specular}, {row.Emissive, m->Emissive}};
        for (const auto &[to, from] : colours) std::transform(from, from + 3, to, [](double v) { return float(v); });
        row.Transparence = float(m->Transparence);
        row.Mirrored = float(m->Mirrored);
        row.IorBase = float(m->IorBase);
        row.TextureFile = m->TextureFile;
        row.IsTexture = m->IsTexture;
        return row;
    }
};
}

const IInfoMaterialRows &InfoTreeMaterialRows()
{
    // Built on the first call and kept until the program ends, so the reference may be stored. It
    // holds no table pointer and thus stays usable when another catalogue is opened.
    static const TInfoTreeMaterialRows rows;
    return rows;
}

const IInfoCatalogue &InfoTreeCatalogue()
{
    static const TInfoTreeCatalogue catalogue;
    return catalogue;
}

}
