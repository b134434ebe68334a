// Where a fitting's object goes: its own frame from its holes, the target frame on its panel
// from the figures, offsets and flags, and the matrix that maps the one onto the other.
#include "fittings/FittingMath.h"
#include "fittings/MasterFurniture.h"

#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"

#include <cmath>
#include <cstring>

using namespace Fittings;

namespace {
constexpr D3DVECTOR E1{1, 0, 0}, E2{0, 1, 0}, E3{0, 0, 1};
// Cosines this close to 0 are a level direction.
constexpr double kLevelCosine = 1e-4;

bool IsClass0(int32_t k) { return (k & 5) == 5; }
bool IsClass1(int32_t k) { return (k & 9) == 9; }
bool IsClass23(int32_t k) { return (k & 0x11) == 0x11; }
bool IsClass3(int32_t k) { return (k & 0x31) == 0x31; }
bool IsObjectPlacement(int32_t p) { return p >= TMasterFurniture::PlaceFrontBack && p <= TMasterFurniture::PlaceTopBottom; }

// Bounds of a fitting's object in the frame (o; x, y, z) of its model's space (the object's
// own placement left out); a hidden object is measured all the same, so that a hidden fitting
// never gets an empty (infinite) box.
void FrameBounds(TInfoFurnitureNode *node, D3DVECTOR &min, D3DVECTOR &max, const D3DVECTOR &o, const D3DVECTOR &x,
                 const D3DVECTOR &y, const D3DVECTOR &z)
{
    const D3DMATRIX model = IdentityMatrix();
    node->GetBounds(min, max, o, x, y, z, false, &model, true);
    if (min.x > max.x) min = max = {};
}

// Bounds of the mesh vertices of the node and its children that lie in the slab, in the mesh
// parts' own space, hidden parts included; false when none is inside.
bool BoundsInSlab(TInfoFurnitureNode *node, D3DVECTOR &min, D3DVECTOR &max, const TInfoSlab &slab, const D3DVECTOR &o,
                  const D3DVECTOR &x, const D3DVECTOR &y, const D3DVECTOR &z)
{
    bool any = false;
    const auto widen = [&](const D3DVECTOR &lo, const D3DVECTOR &hi) {
        if (!any) {
            min = lo;
            max = hi;
            any = true;
            return;
        }
        min = D3DVECTOR{std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
        max = D3DVECTOR{std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
    };
    D3DVECTOR lo, hi;
    for (TInfoFurnitureNode *child : node->Children())
        if (BoundsInSlab(child, lo, hi, slab, o, x, y, z)) widen(lo, hi);
    if (!node->IsGroup())
        for (std::size_t r = 0; r < node->GetObjectCount(); ++r)
            if (node->GetObject(r)->GetBoundsInSlab(lo, hi, slab, o, x, y, z, false)) widen(lo, hi);
    return any;
}

TInfoFurnitureNode *TopOf(TInfoFurnitureNode *node)
{
    while (node && node->GetParent()) node = node->GetParent();
    return node;
}

// The boxes TMasterFurniture::TFrameScope keeps, by object and its world matrix.
struct TKeptBox {
    const TInfoFurnitureNode *Node;
    D3DMATRIX World;
    D3DVECTOR Min, Max;
};
// The extents of a panel along a frame's axes that the scope keeps, by panel, placement and axes.
struct TKeptExtent {
    const TInfoFurnitureNode *Node;
    D3DMATRIX World;
    D3DVECTOR Axes[3];
    bool Hidden;
    D3DVECTOR Extent;
};
// A fitting's rectangle on its first figure that the scope keeps: every fitting of a joint
// measures the same figure in the same axes.
struct TKeptRect {
    const TInfoFigure *Figure, *Fastening;
    D3DMATRIX World, FasteningWorld;
    D3DVECTOR Plane[4]; // the plane's point, normal and axes as they were asked
    D3DVECTOR Axes[3];
    bool Object, InWorld;
    D3DVECTOR O, Size, XSpan, YSpan;
};
struct TKeptBoxes {
    int Depth = 0;
    std::vector<TKeptBox> Kept;
    std::vector<TKeptExtent> Extents;
    std::vector<TKeptRect> Rects;
};
TKeptBoxes &KeptBoxes()
{
    static TKeptBoxes boxes;
    return boxes;
}

// The object's box in its own axes, hidden parts included.
void WholeBox(TInfoFurnitureNode *top, D3DVECTOR &min, D3DVECTOR &max)
{
    TKeptBoxes &boxes = KeptBoxes();
    if (boxes.Depth == 0) {
        top->GetBounds(min, max, {}, E1, E2, E3, false, nullptr, true);
        return;
    }
    const D3DMATRIX world = top->WorldMatrix();
    for (const TKeptBox &k : boxes.Kept)
        if (k.Node == top && std::memcmp(&k.World, &world, sizeof world) == 0) {
            min = k.Min;
            max = k.Max;
            return;
        }
    top->GetBounds(min, max, {}, E1, E2, E3, false, nullptr, true);
    boxes.Kept.push_back({top, world, min, max});
}

// The panel's world extent along the axes (TInfoFurnitureNode::GetExtentAlong).
D3DVECTOR ExtentAlong(TInfoFurnitureNode *node, const D3DVECTOR &x, const D3DVECTOR &y, const D3DVECTOR &z, bool hidden)
{
    TKeptBoxes &boxes = KeptBoxes();
    if (boxes.Depth == 0) return node->GetExtentAlong(x, y, z, true, hidden);
    const D3DMATRIX world = node->WorldMatrix();
    const D3DVECTOR axes[3] = {x, y, z};
    for (const TKeptExtent &k : boxes.Extents)
        if (k.Node == node && k.Hidden == hidden && std::memcmp(&k.World, &world, sizeof world) == 0 &&
            std::memcmp(k.Axes, axes, sizeof axes) == 0)
            return k.Extent;
    const D3DVECTOR extent = node->GetExtentAlong(x, y, z, true, hidden);
    boxes.Extents.push_back({node, world, {x, y, z}, hidden, extent});
    return extent;
}

// The cross product of hZ with the first of the two axes it is not parallel to, else zero.
D3DVECTOR CrossWithAxis(const D3DVECTOR &hz, const D3DVECTOR &a, const D3DVECTOR &b)
{
    if (std::fabs(Cos(hz, a)) < 0.99) return Cross(hz, a);
    if (std::fabs(Cos(hz, b)) < 0.99) return Cross(b, hz);
    return {};
}

// A rectangle: one closed outline of four sides, opposite ones parallel (0.99), neighbours
// perpendicular (0.01); a is its long side's direction.
bool GetRectangleFigureAxes(D3DVECTOR &a, const TInfoFigure *figure)
{
    if (!figure || figure->FPolygons.size() != 1) return false;
    const auto &loop = figure->FPolygons.front()->FNumVerts;
    const Obj *mesh = figure->GetObj();
    if (!mesh || loop.size() != 5 || loop.front() != loop.back()) return false;
    D3DVECTOR side[4];
    for (int i = 0; i < 4; ++i) {
        const int32_t p = loop[std::size_t(i)], q = loop[std::size_t(i) + 1];
        if (p < 0 || q < 0 || p >= mesh->VertexCount() || q >= mesh->VertexCount()) return false;
        side[i] = InfoAnalysis::Position(*mesh, q) - InfoAnalysis::Position(*mesh, p);
    }
    for (int i = 0; i < 2; ++i)
        if (std::fabs(Cos(side[i], side[i + 2])) < 0.99) return false;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(Cos(side[i], side[(i + 1) % 4])) > 0.01) return false;
    a = Unit(Length(side[0]) >= Length(side[1]) ? side[0] : side[1]);
    return true;
}

// Turns x about z by the angle.
D3DVECTOR TurnAbout(const D3DVECTOR &x, const D3DVECTOR &z, double angle)
{
    return x * std::cos(angle) + Unit(Cross(x, z)) * std::sin(angle);
}
}

bool TMasterFurniture::GetHoleFrame(D3DVECTOR &x, D3DVECTOR &y, D3DVECTOR &z, D3DVECTOR &o)
{
    if (FKind == KindNoFrame || FHoles.empty()) return false;
    const THoleFurniture &h0 = *FHoles[0];
    x = {};
    y = {};
    z = -h0.Direction;
    o = h0.Point + h0.Direction * (h0.Removal + FRemoval);
    if (IsClass1(FKind)) {
        if (FHoles.size() < 2) return false;
        const THoleFurniture &h1 = *FHoles[1];
        if (FTypeBase == 2) {
            z = h1.Direction;
            y = h0.Direction;
        } else {
            z = h0.Direction;
            y = h1.Direction;
        }
        z = Unit(z);
        y = Unit(y);
        x = Cross(z, y);
        if (IsZero(x)) return false;
        const D3DVECTOR a = h0.Point + h0.Direction * h0.Removal, b = h1.Point + h1.Direction * h1.Removal;
        o = a + Projection(b - a, h1.Direction);
    }
    if (IsClass23(FKind)) z = -z;
    if (FReverseY) y = -y;
    if (IsClass23(FKind)) {
        const THoleFurniture *across = nullptr;
        for (std::size_t i = 1; i < FHoles.size() && !across; ++i)
            if (std::fabs(Cos(h0.Direction, FHoles[i]->Direction)) < 0.01) across = FHoles[i].get();
        if (across) {
            y = across->Direction;
            x = Cross(z, y);
        } else if (!FSegments.empty() && FNode) {
            const int32_t k = FSegments.front()->Values[1];
            if (TInfoFigure *figure = InfoJoints::NodeFigureAt(FNode, k)) {
                D3DVECTOR a;
                if (GetRectangleFigureAxes(a, figure)) {
                    x = a;
                    y = Unit(Cross(z, x));
                    x = Unit(Cross(y, z));
                }
            }
        }
    }
    if (IsClass3(FKind) && FNode) {
        D3DVECTOR min, max;
        FrameBounds(FNode, min, max, o, x, y, z);
        o = o + x * ((double(min.x) + max.x) / 2);
    }
    return true;
}

bool TMasterFurniture::GetFigureAxes(D3DVECTOR &x, D3DVECTOR &y, D3DVECTOR &z)
{
    x = E1;
    y = E2;
    z = E3;
    NK_CHECK_TEXT(!FFigures.empty(), "FFigures.size() != 0");
    TInfoPlane *plane0 = FFigures[0]->FInfoPlane;
    const D3DVECTOR n0 = plane0->FNormal;
    bool fixedAxes = false;
    if (IsFacial() && FVersion < 5) {
        y = plane0->GetMainDirection();
    } else if (IsFacial() && FPlacement == PlaceFrontBack) {
        x = E1, y = E2, z = {0, 0, -1};
        fixedAxes = true;
    } else if (IsFacial() && FPlacement == PlaceRightLeft) {
        x = E2, y = E3, z = {-1, 0, 0};
        fixedAxes = true;
    } else if (IsFacial() && FPlacement == PlaceTopBottom) {
        x = E3, y = E1, z = {0, -1, 0};
        fixedAxes = true;
    } else if (IsFacial() && FFigures.size() == 1) {
        D3DVECTOR v{};
        for (const D3DVECTOR &axis : {E1, E2, E3})
            if (IsZero(v)) v = Cross(axis, n0);
        v = Unit(v);
        NK_CHECK_TEXT(!IsZero(v), "Modul_V(&bV) != 0");
        y = Unit(Cross(n0, v));
    } else {
        NK_CHECK_TEXT(FFigures.size() >= 2, "FFigures.size() >= 2");
        y = FFigures[1]->FInfoPlane->FNormal;
    }
    if (IsClass3(FKind)) {
        TInfoFurnitureNode *node = FFigures[0]->Node();
        std::vector<TInfoPlane *> planes;
        node->CollectPlanes(planes, plane0->FPlaneKind == TInfoPlane::KindEdge ? 0x1 : 0x2, true);
        TInfoPlane *kept = nullptr;
        double keptNormal = 0, keptPoint = 0;
        for (TInfoPlane *p : planes) {
            const D3DMATRIX m = p->Node()->WorldMatrix();
            const double ny = Rotate(p->FNormal, m).y, py = Transform(p->FPoint, m).y;
            if (!kept || ny < keptNormal || (std::fabs(ny - keptNormal) < 0.0001 && py < keptPoint)) {
                kept = p;
                keptNormal = ny;
                keptPoint = py;
            }
        }
        if (kept && !kept->FFigures.empty()) y = kept->FFigures.front()->FInfoPlane->FNormal;
    }
    if (!fixedAxes) {
        x = Unit(Cross(n0, y));
        y = Unit(Cross(n0, x));
        z = n0;
        if (IsZero(x) || IsZero(y)) return false;
    }
    if (Dot(z, n0) < 0) z = -z;
    if (FOtherSide && IsFacial() && IsObjectPlacement(FPlacement)) z = -z;
    if (FReverseY) y = -y;
    if (FReverseX) x = -x;
    return true;
}

namespace FittingGeometry {
// Measuring turns a figure's plane to the fitting's axes; the plane gets its own axes back, so
// that placing, moving or undoing a fitting leaves the panels' planes as they were.
struct TKeepPlaneAxes {
    explicit TKeepPlaneAxes(TInfoPlane *plane) : Plane(plane), X(plane->FAxisX), Y(plane->FAxisY) {}
    ~TKeepPlaneAxes()
    {
        Plane->FAxisX = X;
        Plane->FAxisY = Y;
    }
    TKeepPlaneAxes(const TKeepPlaneAxes &) = delete;
    TKeepPlaneAxes &operator=(const TKeepPlaneAxes &) = delete;
    TInfoPlane *Plane;
    D3DVECTOR X, Y;
};
}

void TMasterFurniture::GetFigureRect(D3DVECTOR &o, D3DVECTOR &size, const D3DVECTOR &x, const D3DVECTOR &y,
                                     const D3DVECTOR &z, bool inWorld, D3DVECTOR *xSpan, D3DVECTOR *ySpan)
{
    o = size = {};
    if (FFigures.empty()) return;
    TInfoFigure *f0 = FFigures[0];
    TInfoPlane *plane = f0->FInfoPlane;
    // The measure itself: the plane's axes turned to the frame's and back.
    const auto measure = [&](D3DVECTOR &origin, D3DVECTOR &extent, D3DVECTOR *spanX, D3DVECTOR *spanY) {
        const FittingGeometry::TKeepPlaneAxes keep(plane);
        plane->SetAxisY(y);
        Geometry2D::TPoint2D p1{0, 0}, p2{0, 0};
        if (IsObjectPlacement(FPlacement)) {
            D3DVECTOR min, max;
            f0->Node()->GetBounds(min, max, {}, x, y, z, false, nullptr, true);
            p1 = {min.x, min.y};
            p2 = {max.x, max.y};
            origin = x * min.x + y * min.y + z * max.z;
        } else {
            if (!(IsFastening() && FFigures.size() >= 3 &&
                  TInfoFigure::GetEdgeMinMax2D(p1, p2, false, f0, FFigures[2])))
                f0->GetRect2D(p1, p2);
            const D3DVECTOR u = plane->FAxisX;
            origin = plane->FPoint + y * p1.y + u * (ParallelSense3(u, x) == 1 ? p1.x : p2.x);
        }
        extent = {static_cast<float>(p2.x - p1.x), static_cast<float>(p2.y - p1.y), 0};
        D3DVECTOR sx = x * extent.x, sy = y * extent.y;
        if (inWorld) {
            const D3DMATRIX m = f0->Node()->WorldMatrix();
            origin = Transform(origin, m);
            sx = Rotate(sx, m);
            sy = Rotate(sy, m);
            extent = {static_cast<float>(Length(sx)), static_cast<float>(Length(sy)), 0};
        }
        if (spanX) *spanX = sx;
        if (spanY) *spanY = sy;
    };
    TKeptBoxes &boxes = KeptBoxes();
    if (boxes.Depth == 0) {
        measure(o, size, xSpan, ySpan);
        return;
    }
    // The rectangle is a function of the figure (and the fastening's third one), the plane as it
    // stands, the axes and the object's placement: the same question gets what was kept.
    TKeptRect key{};
    key.Figure = f0;
    key.Fastening = IsFastening() && FFigures.size() >= 3 ? FFigures[2] : nullptr;
    key.World = f0->Node()->WorldMatrix();
    if (key.Fastening) key.FasteningWorld = key.Fastening->Node()->WorldMatrix();
    key.Plane[0] = plane->FPoint;
    key.Plane[1] = plane->FNormal;
    key.Plane[2] = plane->FAxisX;
    key.Plane[3] = plane->FAxisY;
    key.Axes[0] = x;
    key.Axes[1] = y;
    key.Axes[2] = z;
    key.Object = IsObjectPlacement(FPlacement);
    key.InWorld = inWorld;
    const auto same = [&](const TKeptRect &k) {
        return k.Figure == key.Figure && k.Fastening == key.Fastening && k.Object == key.Object &&
               k.InWorld == key.InWorld && std::memcmp(&k.World, &key.World, sizeof key.World) == 0 &&
               std::memcmp(&k.FasteningWorld, &key.FasteningWorld, sizeof key.FasteningWorld) == 0 &&
               std::memcmp(k.Plane, key.Plane, sizeof key.Plane) == 0 && std::memcmp(k.Axes, key.Axes, sizeof key.Axes) == 0;
    };
    auto kept = std::find_if(boxes.Rects.begin(), boxes.Rects.end(), same);
    if (kept == boxes.Rects.end()) {
        measure(key.O, key.Size, &key.XSpan, &key.YSpan);
        boxes.Rects.push_back(key);
        kept = boxes.Rects.end() - 1;
    }
    o = kept->O;
    size = kept->Size;
    if (xSpan) *xSpan = kept->XSpan;
    if (ySpan) *ySpan = kept->YSpan;
}


bool TMasterFurniture::GetTargetFrame(D3DVECTOR &x, D3DVECTOR &y, D3DVECTOR &z, D3DVECTOR &o)
{
    if (FKind == KindNoFrame) return false;
    o = {};
    if (FFigures.empty() || !GetFigureAxes(x, y, z)) return false;
    D3DVECTOR size;
    GetFigureRect(o, size, x, y, z, false);
    D3DVECTOR sx = x * size.x, sy = y * size.y;
    TInfoFurnitureNode *node0 = FFigures[0]->Node();
    const D3DMATRIX m = node0->WorldMatrix();
    sx = Rotate(sx, m);
    sy = Rotate(sy, m);
    x = Unit(Rotate(x, m));
    y = Unit(Rotate(y, m));
    z = Unit(Rotate(z, m));
    o = Transform(o, m);
    const double w = Length(sx), h = Length(sy);
    D3DVECTOR diagonal{};
    if (TInfoFurnitureNode *top = TopOf(node0)) {
        D3DVECTOR min, max;
        WholeBox(top, min, max);
        if (min.x <= max.x) diagonal = Rotate(max - min, top->WorldMatrix());
    }
    if (!IsFacial() && Cos(diagonal, x) > 0) {
        o = o + x * w;
        x = -x;
    }
    if (!IsFacial() && !IsClass23(FKind) && Cos(diagonal, y) > 0) {
        o = o + y * h;
        y = -y;
    }
    if (IsClass0(FKind)) o = o + y * (h / 2);
    if (IsClass3(FKind)) o = o + x * (w / 2);
    o = o + x * (FOffsetX > 0 ? FOffsetX : w * -FOffsetX);
    o = o + y * (FOffsetY > 0 ? FOffsetY : h * -FOffsetY);
    if (IsClass0(FKind) || IsClass23(FKind)) {
        if (FFigures.size() < 3) return false;
        if (FTypeBase == 2) {
            TInfoFurnitureNode *node2 = FFigures[2]->Node();
            D3DVECTOR e = ExtentAlong(node2, x, y, z, false);
            // A hidden panel has no shown parts: it is measured whole.
            if (!IsFinite(e)) e = ExtentAlong(node2, x, y, z, true);
            if (IsFinite(e)) o = o + z * e.z;
        } else if (FTypeBase == 1) {
            const D3DVECTOR n = Rotate(FFigures[0]->FInfoPlane->FNormal, m);
            const D3DVECTOR a = Transform(FFigures[0]->FInfoPlane->FPoint, m);
            const D3DVECTOR b = Transform(FFigures[2]->FInfoPlane->FPoint, FFigures[2]->Node()->WorldMatrix());
            o = o - Projection(a - b, n);
        }
    }
    if (IsObjectPlacement(FPlacement)) {
        D3DVECTOR hit;
        const bool crosses = FFigures[0]->IntersectLine(o, z, &hit);
        if (!crosses || FOtherSide) {
            std::vector<TInfoFigure *> figures;
            node0->CollectFigures(figures, 0, true);
            const std::vector<TInfoFigure *> picked = TInfoFigure::PickFigures(figures, o, z);
            if (!picked.empty() && picked.front()->IntersectLine(o, z, &hit)) {
                FFigures[0] = picked.front();
                Reindex();
                o = hit;
            }
            FOtherSide = false;
        } else {
            o = hit;
        }
    }
    return true;
}

void TMasterFurniture::ForgetKeptFigure(const TInfoFigure *figure)
{
    std::erase_if(KeptBoxes().Rects, [figure](const TKeptRect &k) { return k.Figure == figure || k.Fastening == figure; });
}

TMasterFurniture::TFrameScope::TFrameScope() { ++KeptBoxes().Depth; }

TMasterFurniture::TFrameScope::~TFrameScope()
{
    if (--KeptBoxes().Depth == 0) {
        KeptBoxes().Kept.clear();
        KeptBoxes().Extents.clear();
        KeptBoxes().Rects.clear();
    }
}

D3DMATRIX TMasterFurniture::ComputeMatrix()
{
    // The object's bounds are taken in its model's space (FrameBounds): its matrix stays until
    // the caller sets the result.
    const D3DMATRIX identity = IdentityMatrix();
    D3DVECTOR hx, hy, hz, ho, tx, ty, tz, to;
    if (!GetHoleFrame(hx, hy, hz, ho) || !GetTargetFrame(tx, ty, tz, to)) return identity;
    // Only a Y that points down is turned up: a level one (a door's hinge) was turned at every
    // update, and the hinges went from the side's inner face to its outer one and back.
    if (IsClass23(FKind) && Cos(ty, {0, -1, 0}) > kLevelCosine) {
        FReverseY = !FReverseY;
        if (!GetTargetFrame(tx, ty, tz, to) || !GetHoleFrame(hx, hy, hz, ho)) return identity;
    }
    hz = Unit(hz);
    if (IsZero(hz)) return identity;
    hx = Unit(hx);
    // A runner's frame centres it along its X; a model whose holes leave X open (one screw
    // hole) gets it only below, and is centred there, else it stood with its hole in the
    // middle of its joint and half its length out of the cabinet.
    const bool centreAlongX = IsClass3(FKind) && IsZero(hx) && FNode;
    if (IsZero(hx)) {
        for (const auto &h : FHoles)
            if (std::fabs(Cos(h->Direction, hz)) < 0.99) {
                hx = TurnAbout(Unit(Cross(hz, h->Direction)), hz, FRotation);
                break;
            }
    }
    if (IsZero(hx)) {
        hx = CrossWithAxis(hz, E1, E2);
        if (IsZero(hx)) return identity;
        hx = Unit(TurnAbout(Unit(hx), hz, FRotation));
        if (IsZero(hx)) return identity;
    }
    hx = Unit(hx);
    hy = Unit(hy);
    if (IsZero(hy)) {
        hy = Unit(Cross(hz, hx));
        if (IsZero(hy)) return identity;
    }
    if (centreAlongX) {
        D3DVECTOR min, max;
        FrameBounds(FNode, min, max, ho, hx, hy, hz);
        ho = ho + hx * ((double(min.x) + max.x) / 2);
    }
    if (FBaseIsCenter && FNode) {
        D3DVECTOR min, max;
        FrameBounds(FNode, min, max, ho, hx, hy, hz);
        ho = ho + hx * ((double(min.x) + max.x) / 2) + hy * ((double(min.y) + max.y) / 2);
    }
    if (FNode) {
        D3DVECTOR min, max;
        FrameBounds(FNode, min, max, to, tx, ty, tz);
        const D3DVECTOR e = tx * (double(max.x) - min.x) + ty * (double(max.y) - min.y) + tz * (double(max.z) - min.z);
        if (!(Cos(e, ty) >= 0)) {
            hx = -hx;
            hy = -hy;
        }
    }
    if (IsClass23(FKind)) {
        const THoleFurniture &h0 = *FHoles[0];
        const THoleFurniture *across = nullptr;
        for (std::size_t i = 1; i < FHoles.size() && !across; ++i)
            if (std::fabs(Cos(h0.Direction, FHoles[i]->Direction)) < 0.01) across = FHoles[i].get();
        if (across) {
            ho = ho + Projection(across->Point - h0.Point, hy);
        } else if (!IsClass3(FKind) && FNode) {
            D3DVECTOR min, max;
            FrameBounds(FNode, min, max, ho, hx, hy, hz);
            D3DVECTOR lo, hi;
            const TInfoSlab slab{hz, ho - hz * 0.001, hz, ho - hz * (0.001 - min.z)};
            if (BoundsInSlab(FNode, lo, hi, slab, ho, hx, hy, hz)) ho = ho + hy * hi.y;
        }
    }
    // Row i of R maps the hole axis i onto the target axes; p goes to (p - hO) R + tO.
    D3DMATRIX r = identity;
    for (int i = 0; i < 3; ++i) {
        // Column j of the hole frame matrix is h[j]; R = H^T T with T's rows the target axes.
        const float hi[3] = {(&hx.x)[i], (&hy.x)[i], (&hz.x)[i]};
        const D3DVECTOR row = tx * hi[0] + ty * hi[1] + tz * hi[2];
        r(i, 0) = row.x;
        r(i, 1) = row.y;
        r(i, 2) = row.z;
    }
    D3DMATRIX result, step;
    MultiplyMatrix(step, TranslationMatrix(-ho), r);
    MultiplyMatrix(result, step, TranslationMatrix(to));
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite((&result._11)[i])) return identity;
    return result;
}

