/*
 * Carries one render-material row into a set of controls and back, and draws a preview from what
 * the controls hold. SetMaterialName picks the row; ShowTexture and ShowMaterial then read it, so
 * the name has to be set before them. An edit by the user passes through a handler to Changed,
 * which calls OnMaterialChanged and redraws; the numbers and colours reach the row only when
 * StoreMaterial is called, while a newly picked texture is written at once. FReady blocks the
 * handlers while values are being loaded, and FGroupMode turns the number fields and colour shapes
 * into plain inputs whose edits notify nobody.
 */
#include "catalogue/ui/MaterialPreviewFrame.h"

#include "framework/Paths.h"

#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"
#include "startup/TextureIndex.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDirIterator>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSlider>
#include <cmath>

namespace Catalogue {

namespace {
// The row keeps its channels as doubles, so each is narrowed to float for ColourChannel; qRgb then
// gives an opaque colour.
QRgb ShapeColour(const double (&channels)[3])
{
    return qRgb(ColourChannel(float(channels[0])), ColourChannel(float(channels[1])), ColourChannel(float(channels[2])));
}
}

TColourShape::TColourShape(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFixedSize(40, 18);
    setCursor(Qt::PointingHandCursor);
    // The colour is shown through the palette's Window role, which Qt paints for this widget only
    // with auto-fill on.
    setAutoFillBackground(true);
    SetColour(FColour);
}

void TColourShape::SetColour(QRgb colour)
{
    // Alpha is forced to opaque: 0x00112233 is kept as 0xFF112233, so colours that differ only in
    // alpha become equal here.
    FColour = colour | 0xFF000000;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(FColour));
    setPalette(p);
}

void TColourShape::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) emit Pressed();
}

