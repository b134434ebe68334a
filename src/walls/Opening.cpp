/*
 * Copies, measures and serialises a wall opening, together with the 3D models it owns.
 * GetStreamSize, Write and Read describe one record layout and must change together: same fields,
 * same order, same widths. Read builds a fresh opening and assigns it over this one at the end, so
 * state the record does not hold, such as PlacedModel or Grips, is not carried over from before.
 */
#include "walls/Opening.h"

#include "walls/OpeningModels.h"
#include "walls/OpeningProducts.h"
#include "walls/WallIo.h"

#include <algorithm>

using namespace WallIo;

// Both models are cloned, so each opening owns its own; Owner is copied as a plain pointer and
// stays shared.
CHole2D &CHole2D::operator=(const CHole2D &o)
{
    if (this == &o) return *this;
    MirrorAlong = o.MirrorAlong, MirrorAcross = o.MirrorAcross, Width = o.Width, Owner = o.Owner;
    WallIndex = o.WallIndex, Offset = o.Offset;
    std::copy(std::begin(o.Corners), std::end(o.Corners), std::begin(Corners));
    Outline = o.Outline, Kind = o.Kind, ModelPart = o.ModelPart, FloorHeight = o.FloorHeight;
    Face1Segment = o.Face1Segment, Face3Segment = o.Face3Segment, ModelAngle = o.ModelAngle, Color = o.Color;
    Model = o.Model ? std::make_unique<shkaf>(*o.Model) : nullptr;
    PlacedModel = o.PlacedModel ? std::make_unique<shkaf>(*o.PlacedModel) : nullptr;
    DoorAngleLeft = o.DoorAngleLeft, DoorAngleRight = o.DoorAngleRight, Depth = o.Depth, DragAnchor = o.DragAnchor;
    Material = o.Material;
    std::copy(std::begin(o.Grips), std::end(o.Grips), std::begin(Grips));
    BaseCorner = o.BaseCorner, ModelHeight = o.ModelHeight, NodeKey = o.NodeKey, Pending = o.Pending;
    Placing = o.Placing, ProductName = o.ProductName;
    SavedMaterials = o.SavedMaterials, SavedTexStates = o.SavedTexStates;
    return *this;
}

// One flag alone reverses handedness and so triangle winding; both together give diag(-1, 1, -1),
// which is just a half turn about Y.
D3DMATRIX CHole2D::GetTransform() const
{
    D3DMATRIX mirror = IdentityMatrix(), turn, out;
    if (MirrorAlong) mirror._11 = -1;
    if (MirrorAcross) mirror._33 = -1;
    SetRotateYMatrix(turn, ModelAngle);
    MultiplyMatrix(out, mirror, turn);
    return out;
}

float CHole2D::GetHeight() const
{
    // With no points minmax_element returns end iterators, which must not be dereferenced.
    if (Outline.empty()) return 0;
    const auto [lo, hi] = std::minmax_element(Outline.begin(), Outline.end(),
                                              [](const FPOINT &a, const FPOINT &b) { return a.y < b.y; });
    return hi->y - lo->y;
}

int32_t CHole2D::GetStreamSize() const
{
    // Write stores a default model when Model is null, so that model's size has to be counted too.
    const shkaf empty;
    // 106 covers the fixed fields; a four-point outline adds 32, giving 138 before the material
    // and model.
    return 106 + 8 * int32_t(Outline.size()) + Material.GetStreamSize() +
           (Model ? Model->GetStreamSize() : empty.GetStreamSize());
}

void CHole2D::Write(Cursor &c) const
{
    PutInt(c, Version);
    PutFloat(c, Width);
    PutInt(c, WallIndex);
    PutFloat(c, Offset);
    for (const FPOINT &p : Corners) PutFloat(c, p.x), PutFloat(c, p.y);
    PutInt(c, int32_t(Outline.size()));
    for (const FPOINT &p : Outline) PutFloat(c, p.x), PutFloat(c, p.y);
    const int16_t kind = Kind;
    c.Put(&kind, 2);
    // Two zero bytes after the 16-bit kind; Read skips them, as it does the two zero ints further
    // down.
    const int16_t none = 0;
    c.Put(&none, 2);
    PutFloat(c, FloorHeight);
    PutInt(c, Face1Segment);
    PutInt(c, Face3Segment);
    PutFloat(c, ModelAngle);
    PutInt(c, Color);
    PutFloat(c, DoorAngleLeft);
    PutFloat(c, DoorAngleRight);
    PutInt(c, 0);
    PutInt(c, 0);
    PutFloat(c, Depth);
    PutBool(c, MirrorAlong);
    PutBool(c, MirrorAcross);
    PutInt(c, ModelPart);
    PutInt(c, int32_t(NodeKey));
    Material.Write(c);
    // Always a model image: readers expect one.
    if (Model) Model->Write(c);
    else shkaf().Write(c);
}

void CHole2D::Read(Cursor &c)
{
    CHole2D h;
    TakeInt(c);  // version, not tested
    h.Width = TakeFloat(c);
    h.WallIndex = TakeInt(c);
    h.Offset = TakeFloat(c);
    for (FPOINT &p : h.Corners) p.x = TakeFloat(c), p.y = TakeFloat(c);
    // 8 is the stored size of one point, two floats.
    h.Outline.resize(std::size_t(TakeCount(c, 8)));
    for (FPOINT &p : h.Outline) p.x = TakeFloat(c), p.y = TakeFloat(c);
    // Not stored: the outline's height is the model's.
    h.ModelHeight = h.GetHeight();
    h.Kind = c.Take<int16_t>();
    c.Skip(2);
    h.FloorHeight = TakeFloat(c);
    h.Face1Segment = TakeInt(c);
    h.Face3Segment = TakeInt(c);
    h.ModelAngle = TakeFloat(c);
    h.Color = TakeInt(c);
    h.DoorAngleLeft = TakeFloat(c);
    h.DoorAngleRight = TakeFloat(c);
    c.Skip(8);
    h.Depth = TakeFloat(c);
    h.MirrorAlong = TakeBool(c);
    h.MirrorAcross = TakeBool(c);
    h.ModelPart = TakeInt(c);
    h.NodeKey = uint32_t(TakeInt(c));
    // Starts from the present covering, so whatever Material's Read does not set is kept.
    h.Material = Material;
    h.Material.Read(c);
    h.Model = std::make_unique<shkaf>();
    h.Model->Read(c);
    // The record keeps material names only: our stand-ins' colours come back by name.
    RestoreStandInColours(*h.Model);
    // Owner is not in the record: it must be set before Read, or the catalogue colours are not
    // applied.
    if (Owner && Owner->GetApp()) ApplyCatalogueColours(*h.Model, Owner->GetApp()->Materials);
    h.Owner = Owner;
    h.Pending = false;
    *this = std::move(h);
}
