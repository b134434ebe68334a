#include "sketcher/SketchTools.h"

#include "framework/NumberFormat.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchChamfer.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr double Tiny = 1e-6;

void PaintPolyline(QPainter &painter, const TSketch &sketch, const std::vector<TSketchVector> &points, bool closed)
{
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    QPolygon line;
    for (const auto &p : points)
        line << sketch.ToScreen(p);
    if (closed && !points.empty())
        line << sketch.ToScreen(points.front());
    painter.drawPolyline(line);
}

} // namespace

std::vector<TSketchNode *> AddClosedPolyline(TSketch *sketch, const std::vector<TSketchVector> &points)
{
    TSketchGraph *graph = sketch->MainGraph();
    std::vector<TSketchNode *> nodes;
    for (const auto &p : points) {
        nodes.push_back(new TSketchNode(sketch, p));
        graph->AddNode(nodes.back());
    }
    const size_t n = nodes.size();
    for (size_t i = 0; i < n; ++i) {
        TSketchNode *a = nodes[i];
        TSketchNode *b = nodes[(i + 1) % n];
        auto *c = new TSketchBezierCurve(sketch, a, b, TBezierCurveData(a->GetPoint(), b->GetPoint()));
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
        FPoints[0] = FCurrentPoint;
        ShowValues();
        return;
    }
    TSketchCurve *curve = nullptr;
    FSketch->MainGraph()->NearestCurve(FCurrentPoint, curve);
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
    for (const auto &p : FPoints) {
        auto *curve = new TSketchPointCurve(FSketch, TPointCurveData(p, p));
        auto *node = new TSketchNode(FSketch, p);
        FLastNode = node;
        node->FJoinedCurves.Add(curve);
        curve->FStartNode = node;
        FSketch->MainGraph()->AddNode(node);
        FSketch->MainGraph()->AddCurve(curve);
    }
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

bool TSketchPointCreationProcess::SetPointCount(int n)
{
    if (n < 1 || n > MaxPointCount || (FVariant == 1 && n < 2))
        return false;
    FPoints.assign(size_t(n), FCurrentPoint);
    DistributePoints();
    return true;
}

void TSketchPointCreationProcess::DistributePoints()
{
    if (!FPickedCurve || FPoints.size() < 2)
        return;
    const size_t n = FPoints.size();
    for (size_t i = 0; i < n; ++i)
        FPoints[i] = FPickedCurve->GetData()->PointAt(double(i) / double(n - 1));
}

void TSketchPointCreationProcess::SetVariant(int v)
{
    CancelCurve();
    if (v == 0) {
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

void TSketchSegmentCreationProcess::Enter()
{
    Configure();
    FJoinAsked = FJoinAnswered = false;
    SetVariant(FVariant);
}

void TSketchSegmentCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    if (FState == 1) {
        TrackEnd();
    } else if (FState == 2) {
        TSketchCurve *curve = nullptr;
        FSketch->MainGraph()->NearestCurve(FCurrentPoint, curve);
        FReferenceCurve = curve && curve->GetKind() == 1 && static_cast<TSketchBezierCurve *>(curve)->Data().IsStraight()
                              ? curve : nullptr;
    }
    ShowValues();
}

void TSketchSegmentCreationProcess::TrackEnd()
{
    FEndPoint = FCurrentPoint;
    if (FDirection.Length() != 0.0) {
        const TSketchLine line = TSketchLine::ThroughPoints(FStartPoint, FStartPoint + FDirection);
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
    if (!JoinClick(shift, createNode))
        return;
    if (FState == 0)
        StartSegment(createNode, FJoinNode);
    else
        EndSegment(createNode, FJoinNode);
}

void TSketchSegmentCreationProcess::StartSegment(bool createNode, TSketchNode *node)
{
    FSketch->SaveUndo();
    FStartNode = PlaceCurveEnd(createNode, node, FStartNodeCreated);
    FStartPoint = FEndPoint = FCurrentPoint;
    FPreview.SetEndPoints(FCurrentPoint, FCurrentPoint);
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
    if (createNode)
        FCurrentPoint = FEndPoint;
    FEndNode = PlaceCurveEnd(createNode, node, FEndNodeCreated);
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
    TSketchNode *end = FEndNode;
    if (ContinueAt(end, FEndNodeCreated)) {
        FCurrentPoint = end->GetPoint();
        StartSegment(false, end);
    } else {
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
        if (FStartNodeCreated && FStartNode)
            FSketch->MainGraph()->DeleteNode(FStartNode);
        FStartNode = FEndNode = nullptr;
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
        if (FState == 1)
            CancelCurve();
        FCurrentPoint = {a, b};
        StartSegment(true, nullptr);
    } else if ((code == 5 || code == 6) && FState == 1) {
        if (!ReadPair(code == 5 ? QStringLiteral("eSegmentCreation_x2") : QStringLiteral("eSegmentCreation_dx"),
                      code == 5 ? QStringLiteral("eSegmentCreation_y2") : QStringLiteral("eSegmentCreation_dy"), a, b))
            return;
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
    AddJoinedCurve(MakeCurve());
    TSketchNode *end = FEndNode;
    FStartNode = FEndNode = nullptr;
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
    static const char *edits[][2] = {{"eBezierCreation_x1", "eBezierCreation_y1"}, {"eBezierCreation_x2", "eBezierCreation_y2"},
                                     {"eBezierCreation_dx", "eBezierCreation_dy"}, {"eBezierCreation_xt1", "eBezierCreation_yt1"},
                                     {"eBezierCreation_xt2", "eBezierCreation_yt2"}};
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
        if (FPreview.IsDegenerate()) {
            CancelCurve();
            return;
        }
        Click(true, nullptr);
    } else if (code == 10 && FState == 2) {
        FCurrentPoint = {a, b};
        Move();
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
    SetEdit(QStringLiteral("eBezierCreation_x1"), p.x);
    SetEdit(QStringLiteral("eBezierCreation_y1"), p.y);
}

void TSketchBezierCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipBezierCreation")); }

void TSketchBezierCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (FState == 0)
        return;
    PaintPreview(painter, FPreview, 1);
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

void TSketchArcCreationProcess::EndPlaced() { FPreview.SetEndPoints(FStartNode->GetPoint(), FEndNode->GetPoint()); }

void TSketchArcCreationProcess::ShapeClick()
{
    FPreview.SetThroughPoint(FCurrentPoint);
    FinishCurve();
    ShowValues();
}

TSketchCurve *TSketchArcCreationProcess::MakeCurve()
{
    FPreview.StoreGeometry();
    return new TSketchArc(FSketch, FStartNode, FEndNode, FPreview);
}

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
        if (!ReadNumber(code == 15 ? QStringLiteral("eArcCreation_R") : QStringLiteral("eArcCreation_Angle"), v))
            return;
        if (code == 15) {
            if (v <= 0) {
                RefuseParameter();
                return;
            }
            FPreview.SetRadius(v);
        } else {
            if (v <= 0 || v >= 360) {
                RefuseParameter();
                return;
            }
            FPreview.SetSweep(DegToRad(v));
        }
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
    if (FState == 1)
        PaintPolyline(painter, *FSketch, {FPreview.GetStartPoint(), FPreview.GetEndPoint()}, false);
    else if (FState == 2 && !FPreview.IsEndPointMode())
        PaintPreview(painter, FPreview, 2);
}

// ---------------------------------------------------------------- ellipses

TSketchEllipseCreationProcess::TSketchEllipseCreationProcess(TSketch *sketch)
    : TSketchCurveCreationProcess(sketch), FPreview(SketchZeroVector, 0.0, 0.0, SketchZeroAngle)
{
}

void TSketchEllipseCreationProcess::Enter()
{
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FJoinAsked = FJoinAnswered = false;
    FState = FirstState();
}

void TSketchEllipseCreationProcess::Follow()
{
    const TSketchVector p = FCurrentPoint;
    switch (FState) {
    case 1:
        FPreview.SetGeometry(FCenterNode->GetPoint(), 0.0, 0.0, SketchZeroAngle);
        FPreview.SetRadii(DistanceBetweenPoints(FCenterNode->GetPoint(), p));
        break;
    case 2: {
        const TSketchVector c = FCenterNode->GetPoint();
        FPreview.SetFirstRadius(DistanceBetweenPoints(c, p));
        FPreview.SetRotation(std::atan2(p.y - c.y, p.x - c.x));
        break;
    }
    case 3:
        FCenterPoint = p;
        FPreview.SetGeometry(p, 0.0, 0.0, SketchZeroAngle);
        break;
    case 4:
        FCorner1 = p;
        FPreview.SetGeometry(FCenterPoint, std::fabs(p.x - FCenterPoint.x), std::fabs(p.y - FCenterPoint.y), SketchZeroAngle);
        break;
    case 5:
        FCorner1 = FCorner2 = p;
        break;
    case 6:
        FCorner2 = p;
        FPreview.SetGeometry((FCorner1 + FCorner2) / 2.0, std::fabs(FCorner2.x - FCorner1.x) / 2.0,
                             std::fabs(FCorner2.y - FCorner1.y) / 2.0, SketchZeroAngle);
        break;
    default:
        break;
    }
}

void TSketchEllipseCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    Follow();
    ShowValues();
}

void TSketchEllipseCreationProcess::NewCentre(const TSketchVector &at)
{
    FCenterNode = new TSketchNode(FSketch, at);
    FSketch->MainGraph()->AddNode(FCenterNode);
}

void TSketchEllipseCreationProcess::Click(bool ctrl)
{
    switch (FState) {
    case 0:
        FSketch->SaveUndo();
        NewCentre(FCurrentPoint);
        FPreview.SetGeometry(FCurrentPoint, 0.0, 0.0, SketchZeroAngle);
        ConfigureCursor(false, false, FSketch->Options().FEllipseCreationSizeSticking != 0);
        FState = 1;
        break;
    case 1:
        FState = 2;
        if (ctrl)
            FinishCurve();  // a circle
        break;
    case 2:
    case 4:
        FinishCurve();
        break;
    case 3:
        FSketch->SaveUndo();
        NewCentre(FCurrentPoint);
        FCenterPoint = FCurrentPoint;
        FPreview.SetGeometry(FCurrentPoint, 0.0, 0.0, SketchZeroAngle);
        FState = 4;
        break;
    case 5:
        FSketch->SaveUndo();
        FState = 6;
        break;
    case 6:
        NewCentre(FPreview.Frame().centre);
        FinishCurve();
        break;
    default:
        break;
    }
    ShowPanel();
    ShowValues();
}

void TSketchEllipseCreationProcess::MouseDown(TSketchButton button, TSketchShift shift)
{
    if (button == TSketchButton::Right) {
        CancelCurve();
        return;
    }
    if (button != TSketchButton::Left)
        return;
    if (FState == 1 && FPreview.IsDegenerate()) {
        CancelCurve();
        return;
    }
    Follow();
    Click(shift.ctrl);
}

void TSketchEllipseCreationProcess::FinishCurve()
{
    if (!FCenterNode || FPreview.IsDegenerate()) {
        CancelCurve();
        return;
    }
    FPreview.StoreGeometry();
    AddJoinedCurve(new TSketchEllipse(FSketch, FCenterNode, FPreview));
    if (FSketch->Options().FContinuous)
        FCurrentPoint = FCenterNode->GetPoint();
    FCenterNode = nullptr;
    FState = FirstState();
    if (FVariant == 0)
        ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
}

void TSketchEllipseCreationProcess::CancelCurve()
{
    if (FCenterNode)
        FSketch->MainGraph()->DeleteNode(FCenterNode);
    FCenterNode = nullptr;
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FPreview.SetGeometry(SketchZeroVector, 0.0, 0.0, SketchZeroAngle);
    const bool started = FState != FirstState();
    FState = FirstState();
    ShowValues();
    if (started)
        FSketch->SetCanUndo(false);
}

void TSketchEllipseCreationProcess::SetVariant(int v)
{
    CancelCurve();
    FCorner1 = FCorner2 = SketchZeroVector;
    if (v >= 0 && v <= 2) {
        FVariant = v;
        FState = FirstState();
    }
    ShowPanel();
}

void TSketchEllipseCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    switch (code) {
    case 17:
        if (!ReadPair(QStringLiteral("eEllipseCreation_x0"), QStringLiteral("eEllipseCreation_y0"), a, b))
            return;
        FCurrentPoint = {a, b};
        if (FVariant == 0 && FState == 0) {
            Click(false);
        } else if (FVariant == 2 && FState == 3) {
            Follow();
            Click(false);
        }
        break;
    case 18:
        if (!ReadNumber(QStringLiteral("eEllipseCreation_b"), a))
            return;
        if (a <= 0) {
            RefuseParameter();
            return;
        }
        if (FVariant == 0 && FState == 1) {
            FPreview.SetRadii(a);
            FPreview.SetRotation(0.0);
            Click(false);
        }
        break;
    case 19:
        if (!ReadPair(QStringLiteral("eEllipseCreation_a"), QStringLiteral("eEllipseCreation_alpha"), a, b))
            return;
        if (a <= 0) {
            RefuseParameter();
            return;
        }
        if (FVariant == 0 && FState == 2) {
            FPreview.SetFirstRadius(a);
            FPreview.SetRotation(DegToRad(b));
            Click(false);
        }
        break;
    case 20:
    case 21:
        if (!ReadPair(code == 20 ? QStringLiteral("eEllipseCreation_x1") : QStringLiteral("eEllipseCreation_x2"),
                      code == 20 ? QStringLiteral("eEllipseCreation_y1") : QStringLiteral("eEllipseCreation_y2"), a, b))
            return;
        FCurrentPoint = {a, b};
        if ((code == 20 && (FState == 5 || FState == 4)) || (code == 21 && FState == 6)) {
            Follow();
            Click(false);
        }
        break;
    default:
        break;
    }
}

void TSketchEllipseCreationProcess::ShowValues()
{
    const TSketchVector c = FCenterNode ? FCenterNode->GetPoint() : FCurrentPoint;
    SetEdit(QStringLiteral("eEllipseCreation_x0"), c.x);
    SetEdit(QStringLiteral("eEllipseCreation_y0"), c.y);
    SetEdit(QStringLiteral("eEllipseCreation_a"), FPreview.Frame().firstRadius);
    SetEdit(QStringLiteral("eEllipseCreation_b"), FPreview.Frame().secondRadius);
    SetEdit(QStringLiteral("eEllipseCreation_alpha"), FPreview.Frame().rotation.GetDegrees());
    SetEdit(QStringLiteral("eEllipseCreation_x1"), FCorner1.x);
    SetEdit(QStringLiteral("eEllipseCreation_y1"), FCorner1.y);
    SetEdit(QStringLiteral("eEllipseCreation_x2"), FCorner2.x);
    SetEdit(QStringLiteral("eEllipseCreation_y2"), FCorner2.y);
}

void TSketchEllipseCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipEllipseCreation")); }

void TSketchEllipseCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (FState == 6)
        PaintPolyline(painter, *FSketch, {FCorner1, {FCorner2.x, FCorner1.y}, FCorner2, {FCorner1.x, FCorner2.y}}, true);
    if (FState != FirstState() && !FPreview.IsDegenerate())
        PaintPreview(painter, FPreview, 3);
}

