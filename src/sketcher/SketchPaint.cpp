// The sketch's picture: curves first, node marks over them, then the current tool's feedback and
// the cursor's marks. Painted whole after each change over the view's last picture.
#include "sketcher/Sketch.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"

#include <QPainter>

namespace {

// Degenerate curves and kinds without a case give an empty polygon, so the caller has nothing to
// draw for them.
QPolygon CurvePolyline(const TSketch &sketch, const TSketchCurve &curve)
{
    QPolygon line;
    switch (curve.GetKind()) {
    case 1: {
        const auto &d = static_cast<const TSketchBezierCurve &>(curve).Data();
        if (d.IsDegenerate())
            break;
        if (d.IsStraight()) {
            line << sketch.ToScreen(d.StartPoint()) << sketch.ToScreen(d.EndPoint());
            break;
        }
        // n pieces need n + 1 points, 16 for the default 15. The last one is the stored end point
        // rather than a computed one, so the line meets its node without rounding error.
        const int n = std::max(1, sketch.Options().FBezierCurveDrawingDivision);
        for (int i = 0; i <= n; ++i)
            line << sketch.ToScreen(i == n ? d.EndPoint() : d.PointAt(double(i) / n));
        break;
    }
    case 2: {
        const auto &d = static_cast<const TSketchArc &>(curve).Data();
        if (d.IsDegenerate())
            break;
        if (d.IsEndPointMode()) {
            line << sketch.ToScreen(d.GetStartPoint()) << sketch.ToScreen(d.GetEndPoint());
            break;
        }
        const int n = std::max(1, sketch.Options().FArcDrawingDivision);
        // Points are spread evenly over the sweep: with n = 20, i = 5 lies a quarter of the sweep
        // past the start angle.
        for (int i = 0; i <= n; ++i)
            line << sketch.ToScreen(d.PointAtAngle(TSketchAngle::FromSum(d.StartAngle(), d.Sweep().Value() * i / n)));
        break;
    }
    case 3: {
        const auto &d = static_cast<const TSketchEllipse &>(curve).Data();
        if (d.IsDegenerate())
            break;
        const int n = std::max(1, sketch.Options().FEllipseDrawingDivision);
        // i % n turns the last step back into angle 0, so the outline closes on exactly the pixel
        // it began at.
        for (int i = 0; i <= n; ++i)
            line << sketch.ToScreen(d.PointAtAngle(TSketchAngle(SketchTwoPi * (i % n) / n, 0)));
        break;
    }
    default:
        break;
    }
    return line;
}

} // namespace

void TSketch::Paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Without a manager the sketch still paints, but with no hover colours and no tool feedback.
    const TSketchManager *manager = FManager.get();
    FMainGraph->FCurves->ForEach([&](TSketchCurve *c) {
        const bool hot = manager && c == manager->FHoverCurve;
        painter.setPen(QPen(hot ? QColor(255, 0, 0) : QColor(0, 0, 255), 1));
        painter.drawPolyline(CurvePolyline(*this, *c));
    });
    const int s = FOptions.FNodeSize;
    FMainGraph->FNodes->ForEach([&](TSketchNode *n) {
        const QPoint q = ToScreen(n->GetPoint());
        const bool hot = manager && n == manager->FHoverNode;
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(hot ? QBrush(Qt::black) : QBrush(Qt::white));
        // For s = 2 the box takes in the pixels from q - 2 to q + 2, which keeps it centred on the
        // node.
        const QRect box(q.x() - s, q.y() - s, 2 * s + 1, 2 * s + 1);
        // The mark tells the node's state: a diamond cannot be joined, a circle already has two or
        // more curves, a square is free or has one. Size 0 leaves room for a single pixel only.
        if (s == 0)
            painter.drawPoint(q);
        else if (!n->IsJoinable())
            painter.drawPolygon(QPolygon{QPoint(q.x(), q.y() - s), QPoint(q.x() - s, q.y()), QPoint(q.x(), q.y() + s),
                                         QPoint(q.x() + s, q.y())});
        else if (n->FJoinedCurves.Count >= 2)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    });
    // The last node leaves a white or black brush behind, which would fill the shapes that the
    // feedback draws.
    painter.setBrush(Qt::NoBrush);
    if (manager)
        manager->PaintFeedback(painter);
    if (FCursor)
        FCursor->Paint(painter);
    painter.restore();
}
