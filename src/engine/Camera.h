#pragma once
// View cameras and the camera tools of the views: every view looks through a CCamera (eye,
// target, up, perspective or orthographic projection, the derived matrices and frustum).
// All cameras stand in one process-wide list; the active camera is the one of the view
// being drawn or worked in, and only its matrices are loaded into the device.
#include "engine/EngineMath.h"
#include "engine/Frustum.h"
#include "engine/MouseModes.h"

#include <functional>
#include <vector>

class CMyD3DApp;

class CCamera {
public:
    explicit CCamera(CMyD3DApp *app);
    virtual ~CCamera();
    CCamera(const CCamera &) = delete;
    CCamera &operator=(const CCamera &) = delete;

    TFrustum m_Frustum;
    D3DMATRIX m_matView = IdentityMatrix();
    D3DMATRIX m_matProj = IdentityMatrix();
    D3DMATRIX m_matViewProj = IdentityMatrix();
    D3DVECTOR m_vEye, m_vTarget, m_vUp, m_vDir, m_vSide;
    float m_fFOV;
    float m_fAspect = 1;
    float m_fNear = 0.01f;
    float m_fFar = 1000.0f;
    int m_iProjection = 0; // 0 perspective, 1 orthographic
    CMyD3DApp *m_pd3dApp;
    int m_iSavedMode = 0, m_iSavedModeParam = 0;

    static CCamera *ActiveCamera();
    static const std::vector<CCamera *> &AllCameras();

    bool IsActive() const { return ActiveCamera() == this; }
    float Distance() const { return Length(m_vTarget - m_vEye); }

    void Activate();
    void SetViewAndProjection(int kind, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up,
                              float nearPlane, float farPlane);
    void Resize(unsigned width, unsigned height);
    void SetLookAt(const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up);
    void BuildProjection(int kind, float fov, float aspect, float nearPlane, float farPlane);
    void UpdateFrustum();

    virtual void Turn(float yaw, float pitch);
    virtual void Orbit(float yaw, float v);
    virtual void Slide(float a, float b);
    virtual void DragMove(int x1, int y1, int x2, int y2);
    virtual void Walk(float a, float b);
    virtual void Pan(int x1, int y1, int x2, int y2);
    virtual void Dolly(float s);
    virtual void ZoomArea(float x1, float y1, float x2, float y2);
    virtual void Zoom(float f);

private:
    void LoadIntoDevice(bool projectionToo);
    // The axes turned about the world's up axis by yaw, then about the new side by pitch.
    void TurnAxes(float yaw, float pitch, bool withPitch);
};

// The camera tools: 0 none, 3 zoom area, 4 pan, 5 rotate, 6 zoom; commands 1 zoom in and
// 2 zoom out are not stored.
enum : int { CAMERA_ZOOM_IN = 1, CAMERA_ZOOM_OUT = 2, CAMERA_ZOOM_AREA = 3, CAMERA_PAN = 4, CAMERA_ROTATE = 5,
             CAMERA_ZOOM = 6 };
// Cursor numbers of the tools.
enum : int { CURSOR_DEFAULT = 0, CURSOR_PAN = 5, CURSOR_ROTATE = 6, CURSOR_ZOOM = 7, CURSOR_ZOOM_ALL = 8,
             CURSOR_ZOOM_AREA = 9 };

// The mouse mode of the 3D views and its parameter (3 is the camera mode).
int GetMouseMode();
int GetMouseModeParam();
void SetMouseMode(int mode, int param);

// What the main window lends the camera tools.
struct TCameraToolsHost {
    // Whether the camera may be rotated (the main window refuses it in its flat views).
    std::function<bool(CCamera *)> RotationAllowed;
    // The main window's zoom-in-all-views switch and its cameras.
    std::function<bool()> ZoomAllViews;
    std::vector<CCamera *> AllViewCameras;
    // Called when leaving the camera mode (releases the toolbar buttons).
    std::function<void()> CameraModeLeft;
    // Called when the zoom rectangle changes so the view can repaint its band.
    std::function<void()> ZoomBandChanged;
};
TCameraToolsHost &CameraToolsHost();

extern int g_iCameraTool;
extern int g_iCameraCursor;
// Zoom focus in drawing-panel pixels; (0, 0) none.
extern int g_ptZoomFocusX, g_ptZoomFocusY;

void SetCameraTool(int tool);
void CameraMouseDown(int button, int shift, int x, int y);
void CameraMouseMove(int shift, int x, int y);
void CameraMouseUp(int button, int shift, int x, int y);
// The zoom rectangle while a zoom-area drag is under way (drawing-panel pixels).
bool CameraZoomBand(RECT &band);

// The world vector between the places two drawing-panel points cover (in the plane
// through the target for a perspective camera, in the view plane for an orthographic one).
D3DVECTOR ScreenDeltaToWorld(float x1, float y1, float x2, float y2);
