/*
 * Answers the dimensions' questions about the engine's views and passes their commands on, turning
 * pixels both ways: Project takes the view rectangle's corner off, Ray and ZoomArea add it.
 * Project, Ray and ViewOrigin work in the active view, while the camera methods take a view number
 * from 0 to 3. Without an application the queries give neutral answers and the commands do
 * nothing.
 */
#include "dimensions/ui/EngineViews.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/OverlayPainting.h"

namespace Dimensions {

int CurrentViewOf(const CMyD3DApp *app) { return app ? app->ActiveView : 0; }

int TEngineViews::CurrentView() const { return CurrentViewOf(FApp); }

// Points from the target to the eye at its full length, so a caller that compares it with an axis
// must make it a unit vector first. Zero stands for no camera.
D3DVECTOR TEngineViews::ViewDirection(int view) const
{
    const CCamera *camera = FApp && view >= 0 && view < 4 ? FApp->GetViewCamera(uint32_t(view)) : nullptr;
    if (!camera) return {};
    return {camera->m_vEye.x - camera->m_vTarget.x, camera->m_vEye.y - camera->m_vTarget.y, camera->m_vEye.z - camera->m_vTarget.z};
}

D3DVECTOR TEngineViews::ViewUp(int view) const
{
    const CCamera *camera = FApp && view >= 0 && view < 4 ? FApp->GetViewCamera(uint32_t(view)) : nullptr;
    return camera ? camera->m_vUp : D3DVECTOR{0, 1, 0};
}

bool TEngineViews::Project(const D3DVECTOR &p, QPointF &out) const
{
    if (!FApp) return false;
    // The start value is a mark: if ProjectToScreen leaves x at -1e9, the point has no place on
    // the screen and out stays as it was. Otherwise, with the view's left edge at 400, a panel x
    // of 450 becomes 50.
    float x = -1e9f, y = -1e9f;
    FApp->ProjectToScreen(p, x, y);
    if (x == -1e9f) return false;
    const RECT r = FApp->Views[size_t(FApp->ActiveView)].Rect;
    out = QPointF(x - float(r.left), y - float(r.top));
    return true;
}

void TEngineViews::Ray(double x, double y, D3DVECTOR &origin, D3DVECTOR &direction) const
{
    if (!FApp) return;
    const RECT r = FApp->Views[size_t(FApp->ActiveView)].Rect;
    FApp->Unproject(float(x + r.left), float(y + r.top), origin, direction, true);
}

QPoint TEngineViews::ViewOrigin() const
{
    if (!FApp) return {};
    const RECT r = FApp->Views[size_t(FApp->ActiveView)].Rect;
    return {int(r.left), int(r.top)};
}

double TEngineViews::PixelsPerMetre() const { return FApp ? double(FApp->GetScreenScale(nullptr)) * 1000 : 0; }

bool TEngineViews::IsPerspective(int view) const
{
    const CCamera *camera = FApp && view >= 0 && view < 4 ? FApp->GetViewCamera(uint32_t(view)) : nullptr;
    return camera && camera->m_iProjection == 0;
}

void TEngineViews::Render()
{
    if (FApp) FApp->Render();
}

bool TEngineViews::PaintOver(int view, const std::function<void(QPainter &)> &paint, const QRect &area)
{
    return FApp && view >= 0 && PaintOverViewPicture(*FApp, uint32_t(view), paint, area);
}

void TEngineViews::SetCurrentView(int view)
{
    if (FApp && view >= 0 && view < 4) FApp->ActiveView = view;
}

void TEngineViews::ZoomArea(int view, const QRectF &r)
{
    CCamera *camera = FApp && view >= 0 && view < 4 ? FApp->GetViewCamera(uint32_t(view)) : nullptr;
    if (!camera) return;
    // The camera takes panel coordinates.
    const RECT v = FApp->Views[size_t(view)].Rect;
    camera->ZoomArea(float(r.left() + v.left), float(r.top() + v.top), float(r.right() + v.left), float(r.bottom() + v.top));
}

void TEngineViews::ScaleCamera(int view, double k)
{
    if (CCamera *camera = FApp && view >= 0 && view < 4 ? FApp->GetViewCamera(uint32_t(view)) : nullptr) camera->Zoom(float(k));
}

}
