/*
 * Builds an axes gizmo around Pivot, draws it, finds which element lies under the cursor and turns
 * mouse movement into drag callbacks. HitTest and Paint take the same lengths from Sizes and the
 * same points from TGeometry, then send them through the stored rotation and the view's
 * projection, so what is lit matches what is drawn. Hit tests compare in the projection's pixels,
 * while Paint subtracts the view origin. UpdateTransform has to run after Pivot or Angles change,
 * since both paths read the stored matrix. The mouse handlers share Hot, Dragging and the last
 * cursor position.
 */
#include "viewtools/AxesController.h"

#include "engine/MyD3DApp.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// Without an application the scale is 0, which Sizes rejects, so the gizmo neither draws nor hits.
float TAppGizmoView::ScreenScale(const D3DVECTOR &p) { return FApp ? FApp->GetScreenScale(&p) : 0.f; }

QPoint TAppGizmoView::Project(const D3DVECTOR &p)
{
    int32_t x = 0, y = 0;
    if (FApp) FApp->ProjectToScreenPoint(p, x, y);
    return {x, y};
}

QPoint TAppGizmoView::ViewOrigin()
{
    if (!FApp) return {};
    const RECT r = FApp->ActiveRect();
    return {int(r.left), int(r.top)};
}

namespace Gizmo {

namespace {
// The unsigned angle at q between a - q and b - q (NaN when either vector is zero).
double AngleAt(QPoint q, QPoint a, QPoint b)
{
    const double ux = a.x() - q.x(), uy = a.y() - q.y(), vx = b.x() - q.x(), vy = b.y() - q.y();
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0 || lv == 0) return std::nan("");
    // Rounding can push the cosine of parallel vectors just past 1 or -1, where acos returns NaN;
    // the clamp prevents that.
    return std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
}
}

// A hit is closer than 5 pixels to the line and between the ends. For A (0,0) and B (100,0), the
// point (50,4) is 4 pixels off and sees AB under an obtuse angle, so it hits; (0,4) is as near,
// but its angle is acute, so it misses.
bool SegmentHit(QPoint q, QPoint a, QPoint b)
{
    // A segment that projects to one pixel, such as an axis pointing at the viewer, has no
    // direction to measure from, so just that pixel counts.
    if (a == b) return q == a;
    if (q == a || q == b) return true;
    double d;
    if (a.x() == b.x()) d = std::abs(q.x() - a.x());
    else if (a.y() == b.y()) d = std::abs(q.y() - a.y());
    else {
        const double ex = b.x() - a.x(), ey = b.y() - a.y();
        // The cross product of AB with AQ, divided by the length of AB, is the perpendicular
        // distance.
        d = std::fabs(ey * (q.x() - a.x()) - ex * (q.y() - a.y())) / std::sqrt(ey * ey + ex * ex);
    }
    if (d >= 5) return false;
    // Within the circle on AB as diameter: points beyond either end do not count.
    return AngleAt(q, a, b) >= 1.5707963267948966;
}

// Adds the angles under which q sees each edge. Inside a convex outline they make a full turn, as
// with four right angles at the centre of a square; outside they fall short of it. The vertices
// must follow the outline, because each is paired with the one before it and the first with the
// last.
bool PolygonHit(QPoint q, const std::vector<QPoint> &v)
{
    if (v.empty()) return false;
    double sum = 0;
    for (size_t i = 0; i < v.size(); ++i) sum += AngleAt(q, v[(i + v.size() - 1) % v.size()], v[i]);
    // A vertex under the cursor makes the sum NaN: outside.
    return std::fabs(sum) >= 6.283184307179586;
}

}

CAxesController::CAxesController(IGizmoView *view, int armLength, int handleSize)
    : ArmLength(armLength), HandleSize(handleSize), FView(view)
{
}

