// The point snap of the base with its guides and crossings, the direction constraints, the
// scene box points, the circles of the model analysis and the feedback painted for one render.
#include "dimensions/DimensionBase.h"

#include "dimensions/DimMath.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"
#include "scene/NodeGeometry.h"
#include "scene/Shkaf.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Dimensions {

namespace {
using TSnapLeaf = std::function<void(CFurnitureNode *, const Obj &, const D3DMATRIX &)>;

// Walks siblings in the loop and descends by recursion wherever IsChild() is false, so the
// callback sees leaves and not groups. Leaves without a brush, data or parts are skipped, which
// lets callbacks use the part without checks. The callback gets the first part alone, and a null
// start node does nothing.
void SnapPointsWalk(CFurnitureNode *node, const TSnapLeaf &leaf)
{
    for (; node; node = node->GetNext()) {
        if (!node->IsChild()) {
            SnapPointsWalk(node->GetChild(), leaf);
            continue;
        }
        const CFurnitureBrush *brush = node->GetData();
        if (brush && brush->pData && !brush->pData->parts.empty())
            leaf(node, brush->pData->parts.front(), node->GetAbout()->m_mWorld);
    }
}

// Gives the vertex in world coordinates; when TransformPoint reports a negative result the
// untransformed point is returned, so callers have no failure to handle.
D3DVECTOR SnapPointsWorld(const ObjVertex &v, const D3DMATRIX &m)
{
    D3DVECTOR p{v.x, v.y, v.z}, out;
    return TransformPoint(out, p, m) < 0 ? p : out;
}

bool SnapPointsService(CFurnitureNode *node) { return node->GetAbout()->m_Product.name.startsWith(QLatin1Char('\n')); }

const D3DVECTOR SnapPointsAxes[3] = {AxisX, AxisY, AxisZ};

// The constraints' tolerance in metres; 0 without a scale.
double SnapPointsTolerance(const TDimViews *views, long double pixels)
{
    // Pixels per millimetre. At 2000 pixels per metre this is 2, and a tolerance of 10 pixels
    // becomes 0.001 / 2 * 10 = 0.005 metres.
    const double ppmm = views ? views->PixelsPerMetre() / 1000 : 0;
    return ppmm > 0 ? 0.001 / ppmm * double(pixels) : 0;
}
}

// The length of the cross product is the distance from p to the picking line only because Dir has
// unit length; S turns metres into pixels. A point 0.004 off the line at 1000 pixels per metre
// gives 4.
double TSizeBaze::TSnapRay::Pixels(const D3DVECTOR &p) const { return Length(Cross(Sub(p, B), Dir)) * S; }
double TSizeBaze::TSnapRay::Depth(const D3DVECTOR &p) const { return Dot(Sub(p, B), Dir); }

// Stores one candidate as the current best and switches the edge highlight off. Depth, GuideAxis
// and GuideAxis2 are not touched here, so callers that need them set them after this call. Local
// holds the vertex's own coordinates for kind 6 taken from a leaf, and the point the guide runs
// through for kinds 4 and 5.
void TSizeBaze::TakeSnap(double d, uint8_t kind, int32_t key, int32_t index, const D3DVECTOR &p, const D3DVECTOR &local)
{
    PointSnap.Best = d;
    PointSnap.Kind = kind;
    PointSnap.NodeKey = key;
    PointSnap.Index = index;
    PointSnap.Point = p;
    PointSnap.Local = local;
    EdgeFeedback.Active = false;
}