void TSketchEllipseCreationProcess::Forget(const TSketchControl *object)
{
    TSketchCurveCreationProcess::Forget(object);
    if (FCenterNode == object) {
        FCenterNode = nullptr;
        FState = FirstState();
    }
}

// ---------------------------------------------------------------- circles

TSketchCircleCreationProcess::TSketchCircleCreationProcess(TSketch *sketch)
    : TSketchCurveCreationProcess(sketch), FPreview(SketchZeroVector, 0.0, 0.0, SketchZeroAngle)
{
}

void TSketchCircleCreationProcess::Enter()
{
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FJoinAsked = FJoinAnswered = false;
    FState = FVariant == 0 ? 0 : 2;
}

void TSketchCircleCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    if (FState == 2)
        FFirstPoint = FCurrentPoint;
    Preview();
    ShowValues();
}

void TSketchCircleCreationProcess::Preview()
{
    if (FState == 1) {
        FPreview.SetGeometry(FCenterNode->GetPoint(), 0.0, 0.0, SketchZeroAngle);
        FPreview.SetRadii(DistanceBetweenPoints(FCenterNode->GetPoint(), FCurrentPoint));
    } else if (FState == 3) {
        FSecondPoint = FCurrentPoint;
        FPreview.SetGeometry((FFirstPoint + FSecondPoint) / 2.0, 0.0, 0.0, SketchZeroAngle);
        FPreview.SetRadii(DistanceBetweenPoints(FFirstPoint, FSecondPoint) / 2.0);
    } else if (FState == 4) {
        FPreview.SetGeometry(FFirstPoint, 0.0, 0.0, SketchZeroAngle);
        FPreview.SetThroughPoints(FFirstPoint, FSecondPoint, FCurrentPoint);
    }
}

