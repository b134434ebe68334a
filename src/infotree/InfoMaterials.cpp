#include "infotree/InfoMaterials.h"

#include "framework/Error.h"
#include "framework/NumberFormat.h"
#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTree.h"
#include "scene/EngineLink.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <new>

using namespace InfoFurniture;

namespace {
void SetColour(TInfoMaterial::TColor &c, uint32_t packed)
{
    c[0] = 0;
    TInfoMaterial::TDataView::UnpackColor(c, packed);
}

// A count of slots the block cannot hold: more than its bytes or than a vector can take.
constexpr uint32_t SlotCountLimit = 0x3FFFFFFF;

void Record(uint32_t kind, TInfoMaterial *slot, uint32_t mask)
{
    if (UndoRedo::IsKindEnabled(kind))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<TInfoMaterial>>(kind, slot, mask));
}

// Cabinet profiles carry this node type; their texture runs along the profile.
constexpr int32_t ProfileType = 7;
constexpr double RadToDeg = 180.0 / 3.14159265358979323846;

// A panel name may stand in for a value: a line feed, the value, a line feed.
bool IsPlaceholder(const QString &name) { return name.startsWith(QLatin1Char('\n')); }
QString PlaceholderValue(const QString &name)
{
    const qsizetype end = name.indexOf(QLatin1Char('\n'), 1);
    return end < 0 ? QString() : name.mid(1, end - 1);
}

const IInfoMaterialRows *RowsOf(const TInfoFurnitureNode *node) { return node ? node->TreeParts().MaterialRows : nullptr; }

template <class Row>
std::optional<Row> Look(const IInfoMaterialRows *rows, std::optional<Row> (IInfoMaterialRows::*row)(const QString &) const,
                        const QString &name)
{
    if (!rows || name.isEmpty()) return std::nullopt;
    return (rows->*row)(name);
}

// The engine's groups of the node's mesh, when the tree has an engine and the node a mesh on it.
const IInfoMeshGroups *EngineMeshOf(TInfoFurnitureNode *node)
{
    const IInfoMeshGroups *groups = node ? node->TreeParts().MeshGroups : nullptr;
    return groups && groups->HasMesh(*node) ? groups : nullptr;
}

bool IsPlannerView(TInfoFurnitureNode *node)
{
    const IInfoRegimes *regimes = node ? node->TreeParts().Regimes : nullptr;
    const std::optional<int32_t> r = regimes ? regimes->ViewRegime(*node->GetTree()) : std::nullopt;
    return r == 1 || r == 2;  // the 2D and the 3D planner
}
}

namespace {
// The default colours of render values, unpacked once.
struct TDefaultColours {
    TInfoMaterial::TColor Absorption, Diffuse, Specular, Emissive;
    TDefaultColours()
    {
        SetColour(Absorption, 0xC0C0C0);
        SetColour(Diffuse, 0x000000);
        SetColour(Specular, 0x808080);
        SetColour(Emissive, 0x000000);
    }
};
const TDefaultColours &DefaultColours()
{
    static const TDefaultColours colours;
    return colours;
}
}

TInfoMaterial::TDataView::TDataView()
{
    const TDefaultColours &d = DefaultColours();
    std::copy(std::begin(d.Absorption), std::end(d.Absorption), Absorption);
    std::copy(std::begin(d.Diffuse), std::end(d.Diffuse), Diffuse);
    std::copy(std::begin(d.Specular), std::end(d.Specular), Specular);
    std::copy(std::begin(d.Emissive), std::end(d.Emissive), Emissive);
}

uint32_t TInfoMaterial::TDataView::PackColor(const TColor &c)
{
    const auto byte = [](float v) { return uint32_t(int32_t(v * 255)) & 0xFF; };
    return byte(c[1]) | byte(c[2]) << 8 | byte(c[3]) << 16;
}

void TInfoMaterial::TDataView::UnpackColor(TColor &c, uint32_t packed)
{
    c[1] = float(packed & 0xFF) / 255;
    c[2] = float((packed >> 8) & 0xFF) / 255;
    c[3] = float((packed >> 16) & 0xFF) / 255;
}

