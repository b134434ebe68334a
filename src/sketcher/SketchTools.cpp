/*
 * Draws points, straight segments, Bezier curves and arcs from mouse clicks and typed values, and
 * adds them to the sketch's main graph as nodes with curves joined to them. Track moves the
 * current point and the preview, MouseDown takes the next step, and ApplyValue feeds typed numbers
 * into the same steps. The tools with two ends save undo, place a start and an end node, and build
 * the curve from the preview; it may then continue from its end node. FState and the flags for
 * created nodes must stay in step with the node pointers, as cancelling relies on them. Two
 * helpers paint and build polylines.
 */
#include "sketcher/SketchTools.h"

#include "framework/NumberFormat.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchChamfer.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"

#include <QPainter>
#include <cmath>

// Draws in screen coordinates with a fixed red pen one pixel wide, and leaves that pen and an
// empty brush set on the painter.
void PaintPolyline(QPainter &painter, const TSketch &sketch, const std::vector<TSketchVector> &points, bool closed)
{
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    QPolygon line;
    for (const auto &p : points)
        line << sketch.ToScreen(p);
    // drawPolyline does not join the last point to the first, so the first is added again. The
    // test for empty comes before front(), which needs at least one point.
    if (closed && !points.empty())
        line << sketch.ToScreen(points.front());
    painter.drawPolyline(line);
}

// Builds an outline of straight Bezier curves and returns its corner nodes in the order of points.
// It does not save undo, so the caller must have done that, and it expects three or more points,
// as the rectangle and polygon tools give it.
std::vector<TSketchNode *> AddClosedPolyline(TSketch *sketch, const std::vector<TSketchVector> &points)
{
    TSketchGraph *graph = sketch->MainGraph();
    std::vector<TSketchNode *> nodes;
    // The nodes are all made before the first side, because the last side ends at the first node.
    for (const auto &p : points) {
        nodes.push_back(new TSketchNode(sketch, p));
        graph->AddNode(nodes.back());
    }
    const size_t n = nodes.size();
    for (size_t i = 0; i < n; ++i) {
        TSketchNode *a = nodes[i];
        // The remainder closes the outline: with four nodes, side 3 runs from node 3 to node 0.
        TSketchNode *b = nodes[(i + 1) % n];
        auto *c = new TSketchBezierCurve(sketch, a, b, TBezierCurveData(a->GetPoint(), b->GetPoint()));
        // Both ends list the curve, and the curve holds both ends. A side missing from either list
        // could not be found from that corner.
        a->FJoinedCurves.Add(c);
        b->FJoinedCurves.Add(c);
        graph->AddCurve(c);
    }
    return nodes;
}

// ---------------------------------------------------------------- points

TSketchPointCreationProcess::TSketchPointCreationProcess(TSketch *sketch) : TSketchCurveCreationProcess(sketch), FPoints(1) {}

void TSketchPointCreationProcess::Enter()
{
    ConfigureCursor(true, true, FSketch->Options().FSegmentCreationSticking != 0);
    FJoinAsked = FJoinAnswered = false;
}

void TSketchPointCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    if (FVariant == 0) {
        // FPoints has at least one element here: it is created with one, and SetPointCount refuses
        // fewer.
        FPoints[0] = FCurrentPoint;
        ShowValues();
        return;
    }
    TSketchCurve *curve = nullptr;
    FSketch->MainGraph()->NearestCurve(FCurrentPoint, curve);
    // Only curves of kind 1 are picked, the kind that the segment tool treats as
    // TSketchBezierCurve. With another kind nearest, nothing is picked and a click does nothing.
    FPickedCurve = curve && curve->GetKind() == 1 ? curve : nullptr;
    DistributePoints();
}

void TSketchPointCreationProcess::MouseDown(TSketchButton button, TSketchShift)
{
    if (button == TSketchButton::Right)
        CancelCurve();
    else if (button == TSketchButton::Left)
        FinishCurve();
}