void TSketchCircleCreationProcess::StartAtCentre()
{
    FSketch->SaveUndo();
    FCenterNode = new TSketchNode(FSketch, FCurrentPoint);
    FSketch->MainGraph()->AddNode(FCenterNode);
    FPreview.SetGeometry(FCurrentPoint, 0.0, 0.0, SketchZeroAngle);
    ConfigureCursor(false, false, FSketch->Options().FEllipseCreationSizeSticking != 0);
    FState = 1;
    ShowPanel();
    ShowValues();
}

void TSketchCircleCreationProcess::MouseDown(TSketchButton button, TSketchShift)
{
    if (button == TSketchButton::Right) {
        CancelCurve();
        return;
    }
    if (button != TSketchButton::Left)
        return;
    switch (FState) {
    case 0:
        StartAtCentre();
        break;
    case 1:
        Preview();
        FinishCurve();
        break;
    case 2:
        FFirstPoint = FCurrentPoint;
        FSketch->SaveUndo();
        FFirstNode = new TSketchNode(FSketch, FFirstPoint);
        FSketch->MainGraph()->AddNode(FFirstNode);
        FPreview.SetGeometry(FFirstPoint, 0.0, 0.0, SketchZeroAngle);
        FState = 3;
        break;
    case 3:
        Preview();
        if (FVariant == 1) {
            FCenterNode = new TSketchNode(FSketch, FPreview.Frame().centre);
            FSketch->MainGraph()->AddNode(FCenterNode);
            FinishCurve();
            FState = 2;
        } else {
            FState = 4;
            FSecondNode = new TSketchNode(FSketch, FSecondPoint);
            FSketch->MainGraph()->AddNode(FSecondNode);
        }
        break;
    case 4:
        Preview();
        FCenterNode = new TSketchNode(FSketch, FPreview.Frame().centre);
        FSketch->MainGraph()->AddNode(FCenterNode);
        FinishCurve();
        FState = 2;
        break;
    default:
        break;
    }
    ShowPanel();
    ShowValues();
}

