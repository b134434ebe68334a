/*
 * Lets the user edit the background colour, the background picture and the fog, keeping the
 * widgets, the environment record FEnv and the 3D views in step. ShowValues carries FEnv into the
 * widgets; the handlers carry edits back, report them through Changed and, for colour and picture,
 * push the result out with ApplyToViews. FLoading marks widget updates made by the code itself, so
 * that they are not taken for edits. The decoded picture lives in FPicture, and the views are
 * handed its address, not a copy.
 */
#include "raytracer/ui/BackgroundFrame.h"

#include "raytracer/MovieFile.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "engine/MyD3DApp.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "framework/Settings.h"
#include "framework/Translate.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The frame built last, or null. A newer frame takes the place over, and the destructor clears it
// only if it still points to the dying one.
TRayTraceBackFrm *gFrame = nullptr;

// Red sits in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ToQColor(uint32_t colorRef) { return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)); }
// The chosen colour with the stored top byte kept.
uint32_t ToColorRef(const QColor &c, uint32_t old)
{
    // Choosing pure red over 0x01123456 gives 0x010000FF.
    return (old & 0xFF000000u) | uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

void ShowSwatch(QToolButton *button, uint32_t colorRef)
{
    button->setStyleSheet(QStringLiteral("background-color: %1; min-width: 40px;").arg(ToQColor(colorRef).name()));
}

// A picture told by its content, whatever its name says.
QImage ReadPicture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

TFloatEdit *FogEdit(QWidget *parent, const char *name, double maximum, double value)
{
    auto *edit = new TFloatEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->WriteMax(maximum);
    edit->WriteValue(value);
    return edit;
}
}

TRayTraceBackFrm *RayTraceBackFrm() { return gFrame; }

TRayTraceBackFrm::TRayTraceBackFrm(TRenderServices &services, QWidget *parent) : QWidget(parent), FServices(services), FEnv(services.Environment ? *services.Environment : FOwnEnv)
{
    setObjectName(QStringLiteral("RayTraceBackFrm"));
    ShowMessage = [this](const QString &text) { ::ShowMessage(this, QMessageBox::Warning, window()->windowTitle(), text); };
    auto *layout = new QVBoxLayout(this);
    auto *back = new QGroupBox(TranslateText(QStringLiteral("Задний фон")), this);
    auto *backForm = new QFormLayout(back);
    FBackColor = new QToolButton(back);
    FBackColor->setObjectName(QStringLiteral("BackColor"));
    backForm->addRow(TranslateText(QStringLiteral("Цвет:")), FBackColor);
    FIsPictureBox = new QCheckBox(TranslateText(QStringLiteral("Изображение")), back);
    FIsPictureBox->setObjectName(QStringLiteral("IsPictureBox"));
    FBackPicButton = new QToolButton(back);
    FBackPicButton->setObjectName(QStringLiteral("BackPicButton"));
    FBackPicButton->setText(QStringLiteral("..."));
    backForm->addRow(FIsPictureBox, FBackPicButton);
    layout->addWidget(back);

    auto *fog = new QGroupBox(TranslateText(QStringLiteral("Туман")), this);
    auto *fogForm = new QFormLayout(fog);
    FIsFogCheck = new QCheckBox(TranslateText(QStringLiteral("включено")), fog);
    FIsFogCheck->setObjectName(QStringLiteral("IsFogCheck"));
    fogForm->addRow(FIsFogCheck);
    FFogColor = new QToolButton(fog);
    FFogColor->setObjectName(QStringLiteral("FogColor"));
    fogForm->addRow(TranslateText(QStringLiteral("Цвет:")), FFogColor);
    FFogStart = FogEdit(fog, "FogStart", 500, 0);
    FFogEnd = FogEdit(fog, "FogEnd", 500, 500);
    FFogNear = FogEdit(fog, "FogNear", 100, 30);
    FFogFar = FogEdit(fog, "FogFar", 100, 100);
    fogForm->addRow(TranslateText(QStringLiteral("Начало:")), FFogStart);
    fogForm->addRow(TranslateText(QStringLiteral("Конец:")), FFogEnd);
    fogForm->addRow(TranslateText(QStringLiteral("Ближний %:")), FFogNear);
    fogForm->addRow(TranslateText(QStringLiteral("Дальний %:")), FFogFar);
    FIsFogBackGround = new QCheckBox(TranslateText(QStringLiteral("смешивать фоном")), fog);
    FIsFogBackGround->setObjectName(QStringLiteral("IsFogBackGround"));
    fogForm->addRow(FIsFogBackGround);
    layout->addWidget(fog);

    connect(FBackColor, &QToolButton::clicked, this, &TRayTraceBackFrm::BackColorMouseDown);
    connect(FFogColor, &QToolButton::clicked, this, &TRayTraceBackFrm::FogColorMouseDown);
    // The boxes use clicked, which Qt emits for the user's action but not for setChecked, so
    // ShowValues can set them without starting the handlers.
    connect(FIsPictureBox, &QCheckBox::clicked, this, &TRayTraceBackFrm::IsPictureBoxClick);
    connect(FBackPicButton, &QToolButton::clicked, this, &TRayTraceBackFrm::BackPicButtonClick);
    // The two boxes' states are kept with the fog values (the project stores them).
    connect(FIsFogCheck, &QCheckBox::clicked, this, &TRayTraceBackFrm::UpdateFogValues);
    connect(FIsFogBackGround, &QCheckBox::clicked, this, &TRayTraceBackFrm::IsFogBackGroundClick);
    // One edit can arrive through both signals; the second finds nothing changed in
    // UpdateFogValues and ends there.
    for (TFloatEdit *edit : {FFogStart, FFogEnd, FFogNear, FFogFar}) {
        connect(edit, &TFloatEdit::OnChange, this, &TRayTraceBackFrm::FogStartChange);
        connect(edit, &QLineEdit::editingFinished, this, &TRayTraceBackFrm::FogStartChange);
    }
    // The frame itself can take the focus by click or Tab, which focusInEvent passes on to
    // FrameEnter.
    setFocusPolicy(Qt::StrongFocus);
    gFrame = this;
    ShowValues();
}

