#pragma once
// The catalogue's 3D preview: one catalogue item in a view of its own, with its own scene
// application, camera and scene tree apart from the document's. Its menu offers the view
// modes (kept in the settings file, shared by every preview) and the standard camera places.
#include "framework/Events/TDPEvent.h"
#include "geometry/D3DMath.h"

#include <QFrame>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class C3DViewHost;
class CCamera;
class CFurnitureTree;
class TInfoFurnitureTree;
namespace InfoFurniture {
class IInfoProgress;  // infotree/InfoProgress.h
}
class CMyD3DApp;
class QLabel;
class QMenu;

namespace Catalogue {

class TD3DPreviewFrame : public QFrame {
    Q_OBJECT
public:
    explicit TD3DPreviewFrame(QWidget *parent = nullptr);
    ~TD3DPreviewFrame() override;

    // Makes the engine, camera and tree on first use; false when the views cannot be made.
    bool EnsureEngine();
    CMyD3DApp *App() const { return FApp.get(); }
    CFurnitureTree *Tree() const { return FTree.get(); }
    // The tree's information tree, made on the first call with the panel analysis, the
    // catalogue's answers, the regimes and the render meshes; its messages are boxes over the
    // frame. Needs the engine.
    TInfoFurnitureTree *EnsureInfoTree();
    // The progress window of the document the preview is shown for: the analysis of a model
    // inserted into the preview steps it (none: no progress). Handed to the information tree,
    // also one made already.
    void SetProgress(InfoFurniture::IInfoProgress *progress);
    void ClearScene();
    // Adds the scene of a packed model stream from the resource store ("PREVIEWPLATE.NkM"...)
    // to the tree; false when the store lacks the name or the stream is not one (the scene
    // unchanged). Needs the engine; a damaged payload raises the reader's error.
    bool LoadModel(const QString &name);
    // Directional lights from the six sides; intensities outside 0..0.6 change nothing.
    void SetupLights(double intensity);
    // The view modes: 1 solid, 2 wireframe, 3 drawing; other values do nothing. The mode is
    // stored in the settings file.
    void SetViewMode(int mode);
    int ViewMode() const { return FViewMode; }
    void ReadViewMode();
    // The standard camera places: 0 top, 1 front, 2 left, 3 right, 4 back, 5 orthographic
    // corner, 6 perspective corner, 7 bottom; the view is fitted to the scene. An orthographic
    // view turned with the mouse keeps its target and distance.
    void SetCameraPlace(int place);
    // Render modes shown without being stored: 5 solid with outline, 4 drawing with hidden
    // lines dashed.
    void ShowRenderMode(int renderMode, const char *label);
    // The camera menu's drawing mode and top view, also run by hosts.
    void ByPlotClick() { SetViewMode(3); }
    void ByTopClick() { SetCameraPlace(0); }

    // The camera tools of the views, on the preview's own camera: presses and drags with a scene
    // to look at, the wheel in steps of 120 (each 1.05 nearer or 0.95 farther).
    void FrameMouseDown(int button, int shift, int x, int y);
    void FrameMouseMove(int shift, int x, int y);
    void FrameMouseUp(int button, int shift, int x, int y);
    void FrameMouseWheel(int delta);
    CCamera *Camera() const { return FCamera.get(); }
    // The frame's picture as it shows now.
    QImage GrabPicture();
    // A picture of the frame's scene made by the render dialog (its standard render), of the
    // given size; null without an engine, a render service or a picture.
    QImage RenderPicture(int width, int height);
    // The render dialog as a service: renders the application's scene tree at the size and
    // gives back the picture it wrote (the owner sets it; none: no rendered pictures).
    std::function<QImage(CMyD3DApp *app, CFurnitureTree *tree, int width, int height)> RenderService;
    // The camera set by hand: `projection` 1 orthographic, 0 perspective, and its planes; the
    // view is not fitted.
    void SetCameraView(int projection, const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up,
                       float nearPlane, float farPlane);
    void ZoomToExtents();
    // One step of the zoom buttons: nearer by `factor` above 1, farther below; the view drawn again.
    void ZoomStep(float factor);
    void Render();

    // Asked first about each press and move over the view (view pixels), with the preview's
    // camera active; true takes the event from the camera tools.
    std::function<bool(int button, int shift, int x, int y)> OnMouseDownFirst;
    std::function<bool(int shift, int x, int y)> OnMouseMoveFirst;

    QLabel *CameraType = nullptr;
    QMenu *PopupCamera = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The preview's camera is the active one while it works; the document's comes back after.
    template <class F> void WithCamera(F &&work);
    C3DViewHost *FHost = nullptr;
    std::unique_ptr<CMyD3DApp> FApp;
    std::unique_ptr<CCamera> FCamera;
    std::unique_ptr<CFurnitureTree> FTree;
    std::vector<Events::TLink> FInfoLinks;
    InfoFurniture::IInfoProgress *FProgress = nullptr;
    int FViewMode = 1;
};

}
