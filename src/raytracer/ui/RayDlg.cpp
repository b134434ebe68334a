/*
 * Collects the size and quality choices for a render, writes them into the shared RenderSettings()
 * and starts it: the standard render in the result window, or RayTraceStart for the traced kind.
 * InitSizeLimits works out the size limits from the screens and the device when they are first
 * needed, so showEvent and RenderPictureOf both call it before the sizes are used. RenderPictureOf
 * goes through the same start with a borrowed application, tree and size, then puts the former
 * ones back. FRunning is set for the whole of a start and keeps out a second one as well as
 * FormDeactivate.
 */
#include "raytracer/ui/RayDlg.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "engine/MyD3DApp.h"
#include "engine/RenderDevice.h"
#include "framework/Translate.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/ui/BackgroundFrame.h"
#include "raytracer/ui/RayTrace.h"
#include "raytracer/ui/RenderWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QSlider *TrackBar(QWidget *parent, const char *name, int maximum, int position)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    // The range comes before the position, because a slider clamps its value to the range it has
    // at that moment.
    s->setRange(0, maximum);
    s->setValue(position);
    return s;
}

QCheckBox *Box(QWidget *parent, const char *name, const char *caption, bool checked)
{
    auto *b = new QCheckBox(TranslateText(QString::fromUtf8(caption)), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(checked);
    return b;
}

TFloatEdit *SizeEdit(QWidget *parent, const char *name, int value)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetInteger(true);
    // This maximum holds until InitSizeLimits puts a limit taken from the screen and the device in
    // its place.
    e->WriteMax(3000);
    e->WriteValue(value);
    return e;
}
}

