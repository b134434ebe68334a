/*
 * Keeps a layer of nodes and curves that are linked both ways: a curve points to its end nodes,
 * and a node lists its joined curves. The deleting methods undo both directions before an object
 * goes, and the ownership flag decides whether it is destroyed or just taken off the list. The
 * nearest and farthest queries walk the lists and return -1.0 when there is nothing to measure.
 * MakeImage turns the pointers into record numbers, and CreateFromImage turns those back into new
 * linked objects.
 */
#include "sketcher/SketchGraph.h"

#include "sketcher/Sketch.h"
#include "sketcher/SketchCursor.h"

#include <algorithm>
#include <cmath>

TSketchGraph::TSketchGraph(TSketch *sketch, bool owner)
    : TSketchControl(sketch), FNodes(new TDRList<TSketchNode>), FCurves(new TDRList<TSketchCurve>), FOwner(owner)
{
}

TSketchGraph::~TSketchGraph()
{
    // Clear empties the two lists but keeps them allocated, so they are deleted separately
    // afterwards.
    Clear();
    delete FNodes;
    delete FCurves;
}

void TSketchGraph::Clear()
{
    if (FOwner) {
        // Curves first: a node's destructor only forgets its list.
        FCurves->Clear();
        FNodes->Clear();
    } else {
        FCurves->RemoveAll();
        FNodes->RemoveAll();
    }
}

// Clears first, so the swap hands the other graph two empty lists. The ownership flag is not
// swapped: the objects taken over are from now on destroyed or forgotten according to this graph's
// own flag.
void TSketchGraph::Assign(TSketchGraph &graph)
{
    Clear();
    std::swap(FNodes, graph.FNodes);
    std::swap(FCurves, graph.FCurves);
}

void TSketchGraph::AddGraph(TSketchGraph &graph)
{
    // Into an empty graph the walk order stays that of the other graph.
    const bool nodesEmpty = FNodes->Empty(), curvesEmpty = FCurves->Empty();
    // Objects are added here without the duplicate test that AddNode and AddCurve make, so the two
    // graphs are expected to share none.
    graph.FNodes->ForEach([this](TSketchNode *n) { FNodes->Add(n); });
    graph.FCurves->ForEach([this](TSketchCurve *c) { FCurves->Add(c); });
    if (nodesEmpty)
        FNodes->Next();
    if (curvesEmpty)
        FCurves->Next();
    // RemoveAll and not Clear, because the objects now belong to this graph and an owning source
    // would destroy them.
    graph.FNodes->RemoveAll();
    graph.FCurves->RemoveAll();
}

void TSketchGraph::AddNode(TSketchNode *node)
{
    if (!FNodes->Contains(node))
        FNodes->Add(node);
    if (FSketch)
        FSketch->Changed();
}

void TSketchGraph::AddCurve(TSketchCurve *curve)
{
    if (!FCurves->Contains(curve))
        FCurves->Add(curve);
    if (FSketch)
        FSketch->Changed();
}

void TSketchGraph::DeleteCurve(TSketchCurve *curve)
{
    // Find also makes the curve the current item, which the DeleteCur or RemoveCur further down
    // acts on.
    if (!FCurves->Find(curve))
        return;
    // The nodes let go of the curve before it is destroyed, or their lists would keep a dead
    // pointer. An end may be null, as for a point curve, which has only a start node.
    for (TSketchNode *end : {curve->FStartNode, curve->FEndNode})
        if (end && end->FJoinedCurves.Find(curve))
            end->FJoinedCurves.RemoveCur();
    if (FOwner)
        FCurves->DeleteCur();
    else
        FCurves->RemoveCur();
    if (FSketch)
        FSketch->Changed();
}

void TSketchGraph::DeleteNode(TSketchNode *node)
{
    if (!FNodes->Contains(node))
        return;
    // The cursor holds plain pointers to nodes, so its marks are reset while the node still
    // exists.
    if (FSketch && FSketch->Cursor())
        FSketch->Cursor()->ResetMarks();
    while (node->FJoinedCurves.Count > 0) {
        TSketchCurve *c = node->FJoinedCurves.Cur();
        // DeleteCurve returns early for a curve that is not in this graph and leaves the joined
        // count as it was. The link is then removed by hand; without that the loop would meet the
        // same curve again and never end.
        const int before = node->FJoinedCurves.Count;
        DeleteCurve(c);
        if (node->FJoinedCurves.Count == before)
            node->FJoinedCurves.RemoveCur();  // a curve of another layer
    }
    // Looked up again because the removal works on the current item, and the test at the top asked
    // only for membership.
    if (FNodes->Find(node)) {
        if (FOwner)
            FNodes->DeleteCur();
        else
            FNodes->RemoveCur();
    }
    if (FSketch)
        FSketch->Changed();
}

