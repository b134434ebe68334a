#include "raytracer/ui/RenderWindow.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "engine/ui/GLRenderDevice.h"
#include "framework/Error.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "framework/Settings.h"
#include "framework/Translate.h"
#include "infotree/InfoProgress.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/RenderSizes.h"
#include "scene/FurnitureTree.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

struct TRenderScene {
    GLRenderDevice Device;
    CMyD3DApp App;
    std::unique_ptr<CCamera> Camera;
};

namespace {
TRenderDlg *gRenderDlg = nullptr;

// Detaches the render's application from the main one's scene however the render ends.
struct TSceneLoan {
    CMyD3DApp &App;
    ~TSceneLoan()
    {
        if (RenderDialog().App == &App) RenderDialog() = TRenderDialogLink();
        BindFurnitureTree(App, nullptr);
        App.CopySceneFrom(nullptr);
    }
};
}

TRenderDlg *RenderDlg() { return gRenderDlg; }

bool ChooseRenderPictureName(QWidget *parent, const std::function<bool(QString &, int &)> &hook, QString &name,
                             int &filter)
{
    filter = 1;
    if (hook) {
        if (!hook(name, filter)) return false;
    } else {
        const QString bmp = TranslateText(QStringLiteral("Файлы *.BMP (*.bmp)"));
        const QString jpg = TranslateText(QStringLiteral("Файлы *.JPG (*.jpg *.jpeg)"));
        QString chosenFilter;
        name = QFileDialog::getSaveFileName(parent, TranslateText(QStringLiteral("Сохранить")), QString(),
                                            bmp + QStringLiteral(";;") + jpg, &chosenFilter);
        if (name.isEmpty()) return false;
        filter = chosenFilter == jpg ? 2 : 1;
    }
    name = RenderSizes::SaveName(name, filter);
    return true;
}

bool SaveRenderPicture(const QImage &picture, const QString &fileName, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format, qstrcmp(format, "JPG") == 0 ? 100 : -1)) return false;
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}


TRenderDlg::TRenderDlg(TRenderServices &services, QWidget *parent) : TNkForm(parent), FServices(services)
{
    setObjectName(QStringLiteral("RenderDlg"));
    setWindowTitle(TranslateText(QStringLiteral("Рендеринг")));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    const struct {
        const char *name, *caption;
        void (TRenderDlg::*run)();
    } buttons[] = {{"SpeedButton1", "Сохранить", nullptr},
                   {"SpeedButton2", "Печать", &TRenderDlg::PrintClick},
                   {"sButton1", "Закрыть", nullptr}};
    for (const auto &b : buttons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(TranslateText(QString::fromUtf8(b.caption)));
        bar->addWidget(button);
        if (b.run) connect(button, &QToolButton::clicked, this, b.run);
    }
    connect(findChild<QToolButton *>(QStringLiteral("SpeedButton1")), &QToolButton::clicked, this, [this] { SaveClick(); });
    connect(findChild<QToolButton *>(QStringLiteral("sButton1")), &QToolButton::clicked, this, &QDialog::close);
    bar->addStretch();
    layout->addLayout(bar);
    FScroll = new QScrollArea(this);
    FScroll->setAlignment(Qt::AlignCenter);
    FScroll->setBackgroundRole(QPalette::Dark);
    FRenderBox = new QLabel;
    FRenderBox->setObjectName(QStringLiteral("RenderBox"));
    FScroll->setWidget(FRenderBox);
    layout->addWidget(FScroll, 1);
    gRenderDlg = this;
    FinishCreate();
}

TRenderDlg::~TRenderDlg()
{
    if (gRenderDlg == this) gRenderDlg = nullptr;
    if (FScene) FScene->Camera.reset();
}

void TRenderDlg::closeEvent(QCloseEvent *event)
{
    RenderSettings().StopRequested = 1;
    if (RenderSettings().ExtraTriangulation && FServices.App)
        for (_COMPLEXMESH *entry : FServices.App->SceneMeshes)
            if (!entry->IsHidden && entry->GetMesh()) entry->GetMesh()->UseTessellation(false);
    TNkForm::closeEvent(event);
}

QString TRenderDlg::PrintPicturePath() { return Paths::Join(QStringLiteral("\\PrintFile\\prnt.jpg")); }