void TSketchPointCreationProcess::FinishCurve()
{
    // Points spread on a curve need the curve.
    if (FVariant == 1 && !FPickedCurve)
        return;
    // Each point becomes a node of its own with a curve whose two ends coincide, linked in both
    // directions before they go into the graph.
    for (const auto &p : FPoints) {
        auto *curve = new TSketchPointCurve(FSketch, TPointCurveData(p, p));
        auto *node = new TSketchNode(FSketch, p);
        FLastNode = node;
        node->FJoinedCurves.Add(curve);
        curve->FStartNode = node;
        FSketch->MainGraph()->AddNode(node);
        FSketch->MainGraph()->AddCurve(curve);
    }
    // The pick lasts for one click, so a further spread needs a cursor move to pick a curve again.
    FPickedCurve = nullptr;
    ShowPanel();
}

void TSketchPointCreationProcess::CancelCurve()
{
    FJoinAsked = FJoinAnswered = false;
    FPickedCurve = nullptr;
    ShowValues();
    ShowPanel();
    FSketch->SetCanUndo(false);
}

// Refuses a count outside 1 to MaxPointCount and keeps the old points. Spreading on a curve needs
// at least two, because the spacing divides by n - 1.
bool TSketchPointCreationProcess::SetPointCount(int n)
{
    if (n < 1 || n > MaxPointCount || (FVariant == 1 && n < 2))
        return false;
    // The points are gathered at the cursor first, and DistributePoints spreads them if a curve is
    // picked. Without one they stay together until Track finds a curve.
    FPoints.assign(size_t(n), FCurrentPoint);
    DistributePoints();
    return true;
}

void TSketchPointCreationProcess::DistributePoints()
{
    if (!FPickedCurve || FPoints.size() < 2)
        return;
    const size_t n = FPoints.size();
    // Both ends of the curve get a point: three points lie at 0, 0.5 and 1. The steps are even in
    // the curve's parameter, which need not mean equal lengths.
    for (size_t i = 0; i < n; ++i)
        FPoints[i] = FPickedCurve->GetData()->PointAt(double(i) / double(n - 1));
}

void TSketchPointCreationProcess::SetVariant(int v)
{
    CancelCurve();
    if (v == 0) {
        // The variant has to change before the count, since SetPointCount refuses a single point
        // while FVariant is 1.
        FVariant = 0;
        SetPointCount(1);
    } else if (v == 1) {
        FVariant = 1;
        if (FPoints.size() < 2)
            SetPointCount(3);
    }
    ShowValues();
    ShowPanel();
}

void TSketchPointCreationProcess::ApplyValue(int code)
{
    if (code != 32)
        return;
    double value = 0.0;
    if (!ReadNumber(QStringLiteral("ePointCreation_Count"), value))
        return;
    // Clamping first keeps the conversion to int within range. The limits -1 and MaxPointCount + 1
    // are both refused by SetPointCount, so a huge number is rejected and not cut down to the
    // maximum.
    if (value != std::floor(value) || !SetPointCount(int(std::clamp(value, -1.0, double(MaxPointCount) + 1))))
        RefuseParameter();
    ShowValues();
}

void TSketchPointCreationProcess::ShowValues()
{
    SetEdit(QStringLiteral("ePointCreation_x"), FCurrentPoint.x);
    SetEdit(QStringLiteral("ePointCreation_y"), FCurrentPoint.y);
    SetEdit(QStringLiteral("ePointCreation_Count"), double(FPoints.size()));
}

void TSketchPointCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipPointCreation")); }

void TSketchPointCreationProcess::PaintFeedback(QPainter &painter) const
{
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    const int s = FSketch->Options().FNodeSize;
    for (const auto &p : FPoints) {
        const QPoint q = FSketch->ToScreen(p);
        // A diamond is drawn round the point. Its size is added after the change to screen
        // coordinates, so it stays the same number of pixels at any zoom.
        painter.drawPolygon(QPolygon{QPoint(q.x(), q.y() - s), QPoint(q.x() - s, q.y()), QPoint(q.x(), q.y() + s),
                                     QPoint(q.x() + s, q.y())});
    }
}

