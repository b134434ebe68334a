// The ray-trace type of the render dialog: its page, the traced render (conversion, progressive
// passes on worker threads while the UI thread paints the rows done), the statistics, the
// post effects and saving the traced picture.
#include "raytracer/ui/RayDlg.h"

#include "controls/ui/FloatEdit.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/RenderSizes.h"
#include "raytracer/RtEngineScene.h"
#include "raytracer/RtPostEffects.h"
#include "raytracer/RtRender.h"
#include "raytracer/ui/BackgroundFrame.h"
#include "raytracer/ui/RayStatisticDlg.h"
#include "raytracer/ui/RayTrace.h"
#include "raytracer/ui/RenderWindow.h"
#include "scene/FurnitureTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <ctime>


namespace ray_trace_run {
QCheckBox *CheckOf(QWidget *parent, const char *name, const char *caption, bool checked)
{
    auto *b = new QCheckBox(TranslateText(QString::fromUtf8(caption)), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(checked);
    return b;
}

QComboBox *ListOf(QWidget *parent, const char *name, std::initializer_list<const char *> items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (const char *item : items)
        c->addItem(TranslateText(QString::fromUtf8(item)));
    return c;
}

// Integer mode and the limits go in before the value, so the value is written to an edit that
// already has its range.
TFloatEdit *NumberOf(QWidget *parent, const char *name, double minimum, double maximum, double value, bool integer)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetInteger(integer);
    e->WriteMin(minimum);
    e->WriteMax(maximum);
    e->WriteValue(value);
    return e;
}

// The kernel's options from the render settings.
TKernelSettings KernelOf(const TRenderContext &s)
{
    // A snapshot taken at the start: a handler that changes the render settings during a render
    // does not reach the kernel's copy. Whatever the start sets, such as RayEpsilon and
    // CastShadows, must therefore be set before this runs.
    TKernelSettings k;
    k.CastShadows = s.CastShadows;
    k.SmoothShadows = s.SmoothShadows;
    k.PreviewLighting = s.PreviewLighting != 0;
    k.FogEnabled = s.FogEnabled;
    k.FogColour = {s.FogColour[0], s.FogColour[1], s.FogColour[2]};
    k.FogStart = s.FogStart;
    k.FogEnd = s.FogEnd;
    k.FogNear = s.FogNear;
    k.FogFar = s.FogFar;
    k.RayEpsilon = s.RayEpsilon;
    k.Wavelengths = s.Wavelengths;
    return k;
}
}

TRayDlg::~TRayDlg() = default;

