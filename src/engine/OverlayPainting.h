#pragma once
// Flat marks painted over a 3D view through the camera projection: point markers, box edges,
// lines across the view, arrowheads, texts and bind zones. Each operation projects, paints
// and restores the pen it changed; the painter paints in view pixels.
#include "engine/EngineMath.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;
class CMyD3DApp;

// The view-pixel position of a world point in the active view.
void ProjectToView(CMyD3DApp &app, const D3DVECTOR &p, float &x, float &y);

void PaintPointMarker(QPainter &canvas, const D3DVECTOR &p, int h, CMyD3DApp &app, const QColor &colour);
void PaintLine3D(QPainter &canvas, CMyD3DApp &app, const D3DVECTOR &a, const D3DVECTOR &b, const QColor &colour);
void PaintSegmentWithMarkers(QPainter &canvas, const D3DVECTOR &a, const D3DVECTOR &b, int h, CMyD3DApp &app,
                             const QColor &colour);
void PaintBox3D(QPainter &canvas, const D3DVECTOR &c0, const D3DVECTOR &c1, const D3DMATRIX *m, int h,
                CMyD3DApp &app, const QColor &colour);
void PaintLine3DThick(QPainter &canvas, const D3DVECTOR &a, const D3DVECTOR &b, float, float, CMyD3DApp &app,
                      const QColor &colour);
// The line through p and q across the whole view; nothing when they project onto one spot.
void PaintViewLine(QPainter &canvas, CMyD3DApp &app, const D3DVECTOR &p, const D3DVECTOR &q, const QColor &colour,
                   Qt::PenStyle style);
void PaintDirectionMarker(QPainter &canvas, const D3DVECTOR &p, const D3DVECTOR &d, CMyD3DApp &app,
                          const QColor &colour, Qt::PenStyle style);
void PaintArrow3D(QPainter &canvas, const D3DVECTOR &p, const D3DVECTOR &d, float length, float, CMyD3DApp &app,
                  const QColor &colour, int width);
void PaintText3D(QPainter &canvas, const D3DVECTOR &p, const QString &text, CMyD3DApp &app);
void PaintLabel3D(QPainter &canvas, CMyD3DApp &app, D3DVECTOR p, const QString &text);
void PaintBindZone(QPainter &canvas, const D3DVECTOR &a, const D3DVECTOR &b, double r, CMyD3DApp &app);

// Paints over the view's last picture and shows it, without drawing the scene (a blinking
// caret); false while a render is held or there is no open device, when nothing is painted.
bool PaintOverViewPicture(CMyD3DApp &app, uint32_t view, const std::function<void(QPainter &)> &paint, const QRect &area);