// The object centre, the vertices, the box points, the edge middles and the circle centres of
// one leaf, each replacing the best when nearer the picking line.
void TSizeBaze::SnapToNode(CFurnitureNode *node, const Obj &part, const D3DMATRIX &m, const TSnapRay &ray)
{
    const int32_t key = node->GetKey();
    D3DVECTOR c;
    // The centre is offered before the service test below, so a service node can still be caught
    // by its centre but by none of its vertices or edges.
    if ((SnapFlags & 128) && NodeBoxCentre(key, c) && ray.Pixels(c) < PointSnap.Best) TakeSnap(ray.Pixels(c), 1, key, -10, c, c);
    if (SnapPointsService(node)) return;
    if (SnapFlags & 2) {
        // Nothing beyond the best and the tie's width is taken (the width a little wider for the
        // roundings).
        TRayPrefilter near(ray.B, ray.Dir, ray.S);
        near.SetLimit(double(PointSnap.Best) + 0.0011);
        for (int32_t i = 0; i < part.VertexCount(); ++i) {
            const D3DVECTOR w = SnapPointsWorld(part.vertices[size_t(i)], m);
            if (near.Beyond(w)) continue;
            const double d = ray.Pixels(w), h = ray.Depth(w);
            // Corners one behind the other in an axis view lie at the same distance from the
            // picking line. With both at 3.0 pixels and depths 0.8 and 0.2, the one at 0.2 wins in
            // either order of visiting.
            const bool tie = std::fabs(d - double(PointSnap.Best)) <= 0.001 && h < PointSnap.Depth;
            if (d < PointSnap.Best || tie) {
                const ObjVertex &v = part.vertices[size_t(i)];
                TakeSnap(d, 6, key, i, w, {v.x, v.y, v.z});
                PointSnap.Depth = h;
                near.SetLimit(double(PointSnap.Best) + 0.0011);
            }
        }
    }
    // The box points belong to the whole scene, yet they are offered again for each leaf; the
    // strict comparison makes the repeats change nothing. Their refs name the node that owns the
    // vertex, which need not be the leaf being visited.
    if (SnapFlags & 512)
        for (size_t i = 0; i < BoxPoints.size(); ++i)
            if (ray.Pixels(BoxPoints[i]) < PointSnap.Best)
                TakeSnap(ray.Pixels(BoxPoints[i]), BoxPointRefs[i].Kind, BoxPointRefs[i].NodeKey, BoxPointRefs[i].Index, BoxPoints[i], BoxPoints[i]);
    if (SnapFlags & 32)
        for (const ObjFace &f : part.faces) {
            const int32_t ends[3][2] = {{f.a, f.b}, {f.b, f.c}, {f.c, f.a}};
            const bool shown[3] = {f.visibleAB != 0, f.visibleBC != 0, f.visibleCA != 0};
            for (int e = 0; e < 3; ++e) {
                // Edges flagged invisible give no middle, and the range test keeps a face with bad
                // indices from reading outside the vertices.
                if (!shown[e] || ends[e][0] < 0 || ends[e][1] < 0 || ends[e][0] >= part.VertexCount() || ends[e][1] >= part.VertexCount()) continue;
                const D3DVECTOR mid = Scale(0.5, Add(SnapPointsWorld(part.vertices[size_t(ends[e][0])], m), SnapPointsWorld(part.vertices[size_t(ends[e][1])], m)));
                if (ray.Pixels(mid) < PointSnap.Best) TakeSnap(ray.Pixels(mid), 3, key, -1, mid, mid);
            }
        }
    // For kind 2 the stored index is the position in Radii, not a vertex number, so it holds only
    // as long as that list keeps its order.
    if (SnapFlags & 128)
        for (size_t i = 0; i < Radii.size(); ++i)
            if (Radii[i].NodeKey == key && ray.Pixels(Radii[i].Centre) < PointSnap.Best)
                TakeSnap(ray.Pixels(Radii[i].Centre), 2, key, int32_t(i), Radii[i].Centre, Radii[i].Centre);
}

