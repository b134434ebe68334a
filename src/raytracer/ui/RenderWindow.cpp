/*
 * Holds the result window of a render and makes the standard render's picture. RenderPicture sizes
 * the hidden RenderBox, rebuilds a private application and camera on a kept device, binds them to
 * the main window's scene and draws in steps under a progress window. The pixels read back go to
 * the print JPEG, whose decoded copy is what the window shows. A traced picture arrives from
 * outside through ShowRayPicture instead, and RenderType decides which of the two is saved or
 * printed. FError carries the reason of a failure and stays empty when the user cancels.
 */
#include "raytracer/ui/RenderWindow.h"

#include "raytracer/ui/JpegReadBack.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/GLRenderDevice.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/RenderSizes.h"
#include "scene/FurnitureTree.h"
#include "startup/ui/PictureLoading.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolButton>
#include <QTimer>
#include <QScreen>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QVBoxLayout>

#include <cstdio>

// The camera is built on the address of App, so it is declared after it: members are destroyed in
// reverse order and the camera goes first.
struct TRenderScene {
    CMyD3DApp App;
    std::unique_ptr<CCamera> Camera;
};

// What outlives a TRenderScene: FreeRenderApp moves the shadows out of the old application and
// CreateRenderApp moves them into the next one.
struct TRenderKept {
    CShadowRenderer::TMade Shadows;
};

namespace {
// Set by the constructor, so it points to the dialog made last; null before the first and after
// that one is destroyed.
TRenderDlg *gRenderDlg = nullptr;

// The traced picture's box: its owner paints it.
class TRayPictureBox : public QWidget {
public:
    // The callback is called at each paint without a test, so it must not be empty, and what it
    // captures must live as long as the box.
    TRayPictureBox(std::function<void(QPainter &)> paint, QWidget *parent) : QWidget(parent), FPaint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FPaint(painter);
    }

private:
    std::function<void(QPainter &)> FPaint;
};
}

TRenderDlg *RenderDlg() { return gRenderDlg; }

// The order of the two filters is part of the contract: ChooseRenderPictureName takes index 1 for
// JPEG and anything else for BMP. The caller owns the dialog, directly or through its parent.
QFileDialog *RenderPictureSaveDialog(QWidget *parent)
{
    auto *dialog = new QFileDialog(parent, TranslateText(QStringLiteral("Сохранить")), QString(),
                                   TranslateText(QStringLiteral("Файлы *.BMP (*.bmp)")) + QStringLiteral(";;") +
                                       TranslateText(QStringLiteral("Файлы *.JPG (*.jpg *.jpeg)")));
    dialog->setObjectName(QStringLiteral("ImageSaveDlg"));
    // No default suffix: the name gets the chosen filter's ending when it has no full stop.
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    return dialog;
}

// Gives the name with its ending and the filter number, 1 for BMP and 2 for JPEG. A hook replaces
// the dialog completely. False means cancelled, and then `name` and `filter` may already have been
// changed.
bool ChooseRenderPictureName(QWidget *parent, const std::function<bool(QString &, int &)> &hook, QString &name,
                             int &filter, QFileDialog *dialog)
{
    filter = 1;
    if (hook) {
        if (!hook(name, filter)) return false;
    } else {
        // Holds a dialog made for this one call and deletes it on return; a dialog passed in stays
        // with its owner and is reused.
        std::unique_ptr<QFileDialog> own;
        if (!dialog) {
            own.reset(RenderPictureSaveDialog(parent));
            dialog = own.get();
        }
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
        name = dialog->selectedFiles().front();
        // The filter list counts from 0 and the filter number from 1: index 1 gives 2 (JPEG),
        // while index 0 or -1 for a filter not found gives 1 (BMP).
        filter = dialog->nameFilters().indexOf(dialog->selectedNameFilter()) == 1 ? 2 : 1;
    }
    name = RenderSizes::SaveName(name, filter);
    // "render.jpg" typed under the bitmap filter is a JPEG file.
    filter = RenderSizes::SaveFilter(name, filter);
    return true;
}