TRayTraceBackFrm::~TRayTraceBackFrm()
{
    // FPicture goes away with this frame, so its address must not stay behind in the views. A
    // pointer to another frame's picture is left alone.
    if (CMyD3DApp::BackgroundPicture == &FPicture) CMyD3DApp::BackgroundPicture = nullptr;
    if (gFrame == this) gFrame = nullptr;
}

void TRayTraceBackFrm::ShowValues()
{
    // Should a write below raise a change signal, UpdateFogValues returns at once. Otherwise the
    // first field written could send the old contents of the remaining fields back into FEnv.
    FLoading = true;
    ShowSwatch(FBackColor, FEnv.BackColour);
    FIsPictureBox->setChecked(FEnv.HasPicture());
    const QString name = FEnv.PictureFileName();
    FBackPicButton->setText(name.isEmpty() ? QStringLiteral("...") : name);
    FIsFogCheck->setChecked(FEnv.FogOn());
    ShowSwatch(FFogColor, FEnv.FogColour);
    FFogStart->WriteValue(FEnv.FogStart);
    FFogEnd->WriteValue(FEnv.FogEnd);
    FFogNear->WriteValue(FEnv.FogNear);
    FFogFar->WriteValue(FEnv.FogFar);
    FIsFogBackGround->setChecked(FEnv.FogMixesBackground());
    FLoading = false;
}

void TRayTraceBackFrm::ApplyToViews()
{
    // Picture and colour are set before the redraw below, so that it shows the new state. A null
    // picture is passed on as no picture at all.
    CMyD3DApp::BackgroundPicture = FPicture.isNull() ? nullptr : &FPicture;
    if (FServices.App) FServices.App->SetBackColor(ColorRefToRgb(FEnv.BackColour));
    if (FServices.RenderViews) FServices.RenderViews();
}

void TRayTraceBackFrm::Changed()
{
    FEnv.Touch();
}

void TRayTraceBackFrm::ReadAmbient(InfoFurniture::TMemoryCursor &cursor, uint32_t length)
{
    FEnv.Read(cursor, length);
    EnvironmentRead();
}

void TRayTraceBackFrm::EnvironmentRead()
{
    ShowValues();
    // Has to come before ApplyToViews, which looks at FPicture to decide whether there is a
    // picture.
    LoadStoredPicture();
    ApplyToViews();
}

