/*
 * Traces the objects of a linked 3D preview on a worker thread while a local event loop keeps the
 * dialog responsive and paints what is ready. A press on the render button goes through
 * BuildObjectScene, AllocateObjectBuffers and RenderObjectImage in that order, since each step
 * uses what the one before it left in FInput, FScene, FView or FRender. The worker hands over
 * finished rows through a locked list, and a timer on the interface thread draws them as blocks.
 * Closing the dialog raises FStop, which is passed to both the passes and the smoothing.
 */
#include "raytracer/ui/ObjectPreviewDlg.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/RenderDevice.h"
#include "framework/Translate.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/RtEngineScene.h"
#include "raytracer/RtRender.h"
#include "scene/HierarchyTree.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <mutex>
#include <thread>
#include <vector>

bool CopyPictureToTarget(CMyD3DApp *app, const QImage &picture)
{
    IRenderDevice *device = app ? app->Device() : nullptr;
    if (!device || !device->IsOpen() || picture.isNull())
        return false;
    device->SelectView(app->ActiveView);
    device->Paint([&picture](QPainter &p) { p.drawImage(QPoint(0, 0), picture); }, QRect(QPoint(0, 0), picture.size()));
    device->Present(app->ActiveView);
    return true;
}

TObjRayPropertPreviewDlg::TObjRayPropertPreviewDlg(QWidget *parent) : TNkForm(parent)
{
    // The application is asked for at the moment of copying, so CurrentApp may be set or changed
    // after the dialog is made.
    CopyToTarget = [this](const QImage &picture) {
        if (CurrentApp) CopyPictureToTarget(CurrentApp(), picture);
    };
    setObjectName(QStringLiteral("ObjRayPropertPreviewDlg"));
    setWindowTitle(TranslateText(QStringLiteral("Свойства")));
    auto *layout = new QVBoxLayout(this);
    DropShadow = new QCheckBox(TranslateText(QStringLiteral("Отбрасывать тени")), this);
    DropShadow->setObjectName(QStringLiteral("DropShadow"));
    Smooth = new QCheckBox(TranslateText(QStringLiteral("Сглаживание")), this);
    Smooth->setObjectName(QStringLiteral("Smooth"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    layout->addWidget(DropShadow);
    layout->addWidget(Smooth);
    layout->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    RenderBtn = new QPushButton(TranslateText(QStringLiteral("Рендеринг")), this);
    RenderBtn->setObjectName(QStringLiteral("RenderBtn"));
    CancelBtn = new QPushButton(TranslateText(QStringLiteral("Закрыть")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(RenderBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(RenderBtn, &QPushButton::clicked, this, [this] { RenderBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &TObjRayPropertPreviewDlg::CancelBtnClick);
    FinishCreate();
}

void TObjRayPropertPreviewDlg::closeEvent(QCloseEvent *event)
{
    // The flags go up before the base class handles the close, because a render may still be
    // waiting in RenderObjectImage's local loop beneath this event; it returns there once the
    // worker has finished.
    FormClose();
    TNkForm::closeEvent(event);
}

void TObjRayPropertPreviewDlg::FormClose()
{
    RenderSettings().StopRequested = 1;
    FStop = true;
}

void TObjRayPropertPreviewDlg::CancelBtnClick()
{
    RenderSettings().StopRequested = 1;
    FStop = true;
    close();
}

bool TObjRayPropertPreviewDlg::RenderBtnClick()
{
    const TObjectPreviewLink &link = PreviewFrame;
    CMyD3DApp *app = link.App ? link.App() : nullptr;
    CCamera *camera = link.Camera ? link.Camera() : nullptr;
    // These refusals come before the guard below exists: a second call during a render must not
    // run its clean-up, which would destroy the FRender and FScene still in use.
    if (FRunning || !app || !camera || !link.Size || !RenderCanvas)
        return false;
    FRunning = true;
    RenderBtn->setEnabled(false);
    // Runs at the return from here on. FRender goes before FScene because it was built on that
    // scene.
    const auto done = qScopeGuard([this] {
        FRunning = false;
        RenderBtn->setEnabled(true);
        FRender.reset();
        FScene.reset();
    });
    TRenderContext &s = RenderSettings();
    s.SmoothingMode = Smooth->isChecked() ? 3 : 0;
    s.CastShadows = DropShadow->isChecked();
    ProgressBar->setValue(0);
    const QSize size = link.Size();
    BuildObjectScene(*camera, link.FirstNode ? link.FirstNode() : nullptr, *app);
    // The containers are projected and bounded with the buffers (UpdateContainerBounds).
    AllocateObjectBuffers(std::max(size.width(), 1), std::max(size.height(), 1));
    RenderObjectImage(link.BackColour ? link.BackColour() : 0xFFFFFF);
    if (CopyToTarget)
        CopyToTarget(FPicture);
    return true;
}

// Starts from a fresh TConvertInput, so the roots of an earlier render do not pile up. The
// siblings are followed from the first node; a null first node leaves the roots empty.
void TObjRayPropertPreviewDlg::BuildObjectScene(CCamera &camera, CFurnitureNode *first, CMyD3DApp &app)
{
    // The frame's camera (in perspective whatever its kind) and its tree's objects.
    FInput = TConvertInput();
    FInput.camera = CameraRecord(camera);
    FInput.vertexNormals = true;
    // The loader holds the application by reference, so it must not be called after that
    // application is gone. The next render replaces it together with the rest of FInput.
    FInput.texturePixels = [&app](const QString &name) { return LoadEngineTexturePixels(name, &app); };
    for (CFurnitureNode *n = first; n; n = n->GetNext())
        FInput.roots.push_back(EngineNodeInput(*n, FInput));
}

// Needs FInput filled by the member BuildObjectScene. The buffer sizes go into FInput before the
// free function of the same name, picked by the leading "::", turns it into FScene and FView; the
// renderer is then made on both at the same size.
void TObjRayPropertPreviewDlg::AllocateObjectBuffers(int w, int h)
{
    TRenderContext &s = RenderSettings();
    s.PreviewLighting = 0;
    s.VertexNormals = true;
    s.Quality = 0;
    s.FogEnabled = false;
    s.BufferWidth = w;
    s.BufferHeight = h;
    FPicture = QImage(w, h, QImage::Format_RGB32);
    FPicture.fill(Qt::black);
    FInput.bufferWidth = w;
    FInput.bufferHeight = h;
    FScene = std::make_unique<TRtScene>();
    FScene->settings.CastShadows = s.CastShadows;
    FScene->settings.SmoothShadows = s.SmoothShadows;
    FScene->settings.Wavelengths = s.Wavelengths;
    ::BuildObjectScene(FInput, *FScene, FView);
    FRender = std::make_unique<TProgressiveRender>(*FScene, FView, w, h, s.RecursionDepth);
}

// Called on the worker thread after the passes, so it must not touch widgets.
int TObjRayPropertPreviewDlg::SmoothObjectEdges() { return FRender->SmoothEdges(0, FStop); }

void TObjRayPropertPreviewDlg::RenderObjectImage(uint32_t back)
{
    TRenderContext &s = RenderSettings();
    TProgressiveRender &render = *FRender;
    const int w = FPicture.width(), h = FPicture.height();
    // The lowest byte is red and the third is blue: 0x00FF8000 gives red 0, green 128 / 255 =
    // 0.502 and blue 1.
    render.background.colour = {float(back & 0xFF) / 255, float((back >> 8) & 0xFF) / 255,
                                float((back >> 16) & 0xFF) / 255};
    ProgressBar->setRange(0, w * h);
    // Both flags may still be up from an earlier close, and StopRequested is left raised at the
    // end of each run, so they are lowered before the worker starts.
    FStop = false;
    s.StopRequested = 0;
    std::atomic<bool> finished{false};
    // The steps of the pass under way; the rows done wait for the painting timer.
    std::atomic<int> passX{std::max(w / 2, 1)}, passY{std::max(h / 2, 1)};
    std::mutex rowsLock;
    std::vector<std::array<int, 3>> doneRows;
    const auto paintRows = [&] {
        std::vector<std::array<int, 3>> rows;
        {
            // The list is swapped out under the lock and drawn after it, so the worker waits for
            // the swap and not for the painting.
            std::lock_guard<std::mutex> hold(rowsLock);
            rows.swap(doneRows);
        }
        // Each row carries the steps it was traced with, because the worker may already be in a
        // finer pass when the row is drawn.
        for (const auto &[y, sx, sy] : rows)
            for (int x = 0; x < w; x += sx)
                ShowSample(FPicture, x, y, render.ColourBuffers.Sum(x, y), sx, sy);
        if (!rows.empty() && RenderCanvas)
            RenderCanvas(FPicture);
    };
    const auto showProgress = [&] {
        // The smoothing counts its edge pixels on a bar of their own.
        const int edges = render.edgeTotal.load();
        if (edges >= 0) {
            // With no edge pixels the range would be 0 to 0, which QProgressBar shows as an
            // endless busy bar; hence at least 1.
            ProgressBar->setRange(0, std::max(edges, 1));
            ProgressBar->setValue(render.edgesDone.load());
        } else {
            ProgressBar->setValue(render.traced.load());
        }
    };
    FPasses = 0;
    QEventLoop loop;
    QTimer paint;
    paint.setInterval(30);
    connect(&paint, &QTimer::timeout, this, [&] {
        showProgress();
        paintRows();
        // The loop is left from a timer tick, which can come only once the loop runs, so the quit
        // cannot be lost even if the worker ends at once.
        if (finished)
            loop.quit();
    });
    const bool smoothing = s.SmoothingMode == 3;
    std::thread worker([&] {
        render.Run(0, FStop, 0,
                   [&](int row) {
                       std::lock_guard<std::mutex> hold(rowsLock);
                       doneRows.push_back({row, passX.load(), passY.load()});
                   },
                   [&](int sx, int sy) {
                       // A pass cut short by a stop is not done.
                       if (FStop) return;
                       // The callback brings the steps of the finished pass and the next one has
                       // half of them. A width of 640 begins at 320 and goes on 160, 80, 40, 20,
                       // 10, 5, 2, 1.
                       passX = std::max(sx / 2, 1);
                       passY = std::max(sy / 2, 1);
                   });
        if (smoothing)
            SmoothObjectEdges();
        finished = true;
    });
    paint.start();
    loop.exec();
    paint.stop();
    // The worker uses locals of this method by reference, so it must be joined before they go.
    // Rows pushed after the last tick are still in the list and are painted below.
    worker.join();
    FPasses = render.passes;
    showProgress();
    paintRows();
    // A stop before the last pass keeps the blocks drawn so far; in the last pass or during the
    // smoothing the whole picture is made from the buffers.
    if (passX == 1 && passY == 1)
        ShowPicture(render.ColourBuffers, 0, FPicture);
    s.StopRequested = 1;
    RenderCanvas(FPicture);
}
