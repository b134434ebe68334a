/*
 * Finds what a ray points at on the model, for the end of a dimension, and paints the result.
 * FindPoint tries the asked kinds in a fixed order (vertices, holes, edge middles, edge points,
 * face points) and stops at the first that yields a bind; guides through vertices may then shift
 * that point or supply one, and a point on a coordinate plane is the last resort. TBindSearch
 * carries the best distance and depth between stages, and a stage that finds nothing leaves them
 * unchanged. PaintBindPoint needs the returned flags and hole direction to label and draw the
 * bind.
 */
#include "dimensions/BindSearch.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimViews.h"
#include "dimensions/DimensionBase.h"
#include "dimensions/SizeFurniture.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"
#include "scene/Shkaf.h"

#include <QPainter>

#include <cmath>
#include <functional>

namespace Dimensions {

namespace {

struct TBindCandidate {
    int32_t Key = 0, Part = 0, A = -1, B = -1, Face = -1;
    long double T = 0, D = 0, E = 0;
    D3DVECTOR Point{}, HoleDirection{};
};

class TBindSearch {
public:
    // FindPoint fills the leading fields by position, so their order matters.
    const TSizeBaze *Base;
    D3DVECTOR O, Dir;
    CHierarchyTree *Tree;
    uint32_t Request;
    long double Tolerance, BestDistance, BestDepth = 1.8446744073709552e19L;
    uint32_t Flags = 0;
    const std::vector<int32_t> *Keys = nullptr;
    bool Include = false;
    TBindCandidate Best{};

    // Holds only for a Dir of length 1, which FindPoint ensures. Depth needs the same; it is
    // signed and negative behind O.
    double RayDistance(const D3DVECTOR &p) const { return Length(Cross(Sub(p, O), Dir)); }
    double Depth(const D3DVECTOR &p) const { return Dot(Sub(p, O), Dir); }

    // Holes ask the key list only: a fitting item stands for its copy, yet its holes are targets.
    bool Rejected(CFurnitureNode *node, bool byItems = true) const
    {
        // Without a list, Include rejects every node and its absence rejects none here. With a
        // list, Include keeps just the listed nodes; otherwise the listed ones are dropped.
        const int32_t key = node->GetKey();
        if (!Keys) {
            if (Include) return true;
        } else {
            const bool listed = std::find(Keys->begin(), Keys->end(), key) != Keys->end();
            if (listed != Include) return true;
        }
        if (Base && byItems)
            for (const auto &item : Base->Items())
                if (item->StandsForNode(key)) return true;
        return false;
    }

    // Every unfiltered leaf with its world matrix, depth first.
    void Walk(CFurnitureNode *node, const std::function<void(CFurnitureNode *, const shkaf &, const D3DMATRIX &)> &leaf) const
    {
        for (; node; node = node->GetNext()) {
            // Rejecting a group skips its whole subtree, so in include mode a listed leaf under an
            // unlisted group is not reached.
            if (Rejected(node)) continue;
            if (!node->IsChild()) {
                Walk(node->GetChild(), leaf);
                continue;
            }
            const CFurnitureBrush *brush = node->GetData();
            if (brush && brush->pData) leaf(node, *brush->pData, node->GetAbout()->m_mWorld);
        }
    }
    void Leaves(const std::function<void(CFurnitureNode *, const shkaf &, const D3DMATRIX &)> &leaf) const
    {
        Walk(Tree->GetFirst(), leaf);
    }

    static D3DVECTOR World(const Obj &part, int32_t i, const D3DMATRIX &m)
    {
        const ObjVertex v = part.vertices[size_t(i)];
        D3DVECTOR p{v.x, v.y, v.z}, out;
        // A failed transformation keeps the untransformed position.
        if (TransformPoint(out, p, m) < 0) return p;
        return out;
    }

