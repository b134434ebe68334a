/*
 * Carries render mode, caption and camera of the four views through saved slots around a change of
 * layout. The caller runs Begin, applies the layout number it returns, then runs Finish; the flag
 * flips only in Finish, so the two calls must come in pairs.
 */
#include "mainwindow/ViewMaximize.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"

#include <algorithm>

namespace {
D3DVECTOR Vec(const float (&v)[3]) { return {v[0], v[1], v[2]}; }
void Store(float (&out)[3], const D3DVECTOR &v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
}

TViewMaximize::TSlot TViewMaximize::Take(CMyD3DApp &app, uint32_t view) const
{
    TSlot slot;
    slot.RenderMode = app.GetViewRenderMode(view);
    slot.Caption = app.GetViewName(view);
    if (const CCamera *camera = app.GetViewCamera(view)) {
        Store(slot.Camera.Eye, camera->m_vEye);
        Store(slot.Camera.Target, camera->m_vTarget);
        Store(slot.Camera.Up, camera->m_vUp);
        slot.Camera.FieldOfView = camera->m_fFOV;
        slot.Camera.Kind = camera->m_iProjection;
    }
    return slot;
}

void TViewMaximize::Give(CMyD3DApp &app, uint32_t view, const TSlot &slot) const
{
    app.SelectView(view);
    app.SetViewRenderMode(view, slot.RenderMode);
    app.SetViewName(view, slot.Caption);
    if (CCamera *camera = app.GetViewCamera(view)) {
        // The rectangle is that of the new layout, so a view of 800 by 600 gets the aspect 0.75; a
        // width of zero falls back to 1.
        const RECT r = app.Views[view].Rect;
        const float aspect = r.Width() > 0 ? float(r.Height()) / float(r.Width()) : 1.0f;
        camera->SetLookAt(Vec(slot.Camera.Eye), Vec(slot.Camera.Target), Vec(slot.Camera.Up));
        camera->BuildProjection(slot.Camera.Kind, slot.Camera.FieldOfView, aspect, 0.1f, 1000.0f);
    }
}

int TViewMaximize::Begin(CMyD3DApp &app, int layout)
{
    if (!FMaximized) {
        // The clamp keeps the number valid as an index into the four slots.
        FRemembered = std::clamp(int(app.ActiveView), 0, 3);
        FSavedLayout = layout;
        for (uint32_t i = 0; i < 4; ++i) FSlots[i] = Take(app, i);
        return 1;
    }
    // What the maximised view (shown as view 0) became goes back to the view it stands for.
    FSlots[size_t(FRemembered)] = Take(app, 0);
    return FSavedLayout;
}

void TViewMaximize::Finish(CMyD3DApp &app)
{
    // Flipped first, so the test below asks about the state being entered.
    FMaximized = !FMaximized;
    if (FMaximized) {
        Give(app, 0, FSlots[size_t(FRemembered)]);
        app.SelectView(0);
        return;
    }
    for (uint32_t i = 0; i < 4; ++i) Give(app, i, FSlots[i]);
    // Give selects each view it fills, so the remembered view has to be selected again after the
    // loop.
    app.SelectView(uint32_t(FRemembered));
}
