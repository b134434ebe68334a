/*
 * Walks the curves of a sketch graph into float points and builds either a single chain scaled to
 * metres or an extruded prism. For the chain, FlattenContour does the walk, GetContourPoints tests
 * and scales it, and GetFloorContour turns a failed check into a message. For the prism,
 * MakeOutline collects and thins the closed contours, checks how they touch and nest, joins the
 * holes into the outer one and cuts the result into triangles. BuildExtrudedMesh then takes that
 * outline and finds the triangles' corners in it by comparing exact floats.
 */
#include "sketcher/SketchConversion.h"

#include "framework/Translate.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchGraph.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <unordered_set>

using TRIANG2::Point2;
using TRIANG2::Polygon2;

namespace {

Point2 ToPoint(const TSketchVector &v) { return {float(v.x), float(v.y)}; }

// The inner points of `curve` walked away from `from`.
void SampleCurve(const TSketchCurve *curve, const TSketchNode *from, const TSketchOptions &o, std::vector<Point2> &out)
{
    // Both end nodes are left out because the callers add them, so a division of 1 adds nothing.
    // With a division of 4, a curve of kind 1 walked from its start node is taken at 0.25, 0.5 and
    // 0.75, and from its other node at 0.75, 0.5 and 0.25.
    if (curve->GetKind() == 1) {
        const auto &d = static_cast<const TSketchBezierCurve *>(curve)->Data();
        if (d.IsStraight())
            return;
        const int m = std::max(1, o.FBezierCurveMaking3DDivision);
        const bool forward = curve->FStartNode == from;
        for (int j = 1; j < m; ++j)
            out.push_back(ToPoint(d.PointAt(forward ? double(j) / m : 1.0 - double(j) / m)));
    } else if (curve->GetKind() == 2) {
        const auto *arc = static_cast<const TSketchArc *>(curve);
        const auto &d = arc->Data();
        const int k = std::max(1, o.FArcMaking3DDivision);
        const bool forward = arc->IsFirstNode(from);
        for (int j = 1; j < k; ++j)
            out.push_back(ToPoint(d.PointAtAngle(
                TSketchAngle::FromSum(d.StartAngle(), d.Sweep().Value() * (forward ? j : k - j) / k))));
    }
}

// The cast is unchecked, so callers ask for node kind 6 first. The points stop one step short of
// the full turn, so the first is not repeated: 36 divisions give 0, 10 and so on up to 350
// degrees.
void EllipsePoints(const TSketchNode *node, const TSketchOptions &o, std::vector<Point2> &out)
{
    const auto &d = static_cast<const TSketchEllipse *>(node->FJoinedCurves.Cur())->Data();
    const int n = std::max(1, o.FEllipseMaking3DDivision);
    for (int i = 0; i < n; ++i)
        out.push_back(ToPoint(d.PointAtAngle(TSketchAngle(SketchTwoPi * i / n, 0))));
}

std::unique_ptr<Polygon2> ToPolygon(const std::vector<Point2> &points)
{
    auto p = std::make_unique<Polygon2>();
    for (const auto &pt : points)
        p->AddVertex(pt);
    if (p->GetCount() > 0)
        p->StepVertex(TRIANG2::Forward);  // the first point is current
    return p;
}

std::vector<Point2> ToPoints(Polygon2 &p)
{
    std::vector<Point2> out;
    TRIANG2::Vertex2 *v = p.GetFirst();
    for (int32_t i = 0; i < p.GetCount(); ++i, v = v->Next())
        out.push_back(v->GetPoint());
    return out;
}

struct TBox {
    float minX, maxX, minY, maxY;
};

// Whether the closed contours touch: `self` when one touches itself (neighbouring edges folding
// back, or any two other edges touching), else `mutual` when two touch each other. The tests are
// those of the polygon checks; only edges whose boxes meet are tried, swept along x.
void FindCrossings(const std::vector<std::unique_ptr<Polygon2>> &contours, bool &self, bool &mutual)
{
    struct TEdge {
        TRIANG2::Segment2 s;
        float minX, maxX, minY, maxY;
        int contour, index, count;
    };
    self = mutual = false;
    std::vector<TEdge> edges;
    for (size_t k = 0; k < contours.size(); ++k) {
        const std::vector<Point2> p = ToPoints(*contours[k]);
        const int n = int(p.size());
        if (n < 3) {
            self = true;
            return;
        }
        for (int i = 0; i < n; ++i) {
            const Point2 a = p[size_t(i)], b = p[size_t((i + 1) % n)], c = p[size_t((i + 2) % n)];
            if (TRIANG2::FoldsBack({a, b}, {b, c})) {
                self = true;
                return;
            }
            edges.push_back({{a, b}, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), int(k), i, n});
        }
    }
    // With edges sorted by their left end, one that ends left of the current edge's start cannot
    // meet any later edge and leaves the active list for good. The list points into `edges`, which
    // must not grow or be reordered from here on.
    std::sort(edges.begin(), edges.end(), [](const TEdge &e, const TEdge &f) { return e.minX < f.minX; });
    std::vector<const TEdge *> active;
    for (const TEdge &e : edges) {
        active.erase(std::remove_if(active.begin(), active.end(), [&](const TEdge *f) { return f->maxX < e.minX; }), active.end());
        for (const TEdge *f : active) {
            if (f->maxY < e.minY || e.maxY < f->minY)
                continue;
            const bool same = f->contour == e.contour;
            // Indices wrap round the contour: with four edges, 0 and 3 are neighbours because 3 ==
            // 4 - 1. Neighbours share a point, so the touch test below would be no use for them.
            const int apart = std::abs(f->index - e.index);
            if (same && (apart == 1 || apart == e.count - 1))
                continue;  // neighbours: the fold test above
            if (TRIANG2::SegmentsTouch(e.s, f->s)) {
                if (same) {
                    self = true;
                    return;
                }
                // The search goes on, because a contour touching itself may still follow and takes
                // precedence in the answer.
                mutual = true;
            }
        }
        active.push_back(&e);
    }
}