// Searches by the number that MakeImage and CreateFromImage write, so an index is meaningful only
// while the lists have not changed since. The walk uses the list's own position, and a hit leaves
// the list standing on the node found, which changes where later walks start.
TSketchNode *TSketchGraph::NodeByIndex(int index) const
{
    for (int i = 0; i < FNodes->Count; ++i, FNodes->Next())
        if (FNodes->Cur()->FNumber == index)
            return FNodes->Cur();
    return nullptr;
}

TSketchCurve *TSketchGraph::CurveByIndex(int index) const
{
    for (int i = 0; i < FCurves->Count; ++i, FCurves->Next())
        if (FCurves->Cur()->FNumber == index)
            return FCurves->Cur();
    return nullptr;
}

// With no nodes, `node` is left untouched, unlike in NearestCurve, which sets its result to null
// first. Of equally near nodes the last one walked wins: distances 5, 3, 3 give the third node.
double TSketchGraph::NearestNode(const TSketchVector &p, TSketchNode *&node) const
{
    if (FNodes->Empty())
        return -1.0;
    double best = 0.0;
    bool first = true;
    FNodes->ForEach([&](TSketchNode *n) {
        const double d = n->DistanceTo(p);
        if (first || d <= best) {
            best = d;
            node = n;
            first = false;
        }
    });
    return best;
}

double TSketchGraph::NearestCurve(const TSketchVector &p, TSketchCurve *&curve) const
{
    curve = nullptr;
    if (FCurves->Empty())
        return -1.0;
    double best = -1.0;
    FCurves->ForEach([&](TSketchCurve *c) {
        bool inside = false;
        const double d = c->GetData()->DistanceToCurve(p, c->DrawingDivision(), nullptr, &inside);
        // A curve counts only when the query both sets `inside` and gives a real distance. A
        // negative `best` means that none has been accepted yet, so the first valid curve is taken
        // whatever its distance.
        if (inside && d != -1.0 && (best < 0 || d <= best)) {
            best = d;
            curve = c;
        }
    });
    return curve ? best : -1.0;
}

namespace {

// A box holding the curve and every sampled polyline of it.
struct TCurveBox {
    TSketchCurve *curve;
    double minX, minY, maxX, maxY;
};

TCurveBox BoxOf(TSketchCurve *c)
{
    // A Bezier curve stays within the hull of its four control points, so their box surely holds
    // it, though it can be larger. Control points (0,0), (0,10), (10,10), (10,0) give a box up to
    // y = 10 while the curve reaches only 7.5. A loose box costs extra sampling but loses no
    // crossing.
    if (c->GetKind() == 1) {
        const auto &d = static_cast<TSketchBezierCurve *>(c)->Data();
        const TSketchVector p[4] = {d.StartPoint(), d.ControlPoint1(), d.ControlPoint2(), d.EndPoint()};
        TCurveBox b{c, p[0].x, p[0].y, p[0].x, p[0].y};
        for (const auto &q : p) {
            b.minX = std::min(b.minX, q.x);
            b.maxX = std::max(b.maxX, q.x);
            b.minY = std::min(b.minY, q.y);
            b.maxY = std::max(b.maxY, q.y);
        }
        return b;
    }
    const TCurveData *d = c->GetData();
    return {c, d->GetMinXPoint().x, d->GetMinYPoint().y, d->GetMaxXPoint().x, d->GetMaxYPoint().y};
}

} // namespace