bool TRenderDlg::RenderHighResolution(int width, int height)
{
    FError.clear();
    CMyD3DApp *main = FServices.App;
    CCamera *source = main ? main->GetViewCamera(uint32_t(main->ActiveView)) : nullptr;
    if (!source || width <= 0 || height <= 0) {
        FError = TranslateText(QStringLiteral("Неверный размер изображения"));
        return false;
    }
    TRenderContext &settings = RenderSettings();
    setWindowTitle(TranslateText(QStringLiteral("Рендеринг")));
    if (settings.StandardAntialias && !RenderSizes::DoubleSizeFits(width, height, MaxSurfaceWidth, MaxSurfaceHeight))
        settings.StandardAntialias = false;
    const int k = settings.StandardAntialias ? 2 : 1;
    const int w = k * width, h = k * height;

    InfoFurniture::IInfoProgress *progress = InfoFurniture::GetInfoProgress();
    bool cancelled = false, progressOpen = false;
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
    const auto endProgress = qScopeGuard([&] {
        if (progressOpen) progress->End();
        if (FServices.MainProgress) FServices.MainProgress(0, 0, false);
    });
    auto stage = [&](int number, uint32_t count) {
        if (!progressOpen) return;
        progress->ObjectPos = uint32_t(number - 1);
        progress->ObjectName = TranslateText(QStringLiteral("шаг %1 из 5")).arg(number);
        progress->ElementCount = count;
        progress->ElementPos = 0;
    };

    const RECT rect{0, 0, w, h};
    if (!FScene) {
        // Made once and kept: a context and its programs cost more than a render's drawing.
        auto made = std::make_unique<TRenderScene>();
        made->App.SetDevice(&made->Device);
        if (made->App.Create(&rect, 1) != S_OK) {
            FError = TranslateText(QStringLiteral("Не удалось создать изображение"));
            return false;
        }
        made->Camera = std::make_unique<CCamera>(&made->App);
        made->App.SetViewCamera(0, made->Camera.get());
        FScene = std::move(made);
    }
    TRenderScene &scene = *FScene;
    if (!scene.App.SetViewRect(0, &rect)) {
        FError = TranslateText(QStringLiteral("Не удалось создать изображение"));
        return false;
    }
    const TSceneLoan loan{scene.App};
    scene.Camera->m_fFOV = source->m_fFOV;
    scene.Camera->SetViewAndProjection(source->m_iProjection, source->m_vEye, source->m_vTarget, source->m_vUp, 0.1f,
                                       1000.0f);
    scene.Camera->Resize(unsigned(w), unsigned(h));
    scene.App.SetViewRenderMode(0, main->GetViewRenderMode(uint32_t(main->ActiveView)));
    scene.App.SetBackColor(main->BackColor);
    scene.App.CameraLightOn = main->CameraLightOn;
    scene.App.LampLightIndices = main->LampLightIndices;
    scene.App.DrawWalls = main->DrawWalls;
    if (main->Tree) main->Tree->DeselectAll();
    BindFurnitureTree(scene.App, main->Tree);
    scene.App.CopySceneFrom(main);
    RenderDialog() = TRenderDialogLink{&scene.App, progressOpen, step};
    const uint32_t meshes = uint32_t(scene.App.SceneMeshes.size());
    if (FServices.MainProgress) FServices.MainProgress(int(5 * meshes), 0, true);

    // The picture has no view frame or caption.
    CMyD3DApp::FramesAndCaptions = false;
    const auto captions = qScopeGuard([] { CMyD3DApp::FramesAndCaptions = true; });
    QElapsedTimer clock;
    clock.start();
    scene.App.SelectView(0);
    // Step 1: the lamps' shadows.
    stage(1, 8);
    scene.App.Shadows.Brightness = settings.ShadowBrightness;
    scene.App.Shadows.EdgeRadius = settings.ShadowSoftness;
    std::vector<int32_t> lampSlots = FServices.ShadowLampSlots ? FServices.ShadowLampSlots() : std::vector<int32_t>();
    if (lampSlots.size() > 8) lampSlots.resize(8);
    std::vector<std::pair<D3DVECTOR, bool>> shadowLights;
    for (int32_t slot : lampSlots) {
        if (slot < 0 || size_t(slot) >= scene.App.Lights.size() || !scene.App.Lights[size_t(slot)]) continue;
        const D3DLIGHT7 &light = *scene.App.Lights[size_t(slot)];
        const bool directional = light.dltType == 3;
        shadowLights.emplace_back(directional ? light.dvDirection : light.dvPosition, directional);
        if (step()) break;
    }
    // The same lamps as last time keep the shadow volumes built then.
    const auto &kept = scene.App.Shadows.Lights();
    bool same = kept.size() == shadowLights.size();
    for (size_t i = 0; same && i < kept.size(); ++i)
        same = kept[i].Directional == shadowLights[i].second && kept[i].Vector.x == shadowLights[i].first.x &&
               kept[i].Vector.y == shadowLights[i].first.y && kept[i].Vector.z == shadowLights[i].first.z;
    if (!same) {
        scene.App.Shadows.ClearLights();
        for (const auto &[vector, directional] : shadowLights) scene.App.Shadows.AddLight(vector, directional);
    }
    scene.App.EnableShadows(true);
    // Steps 2 and 3: the meshes and the mirrors.
    stage(2, meshes);
    int bar = 0;
    const float edge = RenderOptions::LightingStepLength(settings.LightingStep);
    for (_COMPLEXMESH *entry : scene.App.SceneMeshes) {
        if (cancelled) break;
        if (FServices.MainProgress) FServices.MainProgress(int(5 * meshes), ++bar, true);
        step();
        CD3DMesh *mesh = entry->IsHidden ? nullptr : entry->GetMesh();
        if (!mesh) continue;
        // The extra triangulation refines the lighting of large faces; it stays until the window closes.
        if (!settings.ExtraTriangulation) {
            mesh->UseTessellation(false);
            continue;
        }
        if (!mesh->Subdivided) mesh->Subdivide(edge, 1);
        mesh->UseTessellation(true);
    }
    CMirrorManager::ReflectionScope = settings.MirrorMode;
    CMirrorManager::ReflectByMaterial = settings.DetailedMirrors;
    CMirrorManager::ReflectionThreshold = settings.ReflectionThreshold;
    scene.App.EnableReflections(true);
    if (!cancelled) scene.App.UpdateMirrors();
    // Step 4: the picture.
    stage(4, meshes / 2);
    if (!cancelled) {
        scene.App.RenderAllViews = true;
        scene.App.RenderNow();
    }
    const double seconds = double(clock.elapsed()) / 1000.0;
    scene.App.EnableShadows(false);
    scene.App.EnableReflections(false);
    main->SelectView(uint32_t(main->ActiveView));
    if (cancelled) return false;
    const QImage shot = scene.Device.ViewImage(0);
    if (shot.isNull()) {
        FError = TranslateText(QStringLiteral("Не удалось прочитать изображение вида"));
        return false;
    }
    // Step 5: the print picture, and the picture shown halved.
    FFull = shot.convertToFormat(QImage::Format_RGB32);
    FShown = k == 2 ? FFull.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : FFull;
    if (!WritePrintPicture()) {
        FError = TranslateText(QStringLiteral("Не удалось записать файл %1")).arg(PrintPicturePath());
        return false;
    }
    ShowPicture();
    setWindowTitle(RenderSizes::TimedCaption(windowTitle(), seconds));
    return true;
}

