/*
 * Holds the cameras, the mouse mode and the mouse handlers that steer the active camera. Camera
 * movements work out a new eye, target and up vector, pass them to SetLookAt and then call
 * LoadIntoDevice, which acts for the active camera only. The mouse handlers turn pixel steps into
 * these movements, using ScreenDeltaToWorld where a length in the scene is needed. The camera
 * list, the mode, the tool and the drag state are shared by all views, so a press, its moves and
 * its release must arrive in that order.
 */
#include "engine/Camera.h"

#include "engine/MyD3DApp.h"
#include "framework/Error.h"

#include <algorithm>
#include <cmath>

namespace {
// Borrowed pointers in order of construction; the constructor adds each camera and the destructor
// removes it.
std::vector<CCamera *> cameras;
CCamera *activeCamera = nullptr;
int mouseMode = 0, mouseModeParam = 0;

// last is the previous mouse position, from which each move takes its step. press and corner are
// opposite corners of the zoom band.
struct TDrag {
    int lastX = 0, lastY = 0;
    int pressX = 0, pressY = 0;
    int cornerX = 0, cornerY = 0;
    bool dragging = false;
    bool bandShown = false;
} drag;

D3DVECTOR Rotated(const D3DVECTOR &v, const D3DVECTOR &axis, float angle)
{
    D3DMATRIX m;
    SetAxisRotationMatrix(m, axis, angle);
    D3DVECTOR r = v;
    TransformPoint(r, v, m);
    return r;
}

// A vector shorter than 1e-6 comes back unchanged, which avoids a division by zero.
D3DVECTOR Unit(const D3DVECTOR &v)
{
    const float len = Length(v);
    return len < 1e-6f ? v : (1 / len) * v;
}
}

int g_iCameraTool = 0;
int g_iCameraCursor = 0;
int g_ptZoomFocusX = 0, g_ptZoomFocusY = 0;

int GetMouseMode() { return mouseMode; }
int GetMouseModeParam() { return mouseModeParam; }
// The new mode is stored before the callback runs, so a handler that asks for the mode sees the
// new one. Going from the camera mode to itself does not count as leaving.
void SetMouseMode(int mode, int param)
{
    const bool leavingCamera = mouseMode == MOUSE_MODE_CAMERA && mode != MOUSE_MODE_CAMERA;
    mouseMode = mode;
    mouseModeParam = param;
    if (leavingCamera && CameraToolsHost().CameraModeLeft)
        CameraToolsHost().CameraModeLeft();
}

// One shared instance, created on first use; its callbacks may be empty and are tested before each
// call.
TCameraToolsHost &CameraToolsHost()
{
    static TCameraToolsHost host;
    return host;
}

// The first camera becomes active by itself. The field of view starts at a fifth of pi, which is
// 36 degrees.
CCamera::CCamera(CMyD3DApp *app) : m_fFOV(float(M_PI) * 0.2f), m_pd3dApp(app)
{
    cameras.push_back(this);
    if (!activeCamera)
        activeCamera = this;
}

CCamera::~CCamera()
{
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
    // The oldest remaining camera takes over, so an active camera exists as long as there is any
    // camera.
    if (activeCamera == this)
        activeCamera = cameras.empty() ? nullptr : cameras.front();
}

CCamera *CCamera::ActiveCamera() { return activeCamera; }
const std::vector<CCamera *> &CCamera::AllCameras() { return cameras; }

void CCamera::LoadIntoDevice(bool projectionToo)
{
    // An inactive camera keeps its changed matrices to itself until Activate loads them.
    if (!IsActive())
        return;
    if (m_pd3dApp && m_pd3dApp->Device() && m_pd3dApp->Device()->IsOpen())
        m_pd3dApp->Device()->SetViewProjection(m_matView, m_matProj);
    // Runs even without an open device, so the frustum matches the active camera's matrices.
    UpdateFrustum();
}

void CCamera::Activate()
{
    activeCamera = this;
    LoadIntoDevice(true);
}

// Sets the axes and the view matrix but loads nothing; callers follow it with LoadIntoDevice. The
// side vector has unit length only when up is a unit vector at right angles to the view direction.
void CCamera::SetLookAt(const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up)
{
    m_vEye = eye;
    m_vTarget = target;
    m_vUp = up;
    const D3DVECTOR d = target - eye;
    m_vDir = Unit(d);
    m_vSide = Cross(m_vDir, m_vUp);
    BuildViewMatrix(m_matView, eye, target, up); // a degenerate look-at keeps the old matrix
    if (m_pd3dApp)
        m_pd3dApp->NotifyCameraChanged(this);
}