bool TMasterFurniture::GetFigureExtent(D3DVECTOR &low, D3DVECTOR &size)
{
    low = size = {};
    D3DVECTOR x, y, z, o;
    if (FFigures.empty() || !GetTargetFrame(x, y, z, o)) return false;
    TInfoFigure *f0 = FFigures[0];
    TInfoFurnitureNode *node = f0->Node();
    D3DMATRIX inverse;
    if (!Succeeded(InvertMatrix(inverse, node->WorldMatrix()))) return false;
    const FittingGeometry::TKeepPlaneAxes keep(f0->FInfoPlane);
    f0->FInfoPlane->SetAxesFromDirection(Rotate(x, inverse));
    Geometry2D::TPoint2D p1{0, 0}, p2{0, 0};
    const D3DVECTOR lx = Unit(Rotate(x, inverse)), ly = Unit(Rotate(y, inverse)), lz = Unit(Rotate(z, inverse));
    if (IsFastening() && FFigures.size() >= 3 && TInfoFigure::GetEdgeMinMax2D(p1, p2, false, f0, FFigures[2])) {
    } else if (IsObjectPlacement(FPlacement)) {
        D3DVECTOR min, max;
        node->GetBounds(min, max, {}, lx, ly, lz, false, nullptr, true);
        low = min;
        size = max;
        p1 = {min.x, min.y};
        p2 = {max.x, max.y};
    } else {
        f0->GetRect2D(p1, p2);
    }
    const D3DMATRIX m = node->WorldMatrix();
    const D3DVECTOR sx = Rotate(lx * (p2.x - p1.x), m), sy = Rotate(ly * (p2.y - p1.y), m);
    size.x = static_cast<float>(Length(sx));
    size.y = static_cast<float>(Length(sy));
    return true;
}

TInfoFigure *TMasterFurniture::FindFigureOfNode(TInfoFurnitureNode *node, bool searchParents, int index)
{
    if (!FFigureRefs.empty()) Rebind(false);
    if (FFigures.empty()) return nullptr;
    const auto lies = [&](TInfoFigure *f) {
        TInfoFurnitureNode *own = FigureNode(f);
        NK_CHECK_TEXT(own, "FFigures[Ct]->InfoPlane->InfoObj->InfoNode");
        return own == node || (searchParents && node->IsInSubtree(own));
    };
    if (index >= 0) {
        if (index >= static_cast<int>(FFigures.size())) return nullptr;
        TInfoFigure *f = FFigures[static_cast<std::size_t>(index)];
        return lies(f) ? f : nullptr;
    }
    for (TInfoFigure *f : FFigures)
        if (lies(f)) return f;
    return nullptr;
}