    // The common rule: equal distances go to the nearer depth.
    bool Offer(long double d, long double h, bool inclusive = false)
    {
        // With a tolerance of 10 the margin is 0.001: against a best of 4 at depth 80, a target at
        // 4.0005 and depth 50 wins, while one at 3.9995 and depth 90 loses.
        const long double margin = 0.0001L * Tolerance;
        // At zero tolerance the margin is 0, and only the inclusive form can still count two
        // distances as equal and let depth decide.
        const bool equal = inclusive ? std::fabs(BestDistance - d) <= margin : std::fabs(BestDistance - d) < margin;
        if (equal ? h < BestDepth : d < BestDistance) {
            BestDistance = d;
            BestDepth = h;
            return true;
        }
        return false;
    }

    std::unique_ptr<TBindPoint> Vertices()
    {
        bool found = false;
        TRayPrefilter near(O, Dir, 1.0);
        // Offer takes nothing beyond the best distance and its margin.
        const auto limit = [this] { return double(BestDistance + std::fabs(0.0001L * Tolerance)); };
        near.SetLimit(limit());
        Leaves([&](CFurnitureNode *node, const shkaf &object, const D3DMATRIX &m) {
            for (size_t p = 0; p < object.parts.size(); ++p)
                for (int32_t i = 0; i < object.parts[p].VertexCount(); ++i) {
                    const D3DVECTOR w = World(object.parts[p], i, m);
                    // Most vertices lie far off the ray: Offer would turn them down.
                    if (near.Beyond(w)) continue;
                    if (Offer(RayDistance(w), Depth(w))) {
                        near.SetLimit(limit());
                        Best = {node->GetKey(), int32_t(p), i};
                        Best.Point = w;
                        found = true;
                    }
                }
        });
        if (!found) return nullptr;
        Flags = BPT_VERTEX;
        // Passing the tree makes the constructor solve the point again from the indices, so it
        // agrees with a later RefreshBind.
        return std::make_unique<TBindPointVertexTree>(Best.Key, Best.Part, Best.A, Tree);
    }

    bool OfferHole(const TWorldHole &hole)
    {
        D3DVECTOR q;
        // A ray within about 8 degrees of the hole's axis crosses it too poorly to fix a point, so
        // the hole's own point serves. Otherwise q is the place on the axis nearest the ray.
        if (std::fabs(Cosine(hole.Direction, Dir)) >= 0.99) {
            q = hole.Point;
        } else if (!NearestOfLines(&q, nullptr, hole.Direction, hole.Point, Dir, O)) {
            return false;
        }
        if (!Offer(RayDistance(q), Depth(q))) return false;
        Best = {};
        Best.Point = q;
        Best.HoleDirection = hole.Direction;
        return true;
    }

    std::unique_ptr<TBindPoint> Holes(const std::vector<TWorldHole> *extra)
    {
        bool found = false;
        if (Base)
            for (const auto &item : Base->Items()) {
                const auto *fitting = item->Style == 9 ? static_cast<const TSizeFurniture *>(item.get()) : nullptr;
                if (!fitting || !fitting->CopyNode() || Rejected(fitting->CopyNode(), false)) continue;
                // The |= form calls OfferHole for each hole even after a success, so a better one
                // can still win.
                for (int i = 0; i < int(fitting->Holes.size()); ++i) found |= OfferHole(fitting->GetWorldHole(i));
            }
        if (extra)
            for (const TWorldHole &hole : *extra) found |= OfferHole(hole);
        if (!found) return nullptr;
        Flags = BPT_HOLE;
        // A plain bind: its RefreshBind does nothing, so the point will not follow the model
        // afterwards.
        return std::make_unique<TBindPoint>(Best.Point);
    }