void TSketchPointCreationProcess::Forget(const TSketchControl *object)
{
    TSketchCurveCreationProcess::Forget(object);
    if (FPickedCurve == object)
        FPickedCurve = nullptr;
    if (FLastNode == object)
        FLastNode = nullptr;
}

// ---------------------------------------------------------------- segments

TSketchSegmentCreationProcess::TSketchSegmentCreationProcess(TSketch *sketch)
    : TSketchCurveCreationProcess(sketch), FPreview(SketchZeroVector, SketchZeroVector)
{
}

void TSketchSegmentCreationProcess::Configure()
{
    ConfigureCursor(true, true, FSketch->Options().FSegmentCreationSticking != 0);
}

// SetVariant with the current variant brings the tool back to that variant's first step and clears
// the old end points.
void TSketchSegmentCreationProcess::Enter()
{
    Configure();
    FJoinAsked = FJoinAnswered = false;
    SetVariant(FVariant);
}

// State 0 waits for the start and state 1 for the end. State 2 comes before both in variants 3 and
// 4 and waits for a straight curve to take the direction from.
void TSketchSegmentCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    if (FState == 1) {
        TrackEnd();
    } else if (FState == 2) {
        TSketchCurve *curve = nullptr;
        FSketch->MainGraph()->NearestCurve(FCurrentPoint, curve);
        // The kind is tested before the cast, as only kind 1 may be read as a Bezier curve. A bent
        // or missing curve gives null, and clicks in state 2 then do nothing.
        FReferenceCurve = curve && curve->GetKind() == 1 && static_cast<TSketchBezierCurve *>(curve)->Data().IsStraight()
                              ? curve : nullptr;
    }
    ShowValues();
}

// Sets the end from FCurrentPoint, which itself stays unchanged. A zero FDirection leaves the end
// free; otherwise it is held to the line through the start.
void TSketchSegmentCreationProcess::TrackEnd()
{
    FEndPoint = FCurrentPoint;
    if (FDirection.Length() != 0.0) {
        const TSketchLine line = TSketchLine::ThroughPoints(FStartPoint, FStartPoint + FDirection);
        // The end is the foot of the perpendicular from the cursor to the line. From start (1, 1)
        // with direction (0, 1), a cursor at (4, 5) gives the end (1, 5).
        FEndPoint = TSketchLine::Intersection(line, TSketchLine::Perpendicular(line, FCurrentPoint));
    }
    FPreview.SetEndPoints(FStartPoint, FEndPoint);
}

void TSketchSegmentCreationProcess::MouseDown(TSketchButton button, TSketchShift shift)
{
    if (button == TSketchButton::Right) {
        if (IsCreating())
            CancelCurve();
        return;
    }
    if (button != TSketchButton::Left)
        return;
    if (FState == 2) {
        if (!FReferenceCurve)
            return;
        const auto &d = static_cast<TSketchBezierCurve *>(FReferenceCurve)->Data();
        // Variant 3 runs along the picked curve and variant 4 at right angles to it. Undo is not
        // saved yet, since taking a direction leaves the graph as it was.
        FDirection = d.EndPoint() - d.StartPoint();
        if (FVariant == 4)
            FDirection = FDirection.Perpendicular();
        FReferenceCurve = nullptr;
        FState = 0;
        ShowValues();
        ShowPanel();
        return;
    }
    if (FState == 1 && FPreview.IsDegenerate()) {
        CancelCurve();
        return;
    }
    bool createNode = true;
    // When JoinClick returns false the click goes no further and the state stays as it is.
    // Otherwise createNode and FJoinNode tell whether the end gets a new node or uses an existing
    // one.
    if (!JoinClick(shift, createNode))
        return;
    if (FState == 0)
        StartSegment(createNode, FJoinNode);
    else
        EndSegment(createNode, FJoinNode);
}