// Kind 0 is perspective and kind 1 orthographic. The aspect is height divided by width, not the
// reverse.
void CCamera::BuildProjection(int kind, float fov, float aspect, float nearPlane, float farPlane)
{
    m_iProjection = kind;
    m_fFOV = fov;
    m_fAspect = aspect;
    m_fNear = nearPlane;
    m_fFar = farPlane;
    if (kind == 0) {
        BuildProjectionMatrix(m_matProj, fov, aspect, nearPlane, farPlane);
    } else if (kind == 1) {
        // Half the visible height is 0.75 of the distance to the target: at distance 1000 h is
        // 750, and with aspect 0.5 half the width is 1500. The eye's distance thus sets the
        // orthographic scale, and a change of distance needs a new projection.
        const float h = Distance() * 0.1f * 7.5f;
        // At zero distance or without a positive far plane the old matrix stays, which avoids
        // dividing by zero.
        if (h > 0 && farPlane > 0) {
            m_matProj = D3DMATRIX();
            m_matProj._11 = aspect / h;
            m_matProj._22 = 1 / h;
            // Together with _43 this maps depths from -far to far onto 0 to 1, so objects behind
            // the eye plane are drawn as well.
            m_matProj._33 = 1 / (2 * farPlane);
            m_matProj._43 = 0.5f;
            m_matProj._44 = 1;
        }
    }
    if (m_pd3dApp)
        m_pd3dApp->NotifyCameraChanged(this);
}

void CCamera::UpdateFrustum()
{
    MultiplyMatrix(m_matViewProj, m_matView, m_matProj);
    m_Frustum.Extract(m_matViewProj);
}

void CCamera::SetViewAndProjection(int kind, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up,
                                   float nearPlane, float farPlane)
{
    NK_CHECK_TEXT(m_pd3dApp, "m_pd3dApp");
    uint32_t w = 0, h = 0;
    m_pd3dApp->GetViewSize(w, h);
    // The look-at comes first because an orthographic projection is computed from the distance it
    // sets.
    SetLookAt(eye, target, up);
    BuildProjection(kind, m_fFOV, w ? float(h) / float(w) : 1.0f, nearPlane, farPlane);
    LoadIntoDevice(true);
}

void CCamera::Resize(unsigned width, unsigned height)
{
    BuildProjection(m_iProjection, m_fFOV, width ? float(height) / float(width) : 1.0f, m_fNear, m_fFar);
    LoadIntoDevice(true);
}

// Yaw turns about the scene's vertical axis, which keeps the horizon level. Pitch comes second,
// because it turns about the side vector that the yaw has already moved.
void CCamera::TurnAxes(float yaw, float pitch, bool withPitch)
{
    const D3DVECTOR yAxis{0, 1, 0};
    m_vUp = Rotated(m_vUp, yAxis, yaw);
    m_vDir = Rotated(m_vDir, yAxis, yaw);
    m_vSide = Rotated(m_vSide, yAxis, yaw);
    if (withPitch) {
        m_vDir = Rotated(m_vDir, m_vSide, pitch);
        m_vUp = Rotated(m_vUp, m_vSide, pitch);
    }
}

// Looks around from a fixed eye: the target swings about it at the same distance.
void CCamera::Turn(float yaw, float pitch)
{
    const float d = Distance();
    TurnAxes(yaw, pitch, true);
    SetLookAt(m_vEye, m_vEye + d * m_vDir, m_vUp);
    LoadIntoDevice(false);
}

// Circles the eye around a fixed target. The second argument means different things: a pitch angle
// in an orthographic view, a height to lower the eye by in perspective.
void CCamera::Orbit(float yaw, float v)
{
    const float d = Distance();
    TurnAxes(yaw, v, m_iProjection == 1);
    D3DVECTOR eye = m_vTarget - d * m_vDir;
    D3DVECTOR up = m_vUp;
    if (m_iProjection == 0) {
        eye.y -= v;
        // Changing only the height tilts the view, so up is rebuilt at right angles to the side
        // vector and the new direction, then brought to unit length.
        up = Cross(m_vSide, m_vTarget - eye);
        float len = Length(up);
        up = (1 / (len < 1e-6f ? 1 : len)) * up;
    }
    SetLookAt(eye, m_vTarget, up);
    LoadIntoDevice(false);
}