bool CAxesController::Sizes(double &a, double &h)
{
    const double s = FView ? double(FView->ScreenScale(Pivot)) : 0.0;
    if (!std::isfinite(s) || s == 0) return false;
    // The scale is in pixels per millimetre, so times 1000 it is per metre: an arm of 100 pixels
    // at scale 0.5 gives 100 / 500 = 0.2 m.
    a = ArmLength / (s * 1000);
    h = HandleSize / (s * 1000);
    return std::isfinite(a) && std::isfinite(h);
}

// Shifts the pivot to the origin, turns about X, then Y, then Z, and shifts back. The order of the
// turns matters, as rotations do not commute. The pivot maps onto itself, which is why HitTest and
// Paint project it without the transform.
void CAxesController::UpdateTransform()
{
    FTransform.SetTranslation(-Pivot.x, -Pivot.y, -Pivot.z);
    CTransform r;
    r.SetRotationX(Angles[0]);
    FTransform.Multiply(r);
    r.SetRotationY(Angles[1]);
    FTransform.Multiply(r);
    r.SetRotationZ(Angles[2]);
    FTransform.Multiply(r);
    r.SetTranslation(Pivot.x, Pivot.y, Pivot.z);
    FTransform.Multiply(r);
}

D3DVECTOR CAxesController::ApplyTransform(D3DVECTOR p) const { return TransformVector3(p, FTransform); }

namespace {
// Points of the gizmo before rotation, along the world axes from the pivot p; a is the arm length
// and h the handle size, both in metres.
struct TGeometry {
    D3DVECTOR p;
    float a, h;
    D3DVECTOR at(double x, double y, double z) const { return {float(p.x + x), float(p.y + y), float(p.z + z)}; }
    D3DVECTOR tip(int axis) const { return at(axis == 0 ? a : 0, axis == 1 ? a : 0, axis == 2 ? a : 0); }
    // The three points of a rotation arc, arcs 8 (X), 9 (Y), 10 (Z).
    std::array<D3DVECTOR, 3> arc(int axis) const
    {
        // The middle point lies slightly outside the chord, so two segments read as an arc: with a
        // = 1 the ends (1, 0.4) and (0.4, 1) have their midpoint at (0.7, 0.7), while the bend is
        // at (0.75, 0.75).
        const double n = 0.4 * a, m = 0.75 * a;
        switch (axis) {
        case 0: return {at(0, a, n), at(0, m, m), at(0, n, a)};
        case 1: return {at(a, 0, n), at(m, 0, m), at(n, 0, a)};
        default: return {at(a, n, 0), at(m, m, 0), at(n, a, 0)};
        }
    }
    // The drawn corner of plane handles 1 (XY), 2 (XZ), 3 (YZ).
    std::array<D3DVECTOR, 3> corner(int plane) const
    {
        switch (plane) {
        case 0: return {at(a - h, a, 0), at(a, a, 0), at(a, a - h, 0)};
        case 1: return {at(a, 0, a - h), at(a, 0, a), at(a - h, 0, a)};
        default: return {at(0, a, a - h), at(0, a, a), at(0, a - h, a)};
        }
    }
    // The hit square of a plane handle.
    std::array<D3DVECTOR, 4> square(int plane) const
    {
        switch (plane) {
        case 0: return {p, at(a, 0, 0), at(a, a, 0), at(0, a, 0)};
        case 1: return {p, at(0, 0, a), at(a, 0, a), at(a, 0, 0)};
        default: return {p, at(0, a, 0), at(0, a, a), at(0, 0, a)};
        }
    }
};
}

