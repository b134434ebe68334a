// The node and curve commands of the pop-up menus: which nodes on one pixel they act on, and the
// edits of the main graph (join, break, smooth, conversions between segments, curves and arcs,
// splitting a curve at a new node).
#include "sketcher/Sketch.h"
#include "sketcher/SketchGraph.h"

#include <cmath>

namespace {

// The kind test comes first because only kind 1 may be cast to TSketchBezierCurve; an arc or
// ellipse is answered with false.
bool IsStraight(const TSketchCurve *c)
{
    return c->GetKind() == 1 && static_cast<const TSketchBezierCurve *>(c)->Data().IsStraight();
}

// Tangent angle of a Bezier curve at one of its end nodes, and setting it (the handle turns
// about the end, keeping its length).
double TangentAt(const TSketchBezierCurve *c, const TSketchNode *node)
{
    // A node that is not the curve's start is taken for its end without a check, so the caller
    // must pass one of the curve's own two nodes.
    return (c->IsStartNode(node) ? c->Data().GetStartTangentAngle() : c->Data().GetEndTangentAngle()).Value();
}

void SetTangentAt(TSketchBezierCurve *c, const TSketchNode *node, double angle)
{
    if (c->IsStartNode(node))
        c->Data().SetStartTangentAngle(TSketchAngle(angle, 1));
    else
        c->Data().SetEndTangentAngle(TSketchAngle(angle, 1));
}

} // namespace

// Common search behind the Can... queries: counts the nodes on the point's pixel that satisfy
// pass. The result says whether there was any match, unique whether there was exactly one. With
// several matches node holds the last in list order; without a match node is not written at all.
template <class Predicate>
bool TSketchGraph::SingleNodeAt(const TSketchVector &point, TSketchNode *&node, bool &unique, Predicate pass) const
{
    int found = 0;
    FNodes->ForEach([&](TSketchNode *n) {
        if (SamePixel(n->GetPoint(), point) && pass(n)) {
            node = n;
            ++found;
        }
    });
    unique = found == 1;
    return found > 0;
}

// Looks for two nodes on the pixel that can become one. The first pass only counts candidates by
// their number of curves, the second picks the pair. first is the node that stays and second the
// one that gives up its curves, in the order JoinNodes takes them. Nodes of kind 6 take no part.
bool TSketchGraph::CanJoin(const TSketchVector &point, TSketchNode *&first, TSketchNode *&second, bool &unique) const
{
    first = second = nullptr;
    unique = false;
    int z = 0, o = 0, t = 0;
    auto atPoint = [&](const TSketchNode *n) { return n->GetNodeKind() != 6 && SamePixel(n->GetPoint(), point); };
    FNodes->ForEach([&](TSketchNode *n) {
        if (!atPoint(n))
            return;
        // z counts free nodes, o loose ends with one curve, t nodes with more curves.
        switch (TSketchNode::GetCurveCount(n->GetNodeKind())) {
        case 0: ++z; break;
        case 1: ++o; break;
        default: ++t; break;
        }
    });
    // a is 0 when no pair exists, 1 when there is one possible pair and 2 when the choice is open.
    // Two loose ends (z=0, o=2) give 1, and so does a free node with one other node (z=1, o=1,
    // t=0). A free node with two others (z=1, o=1, t=1) gives 2.
    int a = 2;
    if ((z == 0 && o <= 1) || (z == 1 && o + t == 0))
        a = 0;
    else if ((z == 0 && o == 2) || (z == 1 && o + t == 1) || (z == 2 && o + t == 0))
        a = 1;
    if (a == 0)
        return false;
    // A free node stays and takes the other's curves; of two loose ends the first met stays.
    const int c = z > 0 ? 0 : 1;
    // c is the curve count wanted of the staying node. A node that does not fit as first may still
    // become second, even when it is met earlier: with z=1 and o=1 the loose end can be taken as
    // second before the free node turns up as first.
    FNodes->ForEach([&](TSketchNode *n) {
        if (!atPoint(n) || (first && second))
            return;
        if (!first && TSketchNode::GetCurveCount(n->GetNodeKind()) == c)
            first = n;
        else if (!second && n->CanAccept(c))
            second = n;
    });
    // The pair is returned in the ambiguous case too, with unique false, so that a caller can tell
    // "several ways" from "no way".
    unique = a == 1 && first && second;
    return first && second;
}