double TSketchGraph::NearestIntersection(const TSketchVector &p, TSketchVector &point) const
{
    // Pairs whose boxes do not meet, or meet farther from p than the best crossing so far,
    // cannot give a nearer crossing and are not sampled.
    std::vector<TCurveBox> boxes;
    boxes.reserve(size_t(FCurves->Count));
    FCurves->ForEach([&](TSketchCurve *c) {
        if (c->GetKind() != 0)
            boxes.push_back(BoxOf(c));
    });
    double best = 4294967295.0;
    bool found = false;
    for (const TCurveBox &a : boxes)
        for (const TCurveBox &b : boxes) {
            // Compared by address, so a curve is not paired with itself; each other pair comes up
            // in both orders.
            if (&a == &b)
                continue;
            const double minX = std::max(a.minX, b.minX), maxX = std::min(a.maxX, b.maxX);
            const double minY = std::max(a.minY, b.minY), maxY = std::min(a.maxY, b.maxY);
            // The small tolerance keeps boxes that just touch, and flat boxes such as that of a
            // horizontal line, from being lost to rounding.
            if (minX > maxX + 1e-9 || minY > maxY + 1e-9)
                continue;
            // Distance from p to the rectangle both boxes share, which no crossing of the pair can
            // beat. With x from 2 to 5, y from 1 to 3 and p at (0,2), dx is 2 and dy is 0, so the
            // pair is skipped once a crossing at 1.5 is known.
            const double dx = std::max({minX - p.x, 0.0, p.x - maxX}), dy = std::max({minY - p.y, 0.0, p.y - maxY});
            if (std::hypot(dx, dy) >= best + 1e-9)
                continue;
            TSketchVector x;
            const double d = a.curve->GetData()->NearestIntersection(b.curve->GetData(), a.curve->DrawingDivision(),
                                                                     b.curve->DrawingDivision(), p, &x);
            if (d != -1.0 && d < best) {
                best = d;
                point = x;
                found = true;
            }
        }
    return found ? best : -1.0;
}

double TSketchGraph::NearestMiddle(const TSketchVector &p, TSketchVector &point) const
{
    if (FCurves->Empty())
        return -1.0;
    double best = 0.0;
    bool first = true;
    FCurves->ForEach([&](TSketchCurve *c) {
        if (c->GetKind() == 0)
            return;  // a point curve has no middle of its own
        TSketchVector m;
        const double d = c->GetData()->DistanceToMiddle(p, &m);
        // The strict comparison keeps the first of equally near middles, while the node and curve
        // queries keep the last.
        if (first || d < best) {
            best = d;
            point = m;
            first = false;
        }
    });
    // Still `first` here means that the graph held point curves only, which counts as nothing
    // found.
    return first ? -1.0 : best;
}

double TSketchGraph::NearestNodeByX(double x, TSketchNode *&node) const
{
    return NearestNodeAlong(false, x, node);
}

double TSketchGraph::NearestNodeByY(double y, TSketchNode *&node) const
{
    return NearestNodeAlong(true, y, node);
}

double TSketchGraph::NearestNodeAlong(bool alongY, double value, TSketchNode *&node) const
{
    if (FNodes->Empty())
        return -1.0;
    double best = 0.0;
    bool first = true;
    FNodes->ForEach([&](TSketchNode *n) {
        // Only one coordinate counts: for value 10, nodes at 7 and 12 differ by 3 and 2, so the
        // second is chosen however far away it lies on the other axis.
        const double d = std::fabs((alongY ? n->GetPoint().y : n->GetPoint().x) - value);
        if (first || d <= best) {
            best = d;
            node = n;
            first = false;
        }
    });
    return best;
}

double TSketchGraph::MaxDistance(const TSketchVector &p) const
{
    if (FNodes->Empty() && FCurves->Empty())
        return -1.0;
    double best = 0.0;
    FNodes->ForEach([&](TSketchNode *n) { best = std::max(best, n->DistanceTo(p)); });
    FCurves->ForEach([&](TSketchCurve *c) {
        // Point curves are left out, so a graph holding nothing else gives 0.0, not -1.0.
        if (c->GetKind() != 0)
            best = std::max(best, c->GetData()->MaxDistanceToCurve(p, c->DrawingDivision()));
    });
    return best;
}

bool TSketchGraph::SamePixel(const TSketchVector &a, const TSketchVector &b) const
{
    // Points are equal when they round to the same pixel, so the answer changes with the zoom. The
    // graph must have a sketch here.
    return FSketch->ToScreen(a) == FSketch->ToScreen(b);
}