// The first match wins, so the order settles overlaps: the cube comes before the shafts that start
// inside it, and the plane squares come last because they reach from the pivot to the full arm
// length and would otherwise cover the arcs and axes.
int CAxesController::HitTest(int x, int y)
{
    double a = 0, h = 0;
    if (!FView || !Sizes(a, h)) return 0;
    const TGeometry g{Pivot, float(a), float(h)};
    const QPoint q(x, y), pivot = FView->Project(Pivot);
    auto poly = [&](std::initializer_list<D3DVECTOR> points) {
        std::vector<QPoint> v;
        for (const D3DVECTOR &p : points) v.push_back(Screen(p));
        return Gizmo::PolygonHit(q, v);
    };
    const float hh = float(h);
    // Corners 0 to 3 are the face at height hh and corner i + 4 lies below corner i. The six
    // polygons after this are the cube's faces, each listed around its outline.
    const D3DVECTOR c[8] = {g.at(0, hh, 0), g.at(0, hh, hh), g.at(hh, hh, hh), g.at(hh, hh, 0),
                            Pivot,          g.at(0, 0, hh),  g.at(hh, 0, hh),  g.at(hh, 0, 0)};
    if (poly({c[0], c[1], c[2], c[3]}) || poly({c[4], c[5], c[6], c[7]}) || poly({c[0], c[1], c[5], c[4]}) ||
        poly({c[1], c[2], c[6], c[5]}) || poly({c[2], c[3], c[7], c[6]}) || poly({c[3], c[7], c[4], c[0]}))
        return Gizmo::Cube;
    for (int axis = 0; axis < 3; ++axis)
        if (Gizmo::SegmentHit(q, pivot, Screen(g.tip(axis)))) return Gizmo::AxisX + axis;
    for (int axis = 0; axis < 3; ++axis) {
        const auto arc = g.arc(axis);
        const QPoint p0 = Screen(arc[0]), p1 = Screen(arc[1]), p2 = Screen(arc[2]);
        if (Gizmo::SegmentHit(q, p0, p1) || Gizmo::SegmentHit(q, p1, p2)) return Gizmo::ArcX + axis;
    }
    for (int plane = 0; plane < 3; ++plane) {
        const auto s = g.square(plane);
        if (poly({s[0], s[1], s[2], s[3]})) return Gizmo::PlaneXY + plane;
    }
    return 0;
}

namespace {
const QColor Red(255, 0, 0), Yellow(255, 255, 0), Green(0, 128, 0), Blue(0, 0, 255);

// Shaft and two 10-pixel barbs at pi/8 either side of it.
void Arrow(QPainter &painter, QPoint base, QPoint tip, const QColor &colour)
{
    C3dVector v(tip.x(), tip.y(), 0, base.x(), base.y(), 0);
    v.Normalize().Scale(10);
    CTransform turn;
    turn.SetRotationZ(M_PI / 8);
    v.Transform(turn);
    // Subtracting the vector's start from its end cancels the shift that rotating about the origin
    // gives both points.
    const QPoint first(int(v.P[4] - v.P[0]), int(v.P[5] - v.P[1]));
    // This turn adds to the first one: pi/8 - pi/4 leaves the second barb at -pi/8.
    turn.SetRotationZ(-M_PI / 4);
    v.Transform(turn);
    const QPoint second(int(v.P[4] - v.P[0]), int(v.P[5] - v.P[1]));
    painter.setPen(QPen(colour, 1));
    painter.drawLine(base, tip);
    painter.drawLine(tip, tip + first);
    painter.drawLine(tip, tip + second);
}
}

