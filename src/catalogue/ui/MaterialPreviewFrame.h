#pragma once
// The render-material panel of the plate, edge and decor editors: one row of the render
// materials with its numbers, four colour shapes, the texture and a 128 x 128 preview of a
// sphere of that material. Colour and file choices go through replaceable hooks (tests).
#include "catalogue/MaterialPreview.h"

#include <QFrame>
#include <functional>
#include <optional>

class QCheckBox;
class QColorDialog;
class QFileDialog;
class QLabel;
class QSlider;
class TFloatEdit;

namespace Catalogue {

class TDBRowMaterial;
class TDBTableMaterial;

// A colour shape: a box of one colour that reports presses.
class TColourShape : public QFrame {
    Q_OBJECT
public:
    explicit TColourShape(QWidget *parent = nullptr);
    QRgb Colour() const { return FColour; }
    void SetColour(QRgb colour);
signals:
    void Pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRgb FColour = 0xFFFFFFFF;
};

class TDBMaterialPreviewFrame : public QFrame {
    Q_OBJECT
public:
    explicit TDBMaterialPreviewFrame(QWidget *parent = nullptr);

    void SetTable(TDBTableMaterial *table) { FTable = table; }
    // Forgets the row; a non-empty name leaves group mode and takes the first row of exactly
    // that name (the controls reset when none has it).
    void SetMaterialName(const QString &name);
    TDBRowMaterial *Row() const { return FRow; }
    void ShowMaterial();
    void ShowTexture();
    void DrawPreview();
    // The controls into the row through its setters, then the row is stored.
    void StoreMaterial();
    void ClearView();
    void ResetMaterial();
    void SetGroupMode(bool on);
    bool GroupMode() const { return FGroupMode; }
    bool Ready() const { return FReady; }
    // Cleared while an editor writes a folder's values into the controls.
    void SetReady(bool on) { FReady = on; }
    QString TexturePath() const { return FTexturePath; }
    const QImage &Preview() const { return FPreview; }
    TPreviewControls Controls() const;

    std::function<void()> OnMaterialChanged;
    // Hooks: the colour dialog (nothing on cancel) and the picture chooser (empty on cancel).
    std::function<std::optional<QRgb>(QRgb)> ChooseColour;
    std::function<QString(const QString &folder)> ChooseTextureFile;
    // The message of a texture outside the texture folder.
    std::function<void(const QString &)> ShowMessage;

    TFloatEdit *TransparenceEdit, *MirrorEdit, *IOR_base, *GlossinessEdit, *SpecularLevelEdit;
    TColourShape *EmissionEdit, *ReflectionEdit, *AbsorptionEdit, *SpecularEdit;
    QCheckBox *IsPutTextureCheck;
    QLabel *TextureImage, *ImagePreview;
    TFloatEdit *BrightnessEdit, *ContrastEdit;
    QSlider *BrightnessScroll, *ContrastScroll;
    QWidget *GroupBox3;
    // The hooks' dialogs: the colour of a shape and the texture picture, made at their first
    // use (a file dialog costs the program's start more than the rest of the frame).
    QColorDialog *ChangeColor();
    QFileDialog *OpenPicture();
    // Hidden: the floor and backdrop pictures of the preview scene.
    QLabel *Image1, *Image2;

    // The handlers, also reached by tests.
    void TransparenceEditChange();
    void ColourShapePressed(TColourShape *shape);
    void IsPutTextureCheckClick();
    void TextureImageClick();
    // Moving over the picture while no texture is put: no hint.
    void TextureImageMouseMove();
    void BrightnessEditChange();
    void BrightnessScrollChange();
    void ContrastEditChange();
    void ContrastScrollChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Changed();
    void ShowTexturePicture();
    void Synchronise(TFloatEdit *edit, QSlider *scroll, bool fromEdit);

    TDBTableMaterial *FTable = nullptr;
    TDBRowMaterial *FRow = nullptr;
    bool FEditWriting = false, FScrollWriting = false;
    QString FTexturePath;
    bool FGroupMode = false;
    bool FReady = false;
    QImage FPreview;
    QColorDialog *FChangeColor = nullptr;
    QFileDialog *FOpenPicture = nullptr;
};

}