// Creates every control with its start value, hides those that are only read by code, and connects
// the handlers last, so setting the start values runs no handler.
void TRayDlg::BuildRayPage(QWidget *page)
{
    using namespace ray_trace_run;
    auto *form = new QFormLayout(page);
    QualifyScroll = ListOf(page, "QualifyScroll", {"Высокое", "Среднее", "Низкое"});
    form->addRow(TranslateText(QStringLiteral("Качество:")), QualifyScroll);
    CheckBox2 = CheckOf(page, "cbAntialiasing", "Сглаживание", true);
    form->addRow(CheckBox2);
    CastShadows = CheckOf(page, "CastShadows", "Отбрасывать тени", true);
    form->addRow(CastShadows);
    RecursionEdit = NumberOf(page, "RecursionEdit", 0, 10, 2, true);
    form->addRow(TranslateText(QStringLiteral("Возврат луча:")), RecursionEdit);
    // Kept hidden; the start reads their values.
    SmoothCombo = ListOf(page, "SmoothCombo", {"нет сглаживания", "растровое", "билинейное", "трилинейное"});
    GlobaleIllumination = CheckOf(page, "GlobaleIllumination", "Гладкие тени", false);
    IsNormalRadio = CheckOf(page, "IsNormalRadio", "нормали", true);
    LightBrightnessEdit = NumberOf(page, "LightBrightnessEdit", -100, 100, 1, false);
    LightBrightnessEdit->SetIncrement(0.01);
    GrayScaleCheck = CheckOf(page, "GrayScaleCheck", "Черно-белый", false);
    IsBorderCheck = CheckOf(page, "IsBorderCheck", "Границы", false);
    CheckBox1 = CheckOf(page, "cbSaveToFile", "сохранить в файл", false);
    FileString = new QLineEdit(page);
    FileString->setObjectName(QStringLiteral("FileString"));
    FileString->setEnabled(false);
    SaveButton = new QPushButton(TranslateText(QStringLiteral("Сохранить")), page);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setEnabled(false);
    FileButton = new QPushButton(QStringLiteral("..."), page);
    FileButton->setObjectName(QStringLiteral("FileButton"));
    FileButton->setEnabled(false);
    const auto scrollOf = [page](const char *name, int position) {
        auto *bar = new QScrollBar(Qt::Horizontal, page);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setRange(0, 100);
        bar->setValue(position);
        return bar;
    };
    KontrastSlide = scrollOf("KontrastSlide", 36);
    GammaSlide = scrollOf("GammaSlide", 46);
    WidthBorder = NumberOf(page, "WidthBorder", 0, 100, 30, true);
    BorderOnlyCheck = CheckOf(page, "BorderOnlyCheck", "Только границы", true);
    cbAnimation = CheckOf(page, "cbAnimation", "Анимация", false);
    auto *animation = new QGroupBox(page);
    animation->setObjectName(QStringLiteral("GroupBox2"));
    auto *animationForm = new QFormLayout(animation);
    MovieFileEdit = new QLineEdit(animation);
    MovieFileEdit->setObjectName(QStringLiteral("MovieFileEdit"));
    MovieFileEdit->setReadOnly(true);
    SelectAVIBtn = new QPushButton(QStringLiteral("..."), animation);
    SelectAVIBtn->setObjectName(QStringLiteral("SelectAVIBtn"));
    SelectAVIBtn->setEnabled(false);
    animationForm->addRow(TranslateText(QStringLiteral("Сохранить:")), MovieFileEdit);
    animationForm->addRow(SelectAVIBtn);
    BackFileString = new QLineEdit(page);
    BackFileString->setObjectName(QStringLiteral("BackFileString"));
    BackFileButton = new QPushButton(QStringLiteral("..."), page);
    BackFileButton->setObjectName(QStringLiteral("BackFileButton"));
    BackGroundPicCheck = CheckOf(page, "BackGroundPicCheck", "задний фон", false);
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             SmoothCombo, GlobaleIllumination, IsNormalRadio, GrayScaleCheck, IsBorderCheck, CheckBox1, FileString,
             FileButton, SaveButton, BorderOnlyCheck, cbAnimation, animation, BackFileString, BackFileButton,
             BackGroundPicCheck}) {
        form->addRow(hidden);
        hidden->hide();
    }
    // These fields get their captions as separate labels, because the caption has to be hidden
    // along with the field.
    const std::pair<const char *, QWidget *> labelled[] = {
        {"Яркость света:", LightBrightnessEdit}, {"Контраст:", KontrastSlide}, {"Гамма:", GammaSlide}, {"Ширина:", WidthBorder}};
    for (const auto &[caption, hidden] : labelled) {
        auto *label = new QLabel(TranslateText(QString::fromUtf8(caption)), page);
        form->addRow(label, hidden);
        label->hide();
        hidden->hide();
    }
    // clicked does not fire when code calls setChecked, while toggled and valueChanged follow
    // changes made by code too. Code that sets CheckBox2 therefore has to set SmoothCombo itself.
    connect(CheckBox2, &QCheckBox::clicked, this, &TRayDlg::CheckBox2Click);
    connect(RecursionEdit, &TFloatEdit::OnChange, this, &TRayDlg::RecursionEditChange);
    connect(GlobaleIllumination, &QCheckBox::clicked, this, &TRayDlg::GlobaleIlluminationClick);
    connect(CheckBox1, &QCheckBox::toggled, this, &TRayDlg::CheckBox1Click);
    connect(FileButton, &QPushButton::clicked, this, &TRayDlg::FileButtonClick);
    connect(BackFileButton, &QPushButton::clicked, this, &TRayDlg::BackFileButtonClick);
    connect(SelectAVIBtn, &QPushButton::clicked, this, &TRayDlg::SelectAVIBtnClick);
    connect(KontrastSlide, &QScrollBar::valueChanged, this, &TRayDlg::KoefEditChange);
    connect(GammaSlide, &QScrollBar::valueChanged, this, &TRayDlg::GammaEditChange);
    connect(WidthBorder, &TFloatEdit::OnChange, this, &TRayDlg::WidthBorderChange);
    connect(BorderOnlyCheck, &QCheckBox::clicked, this, &TRayDlg::BorderOnlyCheckClick);
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(GrayScaleCheck, &QCheckBox::clicked, this, &TRayDlg::GrayScaleCheckClick);
    connect(IsBorderCheck, &QCheckBox::clicked, this, &TRayDlg::IsBorderCheckClick);
}