// Eye and target take the same step, so direction and distance stay, and with them the
// orthographic scale.
void CCamera::Slide(float a, float b)
{
    const D3DVECTOR step = a * m_vSide + b * m_vUp;
    SetLookAt(m_vEye + step, m_vTarget + step, m_vUp);
    LoadIntoDevice(false);
}

// Differs from Dolly in that the target goes along, so the distance to it does not shrink.
void CCamera::Walk(float a, float b)
{
    const D3DVECTOR step = a * m_vSide + b * m_vDir;
    SetLookAt(m_vEye + step, m_vTarget + step, m_vUp);
    LoadIntoDevice(false);
}

void CCamera::Pan(int x1, int y1, int x2, int y2)
{
    NK_CHECK_TEXT(m_pd3dApp, "m_pd3dApp");
    const D3DVECTOR d = ScreenDeltaToWorld(float(x1), float(y1), float(x2), float(y2));
    // The camera moves against the mouse, so the scene appears to follow it.
    SetLookAt(m_vEye - d, m_vTarget - d, m_vUp);
    LoadIntoDevice(false);
}

void CCamera::DragMove(int x1, int y1, int x2, int y2)
{
    NK_CHECK_TEXT(m_pd3dApp, "m_pd3dApp");
    if (m_iProjection == 1) {
        Pan(x1, y1, x2, y2);
        return;
    }
    // In perspective a vertical drag moves the camera over the ground: the view direction is
    // flattened and scaled to the length of the mouse step.
    D3DVECTOR f{m_vDir.x, 0, m_vDir.z};
    // When the camera looks almost straight up or down, the flattened vector is close to zero and
    // is not divided by its length.
    if (std::fabs(m_vDir.x) > 0.001f || std::fabs(m_vDir.z) > 0.001f)
        f = (Length(ScreenDeltaToWorld(0, float(y1), 0, float(y2))) / Length(f)) * f;
    // A drag down moves the camera forward and a drag up moves it back.
    if (y1 > y2)
        f = -1.0f * f;
    const D3DVECTOR move = f - ScreenDeltaToWorld(float(x1), 0, float(x2), 0);
    SetLookAt(m_vEye + move, m_vTarget + move, m_vUp);
    LoadIntoDevice(false);
}

// Moves the eye by s along the view direction, towards the target when s is positive. In
// perspective this changes the viewpoint; in an orthographic view the shorter distance enlarges
// the picture.
void CCamera::Dolly(float s)
{
    const D3DVECTOR step = s * m_vDir;
    const float d = Distance();
    D3DVECTOR eye = m_vEye, target = m_vTarget;
    // A zero in either coordinate means that no focus is set.
    const bool focus = g_ptZoomFocusX != 0 && g_ptZoomFocusY != 0 && m_pd3dApp;
    D3DVECTOR p0;
    if (m_iProjection == 1) {
        if (focus) {
            D3DVECTOR dir;
            // The scene point under the focus is taken before the camera moves, so it can be
            // brought back there afterwards.
            m_pd3dApp->Unproject(float(g_ptZoomFocusX), float(g_ptZoomFocusY), p0, dir, true);
        }
        // The orthographic scale needs a positive distance, so a step that would reach the target
        // is refused whole.
        if (s == 0 || (s > 0 && Length(step) + 1e-6f >= d))
            return;
        eye = eye + step;
    } else {
        eye = eye + step;
        // Before the eye reaches or passes the target, the target is put one unit ahead, so
        // perspective movement can go on.
        if (s > 0 && Length(step) + 0.01f > d)
            target = eye + m_vDir;
    }
    SetLookAt(eye, target, m_vUp);
    if (m_iProjection == 1) {
        BuildProjection(1, m_fFOV, m_fAspect, m_fNear, m_fFar);
        if (focus && IsActive()) {
            // The combined matrix is refreshed before the remembered point is projected.
            UpdateFrustum();
            float px = 0, py = 0;
            m_pd3dApp->ProjectToScreen(p0, px, py);
            // The shift from the focus to where the point has landed; moving eye and target by it
            // returns the point to the focus.
            const D3DVECTOR e = ScreenDeltaToWorld(float(g_ptZoomFocusX), float(g_ptZoomFocusY), px, py);
            SetLookAt(m_vEye + e, m_vTarget + e, m_vUp);
        }
    }
    LoadIntoDevice(true);
}

