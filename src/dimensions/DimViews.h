#pragma once
// What a dimension base needs of the views it draws on: the current view, each view's camera
// direction, projection to view pixels and the picking ray. The main window gives the engine's
// views; tests give a fixed orthographic view.
#include "geometry/D3DMath.h"

class QPaintDevice;
class QPainter;

#include <QPoint>
#include <QRect>
#include <functional>
#include <QPointF>
#include <QRectF>

namespace Dimensions {

class TDimViews {
public:
    virtual ~TDimViews() = default;
    virtual int CurrentView() const = 0;
    // Eye minus look-at point of the view's camera (zero when there is none).
    virtual D3DVECTOR ViewDirection(int view) const = 0;
    // The up vector of the view's camera.
    virtual D3DVECTOR ViewUp(int) const { return {0, 1, 0}; }
    // View pixels of a world point in the current view; false when it cannot be projected.
    virtual bool Project(const D3DVECTOR &p, QPointF &out) const = 0;
    // The picking line through a view pixel of the current view.
    virtual void Ray(double x, double y, D3DVECTOR &origin, D3DVECTOR &direction) const = 0;
    // Screen pixels of one metre in the current view.
    virtual double PixelsPerMetre() const = 0;
    virtual bool IsPerspective(int view) const = 0;
    virtual void Render() = 0;
    // For fitting the views to the scene: the current view switched, a view's camera zoomed to
    // a rectangle of its pixels, and its camera scaled (a factor above 1 comes nearer).
    virtual void SetCurrentView(int) {}
    virtual void ZoomArea(int, const QRectF &) {}
    virtual void ScaleCamera(int, double) {}
    // The current view's top-left corner in the drawing panel that holds all views: the base
    // works in panel pixels, the view's canvas in its own.
    virtual QPoint ViewOrigin() const { return {}; }
    // A picture of the view that may be drawn on between renders; none where the view only
    // paints while it renders.
    virtual QPaintDevice *Canvas(int) const { return nullptr; }
    // Paints over a view's last picture (view pixels, within `area`) and shows it without a
    // render; false where the view cannot, when nothing was painted.
    virtual bool PaintOver(int, const std::function<void(QPainter &)> &, const QRect &) { return false; }
    // The world movement of a movement on the screen between two view pixels of the current
    // view; by default from the two picking lines at unit depth.
    virtual D3DVECTOR ScreenDeltaToWorld(double x1, double y1, double x2, double y2) const;
};

// A mouse position of the current view with its picking line.
struct TDimMouse {
    int X = 0, Y = 0;
    D3DVECTOR Origin{}, Direction{};
    int View = 0;
};

}