TDBMaterialPreviewFrame::TDBMaterialPreviewFrame(QWidget *parent) : QFrame(parent)
{
    auto *layout = new QGridLayout(this);
    // Builds one caption, field and unit row. The range and starting value are written before the
    // connection is made, so they do not reach the change handler. The same handler serves all
    // five number fields.
    const auto edit = [&](const char *caption, double max, double step, double value, const char *unit, int row) {
        auto *e = new TFloatEdit(this);
        e->WriteMin(0);
        e->WriteMax(max);
        e->SetIncrement(step);
        e->WriteValue(value);
        layout->addWidget(new QLabel(TranslateText(QString::fromUtf8(caption)), this), row, 0);
        layout->addWidget(e, row, 1);
        layout->addWidget(new QLabel(QString::fromUtf8(unit), this), row, 2);
        connect(e, &TFloatEdit::OnChange, this, [this] { TransparenceEditChange(); });
        return e;
    };
    TransparenceEdit = edit("Прозрачность:", 100, 0.1, 0, "%", 0);
    MirrorEdit = edit("Зеркальность:", 100, 0.1, 0, "%", 1);
    IOR_base = edit("Преломление:", 180, 1, 1, "o", 2);
    GlossinessEdit = edit("Глянец:", 999, 0.1, 1, "0-999", 3);
    SpecularLevelEdit = edit("Амплитуда:", 999, 0.1, 1, "0-999", 4);
    // The pressed shape is captured by the lambda, so one handler can serve all four and still
    // know which colour to change.
    const auto shape = [&](const char *caption, QRgb colour, int row) {
        auto *s = new TColourShape(this);
        s->SetColour(colour);
        layout->addWidget(new QLabel(TranslateText(QString::fromUtf8(caption)), this), row, 3);
        layout->addWidget(s, row, 4);
        connect(s, &TColourShape::Pressed, this, [this, s] { ColourShapePressed(s); });
        return s;
    };
    EmissionEdit = shape("Испускание:", qRgb(0, 0, 0), 0);
    ReflectionEdit = shape("Рассеянный:", qRgb(255, 255, 255), 1);
    AbsorptionEdit = shape("Впитывание:", qRgb(255, 255, 255), 2);
    SpecularEdit = shape("Отраженный:", qRgb(0, 0, 0), 3);
    IsPutTextureCheck = new QCheckBox(TranslateText(QStringLiteral("Текстура")), this);
    layout->addWidget(IsPutTextureCheck, 4, 3);
    connect(IsPutTextureCheck, &QCheckBox::clicked, this, [this] { IsPutTextureCheckClick(); });
    TextureImage = new QLabel(this);
    TextureImage->setFixedSize(64, 64);
    TextureImage->setScaledContents(true);
    TextureImage->setCursor(Qt::PointingHandCursor);
    TextureImage->installEventFilter(this);
    // Moves without a button reach the hint handler only with tracking on.
    TextureImage->setMouseTracking(true);
    layout->addWidget(TextureImage, 4, 4, 2, 1);
    ImagePreview = new QLabel(this);
    ImagePreview->setFixedSize(128, 128);
    layout->addWidget(ImagePreview, 0, 5, 6, 1);

    GroupBox3 = new QGroupBox(this);
    auto *tone = new QGridLayout(GroupBox3);
    // The edit covers -1 to 1 and the slider -1000 to 1000, so one slider step is 0.001;
    // Synchronise relies on this factor of 1000. The pointers come in by reference because the
    // members themselves are filled here.
    const auto pair = [&](const char *caption, int row, TFloatEdit *&e, QSlider *&s) {
        e = new TFloatEdit(GroupBox3);
        e->WriteMin(-1);
        e->WriteMax(1);
        e->SetIncrement(0.01);
        s = new QSlider(Qt::Horizontal, GroupBox3);
        s->setRange(-1000, 1000);
        tone->addWidget(new QLabel(TranslateText(QString::fromUtf8(caption)), GroupBox3), row, 0);
        tone->addWidget(e, row, 1);
        tone->addWidget(s, row, 2);
    };
    pair("Яркость:", 0, BrightnessEdit, BrightnessScroll);
    pair("Контраст:", 1, ContrastEdit, ContrastScroll);
    connect(BrightnessEdit, &TFloatEdit::OnChange, this, [this] { BrightnessEditChange(); });
    connect(ContrastEdit, &TFloatEdit::OnChange, this, [this] { ContrastEditChange(); });
    connect(BrightnessScroll, &QSlider::valueChanged, this, [this] { BrightnessScrollChange(); });
    connect(ContrastScroll, &QSlider::valueChanged, this, [this] { ContrastScrollChange(); });
    layout->addWidget(GroupBox3, 6, 0, 1, 6);
    GroupBox3->hide();

    Image1 = new QLabel(this);
    Image2 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2->setObjectName(QStringLiteral("Image2"));
    Image1->setPixmap(QPixmap::fromImage(PreviewFloorPicture()));
    Image2->setPixmap(QPixmap::fromImage(PreviewBackdropPicture()));
    Image1->hide();
    Image2->hide();
    // Default hook. The dialog object is reused between calls, so the shape's present colour is
    // set each time before it opens.
    ChooseColour = [this](QRgb colour) -> std::optional<QRgb> {
        QColorDialog *dialog = ChangeColor();
        dialog->setCurrentColor(QColor(colour));
        if (dialog->exec() != QDialog::Accepted) return std::nullopt;
        const QColor c = dialog->selectedColor();
        return c.isValid() ? std::optional<QRgb>(c.rgb()) : std::nullopt;
    };
    ChooseTextureFile = [this](const QString &folder) {
        QFileDialog *dialog = OpenPicture();
        dialog->setDirectory(folder);
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return QString();
        return dialog->selectedFiles().first();
    };
    // The leading :: picks the free function; the bare name would find this member instead.
    ShowMessage = [this](const QString &text) {
        ::ShowMessage(this, QMessageBox::Information, TranslateText(QStringLiteral("Предупреждение")), text);
    };
    // Comes last because it writes to nearly every control made above. FReady is still false, so a
    // change signal from these writes is ignored.
    ClearView();
}

QColorDialog *TDBMaterialPreviewFrame::ChangeColor()
{
    // Made once and then reused; the frame is its parent and deletes it.
    if (!FChangeColor) {
        FChangeColor = new QColorDialog(this);
        FChangeColor->setObjectName(QStringLiteral("ChangeColor"));
    }
    return FChangeColor;
}

QFileDialog *TDBMaterialPreviewFrame::OpenPicture()
{
    if (!FOpenPicture) {
        FOpenPicture = new QFileDialog(this);
        FOpenPicture->setObjectName(QStringLiteral("OpenPicture"));
        FOpenPicture->setFileMode(QFileDialog::ExistingFile);
        FOpenPicture->setNameFilters({QStringLiteral("All( *.bmp;*.jpg ) (*.bmp *.jpg)"), QStringLiteral("Bitmaps (*.bmp)"),
                                      QStringLiteral("Jpeg(*.jpg) (*.jpg)")});
    }
    return FOpenPicture;
}