void TSketchCircleCreationProcess::DeleteTemporaryNodes(bool centreToo)
{
    if (centreToo && FCenterNode)
        FSketch->MainGraph()->DeleteNode(FCenterNode);
    if (FFirstNode)
        FSketch->MainGraph()->DeleteNode(FFirstNode);
    if (FSecondNode)
        FSketch->MainGraph()->DeleteNode(FSecondNode);
    FCenterNode = FFirstNode = FSecondNode = nullptr;
}

void TSketchCircleCreationProcess::FinishCurve()
{
    if (!FCenterNode || FPreview.Frame().firstRadius <= Tiny) {
        CancelCurve();
        return;
    }
    FPreview.StoreGeometry();
    auto *circle = new TSketchEllipse(FSketch, FCenterNode, FPreview);
    AddJoinedCurve(circle);
    const TSketchVector centre = FCenterNode->GetPoint();
    FCenterNode = nullptr;
    DeleteTemporaryNodes(false);
    if (FSketch->Options().FContinuous && FVariant == 0) {
        FCurrentPoint = centre;
        StartAtCentre();
    } else {
        FState = FVariant == 0 ? 0 : 2;
        ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    }
}

void TSketchCircleCreationProcess::CancelCurve()
{
    if (!IsCreating())
        return;
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FState = FVariant == 0 ? 0 : 2;
    ShowValues();
    FSketch->SetCanUndo(false);
    DeleteTemporaryNodes(true);
}

