/*
 * Stands in for the real graphics device so that tests can check the engine's drawing without a
 * display. Calls whose order matters append a line of text to one log, while the state setters
 * only keep their last value, which later draw lines quote. A test usually clears the log, runs
 * one engine step and compares the lines. The struct at the end joins the device, an application
 * and a camera into a single view. The application gets the device by address, so the device has
 * to outlive it.
 */
#pragma once
// A device that draws nothing and records what the engine asked of it, in order.
#include "engine/Camera.h"
#include "engine/D3DMesh.h"
#include "engine/MyD3DApp.h"
#include "engine/RenderDevice.h"

#include <QPainter>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

class RecordingDevice : public IRenderDevice {
public:
    QStringList Log;
    TDeviceCaps DeviceCaps{4096, 4096, true, true, true};
    bool Opened = false;
    bool depthTest = true, depthWrite = true, blend = false;
    // Null for a slot that is off, otherwise a pointer into LightCopies, so a test can still read
    // a light after the engine's own structure has changed or gone.
    const D3DLIGHT7 *Lights[8] = {};
    D3DLIGHT7 LightCopies[8];
    // Stays -1 until a view is selected. The begin and end lines print it, while present and the
    // snapshot lines print the view they were called with.
    int Selected = -1;
    uint32_t ClearColour = 0;  // the colour of the last scene begun

    HRESULT Open(const std::vector<RECT> &rects) override
    {
        Opened = true;
        Log << QStringLiteral("open %1").arg(rects.size());
        return S_OK;
    }
    HRESULT OpenView(int view, const RECT &) override
    {
        Log << QStringLiteral("openview %1").arg(view);
        return S_OK;
    }
    void Release() override { Opened = false; }
    bool IsOpen() const override { return Opened; }
    TDeviceCaps Caps() const override { return DeviceCaps; }
    void SelectView(int view) override { Selected = view; }
    HRESULT Present(int view) override
    {
        Log << QStringLiteral("present %1").arg(view);
        return S_OK;
    }
    bool BeginScene(uint32_t colour) override
    {
        ClearColour = colour;
        Log << QStringLiteral("begin %1").arg(Selected);
        return true;
    }
    void EndScene() override { Log << QStringLiteral("end %1").arg(Selected); }
    void SetViewProjection(const D3DMATRIX &, const D3DMATRIX &) override {}
    void SetWorld(const D3DMATRIX &) override {}
    void SetLight(int slot, const D3DLIGHT7 *light) override
    {
        // The slot indexes arrays of eight, so it must be 0 to 7. Switching a light off clears the
        // pointer and leaves the old copy in place.
        if (light)
            LightCopies[slot] = *light;
        Lights[slot] = light ? &LightCopies[slot] : nullptr;
    }
    void SetLighting(bool) override {}
    void SetLocalViewer(bool) override {}
    void SetDepthTest(bool on) override { depthTest = on; }
    bool DepthTest() const override { return depthTest; }
    void SetDepthWrite(bool on) override { depthWrite = on; }
    void SetBlend(bool on) override { blend = on; }
    void DrawTriangles(CD3DMesh &mesh, uint32_t first, uint32_t count, const TDrawMaterial &) override
    {
        // The count is of indices, not triangles, and flags print as 1 or 0: twelve blended
        // indices of "Wall" without depth writes give "tri Wall 12 blend=1 zwrite=0".
        Log << QStringLiteral("tri %1 %2 blend=%3 zwrite=%4").arg(mesh.Name).arg(count).arg(blend).arg(depthWrite);
        // Each draw replaces the list, so it shows the order of the latest draw only.
        LastIndices.assign(mesh.DrawIndices().begin() + first, mesh.DrawIndices().begin() + first + count);
    }
    void DrawLines(const std::vector<D3DVECTOR> &points, uint32_t colour) override
    {
        // Two points make one line, hence the halving; 0x80FF0000 prints as 80ff0000.
        Log << QStringLiteral("lines %1 colour=%2 ztest=%3").arg(points.size() / 2).arg(colour, 8, 16, QChar('0'))
                   .arg(depthTest);
    }
    std::unique_ptr<TDeviceResource> MakeTexture(const TextureContainer &) override
    {
        return std::make_unique<TDeviceResource>();
    }
    void Paint(const std::function<void(QPainter &)> &, const QRegion &) override {}
    bool SnapshotView(int view) override
    {
        Log << QStringLiteral("snapshot %1").arg(view);
        return true;
    }
    bool RestoreSnapshot(int view) override
    {
        Log << QStringLiteral("restore %1").arg(view);
        return true;
    }
    void ReleaseSnapshot(int view) override { Log << QStringLiteral("release %1").arg(view); }

    std::vector<uint32_t> LastIndices;
    // The prefix is a regular expression anchored at the start of the line, so "open" also finds
    // the "openview" lines.
    QStringList Matching(const QString &prefix) const { return Log.filter(QRegularExpression("^" + prefix)); }
};

// An engine application with one view drawn on a recording device, the view's camera set and
// the view selected: the ground of the tests that check what the engine draws without a display.
struct RecordedOneView {
    // Members are destroyed in reverse order: declared first, the device outlives the application
    // that holds its address, and the camera goes before the application it was made with.
    RecordingDevice device;
    std::unique_ptr<CMyD3DApp> app;
    std::unique_ptr<CCamera> camera;

    // False when the engine refuses the view.
    bool CreateOneView(const RECT &rect)
    {
        app = std::make_unique<CMyD3DApp>();
        app->SetDevice(&device);
        camera = std::make_unique<CCamera>(app.get());
        // The device must be set before this call, and the camera is attached only once the views
        // exist.
        if (app->Create(&rect, 1) != S_OK) return false;
        app->SetViewCamera(0, camera.get());
        return true;
    }
};
