/*
 * Answers what may be done at a node, such as joining, smoothing or chamfering, and supplies
 * lengths and division counts of curves. Most node questions start from GetNodeKind, which
 * condenses the joined curves into a small code; the straightness of Bezier curves then refines
 * some answers. Nothing is cached: the answers come from FJoinedCurves on each call, so they hold
 * only while that list matches the curves ending at the node.
 */
#include "sketcher/SketchObjects.h"

#include "framework/Error.h"
#include "sketcher/Sketch.h"

#include <cmath>

void TSketchControl::SetActive(bool b)
{
    // Activate and Deactivate run only on a real change, and both still see the old FActive.
    if (b == FActive)
        return;
    if (b)
        Activate();
    else
        Deactivate();
    FActive = b;
}

QPoint TSketchRegularPoint::GetScreenPoint() const { return FSketch->ToScreen(FPoint); }

TSketchNode::~TSketchNode()
{
    FJoinedCurves.RemoveAll();
    if (FSketch)
        FSketch->ObjectGone(this);
}

int TSketchNode::GetNodeKind() const
{
    // Codes: 1 one Bezier curve, 2 one arc, 6 one ellipse, 3 two Bezier curves, 4 two arcs, 5 one
    // of each. Everything else is 0, including a node with three curves.
    const int count = FJoinedCurves.Count;
    if (count == 0)
        return 0;
    if (count == 1) {
        switch (FJoinedCurves.Cur()->GetKind()) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 6;
        default: return 0;
        }
    }
    if (count == 2) {
        const int a = FJoinedCurves.Cur()->GetKind();
        const int b = FJoinedCurves.CurElement()->Next->Data->GetKind();
        if (a == 1 && b == 1)
            return 3;
        if (a == 2 && b == 2)
            return 4;
        if ((a == 1 && b == 2) || (a == 2 && b == 1))
            return 5;
    }
    return 0;
}

int TSketchNode::GetCurveCount(int kind)
{
    switch (kind) {
    case 1: case 2: case 6: return 1;
    case 3: case 4: case 5: return 2;
    default: return 0;
    }
}

bool TSketchNode::IsJoinable() const
{
    if (FJoinedCurves.Count != 1)
        return true;
    NK_CHECK_TEXT(FJoinedCurves.Cur(), "FJoinedCurves->Cur");
    // Only a lone curve of kind 0 makes the node unjoinable; a free node has already passed above.
    return FJoinedCurves.Cur()->GetKind() != 0;
}

bool TSketchNode::CanAccept(int kind) const
{
    const int own = GetNodeKind();
    if (own == 6 || !IsJoinable())
        return false;
    // The joined node may hold two curves at most: an arc plus a Bezier curve gives 2 and passes,
    // a pair plus one gives 3 and fails. An ellipse counts as one curve, hence its own test above.
    return GetCurveCount(own) + GetCurveCount(kind) < 3;
}

bool TSketchNode::HasBezierCurve() const
{
    const int k = GetNodeKind();
    return k == 1 || k == 5 || k == 3;
}

static bool IsStraightCurve(const TSketchCurve *c)
{
    return c->GetKind() == 1 && static_cast<const TSketchBezierCurve *>(c)->Data().IsStraight();
}

bool TSketchNode::CanSmooth()
{
    const int k = GetNodeKind();
    if (k == 3) {
        const TSketchCurve *a = FJoinedCurves.Cur();
        const TSketchCurve *b = FJoinedCurves.CurElement()->Next->Data;
        return !IsStraightCurve(a) || !IsStraightCurve(b);
    }
    if (k == 5) {
        // Moves the list's current position to the Bezier curve and leaves it there, so this query
        // changes the node.
        if (FJoinedCurves.Cur()->GetKind() != 1)
            FJoinedCurves.Next();
        return !IsStraightCurve(FJoinedCurves.Cur());
    }
    return false;
}

bool TSketchNode::CanChamfer() const
{
    if (GetNodeKind() != 3)
        return false;
    const TSketchCurve *a = FJoinedCurves.Cur();
    const TSketchCurve *b = FJoinedCurves.CurElement()->Next->Data;
    if (!IsStraightCurve(a) || !IsStraightCurve(b))
        return false;
    const TSketchVector ua = a->OtherNode(this)->GetPoint() - FPoint;
    const TSketchVector ub = b->OtherNode(this)->GetPoint() - FPoint;
    const double angle = std::fabs(AngleBetweenVectors(ua, ub).Value());
    // The limits are π/32 and 31π/32, about 5.6 and 174.4 degrees, so nearly folded and nearly
    // straight corners are refused.
    return angle >= 0.09817477042468103 && angle <= 3.043417883165112;
}

int TSketchNode::GetBezierState() const
{
    switch (GetNodeKind()) {
    case 1: return IsStraightCurve(FJoinedCurves.Cur()) ? 0 : 1;
    case 3: {
        const TSketchCurve *a = FJoinedCurves.Cur();
        const TSketchCurve *b = FJoinedCurves.CurElement()->Next->Data;
        return (!IsStraightCurve(a) && !IsStraightCurve(b)) ? 1 : 0;
    }
    case 6: return 3;
    case 2: case 4: case 5: return 2;
    default: return 0;
    }
}

TSketchCurve *TSketchNode::OtherCurve(const TSketchCurve *curve) const
{
    if (FJoinedCurves.Count != 2)
        return nullptr;
    TSketchCurve *a = FJoinedCurves.Cur();
    TSketchCurve *b = FJoinedCurves.CurElement()->Next->Data;
    if (a == curve)
        return b;
    if (b == curve)
        return a;
    return nullptr;
}

TSketchCurve::~TSketchCurve()
{
    if (FSketch)
        FSketch->ObjectGone(this);
}

int TSketchCurve::DrawingDivision() const
{
    const TSketchOptions &o = FSketch->Options();
    switch (GetKind()) {
    case 1: return o.FBezierCurveDrawingDivision;
    case 2: return o.FArcDrawingDivision;
    case 3: return o.FEllipseDrawingDivision;
    default: return 0;
    }
}

TSketchNode *TSketchCurve::OtherNode(const TSketchNode *node) const
{
    if (node == FStartNode)
        return FEndNode;
    if (node == FEndNode)
        return FStartNode;
    return nullptr;
}

double TSketchBezierCurve::GetLength() const
{
    if (FData.IsStraight())
        return DistanceBetweenPoints(FData.StartPoint(), FData.EndPoint());
    // The length is a sum of chords, so it varies with the drawing division; at least one piece
    // keeps the division by n valid.
    const int n = std::max(1, FSketch->Options().FBezierCurveDrawingDivision);
    double total = 0.0;
    TSketchVector prev = FData.PointAt(0.0);
    for (int i = 1; i <= n; ++i) {
        const TSketchVector next = FData.PointAt(double(i) / n);
        total += DistanceBetweenPoints(prev, next);
        prev = next;
    }
    return total;
}

double NearestInteger(double x)
{
    const double w = std::trunc(x);
    const double f = x - w;
    // 2.5 leaves f = 0.5 and gives 2, 2.6 gives 3, and -2.6 gives -3.
    if (x > 0)
        return f > 0.5 ? w + 1 : w;
    return f < -0.5 ? w - 1 : w;
}