void TSketchCircleCreationProcess::SetVariant(int v)
{
    CancelCurve();
    if (v >= 0 && v <= 2) {
        FVariant = v;
        FState = v == 0 ? 0 : 2;
        FPreview.SetGeometry(SketchZeroVector, 0.0, 0.0, SketchZeroAngle);
    }
    ShowPanel();
}

void TSketchCircleCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    if (code == 22 && FState == 0) {
        if (!ReadPair(QStringLiteral("eCircleCreation_x0"), QStringLiteral("eCircleCreation_y0"), a, b))
            return;
        FCurrentPoint = {a, b};
        StartAtCentre();
    } else if (code == 23 && FState == 1) {
        if (!ReadNumber(QStringLiteral("eCircleCreation_R"), a))
            return;
        if (a <= 0) {
            RefuseParameter();
            return;
        }
        FPreview.SetRadii(a);
        FinishCurve();
    }
}

void TSketchCircleCreationProcess::ShowValues()
{
    const TSketchVector c = FCenterNode ? FCenterNode->GetPoint() : FCurrentPoint;
    SetEdit(QStringLiteral("eCircleCreation_x0"), c.x);
    SetEdit(QStringLiteral("eCircleCreation_y0"), c.y);
    SetEdit(QStringLiteral("eCircleCreation_R"), FPreview.Frame().firstRadius);
}

void TSketchCircleCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipCircleCreation")); }

void TSketchCircleCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (IsCreating() && !FPreview.IsDegenerate())
        PaintPreview(painter, FPreview, 3);
}

void TSketchCircleCreationProcess::Forget(const TSketchControl *object)
{
    TSketchCurveCreationProcess::Forget(object);
    for (TSketchNode **n : {&FCenterNode, &FFirstNode, &FSecondNode})
        if (*n == object)
            *n = nullptr;
}

// ---------------------------------------------------------------- rectangles

void TSketchTwoClickCreationProcess::MouseDown(TSketchButton button, TSketchShift)
{
    if (button == TSketchButton::Right) {
        CancelCurve();
    } else if (button == TSketchButton::Left) {
        if (FState == 0) {
            FSketch->SaveUndo();
            StartShape();
            FState = 1;
        } else {
            FinishCurve();
        }
        ShowValues();
        ShowPanel();
    }
}

void TSketchTwoClickCreationProcess::CancelCurve()
{
    if (!IsCreating())
        return;
    FState = 0;
    ShowValues();
    FSketch->SetCanUndo(false);
}

TSketchRectangleCreationProcess::TSketchRectangleCreationProcess(TSketch *sketch) : TSketchTwoClickCreationProcess(sketch) {}