namespace {
// QSaveFile writes to a temporary file and puts it in place at commit, so a failed open, write or
// commit leaves an existing file with its old contents.
bool WriteWholeFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The print picture, made again by every render, replaces the last one whole as a saved picture
// does (written beside it, then renamed over it, keeping its permissions), but without waiting
// for the disk to hold it: that wait was a tenth of a render. Where no file can be made beside
// it, it is written as a saved picture is.
bool ReplacePrintPicture(const QString &fileName, const QByteArray &bytes)
{
    // The process number keeps two running copies of the program from writing the same temporary
    // file. It lies in the target's own folder because a rename cannot cross file systems.
    const QString beside = fileName + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile file(beside);
    // NewOnly refuses a file that already exists, so a leftover of the same name is not
    // overwritten; that case takes the slower path as well.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return WriteWholeFile(fileName, bytes);
    // Covers each failing return below, so a half-written file does not stay in the print folder.
    auto removeBeside = qScopeGuard([&] { QFile::remove(beside); });
    // close() returns no result, so the flush is where a failure to hand over the last buffered
    // bytes can still be noticed, before the old picture is replaced.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    // A rename brings the new file's own permissions along, so the old ones are copied first.
    // Without an old file the defaults stay.
    if (QFile::exists(fileName) && !QFile::setPermissions(beside, QFile::permissions(fileName)))
        return false;
    // rename(2) puts the new file in the old one's place in one step.
    if (std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(fileName).constData()) != 0)
        return false;
    // After the rename nothing is left under the temporary name, so there is nothing to remove.
    removeBeside.dismiss();
    return true;
}
}

// The picture is encoded in memory first: when the format or the picture cannot be encoded, the
// file on disk has not been touched.
bool SaveRenderPicture(const QImage &picture, const QString &fileName, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is written at quality 100; -1 leaves the choice to Qt's writer for the other formats.
    if (!picture.save(&buffer, format, qstrcmp(format, "JPG") == 0 ? 100 : -1)) return false;
    return WriteWholeFile(fileName, bytes);
}


TRenderDlg::TRenderDlg(TRenderServices &services, QWidget *parent) : TNkForm(parent), FServices(services)
{
    setObjectName(QStringLiteral("RenderDlg"));
    setWindowTitle(TranslateText(QStringLiteral("Рендеринг")));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    const struct {
        const char *name, *caption;
        std::function<void()> run;
    } buttons[] = {{"btnSaveRender", "Сохранить", [this] { SpeedButton1Click(); }},
                   {"btnPrintRender", "Печать", [this] { SpeedButton2Click(); }},
                   {"btnCloseRender", "Закрыть", [this] { sButton1Click(); }}};
    for (const auto &b : buttons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(TranslateText(QString::fromUtf8(b.caption)));
        bar->addWidget(button);
        connect(button, &QToolButton::clicked, this, b.run);
    }
    bar->addStretch();
    layout->addLayout(bar);
    FScroll = new QScrollArea(this);
    FScroll->setAlignment(Qt::AlignCenter);
    FScroll->setBackgroundRole(QPalette::Dark);
    // The canvas has no layout. Both boxes lie at its origin and ShowBox shows one of them and
    // sizes the canvas to it, which gives the scroll area its range.
    FCanvas = new QWidget;
    RenderBox = new QLabel(FCanvas);
    RenderBox->setObjectName(QStringLiteral("RenderBox"));
    RenderBox->hide();
    RenderBoxRay = new TRayPictureBox([this](QPainter &painter) { RenderBoxRayPaint(painter); }, FCanvas);
    RenderBoxRay->setObjectName(QStringLiteral("RenderBoxRay"));
    RenderBoxRay->hide();
    FScroll->setWidget(FCanvas);
    layout->addWidget(FScroll, 1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TRenderDlg::Timer1Timer);
    gRenderDlg = this;
    FinishCreate();
}

TRenderDlg::~TRenderDlg()
{
    // A dialog made later may have taken the pointer over; then it must stay.
    if (gRenderDlg == this) gRenderDlg = nullptr;
    FreeRenderApp();
}

// A window shown before any render gets an application of RenderBox's size; one shown after a
// render keeps the scene it has.
void TRenderDlg::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    Timer1->start();
    if (!FScene) CreateRenderApp();
}

