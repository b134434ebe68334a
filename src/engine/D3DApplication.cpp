/*
 * Ties a fixed array of views to the back buffers of one device. Create stores the rectangles,
 * runs InitScene and then BuildEnvironment, which opens the device before the scene's
 * CreateDeviceObjects and takes both down again if either fails. Later changes of a rectangle go
 * through SetViewRect, which opens the view's buffer at once or, while opening is held, marks the
 * view for OpenResizedViews. Views[i].Open tells the presenting loops which views have a buffer to
 * show.
 */
#include "engine/D3DApplication.h"

#include <utility>

CD3DApplication::CD3DApplication() = default;

CD3DApplication::~CD3DApplication() = default;

HRESULT CD3DApplication::Create(const RECT *rects, uint32_t count)
{
    if (!device_ || !rects || count == 0 || count > MaxViews)
        return E_INVALIDARG;
    if (HRESULT hr = InitScene(); !Succeeded(hr))
        return hr;
    // BuildEnvironment takes the count and the rectangles from these members, so they are filled
    // in before it runs.
    ViewCount = CreatedViewCount = count;
    for (uint32_t i = 0; i < count; ++i)
        Views[i].Rect = rects[i];
    if (!Succeeded(BuildEnvironment())) {
        ReleaseEnvironment();
        return E_FAIL;
    }
    Ready = true;
    return S_OK;
}

HRESULT CD3DApplication::BuildEnvironment()
{
    std::vector<RECT> rects;
    for (uint32_t i = 0; i < ViewCount; ++i)
        rects.push_back(Views[i].Rect);
    HRESULT hr = device_->Open(rects);
    if (Succeeded(hr)) {
        for (uint32_t i = 0; i < ViewCount; ++i)
            Views[i].Open = true;
        // The device has just opened the views at their current rectangles, so a resize held until
        // now is settled.
        for (auto &v : Views)
            v.Resized = false;
        hr = CreateDeviceObjects();
        if (Succeeded(hr))
            return S_OK;
    }
    // Reached also when Open itself failed, so an override of DestroyDeviceObjects must cope with
    // objects that were never made.
    DestroyDeviceObjects();
    device_->Release();
    for (auto &v : Views)
        v.Open = false;
    return hr;
}

HRESULT CD3DApplication::RebuildEnvironment()
{
    // Device objects go before the device they were made with.
    if (device_->IsOpen()) {
        DestroyDeviceObjects();
        device_->Release();
    }
    return BuildEnvironment();
}

void CD3DApplication::ReleaseEnvironment()
{
    Ready = false;
    if (device_ && device_->IsOpen()) {
        DestroyDeviceObjects();
        device_->Release();
        ReleaseScene();
    }
    for (auto &v : Views)
        v.Open = false;
}

void CD3DApplication::PresentAllViews()
{
    if (!device_ || !device_->IsOpen())
        return;
    for (uint32_t i = 0; i < ViewCount; ++i)
        if (Views[i].Open && !Succeeded(device_->Present(int(i))))
            break;
}

void CD3DApplication::MoveAllViews(int32_t x, int32_t y)
{
    for (auto &v : Views) {
        v.ScreenX = x;
        v.ScreenY = y;
    }
}

HRESULT CD3DApplication::RenderStep()
{
    if (HRESULT hr = RenderScene(); !Succeeded(hr))
        return hr;
    for (uint32_t i = 0; i < ViewCount; ++i)
        if (Views[i].Open)
            if (HRESULT hr = device_->Present(int(i)); !Succeeded(hr))
                return hr;
    return S_OK;
}

// False means that the device could not open the view; an unknown view, a null or unchanged
// rectangle and a closed device all give true. After a failure the new rectangle stays stored and
// SelectView tries the opening again.
bool CD3DApplication::SetViewRect(uint32_t view, const RECT *rect)
{
    if (view >= ViewCount || !rect || *rect == Views[view].Rect)
        return true;
    Views[view].Rect = *rect;
    if (!device_ || !device_->IsOpen())
        return true;
    // A closed view has no buffer worth keeping, so it is opened below even while opening is held.
    if (Views[view].Open && HoldsViewOpening()) {
        Views[view].Resized = true;
        return true;
    }
    Views[view].Resized = false;
    Views[view].Open = Succeeded(device_->OpenView(int(view), *rect));
    return Views[view].Open;
}

void CD3DApplication::OpenResizedViews()
{
    if (!device_ || !device_->IsOpen())
        return;
    // The exchange comes first in the condition so that the mark is cleared for closed views too.
    for (uint32_t i = 0; i < MaxViews; ++i)
        if (std::exchange(Views[i].Resized, false) && Views[i].Open)
            Views[i].Open = Succeeded(device_->OpenView(int(i), Views[i].Rect));
}

void CD3DApplication::SetViewRenderMode(uint32_t view, int32_t mode)
{
    if (view < MaxViews)
        Views[view].RenderMode = mode;
}

int32_t CD3DApplication::GetViewRenderMode(uint32_t view) const
{
    return view < MaxViews ? Views[view].RenderMode : 0;
}

void CD3DApplication::SelectView(uint32_t view)
{
    if (view >= MaxViews)
        return;
    ActiveView = int32_t(view);
    if (!device_ || !device_->IsOpen())
        return;
    // Selecting a closed view is a second chance to open it, at its latest rectangle.
    if (!Views[view].Open && view < ViewCount) {
        Views[view].Resized = false;
        Views[view].Open = Succeeded(device_->OpenView(int(view), Views[view].Rect));
    }
    device_->SelectView(int(view));
}

int32_t CD3DApplication::SelectViewAt(int32_t x, int32_t y)
{
    // Where rectangles overlap, the lowest view number wins; a miss leaves the active view as it
    // was.
    for (uint32_t i = 0; i < ViewCount; ++i)
        if (Views[i].Rect.Contains(x, y)) {
            SelectView(i);
            return int32_t(i);
        }
    return -1;
}

void CD3DApplication::SetViewCamera(uint32_t view, CCamera *camera)
{
    if (view < MaxViews)
        Views[view].Camera = camera;
}

// The array must hold at least ViewCount pointers; null entries are stored as no camera.
void CD3DApplication::SetViewCameras(CCamera *const *cameras)
{
    for (uint32_t i = 0; i < ViewCount; ++i)
        Views[i].Camera = cameras[i];
}

CCamera *CD3DApplication::GetViewCamera(uint32_t view) const { return view < MaxViews ? Views[view].Camera : nullptr; }

CCamera *GetViewCamera(const CD3DApplication *app, uint32_t view) { return app ? app->GetViewCamera(view) : nullptr; }

void CD3DApplication::SetViewName(uint32_t view, const QString &name)
{
    if (view < MaxViews)
        Views[view].Name = name.left(15);
}

QString CD3DApplication::GetViewName(uint32_t view) const { return view < MaxViews ? Views[view].Name : QString(); }

void CD3DApplication::GetViewSize(uint32_t &width, uint32_t &height) const
{
    const RECT &r = Views[size_t(ActiveView)].Rect;
    // Clamped before the cast: a width of -5 would otherwise become 4294967291.
    width = uint32_t(std::max(0, r.Width()));
    height = uint32_t(std::max(0, r.Height()));
}
