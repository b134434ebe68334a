#pragma once
// The standard render: a second scene application of its own device draws the main window's
// scene at twice the requested size with lamp shadows and mirrors, reads the picture back,
// writes it as the print picture ("\PrintFile\prnt.jpg", JPEG of quality 100) and shows it
// halved, which smooths its edges. The window saves the full picture as BMP or JPEG and prints
// it with the order's header. One window (RenderDlg()).
#include "raytracer/ui/JpegReadBack.h"
#include "raytracer/ui/RenderServices.h"
#include "startup/ui/NkForm.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

class QFileDialog;
class QLabel;
class QTimer;
class CMyD3DApp;
class CFurnitureTree;
namespace InfoFurniture {
class IInfoProgress;
}
class QPainter;
class QScrollArea;
class QToolButton;

// The render's own application and camera (RenderWindow.cpp).
struct TRenderScene;
struct TRenderKept;
class GLRenderDevice;

class TRenderDlg : public TNkForm {
    Q_OBJECT
public:
    explicit TRenderDlg(TRenderServices &services, QWidget *parent = nullptr);
    ~TRenderDlg() override;

    // Twice the largest picture size (the render dialog's limits).
    uint32_t MaxSurfaceWidth = 4096, MaxSurfaceHeight = 4096;
    // While set, the timer keeps the window above the others; the save, print and close buttons
    // let go of it.
    bool KeepOnTop = true;
    // Set by the render just before it calls SpeedButton2Click, which then only writes the
    // print picture.
    bool AfterRender = false;

    // The standard render's picture (its size is the requested picture's before a render) and
    // the traced picture's paint box; both hidden until a picture is shown.
    QLabel *RenderBox = nullptr;
    QWidget *RenderBoxRay = nullptr;
    // 500 ms while the window is shown: keeps it on top (Timer1Timer).
    QTimer *Timer1 = nullptr;
    // The ray tracer's statistics window, hidden when this window closes.
    QPointer<QWidget> StatisticsWindow;

    // The render's own application, camera and view, RenderBox's size (cut to the surface
    // limits); nothing when they exist.
    bool CreateRenderApp();
    bool HasRenderApp() const { return FScene != nullptr; }
    // The render's own application while it exists.
    CMyD3DApp *RenderApp() const;
    // The tree the render draws: the main window's, whose nodes the render never owns.
    CFurnitureTree *RenderTree = nullptr;
    // Centres the window and gives the render the main application's active camera, render
    // mode, background colour and scene (shared, not copied); the selection is cleared.
    void BindScene(CMyD3DApp &source, CFurnitureTree *tree);
    // Lets go of the render's application without touching the shared scene.
    void FreeRenderApp();
    // The five steps at RenderBox's size: lamp shadows, the meshes, the mirrors, the picture,
    // the print picture shown halved. False when cancelled or when the device failed (Error()).
    bool RenderHighResolution();
    // What a start does: the box sized W x H, the application made again and bound to the main
    // window's scene, the render.
    bool RenderPicture(int width, int height);
    const QString &Error() const { return FError; }
    // The picture as rendered (2W x 2H, or W x H without antialiasing) and as shown.
    const QImage &FullPicture() const { return FFull; }
    // Started at the last standard render's start time, after its first plain frame (step 3).
    const QElapsedTimer &StartTime() const { return FStarted; }
    const QImage &ShownPicture() const { return FShown; }
    static QString PrintPicturePath();
    // The traced picture as it grows, drawn by RenderBoxRay; after a traced render (render
    // type 1) it is the one saved and printed.
    // A picture of reduced quality is shown at the size asked for (shownSize), each sample a block.
    void ShowRayPicture(const QImage &picture, QSize shownSize = QSize());
    const QImage &RayPicture() const { return FRay; }

    // Saving ("Сохранить"): the chosen name and filter index (1 BMP, 2 JPEG) come from the hook
    // (tests) or the save dialog; false when nothing was written.
    std::function<bool(QString &name, int &filter)> ChooseSaveName;
    bool SpeedButton1Click();
    // Printing ("Печать") through the services' report printing, or after a render only the
    // print picture written.
    void SpeedButton2Click();
    // "Закрыть".
    void sButton1Click();
    void Timer1Timer();
    // RenderBoxRay's painting: the traced picture while the box is shown.
    void RenderBoxRayPaint(QPainter &painter);
    // The window's own painting adds nothing (the pictures paint themselves).
    void FormPaint() {}

protected:
    // Showing starts the timer (and makes the application when there is none).
    void showEvent(QShowEvent *event) override;
    // Closing stops the timer and a traced render, hides the pictures and the statistics and
    // puts the extra triangulation of the shown meshes back.
    void closeEvent(QCloseEvent *event) override;
    // A move tells the render's views where they are now.
    void moveEvent(QMoveEvent *event) override;
    // A paint presents the render's views.
    void paintEvent(QPaintEvent *event) override;

private:
    void ShowPicture();
    // The print picture written as a JPEG; with `readBack`, also the picture a read of the file
    // gives (null when that could not be had).
    bool WritePrintPicture(const QImage &picture, QImage *readBack = nullptr);
    void ShowBox(QWidget *box, QSize size);
    // The picture to save and print: the traced one after a traced render, else the print picture.
    QImage ChosenPicture() const;

    TRenderServices &FServices;
    QWidget *FCanvas = nullptr;
    QScrollArea *FScroll = nullptr;
    QImage FFull, FShown, FRay;
    // The render's own print picture as read back (halved for a double size render), until it
    // is shown.
    QImage FPrintReadBack;
    TJpegReadBack FPrintReadBackKind = TJpegReadBack::Whole;
    QString FError;
    QElapsedTimer FStarted;
    // The render's device outlives each render's application: its context keeps the programs
    // compiled for the drawing states of the renders before.
    std::unique_ptr<GLRenderDevice> FDevice;
    // What the last render's application made of the scene on that device (its shadow volumes),
    // handed to the next one.
    std::unique_ptr<TRenderKept> FKept;
    std::unique_ptr<TRenderScene> FScene;
};

TRenderDlg *RenderDlg();

// The name and filter (1 BMP, 2 JPEG) a picture is saved under: the hook's, else the save dialog's;
// false when cancelled. The name is returned with ".bmp"/".jpg" added when it has no ".".
// The save dialog's own, when given, serves (its filter's place gives the filter).
bool ChooseRenderPictureName(QWidget *parent, const std::function<bool(QString &, int &)> &hook, QString &name,
                             int &filter, QFileDialog *dialog = nullptr);
// The picture save dialog ("ImageSaveDlg"): BMP or JPEG, asking before overwriting.
QFileDialog *RenderPictureSaveDialog(QWidget *parent);
// The largest screen size, both sides larger than any other's (0 x 0 without a screen).
QSize GetLargestDisplayMode();
// Writes the picture whole or not at all (BMP, or JPEG of quality 100 for "JPG").
bool SaveRenderPicture(const QImage &picture, const QString &fileName, const char *format);