// The visible tick drives the hidden list, whose index the start reads as the smoothing mode:
// ticked gives 3, the mode for which the worker runs SmoothEdges, and cleared gives 0.
void TRayDlg::CheckBox2Click() { SmoothCombo->setCurrentIndex(CheckBox2->isChecked() ? 3 : 0); }
// Stored at once, not collected by the start; AllocateBuffers passes the depth on when it makes
// the render object.
void TRayDlg::RecursionEditChange() { RenderSettings().RecursionDepth = int32_t(RecursionEdit->Value()); }
void TRayDlg::GlobaleIlluminationClick() { RenderSettings().SmoothShadows = GlobaleIllumination->isChecked(); }

void TRayDlg::CheckBox1Click()
{
    FileString->setEnabled(CheckBox1->isChecked());
    FileButton->setEnabled(CheckBox1->isChecked());
}

void TRayDlg::GammaEditChange() { ApplyPostEffects(); }
void TRayDlg::KoefEditChange() { ApplyPostEffects(); }
void TRayDlg::WidthBorderChange() { ApplyPostEffects(); }
void TRayDlg::BorderOnlyCheckClick() { ApplyPostEffects(); }

// The setting is stored before the redraw, because the post effects read the render settings and
// not the box. A click during tracing shows in the finished picture, which reads the setting again
// at the end.
void TRayDlg::GrayScaleCheckClick()
{
    RenderSettings().GreyPicture = GrayScaleCheck->isChecked();
    ApplyPostEffects();
}

void TRayDlg::IsBorderCheckClick()
{
    RenderSettings().BorderPicture = IsBorderCheck->isChecked();
    ApplyPostEffects();
}

void TRayDlg::closeEvent(QCloseEvent *event)
{
    RenderSettings().StopRequested = 1;
    // During a render this event arrives inside RenderImage's own event loop, where references to
    // the trace are still in use. Destroying it here would pull it from under that method, so then
    // only the stop flag is set and RayTraceStart frees the trace afterwards.
    if (FTrace) {
        FTrace->Stop = true;
        // Only this thread's picture calls use the sums.
        if (FTrace->Render)
            FTrace->Render->ColourBuffers.SummedBuffer = {};
        // A render under way lets go of its buffers when its rows are done.
        if (!FRunning)
            FTrace.reset();
    }
    if (Statistics)
        Statistics->hide();
    TNkForm::closeEvent(event);
}

// Runs on the UI thread, at each tick of the paint timer and once more after the worker has ended.
// Each traced sample is drawn as a block of its pass's steps: a buffer 640 wide with a step of 160
// gives four blocks in a row, at 0, 160, 320 and 480.
void TRayDlg::PaintDoneRows()
{
    TRayTrace &t = *FTrace;
    std::vector<std::array<int, 3>> rows;
    {
        // The swap empties the shared list in one short step, so the drawing below happens outside
        // the lock and a worker reporting a row hardly waits.
        std::lock_guard<std::mutex> hold(t.Lock);
        rows.swap(t.DoneRows);
    }
    const TColourBuffers &b = t.Render->ColourBuffers;
    for (const auto &[y, sx, sy] : rows)
        for (int x = 0; x < b.width; x += sx)
            ShowSample(FPicture, x, y, b.Sum(x, y), sx, sy);
    // A picture of lower quality shows at the size asked for.
    if (!rows.empty())
        ScreenCanvas->ShowRayPicture(FPicture, QSize(t.Width, t.Height));
    // The smoothing times itself and counts its edge pixels.
    const int edges = t.Render->edgeTotal.load();
    // edgeTotal is negative until the smoothing has its count. The flag makes this switch happen
    // once; without it each tick would restart the clock. StartTiming writes its own action text,
    // so SetAction follows it.
    if (edges >= 0 && !t.SmoothingShown) {
        t.SmoothingShown = true;
        Statistics->StartTiming();
        Statistics->SetAction(QStringLiteral("Сглаживание"));
        Statistics->ProgressBar->setValue(0);
        // A picture without edge pixels would give a total of 0, so 1 is the least.
        Statistics->Total = std::max(edges, 1);
    }
    // The unit changes with the phase: traced pixels against the buffer's area first, then edge
    // pixels against their own total.
    Statistics->Done = edges >= 0 ? t.Render->edgesDone.load() : t.Render->traced.load();
    if (Statistics->Done > 0)
        Statistics->UpdateProgress();
}

