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
    device->Paint([&picture](QPainter &p) { p.drawImage(QPoint(0, 0), picture); });
    device->Present(app->ActiveView);
    return true;
}

TObjRayPropertPreviewDlg::TObjRayPropertPreviewDlg(QWidget *parent) : TNkForm(parent)
{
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
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::close);
    FinishCreate();
}

void TObjRayPropertPreviewDlg::closeEvent(QCloseEvent *event)
{
    RenderSettings().StopRequested = 1;
    FStop = true;
    TNkForm::closeEvent(event);
}

bool TObjRayPropertPreviewDlg::RenderBtnClick()
{
    const TObjectPreviewLink &link = PreviewFrame;
    CMyD3DApp *app = link.App ? link.App() : nullptr;
    CCamera *camera = link.Camera ? link.Camera() : nullptr;
    if (FRunning || !app || !camera || !link.Size || !RenderCanvas)
        return false;
    FRunning = true;
    RenderBtn->setEnabled(false);
    const auto done = qScopeGuard([this] {
        FRunning = false;
        RenderBtn->setEnabled(true);
    });
    TRenderContext &s = RenderSettings();
    s.SmoothingMode = Smooth->isChecked() ? 3 : 0;
    s.CastShadows = DropShadow->isChecked();
    s.PreviewLighting = 0;
    s.VertexNormals = true;
    s.Quality = 0;
    s.FogEnabled = false;
    ProgressBar->setValue(0);
    const QSize size = link.Size();
    const int w = std::max(size.width(), 1), h = std::max(size.height(), 1);
    s.BufferWidth = w;
    s.BufferHeight = h;

    // The frame's camera (in perspective whatever its kind) and its tree's objects.
    TConvertInput in;
    in.camera = CameraRecord(*camera);
    in.bufferWidth = w;
    in.bufferHeight = h;
    in.vertexNormals = true;
    in.texturePixels = [app](const QString &name) { return LoadEngineTexturePixels(name, app); };
    for (CFurnitureNode *n = link.FirstNode ? link.FirstNode() : nullptr; n; n = n->GetNext())
        in.roots.push_back(EngineNodeInput(*n, in));
    TRtScene scene;
    scene.settings.CastShadows = s.CastShadows;
    scene.settings.SmoothShadows = s.SmoothShadows;
    scene.settings.Wavelengths = s.Wavelengths;
    TRtView view;
    BuildObjectScene(in, scene, view);

    TProgressiveRender render(scene, view, w, h, s.RecursionDepth);
    const uint32_t back = link.BackColour ? link.BackColour() : 0xFFFFFF;
    render.background.colour = {float(back & 0xFF) / 255, float((back >> 8) & 0xFF) / 255,
                                float((back >> 16) & 0xFF) / 255};
    FPicture = QImage(w, h, QImage::Format_RGB32);
    FPicture.fill(Qt::black);
    ProgressBar->setRange(0, w * h);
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
            std::lock_guard<std::mutex> hold(rowsLock);
            rows.swap(doneRows);
        }
        for (const auto &[y, sx, sy] : rows)
            for (int x = 0; x < w; x += sx)
                ShowSample(FPicture, x, y, render.buffers.Sum(x, y), sx, sy);
        if (!rows.empty() && RenderCanvas)
            RenderCanvas(FPicture);
    };
    FPasses = 0;
    QEventLoop loop;
    QTimer paint;
    paint.setInterval(30);
    const auto showProgress = [&] {
        // The smoothing counts its edge pixels on a bar of their own.
        const int edges = render.edgeTotal.load();
        if (edges >= 0) {
            ProgressBar->setRange(0, std::max(edges, 1));
            ProgressBar->setValue(render.edgesDone.load());
        } else {
            ProgressBar->setValue(render.traced.load());
        }
    };
    connect(&paint, &QTimer::timeout, this, [&] {
        showProgress();
        paintRows();
        if (finished)
            loop.quit();
    });
    std::thread worker([&] {
        render.Run(0, FStop, 0,
                   [&](int row) {
                       std::lock_guard<std::mutex> hold(rowsLock);
                       doneRows.push_back({row, passX.load(), passY.load()});
                   },
                   [&](int sx, int sy) {
                       // A pass cut short by a stop is not done.
                       if (FStop) return;
                       passX = std::max(sx / 2, 1);
                       passY = std::max(sy / 2, 1);
                   });
        if (s.SmoothingMode == 3)
            render.SmoothEdges(0, FStop);
        finished = true;
    });
    paint.start();
    loop.exec();
    paint.stop();
    worker.join();
    FPasses = render.passes;
    showProgress();
    paintRows();
    // A stop before the last pass keeps the blocks drawn so far; in the last pass or during the
    // smoothing the whole picture is made from the buffers.
    if (passX == 1 && passY == 1)
        ShowPicture(render.buffers, 0, FPicture);
    s.StopRequested = 1;
    RenderCanvas(FPicture);
    if (CopyToTarget)
        CopyToTarget(FPicture);
    return true;
}