// Divides the distance to the target by f. From 1000, a factor of 1.25 steps 200 forward to 800,
// and 0.8 steps 250 back to 1250. Factors of zero or below are ignored.
void CCamera::Zoom(float f)
{
    if (f <= 0)
        return;
    Dolly((1 - 1 / f) * Distance());
}

// Widens the rectangle to the view's proportions, moves its centre to the middle of the view and
// zooms until it fills the view. Empty rectangles and views change nothing.
void CCamera::ZoomArea(float x1, float y1, float x2, float y2)
{
    NK_CHECK_TEXT(m_pd3dApp, "m_pd3dApp");
    const RECT r = m_pd3dApp->ActiveRect();
    x1 -= float(r.left);
    x2 -= float(r.left);
    y1 -= float(r.top);
    y2 -= float(r.top);
    float left = std::min(x1, x2), top = std::min(y1, y2);
    float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    if (w == 0 || h == 0)
        return;
    uint32_t W = 0, H = 0;
    m_pd3dApp->GetViewSize(W, H);
    if (W == 0 || H == 0)
        return;
    const float viewRatio = float(W) / float(H), rectRatio = w / h;
    // The shorter side grows on both ends, so the whole rectangle stays visible: 100 by 100 in a
    // view of ratio 2 becomes 200 wide and starts 50 further left.
    if (viewRatio >= rectRatio) {
        const float grown = w * viewRatio / rectRatio;
        left -= (grown - w) / 2;
        w = grown;
    } else {
        const float grown = h * rectRatio / viewRatio;
        top -= (grown - h) / 2;
        h = grown;
    }
    const float cx = std::trunc(left + w / 2), cy = std::trunc(top + h / 2);
    // The way from the rectangle's centre to the view's centre; taking it off the camera position
    // brings the former to the latter.
    const D3DVECTOR g = ScreenDeltaToWorld(cx + float(r.left), cy + float(r.top), float(W / 2 + uint32_t(r.left)),
                                           float(H / 2 + uint32_t(r.top)));
    SetLookAt(m_vEye - g, m_vTarget - g, m_vUp);
    LoadIntoDevice(false);
    // After the widening both sides give the same factor: 200 pixels in a view 800 wide zoom by 4.
    Zoom(float(W) / w);
}

// The scene vector between two panel points for the active camera, at the depth of its target.
D3DVECTOR ScreenDeltaToWorld(float x1, float y1, float x2, float y2)
{
    CCamera *camera = CCamera::ActiveCamera();
    NK_CHECK_TEXT(camera, "pAC");
    NK_CHECK_TEXT(camera->m_pd3dApp, "pAC->m_pd3dApp");
    CMyD3DApp *app = camera->m_pd3dApp;
    D3DVECTOR o1, r1, o2, r2;
    // Both as perspective rays: the difference of the directions at unit depth.
    app->RayOfCamera(*camera, x1, y1, o1, r1, false);
    app->RayOfCamera(*camera, x2, y2, o2, r2, false);
    D3DVECTOR d = r2 - r1;
    // A perspective difference grows with depth, so it is scaled to the target's distance. The
    // orthographic matrix already contains that distance.
    if (camera->m_iProjection == 0)
        d = camera->Distance() * d;
    return d;
}

