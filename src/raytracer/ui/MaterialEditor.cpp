/*
 * Edits one material in a dialog and shows it on a small rendered preview. The frame's controls
 * are the working copy: each user change runs ApplyControls, which copies them into the material
 * that PreviewMaterial() hands out by reference, then UpdatePreview, which renders that material
 * on a plane or a sphere. The form around the frame holds the caller's values: LoadMaterial moves
 * its fields into the controls, and OkButtonClick moves the controls back into the fields. The
 * caller therefore fills the fields before LoadMaterial and reads them after Ok. UpdatesEnabled
 * stops rendering while controls are filled in bulk or a render is already running.
 */
#include "raytracer/ui/MaterialEditor.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "raytracer/MovieFile.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/RtMaterial.h"
#include "raytracer/RtPreview.h"
#include "startup/TextureIndex.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// A small coloured box that reports a mouse press and leaves the choice of a new colour to its
// owner.
TColourSwatch::TColourSwatch(QColor colour, QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFixedSize(40, 18);
    // Without this Qt would not paint the palette's Window colour that SetColour sets, and the box
    // would not show its colour.
    setAutoFillBackground(true);
    SetColour(colour);
}

// Emits nothing, so code that sets a swatch must apply the new value itself, as SwatchPressed and
// LoadMaterial do.
void TColourSwatch::SetColour(QColor colour)
{
    FColour = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void TColourSwatch::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    emit Pressed();
}

QColor SwatchColourOf(ColorRGB c)
{
    const auto byte = [](float v) { return std::clamp(int(v * 255), 0, 255); };
    return QColor(byte(c.r), byte(c.g), byte(c.b));
}

// Gives steps of 1/255, so a colour that has been through a swatch is quantised: 0.5 is kept as
// 127 and comes back as about 0.498.
ColorRGB ColourOfSwatch(const QColor &c)
{
    return {float(c.red()) / 255, float(c.green()) / 255, float(c.blue()) / 255};
}

namespace material_editor {
// Makes an edit whose range starts at 0; the object name lets the edit be found by name from
// outside the class.
TFloatEdit *Number(QWidget *parent, const char *name, double maximum, double step, double value)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->WriteMin(0);
    e->WriteMax(maximum);
    e->SetIncrement(step);
    e->WriteValue(value);
    return e;
}

// Stands in where there is no texture to show; its size equals the fixed size of TextureImage, so
// it is not scaled.
QImage WhiteThumbnail()
{
    QImage white(73, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}
}