bool TSketchGraph::CanBreak(const TSketchVector &point, TSketchNode *&node, bool &unique) const
{
    return SingleNodeAt(point, node, unique, [](TSketchNode *n) { return n->CanBreak(); });
}

bool TSketchGraph::CanMakeBezier(const TSketchVector &point, TSketchNode *&node, bool &unique) const
{
    return SingleNodeAt(point, node, unique, [](TSketchNode *n) { return n->HasBezierCurve(); });
}

bool TSketchGraph::CanSmooth(const TSketchVector &point, TSketchNode *&node, bool &unique) const
{
    return SingleNodeAt(point, node, unique, [](TSketchNode *n) { return n->CanSmooth(); });
}

bool TSketchGraph::CanChamfer(const TSketchVector &point, TSketchNode *&node, bool &unique) const
{
    return SingleNodeAt(point, node, unique, [](TSketchNode *n) { return n->CanChamfer(); });
}

// Each node passes here, so unique means that the pixel holds a single node of whatever kind.
bool TSketchGraph::NodesAt(const TSketchVector &point, bool &unique) const
{
    TSketchNode *unused = nullptr;
    return SingleNodeAt(point, unused, unique, [](TSketchNode *) { return true; });
}

// For kind 1 this and CanMakeBezierCurve exclude each other: a bent curve can become a segment, a
// straight one a curve. An arc can become either, an ellipse only Bezier curves, and null gives
// false in both.
bool TSketchGraph::CanMakeSegment(const TSketchCurve *curve)
{
    return curve && ((curve->GetKind() == 1 && !IsStraight(curve)) || curve->GetKind() == 2);
}

bool TSketchGraph::CanMakeBezierCurve(const TSketchCurve *curve)
{
    return curve && (IsStraight(curve) || curve->GetKind() == 2 || curve->GetKind() == 3);
}

// Moves the curves of node over to target one by one, fitting their ends to target's point, then
// deletes node. Nothing happens unless both are different nodes of this graph. The undo step is
// left to the caller.
void TSketchGraph::JoinNodes(TSketchNode *target, TSketchNode *node)
{
    if (!target || !node || target == node || !FNodes->Contains(target) || !FNodes->Contains(node))
        return;
    // Each turn takes the current curve off the list, which is what ends the loop; node holds no
    // curve by the time DeleteNode gets it.
    while (node->FJoinedCurves.Count > 0) {
        TSketchCurve *c = node->FJoinedCurves.Cur();
        node->FJoinedCurves.RemoveCur();
        if (c->GetKind() == 1) {
            // A straight segment stays straight: the data recomputes its control points.
            auto &data = static_cast<TSketchBezierCurve *>(c)->Data();
            if (c->FStartNode == node) {
                c->FStartNode = target;
                data.SetStartPoint(target->GetPoint());
            } else {
                c->FEndNode = target;
                data.SetEndPoint(target->GetPoint());
            }
        } else if (c->GetKind() == 2) {
            auto *arc = static_cast<TSketchArc *>(c);
            // Asked before the end pointers change, since afterwards node is no longer an end of
            // the arc.
            const bool first = arc->IsFirstNode(node);
            if (c->FStartNode == node)
                c->FStartNode = target;
            else
                c->FEndNode = target;
            // Only an arc still given by its chord follows; a full arc keeps its geometry.
            if (arc->Data().IsEndPointMode())
                first ? arc->Data().SetStartPoint(target->GetPoint()) : arc->Data().SetEndPoint(target->GetPoint());
        } else if (c->FStartNode == node) {
            // Curves of other kinds are attached by their start node alone, and only that pointer
            // is moved.
            c->FStartNode = target;
        }
        target->FJoinedCurves.Add(c);
    }
    DeleteNode(node);
}