namespace {
// The render values' and texture placement's blocks, on their own or inside a slot's block.
constexpr const char (&DataViewBlock)[25] = "TInfoMaterial::TDataView";
constexpr const char (&DataStateBlock)[26] = "TInfoMaterial::TDataState";
constexpr uint32_t DataStateVersion = 3;

template <class M> void DataViewFields(TInfoMaterial::TDataView &v, M &m)
{
    m.Fields(v.IsCatalogue, v.Glossiness, v.SpecLevel, v.Absorption, v.Diffuse, v.Specular, v.Emissive, v.Transparence,
             v.Mirrored, v.IorBase);
}

template <class M> void DataStateFields(TInfoMaterial::TDataState &s, M &m)
{
    m.Fields(s.IsCatalogue, s.SizeU, s.SizeV, s.MoveU, s.MoveV, s.Angle, s.Stretch);
    if (m.Version() >= 1) m.Field(s.BaseAngle);
    if (m.Version() >= 2) m.Fields(s.AxisU, s.AxisV, s.AxisW);
    if (m.Version() >= 3) m.Field(s.MappingKind);
}

// A texture size, shift or turn that is no number cannot be mapped.
void CheckReadState(const TInfoMaterial::TDataState &s)
{
    for (float v : {s.SizeU, s.SizeV, s.MoveU, s.MoveV, s.Angle, s.BaseAngle})
        if (!std::isfinite(v)) throw NkDamagedData(TranslateText(QStringLiteral("Неверное состояние текстуры")));
}
}

uint32_t TInfoMaterial::TDataView::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return InfoFurniture::MemoryBlock(cursor, mode, options, DataViewBlock, 0, [this](auto &m) { DataViewFields(*this, m); });
}

void TInfoMaterial::TDataView::FromMaterialRow(const TSlotRenderRow &row)
{
    Glossiness = row.Glossiness;
    SpecLevel = row.SpecLevel;
    const std::pair<TColor *, const float *> colours[] = {
        {&Absorption, row.Absorption}, {&Diffuse, row.Diffuse}, {&Specular, row.Specular}, {&Emissive, row.Emissive}};
    for (const auto &[to, from] : colours) std::copy(from, from + 3, *to + 1);
    Transparence = row.Transparence;
    Mirrored = row.Mirrored;
    IorBase = row.IorBase;
}

void TInfoMaterial::TDataView::ToMeshMaterial(MATERIALRECORD &r) const
{
    // D3DMATERIAL7: diffuse, ambient, specular, emissive (r, g, b, a each), then the power.
    const float alpha = 1 - Transparence;
    const auto put = [&](int at, const TColor &c) {
        std::copy(c + 1, c + 4, r.Material + at);
        r.Material[at + 3] = alpha;
    };
    put(0, Diffuse);
    r.Material[7] = alpha;
    put(8, Specular);
    put(12, Emissive);
    r.Material[16] = Glossiness;
    std::copy(Absorption + 1, Absorption + 4, r.Absorption);
    r.Absorption[3] = Transparence;
    r.Transparence = Transparence;
    r.Mirrored = Mirrored;
    r.Glossiness = Glossiness;
    r.SpecLevel = SpecLevel;
    r.IorBase = IorBase;
}

void TInfoMaterial::TDataState::FromTextureState(const TEXTURESTATE &s)
{
    SizeU = s.TileSizeU;
    SizeV = s.TileSizeV;
    MoveU = s.OffsetU;
    MoveV = s.OffsetV;
    Angle = s.Angle - BaseAngle;
    Stretch = s.SpareFlag;
    MappingKind = int16_t(s.MappingWord);
    const D3DVECTOR u = s.AxisU, v = s.AxisV;
    AxisU[0] = u.x, AxisU[1] = u.y, AxisU[2] = u.z;
    AxisV[0] = v.x, AxisV[1] = v.y, AxisV[2] = v.z;
    D3DVECTOR w{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    if (length > 0) w = {w.x / length, w.y / length, w.z / length};
    AxisW[0] = w.x, AxisW[1] = w.y, AxisW[2] = w.z;
}

TEXTURESTATE TInfoMaterial::TDataState::ToTextureState() const
{
    TEXTURESTATE s;
    s.Angle = Angle + BaseAngle;
    s.TileSizeU = SizeU;
    s.TileSizeV = SizeV;
    s.OffsetU = MoveU;
    s.OffsetV = MoveV;
    s.SpareFlag = Stretch;
    s.MappingWord = uint16_t(MappingKind);
    if (IsAxes) {
        s.AxisU = {AxisU[0], AxisU[1], AxisU[2]};
        s.AxisV = {AxisV[0], AxisV[1], AxisV[2]};
    }
    return s;
}

uint32_t TInfoMaterial::TDataState::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const uint32_t size = InfoFurniture::MemoryBlock(cursor, mode, options, DataStateBlock, DataStateVersion,
                                                     [this](auto &m) { DataStateFields(*this, m); });
    if (mode == MEMORY_READ) CheckReadState(*this);
    return size;
}