    // The visible edges of every face in edge order.
    template <class F> void Edges(F f)
    {
        Leaves([&](CFurnitureNode *node, const shkaf &object, const D3DMATRIX &m) {
            for (size_t p = 0; p < object.parts.size(); ++p) {
                const Obj &part = object.parts[p];
                const auto valid = [&](int32_t i) { return i >= 0 && i < part.VertexCount(); };
                for (const ObjFace &face : part.faces) {
                    const int32_t ends[3][2] = {{face.a, face.b}, {face.b, face.c}, {face.c, face.a}};
                    const bool shown[3] = {face.visibleAB != 0, face.visibleBC != 0, face.visibleCA != 0};
                    for (int e = 0; e < 3; ++e) {
                        if (!shown[e] || !valid(ends[e][0]) || !valid(ends[e][1])) continue;
                        f(node->GetKey(), int32_t(p), ends[e][0], ends[e][1], World(part, ends[e][0], m), World(part, ends[e][1], m));
                    }
                }
            }
        });
    }

    std::unique_ptr<TBindPoint> Middles()
    {
        bool found = false;
        Edges([&](int32_t key, int32_t part, int32_t a, int32_t b, const D3DVECTOR &pa, const D3DVECTOR &pb) {
            if (Length(Sub(pb, pa)) == 0) return;
            const D3DVECTOR mid = Scale(0.5, Add(pa, pb));
            if (Offer(RayDistance(mid), Depth(mid))) {
                Best = {key, part, a, b};
                Best.T = 0.5L;
                found = true;
            }
        });
        if (!found) return nullptr;
        Flags = BPT_LINE_MIDDLE;
        return std::make_unique<TBindPointLineTree>(Best.Key, Best.Part, Best.A, Best.B, Best.T, Tree);
    }

    std::unique_ptr<TBindPoint> LinePoints()
    {
        bool found = false;
        Edges([&](int32_t key, int32_t part, int32_t a, int32_t b, const D3DVECTOR &pa, const D3DVECTOR &pb) {
            const double l = Length(Sub(pb, pa));
            if (l == 0) return;
            const D3DVECTOR u = Scale(1 / l, Sub(pb, pa));
            D3DVECTOR q;
            // The nearest point is sought on the endless line through the edge; the range test on
            // t below cuts it to the edge.
            if (!NearestOfLines(&q, nullptr, u, pa, Dir, O)) return;
            const double along = Length(Sub(q, pa));
            long double param = 0;
            if (along != 0) {
                // along has no sign, so the cosine supplies it: q lies on the line through pa
                // along u, which makes it close to 1 or -1. A q at pa itself skips this, having no
                // direction.
                const double c = Cosine(Sub(q, pa), u);
                NK_CHECK_TEXT(std::fabs(c) > 0.9, "Binding_LINE_POINT::FindPointLine --- fabs(CosAngle)!=1");
                param = c > 0 ? along : -along;
            }
            // On an edge 800 long, a q 200 past pa gives 0.25 and is offered; one 100 before pa
            // gives -0.125 and is dropped, not clamped to the end.
            const long double t = param / l;
            if (t < 0 || t > 1) return;
            if (Offer(RayDistance(q), Depth(q))) {
                Best = {key, part, a, b};
                Best.T = t;
                found = true;
            }
        });
        if (!found) return nullptr;
        Flags = BPT_LINE_POINT;
        return std::make_unique<TBindPointLineTree>(Best.Key, Best.Part, Best.A, Best.B, Best.T, Tree);
    }

