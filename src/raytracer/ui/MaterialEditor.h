#pragma once
// The render-material editor: the preview frame (a 128 x 128 traced picture of the material as a
// flat square "P" or a ball on the ground "S", re-rendered at every change) and the dialog around
// it that hands the values in and out.
#include "raytracer/RtTypes.h"
#include "startup/ui/NkForm.h"

#include <QFrame>
#include <QImage>
#include <functional>
#include <optional>

class QColorDialog;
class QFileDialog;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFloatEdit;

// A colour box that reports presses.
class TColourSwatch : public QFrame {
    Q_OBJECT
public:
    explicit TColourSwatch(QColor colour, QWidget *parent = nullptr);
    QColor Colour() const { return FColour; }
    void SetColour(QColor colour);
signals:
    void Pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor FColour;
};

class TMaterialPreviewFrame : public QFrame {
    Q_OBJECT
public:
    explicit TMaterialPreviewFrame(QWidget *parent = nullptr);

    // Every control into the shared preview material (its picture or clip loaded).
    void ApplyControls();
    // Renders the current view and shows it; nothing while updates are off.
    void UpdatePreview();
    void SetSphereMode(bool sphere);
    bool SphereMode() const { return FSphereMode; }
    bool UpdatesEnabled = true;
    QImage PlanePicture;
    const QImage &Picture() const { return FPicture; }

    // Colour and picture choices (tests answer them); none: the dialogs.
    std::function<std::optional<QColor>(const QColor &)> ChooseColour;
    // The swatches' colour dialog and the texture's picture dialog, made at their first use.
    QColorDialog *ColorDialog1 = nullptr;
    QFileDialog *OpenPictureDialog1 = nullptr;
    std::function<QString()> ChooseTexture;
    // A texture file's full path by its bare name ("-1" or empty: none).
    std::function<QString(const QString &)> TexturePath;

    QLabel *ImagePreview = nullptr, *TextureImage = nullptr, *FileTextureName = nullptr;
    QLineEdit *TextureFileName = nullptr;
    TColourSwatch *ReflectionEdit = nullptr, *AbsorptionEdit = nullptr, *SpecularEdit = nullptr, *EmissionEdit = nullptr;
    QToolButton *PlaneBtn = nullptr, *SphereBtn = nullptr;
    QCheckBox *IsPutTextureCheck = nullptr;
    QGroupBox *ScrollParams = nullptr;
    TFloatEdit *TransparenceEdit = nullptr, *MirrorEdit = nullptr, *IOR_base = nullptr, *GlossinessEdit = nullptr,
               *SpecularLevelEdit = nullptr;

    // The thumbnail of a texture or clip file (white when it does not load).
    void ShowTextureThumbnail(const QString &path);
    void TextureButtonClick();
    // The number edits' and the texture box's changes: the controls into the material, then a
    // new picture.
    void GlossinessEditChange();
    void IsPutTextureCheckClick();
    // A press on a colour swatch asks for its colour.
    void ReflectionEditMouseDown();
    void AbsorptionEditMouseDown();
    void SpecularEditMouseDown();
    void EmissionEditMouseDown();
    // Both view buttons: the ball while "S" is down, else the square.
    void PlaneBtnClick();
    // The ground's and the sky's pictures.
    QImage LandImg, SkyImg;
    // The parameters' height while they are folded.
    int ParamsHeight = 0;
    // "[+]" folds the parameters to a 15-pixel strip, shrinking the parent by what they took;
    // "[-]" unfolds them.
    void ScrollParamsClick();

protected:
    // A press on the thumbnail chooses a texture.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SwatchPressed(TColourSwatch *swatch);

    QImage FPicture;
    bool FSphereMode = false;
};

class TMaterialPreview : public TNkForm {
    Q_OBJECT
public:
    explicit TMaterialPreview(QWidget *parent = nullptr);

    bool IsNew = true;
    float Glossiness = 0, SpecLevel = 0, IorBase = 0, Transparence = 0, Mirrored = 0;
    bool IsTexture = false;
    QString TextureFile;
    ColorRGB Absorption, Diffuse, Specular, Emissive;
    QImage Preview;
    QLineEdit *NameEdit = nullptr;
    QLabel *Label1 = nullptr;  // "Название:", hidden
    TMaterialPreviewFrame *MaterialPreviewFrame1 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *OkButton = nullptr, *CancelButton = nullptr;
    // The plane view's picture at the last Ok, handed to the next LoadMaterial. The program makes
    // one dialog for its whole run, so it lives as long as the program.
    QImage LastPlanePicture;

    // The fields into the frame (no render).
    void LoadMaterial();
    // The frame into the fields and the preview picture; closes a modal dialog with Ok.
    void OkButtonClick();
    // Closes; the fields keep what the caller put there.
    void CancelButtonClick();
};

// 0..1 colour to a swatch colour: each channel trunc(c x 255).
QColor SwatchColourOf(ColorRGB c);
ColorRGB ColourOfSwatch(const QColor &c);
