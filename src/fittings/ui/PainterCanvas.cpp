/*
 * Draws world-space lines and boxes with a QPainter through the app's projection; both are held by
 * reference and must outlive the canvas.
 */
#include "fittings/ui/PainterCanvas.h"

#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"

#include <QPainter>
#include <cmath>

namespace Fittings {

void TPainterCanvas::Line(const D3DVECTOR &a, const D3DVECTOR &b, uint32_t colour, int width)
{
    float ax = 0, ay = 0, bx = 0, by = 0;
    FApp.ProjectToScreen(a, ax, ay);
    FApp.ProjectToScreen(b, bx, by);
    // A NaN or infinity in one coordinate carries into the sum, so one test covers both ends.
    if (!std::isfinite(ax + ay + bx + by)) return;
    const QPen kept = FPainter.pen();
    FPainter.setPen(QPen(QColor(QRgb(colour)), width));
    FPainter.drawLine(QPointF(ax, ay), QPointF(bx, by));
    FPainter.setPen(kept);
}

void TPainterCanvas::Box(const D3DVECTOR &min, const D3DVECTOR &max, const D3DMATRIX &world, uint32_t colour)
{
    PaintBox3D(FPainter, min, max, &world, 0, FApp, QColor(QRgb(colour)));
}

}
