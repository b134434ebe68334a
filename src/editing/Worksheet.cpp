/*
 * Keeps the sheet's anchor on one place of the scene while the camera tools work. A left press
 * stores the scene point under the anchor; panning then shifts the anchor by the mouse's pixels,
 * while zooming projects the stored point again. The projection uses the camera as it stands, so
 * these handlers have to run after the camera has moved.
 */
#include "editing/Worksheet.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"

void CWorksheet::RememberScenePoint(CMyD3DApp *app)
{
    if (!app) return;
    const RECT r = app->ActiveRect();
    D3DVECTOR direction;
    // Unproject takes panel pixels, so the view's origin is added; the ray's origin becomes the
    // scene point.
    app->Unproject(AnchorX + float(r.left), AnchorY + float(r.top), ScenePoint, direction, true);
}

void CWorksheet::FollowScenePoint(CMyD3DApp *app)
{
    if (!app) return;
    const RECT r = app->ActiveRect();
    // Both start at the present anchor and are then overwritten by the projection.
    float x = AnchorX + float(r.left), y = AnchorY + float(r.top);
    app->ProjectToScreen(ScenePoint, x, y);
    AnchorX = x - float(r.left);
    AnchorY = y - float(r.top);
}

void CWorksheet::MouseDown(CMyD3DApp *app, int button, uint8_t, int x, int y)
{
    if (button != 0) return;
    LastX = x;
    LastY = y;
    RememberScenePoint(app);
}

void CWorksheet::MouseMove(CMyD3DApp *app, uint8_t shift, int x, int y)
{
    if (GetMouseMode() != MOUSE_MODE_CAMERA || !(shift & SS_LEFT)) return;
    if (g_iCameraTool == CAMERA_PAN) {
        AnchorX += float(x - LastX);
        AnchorY += float(y - LastY);
    } else if (g_iCameraTool == CAMERA_ZOOM) {
        FollowScenePoint(app);
    }
    LastX = x;
    LastY = y;
}

void CWorksheet::MouseUp(CMyD3DApp *app, int, uint8_t, int, int)
{
    if (GetMouseMode() != MOUSE_MODE_CAMERA || g_iCameraTool != CAMERA_ZOOM_AREA || !app) return;
    FollowScenePoint(app);
    // The flag belongs to the application, so its former value is put back after the drawing.
    const bool all = app->RenderAllViews;
    app->RenderAllViews = false;  // the active view only
    app->Render();
    app->RenderAllViews = all;
}