TBox BoxOf(const std::vector<Point2> &p)
{
    TBox b{p[0].x, p[0].x, p[0].y, p[0].y};
    for (const auto &q : p) {
        b.minX = std::min(b.minX, q.x);
        b.maxX = std::max(b.maxX, q.x);
        b.minY = std::min(b.minY, q.y);
        b.maxY = std::max(b.maxY, q.y);
    }
    return b;
}

// Drops points that do not turn the chain by more than a hundredth of its smaller extent.
std::vector<Point2> Thin(const std::vector<Point2> &p)
{
    const int n = int(p.size());
    if (n < 3)
        return p;
    const TBox box = BoxOf(p);
    const double tolerance = 0.01 * std::min(box.maxX - box.minX, box.maxY - box.minY);
    auto unit = [](const Point2 &a, const Point2 &b) {
        const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        return l == 0.0 ? TSketchVector() : TSketchVector(dx / l, dy / l);
    };
    auto corner = [&](int a, int b, int c) {
        const TSketchVector d1 = unit(p[size_t(a)], p[size_t(b)]), d2 = unit(p[size_t(b)], p[size_t(c)]);
        // The cross product of the unit directions is the sine of the turn, scaled here by the
        // distance from a to c. In a contour 1000 by 400 the tolerance is 4: with a and c 200
        // apart, a turn of 1 degree gives about 3.5 and counts as straight, while 2 degrees give
        // about 7 and count as a corner.
        const double turn = TRIANG2::Distance(p[size_t(a)], p[size_t(c)]) * (d1.y * d2.x - d1.x * d2.y);
        return std::fabs(turn) > tolerance;
    };
    int i = 0;
    for (int k = 0; k <= n - 3; ++k)
        if (corner(k, k + 1, k + 2)) {
            i = k;
            break;
        }
    int a = i, b = (i + 1) % n, j = (i + 2) % n;
    const int stop = j;
    std::vector<Point2> kept;
    // a and b hold the direction of the current run while j moves ahead, so a slow bend adds up
    // until it passes the tolerance. Then the point just before j is kept and the run restarts
    // from it. j goes once round the ring and stops where it began.
    do {
        if (corner(a, b, j)) {
            a = (j - 1 + n) % n;
            b = j;
            kept.push_back(p[size_t(a)]);
        }
        j = (j + 1) % n;
    } while (j != stop);
    // Fewer than three kept points would not make a contour, so the full list is used instead.
    return kept.size() < 3 ? p : kept;
}

} // namespace