// Zooming in and out act at once and leave tool and mode alone. Other tools switch to the camera
// mode, and tool 0 goes back to the mode saved before it.
void SetCameraTool(int tool)
{
    CCamera *camera = CCamera::ActiveCamera();
    NK_CHECK_TEXT(camera, "m_pActiveCamera");
    if (tool == CAMERA_ZOOM_IN) {
        // 1.25 and 0.8 multiply to 1, so one step in and one step out cancel.
        camera->Zoom(1.25f);
        return;
    }
    if (tool == CAMERA_ZOOM_OUT) {
        camera->Zoom(0.8f);
        return;
    }
    g_iCameraTool = tool;
    // Saved only on entry from another mode; going from one camera tool to the next would
    // otherwise overwrite the mode to return to.
    if (tool != 0 && GetMouseMode() != MOUSE_MODE_CAMERA) {
        camera->m_iSavedMode = GetMouseMode();
        camera->m_iSavedModeParam = GetMouseModeParam();
    }
    SetMouseMode(MOUSE_MODE_CAMERA, 0);
    if (tool == 0) {
        // Assigned directly, so the CameraModeLeft callback of SetMouseMode does not run.
        mouseMode = camera->m_iSavedMode;
        mouseModeParam = camera->m_iSavedModeParam;
    }
    switch (tool) {
    case CAMERA_ZOOM_AREA: g_iCameraCursor = CURSOR_ZOOM_AREA; break;
    case CAMERA_PAN: g_iCameraCursor = CURSOR_PAN; break;
    case CAMERA_ROTATE: g_iCameraCursor = CURSOR_ROTATE; break;
    case CAMERA_ZOOM: g_iCameraCursor = CURSOR_ZOOM; break;
    default: g_iCameraCursor = CURSOR_DEFAULT; break;
    }
}

namespace {
CMyD3DApp *ActiveApp()
{
    CCamera *c = CCamera::ActiveCamera();
    return c ? c->m_pd3dApp : nullptr;
}
}

void CameraMouseDown(int button, int shift, int x, int y)
{
    // All three points start at the press, so the first move measures its step from here.
    drag.lastX = drag.pressX = drag.cornerX = x;
    drag.lastY = drag.pressY = drag.cornerY = y;
    CMyD3DApp *app = ActiveApp();
    // Outside the camera mode a right press starts a drag too; CameraMouseMove then turns or pans
    // with it.
    if (GetMouseMode() != MOUSE_MODE_CAMERA && button == 1 && g_iCameraTool != CAMERA_ROTATE) {
        if (app)
            app->BeginInteractiveMotion();
        drag.dragging = true;
        return;
    }
    if (GetMouseMode() != MOUSE_MODE_CAMERA && button != 2)
        return;
    // Begins only when no drag is under way, before the flag is set below, so a second press does
    // not begin the motion twice.
    if (button == 0 && !drag.dragging && g_iCameraTool >= 3 && g_iCameraTool <= 6 && app)
        app->BeginInteractiveMotion();
    if (button == 0)
        drag.dragging = true;
}