// Watches the texture label, which has no click signal of its own. A press of any mouse button
// counts as a click, and the event still goes on to the base class.
bool TDBMaterialPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TextureImage && event->type() == QEvent::MouseButtonPress) TextureImageClick();
    if (watched == TextureImage && event->type() == QEvent::MouseMove) TextureImageMouseMove();
    return QFrame::eventFilter(watched, event);
}

void TDBMaterialPreviewFrame::TextureImageMouseMove()
{
    if (!IsPutTextureCheck->isChecked()) TextureImage->setToolTip(QString());
}

// When a row is found the controls keep their old contents until ShowMaterial is called. A missing
// table is treated like a name that was not found. Only the group flag is cleared here; enabling
// the texture controls again is the work of SetGroupMode.
void TDBMaterialPreviewFrame::SetMaterialName(const QString &name)
{
    FRow = nullptr;
    if (name.isEmpty()) return;
    FGroupMode = false;
    if (FTable)
        for (TDBRowMaterial *row : FTable->Rows)
            if (row->GetName() == name) {
                FRow = row;
                return;
            }
    ClearView();
}

// Resets only what is seen. FRow, FTexturePath and FPreview keep their values, which is why
// ShowMaterial can call this and then go on reading the row.
void TDBMaterialPreviewFrame::ClearView()
{
    IsPutTextureCheck->setChecked(false);
    for (TFloatEdit *e : {TransparenceEdit, MirrorEdit, IOR_base, GlossinessEdit, SpecularLevelEdit}) e->WriteValue(0);
    for (TColourShape *s : {EmissionEdit, ReflectionEdit, AbsorptionEdit, SpecularEdit}) s->SetColour(qRgb(255, 255, 255));
    QPixmap white(128, 128);
    white.fill(Qt::white);
    ImagePreview->setPixmap(white);
    TextureImage->setPixmap(white);
}

void TDBMaterialPreviewFrame::ResetMaterial()
{
    ClearView();
    FRow = nullptr;
}

// The texture belongs to a single row, so its check box and picture are disabled in group mode.
// The numbers and colours stay editable, but their handlers then neither notify nor redraw.
void TDBMaterialPreviewFrame::SetGroupMode(bool on)
{
    IsPutTextureCheck->setEnabled(!on);
    TextureImage->setEnabled(!on);
    FGroupMode = on;
}

// Needs a row. The index answers "-1" for an unknown name; in that case, or when the file does not
// decode, the label keeps the white picture ClearView gave it.
void TDBMaterialPreviewFrame::ShowTexturePicture()
{
    const QString path = TextureIndex().FindTexturePath(FRow->TextureFile);
    const QImage picture = path == QLatin1String("-1") ? QImage() : QImage(path);
    if (!picture.isNull()) TextureImage->setPixmap(QPixmap::fromImage(picture));
}

void TDBMaterialPreviewFrame::ShowMaterial()
{
    if (!FRow) return;
    // Writing the controls can raise their change signals. With FReady off these stop in the
    // handlers; otherwise a half-filled panel could be stored back over the row.
    FReady = false;
    ClearView();
    // Transparency and mirroring are fractions in the row and percentages in the panel: 0.25 shows
    // as 25. StoreMaterial divides by 100 again. The other three numbers are not scaled.
    TransparenceEdit->WriteValue(FRow->Transparence * 100);
    MirrorEdit->WriteValue(FRow->Mirrored * 100);
    IOR_base->WriteValue(FRow->IorBase);
    GlossinessEdit->WriteValue(FRow->Glossiness);
    SpecularLevelEdit->WriteValue(FRow->SpecLevel);
    EmissionEdit->SetColour(ShapeColour(FRow->Emissive));
    ReflectionEdit->SetColour(ShapeColour(FRow->Diffuse));
    AbsorptionEdit->SetColour(ShapeColour(FRow->Absorption));
    SpecularEdit->SetColour(ShapeColour(FRow->Specular));
    IsPutTextureCheck->setChecked(FRow->IsTexture);
    // A texture missing from the index shows no picture, but the values show and stay editable.
    if (FRow->IsTexture) ShowTexturePicture();
    FReady = true;
    DrawPreview();
}

