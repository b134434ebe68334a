#pragma once
// The render dialog "Рендеринг": picture size with its presets and limits, the standard render's
// shadow and mirror options, the ray tracer's options (its page stays hidden with the type
// selector), "Окружение" and the start. One dialog for the whole run; nothing is saved.
#include "raytracer/MovieFile.h"
#include "raytracer/RenderSizes.h"
#include "raytracer/ui/RenderServices.h"
#include "startup/ui/NkForm.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class TRayStatisticDlg;
struct TRayTrace;
class QComboBox;
class QFileDialog;
class QPushButton;
class QScrollBar;
class QSlider;
class QStackedWidget;
class TFloatEdit;
class TBackPropForm;
class TRenderDlg;
struct TRtView;

class TRayDlg : public TNkForm {
    Q_OBJECT
public:
    TRayDlg(TRenderServices &services, TBackPropForm &background, TRenderDlg &window, QWidget *parent = nullptr);
    ~TRayDlg() override;

    TSizeLimits Limits;
    bool ShowRenderModal = true;

    // The largest picture: from the largest screen and the device, once; every call limits the
    // size edits while the standard type is chosen.
    void InitSizeLimits();
    // Copies the options into the render settings and renders; returns when the render is over
    // (the window shown modally when ShowRenderModal). False when nothing was rendered.
    bool StartButtonClick();
    // A picture of another application's scene (a catalogue preview's) by a start at the given
    // size, read back from the print picture the standard render writes. The dialog's sizes,
    // scene and result window are as before afterwards; null when the picture cannot be read.
    QImage RenderPictureOf(CMyD3DApp *app, CFurnitureTree *tree, int width, int height);
    bool Running() const { return FRunning; }
    // The application whose scene a traced render converts (the main window sets it).
    CMyD3DApp *SceneApp() const { return FServices.App; }
    // The question before blurred shadows in reflections (tests answer it); true: go on.
    std::function<bool(const QString &text)> Confirm;

    TFloatEdit *WidthEdit = nullptr, *HeightEdit = nullptr;
    QPushButton *Preset1 = nullptr;
    QComboBox *RenderingType = nullptr;
    QSlider *ShadowBrightness = nullptr, *ShadowSmoothness = nullptr, *MirrorLevel = nullptr, *TriangulateStep = nullptr;
    QCheckBox *CheckBox3 = nullptr, *SmoothDX = nullptr, *CheckBox4 = nullptr, *CheckTriangulate = nullptr;
    // The ray tracer's page and the options it keeps hidden.
    QComboBox *QualifyScroll = nullptr, *SmoothCombo = nullptr;
    QCheckBox *CheckBox2 = nullptr, *CastShadows = nullptr, *GlobaleIllumination = nullptr, *IsNormalRadio = nullptr;
    QCheckBox *GrayScaleCheck = nullptr, *IsBorderCheck = nullptr, *CheckBox1 = nullptr;
    TFloatEdit *RecursionEdit = nullptr, *LightBrightnessEdit = nullptr;
    QLineEdit *FileString = nullptr;
    QPushButton *SaveButton = nullptr, *StartButton = nullptr;
    // Kept hidden as well: the post-effect scroll bars and edits (a change re-applies the post
    // effects), the animation group and the unread background picture name.
    QScrollBar *KontrastSlide = nullptr, *GammaSlide = nullptr;
    TFloatEdit *WidthBorder = nullptr;
    QCheckBox *BorderOnlyCheck = nullptr, *cbAnimation = nullptr, *BackGroundPicCheck = nullptr;
    QLineEdit *MovieFileEdit = nullptr, *BackFileString = nullptr;
    QPushButton *FileButton = nullptr, *SelectAVIBtn = nullptr, *BackFileButton = nullptr;

    // The animation settings' clip (its rate gives the frames' time) and the background clip.
    CMovieFile OutputClip, BackgroundClip;
    int FrameIndex = 0;
    // The clip's name and its compression (tests answer them); false / empty: cancelled.
    std::function<bool(QString &name)> ChooseMovieName;
    std::function<QString(const QStringList &compressors)> ChooseCompression;
    void SelectAVIBtnClick();
    // The controls' handlers.
    void Button1Click();
    void Button2Click();
    void _512x486Click();
    void _640x480Click();
    void _720x486Click();
    void _800x600Click();
    void RenderingTypeChange();
    void CheckBox4Click();
    void CheckTriangulateClick();
    void CheckBox2Click();
    void RecursionEditChange();
    void GlobaleIlluminationClick();
    void CheckBox1Click();
    void FileButtonClick();
    void BackFileButtonClick();
    // The post-effect controls: each stores its setting and re-applies the post effects.
    void GammaEditChange();
    void KoefEditChange();
    void GrayScaleCheckClick();
    void IsBorderCheckClick();
    void WidthBorderChange();
    void BorderOnlyCheckClick();
    // Enabled by "детальные для зеркальности" only; nothing reads it.
    TFloatEdit *EditMirror = nullptr;
    // "Шаг расчёта освещённости" and its marks, enabled with the extra triangulation.
    std::vector<QWidget *> TriangulateLabels;
    // Losing activation while the render window shows brings that window back, modal.
    void FormDeactivate();
    TRayStatisticDlg *Statistics = nullptr;

    // The traced picture of the last ray-trace start (null before the first).
    const QImage &Picture() const { return FPicture; }
    // The picture the ray-trace start made (set at each start; not owned).
    const QImage *PictureRef = nullptr;
    // The picture save dialog (BMP or JPEG; the render window saves through it too) and the
    // clip's save dialog, made at their first use: file dialogs are slow to build, and the
    // form is made at the program's start.
    QFileDialog *ImageSaveDlg();
    QFileDialog *MovieSaveDlg();
    // Saving the traced picture: the hook (tests) or the save dialog gives name and filter.
    std::function<bool(QString &name, int &filter)> ChooseSaveName;
    bool SaveButtonClick();
    // The post-effect controls changed: the picture again from the buffers (while a render runs,
    // in the blocks of its last finished pass).
    void ApplyPostEffects();
    // The steps of the running render's last finished pass; empty when none.
    QSize LastPassSteps() const;

protected:
    void showEvent(QShowEvent *event) override;
    // Closing stops a traced render (its rows under way finish) and frees the buffers.
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFileDialog *FImageSaveDlg = nullptr, *FMovieSaveDlg = nullptr;
    void SetSize(int width, int height);
    void SmoothDXClick();
    void CheckBox3Click();
    void PictureNameClick(QLineEdit *target);
    void ShowPreset();
    void BuildRayPage(QWidget *page);
    bool RayTraceStart();
    // Makes the buffers of the traced size and renders into them.
    void AllocateBuffers(const TRtView &view);
    // The passes, the finished picture on the screen, the scene freed and the time reported.
    void RenderImage();
    void PaintDoneRows();

    TRenderServices &FServices;
    TBackPropForm &FBackground;
    TRenderDlg &FWindow;
    QStackedWidget *FPages = nullptr;
    bool FRunning = false;
    bool FBringingWindow = false;
    QImage FPicture;
    std::unique_ptr<TRayTrace> FTrace;
    // The window whose ray box shows the traced picture, set at each ray-trace start.
    TRenderDlg *ScreenCanvas = nullptr;
    int32_t RenderSeconds = 0;
};