void TSketchRectangleCreationProcess::Enter()
{
    ConfigureCursor(true, false, FSketch->Options().FRectangleCreationSticking != 0);
    FState = 0;
}

void TSketchRectangleCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    ShowValues();
}

void TSketchRectangleCreationProcess::FinishCurve()
{
    const TSketchVector a = FCorner, c = FCurrentPoint;
    if (std::fabs(c.x - a.x) <= Tiny || std::fabs(c.y - a.y) <= Tiny) {
        CancelCurve();
        return;
    }
    // A, B, C, D round the rectangle.
    AddClosedPolyline(FSketch, {a, {a.x, c.y}, c, {c.x, a.y}});
    FState = 0;
}

void TSketchRectangleCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    if (code == 27) {
        if (!ReadPair(QStringLiteral("eRectangleCreation_x0"), QStringLiteral("eRectangleCreation_y0"), a, b))
            return;
        FSketch->SaveUndo();
        FCorner = FCurrentPoint = {a, b};
        FState = 1;
    } else if (code == 28 && FState == 1) {
        if (!ReadPair(QStringLiteral("eRectangleCreation_w"), QStringLiteral("eRectangleCreation_h"), a, b))
            return;
        FCurrentPoint = FCorner + TSketchVector(a, b);
        FinishCurve();
    }
    ShowValues();
}

void TSketchRectangleCreationProcess::ShowValues()
{
    const TSketchVector a = FState == 0 ? FCurrentPoint : FCorner;
    SetEdit(QStringLiteral("eRectangleCreation_x0"), a.x);
    SetEdit(QStringLiteral("eRectangleCreation_y0"), a.y);
    if (FState == 1) {
        SetEdit(QStringLiteral("eRectangleCreation_w"), FCurrentPoint.x - FCorner.x);
        SetEdit(QStringLiteral("eRectangleCreation_h"), FCurrentPoint.y - FCorner.y);
    }
}

void TSketchRectangleCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipRectangleCreation")); }

void TSketchRectangleCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (FState != 1)
        return;
    const TSketchVector a = FCorner, c = FCurrentPoint;
    PaintPolyline(painter, *FSketch, {a, {a.x, c.y}, c, {c.x, a.y}}, true);
}

// ---------------------------------------------------------------- chamfered rectangles

bool TSketchRectFaskaCreationProcess::ReadFaska()
{
    ISketchPalette *palette = FSketch->Palette();
    double size = 0.0;
    if (!NumberFormat::TryParseFloat(palette->EditText(QStringLiteral("eFaskaParameter2")), size) || !(size > 0)) {
        RefuseParameter();
        return false;
    }
    FSketch->FFaska2.size = size;
    static const char *buttons[] = {"sbFaskaSimple2", "sbFaskaCornerInner2", "sbFaskaArcOuter2", "sbFaskaArcInner2"};
    for (int kind = 0; kind < 4; ++kind)
        if (palette->IsDown(QString::fromLatin1(buttons[kind])))
            FSketch->FFaska2.kind = uint8_t(kind);
    FFaska = FSketch->FFaska2;
    return true;
}

void TSketchRectFaskaCreationProcess::MouseDown(TSketchButton button, TSketchShift shift)
{
    if (button == TSketchButton::Left && FState == 0 && !ReadFaska())
        return;
    TSketchRectangleCreationProcess::MouseDown(button, shift);
}

void TSketchRectFaskaCreationProcess::FinishCurve()
{
    const TSketchVector a = FCorner, c = FCurrentPoint;
    const double w = std::fabs(c.x - a.x), h = std::fabs(c.y - a.y);
    if (w <= Tiny || h <= Tiny) {
        CancelCurve();
        return;
    }
    // Corners that would meet or cross on a side would make the outline cross itself.
    if (2.0 * FFaska.size >= w || 2.0 * FFaska.size >= h) {
        RefuseParameter();
        CancelCurve();
        FSketch->SetCanUndo(false);
        return;
    }
    for (TSketchNode *corner : AddClosedPolyline(FSketch, {a, {a.x, c.y}, c, {c.x, a.y}}))
        ChamferNode(FSketch->MainGraph(), corner, FFaska);
    FState = 0;
}