// Adds the lengths of the chain running through c0 in both directions. In an open chain of 3, 4
// and 5 with c0 the middle one, one walk adds 3 and the other 5, giving 12. In a closed triangle
// of the same lengths the first walk already reaches the curve at the other end of c0, and the
// second is skipped.
double TSketchGraph::ContourLength(TSketchCurve *c0) const
{
    double total = c0->GetLength();
    // Walks the chain from `first`, entered through `via`; stops at c0 or at `stop` (closed).
    auto walk = [&](TSketchCurve *first, TSketchNode *via, TSketchCurve *stop, bool &metStop) {
        TSketchCurve *cur = first;
        total += cur->GetLength();
        TSketchNode *at = cur->OtherNode(via);
        // The guard ends the walk even if the links run in a ring that never comes back to c0 or
        // `stop`.
        for (int guard = 0; at && guard <= FCurves->Count; ++guard) {
            // One joined curve means an open end, and three or more a branch; the chain stops at
            // either.
            if (at->FJoinedCurves.Count != 2)
                return;
            TSketchCurve *next = at->OtherCurve(cur);
            if (!next || next == c0)
                return;
            cur = next;
            total += cur->GetLength();
            if (next == stop) {
                metStop = true;
                return;
            }
            at = cur->OtherNode(at);
        }
    };
    TSketchCurve *a = nullptr, *b = nullptr;
    TSketchNode *viaA = nullptr, *viaB = nullptr;
    // When both ends of c0 lead to the same curve, as in a loop of two curves, `b` stays null and
    // that curve is added just once.
    for (TSketchNode *end : {c0->FStartNode, c0->FEndNode}) {
        if (!end || end->FJoinedCurves.Count != 2)
            continue;
        TSketchCurve *other = end->OtherCurve(c0);
        if (other && !a) {
            a = other;
            viaA = end;
        } else if (other && other != a && !b) {
            b = other;
            viaB = end;
        }
    }
    bool metB = false;
    if (a)
        walk(a, viaA, b, metB);
    if (b && !metB) {
        bool unused = false;
        walk(b, viaB, nullptr, unused);
    }
    return total;
}

bool TSketchGraph::FindJoinableNode(const TSketchVector &p, TSketchNode *&node, bool &unique) const
{
    int found = 0;
    FNodes->ForEach([&](TSketchNode *n) {
        // When several nodes match, the last one walked is returned and `unique` is false; with no
        // match `node` is left as it was.
        if (SamePixel(n->GetPoint(), p) && n->CanAccept(1)) {
            node = n;
            ++found;
        }
    });
    unique = found == 1;
    return found > 0;
}

bool TSketchGraph::FindJoinTarget(TSketchNode *node, const TSketchVector &p, TSketchNode *&target, bool &unique) const
{
    unique = false;
    if (node->GetNodeKind() == 6)
        return false;
    int found = 0;
    const int kind = node->GetNodeKind();
    FNodes->ForEach([&](TSketchNode *n) {
        // The node itself is left out, since it may already lie on the pixel of p and would match
        // itself.
        if (n != node && SamePixel(n->GetPoint(), p) && n->CanAccept(kind)) {
            target = n;
            ++found;
        }
    });
    unique = found == 1;
    return found > 0;
}

std::unique_ptr<TSketchArray> TSketchGraph::MakeImage() const
{
    // The order of the passes matters: nodes are numbered first so that curves can store their
    // ends as indices, and curves next so that the nodes' lists can store curve numbers. Numbering
    // overwrites FNumber in the live objects, even though the method is const.
    auto array = std::make_unique<TSketchArray>(FSketch);
    array->FNodes.resize(size_t(FNodes->Count));
    array->FCurves.resize(size_t(FCurves->Count));
    int i = 0;
    FNodes->ForEach([&](TSketchNode *n) {
        array->FNodes[size_t(i)].X = n->GetPoint().x;
        array->FNodes[size_t(i)].Y = n->GetPoint().y;
        n->FNumber = i++;
    });
    i = 0;
    FCurves->ForEach([&](TSketchCurve *c) {
        TCurvesData &r = array->FCurves[size_t(i)];
        r.Kind = uint8_t(c->GetKind());
        switch (c->GetKind()) {
        case 1: r.Bezier = static_cast<TSketchBezierCurve *>(c)->Data(); break;
        case 2: r.Arc = static_cast<TSketchArc *>(c)->Data(); break;
        case 3: r.Ellipse = static_cast<TSketchEllipse *>(c)->Data(); break;
        default: r.Point = static_cast<TSketchPointCurve *>(c)->Data(); break;
        }
        // The node of a point curve is not stored in its record; CreateFromImage finds it again
        // through the node that lists the curve.
        if (c->GetKind() != 0) {
            r.StartNode = c->FStartNode ? c->FStartNode->FNumber : -1;
            r.EndNode = c->FEndNode ? c->FEndNode->FNumber : -1;
        }
        c->FNumber = i++;
    });
    // Relies on this walk visiting the nodes in the same order as the first one, so that each list
    // lands in its own node's record.
    i = 0;
    FNodes->ForEach([&](TSketchNode *n) {
        auto &list = array->FNodes[size_t(i++)].Curves;
        n->FJoinedCurves.ForEach([&](TSketchCurve *c) { list.push_back(c ? c->FNumber : 0); });
    });
    return array;
}