TInfoMaterial::TInfoMaterial(TInfoMaterials *owner) : TInfoMaterial(owner, 0)
{
    ReadFromObject();
}

TInfoMaterial::TInfoMaterial(TInfoMaterials *owner, int32_t index) : FIndex(index), FMaterials(owner)
{
    NK_CHECK_TEXT(owner != nullptr, "FMaterials");
}

TInfoMaterial::TInfoMaterial(TInfoMaterials *owner, const TReadStart &start)
    : Sizes{start.Sizes[0], start.Sizes[1], start.Sizes[2]}, FName(start.Name), FRenderName(start.RenderName),
      FDataView(start.View), FDataState(start.State), FMaterials(owner)
{
    NK_CHECK_TEXT(owner != nullptr, "FMaterials");
}

void TInfoMaterial::GetMaterialData(TDataMaterial &out) const
{
    out.State = FDataState;
    out.View = FDataView;
    out.Name = FName;
}

void TInfoMaterial::SetMaterialData(const TDataMaterial &data)
{
    SetDataState(data.State);
    SetDataView(data.View);
    SetMaterial(data.Name);
}

TInfoFurnitureNode *TInfoMaterial::Node() const
{
    TInfoObj *record = FMaterials->Obj();
    return record ? record->Node() : nullptr;
}

bool TInfoMaterial::IsPanel() const
{
    TInfoFurnitureNode *node = Node();
    return node && node->GetType() == TInfoFurnitureNode::TypePanel;
}

TInfoMaterial *TInfoMaterial::Face() const { return FMaterials->Count() ? FMaterials->Get(0) : nullptr; }

// An edge slot without a name of its own, or named like the face, shows the face material.
bool TInfoMaterial::FollowsFace(const QString &name) const
{
    if (name.isEmpty()) return true;
    const TInfoMaterial *face = Face();
    return face && name == face->FName;
}