    std::unique_ptr<TBindPoint> FacePoints()
    {
        bool found = false;
        Leaves([&](CFurnitureNode *node, const shkaf &object, const D3DMATRIX &m) {
            for (size_t p = 0; p < object.parts.size(); ++p) {
                const Obj &part = object.parts[p];
                for (int32_t f = 0; f < part.FaceCount(); ++f) {
                    const ObjFace &face = part.faces[size_t(f)];
                    const int32_t n = part.VertexCount();
                    if (face.a < 0 || face.b < 0 || face.c < 0 || face.a >= n || face.b >= n || face.c >= n) continue;
                    const D3DVECTOR a = World(part, face.a, m), b = World(part, face.b, m), c = World(part, face.c, m);
                    const D3DVECTOR normal = Unit(Cross(Sub(b, a), Sub(c, a)));
                    D3DVECTOR hit;
                    if (!LineMeetsPlane(hit, Dir, O, normal, a)) continue;
                    // Through the triangle from its winding's side.
                    const D3DVECTOR e1 = Sub(c, a), e2 = Sub(b, a);
                    // The Möller-Trumbore test. det is Dir dot the unscaled normal (b - a) x (c -
                    // a), so the check below drops faces seen from the other side, edge-on or
                    // nearly without area.
                    const D3DVECTOR pv = Cross(Dir, e2);
                    const double det = Dot(e1, pv);
                    if (det < 0.00001) continue;
                    const D3DVECTOR tv = Sub(O, a);
                    // u and v stay multiplied by det and are compared with det, which saves the
                    // division; the hit is inside when u, v and det - u - v are all non-negative.
                    const double u = Dot(tv, pv);
                    if (u < 0 || u > det) continue;
                    const double v = Dot(Dir, Cross(tv, e1));
                    if (v < 0 || u + v > det) continue;
                    // The hit lies on the ray, so its distance is close to 0 for each face and the
                    // smaller depth decides.
                    if (!Offer(RayDistance(hit), Depth(hit), true)) continue;
                    const D3DVECTOR ap = Sub(hit, a);
                    Best = {node->GetKey(), int32_t(p)};
                    Best.Face = f;
                    // Projections of the hit onto the two edges from a, the lengths that
                    // TBindPointPlaneTree::RefreshBind expects: with a = (0,0,0), b = (100,0,0), c
                    // = (0,50,0) and a hit at (30,20,0), D is 30 and E is 20.
                    Best.D = Length(ap) * Cosine(ap, Sub(b, a));
                    Best.E = Length(ap) * Cosine(ap, Sub(c, a));
                    found = true;
                }
            }
        });
        if (!found) return nullptr;
        Flags = BPT_PLANE_POINT;
        return std::make_unique<TBindPointPlaneTree>(Best.Key, Best.Part, Best.Face, Best.D, Best.E, Tree);
    }