// Closing hides the boxes but keeps FScene, which is freed by the next RenderPicture or by the
// destructor.
void TRenderDlg::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    RenderBoxRay->hide();
    RenderBox->hide();
    RenderSettings().StopRequested = 1;
    if (StatisticsWindow) StatisticsWindow->hide();
    // The meshes are the main window's: this gives the views their own triangles back too.
    if (RenderSettings().ExtraTriangulation && FScene && FServices.App)
        for (_COMPLEXMESH *entry : FServices.App->SceneMeshes)
            if (!entry->IsHidden && entry->GetMesh()) entry->GetMesh()->UseSubdivided(false);
    TNkForm::closeEvent(event);
}

// Passes the window's new position to the views, once a tree is bound; BindScene's own move comes
// before that on a fresh scene and is skipped here.
void TRenderDlg::moveEvent(QMoveEvent *event)
{
    TNkForm::moveEvent(event);
    if (FScene && RenderTree) FScene->App.MoveAllViews(event->pos().x(), event->pos().y());
}

void TRenderDlg::paintEvent(QPaintEvent *event)
{
    if (FScene) FScene->App.PresentAllViews();
    FormPaint();
    TNkForm::paintEvent(event);
}

CMyD3DApp *TRenderDlg::RenderApp() const { return FScene ? &FScene->App : nullptr; }

void TRenderDlg::RenderBoxRayPaint(QPainter &painter)
{
    // A picture of reduced quality fills the box at the size asked for, each sample a block.
    if (!RenderBoxRay->isHidden() && !FRay.isNull()) painter.drawImage(QRect(QPoint(0, 0), RenderBoxRay->size()), FRay);
}

// KeepOnTop is cleared before closing, so the timer does not raise the window when it is shown
// again.
void TRenderDlg::sButton1Click()
{
    KeepOnTop = false;
    close();
}

void TRenderDlg::Timer1Timer()
{
    if (KeepOnTop && isVisible()) raise();
}

QString TRenderDlg::PrintPicturePath() { return Paths::Join(QStringLiteral("\\PrintFile\\prnt.jpg")); }

// Builds the application and its camera at RenderBox's size, or returns true at once when they
// exist. FScene is set as the last step, so a failure leaves it null and the half-made scene is
// freed on return.
bool TRenderDlg::CreateRenderApp()
{
    if (FScene) return true;
    // The limits are unsigned, so they are capped before the cast: 4294967295 becomes 2147483647
    // and not -1, which would win the comparison and give a negative width.
    const int width = std::min(RenderBox->width(), int(std::min<uint32_t>(MaxSurfaceWidth, INT32_MAX)));
    const int height = std::min(RenderBox->height(), int(std::min<uint32_t>(MaxSurfaceHeight, INT32_MAX)));
    // A view needs at least one pixel each way, even when the box has not been sized yet.
    RenderBox->resize(std::max(width, 1), std::max(height, 1));
    // The device is made once and reused by later scenes; the kept shadow volumes belong to it, so
    // replacing it would make them useless.
    if (!FDevice) {
        FDevice = std::make_unique<GLRenderDevice>();
        FDevice->KeepContext = true;
    }
    auto made = std::make_unique<TRenderScene>();
    made->App.SetDevice(FDevice.get());
    const RECT rect{0, 0, RenderBox->width(), RenderBox->height()};
    if (made->App.Create(&rect, 1) != S_OK) {
        FError = TranslateText(QStringLiteral("Не удалось создать изображение"));
        return false;
    }
    made->Camera = std::make_unique<CCamera>(&made->App);
    made->App.SetViewCamera(0, made->Camera.get());
    // Moved in before the scene is used, so that PrepareLampShadows can find them.
    if (FKept)
        made->App.Shadows.KeepMade(std::move(FKept->Shadows));
    FKept.reset();
    FScene = std::move(made);
    return true;
}