void TInfoMaterial::SetMaterial(const QString &given)
{
    QString name = given; // the name may be the slot's own
    FMaterials->FOnBeforeChange.Fire(this);
    Record(UndoKindName, this, MaskName);
    TInfoObj *record = FMaterials->Obj();
    TInfoFurnitureNode *node = Node();
    const IInfoMaterialRows *rows = RowsOf(node);
    if (!record) {
        // A list of no analysis record holds values only (a master's copy of a material).
        FName = name;
        FMaterials->FOnAfterChange.Fire(this);
        return;
    }
    Obj *part = record->GetObj();
    NK_CHECK_TEXT(part != nullptr, "obj");
    // Without an engine, or for a node without a mesh on it (an object a document brought
    // without its information tree may have none), the slot's values are all there is: the mesh
    // part's names follow alone.
    const bool engine = EngineMeshOf(node) != nullptr;
    const bool changed = name != FName;
    const auto allowed = [&](const QString &row) {
        return !(changed && node && node->Settings.AllowMaterialChange && !node->Settings.AllowMaterialChange(node, row, FIndex));
    };

    if (IsPanel() && (FIndex == 0 || FollowsFace(name))) {
        if (FIndex > 0) name = Face()->FName;
        const auto plate = Look(rows, &IInfoMaterialRows::PlateRow, name);
        if (plate && !allowed(name)) return;
        if (FIndex == 0) {
            double thickness = Sizes[2];
            if (plate) {
                thickness = plate->SizeZ;
            } else if (IsPlaceholder(name)) {
                double value = 0;
                if (NumberFormat::TryParseFloat(PlaceholderValue(name), value)) thickness = value;
                name.clear();
            }
            FName = name;
            if (std::fabs(thickness - Sizes[2]) > 0.0005) {
                Sizes[2] = float(thickness);
                if (node) node->SetThickness(thickness);
                for (uint32_t i = 1; i < FMaterials->Count(); ++i) FMaterials->Get(i)->SetMaterial(QString());
            }
        } else {
            name.clear();
        }
    } else if (IsPanel()) {
        if (IsPlaceholder(name)) name.clear();
        const auto edge = Look(rows, &IInfoMaterialRows::EdgeRow, name);
        const TInfoMaterial *face = Face();
        // A band of another thickness than the panel's does not fit it.
        if (edge && face && std::fabs(edge->SizeZ - face->Sizes[2]) > 0.0001) return;
        if (edge && !allowed(name)) return;
        if (face) std::copy(face->Sizes, face->Sizes + 3, Sizes);
        if (edge) Sizes[1] = float(edge->SizeY);
    }
    FName = name;

    UpdateRenderName();
    const auto render = Look(rows, &IInfoMaterialRows::RenderRow, FRenderName);
    const bool inPart = FIndex >= 0 && FIndex < part->materials.Count();
    const QString shown = MeshName();
    // A group that already shows a material the catalogue does not know keeps the texture the
    // object gave it: a blank one would disagree with the object's own material table, which a
    // read takes the texture from.
    const bool own = !render && inPart && part->materials[FIndex].name == shown;
    const QString texture = render && render->IsTexture ? render->TextureFile : own ? part->materials[FIndex].textureName : QString();
    if (inPart) {
        part->materials[FIndex].name = shown;
        part->materials[FIndex].textureName = texture;
    }
    if (const IInfoMeshGroups *groups = engine ? EngineMeshOf(node) : nullptr) groups->SetGroup(*node, FIndex, shown, texture);

    TDataView view = FDataView;
    if (render && view.IsCatalogue) {
        view.IsCatalogue = 0;
        view.FromMaterialRow(*render);
        SetDataView(view);
        FDataView.IsCatalogue = 1;
    } else if (render || changed || !view.IsCatalogue) {
        SetDataView(view);
    }
    // A slot taking its own name again without a catalogue material behind it (reapplied after
    // undo or opening) leaves its mesh the colours it was read with, not the default grey.
    if (changed) FDataState.IsCatalogue = 1;
    SetDataState(TDataState(FDataState));
    FMaterials->FOnAfterChange.Fire(this);
    // The node's owner hears of a catalogue material taken (a cabinet passes it to its parts).
    if (changed && node && node->Settings.OnMaterialChanged) {
        bool handled = true;
        node->Settings.OnMaterialChanged(node, name, FIndex > 0, handled);
    }
}

void TInfoMaterial::SetDataView(const TDataView &given)
{
    const TDataView view = given;
    Record(UndoKindView, this, MaskView);
    FDataView = view;
    if (!FMaterials->Obj()) return;
    if (IsPanel()) FDataView.IsCatalogue = 1;
    TInfoFurnitureNode *node = Node();
    if (FDataView.IsCatalogue) {
        if (const auto render = Look(RowsOf(node), &IInfoMaterialRows::RenderRow, FRenderName)) {
            FDataView.FromMaterialRow(*render);
        } else {
            FDataView = TDataView();
        }
    }
    if (const IInfoMeshGroups *groups = EngineMeshOf(node)) groups->SetGroupView(*node, FIndex, FDataView);
}