// Follows only the chain that holds the start node: a loose end if there is one, otherwise the
// graph's current node. Other contours in the graph are not visited.
TSketchChain FlattenContour(const TSketchGraph &graph, const TSketchOptions &o)
{
    TSketchChain chain;
    if (graph.FNodes->Empty())
        return chain;
    bool refused = false;
    int ends = 0;
    TSketchNode *start = graph.FNodes->Cur();
    graph.FNodes->ForEach([&](TSketchNode *n) {
        if (n->GetNodeKind() == 0)
            refused = true;
        if (n->FJoinedCurves.Count == 1) {
            ++ends;
            start = n;
        }
    });
    if (refused || ends >= 3)
        return chain;
    chain.closed = start->GetNodeKind() == 6 || start->FJoinedCurves.Count != 1;
    if (start->GetNodeKind() == 6) {
        EllipsePoints(start, o, chain.points);
        return chain;
    }
    TSketchNode *node = start;
    TSketchCurve *curve = start->FJoinedCurves.Cur();
    // Each node is added with the inner points of the curve leaving it, so a closed chain stops
    // before repeating its start, while an open one adds its last node separately. The guard
    // bounds the walk by the number of curves, should it circle without meeting the start.
    for (int guard = 0; guard <= graph.FCurves->Count; ++guard) {
        chain.points.push_back(ToPoint(node->GetPoint()));
        SampleCurve(curve, node, o, chain.points);
        TSketchNode *next = curve->OtherNode(node);
        if (!next || next == start)
            break;
        if (next->FJoinedCurves.Count != 2) {
            chain.points.push_back(ToPoint(next->GetPoint()));
            break;
        }
        curve = next->OtherCurve(curve);
        node = next;
    }
    return chain;
}

std::vector<Point2> GetContourPoints(const TSketchGraph &graph, const TSketchOptions &options, bool &selfCrossing)
{
    TSketchChain chain = FlattenContour(graph, options);
    selfCrossing = false;
    if (chain.points.empty())
        return {};
    auto polygon = ToPolygon(chain.points);
    selfCrossing = TRIANG2::ContourSelfIntersects(*polygon);
    for (auto &p : chain.points)
        p = {p.x * 0.001f, p.y * 0.001f};
    return chain.points;
}

std::vector<Point2> GetFloorContour(const TSketchGraph &graph, const TSketchOptions &options, QString &message)
{
    // This pass only tells whether the chain is closed, which GetContourPoints does not report;
    // the points returned come from its own second pass. A chain without points gets the same
    // message as an open one.
    TSketchChain chain = FlattenContour(graph, options);
    if (chain.points.empty() || !chain.closed) {
        message = TranslateText("Один из контуров не замкнут");
        return {};
    }
    bool crossing = false;
    std::vector<Point2> points = GetContourPoints(graph, options, crossing);
    if (crossing) {
        message = TranslateText("Контуры должны быть без самопересечений");
        return {};
    }
    message.clear();
    return points;
}