// Carries one render through from the settings to the picture and returns when it is over, with
// true after a stopped render as well. The settings are filled first, since the kernel options and
// the scene sources are copied from them.
bool TRayDlg::RayTraceStart()
{
    using namespace ray_trace_run;
    TRenderContext &s = RenderSettings();
    s.PreviewLighting = 0;
    SaveButton->setEnabled(false);
    // Both buttons stay off until RenderImage ends. Its event loop keeps the dialog responding,
    // and a second start would replace the trace that is still running.
    StartButton->setEnabled(false);
    s.VertexNormals = IsNormalRadio->isChecked();
    s.LightBrightness = float(LightBrightnessEdit->Value());
    ScreenCanvas = &FWindow;
    ScreenCanvas->setWindowTitle(QString());
    // A list without a selection has index -1, which becomes 0 here, the first entry.
    s.Quality = std::max(0, QualifyScroll->currentIndex());
    s.SmoothingMode = uint8_t(std::max(0, SmoothCombo->currentIndex()));
    const int requestedW = int(WidthEdit->Value()), requestedH = int(HeightEdit->Value());
    // Writes the size to trace into BufferWidth and BufferHeight. The scene sources, the render
    // object, the first steps and the progress total use that size, while the windows are given
    // the requested one.
    RenderOptions::TracedBufferSize(requestedW, requestedH, s.Quality, s.SmoothingMode, s.BufferWidth, s.BufferHeight);
    // Quality 1 halves each side and 2 quarters it: 800x600 gives a picture of 400x300 or 200x150.
    // A side never falls below 1, so the image is not null for want of size.
    const int divisor = s.Quality == 1 ? 2 : s.Quality == 2 ? 4 : 1;
    FPicture = QImage(std::max(requestedW / divisor, 1), std::max(requestedH / divisor, 1), QImage::Format_RGB32);
    // Points at the member, not at one image, so it still leads to the current picture after
    // RenderImage assigns the finished one.
    PictureRef = &FPicture;
    // A new QImage holds uninitialised memory, which would show wherever no block has been drawn
    // yet.
    FPicture.fill(Qt::black);

    if (!s.SuppressRenderWindow) {
        FWindow.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        FWindow.ShowRayPicture(FPicture, QSize(requestedW, requestedH));
        FWindow.show();
    }
    // Made at the first start and kept for later ones; as a child of the dialog it is deleted with
    // it.
    if (!Statistics)
        Statistics = new TRayStatisticDlg(this);
    FWindow.StatisticsWindow = Statistics;
    Statistics->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Statistics->show();
    Statistics->SetAction(QStringLiteral("Подготовка к рендерингу"));
    s.CastShadows = CastShadows->isChecked();
    // This also sets the four counts to zero, so the call of SetCounts after the conversion has to
    // stay behind it.
    Statistics->ShowScene(requestedW, requestedH, s.CastShadows, s.SmoothingMode);
    s.RayEpsilon = 0.001f;
    FrameIndex = 0;
    // The check avoids dividing by a rate of 0. With frame 0 the time is 0 either way, and
    // RenderImage reads the background clip at this time.
    s.AnimationTime = OutputClip.FrameRate > 0 ? FrameIndex / OutputClip.FrameRate : 0;

    // The scene, converted on this thread while the application's meshes stay put.
    FTrace.reset();
    FTrace = std::make_unique<TRayTrace>();
    TRayTrace &t = *FTrace;
    // The trace keeps the values it was started with. The edits and lists can change before a
    // later post effect, which needs the size, quality and smoothing that belong to these buffers.
    t.Width = requestedW;
    t.Height = requestedH;
    t.Quality = s.Quality;
    t.Smoothing = s.SmoothingMode;
    t.Scene = std::make_unique<TRtScene>();
    t.Scene->settings = KernelOf(s);
    TEngineSceneSources sources;
    sources.App = SceneApp();
    sources.FirstNode = FServices.Tree ? FServices.Tree->GetFirst() : nullptr;
    // The callback is optional; without it the sources keep their initial slots.
    if (FServices.ShadowLampSlots)
        sources.ShadowLampSlots = FServices.ShadowLampSlots();
    sources.VirtualLight = FServices.App && FServices.App->CameraLightOn;
    sources.VertexNormals = s.VertexNormals;
    sources.LightBrightness = s.LightBrightness;
    sources.BufferWidth = s.BufferWidth;
    sources.BufferHeight = s.BufferHeight;
    sources.TexturePath = FServices.TexturePath;
    TRtView view;
    // The view is an output here as well as the scene, and goes on into the render object.
    const TConvertCounts counts = BuildScene(EngineSceneInput(sources), *t.Scene, view);
    Statistics->SetCounts(counts.SceneLampCount, counts.SceneObjectCount, counts.SceneVertexCount, counts.SceneFaceCount);

    AllocateBuffers(view);
    if (CheckBox1->isChecked() && !FileString->text().isEmpty() && !FPicture.isNull()) {
        // Filter 1 stands for BMP and 2 for JPEG, as in SaveButtonClick. The name and the written
        // format both follow this one choice.
        const bool jpeg = RenderSizes::SaveFilter(FileString->text(), 1) == 2;
        SaveRenderPicture(FPicture, RenderSizes::SaveName(FileString->text(), jpeg ? 2 : 1), jpeg ? "JPG" : "BMP");
    }
    Statistics->hide();
    // A close during the render has let go of the buffers.
    if (FTrace->Stop.load() && !isVisible())
        FTrace.reset();
    return true;
}