TRayDlg::TRayDlg(TRenderServices &services, TBackPropForm &background, TRenderDlg &window, QWidget *parent)
    : TNkForm(parent), FServices(services), FBackground(background), FWindow(window)
{
    setObjectName(QStringLiteral("RayDlg"));
    FServices.TrigTables.BuildTrigTables();
    setWindowTitle(TranslateText(QStringLiteral("Рендеринг")));
    auto *layout = new QVBoxLayout(this);

    auto *size = new QGroupBox(TranslateText(QStringLiteral("Разрешение")), this);
    auto *sizeForm = new QFormLayout(size);
    WidthEdit = SizeEdit(size, "WidthEdit", 800);
    HeightEdit = SizeEdit(size, "HeightEdit", 600);
    sizeForm->addRow(TranslateText(QStringLiteral("Ширина:")), WidthEdit);
    sizeForm->addRow(TranslateText(QStringLiteral("Высота:")), HeightEdit);
    auto *presets = new QHBoxLayout;
    // The names are the keys by which the clicks are connected below, and they do not tell the
    // sizes: "_720x486" sets 1024 x 700. The zero width marks the button whose size is known only
    // after InitSizeLimits; ShowPreset then replaces its caption.
    const struct {
        const char *name, *caption;
        int w, h;
    } presetList[] = {{"_512x486", "1024x1024", 0, 0}, {"_640x480", "640x480", 640, 480},
                      {"_720x486", "1024x700", 1024, 700}, {"_800x600", "800x600", 800, 600}};
    for (const auto &p : presetList) {
        auto *b = new QPushButton(QString::fromLatin1(p.caption), size);
        b->setObjectName(QString::fromLatin1(p.name));
        presets->addWidget(b);
        if (p.w == 0) Preset1 = b;
    }
    const std::pair<const char *, void (TRayDlg::*)()> presetClicks[] = {{"_512x486", &TRayDlg::_512x486Click},
                                                                       {"_640x480", &TRayDlg::_640x480Click},
                                                                       {"_720x486", &TRayDlg::_720x486Click},
                                                                       {"_800x600", &TRayDlg::_800x600Click}};
    // The buttons are looked up by object name, so a name changed in one of the two lists must be
    // changed in the other, or the lookup gives null and that button stays unconnected.
    for (const auto &[name, click] : presetClicks)
        connect(size->findChild<QPushButton *>(QString::fromLatin1(name)), &QPushButton::clicked, this, click);
    sizeForm->addRow(presets);
    layout->addWidget(size);

    auto *options = new QGroupBox(TranslateText(QStringLiteral("Параметры рендеринга")), this);
    auto *optionsLayout = new QVBoxLayout(options);
    RenderingType = new QComboBox(options);
    RenderingType->setObjectName(QStringLiteral("RenderingType"));
    RenderingType->addItems({TranslateText(QStringLiteral("Стандартный")), TranslateText(QStringLiteral("Трассировка лучей"))});
    optionsLayout->addWidget(RenderingType);
    FPages = new QStackedWidget(options);
    auto *standard = new QWidget(FPages);
    standard->setObjectName(QStringLiteral("TabStandart"));
    auto *standardForm = new QFormLayout(standard);
    ShadowBrightness = TrackBar(standard, "ShadowBrightness", 20, 10);
    ShadowSmoothness = TrackBar(standard, "ShadowSmoothness", 10, 1);
    MirrorLevel = TrackBar(standard, "MirrorLevel", 10, 8);
    // Each track bar between the words of its two ends.
    const auto between = [standard](QSlider *bar, const char *low, const char *high) {
        auto *row = new QWidget(standard);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(TranslateText(QString::fromUtf8(low)), row));
        // Adding the bar to this layout also moves it from the page into the row widget; the
        // stretch of 1 gives it the width the two words leave.
        line->addWidget(bar, 1);
        line->addWidget(new QLabel(TranslateText(QString::fromUtf8(high)), row));
        return row;
    };
    standardForm->addRow(TranslateText(QStringLiteral("Яркость тени")), between(ShadowBrightness, "тусклые", "яркие"));
    standardForm->addRow(TranslateText(QStringLiteral("Границы тени")), between(ShadowSmoothness, "чёткие", "размытые"));
    standardForm->addRow(TranslateText(QStringLiteral("Отражения")), between(MirrorLevel, "общие", "детальные"));
    CheckBox3 = Box(standard, "cbSharpMirrorShadows", "не размывать тени в отражениях", true);
    standardForm->addRow(CheckBox3);
    // Kept hidden; the start reads their values.
    SmoothDX = Box(standard, "SmoothDX", "Сглаживание", true);
    CheckBox4 = Box(standard, "cbDetailedMirrors", "детальные для зеркальности", true);
    CheckTriangulate = Box(standard, "CheckTriangulate", "дополнительная триангуляция объектов", false);
    EditMirror = new TFloatEdit(standard);
    EditMirror->setObjectName(QStringLiteral("EditMirror"));
    EditMirror->WriteMin(0);
    EditMirror->WriteMax(1);
    EditMirror->SetIncrement(0.05);
    EditMirror->WriteValue(0.8);
    TriangulateStep = TrackBar(standard, "TriangulateStep", 6, 0);
    for (const char *caption : {"Шаг расчёта освещённости", "1 дм", "1 см", "1 мм"})
        TriangulateLabels.push_back(new QLabel(TranslateText(QString::fromUtf8(caption)), standard));
    // These controls still need an owner and a value, since StartButtonClick reads the boxes and
    // the step as it does the visible ones. Hiding comes after addRow, with the widget already in
    // the form.
    std::vector<QWidget *> hidden{SmoothDX, CheckBox4, EditMirror, CheckTriangulate, TriangulateStep};
    hidden.insert(hidden.end(), TriangulateLabels.begin(), TriangulateLabels.end());
    for (QWidget *w : hidden) {
        standardForm->addRow(w);
        w->hide();
    }
    // The box starts unchecked and its signal is not connected yet, so the step and its labels are
    // disabled by a direct call.
    CheckTriangulateClick();
    FPages->addWidget(standard);
    auto *ray = new QWidget(FPages);
    ray->setObjectName(QStringLiteral("TabRaytracing"));
    BuildRayPage(ray);
    FPages->addWidget(ray);
    optionsLayout->addWidget(FPages);
    layout->addWidget(options);

    auto *buttons = new QHBoxLayout;
    auto *environment = new QPushButton(TranslateText(QStringLiteral("Окружение")), this);
    environment->setObjectName(QStringLiteral("btnEnvironment"));
    auto *start = StartButton = new QPushButton(TranslateText(QStringLiteral("Старт")), this);
    start->setObjectName(QStringLiteral("StartButton"));
    start->hide();
    auto *close = new QPushButton(TranslateText(QStringLiteral("Закрыть")), this);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(environment);
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(environment, &QPushButton::clicked, this, &TRayDlg::Button2Click);
    connect(start, &QPushButton::clicked, this, [this] { StartButtonClick(); });
    connect(close, &QPushButton::clicked, this, &TRayDlg::Button1Click);
    // The connections are made last, so that filling the combo box and setting the first values
    // above does not run the handlers on a half-built dialog.
    connect(RenderingType, &QComboBox::currentIndexChanged, this, &TRayDlg::RenderingTypeChange);
    connect(SmoothDX, &QCheckBox::clicked, this, &TRayDlg::SmoothDXClick);
    // This one listens to clicked, which setChecked does not emit: CheckBox3Click can put the mark
    // back without being called again. The two boxes below use toggled, so their dependent
    // controls also follow a change made by code.
    connect(CheckBox3, &QCheckBox::clicked, this, &TRayDlg::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::toggled, this, &TRayDlg::CheckBox4Click);
    connect(CheckTriangulate, &QCheckBox::toggled, this, &TRayDlg::CheckTriangulateClick);
    FinishCreate();
}