bool TRenderDlg::WritePrintPicture()
{
    QDir().mkpath(Paths::Join(QStringLiteral("\\PrintFile")));
    return SaveRenderPicture(FFull, PrintPicturePath(), "JPG");
}

void TRenderDlg::ShowPicture()
{
    FRenderBox->setPixmap(QPixmap::fromImage(FShown));
    FRenderBox->resize(FShown.size());
}

void TRenderDlg::ShowRayPicture(const QImage &picture)
{
    FRay = picture;
    FRenderBox->setPixmap(QPixmap::fromImage(FRay));
    FRenderBox->resize(FRay.size());
}

QImage TRenderDlg::ChosenPicture() const
{
    if (RenderSettings().RenderType == 1) return FRay;
    QImage picture(PrintPicturePath());
    return picture.isNull() ? FFull : picture;
}

bool TRenderDlg::SaveClick()
{
    const QImage picture = ChosenPicture();
    if (picture.isNull()) return false;
    QString name;
    int filter = 1;
    if (!ChooseRenderPictureName(this, ChooseSaveName, name, filter)) return false;
    return SaveRenderPicture(picture, name, filter == 2 ? "JPG" : "BMP");
}

void TRenderDlg::PrintClick()
{
    if (ChosenPicture().isNull()) return;
    QPrinter printer(QPrinter::HighResolution);
    if (PrintHook) {
        PrintHook(printer);
        return;
    }
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintPage(*p); });
    preview.exec();
}

void TRenderDlg::PrintPage(QPrinter &printer)
{
    QPainter painter(&printer);
    if (!painter.isActive()) return;
    const QRect page = painter.viewport();
    const std::array<QString, 3> order = FServices.OrderTexts ? FServices.OrderTexts() : std::array<QString, 3>{};
    QFont font = painter.font();
    font.setPointSizeF(12);
    painter.setFont(font);
    const int line = painter.fontMetrics().height();
    painter.drawText(QRect(page.left(), page.top(), page.width(), line), Qt::AlignLeft,
                     order[0] + QStringLiteral(" №") + order[1]);
    painter.drawText(QRect(page.left(), page.top() + line, page.width(), line), Qt::AlignLeft, order[2]);
    int top = page.top() + 3 * line;
    const QString logoName = TIniFile(Settings::SettingsFileName()).ReadString(QStringLiteral("Reports"), QStringLiteral("Logo"), QString());
    if (Paths::IsBareFileName(logoName)) {
        const QImage logo(Paths::Join(QStringLiteral("\\reports\\")) + logoName);
        if (!logo.isNull()) {
            const QImage scaled = logo.scaledToHeight(2 * line, Qt::SmoothTransformation);
            painter.drawImage(QPoint(page.right() - scaled.width(), page.top()), scaled);
        }
    }
    const QImage picture = ChosenPicture();
    const QSize fitted = picture.size().scaled(page.width(), page.bottom() - top, Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint(page.left() + (page.width() - fitted.width()) / 2, top), fitted), picture);
}
