#pragma once
// The standard render: a second scene application of its own device draws the main window's
// scene at twice the requested size with lamp shadows and mirrors, reads the picture back,
// writes it as the print picture ("\PrintFile\prnt.jpg", JPEG of quality 100) and shows it
// halved, which smooths its edges. The window saves the full picture as BMP or JPEG and prints
// it with the order's header. One window (RenderDlg()).
#include "raytracer/ui/RenderServices.h"
#include "startup/ui/NkForm.h"

#include <QImage>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;
class GLRenderDevice;

// The render's own device, application and camera (RenderWindow.cpp).
struct TRenderScene;

class TRenderDlg : public TNkForm {
    Q_OBJECT
public:
    explicit TRenderDlg(TRenderServices &services, QWidget *parent = nullptr);
    ~TRenderDlg() override;

    // Twice the largest picture size (the render dialog's limits).
    uint32_t MaxSurfaceWidth = 4096, MaxSurfaceHeight = 4096;

    // Renders the scene at W x H (twice that with antialiasing); false when the user cancelled
    // or the device could not render (Error() says why).
    bool RenderHighResolution(int width, int height);
    const QString &Error() const { return FError; }
    // The picture as rendered (2W x 2H, or W x H without antialiasing) and as shown.
    const QImage &FullPicture() const { return FFull; }
    const QImage &ShownPicture() const { return FShown; }
    static QString PrintPicturePath();
    // The traced picture as it grows; after a traced render (render type 1) it is the one
    // saved and printed.
    void ShowRayPicture(const QImage &picture);
    const QImage &RayPicture() const { return FRay; }

    // Saving ("Сохранить"): the chosen name and filter index (1 BMP, 2 JPEG) come from the hook
    // (tests) or the save dialog; false when nothing was written.
    std::function<bool(QString &name, int &filter)> ChooseSaveName;
    bool SaveClick();
    // Printing: the preview dialog, or the hook (tests print straight to a PDF printer).
    std::function<void(QPrinter &)> PrintHook;
    void PrintClick();
    void PrintPage(QPrinter &printer);

protected:
    // Closing puts the extra triangulation of the shown meshes back.
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowPicture();
    bool WritePrintPicture();
    // The picture to save and print: the traced one after a traced render, else the print picture.
    QImage ChosenPicture() const;

    TRenderServices &FServices;
    QLabel *FRenderBox = nullptr;
    QScrollArea *FScroll = nullptr;
    QImage FFull, FShown, FRay;
    QString FError;
    std::unique_ptr<TRenderScene> FScene;
};

TRenderDlg *RenderDlg();

// The name and filter (1 BMP, 2 JPEG) a picture is saved under: the hook's, else the save dialog's;
// false when cancelled. The name is returned with ".bmp"/".jpg" added when it has no ".".
bool ChooseRenderPictureName(QWidget *parent, const std::function<bool(QString &, int &)> &hook, QString &name,
                             int &filter);
// Writes the picture whole or not at all (BMP, or JPEG of quality 100 for "JPG").
bool SaveRenderPicture(const QImage &picture, const QString &fileName, const char *format);