    void Align(std::unique_ptr<TBindPoint> &bind)
    {
        const uint32_t wanted = Request & (BPT_ALIGN_X | BPT_ALIGN_Y | BPT_ALIGN_Z);
        if (!wanted || Flags == BPT_HOLE) return;
        const D3DVECTOR axes[3] = {AxisX, AxisY, AxisZ};
        const uint32_t bits[3] = {BPT_ALIGN_X, BPT_ALIGN_Y, BPT_ALIGN_Z};
        long double best[3] = {Tolerance + 1, Tolerance + 1, BestDistance + 1};
        D3DVECTOR point[3]{};
        Leaves([&](CFurnitureNode *, const shkaf &object, const D3DMATRIX &m) {
            for (const Obj &part : object.parts)
                for (int32_t i = 0; i < part.VertexCount(); ++i) {
                    const D3DVECTOR v = World(part, i, m);
                    for (int a = 0; a < 3; ++a) {
                        if (!(wanted & bits[a])) continue;
                        // Each vertex carries a guide parallel to the axis; q is the guide's point
                        // nearest the ray.
                        D3DVECTOR q;
                        if (!NearestOfLines(&q, nullptr, axes[a], v, Dir, O)) continue;
                        const long double d = RayDistance(q), h = Depth(q);
                        const bool edge = std::fabs(Tolerance - d) < 0.0001L * Tolerance;
                        if ((edge && h < BestDepth) || (!edge && d < best[a])) {
                            best[a] = d;
                            point[a] = q;
                        }
                    }
                }
        });
        if (best[0] >= Tolerance && best[1] >= Tolerance && best[2] >= Tolerance) return;
        if (bind) {
            // The bind may refuse: vertex and face binds do, while an edge bind slides along its
            // edge to the guide. A flag is added only for a move that took place.
            for (int a = 0; a < 3; ++a)
                if (best[a] < Tolerance && bind->AlignTo(point[a], axes[a])) Flags |= bits[a];
            return;
        }
        // Two guides crossing near the ray, else the nearest single guide.
        const auto pair = [&](int big, int first, int second, uint32_t flags) {
            // big is the axis left out and must be strictly the farthest. With a tolerance of 5
            // and distances x = 6, y = 3, z = 4, the Y and Z guides are tried; their crossing must
            // lie within the tolerance of the ray as well.
            if (!(best[big] > best[first] && best[big] > best[second] && best[first] < Tolerance && best[second] < Tolerance))
                return false;
            D3DVECTOR q;
            if (!NearestOfLines(&q, nullptr, axes[second], point[second], axes[first], point[first])) return false;
            if (RayDistance(q) >= Tolerance) return false;
            bind = std::make_unique<TBindPoint>(q);
            Flags = flags;
            return true;
        };
        if (pair(0, 1, 2, BPT_ALIGN_Y | BPT_ALIGN_Z) || pair(1, 0, 2, BPT_ALIGN_X | BPT_ALIGN_Z) ||
            pair(2, 0, 1, BPT_ALIGN_X | BPT_ALIGN_Y))
            return;
        for (int a = 0; a < 3; ++a) {
            const int b = (a + 1) % 3, c = (a + 2) % 3;
            // Reached when no crossing fits: with x = 3, y = 4, z = 6 and a tolerance of 5 the X
            // guide's point is taken. A tie for nearest takes none.
            if (best[a] < Tolerance && best[a] < best[b] && best[a] < best[c]) {
                bind = std::make_unique<TBindPoint>(point[a]);
                Flags = bits[a];
                return;
            }
        }
        // Equal guides with no crossing: the free point below takes over.
    }

    std::unique_ptr<TBindPoint> FreePoint() const { return FreeBindPoint(O, Dir); }
};

}

// Picks the axis closest to the ray, so the coordinate plane across it through the world origin
// cannot be parallel to the ray. From (10,0,80) along (0,0.6,-0.8) the axis is Z and the point is
// (10,60,0).
std::unique_ptr<TBindPoint> FreeBindPoint(const D3DVECTOR &origin, const D3DVECTOR &direction)
{
    const D3DVECTOR axes[3] = {AxisX, AxisY, AxisZ};
    int best = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(Cosine(axes[a], direction)) > std::fabs(Cosine(axes[best], direction))) best = a;
    D3DVECTOR p{};
    LineMeetsPlane(p, direction, origin, axes[best], D3DVECTOR{});
    return std::make_unique<TBindPoint>(p);
}

std::unique_ptr<TBindPoint> FindPoint(const TSizeBaze *base, const D3DVECTOR &origin, const D3DVECTOR &direction,
                                      CHierarchyTree *tree, uint32_t request, long double tolerance,
                                      TBindSearchResult &result, const std::vector<int32_t> *keys, bool includeKeys,
                                      const std::vector<TWorldHole> *extraHoles)
{
    NK_CHECK_TEXT(tree, " FindPoint() --- !Tree ");
    // The tolerance goes in twice, the second time as the starting best distance, so a target
    // beyond it (give or take Offer's margin) is not taken.
    TBindSearch s{base, origin, Unit(direction), tree, request, tolerance, tolerance};
    s.Keys = keys;
    s.Include = includeKeys;
    const auto asked = [&](uint32_t bit) { return (request & bit) || (request & BPT_ALL); };
    std::unique_ptr<TBindPoint> bind;
    // An earlier kind wins even if a later one lies nearer the ray, since a later stage runs only
    // while bind is empty.
    if (asked(BPT_VERTEX)) bind = s.Vertices();
    if (!bind && asked(BPT_HOLE)) bind = s.Holes(extraHoles);
    if (!bind && asked(BPT_LINE_MIDDLE)) bind = s.Middles();
    if (!bind && asked(BPT_LINE_POINT)) bind = s.LinePoints();
    if (!bind && asked(BPT_PLANE_POINT)) bind = s.FacePoints();
    NK_CHECK_TEXT(!bind || s.Flags, "FindPoint --- result != NULL ");
    NK_CHECK_TEXT(bind || !s.Flags, "FindPoint --- result == NULL ");
    s.Align(bind);
    // The free point leaves Flags at 0, which tells the caller that nothing on the model was
    // matched.
    if (!bind) bind = s.FreePoint();
    result.Flags = s.Flags;
    result.HoleDirection = s.Best.HoleDirection;
    return bind;
}

