#pragma once
// The axes gizmo drawn over the active view around the controlled object: three axis arrows,
// three plane handles, three rotation arcs and a cube at the pivot. It keeps its pixel size
// whatever the zoom, lights the element under the cursor and hands mouse drags on an element
// to that element's drag event; it moves nothing itself.
#include "geometry/D3DMath.h"
#include "viewtools/Transform.h"

#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CMyD3DApp;
class QPainter;

// What the gizmo needs of the views: pixels per millimetre at a point of the active view, the
// projection of a world point to the drawing surface's pixels (view origin included) and the
// origin of the view being painted.
class IGizmoView {
public:
    virtual ~IGizmoView() = default;
    virtual float ScreenScale(const D3DVECTOR &p) = 0;
    virtual QPoint Project(const D3DVECTOR &p) = 0;
    virtual QPoint ViewOrigin() = 0;
};

// The views of a 3D application.
class TAppGizmoView : public IGizmoView {
public:
    explicit TAppGizmoView(CMyD3DApp *app) : FApp(app) {}
    float ScreenScale(const D3DVECTOR &p) override;
    QPoint Project(const D3DVECTOR &p) override;
    QPoint ViewOrigin() override;

private:
    CMyD3DApp *FApp;
};

namespace Gizmo {
// The elements; 0 is none.
enum : uint8_t { None = 0, PlaneXY = 1, PlaneXZ = 2, PlaneYZ = 3, AxisX = 4, AxisY = 5, AxisZ = 6, Cube = 7,
                 ArcX = 8, ArcY = 9, ArcZ = 10 };
// Whole-pixel tests of the hit areas.
bool SegmentHit(QPoint q, QPoint a, QPoint b);
bool PolygonHit(QPoint q, const std::vector<QPoint> &vertices);
}

class CAxesController {
public:
    using TMouseEvent = std::function<void(int button, int shift, int x, int y)>;
    using TDragEvent = std::function<void(int button, int shift, int dx, int dy)>;
    using TDragEdgeEvent = std::function<void(int element, int button, int shift, int x, int y)>;

    CAxesController(IGizmoView *view, int armLength, int handleSize);
    CAxesController(const CAxesController &) = delete;
    CAxesController &operator=(const CAxesController &) = delete;

    int ArmLength, HandleSize;
    uint8_t Hot = 0;
    D3DVECTOR Pivot{};
    double Angles[3] = {0, 0, 0};
    int LastX = 0, LastY = 0;
    bool Dragging = false;
    int DragButton = 0;

    TMouseEvent OnMouseDown, OnMouseUp, OnMouseMove;
    std::array<TDragEvent, 10> OnDrag; // elements 1 to 10
    TDragEdgeEvent OnDragStart, OnDragEnd;

    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void MouseMove(int shift, int x, int y);
    void Drag(int button, int shift, int element, int dx, int dy);

    void UpdateTransform();
    D3DVECTOR ApplyTransform(D3DVECTOR p) const;
    // Draws on the painter of the view being painted (view-relative pixels). Without a usable
    // screen scale nothing is drawn.
    void Paint(QPainter &painter);
    int HitTest(int x, int y);
    bool IsOver(int x, int y) { return HitTest(x, y) != 0; }

    // The arm and handle lengths in metres at the pivot; false when the view gives no usable
    // scale (0 or not finite), in which case the gizmo neither paints nor hits.
    bool Sizes(double &a, double &h);

private:
    IGizmoView *FView;
    CTransform FTransform;
    QPoint Screen(const D3DVECTOR &p) { return FView->Project(ApplyTransform(p)); }
};
