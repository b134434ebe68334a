#pragma once
// The multi-view application: up to eight views, each a rectangle of one host window with
// its own back buffer and camera, drawn through one device. It holds no scene; the scene
// application overrides the scene operations. There is no render loop: rendering happens
// when the scene application asks for it.
#include "engine/EngineMath.h"
#include "engine/RenderDevice.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class CCamera;

struct D3DVIEWSLOT {
    RECT Rect;
    bool Open = false;          // the device has a back buffer for this view
    // Its rectangle changed while the opening of views was held: the back buffer is still the
    // one of its last opening (OpenResizedViews opens it anew).
    bool Resized = false;
    CCamera *Camera = nullptr;  // not owned
    int32_t RenderMode = 0;     // 0 solid, 1 wireframe, 3 drawing, 4 dashed hidden lines, 5 black edges
    QString Name;               // the caption, at most 15 characters
    int32_t ScreenX = 0, ScreenY = 0;  // where its window stands on the screen (MoveAllViews)
};

class CD3DApplication {
public:
    static constexpr uint32_t MaxViews = 8;

    CD3DApplication();
    virtual ~CD3DApplication();
    CD3DApplication(const CD3DApplication &) = delete;
    CD3DApplication &operator=(const CD3DApplication &) = delete;

    // The device the views are drawn with; set by the host before Create. Not owned.
    void SetDevice(IRenderDevice *device) { device_ = device; }
    IRenderDevice *Device() const { return device_; }

    std::array<D3DVIEWSLOT, MaxViews> Views;
    uint32_t ViewCount = 0;
    uint32_t CreatedViewCount = 0;
    int32_t ActiveView = 0;
    bool Ready = false;
    int64_t DrawCounts[4] = {0, 0, 0, 0}; // meshes, vertices, triangles, edge segments
    uint32_t FrameTime = 0;
    uint64_t RendersDone = 0; // renders that drew (a locked request is not one)
    bool UseDepthBuffer = false;

    // Builds the device and the views; 0 or a failure code.
    HRESULT Create(const RECT *rects, uint32_t count);
    HRESULT BuildEnvironment();
    HRESULT RebuildEnvironment();
    void ReleaseEnvironment();
    // Shows the last rendered picture of every view.
    void PresentAllViews();
    // Tells every view the new screen position of its window.
    void MoveAllViews(int32_t x, int32_t y);

    virtual HRESULT RenderStep();
    virtual HRESULT InitScene() { return S_OK; }
    virtual HRESULT CreateDeviceObjects() { return S_OK; }
    virtual HRESULT DestroyDeviceObjects() { return S_OK; }
    virtual HRESULT RenderScene() { return S_OK; }
    // Animation hook between renders; the views have no frame loop, so nothing advances.
    virtual HRESULT AdvanceFrame() { return S_OK; }
    virtual HRESULT RestoreDeviceObjects() { return S_OK; }
    virtual HRESULT ReleaseScene() { return S_OK; }
    virtual bool SetViewRect(uint32_t view, const RECT *rect);
    // Opens anew, at their rectangles, the views resized while the opening was held.
    void OpenResizedViews();
    virtual void SetViewRenderMode(uint32_t view, int32_t mode);
    virtual void SelectView(uint32_t view);
    virtual int32_t SelectViewAt(int32_t x, int32_t y);
    virtual void OnViewNotify(int32_t x, int32_t y) {}

    int32_t GetViewRenderMode(uint32_t view) const;
    void SetViewCamera(uint32_t view, CCamera *camera);
    void SetViewCameras(CCamera *const *cameras);
    CCamera *GetViewCamera(uint32_t view) const;
    void SetViewName(uint32_t view, const QString &name);
    QString GetViewName(uint32_t view) const;
    void GetViewSize(uint32_t &width, uint32_t &height) const;
    RECT ActiveRect() const { return Views[size_t(ActiveView)].Rect; }

protected:
    // While true, a view resized keeps its back buffer until OpenResizedViews: a layout
    // changed and changed back within one change costs no buffers.
    virtual bool HoldsViewOpening() const { return false; }

private:
    IRenderDevice *device_ = nullptr;
};

// GetViewCamera on no application gives none.
CCamera *GetViewCamera(const CD3DApplication *app, uint32_t view);