void TRayTraceBackFrm::SetNewProjectDefaults()
{
    // White (0xFFFFFF) when the settings hold no entry. BackColorMouseDown writes the same key, so
    // the colour picked last becomes the start of the next new project.
    const int colour = TIniFile(Settings::SettingsFileName()).ReadInteger(QStringLiteral("NewProject"), QStringLiteral("BackColor"), 16777215);
    FEnv.SetNewProjectDefaults(uint32_t(colour));
    FPicture = QImage();
    FPicturePath.clear();
    ShowValues();
    ApplyToViews();
}

void TRayTraceBackFrm::LoadStoredPicture()
{
    // Emptied first, so that each early return below leaves no picture instead of the previous
    // one.
    FPicture = QImage();
    FPicturePath.clear();
    const QString name = FEnv.PictureFileName();
    if (name.isEmpty() || !FServices.TexturePath) return;
    // Only the bare name travels: the file is found again in this machine's texture folders.
    const QString path = FServices.TexturePath(name);
    // An empty path and the text -1 both count as not found.
    if (path.isEmpty() || path == QLatin1String("-1")) return;
    FPicturePath = path;
    FPicture = ReadPicture(path);
    // A clip shows its first frame in the views; a render takes the frame at its own time.
    if (FPicture.isNull()) CMovieFile().ReadFrameAt(path, 0, FPicture);
}

std::optional<QColor> TRayTraceBackFrm::AskColour(const QColor &current)
{
    // A ChooseColour that is set answers in place of the dialog. Without it the dialog is made on
    // first use and kept, with this frame as its parent. An empty answer means cancelled, and the
    // callers then change nothing.
    if (ChooseColour) return ChooseColour(current);
    if (!ColorDialog) {
        ColorDialog = new QColorDialog(this);
        ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
    }
    ColorDialog->setCurrentColor(current);
    if (ColorDialog->exec() != QDialog::Accepted || !ColorDialog->selectedColor().isValid()) return std::nullopt;
    return ColorDialog->selectedColor();
}

void TRayTraceBackFrm::BackColorMouseDown()
{
    const std::optional<QColor> chosen = AskColour(ToQColor(FEnv.BackColour));
    if (!chosen) return;
    FEnv.BackColour = ToColorRef(*chosen, FEnv.BackColour);
    // Only the 24 colour bits go into the settings; the top byte stays with the project's own
    // value.
    TIniFile(Settings::SettingsFileName()).WriteInteger(QStringLiteral("NewProject"), QStringLiteral("BackColor"),
                                                        int(FEnv.BackColour & 0xFFFFFF));
    // A colour takes the place of the picture.
    FEnv.PictureFlag = 0;
    FPicture = QImage();
    FPicturePath.clear();
    Changed();
    ShowValues();
    ApplyToViews();
}

void TRayTraceBackFrm::FogColorMouseDown()
{
    const std::optional<QColor> chosen = AskColour(ToQColor(FEnv.FogColour));
    if (!chosen) return;
    FEnv.FogColour = ToColorRef(*chosen, FEnv.FogColour);
    // UpdateFogValues does not compare the colour, so this change has to be reported here.
    Changed();
    ShowSwatch(FFogColor, FEnv.FogColour);
    UpdateFogValues();
}

void TRayTraceBackFrm::FogStartChange() { UpdateFogValues(); }
void TRayTraceBackFrm::FrameEnter() { UpdateFogValues(); }
void TRayTraceBackFrm::IsFogBackGroundClick() { UpdateFogValues(); }

void TRayTraceBackFrm::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    FrameEnter();
}

void TRayTraceBackFrm::UpdateFogValues()
{
    if (FLoading) return;
    // A ticked box keeps the nonzero value already stored and turns 0 into 1: a stored 5 stays 5.
    // An untouched box therefore does not look like a change.
    const auto flag = [](QCheckBox *box, int32_t old) { return box->isChecked() ? (old ? old : 1) : 0; };
    const int32_t fog = flag(FIsFogCheck, FEnv.FogFlag), blend = flag(FIsFogBackGround, FEnv.FogBackground);
    // Narrowed to float before the comparison, so that they match what an earlier call stored; 0.1
    // as a double differs from 0.1 as a float.
    const float start = float(FFogStart->Value()), end = float(FFogEnd->Value()), nearValue = float(FFogNear->Value()),
                farValue = float(FFogFar->Value());
    // Focus changes and finished edits lead here as well, and without this test each would report
    // a change where there is none.
    if (fog == FEnv.FogFlag && blend == FEnv.FogBackground && start == FEnv.FogStart && end == FEnv.FogEnd &&
        nearValue == FEnv.FogNear && farValue == FEnv.FogFar)
        return;
    FEnv.FogFlag = fog;
    FEnv.FogBackground = blend;
    FEnv.FogStart = start;
    FEnv.FogEnd = end;
    FEnv.FogNear = nearValue;
    FEnv.FogFar = farValue;
    Changed();
}

