/*
 * Marks zone borders with blue lines in views that look across the zone's direction. With no
 * active camera, or with its eye on its target, it returns before touching the painter.
 */
#include "engine/ZoneLines.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"
#include "geometry/Vector3D.h"

#include <QPainter>
#include <cmath>

void PaintZoneLines(QPainter &canvas, CMyD3DApp &app, const std::vector<TZoneLines> &zones)
{
    CCamera *camera = CCamera::ActiveCamera();
    if (!camera) return;
    D3DVECTOR view;
    SubtractVectors3(view, camera->m_vTarget, camera->m_vEye);
    if (Normalize3(view) == 0) return;
    canvas.save();
    QPen pen = canvas.pen();
    pen.setWidth(2);
    canvas.setPen(pen);
    for (const TZoneLines &zone : zones) {
        // 0.01 is the cosine of about 89.4 degrees, so a view up to some 0.6 degrees off square
        // still shows the lines.
        if (std::fabs(static_cast<double>(CosAngle3(view, zone.Direction))) >= 0.01) continue;
        D3DVECTOR along;
        CrossProduct3(along, view, zone.Direction);
        if (Normalize3(along) == 0) continue;
        PaintDirectionMarker(canvas, zone.Border1, along, app, Qt::blue, Qt::SolidLine);
        PaintDirectionMarker(canvas, zone.Border2, along, app, Qt::blue, Qt::SolidLine);
    }
    canvas.restore();
}