void TRayDlg::AllocateBuffers(const TRtView &view)
{
    const TRenderContext &s = RenderSettings();
    // RenderImage adds its time to this, so it must start at 0 for each render.
    RenderSeconds = 0;
    // The colour buffers (every pixel marked untraced), the hit vectors and ids, made together.
    TRayTrace &t = *FTrace;
    t.Render = std::make_unique<TProgressiveRender>(*t.Scene, view, s.BufferWidth, s.BufferHeight, s.RecursionDepth);
    RenderImage();
}

// One worker thread runs the passes and the smoothing while a local event loop keeps the windows
// alive. The worker's own steps touch no widget and no picture: it reports rows through the locked
// list and steps through atomics, and the timer draws them. The method returns only after the
// worker has been joined.
void TRayDlg::RenderImage()
{
    TRenderContext &s = RenderSettings();
    TRayTrace &t = *FTrace;
    if (TRayTraceBackFrm *frame = FBackground.RayTraceBackFrm1) {
        const TRenderEnvironment &env = frame->Environment();
        const uint32_t rgb = ColorRefToRgb(env.BackColour);
        // Red is in bits 16 to 23 and blue in the lowest eight; each channel is scaled to 0..1, so
        // 0xFF8000 gives 1, about 0.5 and 0.
        t.Render->background.colour = {float((rgb >> 16) & 0xFF) / 255, float((rgb >> 8) & 0xFF) / 255,
                                       float(rgb & 0xFF) / 255};
        if (env.HasPicture()) {
            // A clip gives its frame at the render's time; a picture file drops the clip.
            QImage clipFrame;
            if (BackgroundClip.ReadFrameAt(frame->PicturePath(), s.AnimationTime, clipFrame))
                t.Render->background.picture = clipFrame;
            else {
                BackgroundClip.Clear();
                t.Render->background.picture = frame->Picture();
            }
        }
        t.Render->background.mixFog = env.FogOn() && env.FogMixesBackground();
        t.Render->background.fogFarPercent = env.FogFar;
        t.Render->background.fogColour = t.Scene->settings.FogColour;
    }
    std::srand(unsigned(std::time(nullptr)));
    // The mask keeps 15 bits however large RAND_MAX is, so the seed lies between 0 and 1, both
    // included: 16384 gives about 0.5.
    s.RandomValue = float(std::rand() & 32767) / 32767;
    Statistics->StartTiming();
    // The width is widened before the multiplication, so the product is formed in 64 bits.
    Statistics->Total = int64_t(s.BufferWidth) * s.BufferHeight;
    // The previous render left this at 1. It has to be cleared before the timer starts, or the
    // first tick would stop the new render.
    s.StopRequested = 0;
    // Run reports a finished row without its steps, so these values have to match the pass under
    // way: half the buffer first, then halved after each pass. A width of 800 gives 400, 200, 100,
    // 50, 25, 12, 6, 3 and 1.
    t.PassX = std::max(s.BufferWidth / 2, 1);
    t.PassY = std::max(s.BufferHeight / 2, 1);

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer paint;
    paint.setInterval(30);
    // The captured locals stay valid because the timer is a local too, and the connection ends
    // with it.
    connect(&paint, &QTimer::timeout, this, [&] {
        // Carries a stop requested through the settings over to the flag the tracing checks.
        if (RenderSettings().StopRequested)
            t.Stop = true;
        PaintDoneRows();
        if (t.Finished)
            loop.quit();
    });
    // The seed is copied, but the trace is captured by reference, so it must outlive this thread.
    t.Worker = std::thread([&t, seed = s.RandomValue] {
        t.Render->Run(0, t.Stop, seed,
                      [&t](int row) {
                          std::lock_guard<std::mutex> hold(t.Lock);
                          t.DoneRows.push_back({row, t.PassX.load(), t.PassY.load()});
                      },
                      [&t](int sx, int sy) {
                          // Called with the steps of the pass just finished: after 25 the next
                          // rows are tagged 12. The finished steps are then published for redraws
                          // by ApplyPostEffects.
                          t.PassX = std::max(sx / 2, 1);
                          t.PassY = std::max(sy / 2, 1);
                          t.StepX = sx;
                          t.StepY = sy;
                      });
        // The steps go to 0 before the smoothing begins, so ApplyPostEffects draws no blocks from
        // buffers that are changing.
        if (t.Smoothing == 3) {
            t.StepX = 0;
            t.StepY = 0;
            t.Render->SmoothEdges(0, t.Stop);
        }
        // Set last, after a stop as well, because the event loop quits on nothing else.
        t.Finished = true;
    });
    paint.start();
    loop.exec();
    paint.stop();
    t.Worker.join();
    // Rows can arrive after the last tick has taken the list but before it sees Finished; this
    // call draws them.
    PaintDoneRows();
    // Whole seconds, rounded down: 1999 ms counts as 1.
    RenderSeconds += int32_t(clock.elapsed() / 1000);

    // After a stop the picture keeps the blocks drawn so far. Otherwise it is made anew from the
    // buffers for the requested size, so no separate display size is passed.
    if (!t.Stop.load()) {
        FPicture = FinishedPicture(t.Render->ColourBuffers, t.Render->HitVectors, t.Render->HitIds, t.Smoothing, t.Quality,
                                   s.GreyPicture, s.BorderPicture, QSize(t.Width, t.Height));
        ScreenCanvas->ShowRayPicture(FPicture);
    }
    // The scene lives from the conversion to here; the buffers stay for the post effects.
    t.Scene.reset();
    s.StopRequested = 1;
    ScreenCanvas->setWindowTitle(TranslateText(QStringLiteral("Время отрисовки: %1 сек")).arg(RenderSeconds));
    SaveButton->setEnabled(true);
    StartButton->setEnabled(true);
}