void CameraMouseMove(int shift, int x, int y)
{
    if (GetMouseMode() != MOUSE_MODE_CAMERA && (shift & SS_RIGHT) && (g_iCameraTool != CAMERA_ROTATE || (shift & SS_CTRL))) {
        // A right drag outside the camera mode rotates, with Ctrl it drags the scene.
        const int savedTool = g_iCameraTool, savedMode = mouseMode, savedParam = mouseModeParam;
        // Mode and tool are switched for one nested call, which handles the drag as an ordinary
        // left drag of that tool. Direct assignment avoids the callback of SetMouseMode.
        mouseMode = 3;
        g_iCameraTool = (shift & SS_CTRL) ? CAMERA_PAN : CAMERA_ROTATE;
        // The right button's bit is removed, so the nested call cannot enter this branch again. It
        // also updates the last position.
        CameraMouseMove((shift & ~SS_RIGHT) | SS_LEFT, x, y);
        g_iCameraCursor = CURSOR_DEFAULT;
        mouseMode = savedMode;
        mouseModeParam = savedParam;
        g_iCameraTool = savedTool;
        if (CMyD3DApp *app = ActiveApp())
            app->RenderActiveView();
        return;
    }
    // The middle button pans in any mode. Control then goes on to the tool, whose drag steps need
    // the left or right button.
    if (shift & SS_MIDDLE) {
        if (CCamera *camera = CCamera::ActiveCamera())
            camera->Pan(drag.lastX, drag.lastY, x, y);
    } else if (GetMouseMode() != MOUSE_MODE_CAMERA) {
        return;
    }
    CCamera *camera = CCamera::ActiveCamera();
    NK_CHECK_TEXT(camera, "m_pActiveCamera");
    switch (g_iCameraTool) {
    case CAMERA_ZOOM_AREA:
        if (shift & SS_LEFT) {
            drag.cornerX = x;
            drag.cornerY = y;
            drag.bandShown = true;
            if (CameraToolsHost().ZoomBandChanged)
                CameraToolsHost().ZoomBandChanged();
        }
        g_iCameraCursor = CURSOR_ZOOM_AREA;
        break;
    case CAMERA_PAN:
        if (shift & SS_LEFT)
            camera->DragMove(drag.lastX, drag.lastY, x, y);
        else if (shift & SS_RIGHT)
            camera->Pan(drag.lastX, drag.lastY, x, y);
        g_iCameraCursor = CURSOR_PAN;
        break;
    case CAMERA_ROTATE: {
        // Without a callback rotation is allowed.
        const bool allowed = !CameraToolsHost().RotationAllowed || CameraToolsHost().RotationAllowed(camera);
        if (allowed && (shift & SS_LEFT)) {
            // The mouse's vertical step as a length in the scene, negative for a move down. Orbit
            // needs it in perspective; an orthographic view gets an angle of 0.003 per pixel
            // instead.
            float v = Length(ScreenDeltaToWorld(0, float(drag.lastY), 0, float(y)));
            if (y > drag.lastY)
                v = -v;
            camera->Orbit(float(drag.lastX - x) * 0.003f,
                          camera->m_iProjection == 1 ? float(y - drag.lastY) * 0.003f : v);
        } else if (allowed && (shift & SS_RIGHT)) {
            camera->Turn(float(drag.lastX - x) * 0.003f, float(y - drag.lastY) * 0.003f);
        }
        g_iCameraCursor = CURSOR_ROTATE;
        break;
    }
    case CAMERA_ZOOM: {
        const bool all = CameraToolsHost().ZoomAllViews && CameraToolsHost().ZoomAllViews();
        if (shift & SS_LEFT) {
            const float h = float(y - drag.lastY) * 0.01f;
            // Equal moves down and up cancel: 50 pixels down give 1.5, 50 pixels up give 1 / 1.5.
            // The divisor stays above 1 for upward moves, so the factor is positive.
            const float f = h > 0 ? 1 + h : 1 / (1 - h);
            if (all)
                for (CCamera *c : CameraToolsHost().AllViewCameras)
                    c->Zoom(f);
            else
                camera->Zoom(f);
        }
        g_iCameraCursor = all ? CURSOR_ZOOM_ALL : CURSOR_ZOOM;
        break;
    }
    default:
        break;
    }
    // Each move is measured from the one before, so this has to follow the tool's work.
    drag.lastX = x;
    drag.lastY = y;
}

void CameraMouseUp(int button, int shift, int x, int y)
{
    CMyD3DApp *app = ActiveApp();
    // Ends the motion that a right press began outside the camera mode; the drag flag is still
    // needed here and is cleared further down.
    if (GetMouseMode() != MOUSE_MODE_CAMERA && button == 1 && g_iCameraTool != CAMERA_ROTATE && drag.dragging && app)
        app->EndInteractiveMotion();
    if (GetMouseMode() == MOUSE_MODE_CAMERA) {
        if (drag.dragging && g_iCameraTool >= 3 && g_iCameraTool <= 6 && app)
            app->EndInteractiveMotion();
        CCamera *camera = CCamera::ActiveCamera();
        NK_CHECK_TEXT(camera, "m_pActiveCamera");
        // The band must exceed 4 pixels in both directions, so a click or a slip of the hand does
        // not zoom.
        if (button == 0 && g_iCameraTool == CAMERA_ZOOM_AREA && std::abs(x - drag.pressX) > 4 &&
            std::abs(y - drag.pressY) > 4)
            camera->ZoomArea(float(drag.pressX), float(drag.pressY), float(x), float(y));
    }
    drag.dragging = false;
    if (drag.bandShown) {
        // Cleared before the callback, so a handler that calls CameraZoomBand learns that the band
        // is gone.
        drag.bandShown = false;
        if (CameraToolsHost().ZoomBandChanged)
            CameraToolsHost().ZoomBandChanged();
    }
}

// Orders the corners, so left and top are the smaller values whichever way the mouse was dragged.
// While no band is shown the argument is left untouched.
bool CameraZoomBand(RECT &band)
{
    if (!drag.bandShown)
        return false;
    band = {std::min(drag.pressX, drag.cornerX), std::min(drag.pressY, drag.cornerY),
            std::max(drag.pressX, drag.cornerX), std::max(drag.pressY, drag.cornerY)};
    return true;
}