// The guides along the axes through the vertices (when asked) and the box points: the nearest
// within SnapPixels.
bool TSizeBaze::SnapToGuides(const TSnapRay &ray, bool vertices)
{
    // The best is reset because guides are judged among themselves: a point left over from the
    // first pass, already too far away, must not shut them out.
    PointSnap.Best = 1e10;
    const auto offer = [&](const D3DVECTOR &p, int axis, int32_t key, int32_t index) {
        D3DVECTOR q;
        // q is the point of the axis line through p that lies closest to the picking line, so the
        // snap slides along the guide while p is kept as its local point.
        if (!NearestOfLines(&q, nullptr, SnapPointsAxes[axis], p, ray.Dir, ray.B)) return;
        const double d = ray.Pixels(q);
        if (d >= PointSnap.Best) return;
        TakeSnap(d, 4, key, index, q, p);
        PointSnap.GuideAxis = SnapPointsAxes[axis];
    };
    SnapPointsWalk(FTree->GetFirst(), [&](CFurnitureNode *node, const Obj &part, const D3DMATRIX &m) {
        if (vertices)
            for (int32_t i = 0; i < part.VertexCount(); ++i)
                for (int axis = 0; axis < 3; ++axis) offer(SnapPointsWorld(part.vertices[size_t(i)], m), axis, node->GetKey(), i);
    });
    for (int axis = 0; axis < 3; ++axis)
        for (size_t i = 0; i < BoxPoints.size(); ++i) offer(BoxPoints[i], axis, BoxPointRefs[i].NodeKey, BoxPointRefs[i].Index);
    // Kind 0 is what marks the failure; Point and the other fields may still hold the rejected
    // candidate and must not be read without checking Kind.
    const bool found = PointSnap.Kind == 4 && PointSnap.Best < SnapPixels;
    if (!found) PointSnap.Kind = 0;
    return found;
}

// The guide found crossed by an axis line through a vertex; when none is near, the guide
// stays the result.
bool TSizeBaze::SnapToCrossing(const TSnapRay &ray)
{
    // A crossing starts from a guide. If Snap has found none, the guides are searched once more
    // with the vertices included, even when the switch for vertex guides (64) is off.
    if (!(SnapFlags & 256) || !(PointSnap.Active || SnapToGuides(ray, true))) return false;
    // The copy keeps the guide while TakeSnap overwrites PointSnap during the walk; all crossings
    // are measured against this one line.
    const TPointSnap first = PointSnap;
    PointSnap.Best = 1e10;
    PointSnap.GuideOrigin = first.Point;
    SnapPointsWalk(FTree->GetFirst(), [&](CFurnitureNode *node, const Obj &part, const D3DMATRIX &m) {
        for (int32_t i = 0; i < part.VertexCount(); ++i) {
            const D3DVECTOR v = SnapPointsWorld(part.vertices[size_t(i)], m);
            for (int axis = 0; axis < 3; ++axis) {
                // Parallel lines have no single crossing. A guide along X is therefore tested only
                // against the Y and Z lines of each vertex.
                if (Length(Cross(SnapPointsAxes[axis], first.GuideAxis)) == 0) continue;
                D3DVECTOR onGuide, onLine;
                if (!NearestOfLines(&onGuide, &onLine, first.GuideAxis, first.Point, SnapPointsAxes[axis], v)) continue;
                // Lines in space mostly pass each other, so the two nearest points must coincide.
                // For a guide along X through the origin, the Y line of vertex (1, 2, 0) meets it
                // at (1, 0, 0), while that of (1, 2, 0.5) misses it by 0.5 and is dropped.
                if (Length(Sub(onGuide, onLine)) > 1e-6) continue;
                const double d = ray.Pixels(onGuide);
                if (d >= PointSnap.Best) continue;
                TakeSnap(d, 5, node->GetKey(), i, onGuide, v);
                PointSnap.GuideAxis = first.GuideAxis;
                PointSnap.GuideAxis2 = SnapPointsAxes[axis];
            }
        }
    });
    if (PointSnap.Kind == 5 && PointSnap.Best < SnapPixels) return true;
    // The copy in first was made before GuideOrigin was set, so the origin has to be carried over
    // the restore or the older one would come back.
    const D3DVECTOR origin = PointSnap.GuideOrigin;
    PointSnap = first;
    PointSnap.GuideOrigin = origin;
    return false;
}