// Copies the active view's camera, render mode, background, lamps and materials from `source`,
// then shares its meshes instead of copying them. FreeRenderApp must therefore end the sharing
// before `source` goes away.
void TRenderDlg::BindScene(CMyD3DApp &source, CFurnitureTree *tree)
{
    if (!FScene) return;
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres the window: 1000 pixels wide on a 1920 screen gives x = 460. A window larger
        // than the screen starts at 0, so its title bar stays reachable.
        move(std::max(0, (area.width() - width()) / 2), std::max(0, (area.height() - height()) / 2));
    }
    TRenderScene &scene = *FScene;
    const RECT rect{0, 0, RenderBox->width(), RenderBox->height()};
    scene.App.SetViewRect(0, &rect);
    // When the source's active view has no camera, this scene's camera keeps its own position.
    if (const CCamera *camera = source.GetViewCamera(uint32_t(source.ActiveView))) {
        scene.Camera->m_fFOV = camera->m_fFOV;
        scene.Camera->SetViewAndProjection(camera->m_iProjection, camera->m_vEye, camera->m_vTarget, camera->m_vUp,
                                           0.1f, 1000.0f);
    }
    scene.Camera->Resize(unsigned(rect.Width()), unsigned(rect.Height()));
    scene.App.SetViewRenderMode(0, source.GetViewRenderMode(uint32_t(source.ActiveView)));
    scene.App.SetBackColor(source.BackColor);
    scene.App.CameraLightOn = source.CameraLightOn;
    scene.App.LampLightIndices = source.LampLightIndices;
    scene.App.DrawWalls = source.DrawWalls;
    scene.App.Materials = source.Materials;
    // This clears the selection in the document's own tree, and it is not restored after the
    // render.
    if (tree) tree->DeselectAll();
    RenderTree = tree;
    scene.App.SetFurnitureTree(tree);
    scene.App.ShareScene(&source);
}

// Takes the scene apart in dependency order: the link to it, the shadows worth keeping, the shared
// meshes and tree, the camera, then the application. Without a scene it just clears RenderTree, so
// it can be called repeatedly.
void TRenderDlg::FreeRenderApp()
{
    if (FScene) {
        CMyD3DApp &app = FScene->App;
        // The link holds this application's address and would dangle after the free; a link set
        // for another application is left alone.
        if (RenderDialog().App == &app) RenderDialog() = TRenderDialogLink();
        // The shadow volumes are the kept device's and stay for the next render of the scene.
        FKept = std::make_unique<TRenderKept>(TRenderKept{app.Shadows.TakeMade()});
        // Stop sharing first: the application's end must not let go of the main window's meshes.
        app.ShareScene(nullptr);
        app.SetFurnitureTree(nullptr);
        app.SetViewCamera(0, nullptr);
        FScene->Camera.reset();
        FScene.reset();
    }
    RenderTree = nullptr;
}

// Needs a main application with a camera in its active view and a size above 0. The box is resized
// first because CreateRenderApp and BindScene take their size from it. False with an empty error
// text means cancelled.
bool TRenderDlg::RenderPicture(int width, int height)
{
    FError.clear();
    CMyD3DApp *main = FServices.App;
    if (!main || !main->GetViewCamera(uint32_t(main->ActiveView)) || width <= 0 || height <= 0) {
        FError = TranslateText(QStringLiteral("Неверный размер изображения"));
        return false;
    }
    RenderBox->resize(width, height);
    // Each render starts from a new application; the shadows are what passes from the old one to
    // the new.
    FreeRenderApp();
    if (!CreateRenderApp()) return false;
    BindScene(*main, FServices.Tree ? FServices.Tree : main->Tree);
    return RenderHighResolution();
}