std::unique_ptr<TSketchGraph> TSketchGraph::CreateFromImage(const TSketchArray &array)
{
    // Built in three passes: nodes, then curves that need the nodes, then the joined lists that
    // need both.
    auto graph = std::make_unique<TSketchGraph>(array.FSketch, true);
    std::vector<TSketchNode *> nodes;
    // Indexed by record number, with null for records that make no curve, so the indices in the
    // nodes' lists still fit.
    std::vector<TSketchCurve *> curves(array.FCurves.size(), nullptr);
    for (size_t i = 0; i < array.FNodes.size(); ++i) {
        auto *n = new TSketchNode(array.FSketch, {array.FNodes[i].X, array.FNodes[i].Y});
        n->FNumber = int(i);
        graph->FNodes->Add(n);
        nodes.push_back(n);
    }
    graph->FNodes->Next();  // walks start at record 0
    // An index out of range, such as the -1 written for a missing end, becomes null.
    auto nodeAt = [&](int32_t i) { return i >= 0 && size_t(i) < nodes.size() ? nodes[size_t(i)] : nullptr; };
    // The node a point curve belongs to: the first node listing it.
    auto listingNode = [&](int32_t ci) -> int32_t {
        for (size_t i = 0; i < array.FNodes.size(); ++i)
            for (int32_t x : array.FNodes[i].Curves)
                if (x == ci)
                    return int32_t(i);
        return -1;
    };
    for (size_t i = 0; i < array.FCurves.size(); ++i) {
        const TCurvesData &r = array.FCurves[i];
        TSketchCurve *c = nullptr;
        // A record that lacks its shape data or a needed end node makes no curve. An ellipse needs
        // only its start node.
        if (r.Kind == 1 && r.Bezier && nodeAt(r.StartNode) && nodeAt(r.EndNode))
            c = new TSketchBezierCurve(array.FSketch, nodeAt(r.StartNode), nodeAt(r.EndNode), *r.Bezier);
        else if (r.Kind == 2 && r.Arc && nodeAt(r.StartNode) && nodeAt(r.EndNode))
            c = new TSketchArc(array.FSketch, nodeAt(r.StartNode), nodeAt(r.EndNode), *r.Arc);
        else if (r.Kind == 3 && r.Ellipse && nodeAt(r.StartNode))
            c = new TSketchEllipse(array.FSketch, nodeAt(r.StartNode), *r.Ellipse);
        else if (r.Kind != 1 && r.Kind != 2 && r.Kind != 3) {
            // A point curve that no node lists has no place to belong to and is dropped.
            const int32_t owner = listingNode(int32_t(i));
            if (owner >= 0) {
                // Without stored point data the curve takes the position of its node.
                const TSketchVector at = r.Point ? r.Point->Point() : nodes[size_t(owner)]->GetPoint();
                c = new TSketchPointCurve(array.FSketch, TPointCurveData(at, at));
                c->FStartNode = nodes[size_t(owner)];
            }
        }
        if (!c)
            continue;
        // The record number is kept even when earlier records were dropped: if record 1 of three
        // makes no curve, the others are still 0 and 2.
        c->FNumber = int(i);
        graph->FCurves->Add(c);
        curves[i] = c;
    }
    graph->FCurves->Next();
    for (size_t i = 0; i < array.FNodes.size(); ++i)
        for (int32_t ci : array.FNodes[i].Curves) {
            TSketchCurve *c = ci >= 0 && size_t(ci) < curves.size() ? curves[size_t(ci)] : nullptr;
            // A listed curve is linked only if it really starts or ends at this node, and only
            // once. That also drops the 0 that MakeImage writes for an empty list entry, unless
            // curve 0 does end here.
            if (c && (c->FStartNode == nodes[i] || c->FEndNode == nodes[i]) && !nodes[i]->FJoinedCurves.Contains(c))
                nodes[i]->FJoinedCurves.Add(c);
        }
    for (TSketchNode *n : nodes)
        n->FJoinedCurves.Next();  // each list walks in its record's order
    return graph;
}