void TInfoMaterial::SetDataState(const TDataState &given)
{
    const TDataState state = given;
    Record(UndoKindState, this, MaskState);
    FDataState = state;
    if (!FMaterials->Obj()) return;
    TInfoFurnitureNode *node = Node();
    const IInfoMaterialRows *rows = RowsOf(node);
    const bool profile = node && node->GetType() == ProfileType;
    TDataState &s = FDataState;
    // Catalogue values: offsets as fractions, sizes in metres, angles in radians.
    const auto place = [&s](double moveU, double moveV, double sizeU, double sizeV, float &angle, double radians, bool stretch) {
        s.MoveU = float(moveU * 100);
        s.MoveV = float(moveV * 100);
        s.SizeU = float(sizeU * 1000);
        s.SizeV = float(sizeV * 1000);
        angle = float(radians * RadToDeg);
        s.Stretch = stretch;
    };
    if (s.IsCatalogue) {
        if (IsPanel()) {
            const bool ownEdge = FIndex > 0 && !FollowsFace(FName);
            if (const auto plate = ownEdge ? std::nullopt : Look(rows, &IInfoMaterialRows::PlateRow, FName))
                place(plate->TextureMoveU, plate->TextureMoveV, plate->TextureSizeU, plate->TextureSizeV, s.BaseAngle,
                      plate->TextureAngle, plate->Stretch);
        } else if (profile) {
            s.Stretch = 1;
            s.BaseAngle = 90;
            s.IsAxes = 1;
            const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            std::copy(axes[0], axes[0] + 3, s.AxisU);
            std::copy(axes[1], axes[1] + 3, s.AxisV);
            std::copy(axes[2], axes[2] + 3, s.AxisW);
        } else {
            s.BaseAngle = 0;
            // U runs along the decor's height, V along its width.
            if (const auto decor = Look(rows, &IInfoMaterialRows::DecorRow, FName))
                place(decor->OffsetX, decor->OffsetY, decor->Height, decor->Width, s.Angle, decor->Angle, decor->IsStretch);
        }
    }
    if (profile) s.Stretch = 1;
    const IInfoMeshGroups *groups = EngineMeshOf(node);
    if (!groups) return;
    const TEXTURESTATE wanted = s.ToTextureState();
    groups->MapTexture(*node, FIndex, nullptr, nullptr, nullptr);
    if (IsPanel() && FIndex > 0) {
        // Edge bands run along the panel's edges whatever the state asks.
        D3DVECTOR x{}, y{}, z{};
        node->GetAxes(&x, &y, &z);
        const int16_t kind = 4;
        groups->MapTexture(*node, FIndex, &kind, &x, &z);
    } else {
        groups->SetTextureState(*node, FIndex, wanted);
    }
    // An engine that keeps no placement leaves the slot's as set.
    const std::optional<TEXTURESTATE> placed = groups->GetTextureState(*node, FIndex);
    if (!placed) return;
    s.FromTextureState(*placed);
    s.IsAxes = 0;
}

void TInfoMaterial::CopyValuesOf(const TInfoMaterial &from)
{
    FName = from.FName;
    FRenderName = from.FRenderName;
    FDataView = from.FDataView;
    FDataState = from.FDataState;
    std::copy(std::begin(from.Sizes), std::end(from.Sizes), std::begin(Sizes));
}

void TInfoMaterial::ReadFromObject()
{
    TInfoObj *record = FMaterials->Obj();
    Obj *part = record ? record->GetObj() : nullptr;
    if (!part) return;
    TInfoFurnitureNode *node = Node();
    const bool panel = IsPanel();
    FName = FIndex >= 0 && FIndex < part->materials.Count() ? part->materials[FIndex].name : QString();
    if (panel && FIndex > 0 && Face() && FName == Face()->FName) FName.clear();
    if (IsPlaceholder(FName)) {
        FName = PlaceholderValue(FName);
        if (FName == QLatin1String("-3")) FName.clear();
    }
    if (panel) {
        if (FIndex > 0) {
            if (const TInfoMaterial *face = Face()) std::copy(face->Sizes, face->Sizes + 3, Sizes);
        } else if (const auto plate = Look(RowsOf(node), &IInfoMaterialRows::PlateRow, FName)) {
            Sizes[2] = float(plate->SizeZ);
        } else if (node) {
            Sizes[2] = node->GetSize().z;
        }
    }
    const QString shown = MeshName();
    if (FIndex >= 0 && FIndex < part->materials.Count()) part->materials[FIndex].name = shown;
    if (const IInfoMeshGroups *groups = EngineMeshOf(node)) {
        groups->SetGroup(*node, FIndex, shown, FIndex < part->materials.Count() ? part->materials[FIndex].textureName : QString());
        if (const std::optional<TEXTURESTATE> placed = groups->GetTextureState(*node, FIndex)) FDataState.FromTextureState(*placed);
    }
    FDataState.IsCatalogue = 1;
    FDataView.IsCatalogue = 1;
}

QString TInfoMaterial::MeshName() const
{
    // An edge that follows its face is named like the face on the mesh, so that its group keeps
    // a material in every regime.
    if (FIndex > 0 && FName.isEmpty() && IsPanel())
        if (const TInfoMaterial *face = Face()) return face->FName;
    return FName;
}