void TRayDlg::Button1Click() { close(); }
void TRayDlg::Button2Click() { FBackground.ShowModal(); }
void TRayDlg::_512x486Click() { SetSize(Limits.PresetWidth, Limits.PresetHeight); }
void TRayDlg::_640x480Click() { SetSize(640, 480); }
void TRayDlg::_720x486Click() { SetSize(1024, 700); }
void TRayDlg::_800x600Click() { SetSize(800, 600); }

void TRayDlg::RenderingTypeChange()
{
    const int item = RenderingType->currentIndex();
    // An index of -1, when nothing is selected, leaves the page as it is.
    if (item == 0 || item == 1) FPages->setCurrentIndex(item);
}

void TRayDlg::CheckBox4Click() { EditMirror->setEnabled(CheckBox4->isChecked()); }

void TRayDlg::CheckTriangulateClick()
{
    TriangulateStep->setEnabled(CheckTriangulate->isChecked());
    for (QWidget *label : TriangulateLabels) label->setEnabled(CheckTriangulate->isChecked());
}

void TRayDlg::showEvent(QShowEvent *event)
{
    // With the combo box hidden the user cannot change the kind of render, so the page and the
    // start follow the index it already has.
    RenderingType->hide();
    // Runs before the base class shows the form, so the edits and the first preset have their
    // final numbers when they appear. On later shows the limits are kept and just the clamping is
    // repeated.
    InitSizeLimits();
    TNkForm::showEvent(event);
}

void TRayDlg::SetSize(int width, int height)
{
    WidthEdit->WriteValue(width);
    HeightEdit->WriteValue(height);
}

void TRayDlg::ShowPreset()
{
    Preset1->setText(QStringLiteral("%1x%2").arg(Limits.PresetWidth).arg(Limits.PresetHeight));
}

QSize GetLargestDisplayMode()
{
    // A screen is kept when it is both wider and higher than the one kept so far.
    QSize largest(0, 0);
    for (const QScreen *s : QGuiApplication::screens()) {
        const QSize sz = s->size();
        // Both sides must grow: after 1920 x 1080 a screen of 2560 x 1080 is passed over, because
        // its height is not greater. The result therefore depends on the order of the screens, and
        // without a screen it stays 0 x 0.
        if (sz.width() > largest.width() && sz.height() > largest.height()) largest = sz;
    }
    return largest;
}

