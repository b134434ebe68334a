/*
 * Draws overlay shapes given in 3D with a QPainter: points are first projected to pixels of the
 * active view, and the shapes are then built in 2D, so marker sizes and arrow lengths are in
 * pixels and do not shrink with distance. The painting functions that change the pen put it back
 * on return, but the transparent background mode some of them set stays on. The last function
 * supplies the painter itself, running a callback over one view's picture and presenting the
 * result.
 */
#include "engine/OverlayPainting.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {
struct P2 {
    float x = 0, y = 0;
};
// Short form of ProjectToView that returns the pixel position as a value.
P2 S(CMyD3DApp &app, const D3DVECTOR &p)
{
    P2 s;
    ProjectToView(app, p, s.x, s.y);
    return s;
}
// Unit vector of (x, y); (0, 0) for a zero vector. Returns the former length.
float Normalize(float &x, float &y)
{
    const float len = std::hypot(x, y);
    if (len > 0) {
        x /= len;
        y /= len;
    } else {
        x = y = 0;
    }
    return len;
}
int Floor(float v) { return int(std::floor(v)); }

// Keeps the painter's pen and restores it at the end of a scope.
struct TPenKeeper {
    // The pen is copied at construction, so a keeper must be created before the first setPen of
    // its scope. The painter is held by reference and must outlive the keeper.
    explicit TPenKeeper(QPainter &p) : painter(p), pen(p.pen()) {}
    ~TPenKeeper() { painter.setPen(pen); }
    QPainter &painter;
    QPen pen;
};
}

void ProjectToView(CMyD3DApp &app, const D3DVECTOR &p, float &x, float &y)
{
    float sx = 0, sy = 0;
    app.ProjectToScreen(p, sx, sy);
    // Moves the origin to the top-left corner of the active rectangle: a screen x of 900 with left
    // at 640 gives 260.
    const RECT r = app.ActiveRect();
    x = sx - float(r.left);
    y = sy - float(r.top);
}

void PaintPointMarker(QPainter &canvas, const D3DVECTOR &p, int h, CMyD3DApp &app, const QColor &colour)
{
    canvas.setBackgroundMode(Qt::TransparentMode);
    const P2 s = S(app, p);
    // h is half the side, so 4 gives a square 8 pixels wide, whatever the distance of the point.
    const float fh = float(h);
    QPolygon square;
    square << QPoint(int(s.x + fh), int(s.y + fh)) << QPoint(int(s.x - fh), int(s.y + fh))
           << QPoint(int(s.x - fh), int(s.y - fh)) << QPoint(int(s.x + fh), int(s.y - fh));
    TPenKeeper keep(canvas);
    canvas.setPen(QPen(colour, 3, Qt::SolidLine));
    canvas.drawPolygon(square);
}

void PaintLine3D(QPainter &canvas, CMyD3DApp &app, const D3DVECTOR &a, const D3DVECTOR &b, const QColor &colour)
{
    const P2 s1 = S(app, a), s2 = S(app, b);
    TPenKeeper keep(canvas);
    canvas.setPen(QPen(colour, 3, Qt::SolidLine));
    // Floor keeps rounding in one direction across zero: -0.5 becomes -1, where an int cast would
    // give 0.
    canvas.drawLine(Floor(s1.x), Floor(s1.y), Floor(s2.x), Floor(s2.y));
}

void PaintSegmentWithMarkers(QPainter &canvas, const D3DVECTOR &a, const D3DVECTOR &b, int h, CMyD3DApp &app,
                             const QColor &colour)
{
    PaintLine3D(canvas, app, a, b, colour);
    PaintPointMarker(canvas, a, h, app, colour);
    PaintPointMarker(canvas, b, h, app, colour);
}

void PaintBox3D(QPainter &canvas, const D3DVECTOR &c0, const D3DVECTOR &c1, const D3DMATRIX *m, int h,
                CMyD3DApp &app, const QColor &colour)
{
    // The box is held as one corner and three edge vectors, so a rotated box needs no more than
    // these four transformed.
    D3DVECTOR ex{c1.x - c0.x, 0, 0}, ey{0, c1.y - c0.y, 0}, ez{0, 0, c1.z - c0.z}, base = c0;
    if (m) {
        D3DMATRIX linear = *m;
        // Edges are directions, not positions. With the translation left in, it would be added to
        // each edge as well as to the base corner.
        linear._41 = linear._42 = linear._43 = 0;
        TransformPoint(ex, ex, linear);
        TransformPoint(ey, ey, linear);
        TransformPoint(ez, ez, linear);
        TransformPoint(base, c0, *m);
    }
    const D3DVECTOR corners[4] = {base, base + ex, base + ex + ey, base + ey};
    // Each pass draws one edge of the base, the matching edge shifted by ez, and the edge joining
    // the two faces with its markers. Four passes give 12 edges and 8 marked corners; at k = 3 the
    // modulo closes the loop to corner 0.
    for (int k = 0; k < 4; ++k) {
        const D3DVECTOR &a = corners[k], &b = corners[(k + 1) % 4];
        PaintLine3D(canvas, app, a, b, colour);
        PaintLine3D(canvas, app, a + ez, b + ez, colour);
        PaintSegmentWithMarkers(canvas, a, a + ez, h, app, colour);
    }
}