// Works from the kept buffers and not from the present picture, so effects do not pile up and
// switching grey off brings the colours back. Before the first start, or once a close has freed
// the trace, nothing happens.
void TRayDlg::ApplyPostEffects()
{
    if (!FTrace || !FTrace->Render || FPicture.isNull())
        return;
    const TRenderContext &s = RenderSettings();
    const TRayTrace &t = *FTrace;
    if (FRunning) {
        // While tracing goes on the picture is drawn again in the blocks of the last finished pass.
        const int sx = t.StepX.load(), sy = t.StepY.load();
        // The steps are 0 before the first finished pass and during the smoothing; the picture
        // then stays as it is until the render ends.
        if (sx > 0 && sy > 0) {
            ShowPictureBlocks(t.Render->ColourBuffers, sx, sy, FPicture);
            FWindow.ShowRayPicture(FPicture, QSize(t.Width, t.Height));
        }
        return;
    }
    FPicture = FinishedPicture(t.Render->ColourBuffers, t.Render->HitVectors, t.Render->HitIds, t.Smoothing, t.Quality,
                               s.GreyPicture, s.BorderPicture, QSize(t.Width, t.Height));
    FWindow.ShowRayPicture(FPicture);
}

// False without a picture or when the choice is cancelled; otherwise the result of the writing.
// BMP is the filter offered first.
bool TRayDlg::SaveButtonClick()
{
    if (FPicture.isNull())
        return false;
    QString name;
    int filter = 1;
    if (!ChooseRenderPictureName(this, ChooseSaveName, name, filter, ImageSaveDlg()))
        return false;
    return SaveRenderPicture(FPicture, name, filter == 2 ? "JPG" : "BMP");
}

// With no render running the result is the invalid size -1 by -1, and before the first finished
// pass it is 0 by 0. isEmpty is true for both, so callers should test with that and not compare
// with zero.
QSize TRayDlg::LastPassSteps() const
{
    if (!FTrace || !FRunning) return {};
    return {FTrace->StepX.load(), FTrace->StepY.load()};
}