// Looks for the snap nearest the line through b in direction a, which may have any non-zero
// length. Points go first: one within SnapPixels ends the search, even if a guide passes closer to
// the line. Guides and their crossings are tried only after that, and a crossing wins over the
// plain guide.
bool TSizeBaze::Snap(const D3DVECTOR &a, const D3DVECTOR &b)
{
    PointSnap.Kind = 0;
    if ((SnapFlags & 1) || !FTree || !FViews) return false;
    const TSnapRay ray{FViews->PixelsPerMetre(), Unit(a), b};
    PointSnap.Best = 1e10;
    PointSnap.Depth = 1e10;
    SnapPointsWalk(FTree->GetFirst(), [&](CFurnitureNode *node, const Obj &part, const D3DMATRIX &m) { SnapToNode(node, part, m, ray); });
    if (PointSnap.Kind && PointSnap.Best < SnapPixels) return PointSnap.Active = true;
    PointSnap.Kind = 0;
    // The guides along the axes through vertices and box points, then their crossings.
    PointSnap.Active = SnapToGuides(ray, SnapFlags & 64);
    const bool crossing = SnapToCrossing(ray);
    // Kind 4 is tested as well because SnapToCrossing may have found a guide in its own search and
    // still return false for want of a crossing.
    if (crossing || PointSnap.Kind == 4) PointSnap.Active = true;
    if (!PointSnap.Active) PointSnap.Kind = 0;
    return PointSnap.Active;
}

// Finds a stored snap again from its node key, so the point follows the node's present geometry.
// Vertices (6) and box centres (1) can be looked up this way; other kinds, key 0 and a node no
// longer in the tree give false.
bool TSizeBaze::SnapPosition(D3DVECTOR &point, uint8_t kind, int32_t key, int32_t index) const
{
    if (key == 0 || kind == 0 || !FTree || !FTree->FindNodeByKey(key)) return false;
    if (kind == 6) return NodeVertex(key, index, point);
    if (kind == 1) return NodeBoxCentre(key, point);
    return false;
}

double TSizeBaze::ParallelConstraint(D3DVECTOR &v, const D3DVECTOR &d, bool force) const
{
    if (!force && (!(SnapFlags & 8) || (SnapFlags & 1))) return 1e10;
    const double t = SnapPointsTolerance(FViews, AngleTolerance);
    if (t <= 0) return 1e10;
    // Rounding can push the cosine slightly past 1, and without the lower bound of 0 the square
    // root would give NaN.
    const double c = Cosine(v, d), sine = std::sqrt(std::max(0.0, 1 - c * c));
    const double e = Length(v) * sine;
    // v becomes its projection on d. With d along X and a tolerance of 0.005, (1, 0.001, 0) turns
    // into (1, 0, 0); the signed cosine keeps a vector pointing against d pointing that way.
    if (e < t) v = Scale(Length(v) * c, Unit(d));
    return e;
}

double TSizeBaze::PerpendicularConstraint(D3DVECTOR &v, const D3DVECTOR &d, bool force) const
{
    if (!force && (!(SnapFlags & 4) || (SnapFlags & 1))) return 1e10;
    const double t = SnapPointsTolerance(FViews, AngleTolerance);
    if (t <= 0) return 1e10;
    // The part of v along d, which is what must vanish for a right angle. For v = (0.001, 1, 0)
    // and d along X it is 0.001, and within the tolerance v ends up along Y.
    const double e = Length(v) * std::fabs(Cosine(v, d));
    if (e >= t) return 1e10;
    const D3DVECTOR w = Cross(v, d);
    // Parallel vectors or one of zero length span no plane, so there is no direction to turn v
    // into.
    if (Length(w) == 0) return 1e10;
    const D3DVECTOR u = Unit(Cross(d, w));
    // The signed sine of the angle between v and d about w.
    const double sine = Dot(Cross(Unit(v), Unit(d)), Unit(w));
    v = Scale(Length(v) * sine, u);
    return e;
}

// Each constraint works on a fresh copy of the original v, so one correction is not built on
// another. The smallest error wins, and on equal errors the earlier one stays: axis, then parallel
// to d, then perpendicular to n. A result of 1e10 means nothing applied and v is unchanged.
double TSizeBaze::ApplyConstraints(D3DVECTOR &v, const D3DVECTOR *d, const D3DVECTOR *n) const
{
    D3DVECTOR best = v, copy = v;
    double smallest = AxisConstraint(copy, false);
    best = copy;
    if (d) {
        copy = v;
        if (const double e = ParallelConstraint(copy, *d, false); e < smallest) smallest = e, best = copy;
    }
    if (n) {
        copy = v;
        if (const double e = PerpendicularConstraint(copy, *n, false); e < smallest) smallest = e, best = copy;
    }
    if (smallest != 1e10) v = best;
    return smallest;
}