void TRayDlg::InitSizeLimits()
{
    // A zero on either side means the limits are not known yet. Once both are set this block is
    // skipped, so sizes typed by the user are not overwritten by the preset at the next show.
    if (Limits.SizeLimitX == 0 || Limits.SizeLimitY == 0) {
        const QSize largest = GetLargestDisplayMode();
        const int screenW = largest.width(), screenH = largest.height();
        // Stays 0 when there is no application or no device; otherwise it is the smaller texture
        // side, so a square of that side fits in both directions.
        int deviceSide = 0;
        if (FServices.App && FServices.App->Device()) {
            const TDeviceCaps caps = FServices.App->Device()->Caps();
            deviceSide = std::min(caps.MaxTextureWidth, caps.MaxTextureHeight);
        }
        Limits = RenderSizes::InitialLimits(screenW, screenH, deviceSide);
        // The surface may be twice the limit on each side, which leaves room for a smoothed
        // picture made at double size: a limit of 1920 allows 3840.
        FWindow.MaxSurfaceWidth = uint32_t(2 * Limits.SizeLimitX);
        FWindow.MaxSurfaceHeight = uint32_t(2 * Limits.SizeLimitY);
        ShowPreset();
        SetSize(Limits.PresetWidth, Limits.PresetHeight);
    }
    // The limits bind the standard render alone; with the traced kind selected the edits keep the
    // maximum they had.
    if (RenderingType->currentIndex() == 0) {
        if (Limits.SizeLimitX > 0) {
            WidthEdit->WriteMax(Limits.SizeLimitX);
            // The value is written again after the maximum is lowered, so a number above it cannot
            // stay: with a limit of 1280, a width of 1600 becomes 1280.
            if (WidthEdit->Value() > Limits.SizeLimitX) WidthEdit->WriteValue(Limits.SizeLimitX);
        }
        if (Limits.SizeLimitY > 0) {
            HeightEdit->WriteMax(Limits.SizeLimitY);
            if (HeightEdit->Value() > Limits.SizeLimitY) HeightEdit->WriteValue(Limits.SizeLimitY);
        }
    }
}

void TRayDlg::SmoothDXClick()
{
    // The toggle works on Limits, so the first preset's caption is rewritten from it afterwards.
    // The width and height edits are not touched here.
    RenderSizes::ToggleAntialias(Limits, SmoothDX->isChecked());
    ShowPreset();
}