// Begins a segment at FCurrentPoint for a click, a typed start or the next segment of a chain.
// FStartNodeCreated records whether the node was made here, which decides if CancelCurve may
// delete it.
void TSketchSegmentCreationProcess::StartSegment(bool createNode, TSketchNode *node)
{
    FSketch->SaveUndo();
    FStartNode = PlaceCurveEnd(createNode, node, FStartNodeCreated);
    FStartPoint = FEndPoint = FCurrentPoint;
    FPreview.SetEndPoints(FCurrentPoint, FCurrentPoint);
    // Variant 1 is held to vertical, variant 2 to horizontal, and variant 0 is free. Variants 3
    // and 4 keep the direction taken from the picked curve, also through a chain of segments.
    if (FVariant == 1)
        FDirection = {0.0, 1.0};
    else if (FVariant == 2)
        FDirection = {1.0, 0.0};
    else if (FVariant == 0)
        FDirection = SketchZeroVector;
    FState = 1;
    ShowValues();
    ShowPanel();
}

void TSketchSegmentCreationProcess::EndSegment(bool createNode, TSketchNode *node)
{
    if (FPreview.IsDegenerate()) {
        CancelCurve();
        return;
    }
    // A new node has to lie at the end held to the direction, not at the cursor, so the point is
    // moved before PlaceCurveEnd.
    if (createNode)
        FCurrentPoint = FEndPoint;
    FEndNode = PlaceCurveEnd(createNode, node, FEndNodeCreated);
    // An existing node does not move, so the segment is drawn to it even if that takes it off the
    // chosen direction.
    if (!FEndNodeCreated)
        FPreview.SetEndPoints(FStartPoint, FEndNode->GetPoint());
    FinishCurve();
    ShowValues();
    ShowPanel();
}

void TSketchSegmentCreationProcess::FinishCurve()
{
    if (FPreview.IsDegenerate() || !FStartNode || !FEndNode) {
        CancelCurve();
        return;
    }
    AddJoinedCurve(new TSketchBezierCurve(FSketch, FStartNode, FEndNode, FPreview));
    FReferenceCurve = nullptr;
    // The end node is kept in a local variable because StartSegment reuses the member fields for
    // the next segment.
    TSketchNode *end = FEndNode;
    if (ContinueAt(end, FEndNodeCreated)) {
        FCurrentPoint = end->GetPoint();
        StartSegment(false, end);
    } else {
        // The state must be 0 before SetVariant is called. In state 1 it would call CancelCurve,
        // which could delete the start node of the segment just added.
        FState = 0;
        FStartNode = FEndNode = nullptr;
        SetVariant(FVariant);
    }
    ShowPanel();
}

void TSketchSegmentCreationProcess::CancelCurve()
{
    FJoinAsked = FJoinAnswered = false;
    if (!IsCreating())
        return;
    if (FState == 1) {
        // Only a node made for this segment is deleted; one that was joined belongs to other
        // curves as well.
        if (FStartNodeCreated && FStartNode)
            FSketch->MainGraph()->DeleteNode(FStartNode);
        FStartNode = FEndNode = nullptr;
        // SetVariant calls back here while FState is 1, so the state is reset first to keep the
        // two from calling each other without end.
        FState = 0;
        SetVariant(FVariant);
    }
    FReferenceCurve = nullptr;
    ShowValues();
    ShowPanel();
    FSketch->SetCanUndo(false);
}

void TSketchSegmentCreationProcess::SetVariant(int v)
{
    if (FState == 1)
        CancelCurve();
    FStartPoint = FEndPoint = SketchZeroVector;
    FPreview.SetEndPoints(SketchZeroVector, SketchZeroVector);
    if (v >= 0 && v <= 4) {
        FVariant = v;
        // Variants 3 and 4 first need a curve to take the direction from; the others start with
        // the first point.
        FState = v >= 3 ? 2 : 0;
    }
    ShowPanel();
}

void TSketchSegmentCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    if (code == 4) {
        if (!ReadPair(QStringLiteral("eSegmentCreation_x1"), QStringLiteral("eSegmentCreation_y1"), a, b))
            return;
        // A start typed during a segment drops that segment and its own start node, then begins a
        // new one.
        if (FState == 1)
            CancelCurve();
        FCurrentPoint = {a, b};
        StartSegment(true, nullptr);
    } else if ((code == 5 || code == 6) && FState == 1) {
        if (!ReadPair(code == 5 ? QStringLiteral("eSegmentCreation_x2") : QStringLiteral("eSegmentCreation_dx"),
                      code == 5 ? QStringLiteral("eSegmentCreation_y2") : QStringLiteral("eSegmentCreation_dy"), a, b))
            return;
        // Code 5 gives the end itself and code 6 an offset from the start: from (2, 3), an offset
        // of (4, -1) leads to (6, 2). TrackEnd then holds the point to the direction just as for
        // the mouse.
        FCurrentPoint = code == 5 ? TSketchVector(a, b) : FPreview.StartPoint() + TSketchVector(a, b);
        TrackEnd();
        EndSegment(true, nullptr);
    }
}

void TSketchSegmentCreationProcess::ClearValues()
{
    for (const char *e : {"eSegmentCreation_x1", "eSegmentCreation_y1", "eSegmentCreation_x2", "eSegmentCreation_y2",
                          "eSegmentCreation_dx", "eSegmentCreation_dy"})
        FSketch->Palette()->SetEditText(QString::fromLatin1(e), QString());
}

// Everything is blanked first, so the end and offset edits stay empty before a start is placed,
// and in state 2 none is filled.
void TSketchSegmentCreationProcess::ShowValues()
{
    ClearValues();
    if (FState == 0) {
        SetEdit(QStringLiteral("eSegmentCreation_x1"), FCurrentPoint.x);
        SetEdit(QStringLiteral("eSegmentCreation_y1"), FCurrentPoint.y);
    } else if (FState == 1) {
        SetEdit(QStringLiteral("eSegmentCreation_x1"), FStartPoint.x);
        SetEdit(QStringLiteral("eSegmentCreation_y1"), FStartPoint.y);
        SetEdit(QStringLiteral("eSegmentCreation_x2"), FEndPoint.x);
        SetEdit(QStringLiteral("eSegmentCreation_y2"), FEndPoint.y);
        SetEdit(QStringLiteral("eSegmentCreation_dx"), FEndPoint.x - FStartPoint.x);
        SetEdit(QStringLiteral("eSegmentCreation_dy"), FEndPoint.y - FStartPoint.y);
    }
}

void TSketchSegmentCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipSegmentCreation")); }

void TSketchSegmentCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (FState == 1)
        PaintPolyline(painter, *FSketch, {FStartPoint, FEndPoint}, false);
    else if (FState == 2 && FReferenceCurve)
        PaintPreview(painter, *FReferenceCurve->GetData(), 1);
}

void TSketchSegmentCreationProcess::Forget(const TSketchControl *object)
{
    TSketchCurveCreationProcess::Forget(object);
    if (FReferenceCurve == object)
        FReferenceCurve = nullptr;
    // A segment cannot go on without its start, so state 1 falls back to 0. In state 2 no start is
    // placed yet, and the state is kept.
    if (FStartNode == object) {
        FStartNode = nullptr;
        FState = FState == 1 ? 0 : FState;
    }
    if (FEndNode == object)
        FEndNode = nullptr;
}

// ---------------------------------------------------------------- curves by their two ends

void TSketchTwoEndCurveProcess::MouseDown(TSketchButton button, TSketchShift shift)
{
    if (button == TSketchButton::Right) {
        if (IsCreating())
            CancelCurve();
        return;
    }
    if (button != TSketchButton::Left)
        return;
    // Both ends are placed by now, so further clicks shape the curve and skip the question of
    // joining a node.
    if (FState >= 2) {
        ShapeClick();
        return;
    }
    if (FState == 1 && PreviewDegenerate()) {
        CancelCurve();
        return;
    }
    bool createNode = true;
    if (!JoinClick(shift, createNode))
        return;
    Click(createNode, FJoinNode);
}