// Collects the vertices on the edges and corners of the scene box, that is on at least two of its
// faces. In a box from (0, 0, 0) to (2, 1, 0.5), vertex (2, 1, 0.3) is kept and (2, 0.4, 0.3) is
// not. BoxPoints and BoxPointRefs are read by the same index and must grow together.
void TSizeBaze::BuildBoxPoints()
{
    BoxMax = BoxMin = {};
    BoxPoints.clear();
    BoxPointRefs.clear();
    if (!FTree) return;
    GetTreeBounds(FTree, BoxMax, BoxMin);
    // Bounds left inverted are taken as an empty scene and set to zero, with no points.
    if (BoxMax.x < BoxMin.x) {
        BoxMax = BoxMin = {};
        return;
    }
    const float lo[3] = {BoxMin.x, BoxMin.y, BoxMin.z}, hi[3] = {BoxMax.x, BoxMax.y, BoxMax.z};
    SnapPointsWalk(FTree->GetFirst(), [&](CFurnitureNode *node, const Obj &part, const D3DMATRIX &m) {
        for (int32_t i = 0; i < part.VertexCount(); ++i) {
            const D3DVECTOR w = SnapPointsWorld(part.vertices[size_t(i)], m);
            const float c[3] = {w.x, w.y, w.z};
            // An axis counts once even where the box is flat and both of its sides match.
            int faces = 0;
            for (int a = 0; a < 3; ++a)
                if (std::fabs(c[a] - lo[a]) < 0.001 || std::fabs(c[a] - hi[a]) < 0.001) ++faces;
            if (faces < 2) continue;
            BoxPoints.push_back(w);
            BoxPointRefs.push_back({6, node->GetKey(), i});
        }
    });
}

// Accepts a circle only if all vertices lie about as far from the centre as the first one. With a
// first distance of 0.050, a vertex at 0.052 passes and one at 0.054 refuses the whole circle,
// leaving Radii as it was. Centre must be filled in by the caller; Radius and the unit Normal are
// set here.
bool TSizeBaze::AddCircle(TInfoRadiusOfCFurnitureNode arc, const std::vector<D3DVECTOR> &vertices)
{
    if (vertices.empty()) return false;
    const double r = Length(Sub(vertices.front(), arc.Centre));
    if (r == 0) return false;
    for (const D3DVECTOR &v : vertices)
        if (std::fabs(Length(Sub(v, arc.Centre)) - r) > 0.003 + 1e-9) return false;
    arc.Radius = r;
    arc.Normal = Unit(arc.Normal);
    Radii.push_back(std::move(arc));
    return true;
}