void TRayDlg::CheckBox3Click()
{
    // Checking the box needs no question; the warning is for taking the mark away, which turns the
    // slow blurring on.
    if (CheckBox3->isChecked()) return;
    const QString text = TranslateText(QStringLiteral("Размытие теней в отражениях может\n")) +
                         TranslateText(QStringLiteral("существенно увеличить время рендеринга.\n\n")) +
                         TranslateText(QStringLiteral("Продолжить?"));
    const bool yes = Confirm ? Confirm(text)
                             : QMessageBox::question(this, TranslateText(QStringLiteral("Внимание")), text,
                                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    // A refusal restores the mark, so StartButtonClick will read the blurring as off.
    if (!yes) CheckBox3->setChecked(true);
}

bool TRayDlg::StartButtonClick()
{
    // One render at a time: a second start while one runs is refused.
    if (FRunning) return false;
    FRunning = true;
    // Clears the flag at each return below, including the refusals and a failed render. It also
    // stays set while a modal result window is open.
    const auto done = qScopeGuard([this] { FRunning = false; });
    TRenderContext &s = RenderSettings();
    // A combo box without a selection gives -1, which the max turns into 0, the standard render,
    // before the narrowing to a byte could make it 255.
    s.RenderType = uint8_t(std::max(0, RenderingType->currentIndex()));
    s.StandardAntialias = SmoothDX->isChecked();
    s.ShadowBrightness = RenderOptions::ShadowBrightnessOf(ShadowBrightness->value(), ShadowBrightness->minimum(),
                                                           ShadowBrightness->maximum());
    s.ShadowSoftness = ShadowSmoothness->value();
    // The box says "do not blur", the setting says "blur", hence the negation.
    s.BlurShadowsInReflections = !CheckBox3->isChecked();
    s.DetailedMirrors = CheckBox4->isChecked();
    s.MirrorMode = 0;
    s.ReflectionThreshold = RenderOptions::ReflectionThresholdOf(MirrorLevel->value());
    s.ExtraTriangulation = CheckTriangulate->isChecked();
    s.LightingStep = TriangulateStep->value();
    // Without the background frame the fog settings keep the values they already had in the shared
    // context.
    if (TRayTraceBackFrm *frame = FBackground.RayTraceBackFrm1) {
        s.FogEnabled = frame->Environment().FogOn();
        s.FogColour = frame->FogColourValue();
        s.FogStart = frame->FogStartValue();
        s.FogEnd = frame->FogEndValue();
        s.FogNear = frame->FogNearValue();
        s.FogFar = frame->FogFarValue();
    }
    if (s.RenderType == 1) return RayTraceStart();
    if (s.RenderType != 0) return false;
    // The window covers the screen with the picture centred in it (the scroll area centres it).
    const int width = int(WidthEdit->Value()), height = int(HeightEdit->Value());
    FWindow.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    if (!FWindow.RenderPicture(width, height)) {
        // A failure without an error text ends silently; the caller learns of it from the false
        // result.
        if (!FWindow.Error().isEmpty())
            ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Рендеринг")), FWindow.Error());
        return false;
    }
    FWindow.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    FWindow.KeepOnTop = true;
    // Changing a window flag hides a window that is visible, so this must come before the
    // ShowModal or show below, which brings it up again.
    FWindow.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (ShowRenderModal)
        FWindow.ShowModal();
    else
        FWindow.show();
    return true;
}

// Returns a null image without an application or while a render runs. The picture travels through
// the file at PrintPicturePath, not through the window, and the result of the start is not looked
// at.
QImage TRayDlg::RenderPictureOf(CMyD3DApp *app, CFurnitureTree *tree, int width, int height)
{
    if (!app || FRunning) return {};
    // Comes before the values are kept: on a first call it sets the preset size, and those are the
    // numbers to be put back.
    InitSizeLimits();
    const double keptWidth = std::trunc(WidthEdit->Value()), keptHeight = std::trunc(HeightEdit->Value());
    const bool keptModal = ShowRenderModal, windowShown = FWindow.isVisible();
    CMyD3DApp *const keptApp = FServices.App;
    CFurnitureTree *const keptTree = FServices.Tree;
    // Set up before anything is changed, so the services, the modal choice and the sizes are
    // restored however the method is left.
    const auto restore = qScopeGuard([&] {
        FServices.App = keptApp;
        FServices.Tree = keptTree;
        ShowRenderModal = keptModal;
        // The result window shows the picture while it is made; the caller has it afterwards.
        if (!windowShown) FWindow.hide();
        WidthEdit->WriteValue(keptWidth);
        HeightEdit->WriteValue(keptHeight);
    });
    WidthEdit->WriteValue(width);
    HeightEdit->WriteValue(height);
    // A modal window would hold this call until the user closed it; shown without modality, the
    // window lets the start return and the picture be read.
    ShowRenderModal = false;
    FServices.App = app;
    FServices.Tree = tree;
    StartButtonClick();
    // A traced run leaves the previous picture in place, as the standard render's file says.
    QImage picture;
    // When the file cannot be read the picture stays null, skips the scaling and is returned as it
    // is.
    picture.load(TRenderDlg::PrintPicturePath(), "JPG");
    // The smoothed render keeps its picture at twice the size; the caller asked for its own.
    if (!picture.isNull() && picture.size() != QSize(width, height))
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

void TRayDlg::changeEvent(QEvent *event)
{
    TNkForm::changeEvent(event);
    // The event comes both when the dialog gains activation and when it loses it; the second test
    // keeps the loss.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
}

void TRayDlg::FormDeactivate()
{
    // Never during a render (its own loop runs) nor while the window is already brought back.
    if (FRunning || FBringingWindow || !FWindow.isVisible() || FWindow.isModal())
        return;
    // Set before the delayed call is queued, so further deactivations until it has run do not
    // queue another. It stays set until ShowModal returns.
    FBringingWindow = true;
    // The zero delay lets the current activation change finish first. The window may have been
    // closed or made modal by then, so its state is tested again inside.
    QTimer::singleShot(0, this, [this] {
        const auto done = qScopeGuard([this] { FBringingWindow = false; });
        if (FWindow.isVisible() && !FWindow.isModal()) {
            // Qt applies a change of modality only when a window is shown anew, so the visible
            // window is hidden first.
            FWindow.hide();
            FWindow.ShowModal();
        }
    });
}

void TRayDlg::FileButtonClick() { PictureNameClick(FileString); }
void TRayDlg::BackFileButtonClick() { PictureNameClick(BackFileString); }

void TRayDlg::PictureNameClick(QLineEdit *target)
{
    QString name;
    int filter = 1;
    // The text of the edit is replaced just when a name was chosen; a cancelled choice leaves the
    // old one.
    if (ChooseRenderPictureName(this, ChooseSaveName, name, filter, ImageSaveDlg()))
        target->setText(name);
}

QFileDialog *TRayDlg::ImageSaveDlg()
{
    // Made at the first use and kept, so later choices reuse the same dialog.
    if (!FImageSaveDlg) FImageSaveDlg = RenderPictureSaveDialog(this);
    return FImageSaveDlg;
}

QFileDialog *TRayDlg::MovieSaveDlg()
{
    if (!FMovieSaveDlg) {
        // The dialog is a child of this form and is deleted with it. The default suffix completes
        // a bare name: "clip" becomes "clip.avi".
        FMovieSaveDlg = new QFileDialog(this, QString(), QString(), QStringLiteral("AVI file (*.avi)"));
        FMovieSaveDlg->setObjectName(QStringLiteral("MovieSaveDlg"));
        FMovieSaveDlg->setAcceptMode(QFileDialog::AcceptSave);
        FMovieSaveDlg->setDefaultSuffix(QStringLiteral("avi"));
    }
    return FMovieSaveDlg;
}

// Takes two choices in turn, the file and then the compressor. Cancelling the first changes
// nothing, while ending the second without a compressor empties the file name.
void TRayDlg::SelectAVIBtnClick()
{
    QString name = MovieFileEdit->text();
    bool chosen = false;
    if (ChooseMovieName)
        chosen = ChooseMovieName(name);
    else {
        QFileDialog *dialog = MovieSaveDlg();
        dialog->selectFile(name);
        chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
        if (chosen) name = dialog->selectedFiles().front();
    }
    if (!chosen)
        return;
    MovieFileEdit->setText(name);
    // The callback answers with the picked name, or with an empty string when the list is
    // cancelled. A ChooseCompression handler replaces the list; it receives the compressors but
    // not the title.
    OutputClip.ChooseCompressor([this](const QString &title, const QStringList &compressors) {
        if (ChooseCompression)
            return ChooseCompression(compressors);
        bool ok = false;
        const QString picked = QInputDialog::getItem(this, title, QString(), compressors, 0, false, &ok);
        return ok ? picked : QString();
    });
    // A clip name does not stay in the edit without a compressor to write it with, even if the
    // edit held a name before this click.
    if (OutputClip.Compressor.isEmpty())
        MovieFileEdit->clear();
}