void TSketchRectFaskaCreationProcess::ShowPanel()
{
    FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipRectangleCreation"));
}

// ---------------------------------------------------------------- polygons

TSketchPolygonCreationProcess::TSketchPolygonCreationProcess(TSketch *sketch) : TSketchTwoClickCreationProcess(sketch) {}

void TSketchPolygonCreationProcess::Enter()
{
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FState = 0;
}

bool TSketchPolygonCreationProcess::SetCount(int n)
{
    if (n < 3 || n > MaxVertexCount)
        return false;
    FCount = n;
    return true;
}

std::vector<TSketchVector> TSketchPolygonCreationProcess::Vertices() const
{
    std::vector<TSketchVector> out;
    const double step = SketchTwoPi / FCount;
    for (int i = 0; i < FCount; ++i) {
        const double phi = FAngle + step * i;
        out.push_back({FCenter.x + FRadius * std::cos(phi), FCenter.y - FRadius * std::sin(phi)});
    }
    return out;
}

void TSketchPolygonCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    if (FState == 0) {
        FCenter = FCurrentPoint;
    } else {
        const TSketchVector d = FCurrentPoint - FCenter;
        FRadius = d.Length();
        FAngle = FRadius == 0.0 ? 0.0 : std::atan2(-d.y, d.x);
        if (FAngle < 0)
            FAngle += SketchTwoPi;
    }
    ShowValues();
}

void TSketchPolygonCreationProcess::FinishCurve()
{
    if (FRadius <= Tiny) {
        CancelCurve();
        return;
    }
    AddClosedPolyline(FSketch, Vertices());
    FState = 0;
}

void TSketchPolygonCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    if (code == 29) {
        if (!ReadPair(QStringLiteral("ePolygonCreation_x"), QStringLiteral("ePolygonCreation_y"), a, b))
            return;
        if (FState == 0)
            FSketch->SaveUndo();
        FCenter = {a, b};
        FState = 1;
    } else if (code == 30 && FState == 1) {
        // The angle is typed in degrees with ',' as in every edit ("22,5").
        if (!ReadNumber(QStringLiteral("ePolygonCreation_Angle"), a))
            return;
        FAngle = DegToRad(a);
    } else if (code == 31 && FState == 1) {
        if (!ReadNumber(QStringLiteral("ePolygonCreation_R"), a))
            return;
        if (a <= 0) {
            RefuseParameter();
            return;
        }
        FRadius = a;
        FinishCurve();
    } else if (code == 32) {
        if (!ReadNumber(QStringLiteral("ePolygonCreation_Count"), a))
            return;
        if (a != std::floor(a) || !SetCount(int(std::clamp(a, 0.0, double(MaxVertexCount) + 1))))
            RefuseParameter();
    }
    ShowValues();
}

void TSketchPolygonCreationProcess::ShowValues()
{
    SetEdit(QStringLiteral("ePolygonCreation_x"), FCenter.x);
    SetEdit(QStringLiteral("ePolygonCreation_y"), FCenter.y);
    SetEdit(QStringLiteral("ePolygonCreation_R"), FRadius);
    FSketch->Palette()->SetEditText(QStringLiteral("ePolygonCreation_Angle"), NumberFormat::FormatFloat(RadToDeg(FAngle), 2));
    SetEdit(QStringLiteral("ePolygonCreation_Count"), FCount);
}

void TSketchPolygonCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipPolygonCreation")); }

void TSketchPolygonCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (FState == 1)
        PaintPolyline(painter, *FSketch, Vertices(), true);
}