// The visible edge of a leaf's first part whose projection passes nearest the pixel (whole
// pixels; of equal ones the edge nearer the eye); service objects and hidden meshes are left
// out, a group's children with the group.
bool TSizeBaze::PickEdge(int x, int y)
{
    EdgeFeedback.Active = false;
    if (!FViews || !FTree) return false;
    double best = 1e10, bestDepth = 1e30;
    TEdgeFeedback found;
    // Edges one behind the other in an axis view: the one nearer the eye is the one seen.
    const TDimMouse ray = GetRay(x, y);
    // The edges are measured, and drawn as feedback, in the view's own pixels.
    PanelToViewInt(x, y);
    const QPointF at(x, y);
    const auto depth = [&](const D3DVECTOR &a, const D3DVECTOR &b) { return Dot(Sub(Scale(0.5, Add(a, b)), ray.Origin), Unit(ray.Direction)); };
    // Distance from the pixel to the nearest point of the segment, its ends included. From (0, 0)
    // to (10, 0) and a pixel at (13, 4), t is cut from 1.3 to 1 and the result is 5. An edge seen
    // end on has no length and is measured from p. Dropping the fraction makes near misses equal,
    // so depth can decide.
    const auto segment = [&](const QPointF &p, const QPointF &q) {
        const QPointF pq = q - p;
        const double l2 = QPointF::dotProduct(pq, pq);
        const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(at - p, pq) / l2, 0.0, 1.0) : 0.0;
        const QPointF foot = p + t * pq;
        return std::trunc(std::hypot(foot.x() - at.x(), foot.y() - at.y()));
    };
    // The recursion goes through the captured function object, since a lambda cannot call itself
    // by name.
    std::function<void(CFurnitureNode *)> walk = [&](CFurnitureNode *node) {
        for (; node; node = node->GetNext()) {
            if (SnapPointsService(node)) continue;
            if (!node->IsChild()) {
                walk(node->GetChild());
                continue;
            }
            const CFurnitureBrush *brush = node->GetData();
            if (!brush || !brush->pData || brush->pData->parts.empty() || (brush->m_pMesh && brush->m_pMesh->Hidden())) continue;
            const Obj &part = brush->pData->parts.front();
            const D3DMATRIX &m = node->GetAbout()->m_mWorld;
            for (const ObjFace &f : part.faces) {
                const int32_t ends[3][2] = {{f.a, f.b}, {f.b, f.c}, {f.c, f.a}};
                const bool shown[3] = {f.visibleAB != 0, f.visibleBC != 0, f.visibleCA != 0};
                for (int e = 0; e < 3; ++e) {
                    const int32_t i = ends[e][0], j = ends[e][1];
                    if (!shown[e] || i < 0 || j < 0 || i >= part.VertexCount() || j >= part.VertexCount()) continue;
                    const D3DVECTOR wa = SnapPointsWorld(part.vertices[size_t(i)], m), wb = SnapPointsWorld(part.vertices[size_t(j)], m);
                    QPointF pa, pb;
                    if (!FViews->Project(wa, pa) || !FViews->Project(wb, pb)) continue;
                    const double d = segment(pa, pb), h = depth(wa, wb);
                    if (d > best || (d == best && h >= bestDepth)) continue;
                    best = d;
                    bestDepth = h;
                    found = {true, 0, node->GetKey(), i, j, pa, pb, wa, wb};
                }
            }
        }
    };
    walk(FTree->GetFirst());
    if (best >= EdgePixels) return false;
    // The stored ends are pixels of this view, and painting compares the view so that they are not
    // drawn over another one.
    found.View = FViews->CurrentView();
    EdgeFeedback = found;
    NeedsRender = true;
    return true;
}

void TSizeBaze::PaintSnapFeedback(QPainter &painter)
{
    // The highlighted circle through its vertices.
    if (CurrentRadius >= 0 && CurrentRadius < int(Radii.size())) {
        const TInfoRadiusOfCFurnitureNode &c = Radii[size_t(CurrentRadius)];
        QPolygonF outline;
        // Vertices that cannot be found or projected are left out, and the outline joins the
        // remaining ones.
        for (int32_t i : c.Points) {
            D3DVECTOR w;
            QPointF s;
            if (NodeVertex(c.NodeKey, i, w) && FViews->Project(w, s)) outline << s;
        }
        if (!outline.isEmpty()) {
            outline << outline.front();
            painter.save();
            painter.setPen(QPen(Qt::red, 4));
            painter.drawPolyline(outline);
            painter.restore();
        }
    }
    if (PointSnap.Active) {
        QPointF s;
        if (FViews->Project(PointSnap.Point, s)) {
            painter.save();
            painter.setPen(Qt::red);
            painter.drawRect(QRectF(s.x() - 2, s.y() - 2, 4, 4));
            painter.restore();
        }
        // The black axis lines come first because a guide runs along one of the same axes; painted
        // later, they would cover its red line.
        for (const D3DVECTOR &axis : SnapPointsAxes) PaintLineAcrossView(painter, *FViews, PointSnap.Point, axis, Qt::black, painter.viewport());
        if (PointSnap.Kind == 4 || PointSnap.Kind == 5) PaintLineAcrossView(painter, *FViews, PointSnap.Point, PointSnap.GuideAxis, Qt::red, painter.viewport());
        if (PointSnap.Kind == 5) PaintLineAcrossView(painter, *FViews, PointSnap.Point, PointSnap.GuideAxis2, Qt::red, painter.viewport());
    }
    if (EdgeFeedback.Active && FViews->CurrentView() == EdgeFeedback.View) {
        painter.save();
        painter.setPen(Qt::red);
        painter.drawLine(EdgeFeedback.Start, EdgeFeedback.End);
        painter.restore();
    }
}

}
