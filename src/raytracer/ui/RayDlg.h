#pragma once
// The render dialog "Рендеринг": picture size with its presets and limits, the standard render's
// shadow and mirror options, the ray tracer's options (its page stays hidden with the type
// selector), "Окружение" and the start. One dialog for the whole run; nothing is saved.
#include "raytracer/RenderSizes.h"
#include "raytracer/ui/RenderServices.h"
#include "startup/ui/NkForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class QStackedWidget;
class TFloatEdit;
class TBackPropForm;
class TRenderDlg;

class TRayDlg : public TNkForm {
    Q_OBJECT
public:
    TRayDlg(TRenderServices &services, TBackPropForm &background, TRenderDlg &window, QWidget *parent = nullptr);

    TSizeLimits Limits;
    bool ShowRenderModal = true;

    // The largest picture: from the largest screen and the device, once; every call limits the
    // size edits while the standard type is chosen.
    void InitSizeLimits();
    // Copies the options into the render settings and renders; returns when the render is over
    // (the window shown modally when ShowRenderModal). False when nothing was rendered.
    bool StartButtonClick();
    bool Running() const { return FRunning; }
    // The question before blurred shadows in reflections (tests answer it); true: go on.
    std::function<bool(const QString &text)> Confirm;

    TFloatEdit *WidthEdit = nullptr, *HeightEdit = nullptr;
    QPushButton *Preset1 = nullptr;
    QComboBox *RenderingType = nullptr;
    QSlider *ShadowBrightness = nullptr, *ShadowSmoothness = nullptr, *MirrorLevel = nullptr, *TriangulateStep = nullptr;
    QCheckBox *CheckBox3 = nullptr, *SmoothDX = nullptr, *CheckBox4 = nullptr, *CheckTriangulate = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetSize(int width, int height);
    void SmoothDXClick();
    void CheckBox3Click();
    void ShowPreset();

    TRenderServices &FServices;
    TBackPropForm &FBackground;
    TRenderDlg &FWindow;
    QStackedWidget *FPages = nullptr;
    bool FRunning = false;
};