void PaintLine3DThick(QPainter &canvas, const D3DVECTOR &a, const D3DVECTOR &b, float, float, CMyD3DApp &app,
                      const QColor &colour)
{
    const P2 s1 = S(app, a), s2 = S(app, b);
    TPenKeeper keep(canvas);
    // Starts from the current pen, so its style and caps carry over, unlike in PaintLine3D, which
    // builds a new solid pen.
    QPen pen = canvas.pen();
    pen.setColor(colour);
    pen.setWidth(3);
    canvas.setPen(pen);
    canvas.drawLine(Floor(s1.x), Floor(s1.y), Floor(s2.x), Floor(s2.y));
}

// Extends the line through both points to the borders of the view. Nothing is drawn if the points
// project to the same pixel position, as when looking along the line, since no direction is left.
void PaintViewLine(QPainter &canvas, CMyD3DApp &app, const D3DVECTOR &p, const D3DVECTOR &q, const QColor &colour,
                   Qt::PenStyle style)
{
    const P2 s1 = S(app, p), s2 = S(app, q);
    uint32_t W = 0, H = 0;
    app.GetViewSize(W, H);
    float dx = s1.x - s2.x, dy = s1.y - s2.y;
    if (Normalize(dx, dy) < 0.0001f)
        return;
    // In a view of 800 by 600, a level line at y = 100 skips the top and bottom borders, because
    // dy is 0, and hits (0, 100) and (800, 100). The tests on found keep writes inside this array.
    P2 hits[2];
    int found = 0;
    const float w = float(W), h = float(H);
    // Top, bottom, left, right.
    if (std::fabs(dy) > 1e-12f) {
        for (float border : {0.0f, h}) {
            if (found == 2)
                break;
            const float t = (border - s1.y) / dy, x = s1.x + t * dx;
            if (x >= 0 && x <= w)
                hits[found++] = {x, border};
        }
    }
    if (std::fabs(dx) > 1e-12f) {
        for (float border : {0.0f, w}) {
            if (found == 2)
                break;
            const float t = (border - s1.x) / dx, y = s1.y + t * dy;
            if (y >= 0 && y <= h)
                hits[found++] = {border, y};
        }
    }
    if (found < 2)
        return;
    TPenKeeper keep(canvas);
    QPen pen = canvas.pen();
    pen.setStyle(style);
    pen.setColor(colour);
    canvas.setPen(pen);
    canvas.drawLine(Floor(hits[0].x), Floor(hits[0].y), Floor(hits[1].x), Floor(hits[1].y));
}

void PaintDirectionMarker(QPainter &canvas, const D3DVECTOR &p, const D3DVECTOR &d, CMyD3DApp &app,
                          const QColor &colour, Qt::PenStyle style)
{
    const float len = Length(d);
    // Only the direction counts, because PaintViewLine extends the line itself. The short step
    // keeps the second point close to p however long d is.
    const D3DVECTOR unit = len > 0 ? (1 / len) * d : d;
    PaintViewLine(canvas, app, p, p + 0.001f * unit, colour, style);
}

void PaintArrow3D(QPainter &canvas, const D3DVECTOR &p, const D3DVECTOR &d, float length, float, CMyD3DApp &app,
                  const QColor &colour, int width)
{
    TPenKeeper keep(canvas);
    QPen pen = canvas.pen();
    pen.setColor(colour);
    pen.setWidth(width);
    canvas.setPen(pen);
    const P2 s1 = S(app, p), s2 = S(app, p + d);
    // Points from the projected p + d back to p, so the tip sits at p and the barbs lie on the
    // side away from d. With s1 at (100, 100), s2 at (150, 100) and length 10, the barbs are (90,
    // 97) and (90, 103). If d projects to nothing, both vectors are zero and the outline collapses
    // to the tip.
    float ux = s1.x - s2.x, uy = s1.y - s2.y;
    Normalize(ux, uy);
    float wx = -(s1.y - s2.y), wy = s1.x - s2.x; // perpendicular
    Normalize(wx, wy);
    ux *= length;
    uy *= length;
    wx *= 3;
    wy *= 3;
    QPolygon outline;
    outline << QPoint(int(s1.x), int(s1.y)) << QPoint(int(s1.x + ux + wx), int(s1.y + uy + wy))
            << QPoint(int(s1.x + ux - wx), int(s1.y + uy - wy)) << QPoint(int(s1.x), int(s1.y));
    canvas.drawPolyline(outline);
}

void PaintText3D(QPainter &canvas, const D3DVECTOR &p, const QString &text, CMyD3DApp &app)
{
    canvas.setBackgroundMode(Qt::TransparentMode);
    PaintLabel3D(canvas, app, p, text);
}