// Places the start or the end for a mouse click, a typed point or a continued curve. The derived
// tool's StartPreview and EndPlaced run after the node is set, because EndPlaced reads it.
void TSketchTwoEndCurveProcess::Click(bool createNode, TSketchNode *node)
{
    if (FState == 0) {
        FSketch->SaveUndo();
        FStartNode = PlaceCurveEnd(createNode, node, FStartNodeCreated);
        StartPreview();
        FState = 1;
    } else if (FState == 1) {
        FEndNode = PlaceCurveEnd(createNode, node, FEndNodeCreated);
        EndPlaced();
        FState = 2;
    }
    ShowPanel();
    ShowValues();
}

void TSketchTwoEndCurveProcess::FinishCurve()
{
    if (!FStartNode || !FEndNode || !PreviewComplete()) {
        CancelCurve();
        return;
    }
    // MakeCurve uses both node pointers, so it has to run before they are cleared.
    AddJoinedCurve(MakeCurve());
    TSketchNode *end = FEndNode;
    FStartNode = FEndNode = nullptr;
    // With the state at 0, the Click below takes the first branch: it saves undo again and uses
    // the old end as the new start.
    FState = 0;
    if (ContinueAt(end, FEndNodeCreated)) {
        FCurrentPoint = end->GetPoint();
        Click(false, end);
    }
    ShowPanel();
}

void TSketchTwoEndCurveProcess::CancelCurve()
{
    FJoinAsked = FJoinAnswered = false;
    if (!IsCreating())
        return;
    // An end node belongs to this curve only from state 2 on, so the flag alone is not enough.
    // Nodes that were joined, not created, stay in the graph.
    if (FEndNodeCreated && FEndNode && FState >= 2)
        FSketch->MainGraph()->DeleteNode(FEndNode);
    if (FStartNodeCreated && FStartNode)
        FSketch->MainGraph()->DeleteNode(FStartNode);
    FStartNode = FEndNode = nullptr;
    FState = 0;
    ShowValues();
    ShowPanel();
    FSketch->SetCanUndo(false);
}

void TSketchTwoEndCurveProcess::Forget(const TSketchControl *object)
{
    TSketchCurveCreationProcess::Forget(object);
    if (FStartNode == object || FEndNode == object) {
        FStartNode = FEndNode = nullptr;
        FState = 0;
    }
}

// ---------------------------------------------------------------- Bezier curves

TSketchBezierCreationProcess::TSketchBezierCreationProcess(TSketch *sketch)
    : TSketchTwoEndCurveProcess(sketch), FPreview(SketchZeroVector, SketchZeroVector)
{
}

void TSketchBezierCreationProcess::Enter()
{
    ConfigureCursor(true, true, FSketch->Options().FBezierCurveCreationSticking != 0);
    FJoinAsked = FJoinAnswered = false;
    FState = 0;
}

void TSketchBezierCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    Move();
    ShowValues();
}

void TSketchBezierCreationProcess::Move()
{
    if (FState == 1) {
        const TSketchVector s = FPreview.StartPoint();
        // Each handle sits on its own end, so the preview is a straight line to the cursor until
        // the end is placed.
        FPreview.SetControlPoints(s, s, FCurrentPoint, FCurrentPoint);
    } else if (FState == 2) {
        FPreview.SetControlPoints(FPreview.StartPoint(), FCurrentPoint, FPreview.ControlPoint2(), FPreview.EndPoint());
    } else if (FState == 3) {
        FPreview.SetControlPoints(FPreview.StartPoint(), FPreview.ControlPoint1(), FCurrentPoint, FPreview.EndPoint());
    }
}

void TSketchBezierCreationProcess::StartPreview()
{
    FPreview.SetControlPoints(FCurrentPoint, FCurrentPoint, FCurrentPoint, FCurrentPoint);
}