// Builds the controls with their starting values first and connects them last, so that filling
// them here triggers no handler. The closing ApplyControls and UpdatePreview then do the work
// once, and they read nearly every control, so they must stay after all of them are created.
TMaterialPreviewFrame::TMaterialPreviewFrame(QWidget *parent) : QFrame(parent)
{
    using namespace material_editor;
    setObjectName(QStringLiteral("MaterialPreviewFrame"));
    // Replaceable lookup from a bare texture file name to its path; the code below treats an
    // answer of "-1" as no file.
    TexturePath = [](const QString &name) { return TextureIndex().FindTexturePath(name); };
    LandImg = PreviewLandPicture();
    SkyImg = PreviewSkyPicture();
    auto *layout = new QVBoxLayout(this);
    ImagePreview = new QLabel(this);
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    ImagePreview->setFixedSize(128, 128);
    layout->addWidget(ImagePreview, 0, Qt::AlignHCenter);
    // Never shown: it stores the bare name of the chosen texture, and ApplyControls and
    // OkButtonClick read the name from here. FileTextureName is the visible copy.
    TextureFileName = new QLineEdit(this);
    TextureFileName->setObjectName(QStringLiteral("TextureFileName"));
    TextureFileName->hide();

    auto *top = new QFormLayout;
    // Despite its name this swatch holds the diffuse colour; the specular one is SpecularEdit.
    ReflectionEdit = new TColourSwatch(Qt::white, this);
    ReflectionEdit->setObjectName(QStringLiteral("ReflectionEdit"));
    top->addRow(TranslateText(QStringLiteral("Рассеянный:")), ReflectionEdit);
    auto *views = new QHBoxLayout;
    PlaneBtn = new QToolButton(this);
    PlaneBtn->setObjectName(QStringLiteral("PlaneBtn"));
    PlaneBtn->setText(QStringLiteral("P"));
    SphereBtn = new QToolButton(this);
    SphereBtn->setObjectName(QStringLiteral("SphereBtn"));
    SphereBtn->setText(QStringLiteral("S"));
    for (QToolButton *b : {PlaneBtn, SphereBtn}) {
        b->setCheckable(true);
        // Auto-exclusive buttons with the same parent switch each other off, so checking one is
        // enough to uncheck the other.
        b->setAutoExclusive(true);
        views->addWidget(b);
    }
    PlaneBtn->setChecked(true);
    IsPutTextureCheck = new QCheckBox(TranslateText(QStringLiteral("Текстура")), this);
    IsPutTextureCheck->setObjectName(QStringLiteral("IsPutTextureCheck"));
    views->addWidget(IsPutTextureCheck);
    top->addRow(views);
    TextureImage = new QLabel(this);
    TextureImage->setObjectName(QStringLiteral("TextureImage"));
    TextureImage->setFixedSize(73, 64);
    TextureImage->setScaledContents(true);
    TextureImage->setCursor(Qt::PointingHandCursor);
    TextureImage->setPixmap(QPixmap::fromImage(WhiteThumbnail()));
    // A QLabel has no click signal, so presses on the thumbnail are caught in eventFilter.
    TextureImage->installEventFilter(this);
    FileTextureName = new QLabel(QStringLiteral("FileTexture"), this);
    FileTextureName->setObjectName(QStringLiteral("FileTextureName"));
    top->addRow(TextureImage, FileTextureName);
    layout->addLayout(top);

    ScrollParams = new QGroupBox(QStringLiteral("[+]"), this);
    ScrollParams->setObjectName(QStringLiteral("ScrollParams"));
    auto *params = new QFormLayout(ScrollParams);
    TransparenceEdit = Number(ScrollParams, "TransparenceEdit", 1, 0.001, 0);
    MirrorEdit = Number(ScrollParams, "MirrorEdit", 1, 0.001, 0);
    IOR_base = Number(ScrollParams, "IOR_base", 100, 0.01, 1.2);
    GlossinessEdit = Number(ScrollParams, "GlossinessEdit", 1000, 1, 1);
    SpecularLevelEdit = Number(ScrollParams, "SpecularLevelEdit", 1000, 0.1, 1);
    params->addRow(TranslateText(QStringLiteral("Прозрачность:")), TransparenceEdit);
    params->addRow(TranslateText(QStringLiteral("Зеркальность:")), MirrorEdit);
    params->addRow(TranslateText(QStringLiteral("Преломление:")), IOR_base);
    params->addRow(TranslateText(QStringLiteral("Глянец:")), GlossinessEdit);
    params->addRow(TranslateText(QStringLiteral("Амплитуда:")), SpecularLevelEdit);
    // White means no absorption, because ApplyControls inverts this colour.
    AbsorptionEdit = new TColourSwatch(Qt::white, ScrollParams);
    AbsorptionEdit->setObjectName(QStringLiteral("AbsorptionEdit"));
    SpecularEdit = new TColourSwatch(Qt::black, ScrollParams);
    SpecularEdit->setObjectName(QStringLiteral("SpecularEdit"));
    EmissionEdit = new TColourSwatch(Qt::black, ScrollParams);
    EmissionEdit->setObjectName(QStringLiteral("EmissionEdit"));
    params->addRow(TranslateText(QStringLiteral("Впитывание:")), AbsorptionEdit);
    params->addRow(TranslateText(QStringLiteral("Отраженный:")), SpecularEdit);
    params->addRow(TranslateText(QStringLiteral("Испускание:")), EmissionEdit);
    for (TColourSwatch *s : {AbsorptionEdit, SpecularEdit, EmissionEdit})
        s->setCursor(Qt::PointingHandCursor);
    layout->addWidget(ScrollParams);
    ScrollParams->installEventFilter(this);

    for (TFloatEdit *e : {TransparenceEdit, MirrorEdit, IOR_base, GlossinessEdit, SpecularLevelEdit})
        connect(e, &TFloatEdit::OnChange, this, &TMaterialPreviewFrame::GlossinessEditChange);
    // clicked, unlike toggled, comes only from the user, so LoadMaterial can call setChecked
    // without starting an update.
    connect(IsPutTextureCheck, &QCheckBox::clicked, this, &TMaterialPreviewFrame::IsPutTextureCheckClick);
    connect(ReflectionEdit, &TColourSwatch::Pressed, this, &TMaterialPreviewFrame::ReflectionEditMouseDown);
    connect(AbsorptionEdit, &TColourSwatch::Pressed, this, &TMaterialPreviewFrame::AbsorptionEditMouseDown);
    connect(SpecularEdit, &TColourSwatch::Pressed, this, &TMaterialPreviewFrame::SpecularEditMouseDown);
    connect(EmissionEdit, &TColourSwatch::Pressed, this, &TMaterialPreviewFrame::EmissionEditMouseDown);
    connect(PlaneBtn, &QToolButton::clicked, this, &TMaterialPreviewFrame::PlaneBtnClick);
    // Both view buttons share one handler, which works out the mode from PlaneBtn's checked state.
    connect(SphereBtn, &QToolButton::clicked, this, &TMaterialPreviewFrame::PlaneBtnClick);

    PreviewMaterial().picture.reset();
    ApplyControls();
    UpdatePreview();
}