// Draws the bound scene at RenderBox's size or double that, in both directions. The drawing
// switches and links set on the way are taken back on failure and cancelling too, by guards or
// before the cancel is tested.
bool TRenderDlg::RenderHighResolution()
{
    FError.clear();
    CMyD3DApp *main = FServices.App;
    if (!FScene || !main) {
        FError = TranslateText(QStringLiteral("Не удалось создать изображение"));
        return false;
    }
    const int width = RenderBox->width(), height = RenderBox->height();
    TRenderContext &settings = RenderSettings();
    setWindowTitle(TranslateText(QStringLiteral("Рендеринг")));

    // The progress window of the document whose scene is rendered.
    InfoFurniture::IInfoProgress *progress = InfoFurniture::ProgressOf(InfoFurniture::FindInfoTree(RenderTree));
    // progressOpen is false without a progress window or when Begin refuses; then `step` and
    // `stage` do nothing and the render cannot be cancelled through them.
    bool cancelled = false, progressOpen = false;
    // Advances the progress window and returns true once cancelled. The window reports a cancel by
    // throwing NkError; it is turned into a flag here so that no exception unwinds through the
    // drawing code.
    auto step = [&] {
        if (!progressOpen || cancelled) return cancelled;
        try {
            ++progress->ElementPos;
            progress->Step();
        } catch (const NkError &) {
            cancelled = true;
        }
        return cancelled;
    };
    if (progress) {
        progress->Caption = TranslateText(QStringLiteral("Рендеринг..."));
        progress->ObjectLabel = TranslateText(QStringLiteral("Расчет:"));
        progress->ElementLabel = TranslateText(QStringLiteral("Сейчас выполняется:"));
        progress->ObjectName.clear();
        progress->ElementName.clear();
        progress->ObjectCount = 5;
        progress->ObjectPos = 0;
        progressOpen = progress->Begin(InfoFurniture::IInfoProgress::ShowObjectPanel | InfoFurniture::IInfoProgress::ShowCancel);
    }
    // Declared ahead of the steps, so each return from here on closes the progress window and
    // hides the main window's bar.
    const auto endProgress = qScopeGuard([&] {
        if (progressOpen) progress->End();
        if (FServices.MainProgress) FServices.MainProgress(0, 0, false);
    });
    // Step numbers count from 1 and the window's positions from 0: stage(4, n) sets position 3 and
    // the text for step 4 of 5. The element count restarts for `step`.
    auto stage = [&](int number, uint32_t count) {
        if (!progressOpen) return;
        progress->ObjectPos = uint32_t(number - 1);
        progress->ObjectName = TranslateText(QStringLiteral("шаг %1 из 5")).arg(number);
        progress->ElementCount = count;
        progress->ElementPos = 0;
    };

    // Antialiasing renders at twice the size when that fits the device's largest surface.
    if (settings.StandardAntialias && !RenderSizes::DoubleSizeFits(width, height, MaxSurfaceWidth, MaxSurfaceHeight))
        settings.StandardAntialias = false;
    // With antialiasing an 800 x 600 picture is drawn at 1600 x 1200. The test above clears the
    // shared setting itself when the double size does not fit, so it stays off for later renders
    // until set again.
    const int k = settings.StandardAntialias ? 2 : 1;
    const int w = k * width, h = k * height;
    TRenderScene &scene = *FScene;
    const RECT rect{0, 0, w, h};
    if (!scene.App.SetViewRect(0, &rect)) {
        FError = TranslateText(QStringLiteral("Не удалось создать изображение"));
        return false;
    }
    scene.Camera->Resize(unsigned(w), unsigned(h));

    // The picture has no view frame or caption.
    CMyD3DApp::FramesAndCaptions = false;
    // The flag is static and so also governs the main window's views; it must be true again on
    // each way out.
    const auto captions = qScopeGuard([] { CMyD3DApp::FramesAndCaptions = true; });
    scene.App.SelectView(0);
    scene.App.RenderAllViews = true;
    // A first drawing before shadows and reflections are switched on and before the clock starts,
    // so it is not part of the time in the caption.
    scene.App.RenderNow();
    // From here the drawing steps the progress window (the shadows' and mirrors' passes).
    RenderDialog() = TRenderDialogLink{&scene.App, progressOpen, step};
    // `step` refers to local variables of this call, so the link must not survive it. This guard
    // runs before the one that ends the progress window.
    const auto unlink = qScopeGuard([&] {
        if (RenderDialog().App == &scene.App) RenderDialog() = TRenderDialogLink();
    });
    scene.App.EnableOutputShadows(true);
    // These three are static settings of the mirror manager, so they stay in force after this
    // render.
    CMirrorManager::MirrorSelectionMode = settings.MirrorMode;
    CMirrorManager::ReflectByMaterial = settings.DetailedMirrors;
    CMirrorManager::ReflectionThreshold = settings.ReflectionThreshold;
    scene.App.EnableReflections(true);
    FStarted.start();
    const uint32_t meshes = uint32_t(scene.App.SceneMeshes.size());
    // The maximum stands for five rounds over the meshes and the loop of step 2 moves the bar by
    // one per mesh: 40 meshes give a maximum of 200 and take it to 40.
    if (FServices.MainProgress) FServices.MainProgress(int(5 * meshes), 0, true);

    // Step 1: the lamps' shadows, one progress step per lamp slot.
    stage(1, 8);
    scene.App.Shadows.Brightness = settings.ShadowBrightness;
    scene.App.Shadows.EdgeRadius = settings.ShadowSoftness;
    const std::vector<int32_t> lampSlots = FServices.ShadowLampSlots ? FServices.ShadowLampSlots() : std::vector<int32_t>();
    // A false result is handled as a cancel: the mesh loop is left at once and the call ends
    // without an error text.
    if (!scene.App.PrepareLampShadows(lampSlots)) cancelled = true;
    // Step 2: the meshes, refined for the lighting of large faces when asked (until the window closes).
    stage(2, meshes);
    int bar = 0;
    const float edge = RenderOptions::LightingStepLength(settings.LightingStep);
    for (_COMPLEXMESH *entry : scene.App.SceneMeshes) {
        if (cancelled) break;
        if (FServices.MainProgress) FServices.MainProgress(int(5 * meshes), ++bar, true);
        step();
        // A hidden entry still counts as a progress step, but its mesh is neither refined nor
        // switched.
        CD3DMesh *mesh = entry->IsHidden ? nullptr : entry->GetMesh();
        if (!mesh) continue;
        // The meshes are shared with the main window, so one still on its refined triangles from
        // an earlier render is switched back.
        if (!settings.ExtraTriangulation) {
            mesh->UseSubdivided(false);
            continue;
        }
        // Refined triangles already present are reused; Subdivide runs just for a mesh that has
        // none.
        if (!mesh->Subdivided) mesh->Subdivide(edge, 1);
        mesh->UseSubdivided(true);
    }
    // Step 3: the mirrors.
    scene.App.UpdateMirrors();
    // Step 4: the picture.
    stage(4, meshes / 2);
    scene.App.RenderNow();
    // Taken before the read-back and the JPEG are made, so the caption shows the time of the
    // render steps alone.
    const double seconds = double(FStarted.elapsed()) / 1000.0;
    // Switched off before the cancel test, so a cancelled render leaves the application in the
    // same state as a finished one.
    scene.App.EnableOutputShadows(false);
    scene.App.EnableReflections(false);
    main->SelectView(uint32_t(main->ActiveView));
    // FError is still empty here, which lets a caller tell a cancel from a failure. The previous
    // picture and print file stay as they were.
    if (cancelled) return false;
    // The picture goes into the last render's storage when nothing else holds it.
    if (!FDevice->ReadViewPicture(0, FFull)) {
        FError = TranslateText(QStringLiteral("Не удалось прочитать изображение вида"));
        return false;
    }
    // Step 5: the print picture, shown halved (a W x H render is shown as made).
    AfterRender = true;
    // WritePrintPicture reads this kind, so it must be set before the call below. The file itself
    // holds the full double size; just the decoded copy is halved.
    FPrintReadBackKind = k == 2 ? TJpegReadBack::Halved : TJpegReadBack::Whole;
    SpeedButton2Click();
    if (!FError.isEmpty()) return false;
    // The print picture as read back from its file (halved for a double size render): decoded
    // while it was written.
    const QImage print = FPrintReadBack;
    // The member lets go of the picture, so it is not held beyond its use as FShown.
    FPrintReadBack = QImage();
    if (k == 2) {
        // When decoding beside the writing gave nothing, the file is read and halved; when that
        // fails too, the rendered pixels are scaled down: 1600 x 1200 becomes 800 x 600.
        FShown = print.isNull() ? HalfSizePicture(QImage(PrintPicturePath())) : print;
        if (FShown.isNull()) FShown = FFull.scaled(w / 2, h / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        FShown = print.isNull() ? QImage(PrintPicturePath()) : print;
        if (FShown.isNull()) FShown = FFull;
    }
    ShowPicture();
    setWindowTitle(RenderSizes::TimedCaption(windowTitle(), seconds));
    return true;
}

// Writes the print JPEG, making its folder when needed. With `readBack` it also returns the
// decoded picture, which may be null although the result is true; callers must be ready to read
// the file instead. On failure `readBack` is null and FError names the file.
bool TRenderDlg::WritePrintPicture(const QImage &picture, QImage *readBack)
{
    QDir().mkpath(Paths::Join(QStringLiteral("\\PrintFile")));
    if (readBack) {
        QByteArray bytes;
        // The encoding has to come first because it fills `bytes`; when it fails, the old print
        // picture is not touched.
        if (EncodeJpegReadingItBack(picture, bytes, *readBack, FPrintReadBackKind) &&
            ReplacePrintPicture(PrintPicturePath(), bytes))
            return true;
        *readBack = QImage();
    } else if (SaveRenderPicture(picture, PrintPicturePath(), "JPG")) {
        return true;
    }
    FError = TranslateText(QStringLiteral("Не удалось записать файл %1")).arg(PrintPicturePath());
    return false;
}

// Shows one of the two boxes and hides the other. The canvas takes the same size, since the scroll
// area scrolls by the canvas and not by the box.
void TRenderDlg::ShowBox(QWidget *box, QSize size)
{
    RenderBox->setVisible(box == RenderBox);
    RenderBoxRay->setVisible(box == RenderBoxRay);
    box->resize(size);
    FCanvas->resize(size);
    box->update();
}

void TRenderDlg::ShowPicture()
{
    RenderBox->setPixmap(QPixmap::fromImage(FShown));
    ShowBox(RenderBox, FShown.size());
}

// Without a valid `shownSize` the picture appears at its own size. A 320 x 240 trace shown at 640
// x 480 draws each sample as a 2 x 2 block.
void TRenderDlg::ShowRayPicture(const QImage &picture, QSize shownSize)
{
    FRay = picture;
    ShowBox(RenderBoxRay, shownSize.isValid() ? shownSize : FRay.size());
}

// For the standard render (type 0) this is the print picture from disk, at double size after an
// antialiased render, or the rendered pixels when the file cannot be read. For other types it is
// the traced picture, null before the first.
QImage TRenderDlg::ChosenPicture() const
{
    if (RenderSettings().RenderType != 0) return FRay;
    QImage picture(PrintPicturePath());
    return picture.isNull() ? FFull : picture;
}

// Returns false when the user cancels, when there is no picture or when writing fails; FError is
// not set here. The window stops raising itself first, or it could come up over the file dialog.
bool TRenderDlg::SpeedButton1Click()
{
    KeepOnTop = false;
    Timer1->stop();
    QString name;
    int filter = 1;
    if (!ChooseRenderPictureName(this, ChooseSaveName, name, filter)) return false;
    // Fetched after the dialog has closed, so it is the picture as it stands at that moment.
    const QImage picture = ChosenPicture();
    if (picture.isNull()) return false;
    return SaveRenderPicture(picture, name, filter == 2 ? "JPG" : "BMP");
}

// Has two uses: RenderHighResolution sets AfterRender and calls it to write the print picture,
// while a press on the button prints. The flag is cleared at once, so the next press prints.
void TRenderDlg::SpeedButton2Click()
{
    KeepOnTop = false;
    Timer1->stop();
    FError.clear();
    if (AfterRender) {
        // The render's own call: the full picture becomes the print picture, nothing is printed.
        AfterRender = false;
        WritePrintPicture(FFull, &FPrintReadBack);
        return;
    }
    // Printing works from the file, so a traced picture must replace the standard one there first.
    // After a standard render the file already holds the right picture.
    if (RenderSettings().RenderType != 0 && !FRay.isNull() && !WritePrintPicture(FRay)) return;
    if (ChosenPicture().isNull()) return;
    if (FServices.PrintPicture) FServices.PrintPicture(PrintPicturePath());
}