void PaintLineAcrossView(QPainter &painter, const TDimViews &views, const D3DVECTOR &p, const D3DVECTOR &d,
                         const QColor &colour, const QRect &rect)
{
    QPointF a, b;
    // The second point, 0.1 further along d, gives the direction on screen. When both project to
    // one spot the line points at the viewer and nothing is drawn.
    if (!views.Project(p, a) || !views.Project(Add(p, Scale(0.1, Unit(d))), b) || a == b) return;
    const QPointF step = b - a;
    const double reach = 4.0 * (rect.width() + rect.height()) / std::max(1e-9, std::hypot(step.x(), step.y()));
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip); // (within any clip the view set)
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.drawLine(a - step * reach, a + step * reach);
    painter.restore();
}

// The text is returned whether or not it is drawn, even when the point does not project into the
// view.
QString PaintBindPoint(QPainter &painter, const TBindPoint *bind, const TBindSearchResult &result, const TDimViews &views,
                    bool label, const QRect &viewRect)
{
    NK_CHECK_TEXT(bind, " PaintBindPoint --- !BindPoint ");
    QString text;
    const uint32_t kind = result.Flags;
    const auto add = [&](const char *s) { text += TranslateText(QString::fromUtf8(s)); };
    switch (bind->Kind) {
    case TBindPoint::Vertex: add(" Точка панели"); break;
    case TBindPoint::Line:
        // An edge point stays on its edge after alignment, so a bit test fits. The middle is named
        // only while no align bit has joined it, since a guide can slide the point off the middle.
        if (kind & BPT_LINE_POINT) {
            add(" Точка на отрезке ");
            PaintLineAcrossView(painter, views, bind->Point, static_cast<const TBindPointLineTree *>(bind)->Direction, Qt::red, viewRect);
        } else if (kind == BPT_LINE_MIDDLE) {
            add(" Середина отрезка ");
        }
        break;
    case TBindPoint::Plane:
        NK_CHECK_TEXT(kind & BPT_PLANE_POINT, "PaintBindPoint --- MakeBindPoint!=BPT_PLANE_POINT ");
        add(" Точка на панели ");
        break;
    default: break;
    }
    const D3DVECTOR axes[3] = {AxisX, AxisY, AxisZ};
    const uint32_t bits[3] = {BPT_ALIGN_X, BPT_ALIGN_Y, BPT_ALIGN_Z};
    const char *names[3] = {"+Выравнивание по X", "+Выравнивание по Y", "+Выравнивание по Z"};
    for (int a = 0; a < 3; ++a)
        if (kind & bits[a]) {
            add(names[a]);
            PaintLineAcrossView(painter, views, bind->Point, axes[a], Qt::red, viewRect);
        }
    if (kind & BPT_HOLE) {
        add("+Отверстие фурнитуры");
        PaintLineAcrossView(painter, views, bind->Point, result.HoleDirection, Qt::red, viewRect);
    }
    QPointF s;
    if (!views.Project(bind->Point, s)) return text;
    painter.save();
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(s.x() - 5, s.y() - 5, 10, 10));
    if (label && !text.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(s + QPointF(8, -8), text);
    }
    painter.restore();
    return text;
}

}