// Handles presses on the two watched widgets that have no click handler of their own here;
// returning true keeps the press from going further.
bool TMaterialPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TextureImage && event->type() == QEvent::MouseButtonPress) {
        TextureButtonClick();
        return true;
    }
    // Only the top 20 pixels of the group, where its title is, fold it; presses lower down pass
    // through.
    if (watched == ScrollParams && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->position().y() < 20) {
        ScrollParamsClick();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Folds or unfolds the parameter group and changes the parent's height by the same amount, so the
// rest of the layout keeps its size. The title is the state: "[+]" means the group is open now and
// this press closes it.
void TMaterialPreviewFrame::ScrollParamsClick()
{
    QWidget *owner = parentWidget();
    if (ScrollParams->title() == QLatin1String("[+]")) {
        ScrollParams->setTitle(QStringLiteral("[-]"));
        // Must be taken before the height is fixed at 15, since unfolding restores this value. A
        // group 200 high shrinks the parent by 185, and unfolding adds the 185 back.
        ParamsHeight = ScrollParams->height();
        // Direct children are enough: widgets deeper inside vanish with their parents and keep
        // their own visibility for the way back.
        for (QWidget *w : ScrollParams->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            w->hide();
        ScrollParams->setFixedHeight(15);
        if (owner)
            owner->resize(owner->width(), owner->height() - (ParamsHeight - 15));
    } else {
        ScrollParams->setTitle(QStringLiteral("[+]"));
        ScrollParams->setFixedHeight(ParamsHeight);
        for (QWidget *w : ScrollParams->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            w->show();
        if (owner)
            owner->resize(owner->width(), owner->height() + (ParamsHeight - 15));
    }
}

// The common path for any changed control, not only the glossiness: the material first, then the
// picture, because the render reads the material.
void TMaterialPreviewFrame::GlossinessEditChange()
{
    ApplyControls();
    UpdatePreview();
}

void TMaterialPreviewFrame::IsPutTextureCheckClick() { GlossinessEditChange(); }
void TMaterialPreviewFrame::ReflectionEditMouseDown() { SwatchPressed(ReflectionEdit); }
void TMaterialPreviewFrame::AbsorptionEditMouseDown() { SwatchPressed(AbsorptionEdit); }
void TMaterialPreviewFrame::SpecularEditMouseDown() { SwatchPressed(SpecularEdit); }
void TMaterialPreviewFrame::EmissionEditMouseDown() { SwatchPressed(EmissionEdit); }

void TMaterialPreviewFrame::PlaneBtnClick()
{
    // The exclusive group has already switched the buttons when clicked arrives, so PlaneBtn tells
    // the new mode whichever button was pressed.
    FSphereMode = !PlaneBtn->isChecked();
    UpdatePreview();
}

// Sets the mode and renders by itself, because setChecked emits no clicked signal and
// PlaneBtnClick is therefore not called.
void TMaterialPreviewFrame::SetSphereMode(bool sphere)
{
    FSphereMode = sphere;
    (sphere ? SphereBtn : PlaneBtn)->setChecked(true);
    UpdatePreview();
}

// Copies the controls into the preview material without rendering. It ignores UpdatesEnabled, so
// it works while UpdatePreview is blocked. Textures are loaded again on each call, even when only
// a number has changed.
void TMaterialPreviewFrame::ApplyControls()
{
    Material &m = PreviewMaterial();
    m.ior_base = float(IOR_base->Value());
    m.glossiness = float(GlossinessEdit->Value());
    const QString name = TextureFileName->text();
    // The name is shown even while the texture is unticked; only the material goes without it.
    FileTextureName->setText(name);
    // Dropped first, so that a clip, an unticked box or an empty name cannot leave the previous
    // picture in the material.
    m.picture.reset();
    if (!name.isEmpty() && IsPutTextureCheck->isChecked()) {
        const QString path = TexturePath ? TexturePath(name) : QString();
        // A clip and a still picture are kept in different members, and isClip tells them apart,
        // so each branch sets it.
        if (IsAviFileName(name)) {
            m.isClip = true;
            // A clip that was not found is loaded with an empty path rather than with the text
            // "-1".
            m.clip.Load(path == QLatin1String("-1") ? QString() : path);
        } else {
            m.isClip = false;
            m.picture = LoadTexturePixels(path);
        }
    } else {
        m.isClip = false;
    }
    m.diffuse = ColourOfSwatch(ReflectionEdit->Colour());
    const ColorRGB a = ColourOfSwatch(AbsorptionEdit->Colour());
    // The swatch shows the light that remains, the material stores what is taken away: pure red
    // (1, 0, 0) becomes an absorption of {0, 1, 1}.
    m.absorption = {1 - a.r, 1 - a.g, 1 - a.b};
    m.specular = ColourOfSwatch(SpecularEdit->Colour());
    m.emissive = ColourOfSwatch(EmissionEdit->Colour());
    m.spec_level = float(SpecularLevelEdit->Value());
    m.transparence[0] = float(TransparenceEdit->Value());
    // Only the first element comes from the edit; the other two are reset each time, so values
    // left by an earlier use do not stay.
    m.transparence[1] = m.transparence[2] = -1;
    m.mirrored = float(MirrorEdit->Value());
}

// Renders the preview material as it stands, so ApplyControls must have run after the last change.
// UpdatesEnabled also works as a lock: a call made during a render returns at once.
void TMaterialPreviewFrame::UpdatePreview()
{
    TRenderContext &s = RenderSettings();
    // Comes before the early return, so the fog goes off in the shared render settings even when
    // no picture is made; this method does not switch it back on.
    s.FogEnabled = false;
    if (!UpdatesEnabled)
        return;
    UpdatesEnabled = false;
    // The number edits are locked during the render, so their values cannot be changed by the user
    // halfway through.
    for (TFloatEdit *e : {GlossinessEdit, SpecularLevelEdit, TransparenceEdit, MirrorEdit, IOR_base})
        e->setEnabled(false);
    // Only the shadow settings and the wavelengths follow the render settings; the rest keep the
    // defaults of TKernelSettings.
    TKernelSettings k;
    k.CastShadows = s.CastShadows;
    k.SmoothShadows = s.SmoothShadows;
    k.Wavelengths = s.Wavelengths;
    FPicture = RenderPreview(PreviewMaterial(), FSphereMode, LandImg, SkyImg, k);
    // In sphere mode the last plane picture is kept, so the form can return one on Ok whichever
    // view is showing.
    if (!FSphereMode)
        PlanePicture = FPicture;
    ImagePreview->setPixmap(QPixmap::fromImage(FPicture));
    for (TFloatEdit *e : {GlossinessEdit, SpecularLevelEdit, TransparenceEdit, MirrorEdit, IOR_base})
        e->setEnabled(true);
    UpdatesEnabled = true;
}

// Asks for a colour and applies it. ChooseColour, when set, replaces the dialog; a cancelled or
// invalid choice leaves the swatch and the material untouched.
void TMaterialPreviewFrame::SwatchPressed(TColourSwatch *swatch)
{
    std::optional<QColor> chosen;
    if (ChooseColour) {
        chosen = ChooseColour(swatch->Colour());
    } else {
        // Created at first use and owned by the frame, then reused for all four swatches, which is
        // why the current colour is set before each showing.
        if (!ColorDialog1) {
            ColorDialog1 = new QColorDialog(this);
            ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
        }
        ColorDialog1->setCurrentColor(swatch->Colour());
        if (ColorDialog1->exec() == QDialog::Accepted && ColorDialog1->selectedColor().isValid())
            chosen = ColorDialog1->selectedColor();
    }
    if (!chosen)
        return;
    swatch->SetColour(*chosen);
    GlossinessEditChange();
}

// Changes the thumbnail only, not the material. An empty path, "-1" or a file that gives no
// picture shows white, so the previous texture's image never lingers.
void TMaterialPreviewFrame::ShowTextureThumbnail(const QString &path)
{
    QImage picture;
    if (!path.isEmpty() && path != QLatin1String("-1")) {
        if (IsAviFileName(path)) {
            CMovieFile clip;
            clip.Load(path);
            // A clip is represented by its first frame.
            picture = clip.GetFrame(0);
        } else {
            picture = QImage(path);
        }
    }
    TextureImage->setPixmap(QPixmap::fromImage(picture.isNull() ? material_editor::WhiteThumbnail() : picture));
}

// Takes a new texture from ChooseTexture when set, otherwise from a file dialog; an empty path
// means cancelled and changes nothing. The texture box is not ticked here, so the material takes
// the texture only if it was ticked already.
void TMaterialPreviewFrame::TextureButtonClick()
{
    QString path;
    if (ChooseTexture) {
        path = ChooseTexture();
    } else {
        if (!OpenPictureDialog1) {
            OpenPictureDialog1 = new QFileDialog(this, QString(), Paths::Join(QStringLiteral("\\Textures")),
                                                 TranslateText(QStringLiteral("Изображения (*.bmp *.jpg *.jpeg *.gif *.png *.avi)")));
            OpenPictureDialog1->setObjectName(QStringLiteral("OpenPictureDialog1"));
            OpenPictureDialog1->setFileMode(QFileDialog::ExistingFile);
        }
        if (OpenPictureDialog1->exec() == QDialog::Accepted && !OpenPictureDialog1->selectedFiles().isEmpty())
            path = OpenPictureDialog1->selectedFiles().front();
    }
    if (path.isEmpty())
        return;
    // Only the file name is kept, whichever slash the path uses: "D:/Textures\wood.bmp" gives
    // "wood.bmp". ApplyControls finds the file again through TexturePath, while the thumbnail uses
    // the full path.
    const QString name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    TextureFileName->setText(name);
    FileTextureName->setText(name);
    ShowTextureThumbnail(path);
    ApplyControls();
    UpdatePreview();
}

// Wraps the frame with Ok and Cancel. Creating the frame already renders a preview of its default
// values, before LoadMaterial brings in the caller's.
TMaterialPreview::TMaterialPreview(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("MaterialPreview"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(TranslateText(QStringLiteral("Название:")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();
    MaterialPreviewFrame1 = new TMaterialPreviewFrame(this);
    layout->addWidget(MaterialPreviewFrame1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(36);
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    NameEdit = new QLineEdit(Panel1);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->hide();
    OkButton = new QPushButton(QStringLiteral("Ok"), Panel1);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(TranslateText(QStringLiteral("Отмена")), Panel1);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    panel->addStretch();
    panel->addWidget(OkButton);
    panel->addWidget(CancelButton);
    layout->addWidget(Panel1);
    connect(OkButton, &QPushButton::clicked, this, &TMaterialPreview::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TMaterialPreview::CancelButtonClick);
    resize(169, 535);
    FinishCreate();
}

// The fields are written only by OkButtonClick, so after a cancel they still hold what the caller
// put there.
void TMaterialPreview::CancelButtonClick() { reject(); }

// Fills the controls from the fields and shows the stored preview instead of rendering a new one.
void TMaterialPreview::LoadMaterial()
{
    TMaterialPreviewFrame &f = *MaterialPreviewFrame1;
    // Holds back rendering while the controls are a mix of old and new values.
    f.UpdatesEnabled = false;
    f.GlossinessEdit->WriteValue(Glossiness);
    f.SpecularLevelEdit->WriteValue(SpecLevel);
    f.IsPutTextureCheck->setChecked(IsTexture);
    f.TextureFileName->setText(TextureFile);
    // With no name or no lookup function, the empty path makes the thumbnail white.
    f.ShowTextureThumbnail(TextureFile.isEmpty() || !f.TexturePath ? QString() : f.TexturePath(TextureFile));
    f.AbsorptionEdit->SetColour(SwatchColourOf(Absorption));
    f.ReflectionEdit->SetColour(SwatchColourOf(Diffuse));
    f.SpecularEdit->SetColour(SwatchColourOf(Specular));
    f.EmissionEdit->SetColour(SwatchColourOf(Emissive));
    f.TransparenceEdit->WriteValue(Transparence);
    f.MirrorEdit->WriteValue(Mirrored);
    f.IOR_base->WriteValue(IorBase);
    f.UpdatesEnabled = true;
    // Runs once all controls are set, so the preview material matches the loaded one before the
    // user's first edit.
    f.ApplyControls();
    // With no stored preview, the picture already in the label stays until the next update.
    if (!Preview.isNull())
        f.ImagePreview->setPixmap(QPixmap::fromImage(Preview));
    // Carried over because the frame renews its plane picture only in plane mode; after
    // sphere-only editing, Ok then returns this material's own plane picture.
    if (!LastPlanePicture.isNull())
        f.PlanePicture = LastPlanePicture;
}

// Copies the controls back into the fields, the reverse of LoadMaterial, so a parameter added to
// one must be added to the other.
void TMaterialPreview::OkButtonClick()
{
    TMaterialPreviewFrame &f = *MaterialPreviewFrame1;
    // Taken from the label, not rendered: if nothing was changed, this is the preview that
    // LoadMaterial put there.
    Preview = f.ImagePreview->pixmap().toImage();
    Glossiness = float(f.GlossinessEdit->Value());
    SpecLevel = float(f.SpecularLevelEdit->Value());
    IsTexture = f.IsPutTextureCheck->isChecked();
    TextureFile = f.TextureFileName->text();
    Absorption = ColourOfSwatch(f.AbsorptionEdit->Colour());
    Diffuse = ColourOfSwatch(f.ReflectionEdit->Colour());
    Specular = ColourOfSwatch(f.SpecularEdit->Colour());
    Emissive = ColourOfSwatch(f.EmissionEdit->Colour());
    Transparence = float(f.TransparenceEdit->Value());
    Mirrored = float(f.MirrorEdit->Value());
    IorBase = float(f.IOR_base->Value());
    LastPlanePicture = f.PlanePicture;
    // A dialog shown without waiting stays open: Ok then only updates the fields.
    if (isModal())
        accept();
    else
        setResult(QDialog::Accepted);
}