void TInfoMaterial::UpdateRenderName()
{
    FRenderName.clear();
    const IInfoMaterialRows *rows = RowsOf(Node());
    if (!IsPanel()) {
        if (const auto decor = Look(rows, &IInfoMaterialRows::DecorRow, FName)) FRenderName = decor->Color;
        return;
    }
    // A face takes a plate, or a decor chosen for it on the material page, or a render
    // material of the catalogue by its own name (as the catalogue's products name theirs).
    const auto faceRender = [rows](const QString &name) {
        if (const auto plate = Look(rows, &IInfoMaterialRows::PlateRow, name)) return plate->FrontColor;
        if (const auto decor = Look(rows, &IInfoMaterialRows::DecorRow, name)) return decor->Color;
        return Look(rows, &IInfoMaterialRows::RenderRow, name) ? name : QString();
    };
    if (FIndex > 0 && !FollowsFace(FName)) {
        if (const auto edge = Look(rows, &IInfoMaterialRows::EdgeRow, FName)) FRenderName = edge->FrontColor;
    } else if (FIndex > 0) {
        // In the planners the edges show the face; elsewhere they stay plain.
        if (IsPlannerView(Node())) FRenderName = faceRender(Face()->FName);
    } else {
        FRenderName = faceRender(FName);
    }
}

const float *TInfoMaterial::GetSizes()
{
    if (IsPanel()) {
        TInfoMaterial *face = Face();
        if (face->Sizes[2] == 0.0f)
            if (TInfoFurnitureNode *node = Node()) face->Sizes[2] = node->GetSize().z;
        std::copy(face->Sizes, face->Sizes + 3, Sizes);
    }
    return Sizes;
}

int TInfoMaterial::CoversFigure(const TInfoFigure *figure) const
{
    TInfoObj *record = FMaterials->Obj();
    Obj *part = record ? record->GetObj() : nullptr;
    if (!figure || !part || figure->Node() != Node() || FIndex < 0 || FIndex >= part->materials.Count()) return 0;
    const std::vector<int32_t> &faces = part->materials[FIndex].indices;
    for (int32_t f : figure->FNumFaces)
        if (std::find(faces.begin(), faces.end(), f) == faces.end()) return 0;
    return faces.size() == figure->FNumFaces.size() ? 2 : 1;
}

int TInfoMaterial::CollectFigures(const std::vector<TInfoFigure *> &figures, std::vector<TInfoFigure *> &out) const
{
    bool any = false;
    for (TInfoFigure *figure : figures) {
        const int covers = CoversFigure(figure);
        if (!covers) continue;
        out.push_back(figure);
        any = true;
        if (covers == 2) return 2;
    }
    return any ? 1 : 0;
}

uint32_t TInfoMaterial::MemoryBlock(TMemoryCursor *cursor, int mode, uint32_t options, uint64_t *restoredId)
{
    // Generic: every slot of every record, with the mode fixed at compile time.
    return InfoFurniture::MemoryBlock(cursor, mode, options, "TInfoMaterial", 5, [this, restoredId](auto &m) {
        m.String(FName);
        m.String(FRenderName);
        m.Field(FIndex);
        // Read from the slot block's own position, as their serializers read them on their own.
        if (m.Version() >= 1)
            m.Add(MemoryInnerBlock(m, 0, DataViewBlock, 0, [this](auto &b) { DataViewFields(FDataView, b); }));
        if (m.Version() >= 2) {
            m.Add(MemoryInnerBlock(m, 0, DataStateBlock, DataStateVersion, [this](auto &b) { DataStateFields(FDataState, b); }));
            if (m.Reading()) CheckReadState(FDataState);
        }
        if (m.Version() == 3 || m.Version() == 4) {
            double thickness = Sizes[2];
            m.Field(thickness);
            if (m.Reading()) Sizes[2] = float(thickness);
        }
        if (m.Version() >= 4) m.Raw(Sizes, sizeof Sizes);
        if (m.Version() >= 5) {
            uint64_t id = ID();
            if (m.Identity(id) && m.Reading()) {
                if (restoredId) *restoredId = id;
                else SetID(id);
            }
        }
    });
}

uint32_t TInfoMaterial::Memory(TInfoMaterial *slot, TMemoryCursor *cursor, int mode, uint32_t mask)
{
    uint32_t count = 0;
    if (mask & MaskName) {
        QString name = slot->FName;
        count += MemoryString(cursor, name, mode);
        if (mode & MEMORY_READ) slot->SetMaterial(name);
    }
    if (mask & MaskView) {
        TDataView view = slot->FDataView;
        count += view.Memory(cursor, mode, 0);
        if (mode & MEMORY_READ) slot->SetDataView(view);
    }
    if (mask & MaskState) {
        TDataState state = slot->FDataState;
        count += state.Memory(cursor, mode, 0);
        if (mode & MEMORY_READ) slot->SetDataState(state);
    }
    return count;
}

