/*
 * Builds dimensions and hole callouts for the base's current view without user clicks. For the
 * overall sizes, Run measures the model's box and starts a chain for each requested axis that is
 * not close to the view direction. The chain gathers the outermost vertices, merges further points
 * between them into groups sorted by position, and hands neighbouring groups to CreateOverallSize,
 * which picks the two points to bind and places the line. Tolerance, Extent and O are shared along
 * this path, so the box must be measured before a chain starts. The hole callouts work apart from
 * this: visible holes are grouped by size and one note is made for the first hole of a group.
 */
#include "dimensions/SizeAuto.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeFurniture.h"
#include "dimensions/SizeGabarite.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"
#include "scene/NodeGeometry.h"
#include "walls/WallList.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

// The plan geometry brings vector helpers of its own: the ones here are named in full.

namespace Dimensions {

// The box, Extent, O and ViewDirection are filled before skip is tested, so a skipped run still
// refreshes them. The result is true once the axes were gone through, even if no dimension came of
// it.
bool TIStateGabarite::Run(uint8_t skip, int bits)
{
    if (!FBase) return false;
    ViewDirection = FBase->Views() ? Dimensions::Unit(FBase->Views()->ViewDirection(FBase->View)) : D3DVECTOR{};
    CHierarchyTree *tree = FBase->Tree();
    if (tree) GetTreeBounds(tree, BoxMax, BoxMin);
    Extent = Dimensions::Sub(BoxMax, BoxMin);
    O = BoxMax;
    if (skip || !tree) return false;
    const D3DVECTOR sides[3] = {AxisY, AxisZ, AxisX};
    const D3DVECTOR axes[3] = {AxisX, AxisY, AxisZ};
    const float view[3] = {ViewDirection.x, ViewDirection.y, ViewDirection.z};
    for (int i = 0; i < 3; ++i) {
        // An axis whose view component reaches 0.9, within about 26 degrees of the line of sight,
        // would be seen nearly end on and gets no chain. Looking along Z with X, Y and Z
        // requested, the X and Y chains are made.
        if (!(bits & (1 << i)) || std::fabs(view[i]) >= 0.9) continue;
        Orientation = uint8_t(2 + i);
        MakeChainSizes(axes[i], D3DVECTOR{}, sides[i], bits);
    }
    return true;
}

// Walks down to the leaves and keeps the vertices of the first mesh part that lie lowest and
// highest along d, measured from origin. The groups are updated in place, so one pair can collect
// over several nodes in turn.
void TIStateGabarite::CollectExtremes(CFurnitureNode *node, const D3DVECTOR &d, const D3DVECTOR &origin, TDPointSize &min, TDPointSize &max)
{
    // A fitting item's copy and its subtree are no object.
    if (CFurnitureAbout *about = node->GetAbout(); about && about->m_Product.name.startsWith(QLatin1Char('\n'))) return;
    if (!node->IsChild()) {
        for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) CollectExtremes(child, d, origin, min, max);
        return;
    }
    CFurnitureBrush *brush = node->GetData();
    if (!brush || !brush->pData || brush->pData->parts.empty()) return;
    const Obj &part = brush->pData->parts.front();
    for (int32_t i = 0; i < part.VertexCount(); ++i) {
        const ObjVertex v = part.vertices[size_t(i)];
        D3DVECTOR w{v.x, v.y, v.z};
        TransformPoint(w, w, node->GetAbout()->m_mWorld);
        const double p = Dimensions::Dot(Dimensions::Sub(w, origin), d);
        const TDataBind point{w, node->GetKey(), 0, i};
        for (auto [group, lower] : {std::pair{&min, true}, std::pair{&max, false}}) {
            // A vertex level with the current extreme joins its group; one further out by more
            // than the tolerance starts the group afresh. With tolerance 0.001 and a minimum of
            // 0.5, a vertex at 0.5004 is added, while one at 0.2 discards the old points. The huge
            // starting values make the first vertex replace both groups.
            if (std::fabs(p - group->Value) < Tolerance) {
                group->Points.push_back(point);
            } else if (lower ? p < group->Value : p > group->Value) {
                group->Points = {point};
                group->Value = p;
            }
        }
    }
}