void TSketchBezierCreationProcess::EndPlaced()
{
    const TSketchVector s = FPreview.StartPoint();
    // The end is read from the node and not the cursor, since a joined node may lie elsewhere.
    // With handles at the thirds the curve still looks straight: (0, 0) to (9, 0) gets handles at
    // (3, 0) and (6, 0).
    const TSketchVector e = FEndNode->GetPoint();
    // Handles start at the thirds of the chord.
    FPreview.SetControlPoints(s, s + (e - s) / 3.0, s + (e - s) * (2.0 / 3.0), e);
}

void TSketchBezierCreationProcess::ShapeClick()
{
    // Each handle is fixed by a click of its own.
    Move();
    if (FState == 2)
        FState = 3;
    else
        FinishCurve();
}

TSketchCurve *TSketchBezierCreationProcess::MakeCurve()
{
    FPreview.ClearStraight();
    FPreview.StoreGeometry();
    return new TSketchBezierCurve(FSketch, FStartNode, FEndNode, FPreview);
}

void TSketchBezierCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    static const char *edits[][2] = {{"eBezierCurveCreation_x1", "eBezierCurveCreation_y1"}, {"eBezierCurveCreation_x2", "eBezierCurveCreation_y2"},
                                     {"eBezierCurveCreation_dx", "eBezierCurveCreation_dy"}, {"eBezierCurveCreation_xt1", "eBezierCurveCreation_yt1"},
                                     {"eBezierCurveCreation_xt2", "eBezierCurveCreation_yt2"}};
    // The code is checked before it serves as an index. Codes 7 to 11 pick rows 0 to 4, so the
    // rows must keep the order start, end, offset, first handle, second handle.
    if (code < 7 || code > 11)
        return;
    if (!ReadPair(QString::fromLatin1(edits[code - 7][0]), QString::fromLatin1(edits[code - 7][1]), a, b))
        return;
    if (code == 7 && FState == 0) {
        FCurrentPoint = {a, b};
        Click(true, nullptr);
    } else if ((code == 8 || code == 9) && FState == 1) {
        FCurrentPoint = code == 8 ? TSketchVector(a, b) : FPreview.StartPoint() + TSketchVector(a, b);
        Move();
        // An end typed onto the start is cancelled here, as MouseDown does for a click, because
        // Click itself does not test for it.
        if (FPreview.IsDegenerate()) {
            CancelCurve();
            return;
        }
        Click(true, nullptr);
    } else if (code == 10 && FState == 2) {
        FCurrentPoint = {a, b};
        Move();
        // A typed first handle moves on as ShapeClick would, and the second handle then follows
        // the cursor.
        FState = 3;
    } else if (code == 11 && FState == 3) {
        FCurrentPoint = {a, b};
        Move();
        FinishCurve();
    }
}

void TSketchBezierCreationProcess::ShowValues()
{
    const TSketchVector p = FState == 0 ? FCurrentPoint : FPreview.StartPoint();
    SetEdit(QStringLiteral("eBezierCurveCreation_x1"), p.x);
    SetEdit(QStringLiteral("eBezierCurveCreation_y1"), p.y);
}

void TSketchBezierCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipBezierCurveCreation")); }

void TSketchBezierCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (FState == 0)
        return;
    PaintPreview(painter, FPreview, 1);
    // The dotted lines tie each handle to its end. Before state 2 the handles lie on the ends and
    // there would be nothing to see.
    if (FState >= 2) {
        painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DotLine));
        painter.drawLine(FSketch->ToScreen(FPreview.StartPoint()), FSketch->ToScreen(FPreview.ControlPoint1()));
        painter.drawLine(FSketch->ToScreen(FPreview.EndPoint()), FSketch->ToScreen(FPreview.ControlPoint2()));
    }
}

// ---------------------------------------------------------------- arcs

TSketchArcCreationProcess::TSketchArcCreationProcess(TSketch *sketch)
    : TSketchTwoEndCurveProcess(sketch), FPreview(SketchZeroVector, SketchZeroVector)
{
}

void TSketchArcCreationProcess::Enter()
{
    ConfigureCursor(true, true, FSketch->Options().FArcCreationTailsSticking != 0);
    FJoinAsked = FJoinAnswered = false;
    FState = 0;
}