// The first failed check sets the message. If only the triangulation fails, `outline.merged` is
// already filled, so callers must go by the result.
bool MakeOutline(const TSketchGraph &graph, const TSketchOptions &o, TSketchOutline &outline, QString &message)
{
    auto fail = [&](const char *text) {
        message = TranslateText(text);
        return false;
    };
    // Closed chains, one contour each, in the order found.
    std::vector<std::unique_ptr<Polygon2>> contours;
    std::unordered_set<const TSketchNode *> visited;
    auto seen = [&](const TSketchNode *n) { return visited.count(n) != 0; };
    bool open = false;
    graph.FNodes->ForEach([&](TSketchNode *t) {
        if (open || seen(t))
            return;
        std::vector<Point2> points;
        // Marking nodes as visited makes each contour be collected once, from whichever of its
        // nodes comes first. After a failure, `open` makes the remaining calls return at once.
        visited.insert(t);
        if (t->GetNodeKind() == 6) {
            EllipsePoints(t, o, points);
        } else {
            if (t->FJoinedCurves.Count != 2 || t->GetNodeKind() == 0) {
                open = true;
                return;
            }
            TSketchCurve *curve = t->FJoinedCurves.Cur();
            TSketchNode *v = t;
            for (int guard = 0;; ++guard) {
                TSketchNode *next = curve->OtherNode(v);
                if (!next || next->FJoinedCurves.Count != 2 || next->GetNodeKind() == 0 || guard > graph.FCurves->Count) {
                    open = true;
                    return;
                }
                visited.insert(next);
                // The walk begins with the node after t; t comes last, followed by the inner
                // points of the first curve. So each node and curve is added once: a triangle A,
                // B, C started at A gives B, C, A.
                points.push_back(ToPoint(next->GetPoint()));
                curve = next->OtherCurve(curve);
                SampleCurve(curve, next, o, points);
                v = next;
                if (next == t)
                    break;
            }
        }
        contours.push_back(ToPolygon(Thin(points)));
    });
    if (open || contours.empty())
        return fail("Один из контуров не замкнут");
    // All contours get one direction here, and the holes are reversed once the outer one is known,
    // so they run against it when joined.
    for (auto &c : contours)
        if (!TRIANG2::IsClockwise(*c))
            TRIANG2::ReverseContour(*c);
    bool selfCrossing = false, mutualCrossing = false;
    FindCrossings(contours, selfCrossing, mutualCrossing);
    if (selfCrossing)
        return fail("Контуры должны быть без самопересечений");
    size_t outer = 0;
    if (contours.size() > 1) {
        if (mutualCrossing)
            return fail("Контуры не должны пересекаться друг с другом");
        bool found = false, tooDeep = false;
        for (size_t i = 0; i < contours.size(); ++i) {
            size_t inside = 0;
            for (size_t j = 0; j < contours.size(); ++j) {
                // One point of contour j is enough, because contours touching each other were
                // refused above. An outline with two separate holes gives the counts 2, 0, 0; if
                // one hole held the other they would be 2, 1, 0, and the 1 means too deep.
                const Point2 p = contours[j]->GetPoint();
                if (j != i && TRIANG2::PointInContour(*contours[i], p.x, p.y))
                    ++inside;
            }
            if (inside == contours.size() - 1) {
                outer = i;
                found = true;
            } else if (inside > 0) {
                tooDeep = true;
            }
        }
        if (!found)
            return fail("Нет внешнего контура");
        if (tooDeep)
            return fail("Слишком много вложенных контуров");
    }
    auto merged = std::make_unique<Polygon2>();
    TRIANG2::CopyContour(*contours[outer], *merged);
    std::vector<Polygon2 *> holes;
    for (size_t i = 0; i < contours.size(); ++i)
        if (i != outer) {
            TRIANG2::ReverseContour(*contours[i]);
            holes.push_back(contours[i].get());
        }
    // The hole nearest to the merged contour is joined first, and distances are measured anew each
    // round because the contour has changed. bv and bw point into the old contour and the hole, so
    // `merged` may be replaced only after the bridge is built.
    while (!holes.empty()) {
        size_t best = 0;
        float bestDistance = 0.0f;
        TRIANG2::Vertex2 *bv = nullptr, *bw = nullptr;
        for (size_t i = 0; i < holes.size(); ++i) {
            TRIANG2::Vertex2 *v = nullptr, *w = nullptr;
            const float d = TRIANG2::NearestVertexPair(*merged, *holes[i], v, w);
            if (i == 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
                bv = v;
                bw = w;
            }
        }
        auto next = std::make_unique<Polygon2>();
        TRIANG2::BridgeContours(*merged, *holes[best], bv, bw, *next);
        next->StepVertex(TRIANG2::Forward);
        merged = std::move(next);
        holes.erase(holes.begin() + long(best));
    }
    outline.merged = ToPoints(*merged);
    Polygon2 work, triangles;
    TRIANG2::CopyContour(*merged, work);
    if (!TRIANG2::ClipEars(work, triangles))
        return fail("Ошибка триангуляции");
    triangles.StepVertex(TRIANG2::Forward);  // the first triangle's first corner
    outline.triangles = ToPoints(triangles);
    message.clear();
    return true;
}

