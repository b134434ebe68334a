/*
 * Two mouse tools that work on curves already in the main graph. The sizing tool does its work in
 * Track, which finds the nearest curve, stores its length and that of its chain, and sends both to
 * the palette. The node tool works in two steps: Hover picks a target curve and the parameter on
 * it, then MouseDown splits the curve there. Both hold a bare curve pointer between events, so
 * Forget has to drop it when that object goes away.
 */
#include "sketcher/SketchCurveTools.h"

#include "sketcher/Sketch.h"
#include "sketcher/SketchCursor.h"

#include <QPainter>

void TSketchCurveSizingProcess::Track(TSketchShift)
{
    FCursorPoint = FSketch->Cursor()->GetPoint();
    // The nearest curve is measured however far it lies from the cursor.
    FMeasuredCurve = nullptr;
    FSketch->MainGraph()->NearestCurve(FCursorPoint, FMeasuredCurve);
    if (FMeasuredCurve) {
        FCurveLength = FMeasuredCurve->GetLength();
        FChainLength = FSketch->MainGraph()->ContourLength(FMeasuredCurve);
    } else {
        FCurveLength = FChainLength = 0.0;
    }
    // The palette keeps the last values while nothing of non-zero length is measured.
    if (FMeasuredCurve && FCurveLength != 0.0)
        ShowValues();
    FSketch->Changed();
}

void TSketchCurveSizingProcess::ShowPanel()
{
    FSketch->Palette()->SetDown(QStringLiteral("sbCurveAddSizing"), true);
    FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipCurveSizing"));
}

void TSketchCurveSizingProcess::ShowValues()
{
    FSketch->Palette()->SetEditText(QStringLiteral("eCurveSizing_Local"), QString::number(FCurveLength, 'f', 0));
    FSketch->Palette()->SetEditText(QStringLiteral("eCurveSizing_Global"), QString::number(FChainLength, 'f', 0));
}

void TSketchCurveSizingProcess::PaintFeedback(QPainter &painter) const
{
    if (!FMeasuredCurve || FCurveLength == 0.0)
        return;
    // The measured curve in grey over its normal drawing.
    painter.setPen(QPen(QColor(0xAA, 0xAA, 0xAA), 2));
    // At least one step, so the division by n is never by zero; a value of 4 gives five points, at
    // 0, 0.25, 0.5, 0.75 and 1.
    const int n = std::max(FMeasuredCurve->DrawingDivision(), 1);
    QPolygon line;
    for (int i = 0; i <= n; ++i)
        line << FSketch->ToScreen(FMeasuredCurve->GetData()->PointAt(double(i) / n));
    painter.drawPolyline(line);
}

void TSketchCurveSizingProcess::Forget(const TSketchControl *object)
{
    // The lengths are dropped with the curve, so the accessors do not go on reporting a size for a
    // curve no longer held.
    if (FMeasuredCurve == object) {
        FMeasuredCurve = nullptr;
        FCurveLength = FChainLength = 0.0;
    }
}

void TSketchCurveAddNodeProcess::Enter()
{
    ConfigureCursor(true, false, false);
    FHasTarget = false;
    FTargetCurve = nullptr;
}

void TSketchCurveAddNodeProcess::Hover()
{
    TSketchCursor *cursor = FSketch->Cursor();
    const TSketchVector p = cursor->GetPoint();
    TSketchCurve *curve = nullptr;
    bool found = false;
    if (!cursor->FOnNode) {
        const double d = FSketch->MainGraph()->NearestCurve(p, curve);
        // The distance is compared in pixels, so the catch range looks the same at any zoom. Only
        // the single nearest curve is tested: if it is not of kind 1, a Bezier curve slightly
        // farther off is not tried. Kind 1 is also what makes the cast below valid.
        found = curve && d != -1.0 && curve->GetKind() == 1 && FSketch->ToPixels(d) <= FSketch->Options().FLineStickingRange;
    }
    if (found) {
        FTargetCurve = static_cast<TSketchBezierCurve *>(curve);
        FSplitParameter = FTargetCurve->Data().NearestParameter(p);
        FNodePoint = FTargetCurve->Data().PointAt(FSplitParameter);
    } else {
        FTargetCurve = nullptr;
    }
    FHasTarget = found;
    cursor->SetShape(FHasTarget ? crSketchArrowPlus : crSketchArrow);
    FSketch->Changed();
}

void TSketchCurveAddNodeProcess::MouseDown(TSketchButton button, TSketchShift)
{
    if (button != TSketchButton::Left || !FHasTarget || !FTargetCurve)
        return;
    // The curve's ends cannot take a second node.
    if (!(FSplitParameter > 0.0 && FSplitParameter < 1.0))
        return;
    // The snapshot comes before the split, because SplitCurve leaves undo to its caller.
    FSketch->SaveUndo();
    // The target moves to a local and the fields are cleared first: SplitCurve puts two other
    // curves in its place, and the stored pointer must not outlive it.
    TSketchBezierCurve *target = FTargetCurve;
    FHasTarget = false;
    FTargetCurve = nullptr;
    FSketch->MainGraph()->SplitCurve(target, FSplitParameter);
}

void TSketchCurveAddNodeProcess::ShowPanel()
{
    FSketch->Palette()->SetDown(QStringLiteral("sbDrawMode"), true);
    FSketch->Palette()->SetDown(QStringLiteral("sbCurveAddNode"), true);
    FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipCurveAddNode"));
}

void TSketchCurveAddNodeProcess::ShowValues()
{
    // Emptied first, so the coordinates of an earlier target do not remain when there is none now.
    ClearValues();
    if (FHasTarget) {
        SetEdit(QStringLiteral("eCurveAddNode_x"), FNodePoint.x);
        SetEdit(QStringLiteral("eCurveAddNode_y"), FNodePoint.y);
    }
}

void TSketchCurveAddNodeProcess::ClearValues()
{
    FSketch->Palette()->SetEditText(QStringLiteral("eCurveAddNode_x"), QString());
    FSketch->Palette()->SetEditText(QStringLiteral("eCurveAddNode_y"), QString());
}

void TSketchCurveAddNodeProcess::PaintFeedback(QPainter &painter) const
{
    if (!FHasTarget)
        return;
    const int s = FSketch->Options().FNodeSize;
    const QPoint c = FSketch->ToScreen(FNodePoint);
    painter.fillRect(QRect(c - QPoint(s, s), c + QPoint(s, s)), QColor(255, 0, 0));
}

void TSketchCurveAddNodeProcess::Forget(const TSketchControl *object)
{
    if (FTargetCurve == object) {
        FTargetCurve = nullptr;
        FHasTarget = false;
    }
}