// Needs groups in ascending order of Value and keeps them so. A point near a group joins it, a
// point between two neighbours becomes a group of its own, and a point outside the first or last
// group is dropped, so the extremes stay the ends of the chain.
void TIStateGabarite::MergePoint(std::vector<TDPointSize> &groups, const TDataBind &point, double p) const
{
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i + 1 == groups.size()) {
            if (std::fabs(p - groups[i].Value) <= Tolerance) groups[i].Points.push_back(point);
            return;
        }
        if (std::fabs(groups[i].Value - p) <= Tolerance) {
            groups[i].Points.push_back(point);
            return;
        }
        // With groups at 0 and 1.0 and tolerance 0.001, a point at 0.3 is inserted at index 1,
        // giving 0, 0.3, 1.0. The next point is compared with the new group as well.
        if (p - groups[i].Value >= Tolerance && groups[i + 1].Value - p >= Tolerance) {
            groups.insert(groups.begin() + std::ptrdiff_t(i + 1), TDPointSize{{point}, p});
            return;
        }
    }
}

// Collects the groups along d, then adds the dimensions. The tree must exist, which Run has
// checked.
void TIStateGabarite::MakeChainSizes(const D3DVECTOR &d, const D3DVECTOR &origin, D3DVECTOR side, int bits)
{
    // The tolerance is a thousandth of the box along d, so an extent of 2 merges points up to
    // 0.002 apart. It has to be set before the collecting and merging below, which both read it.
    Tolerance = 0.001 * Dimensions::Dot(d, Extent);
    TDPointSize min{{}, 268435455.0}, max{{}, -268435455.0};
    CHierarchyTree *tree = FBase->Tree();
    std::vector<TDPointSize> groups;
    // Points merged here have no mesh vertex behind them. Node key -1 marks that, and
    // CreateOverallSize then binds them to a fixed position instead of a vertex.
    const auto merge = [&](const D3DVECTOR &p) { MergePoint(groups, TDataBind{p, -1, 0, 0}, Dimensions::Dot(Dimensions::Sub(p, origin), d)); };
    if (bits & BitWalls) {
        CFurnitureNode *walls = Walls ? tree->FindNodeByKey(Walls->wallsNodeKey) : nullptr;
        if (!walls) return;
        CollectExtremes(walls, d, origin, min, max);
        groups = {min, max};
        std::vector<SLine> segments;
        for (int i = 0; i < Walls->GetWallCount(); ++i)
            for (int edge : {1, 3}) {
                segments.clear();
                Walls->GetEdgeSegments(i, edge, segments);
                for (const SLine &s : segments) {
                    // The plan's second coordinate is the world's Z; the height is put at 0.
                    merge(D3DVECTOR{s.x1, 0, s.y1});
                    merge(D3DVECTOR{s.x2, 0, s.y2});
                }
            }
    } else {
        for (CFurnitureNode *node = tree->GetFirst(); node; node = node->GetNext()) CollectExtremes(node, d, origin, min, max);
        groups = {min, max};
        // Each object's own faces too: objects side by side get a chain over each and the gaps.
        for (CFurnitureNode *node = tree->GetFirst(); node; node = node->GetNext()) {
            // Fresh extremes are taken per top-level object. Objects spanning 0 to 0.6 and 0.7 to
            // 1.3 give groups at 0, 0.6, 0.7 and 1.3, hence a chain of 0.6, 0.1, 0.6 and an
            // overall 1.3.
            TDPointSize low{{}, 268435455.0}, high{{}, -268435455.0};
            CollectExtremes(node, d, origin, low, high);
            for (const TDPointSize *g : {&low, &high})
                for (const TDataBind &p : g->Points) MergePoint(groups, p, g->Value);
        }
    }
    const int view = FBase->View;
    // A single object drafted: the holes of the fitting items on it take part in the chain.
    if (FBase->SingleObject())
        for (const auto &item : FBase->Items()) {
            if (item->Style != 9 || !item->IsInView(view)) continue;
            const auto &fitting = static_cast<const TSizeFurniture &>(*item);
            for (size_t k = 0; k < fitting.Holes.size(); ++k) {
                const TWorldHole h = fitting.GetWorldHole(int(k));
                // A hole whose direction is within about 14 degrees of the chain's axis is left
                // out, as are the draft's holes below.
                if (std::fabs(Dimensions::Cosine(h.Direction, d)) < 0.97) merge(h.Point);
            }
        }
    // The view index is checked before it is used because Visible has four entries. The point
    // merged is halfway down the hole: a depth of 0.03 puts it 0.015 from the start.
    for (const TAutoHole &h : Holes)
        if (view >= 0 && view < 4 && h.Visible[view] && std::fabs(Dimensions::Cosine(h.Direction, d)) < 0.97)
            merge(Dimensions::Add(h.Start, Dimensions::Scale(h.Depth * 0.5, Dimensions::Unit(h.Direction))));
    // Turns side towards the viewer, since it becomes the normal of the dimension's plane. Looking
    // along Z, the X chain arrives with side Y and gets X cross Y, which is Z; the Y chain arrives
    // with Z and keeps it.
    if (std::fabs(Dimensions::Cosine(ViewDirection, side)) < 0.9) side = Dimensions::Cross(d, side);
    side = Dimensions::Unit(side);
    for (size_t i = 0; i + 1 < groups.size(); ++i) CreateOverallSize(groups[i], groups[i + 1], side, d, 1);
    // With two groups the chain is already the overall dimension, so the second row is added from
    // three groups on. The min and max used here are the extremes as collected, without the points
    // merged later.
    if (groups.size() >= 3 && !(bits & BitWalls)) CreateOverallSize(min, max, side, d, 2);
}