// Takes the current curve off node and hangs it on a new node at the same point; the other curves
// stay where they were. Geometry is untouched because both nodes share one position. Breaking a
// node of two curves leaves two loose ends on one pixel, which is the z=0, o=2 case that CanJoin
// can undo. Returns null for a node without curves.
TSketchNode *TSketchGraph::BreakNode(TSketchNode *node)
{
    if (!node || !FNodes->Contains(node) || node->FJoinedCurves.Count == 0)
        return nullptr;
    auto *split = new TSketchNode(FSketch, node->GetPoint());
    TSketchCurve *c = node->FJoinedCurves.Cur();
    node->FJoinedCurves.RemoveCur();
    split->FJoinedCurves.Add(c);
    if (c->FStartNode == node)
        c->FStartNode = split;
    else
        c->FEndNode = split;
    AddNode(split);
    return split;
}

// Makes the two curves at node run into each other without a corner, which means tangent angles
// half a turn apart. A straight segment or an arc keeps its direction and the Bezier curve beside
// it adapts. Returns false, with nothing changed, when the node does not allow it.
bool TSketchGraph::SmoothNode(TSketchNode *node)
{
    if (!node || !FNodes->Contains(node) || !node->CanSmooth())
        return false;
    // Kind 3 joins two Bezier curves; the other kind that gets here joins a Bezier curve and an
    // arc.
    if (node->GetNodeKind() == 3) {
        auto *a = static_cast<TSketchBezierCurve *>(node->FJoinedCurves.Cur());
        auto *b = static_cast<TSketchBezierCurve *>(node->OtherCurve(a));
        const double t1 = TangentAt(a, node), t2 = TangentAt(b, node);
        if (a->Data().IsStraight()) {
            SetTangentAt(b, node, t1 + SketchPi);
        } else if (b->Data().IsStraight()) {
            SetTangentAt(a, node, t2 + SketchPi);
        } else {
            // Both handles turn by the same amount in opposite senses, at most a quarter turn.
            double h = std::remainder(t2 - t1 + SketchPi, SketchTwoPi) / 2.0;
            // remainder leaves h between minus and plus a quarter turn, so this applies only at
            // the limit, where both tangents coincide; the handles then turn the other way round
            // to the same line.
            if (std::fabs(h) >= SketchPi / 2.0)
                h += h > 0 ? -SketchPi : SketchPi;
            // With t1 = 0 and t2 = π/2 the remainder of 3π/2 is -π/2 and h is -π/4: the tangents
            // become -π/4 and 3π/4, half a turn apart. With t2 = π h is 0 and nothing turns.
            SetTangentAt(a, node, t1 + h);
            SetTangentAt(b, node, t2 - h);
        }
    } else {
        // CanSmooth left the Bezier curve current; the arc is the other one.
        auto *a = static_cast<TSketchBezierCurve *>(node->FJoinedCurves.Cur());
        auto *arc = static_cast<TSketchArc *>(node->OtherCurve(a));
        const double ta = (arc->IsFirstNode(node) ? arc->Data().GetStartDirection() : arc->Data().GetEndDirection()).Value();
        SetTangentAt(a, node, ta + SketchPi);
    }
    if (FSketch)
        FSketch->Changed();
    return true;
}

// A Bezier curve is straightened in place and stays the same object. An arc is replaced by a new
// segment between the same nodes, so the caller must not use its pointer afterwards.
void TSketchGraph::CurveToSegment(TSketchCurve *curve)
{
    if (!curve || !FCurves->Contains(curve))
        return;
    if (curve->GetKind() == 1) {
        static_cast<TSketchBezierCurve *>(curve)->Data().MakeStraight();
    } else if (curve->GetKind() == 2) {
        // The end nodes are read before the arc is deleted; the new segment is then attached to
        // both of them.
        TSketchNode *start = curve->FStartNode, *end = curve->FEndNode;
        DeleteCurve(curve);
        auto *segment = new TSketchBezierCurve(FSketch, start, end, TBezierCurveData(start->GetPoint(), end->GetPoint()));
        start->FJoinedCurves.Add(segment);
        end->FJoinedCurves.Add(segment);
        AddCurve(segment);
    }
    if (FSketch)
        FSketch->Changed();
}