void CAxesController::Paint(QPainter &painter)
{
    double a = 0, h = 0;
    if (!FView || !Sizes(a, h)) return;
    const TGeometry g{Pivot, float(a), float(h)};
    const QPoint origin = FView->ViewOrigin();
    auto view = [&](const D3DVECTOR &p) { return Screen(p) - origin; };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    auto polyline = [&](std::initializer_list<D3DVECTOR> points) {
        QPolygon line;
        for (const D3DVECTOR &p : points) line << view(p);
        painter.drawPolyline(line);
    };
    for (int plane = 0; plane < 3; ++plane) {
        painter.setPen(QPen(Hot == Gizmo::PlaneXY + plane ? Red : Yellow, 2));
        const auto c = g.corner(plane);
        polyline({c[0], c[1], c[2]});
    }
    const QColor arcColour[3] = {Red, Green, Blue};
    for (int axis = 0; axis < 3; ++axis) {
        painter.setPen(QPen(Hot == Gizmo::ArcX + axis ? Yellow : arcColour[axis], 1));
        const auto c = g.arc(axis);
        polyline({c[0], c[1], c[2]});
    }
    const QPoint pivot = FView->Project(Pivot) - origin;
    // An arrow also lights up when a plane handle containing its axis is hot; PlaneXY (1), for
    // instance, lights X and Y.
    auto lit = [this](int axis, int p1, int p2) { return Hot == axis || Hot == p1 || Hot == p2; };
    Arrow(painter, pivot, view(g.tip(1)), lit(Gizmo::AxisY, 1, 3) ? Yellow : Green);
    Arrow(painter, pivot, view(g.tip(0)), lit(Gizmo::AxisX, 1, 2) ? Yellow : Red);
    Arrow(painter, pivot, view(g.tip(2)), lit(Gizmo::AxisZ, 3, 2) ? Yellow : Blue);
    painter.setPen(QPen(Hot == Gizmo::Cube ? Red : Yellow, 1));
    const float hh = float(h);
    const D3DVECTOR d[8] = {Pivot,          g.at(0, 0, hh), g.at(hh, 0, hh), g.at(hh, 0, 0),
                            g.at(0, hh, 0), g.at(0, hh, hh), g.at(hh, hh, 0), g.at(hh, hh, hh)};
    // The four strokes cover the cube's twelve edges once each: 7 + 2 + 2 + 1.
    polyline({d[0], d[1], d[2], d[3], d[0], d[4], d[5], d[1]});
    polyline({d[4], d[6], d[3]});
    polyline({d[6], d[7], d[2]});
    polyline({d[7], d[5]});
    painter.restore();
}

// Hot is refreshed before any callback, so handlers see the element pressed. OnMouseDown fires for
// presses on empty space too, OnDragStart just for presses on an element.
void CAxesController::MouseDown(int button, int shift, int x, int y)
{
    Hot = uint8_t(HitTest(x, y));
    if (OnMouseDown) OnMouseDown(button, shift, x, y);
    if (Hot != 0) {
        Dragging = true;
        LastX = x;
        LastY = y;
        DragButton = button;
        if (OnDragStart) OnDragStart(Hot, button, shift, x, y);
    }
}

// During a drag Hot is not tested again, so the element keeps the drag even when the cursor leaves
// it. The offsets run from the previous move, not from the press: x going 100, 103, 110 gives dx
// 3, then 7.
void CAxesController::MouseMove(int shift, int x, int y)
{
    if (Dragging) {
        Drag(DragButton, shift, Hot, x - LastX, y - LastY);
        LastX = x;
        LastY = y;
    } else
        Hot = uint8_t(HitTest(x, y));
    if (OnMouseMove) OnMouseMove(0, shift, x, y);
}

// OnDragEnd runs while Dragging and Hot still describe the finished drag; the new hit test has to
// come after it.
void CAxesController::MouseUp(int button, int shift, int x, int y)
{
    if (Dragging) {
        if (OnDragEnd) OnDragEnd(Hot, button, shift, x, y);
        Dragging = false;
    }
    Hot = uint8_t(HitTest(x, y));
    if (OnMouseUp) OnMouseUp(button, shift, x, y);
}

void CAxesController::Drag(int button, int shift, int element, int dx, int dy)
{
    // Element n uses slot n - 1, so ArcZ (10) calls OnDrag[9]. Other numbers and unset events are
    // ignored.
    if (element >= 1 && element <= 10 && OnDrag[size_t(element - 1)]) OnDrag[size_t(element - 1)](button, shift, dx, dy);
}
