#pragma once
// "Свойства": traces what a linked 3D preview shows (its tree's objects through its camera, one
// lamp at the eye, its background colour) with its own shadow and smoothing choices and its
// own progress bar. No command opens it; a caller links the preview and a place to show the
// picture.
#include "raytracer/RtConvert.h"
#include "raytracer/RtRender.h"
#include "startup/ui/NkForm.h"

#include <QImage>
#include <atomic>
#include <functional>
#include <memory>

class CCamera;
class CFurnitureNode;
class CMyD3DApp;
class QCheckBox;
class QProgressBar;
class QPushButton;

// What the dialog reads of the linked preview.
struct TObjectPreviewLink {
    std::function<QSize()> Size;
    std::function<uint32_t()> BackColour;  // 0x00BBGGRR
    std::function<CMyD3DApp *()> App;
    std::function<CCamera *()> Camera;
    std::function<CFurnitureNode *()> FirstNode;
};

// Draws the picture at (0, 0) of the application's active view target and shows it; false
// without an open device (nothing is copied then).
bool CopyPictureToTarget(CMyD3DApp *app, const QImage &picture);

class TObjRayPropertPreviewDlg : public TNkForm {
    Q_OBJECT
public:
    explicit TObjRayPropertPreviewDlg(QWidget *parent = nullptr);

    TObjectPreviewLink PreviewFrame;
    // Receives the blocks as they are traced and the finished picture (the canvas of the caller).
    std::function<void(const QImage &)> RenderCanvas;
    // The program's current 3D application: the finished picture goes onto its active view's
    // target (CopyPictureToTarget) unless CopyToTarget is replaced; none: not copied.
    std::function<CMyD3DApp *()> CurrentApp;
    std::function<void(const QImage &)> CopyToTarget;

    // Renders the linked preview; false without a link or while a render runs.
    bool RenderBtnClick();
    const QImage &Picture() const { return FPicture; }
    int Passes() const { return FPasses; }

    QCheckBox *DropShadow = nullptr, *Smooth = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *RenderBtn = nullptr, *CancelBtn = nullptr;

    // The dialog closes or "Отмена": a render under way stops after the rows it traces.
    void FormClose();
    void CancelBtnClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The render's steps: what the frame shows, the buffers and the scene at its size, the passes
    // with the smoothing and the picture over the background colour (0x00BBGGRR).
    void BuildObjectScene(CCamera &camera, CFurnitureNode *first, CMyD3DApp &app);
    void AllocateObjectBuffers(int width, int height);
    void RenderObjectImage(uint32_t backColour);
    int SmoothObjectEdges();

    TConvertInput FInput;
    std::unique_ptr<TRtScene> FScene;
    TRtView FView;
    std::unique_ptr<TProgressiveRender> FRender;
    QImage FPicture;
    std::atomic<bool> FStop{false};
    bool FRunning = false;
    int FPasses = 0;
};