// In state 1 the cursor moves the far end; in state 2 both ends are fixed and the arc bends to
// pass through the cursor.
void TSketchArcCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    if (FState == 1)
        FPreview.SetEndPoints(FPreview.GetStartPoint(), FCurrentPoint);
    else if (FState == 2)
        FPreview.SetThroughPoint(FCurrentPoint);
    ShowValues();
}

void TSketchArcCreationProcess::StartPreview() { FPreview.SetEndPoints(FCurrentPoint, FCurrentPoint); }

// Takes both ends from the nodes, so the arc meets them exactly even where a click joined a node
// beside the cursor.
void TSketchArcCreationProcess::EndPlaced() { FPreview.SetEndPoints(FStartNode->GetPoint(), FEndNode->GetPoint()); }

void TSketchArcCreationProcess::ShapeClick()
{
    // The point is set again from the click, as the arc should pass through the current point even
    // without a move since the end was placed.
    FPreview.SetThroughPoint(FCurrentPoint);
    FinishCurve();
    ShowValues();
}

TSketchCurve *TSketchArcCreationProcess::MakeCurve()
{
    FPreview.StoreGeometry();
    return new TSketchArc(FSketch, FStartNode, FEndNode, FPreview);
}

// Codes 12 to 14 place the ends as clicks do; 15 and 16 replace the third click by a radius or an
// angle. Each works only in its own state.
void TSketchArcCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    if (code == 12 && FState == 0) {
        if (!ReadPair(QStringLiteral("eArcCreation_x1"), QStringLiteral("eArcCreation_y1"), a, b))
            return;
        FCurrentPoint = {a, b};
        Click(true, nullptr);
    } else if ((code == 13 || code == 14) && FState == 1) {
        if (!ReadPair(code == 13 ? QStringLiteral("eArcCreation_x2") : QStringLiteral("eArcCreation_dx"),
                      code == 13 ? QStringLiteral("eArcCreation_y2") : QStringLiteral("eArcCreation_dy"), a, b))
            return;
        FCurrentPoint = code == 13 ? TSketchVector(a, b) : FPreview.GetStartPoint() + TSketchVector(a, b);
        FPreview.SetEndPoints(FPreview.GetStartPoint(), FCurrentPoint);
        if (FPreview.IsDegenerate()) {
            CancelCurve();
            return;
        }
        Click(true, nullptr);
    } else if ((code == 15 || code == 16) && FState == 2) {
        double v = 0.0;
        if (!ReadNumber(code == 15 ? QStringLiteral("eArcCreationRadius") : QStringLiteral("eArcCreation_Angle"), v))
            return;
        if (code == 15) {
            if (v <= 0) {
                RefuseParameter();
                return;
            }
            FPreview.SetRadius(v);
        } else {
            // The angle is in degrees and must lie strictly between 0 and 360, as neither a zero
            // nor a full turn can join two different points.
            if (v <= 0 || v >= 360) {
                RefuseParameter();
                return;
            }
            FPreview.SetSweep(DegToRad(v));
        }
        // The radius or sweep now defines the arc. Calling ShapeClick instead would bend it
        // through the cursor again.
        FinishCurve();
    }
}

void TSketchArcCreationProcess::ShowValues()
{
    const TSketchVector p = FState == 0 ? FCurrentPoint : FPreview.GetStartPoint();
    SetEdit(QStringLiteral("eArcCreation_x1"), p.x);
    SetEdit(QStringLiteral("eArcCreation_y1"), p.y);
}

void TSketchArcCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipArcCreation")); }

void TSketchArcCreationProcess::PaintFeedback(QPainter &painter) const
{
    // While the end is moving just the chord is drawn. In state 2 the arc appears once the preview
    // has left its end-point mode, that is, when more than the two ends is known.
    if (FState == 1)
        PaintPolyline(painter, *FSketch, {FPreview.GetStartPoint(), FPreview.GetEndPoint()}, false);
    else if (FState == 2 && !FPreview.IsEndPointMode())
        PaintPreview(painter, FPreview, 2);
}