TInfoMaterial *FindMaterialById(uint32_t low, uint32_t high)
{
    return TInfoMaterial::FindById(uint64_t(high) << 32 | low);
}

namespace {
// The storage mode of the tree the list's record belongs to.
TNodeStorageMode StorageModeOf(const TInfoObj *record)
{
    const TInfoFurnitureNode *node = record ? record->Node() : nullptr;
    const TInfoFurnitureTree *tree = node ? node->GetTree() : nullptr;
    return tree ? tree->StorageMode : TNodeStorageMode{};
}
}

TInfoMaterials::~TInfoMaterials() = default;

TInfoMaterial *TInfoMaterials::Get(uint32_t n) const
{
    NK_CHECK_TEXT(n < FMaterials.size(), "Num < FMaterials.size()");
    return FMaterials[n].get();
}

void TInfoMaterials::SetCount(uint32_t n)
{
    // A slot there is already is made anew in its own memory (a new identity, taken in the same
    // order as new slots take theirs) instead of being freed and allocated again.
    const std::size_t reused = std::min<std::size_t>(n, FMaterials.size());
    FMaterials.resize(reused);
    for (std::size_t i = 0; i < reused; ++i) {
        TInfoMaterial *slot = FMaterials[i].release();
        slot->~TInfoMaterial();
        try {
            FMaterials[i].reset(new (slot) TInfoMaterial(this, int32_t(i)));
        } catch (...) {
            ::operator delete(slot);
            FMaterials.resize(i);
            throw;
        }
    }
    FMaterials.reserve(n);
    for (std::size_t i = reused; i < n; ++i) FMaterials.push_back(std::make_unique<TInfoMaterial>(this, int32_t(i)));
}

void TInfoMaterials::ReapplyMaterials()
{
    for (const auto &slot : FMaterials) slot->ReapplyMaterial();
}

void TInfoMaterials::CopyValuesOf(const TInfoMaterials &from)
{
    SetCount(from.Count());
    for (std::size_t i = 0; i < FMaterials.size(); ++i) FMaterials[i]->CopyValuesOf(*from.FMaterials[i]);
}

void TInfoMaterials::ReadFromObject()
{
    for (const auto &slot : FMaterials) slot->ReadFromObject();
}

void TInfoMaterials::ReapplyStates()
{
    for (const auto &slot : FMaterials) slot->ReapplyState();
}

uint32_t TInfoMaterials::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const TNodeStorageMode storage = StorageModeOf(FObj);
    return InfoFurniture::MemoryBlock(cursor, mode, options, "TInfoMaterials", 1, [&](TInfoMemory &m) {
        if (m.Reading()) {
            if (storage.ReadMode == 1) {
                // A block of the memory buffer: skipped whole, the slots stay.
                m.Cursor()->Skip(m.Cursor()->Remaining());
                return;
            }
            int32_t stored = 0;
            m.Field(stored);
            // Each slot needs more than one byte of the block.
            if (stored < 0 || uint32_t(stored) >= SlotCountLimit || uint32_t(stored) > m.Cursor()->Remaining())
                throw NkDamagedData(TranslateText(QStringLiteral("Неверное число материалов")));
            std::vector<std::unique_ptr<TInfoMaterial>> read;
            std::vector<uint64_t> ids(size_t(stored), 0);
            read.reserve(size_t(stored));
            // Each slot starts as a slot read from the object (a block of an older version keeps
            // some of those values); only the first reads it.
            std::optional<TInfoMaterial::TReadStart> model;
            for (int32_t i = 0; i < stored; ++i) {
                read.push_back(TInfoMaterial::MakeForRead(this, model));
                m.Add(read.back()->MemoryBlock(m.Cursor(), m.Mode(), 0, &ids[size_t(i)]));
            }
            // The slots replaced go first: an identity brought back may be one of theirs.
            FMaterials = std::move(read);
            for (size_t i = 0; i < ids.size(); ++i)
                if (ids[i] && !TInfoMaterial::FindById(ids[i])) FMaterials[i]->SetID(ids[i]);
            return;
        }
        if (storage.Mode == 1) return;
        int32_t count = int32_t(FMaterials.size());
        m.Field(count);
        for (const auto &slot : FMaterials) m.Add(slot->MemoryBlock(m.Cursor(), m.Mode(), 0));
    });
}