// Picks one point from either group, creates a bound dimension between them and moves its line out
// to the row given by level.
void TIStateGabarite::CreateOverallSize(const TDPointSize &ga, const TDPointSize &gb, const D3DVECTOR &side, const D3DVECTOR &d, int level)
{
    // An empty group (an empty tree, a walls node without vertices) gives no dimension.
    if (ga.Points.empty() || gb.Points.empty()) return;
    // The distance of a point from the line through O along d, where d is a unit vector.
    const auto r = [&](const D3DVECTOR &x) {
        const D3DVECTOR v = Dimensions::Sub(x, O);
        return Dimensions::Length(v) * Dimensions::Length(Dimensions::Cross(Dimensions::Unit(v), d));
    };
    const TDataBind *bestA = nullptr, *bestB = nullptr;
    double bestQ = 4294967295.0, bestDist = 4294967295.0;
    // Each point's distance from the line is taken once, not once per pair.
    std::vector<double> rb2(gb.Points.size());
    for (size_t k = 0; k < gb.Points.size(); ++k) {
        const double rb = r(gb.Points[k].Point);
        rb2[k] = rb * rb;
    }
    for (const TDataBind &a : ga.Points) {
        const double ra = r(a.Point), ra2 = ra * ra;
        for (size_t k = 0; k < gb.Points.size(); ++k) {
            const TDataBind &b = gb.Points[k];
            const double dist = Dimensions::Length(Dimensions::Sub(a.Point, b.Point)), q = ra2 + rb2[k];
            // The pair with the smallest sum of squared distances to that line wins; when sums
            // agree within the tolerance, the pair lying closer together does. The anchors thus
            // sit near the maximum corner's edge.
            if (bestQ - q >= Tolerance || (std::fabs(bestQ - q) <= Tolerance && bestDist - dist >= Tolerance)) {
                bestQ = q, bestDist = dist;
                bestA = &a, bestB = &b;
            }
        }
    }
    if (!bestA) return;
    // Style 1 must yield a TSizeGabarite for this cast to hold. The item belongs to the base's
    // list; the pointer is borrowed.
    auto *item = static_cast<TSizeGabarite *>(FBase->CreateSize(1, nullptr));
    item->View = FBase->View;
    const auto bind = [&](const TDataBind &p) -> std::unique_ptr<TBindPoint> {
        if (p.NodeKey == -1) return std::make_unique<TBindPoint>(p.Point);
        auto v = std::make_unique<TBindPointVertexTree>(p.NodeKey, p.Part, p.Vertex, FBase->BindTree());
        v->Point = p.Point;
        return v;
    };
    item->BindA = bind(*bestA);
    item->BindB = bind(*bestB);
    item->A = bestA->Point;
    item->B = bestB->Point;
    item->RefreshEnds(FBase->BindTree());
    item->Orientation = Orientation;
    item->MeasureDir = d;
    item->PlaneIndex = 0;
    item->PlaneNormals = {side};
    item->Visible = true;
    item->Dirty = true;
    item->Update();
    // The line goes outside the box enlarged by 5 %, on the far side from the maximum corner.
    const D3DVECTOR grow = Dimensions::Scale(0.05, Extent), lo = Dimensions::Sub(BoxMin, grow), hi = Dimensions::Add(BoxMax, grow);
    const D3DVECTOR t = Dimensions::Add(item->B, Dimensions::Scale(std::fabs(Dimensions::Dot(item->OffsetDir, Extent)) * 0.5, item->OffsetDir));
    if (t.x >= lo.x && t.x <= hi.x && t.y >= lo.y && t.y <= hi.y && t.z >= lo.z && t.z <= hi.z) {
        item->OffsetSin = -item->OffsetSin;
        item->Update();
    }
    // Measures how far the line must go to come level with O. If B lies at 0, O at 2 and the
    // direction points down, the result is -2; the flip turns it into 2 towards O. Update follows
    // the flip before the direction is used again.
    double offset = Dimensions::Dot(Dimensions::Sub(O, item->B), item->OffsetDir);
    if (offset < 0) {
        item->OffsetSin = -item->OffsetSin;
        item->Update();
        offset = -offset;
    }
    const double ppm = FBase->Views() ? FBase->Views()->PixelsPerMetre() / 1000 : 0;
    // Text height in pixels over pixels per millimetre gives millimetres, and 0.001 makes metres.
    // A height of 20 at 2 pixels per millimetre adds 0.013 on row 1 and 0.026 on row 2, keeping
    // the rows apart.
    if (ppm > 0) offset += FBase->DefaultFormat.lfHeight * 1.3 * level * 0.001 / ppm;
    item->OffsetDistance = offset;
    FBase->Changed();
}

}