// Finds the file behind the row's texture name and offers its path as the hint; the picture itself
// is set elsewhere. The whole folder tree is walked and names are compared without regard to case.
// The loop does not stop at a match, so of several files with the same name the last one visited
// is taken.
void TDBMaterialPreviewFrame::ShowTexture()
{
    if (!FRow) {
        TextureImage->setToolTip(QString());
        return;
    }
    FTexturePath.clear();
    const QString wanted = FRow->TextureFile.toUpper();
    if (!wanted.isEmpty()) {
        QDirIterator it(TTextureIndex::TextureFolder(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).fileName().toUpper() == wanted) FTexturePath = path;
        }
    }
    TextureImage->setToolTip(FTexturePath);
}

// Snapshot of the controls, not of the row, so the preview includes edits that are not stored yet.
// The texture path is filled in only when the box is checked, a row is set and the index knows its
// file.
TPreviewControls TDBMaterialPreviewFrame::Controls() const
{
    TPreviewControls c;
    c.TransparencePercent = float(TransparenceEdit->Value());
    c.MirrorPercent = float(MirrorEdit->Value());
    c.Ior = float(IOR_base->Value());
    c.Glossiness = float(GlossinessEdit->Value());
    c.SpecLevel = float(SpecularLevelEdit->Value());
    c.Emission = EmissionEdit->Colour();
    c.Diffuse = ReflectionEdit->Colour();
    c.Absorption = AbsorptionEdit->Colour();
    c.Specular = SpecularEdit->Colour();
    if (IsPutTextureCheck->isChecked() && FRow) {
        const QString path = TextureIndex().FindTexturePath(FRow->TextureFile);
        if (path != QLatin1String("-1")) c.TexturePath = path;
    }
    return c;
}

void TDBMaterialPreviewFrame::DrawPreview()
{
    FPreview = RenderMaterialPreview(Controls());
    ImagePreview->setPixmap(QPixmap::fromImage(FPreview));
}

// The reverse of ShowMaterial, so the scaling and the pairing of controls with row members must be
// kept the same in both.
void TDBMaterialPreviewFrame::StoreMaterial()
{
    if (!FRow) return;
    FRow->SetTransparence(float(TransparenceEdit->Value() / 100));
    FRow->SetMirrored(float(MirrorEdit->Value() / 100));
    FRow->SetIorBase(float(IOR_base->Value()));
    FRow->SetGlossiness(float(GlossinessEdit->Value()));
    FRow->SetSpecLevel(float(SpecularLevelEdit->Value()));
    // Takes the three setters of one colour as member pointers and scales each channel from 0-255
    // to 0-1: a red of 51 is stored as 0.2.
    const auto store = [](QRgb c, void (TDBRowMaterial::*r)(float), void (TDBRowMaterial::*g)(float),
                          void (TDBRowMaterial::*b)(float), TDBRowMaterial *row) {
        (row->*r)(float(qRed(c)) / 255);
        (row->*g)(float(qGreen(c)) / 255);
        (row->*b)(float(qBlue(c)) / 255);
    };
    store(EmissionEdit->Colour(), &TDBRowMaterial::SetEmissiveR, &TDBRowMaterial::SetEmissiveG, &TDBRowMaterial::SetEmissiveB, FRow);
    store(ReflectionEdit->Colour(), &TDBRowMaterial::SetDiffuseR, &TDBRowMaterial::SetDiffuseG, &TDBRowMaterial::SetDiffuseB, FRow);
    store(AbsorptionEdit->Colour(), &TDBRowMaterial::SetAbsorptionR, &TDBRowMaterial::SetAbsorptionG, &TDBRowMaterial::SetAbsorptionB, FRow);
    store(SpecularEdit->Colour(), &TDBRowMaterial::SetSpecularR, &TDBRowMaterial::SetSpecularG, &TDBRowMaterial::SetSpecularB, FRow);
    FRow->SetIsTexture(IsPutTextureCheck->isChecked());
    // A texture missing from the index no longer keeps the values from being stored.
    if (FRow->IsModified) FRow->Post();
}