void TRayTraceBackFrm::TakePicture(const QString &chosen)
{
    // The folder is dropped: C:/pics/sky.jpg is stored as \Textures\sky.jpg. LoadStoredPicture
    // then looks the name up through TexturePath, so a file chosen elsewhere may leave FPicture
    // null.
    const QString name = QFileInfo(chosen).fileName();
    FEnv.PictureName = QStringLiteral("\\Textures\\") + name;
    FEnv.PictureFlag = 1;
    Changed();
    FBackPicButton->setText(name);
    // Loads but does not redraw; both callers follow with ApplyToViews.
    LoadStoredPicture();
}

void TRayTraceBackFrm::DropPicture()
{
    // PictureName stays stored, so ticking the box again needs no file dialog as long as
    // PictureFileName still yields a name.
    FEnv.PictureFlag = 0;
    FPicture = QImage();
    FPicturePath.clear();
    Changed();
}

void TRayTraceBackFrm::IsPictureBoxClick()
{
    if (FLoading) return;
    // By the time clicked arrives, the box already shows its new state, so unticked means the user
    // has just switched the picture off.
    if (!FIsPictureBox->isChecked()) {
        DropPicture();
        ApplyToViews();
        return;
    }
    if (FEnv.PictureFileName().isEmpty()) {
        const QString chosen = ChoosePicture ? ChoosePicture()
                                             : QFileDialog::getOpenFileName(this, QString(), Paths::Join(QStringLiteral("\\Textures")),
                                                                            QStringLiteral("*.bmp *.jpg *.jpeg"));
        if (chosen.isEmpty()) {
            // The user cancelled, so the tick is taken back; setChecked emits no clicked, and the
            // handler is not entered again.
            FIsPictureBox->setChecked(false);
            DropPicture();
            ApplyToViews();
            return;
        }
        TakePicture(chosen);
    } else {
        FEnv.PictureFlag = 1;
        Changed();
        // Unticking emptied FPicture, so the picture is read anew from its stored name.
        LoadStoredPicture();
    }
    // A picture that cannot be found or read brings only a message: name and flag stay in FEnv,
    // and the views fall back to the plain colour.
    if (FPicture.isNull()) {
        const QString text = TranslateText(QStringLiteral("Поместите файл в папку Textures!"));
        if (ShowMessage) ShowMessage(text);
    }
    ApplyToViews();
}

void TRayTraceBackFrm::BackPicButtonClick()
{
    const QString chosen = ChoosePicture ? ChoosePicture()
                                         : QFileDialog::getOpenFileName(this, QString(), Paths::Join(QStringLiteral("\\Textures")),
                                                                        QStringLiteral("*.bmp *.jpg *.jpeg"));
    // Cancelling here leaves the present picture and the tick as they were, unlike cancelling in
    // IsPictureBoxClick.
    if (chosen.isEmpty()) return;
    TakePicture(chosen);
    FLoading = true;
    // Choosing a file also switches the picture on, matching the flag that TakePicture has set.
    FIsPictureBox->setChecked(true);
    FLoading = false;
    ApplyToViews();
}

TBackPropForm::TBackPropForm(TRenderServices &services, QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("BackPropForm"));
    setWindowTitle(TranslateText(QStringLiteral("Окружение")));
    auto *layout = new QVBoxLayout(this);
    RayTraceBackFrm1 = new TRayTraceBackFrm(services, this);
    layout->addWidget(RayTraceBackFrm1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(TranslateText(QStringLiteral("Закрыть")));
    // Qt reports a Close button as rejected. The edits went into FEnv as they were made, so
    // closing the form this way takes none of them back.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    FinishCreate();
}