namespace Dimensions {

// Groups the holes shown in the current view and makes one note per group. The groups hold
// pointers into Holes, which must not change while this runs.
bool TIStateNoteHoles::Run(uint8_t skip)
{
    if (skip || !FBase) return false;
    const int view = FBase->View;
    std::vector<std::vector<const TAutoHole *>> groups;
    for (const TAutoHole &h : Holes) {
        if (view < 0 || view >= 4 || !h.Visible[view]) continue;
        // Compared with the group's first hole, not its latest, so a group cannot creep along a
        // series of slightly growing sizes.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) {
            return std::fabs(g.front()->Depth - h.Depth) < Tolerance && std::fabs(g.front()->Diameter - h.Diameter) < Tolerance;
        });
        if (it == groups.end())
            groups.push_back({&h});
        else
            it->push_back(&h);
    }
    // The program's number format (its decimal separator and grouping).
    const QLocale locale;
    const auto number = [&](double metres) { return locale.toString(metres * 1000, 'f', 1); };
    for (const auto &g : groups) {
        const TAutoHole &first = *g.front();
        // Eight holes of diameter 0.005 and depth 0.013 read 5.0x8x13.0, with the locale's decimal
        // separator. The empty second text hides the lower line.
        MakeHoleNote(first.Start, first.Diameter,
                     number(first.Diameter) + QLatin1Char('x') + QString::number(g.size()) + QLatin1Char('x') + number(first.Depth), QString());
    }
    return true;
}

void TIStateNoteHoles::MakeHoleNote(const D3DVECTOR &p, double diameter, const QString &upper, const QString &lower)
{
    // The toolbar's callout defaults follow: later callouts show the same texts.
    FBase->NoteAbove = !upper.isEmpty();
    FBase->NoteBelow = !lower.isEmpty();
    auto *note = static_cast<TSizeNote *>(FBase->CreateSize(2, nullptr));
    note->View = FBase->View;
    const TDimViews *views = FBase->Views();
    const D3DVECTOR v = views ? Dimensions::Unit(views->ViewDirection(FBase->View)) : AxisZ;
    const D3DVECTOR u = views ? Dimensions::Unit(views->ViewUp(FBase->View)) : AxisY;
    // Up cross view direction gives the view's right. Without views the fallback axes Y and Z give
    // X.
    const D3DVECTOR h = Dimensions::Unit(Dimensions::Cross(u, v));
    // A diameter of 0.005 puts the knee 0.015 to the right and 0.015 up.
    const double s = 3 * diameter;
    note->Leader() = p;
    note->Knee() = Dimensions::Add(p, Dimensions::Add(Dimensions::Scale(s, h), Dimensions::Scale(s, u)));
    note->LeaderBind = std::make_unique<TBindPoint>(p);
    note->PlaneNormal = v;
    note->ShelfDirection = h;
    const QString texts[2] = {upper, lower};
    for (int i = 0; i < 2; ++i) {
        TText3D &t = *note->Texts[size_t(i)];
        // The old text is removed first, as InsertText at 0 would otherwise leave it standing
        // behind the new one.
        t.DeleteText(0, t.GetLength());
        t.InsertText(texts[i], 0, nullptr);
        t.Visible = i == 0 ? FBase->NoteAbove : FBase->NoteBelow;
    }
    note->Visible = true;
    note->Dirty = true;
    FBase->Changed();
}

}
