#pragma once
// The host of the views of one scene application: a widget that holds one native OpenGL
// window per view at the view rectangles and shows each view's last rendered picture. Mouse
// events of the views reach the owner in host pixels with the engine's button numbers
// and shift state.
#include "engine/ui/GLRenderDevice.h"

#include <QWidget>

#include <array>
#include <functional>

class CMyD3DApp;
class C3DViewHost;

// The default surface format the views need (OpenGL 4.5 core, 24-bit depth, 8-bit stencil);
// set before the QApplication is created, together with Qt::AA_ShareOpenGLContexts so the
// views show their pictures without copies.
void SetViewSurfaceFormat();
// The default surface format and shared contexts that the views want; call before QApplication exists.
void PrepareViewContexts();

class C3DViewSurface;
class QPainter;
class QWindow;

// A picture of `widget` with the views inside it painted in: the views are native windows,
// which QWidget::grab does not see.
QImage GrabWithViews(QWidget *widget);
// The outline of a rubber band (selection or camera zoom) over a view's picture: a dotted black
// line on a white one, so it shows on any background; the painter's pen and brush are kept.
void DrawRubberBand(QPainter &painter, const QRect &band);

// One view: a widget with a native OpenGL window over it that shows the view's last picture.
// A native window is presented on its own; OpenGL widgets would make Qt compose the whole
// main window through OpenGL at every frame, which costs more than the views themselves on
// a software renderer. Mouse and wheel events of the window come to this widget's handlers,
// so events sent to the widget behave as the user's.
class C3DViewWidget : public QWidget {
    Q_OBJECT
public:
    C3DViewWidget(C3DViewHost *host, int view);
    ~C3DViewWidget() override;
    int View() const { return view_; }
    // Paints the view anew off screen and gives the picture, as the window shows it.
    QImage grabFramebuffer();
    // Asks the window for a new paint (the widget's own update paints only its frame).
    void UpdatePicture();
    // The same for a picture that changed only inside `changed` (view pixels, top row 0).
    void UpdatePicture(const QRect &changed);
    // Shows the cursor over the view.
    void SetViewCursor(const QCursor &cursor);
    // The native window that shows the picture and takes the window system's input.
    QWindow *Surface() const;

signals:
    // The window's new picture reached the screen.
    void frameSwapped();

protected:
    // The view's window follows this widget: shown, hidden, moved and resized with it.
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class C3DViewSurface;
    friend class C3DViewHost;
    C3DViewHost *host_;
    int view_;
    C3DViewSurface *surface_ = nullptr;
};

class C3DViewHost : public QWidget {
    Q_OBJECT
public:
    explicit C3DViewHost(QWidget *parent = nullptr);
    ~C3DViewHost() override;

    GLRenderDevice &Device() { return device_; }
    // Binds the application: it draws through this host's device; the host follows its
    // view rectangles and paints the zoom band of the camera tools.
    void SetApplication(CMyD3DApp *app);
    CMyD3DApp *Application() const { return app_; }
    // Places the view widgets at the application's rectangles. Inside the render lock they
    // take their places when the change renders (or on the next turn of the event loop), so
    // that a layout undone within one change keeps its windows where they are: each window
    // moved costs the window system a configure and an expose.
    void LayoutViews();
    // The engine's shift state of the current keys and buttons.
    static int ShiftState(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons);
    static int ButtonNumber(Qt::MouseButton button);

    // The selection band of the active view in view pixels (corners in any order); false while
    // none is dragged. Drawn over the view's picture with the zoom band of the camera tools.
    std::function<bool(int &x1, int &y1, int &x2, int &y2)> SelectionBand;
    // The active view repaints its bands.
    void BandChanged();

signals:
    // Points are host pixels; button 0 left, 1 right, 2 middle.
    void ViewMousePress(int x, int y, int button, int shift);
    void ViewMouseMove(int x, int y, int shift);
    void ViewMouseRelease(int x, int y, int button, int shift);
    void ViewWheel(int x, int y, int delta, int shift);
    // A double click comes after its press, as the window system gives it.
    void ViewMouseDoubleClick(int x, int y, int button);

private:
    friend class C3DViewWidget;
    friend class C3DViewSurface;
    void Show(int view, const QRect &changed);
    // The windows waiting for a new picture draw it, then show it.
    void PresentPending();
    // Places the views as the last layout asked while the render lock was held.
    void PlaceHeldViews();
    void PlaceViews();

    GLRenderDevice device_;
    CMyD3DApp *app_ = nullptr;
    std::array<C3DViewWidget *, 8> widgets_{};
    bool placementHeld_ = false;
};
