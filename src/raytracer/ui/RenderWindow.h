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

    TRenderServices &FServices;
    QLabel *FRenderBox = nullptr;
    QScrollArea *FScroll = nullptr;
    QImage FFull, FShown;
    QString FError;
    std::unique_ptr<TRenderScene> FScene;
};

TRenderDlg *RenderDlg();