// Each contour point gets six vertices, in blocks of s: bottom cap, top cap, then bottom and top
// of the sides twice, for the edge to the next point (2s, 3s) and the edge from the previous one
// (4s, 5s). A square with s = 4 and t = 2 gives 24 vertices, 12 faces and 6 groups. Fewer than
// three points give an empty mesh.
TExtrudedMesh BuildExtrudedMesh(const TSketchOutline &outline, double depth, const QString &faceMaterial,
                                const QString &sideMaterial)
{
    TExtrudedMesh mesh;
    const auto &c = outline.merged;
    const int s = int(c.size());
    const int t = int(outline.triangles.size() / 3);
    if (s < 3)
        return mesh;
    const float h = float(depth);
    mesh.vertices.resize(size_t(6 * s));
    mesh.faces.resize(size_t(2 * t + 2 * s));
    const TBox box = BoxOf(c);
    const float minX = box.minX, minY = box.minY;
    const float width = box.maxX - box.minX == 0.0f ? 0.00001f : box.maxX - box.minX;
    const float height = box.maxY - box.minY == 0.0f ? 0.00001f : box.maxY - box.minY;
    auto normalised = [](float x, float z) {
        const float l = std::hypot(x, z);
        return l == 0.0f ? std::pair<float, float>{0.0f, 0.0f} : std::pair<float, float>{x / l, z / l};
    };
    for (int j = 0; j < s; ++j) {
        const Point2 p = c[size_t(j)], prev = c[size_t((j - 1 + s) % s)], next = c[size_t((j + 1) % s)];
        const float u = (p.x - minX) / width, v = (p.y - minY) / height;
        mesh.vertices[size_t(j)] = {p.x, 0, p.y, u, v, 0, -1, 0};
        mesh.vertices[size_t(s + j)] = {p.x, h, p.y, u, v, 0, 1, 0};
        const float ex = next.x - p.x, ey = next.y - p.y, px = prev.x - p.x, py = prev.y - p.y;
        auto n = normalised(-ey, ex);
        auto m = normalised(py, -px);
        const auto ue = normalised(ex, ey), up = normalised(px, py);
        // Both normals are the same quarter turn of the walking direction, so they face the same
        // side. Where the directions to the two neighbours are more than about 109 degrees apart,
        // the normals are averaged for smooth shading: an octagon's 135-degree corner is smoothed,
        // a square's right angle keeps two normals.
        if (ue.first * up.first + ue.second * up.second < -0.3333f) {
            n = m = normalised(n.first + m.first, n.second + m.second);
        }
        mesh.vertices[size_t(2 * s + j)] = {p.x, 0, p.y, 0, 0, n.first, 0, n.second};
        mesh.vertices[size_t(3 * s + j)] = {p.x, h, p.y, 0, 0, n.first, 0, n.second};
        mesh.vertices[size_t(4 * s + j)] = {p.x, 0, p.y, 0, 0, m.first, 0, m.second};
        mesh.vertices[size_t(5 * s + j)] = {p.x, h, p.y, 0, 0, m.first, 0, m.second};
    }
    // Vertices by their exact coordinates (the first of equal ones) and the contour's edges
    // counted either way round: outline edges occur once, the cuts joining the holes twice.
    auto key = [](const Point2 &p) { return std::pair<float, float>{p.x, p.y}; };
    std::map<std::pair<float, float>, int> vertexOf;
    for (int j = s - 1; j >= 0; --j)
        vertexOf[key(c[size_t(j)])] = j;
    auto edgeKey = [&](const Point2 &a, const Point2 &b) {
        const auto ka = key(a), kb = key(b);
        return ka < kb ? std::pair{ka, kb} : std::pair{kb, ka};
    };
    std::map<std::pair<std::pair<float, float>, std::pair<float, float>>, int> edgeCount;
    for (int j = 0; j < s; ++j)
        ++edgeCount[edgeKey(c[size_t(j)], c[size_t((j + 1) % s)])];
    auto occurrences = [&](const Point2 &a, const Point2 &b) {
        const auto it = edgeCount.find(edgeKey(a, b));
        return it == edgeCount.end() ? 0 : it->second;
    };
    auto indexOf = [&](const Point2 &p) {
        const auto it = vertexOf.find(key(p));
        // Triangle corners must carry the contour's floats unchanged, because a point that is not
        // found falls back to vertex 0.
        return it == vertexOf.end() ? 0 : it->second;
    };
    for (int k = 0; k < t; ++k) {
        const Point2 a = outline.triangles[size_t(3 * k)], b = outline.triangles[size_t(3 * k + 1)],
                     d = outline.triangles[size_t(3 * k + 2)];
        TExtrudedMesh::Face bottom;
        bottom.v = {indexOf(a), indexOf(b), indexOf(d)};
        // Inner diagonals occur 0 times in the contour and cuts to holes twice, so testing for
        // exactly 1 leaves only outline edges visible.
        bottom.visible = {uint8_t(occurrences(a, b) == 1), uint8_t(occurrences(b, d) == 1), uint8_t(occurrences(d, a) == 1)};
        TExtrudedMesh::Face top = bottom;
        for (auto &i : top.v)
            i += s;
        const bool left = TRIANG2::IsLeftTurn(a, b, d);
        // Turning a, b, d into a, d, b makes the edges ad, db, ba, so flags 0 and 2 trade places
        // and 1 stays. Exactly one cap is swapped each time, which winds the two caps in opposite
        // ways.
        auto swap = [](TExtrudedMesh::Face &f) {
            std::swap(f.v[1], f.v[2]);
            std::swap(f.visible[0], f.visible[2]);
        };
        if (!left)
            swap(bottom);
        else
            swap(top);
        mesh.faces[size_t(k)] = bottom;
        mesh.faces[size_t(t + k)] = top;
    }
    for (int j = 0; j < s; ++j) {
        const int n1 = (j + 1) % s;
        const bool joining = occurrences(c[size_t(j)], c[size_t(n1)]) == 2;
        const uint8_t on = joining ? 0 : 1;
        // The two triangles of a side share a diagonal, whose flag is 0. Point j uses its normal
        // for the edge ahead and n1 its normal for the edge behind, so both belong to this edge.
        // With s = 4 and j = 3, n1 wraps to 0 and the faces are 11, 16, 20 and 20, 15, 11.
        mesh.faces[size_t(2 * t + j)] = {{2 * s + j, 4 * s + n1, 5 * s + n1}, {on, on, 0}};
        mesh.faces[size_t(2 * t + s + j)] = {{5 * s + n1, 3 * s + j, 2 * s + j}, {on, on, 0}};
        // No other side uses these four vertices, so the texture can restart on each side: v runs
        // along the edge and u up the depth, both from 0 to 1.
        mesh.vertices[size_t(2 * s + j)].u = 0, mesh.vertices[size_t(2 * s + j)].v = 0;
        mesh.vertices[size_t(4 * s + n1)].u = 0, mesh.vertices[size_t(4 * s + n1)].v = 1;
        mesh.vertices[size_t(5 * s + n1)].u = 1, mesh.vertices[size_t(5 * s + n1)].v = 1;
        mesh.vertices[size_t(3 * s + j)].u = 1, mesh.vertices[size_t(3 * s + j)].v = 0;
    }
    // Groups 0 and 1 are the bottom and top caps; each contour edge, cuts to holes included, has
    // its own group 2 + j.
    mesh.groups.resize(size_t(s + 2));
    mesh.groups[0].material = mesh.groups[1].material = faceMaterial;
    for (int k = 0; k < t; ++k) {
        mesh.groups[0].faces.push_back(k);
        mesh.groups[1].faces.push_back(t + k);
    }
    for (int j = 0; j < s; ++j) {
        mesh.groups[size_t(2 + j)].material = sideMaterial;
        mesh.groups[size_t(2 + j)].faces = {2 * t + j, 2 * t + s + j};
    }
    return mesh;
}