// A straight segment is only released from being straight. An arc becomes a chain of up to four
// pieces between its old end nodes, an ellipse a closed ring of four pieces on four new nodes.
void TSketchGraph::CurveToBezier(TSketchCurve *curve)
{
    if (!curve || !FCurves->Contains(curve))
        return;
    auto link = [this](TSketchNode *from, TSketchNode *to, const TBezierCurveData &data) {
        auto *piece = new TSketchBezierCurve(FSketch, from, to, data);
        piece->Data().StoreGeometry();
        from->FJoinedCurves.Add(piece);
        to->FJoinedCurves.Add(piece);
        AddCurve(piece);
    };
    const TBezierCurveData blank(SketchZeroVector, SketchZeroVector);
    if (IsStraight(curve)) {
        static_cast<TSketchBezierCurve *>(curve)->Data().ClearStraight();
    } else if (curve->GetKind() == 2) {
        auto *arc = static_cast<TSketchArc *>(curve);
        TBezierCurveData pieces[4] = {blank, blank, blank, blank};
        int count = 0;
        arc->Data().ToBezierCurves(&pieces[0], &pieces[1], &pieces[2], &pieces[3], count);
        // The pieces run from the arc data's start, which is the end node of a reversed arc.
        TSketchNode *from = arc->Data().IsReversed() ? arc->FEndNode : arc->FStartNode;
        TSketchNode *last = arc->Data().IsReversed() ? arc->FStartNode : arc->FEndNode;
        DeleteCurve(arc);
        // Each piece but the last ends at a new node, the last at the arc's far node. With count
        // 3, two nodes are added and the third piece closes onto last.
        for (int i = 0; i < count; ++i) {
            TSketchNode *to = last;
            if (i + 1 < count) {
                to = new TSketchNode(FSketch, pieces[i].EndPoint());
                AddNode(to);
            }
            TBezierCurveData piece = pieces[i];
            // The pieces meet the nodes exactly.
            piece.SetControlPoints(from->GetPoint(), piece.ControlPoint1(), piece.ControlPoint2(), to->GetPoint());
            link(from, to, piece);
            from = to;
        }
    } else if (curve->GetKind() == 3) {
        auto *ellipse = static_cast<TSketchEllipse *>(curve);
        TBezierCurveData pieces[4] = {blank, blank, blank, blank};
        ellipse->Data().ToBezierCurves(&pieces[0], &pieces[1], &pieces[2], &pieces[3]);
        // The pieces were copied out above, so the ellipse is not needed once its node goes.
        DeleteNode(ellipse->FStartNode);
        TSketchNode *nodes[4];
        // The nodes are all made before the linking because the last piece leads back to the first
        // node.
        for (int i = 0; i < 4; ++i) {
            nodes[i] = new TSketchNode(FSketch, pieces[i].StartPoint());
            AddNode(nodes[i]);
        }
        for (int i = 0; i < 4; ++i) {
            TBezierCurveData piece = pieces[i];
            // The index wraps: piece 3 runs from nodes[3] to nodes[0].
            piece.SetControlPoints(nodes[i]->GetPoint(), piece.ControlPoint1(), piece.ControlPoint2(), nodes[(i + 1) % 4]->GetPoint());
            link(nodes[i], nodes[(i + 1) % 4], piece);
        }
    }
    if (FSketch)
        FSketch->Changed();
}

// Replaces curve by two that meet in a new node at parameter t, and returns that node. The range
// test is written so that 0, 1 and NaN are all refused with null. Neither an undo step nor a
// change notice is made here.
TSketchNode *TSketchGraph::SplitCurve(TSketchBezierCurve *curve, double t)
{
    if (!curve || !FCurves->Contains(curve) || !(t > 0.0 && t < 1.0))
        return nullptr;
    const TBezierCurveData blank(SketchZeroVector, SketchZeroVector);
    TBezierCurveData first = blank, second = blank;
    curve->Data().Split(t, &first, &second);
    TSketchNode *start = curve->FStartNode, *end = curve->FEndNode;
    auto *node = new TSketchNode(FSketch, first.EndPoint());
    first.StoreGeometry();
    second.StoreGeometry();
    auto *a = new TSketchBezierCurve(FSketch, start, node, first);
    auto *b = new TSketchBezierCurve(FSketch, node, end, second);
    // Both halves and the end nodes have been taken from the curve by now; it is not read again.
    DeleteCurve(curve);
    node->FJoinedCurves.Add(a);
    node->FJoinedCurves.Add(b);
    start->FJoinedCurves.Add(a);
    end->FJoinedCurves.Add(b);
    AddNode(node);
    AddCurve(a);
    AddCurve(b);
    return node;
}
