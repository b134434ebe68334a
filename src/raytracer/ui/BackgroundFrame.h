#pragma once
// The render environment of the project in a frame: background colour or picture, and the fog.
// The views take the colour and the picture at once; the project file keeps the values in its
// AMBIENT chunk (TRenderEnvironment). The dialog "Окружение" (TBackPropForm) shows the frame.
#include "raytracer/RenderEnvironment.h"
#include "raytracer/ui/RenderServices.h"
#include "startup/ui/NkForm.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QColorDialog;
class QCheckBox;
class QToolButton;
class TFloatEdit;

class TRayTraceBackFrm : public QWidget {
    Q_OBJECT
public:
    explicit TRayTraceBackFrm(TRenderServices &services, QWidget *parent = nullptr);
    ~TRayTraceBackFrm() override;

    const TRenderEnvironment &Environment() const { return FEnv; }

    // The project file's part (the document reads and writes the values; the frame follows).
    int32_t AmbientSize() const { return FEnv.Size(); }
    void WriteAmbient(InfoFurniture::TMemoryCursor &cursor) const { FEnv.Write(cursor); }
    // Damaged bytes raise NkDamagedData and change nothing.
    void ReadAmbient(InfoFurniture::TMemoryCursor &cursor, uint32_t length);
    // After the values were read elsewhere: the controls, the picture and the views follow.
    void EnvironmentRead();
    // A new project: the background colour of settings.ini ("NewProject", "BackColor"), no
    // picture, the fog off at its defaults.
    void SetNewProjectDefaults();

    // The background picture as loaded (null when none).
    const QImage &Picture() const { return FPicture; }
    // Where the picture was found (a clip's path too); empty without one.
    const QString &PicturePath() const { return FPicturePath; }

    // Choices the user makes in dialogs (tests answer them): a colour, a picture file.
    std::function<std::optional<QColor>(const QColor &current)> ChooseColour;
    // The colour dialog of both colours, made at its first use.
    QColorDialog *ColorDialog = nullptr;
    std::function<QString()> ChoosePicture;
    // Told the message when a ticked picture cannot be loaded (a message box by default).
    std::function<void(const QString &)> ShowMessage;

    void BackColorMouseDown();
    void FogColorMouseDown();
    void IsPictureBoxClick();
    void BackPicButtonClick();
    // The four fog edits' change, the frame getting the focus, and the blend box: the fog
    // values follow the controls.
    void FogStartChange();
    void FrameEnter();
    void IsFogBackGroundClick();
    void UpdateFogValues();
    // The fog as the render takes it: colour 0..1, start and end, near and far as fractions.
    std::array<float, 3> FogColourValue() const { return FEnv.FogColourValue(); }
    float FogStartValue() const { return FEnv.FogStart; }
    float FogEndValue() const { return FEnv.FogEnd; }
    float FogNearValue() const { return FEnv.FogNearValue(); }
    float FogFarValue() const { return FEnv.FogFarValue(); }

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void ShowValues();
    void TakePicture(const QString &path);
    void DropPicture();
    void LoadStoredPicture();
    void ApplyToViews();
    void Changed();
    std::optional<QColor> AskColour(const QColor &current);

    TRenderServices &FServices;
    TRenderEnvironment FOwnEnv;
    TRenderEnvironment &FEnv;
    QImage FPicture;
    QString FPicturePath;
    bool FLoading = false;
    QToolButton *FBackColor = nullptr, *FBackPicButton = nullptr, *FFogColor = nullptr;
    QCheckBox *FIsPictureBox = nullptr, *FIsFogCheck = nullptr, *FIsFogBackGround = nullptr;
    TFloatEdit *FFogStart = nullptr, *FFogEnd = nullptr, *FFogNear = nullptr, *FFogFar = nullptr;
};

TRayTraceBackFrm *RayTraceBackFrm();

class TBackPropForm : public TNkForm {
    Q_OBJECT
public:
    explicit TBackPropForm(TRenderServices &services, QWidget *parent = nullptr);
    TRayTraceBackFrm *RayTraceBackFrm1 = nullptr;
    void RayTraceBackFrm1BackPicButtonClick() { RayTraceBackFrm1->BackPicButtonClick(); }
};