// The listener runs before the redraw. The preview is drawn from the controls, so it is current
// even when no listener is set.
void TDBMaterialPreviewFrame::Changed()
{
    if (OnMaterialChanged) OnMaterialChanged();
    DrawPreview();
}

void TDBMaterialPreviewFrame::TransparenceEditChange()
{
    if (FReady && !FGroupMode && FRow) Changed();
}

// In group mode the shape just takes the new colour, and whoever reads the shapes later picks it
// up. An empty answer from the hook leaves everything as it was.
void TDBMaterialPreviewFrame::ColourShapePressed(TColourShape *shape)
{
    if (!FReady || !(FGroupMode || FRow) || !ChooseColour) return;
    const std::optional<QRgb> colour = ChooseColour(shape->Colour());
    if (!colour) return;
    shape->SetColour(*colour);
    if (!FGroupMode) Changed();
}

// Connected to clicked, which Qt raises for the user's action but not for setChecked, so loading a
// row does not come here.
void TDBMaterialPreviewFrame::IsPutTextureCheckClick()
{
    if (!FReady || !(FGroupMode || FRow)) return;
    if (IsPutTextureCheck->isChecked()) TextureImage->setToolTip(FTexturePath);
    ShowTexture();
    if (!FGroupMode) Changed();
}

void TDBMaterialPreviewFrame::TextureImageClick()
{
    if (!FRow || !IsPutTextureCheck->isChecked() || !ChooseTextureFile) return;
    const QString folder = TTextureIndex::TextureFolder();
    const QString file = ChooseTextureFile(folder);
    if (file.isEmpty()) return;
    // The row keeps only the bare file name, and ShowTexture searches for it below this folder, so
    // a file from elsewhere could not be found again by that search.
    if (!IsInsideFolder(file, folder)) {
        if (ShowMessage) ShowMessage(TranslateText(QStringLiteral("Текстура должна находиться в папке 'Textures'")));
        return;
    }
    const QFileInfo info(file);
    // Read once, through the regular-file rule: a pipe or device is never read from.
    QFile picked;
    if (!Paths::OpenRegularFile(picked, file)) return;
    const QImage picture = QImage::fromData(picked.readAll());
    picked.close();
    FRow->SetTexture(info.fileName());
    TextureImage->setPixmap(QPixmap::fromImage(picture));
    // The name has to be in the index before Changed runs, because Controls asks the index for the
    // path when the preview is redrawn. An entry that already exists for this name is left alone.
    if (TextureIndex().FindTexturePath(info.fileName()) == QLatin1String("-1")) TextureIndex().SetTexturePath(info.absoluteFilePath(), info.fileName());
    if (IsPutTextureCheck->isChecked()) Changed();
    // A listener may already have posted the row during Changed; this covers the case where it is
    // still marked as modified.
    if (FRow->IsModified) FRow->Post();
}

// Keeps a field and its slider in step without an echo. Setting one raises the other's signal,
// which enters here again and returns at once because the flag of the first side is up. Without
// that, typing 0.1234 would set the slider to 123, and the slider would write 0.123 back over the
// typed value.
void TDBMaterialPreviewFrame::Synchronise(TFloatEdit *edit, QSlider *scroll, bool fromEdit)
{
    if (fromEdit) {
        if (FScrollWriting) return;
        FEditWriting = true;
        // Truncation goes towards zero, so 0.1234 gives 123 and -0.1234 gives -123.
        scroll->setValue(int(std::trunc(edit->Value() * 1000)));
    } else {
        if (FEditWriting) return;
        FScrollWriting = true;
        edit->WriteValue(scroll->value() * 0.001);
    }
    // Reached only by the outer call, so one change gives one notification. The flags drop
    // afterwards and so still hold while the listener runs.
    if (OnMaterialChanged) OnMaterialChanged();
    FEditWriting = FScrollWriting = false;
}

void TDBMaterialPreviewFrame::BrightnessEditChange() { Synchronise(BrightnessEdit, BrightnessScroll, true); }
void TDBMaterialPreviewFrame::BrightnessScrollChange() { Synchronise(BrightnessEdit, BrightnessScroll, false); }
void TDBMaterialPreviewFrame::ContrastEditChange() { Synchronise(ContrastEdit, ContrastScroll, true); }
void TDBMaterialPreviewFrame::ContrastScrollChange() { Synchronise(ContrastEdit, ContrastScroll, false); }

}