// The large rectangle only gives the text room, so that its edges do not cut off ordinary labels.
void PaintLabel3D(QPainter &canvas, CMyD3DApp &app, D3DVECTOR p, const QString &text)
{
    const P2 s = S(app, p);
    // The text's top-left corner at the point, as GDI text output places it.
    canvas.drawText(QRect(int(s.x), int(s.y), 4096, 4096), Qt::AlignLeft | Qt::AlignTop, text);
}

// Draws a zone of radius r around the axis from a to b in one of three forms, chosen by the angle
// between that axis and the view direction.
void PaintBindZone(QPainter &canvas, const D3DVECTOR &a, const D3DVECTOR &b, double r, CMyD3DApp &app)
{
    canvas.setBackgroundMode(Qt::TransparentMode);
    TPenKeeper keep(canvas);
    QPen pen = canvas.pen();
    pen.setWidth(1);
    CCamera *camera = GetViewCamera(&app, uint32_t(app.ActiveView));
    D3DVECTOR v = camera ? camera->m_vEye - camera->m_vTarget : D3DVECTOR{0, 0, 1};
    if (Length(v) > 0)
        v = (1 / Length(v)) * v;
    const P2 s1 = S(app, a), s2 = S(app, b);
    const float m = float(r * app.GetScreenScale(nullptr) * 1000);
    float ex = s2.x - s1.x, ey = s2.y - s1.y;
    float fx = -(s2.y - s1.y), fy = s2.x - s1.x;
    Normalize(ex, ey);
    Normalize(fx, fy);
    D3DVECTOR ab = b - a;
    const float len = Length(ab);
    // The absolute cosine: 1 when looking along the axis, 0 when looking across it. Above 0.99,
    // within about 8 degrees of the axis, the zone is a circle with a cross; below 0.01 it is a
    // rectangle; in between, only a short axis mark at a is drawn. Coinciding points give 0.
    const float c = len > 0 ? std::fabs(Dot((1 / len) * ab, v)) : 0;
    // pen is a copy, so a style change has no effect on the canvas until it is set again.
    auto style = [&](Qt::PenStyle st) {
        pen.setStyle(st);
        canvas.setPen(pen);
    };
    if (c > 0.99f) {
        style(Qt::DashLine);
        canvas.drawEllipse(QRect(QPoint(Floor(s1.x - m), Floor(s1.y - m)), QPoint(Floor(s1.x + m), Floor(s1.y + m))));
        style(Qt::DashDotLine);
        canvas.drawLine(Floor(s1.x - m - 10), Floor(s1.y), Floor(s1.x + m + 10), Floor(s1.y));
        canvas.drawLine(Floor(s1.x), Floor(s1.y - m - 10), Floor(s1.x), Floor(s1.y + m + 10));
    } else if (c >= 0.01f) {
        style(Qt::DashDotLine);
        canvas.drawLine(int(s1.x - 10 * ex), int(s1.y - 10 * ey), int(s1.x + 10 * ex), int(s1.y + 10 * ey));
    } else {
        style(Qt::DashLine);
        // With s1 at (100, 100), s2 at (200, 100) and m = 20, the corners run (100, 120), (100,
        // 80), (200, 80), (200, 120). The first is repeated because a polyline does not close
        // itself.
        QPolygon outline;
        outline << QPoint(int(s1.x + m * fx), int(s1.y + m * fy)) << QPoint(int(s1.x - m * fx), int(s1.y - m * fy))
                << QPoint(int(s2.x - m * fx), int(s2.y - m * fy)) << QPoint(int(s2.x + m * fx), int(s2.y + m * fy))
                << QPoint(int(s1.x + m * fx), int(s1.y + m * fy));
        canvas.drawPolyline(outline);
        style(Qt::DashDotLine);
        canvas.drawLine(int(s1.x - 10 * ex), int(s1.y - 10 * ey), int(s2.x + 10 * ex), int(s2.y + 10 * ey));
    }
}

bool PaintOverViewPicture(CMyD3DApp &app, uint32_t view, const std::function<void(QPainter &)> &paint, const QRect &area)
{
    IRenderDevice *device = app.Device();
    // The order matters: device is tested before IsOpen is called on it, and view is checked
    // against ViewCount before it indexes Views.
    if (app.UpdateDepth > 0 || app.RenderingSuspended || !device || !device->IsOpen() || view >= app.ViewCount || !app.Views[view].Open)
        return false;
    device->SelectView(int(view));
    device->Paint(paint, QRegion(area & app.WholeView(view)));
    device->Present(int(view));
    // Hands the selection back to the active view, so later device calls do not land in the view
    // painted here. A negative ActiveView leaves this view selected.
    if (app.ActiveView >= 0 && uint32_t(app.ActiveView) != view)
        device->SelectView(app.ActiveView);
    return true;
}
