#include "engine/ui/ViewHost.h"

#include "engine/Camera.h"
#include "engine/Leashes.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/Cursors.h"
#include "engine/ui/Shaders.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLPaintDevice>
#include <QOpenGLShaderProgram>
#include <QWindow>
#include <QElapsedTimer>
#include <QTimer>
#include <QPainter>
#include <QSurfaceFormat>

#include <QtGui/qguiapplication_platform.h>
#include <QtGui/qopenglcontext_platform.h>

#if NK3D_VIEWS_XCB
#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

void SetViewSurfaceFormat()
{
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
}

void PrepareViewContexts()
{
    SetViewSurfaceFormat();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The views' windows are native, and so are the widgets that hold them; their siblings (the
    // bars between the views, the panes and docks beside them) stay plain widgets unless they
    // ask for a window. Every native window a layout moves costs a configure, an expose and a
    // walk up the window tree by Qt when a dock is shown or hidden.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}

// The native window of one view. Its pictures are textures of the device's context when
// the contexts are shared, else images copied over. A picture is presented at once when the
// device has it (and when the window is exposed), so every render reaches the screen before
// the next one starts.
// The context of a view's window, a base of its own so that it is destroyed after the
// functions resolved in it (they hand their tables back to the context as they go).
struct C3DViewContext {
    QOpenGLContext context_;
};

#if NK3D_VIEWS_XCB
// Tells apart the exposes of one X11 window that the server made before a picture drawn over the
// whole window reached it. A resized window is exposed wholly (by the server when it grew, by Qt
// when it shrank), but its new picture is usually swapped before the event is read, and showing
// it again cost a swap per window. The server stamps every event with the number of the last
// request it had done, so an expose stamped before a request sent ahead of the picture is
// covered by that picture.
class TStaleExposes : public QAbstractNativeEventFilter {
public:
    // Filters the events of `window` on `connection`, the connection the pictures go through.
    void Watch(xcb_connection_t *connection, xcb_window_t window)
    {
        connection_ = connection;
        window_ = window;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // Just before a picture covering the whole window is sent.
    void WholePictureComing()
    {
        if (connection_) covered_ = xcb_no_operation(connection_).sequence;
    }
    // Qt's own expose of a window that shrank, when the server had resized the window before the
    // last whole picture came: true once.
    bool TakeStaleResize() { return std::exchange(staleResize_, false); }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!covered_ || type != "xcb_generic_event_t") return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7F) {
        case XCB_EXPOSE:
            if (reinterpret_cast<const xcb_expose_event_t *>(event)->window != window_) return false;
            if (Stale(event)) return true;
            staleResize_ = false;
            return false;
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (configure->window == window_ && configure->event == window_) staleResize_ = Stale(event);
            return false;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<const xcb_map_notify_event_t *>(event)->window == window_) staleResize_ = false;
            return false;
        default:
            return false;
        }
    }

private:
    bool Stale(const xcb_generic_event_t *event) const
    {
        // The event holds the low 16 bits of its request's number; that request was sent
        // before the one sent now, and less than 65,536 requests before it.
        const uint32_t last = xcb_no_operation(connection_).sequence - 1;
        const uint32_t made = last - uint16_t(uint16_t(last) - event->sequence);
        return int32_t(made - *covered_) < 0;
    }
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t window_ = 0;
    std::optional<uint32_t> covered_;
    bool staleResize_ = false;
};

// Puts a part of a view's picture straight onto its X11 window, as the software driver's copy
// of a back buffer's rectangle does, without drawing it through the window's context first:
// that draw and the wait for it are each a hand-off to the rasteriser's threads.
class TWindowPixels {
public:
    // Ready when the window's visual takes the device's pixels as they are read: 32 bits, blue
    // in the first byte, red, green and blue in the low three bytes.
    void Watch(xcb_connection_t *connection, xcb_window_t window)
    {
        const xcb_setup_t *setup = xcb_get_setup(connection);
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool fits = setup && geometry && attributes && geometry->depth == 24 &&
                          setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && TakesWords(setup, geometry->depth) &&
                          TakesBlueFirst(setup, attributes->visual);
        std::free(geometry);
        std::free(attributes);
        if (!fits) return;
        connection_ = connection;
        gc_ = xcb_generate_id(connection);
        xcb_create_gc(connection, gc_, window, 0, nullptr);
        // In bytes; a larger picture goes in bands of rows.
        maxRequest_ = size_t(xcb_get_maximum_request_length(connection)) * 4;
    }
    bool Ready() const { return connection_ != nullptr; }
    void Put(xcb_window_t window, const QRect &area, const uint32_t *pixels) const
    {
        constexpr size_t Header = 24;
        const size_t row = size_t(area.width()) * 4;
        const int band = int(std::max<size_t>(1, (maxRequest_ - Header) / row));
        for (int y = 0; y < area.height(); y += band) {
            const int rows = std::min(band, area.height() - y);
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, uint16_t(area.width()), uint16_t(rows),
                          int16_t(area.x()), int16_t(area.y() + y), 0, 24, uint32_t(row * size_t(rows)),
                          reinterpret_cast<const uint8_t *>(pixels + size_t(y) * size_t(area.width())));
        }
        xcb_flush(connection_);
    }

private:
    static bool TakesWords(const xcb_setup_t *setup, uint8_t depth)
    {
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == depth) return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
        return false;
    }
    static bool TakesBlueFirst(const xcb_setup_t *setup, xcb_visualid_t visual)
    {
        for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
            for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth))
                for (auto v = xcb_depth_visuals_iterator(depth.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == visual)
                        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                               v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
        return false;
    }
    xcb_connection_t *connection_ = nullptr;
    xcb_gcontext_t gc_ = 0;
    size_t maxRequest_ = 0;
};
#else
class TStaleExposes {
public:
    void WholePictureComing() {}
    bool TakeStaleResize() { return false; }
};
class TWindowPixels {
public:
    bool Ready() const { return false; }
    void Put(unsigned long, const QRect &, const uint32_t *) const {}
};
#endif

class C3DViewSurface : public QWindow, private C3DViewContext, protected QOpenGLFunctions_3_3_Core {
public:
    explicit C3DViewSurface(C3DViewWidget *owner) : owner_(owner)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        // The window only lays the device's picture over itself: without depth and stencil
        // buffers the driver makes and clears no such buffers when the window is resized.
        QSurfaceFormat format = requestedFormat();
        format.setDepthBufferSize(0);
        format.setStencilBufferSize(0);
        setFormat(format);
        // Keyboard focus stays with the main window's widgets: the keys keep their routes.
        setFlag(Qt::WindowDoesNotAcceptFocus);
    }
    ~C3DViewSurface() override
    {
        if (program_ && context_.makeCurrent(this)) {
            glDeleteProgram(program_);
            glDeleteVertexArrays(1, &vao_);
            context_.doneCurrent();
        }
    }
    QOpenGLContext *Context() { return context_.isValid() ? &context_ : nullptr; }
    // Makes the window's context current, made at the first call; false without one.
    bool MakeCurrent();
    // Draws the picture and the bands into the bound framebuffer of `size` device pixels, the
    // picture only inside `clip` when that is not empty; true when bands were drawn over it.
    bool Paint(QSize size, const QRect &clip);
    // Paints and swaps now when the window shows.
    void Present();
    // Present in two halves, so that several windows draw at once before each shows its
    // picture: false when the window cannot show anything now.
    bool Draw();
    void Show();
    bool Pending() const { return pending_; }
    // A new picture, changed only inside `changed` (window pixels, top row 0): presented on the
    // next turn of the event loop, so that the views' swaps follow all their renders. Posted,
    // not asked through requestUpdate, whose timer on X11 kept every picture from the screen
    // for another 5 ms.
    void Update(const QRect &changed)
    {
        changed_ |= changed;
        if (std::exchange(pending_, true)) return;
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
    }
    // A picture still waiting is presented before the view draws the next one, so that every
    // render reaches the screen however fast renders come.
    void PresentWaiting()
    {
        if (pending_) Present();
    }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        // The picture on the screen is already this size's.
        if (staleExposes_.TakeStaleResize() && isExposed() && size() * devicePixelRatio() == shownSize_) return;
        Settle();
        backShown_ = onScreen_ = false;
        changed_ = QRect(QPoint(0, 0), size() * devicePixelRatio());
        Present();
    }
    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Window and widget have the same origin and size: the points stand as they are.
            QCoreApplication::sendEvent(owner_, e);
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // The window system gives keys to the window under the pointer: they go on to the
            // main window's focus widget, as if the view were a plain widget.
            QWidget *focus = QApplication::focusWidget();
            QCoreApplication::sendEvent(focus && focus->window() == owner_->window() ? focus : owner_, e);
            return true;
        }
        case QEvent::UpdateRequest:
            if (pending_) owner_->host_->PresentPending();
            return true;
        default:
            return QWindow::event(e);
        }
    }

private:
    void InitializeGL();
    // Copies a rectangle of the back buffer onto the window (GLX_MESA_copy_sub_buffer), so a
    // small change costs no copy of the whole window; false where the window system lacks it.
    bool CopyToWindow(const QRect &area);
    C3DViewWidget *owner_;
    unsigned program_ = 0, vao_ = 0;
    bool pending_ = false;
    // Where the picture changed since it was last presented.
    QRect changed_;
    // The back buffer still holds the picture last presented (it was copied, not swapped), and
    // that picture had no bands drawn over it.
    bool backShown_ = false;
    QSize shownSize_;
    // The size of the last picture shown through the window's context (the software driver's
    // buffers follow the window's size at a swap).
    QSize glSize_;
    // The screen holds the picture last presented, without bands, at shownSize_.
    bool onScreen_ = false;
    // What Draw left for Show: nothing, a copy of the area, a swap, or the area's pixels put
    // onto the window.
    enum class TShow { Nothing, Copy, Swap, Put } shown_ = TShow::Nothing;
    bool bands_ = false; // drawn over the picture shown
    QRect shownArea_;
    // A window moved, resized or exposed shows its pictures by swaps for a while: the software
    // driver takes the window's geometry only after a swap, and the window server may learn it
    // only after the picture was drawn. When it has settled the picture is shown once more.
    QElapsedTimer settling_;
    static constexpr int SettleMs = 300;
    bool Settling() const { return settling_.isValid() && settling_.elapsed() < SettleMs; }
    void Settle()
    {
        if (!Settling())
            QTimer::singleShot(SettleMs + 50, this, [this] { Update(QRect(QPoint(0, 0), size() * devicePixelRatio())); });
        settling_.start();
    }
    using TCopySubBuffer = void (*)(Display *, unsigned long, int, int, int, int);
    TCopySubBuffer copySubBuffer_ = nullptr;
    Display *display_ = nullptr;
    TStaleExposes staleExposes_;
    TWindowPixels windowPixels_;
    std::vector<uint32_t> pixels_;
    // The bands drawn over the view's picture (window pixels), while it is the active view.
    std::vector<QRect> Bands() const;
};

bool C3DViewSurface::CopyToWindow(const QRect &area)
{
    if (!copySubBuffer_) return false;
    // The copy does not wait for the drawing (a swap does): the picture is finished first.
    glFinish();
    const int h = (size() * devicePixelRatio()).height();
    copySubBuffer_(display_, winId(), area.x(), h - area.y() - area.height(), area.width(), area.height());
    return true;
}

bool C3DViewSurface::MakeCurrent()
{
    if (!handle()) create();
    if (!context_.isValid()) {
        if (QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
            context_.setShareContext(QOpenGLContext::globalShareContext());
        context_.setFormat(requestedFormat());
        if (!context_.create()) return false;
        if (!context_.makeCurrent(this)) return false;
        InitializeGL();
        return true;
    }
    return context_.makeCurrent(this);
}

void C3DViewSurface::Present()
{
    if (Draw()) Show();
}

bool C3DViewSurface::Draw()
{
    pending_ = false;
    shown_ = TShow::Nothing;
    if (!isExposed()) return false;
    const QSize size = this->size() * devicePixelRatio();
    const QRect whole(QPoint(0, 0), size);
    // Without a band over it the picture goes onto the window as it is: the part that changed
    // when the rest is on the screen, else the whole picture (a resized window's too: its new
    // size went to the server through the same connection before the pixels).
    if (windowPixels_.Ready() && size == owner_->host_->Device().ViewSize(owner_->view_) && Bands().empty()) {
        const bool inPart = onScreen_ && size == shownSize_ && !Settling();
        if (size != shownSize_) Settle();
        shownArea_ = inPart ? std::exchange(changed_, QRect()) & whole : whole;
        changed_ = QRect();
        shownSize_ = size;
        if (!shownArea_.isEmpty()) shown_ = TShow::Put;
        return true;
    }
    if (!MakeCurrent()) return false;
    const QRect changed = std::exchange(changed_, QRect()) & whole;
    // A picture that changed in part goes to the screen in that part only, when the back buffer
    // holds the rest of it; anything else is drawn and swapped whole.
    if (backShown_ && size == shownSize_ && size == glSize_ && size == owner_->host_->Device().ViewSize(owner_->view_) &&
        !Settling()) {
        shownArea_ = changed;
        if (!changed.isEmpty()) {
            bands_ = Paint(size, changed);
            shown_ = bands_ ? TShow::Swap : TShow::Copy;
        }
    } else {
        // A window of a new size is swapped: the software driver takes the new size only after
        // a swap, so a window whose last pictures were copied is swapped once before drawing.
        const bool resized = size != shownSize_;
        if (resized) Settle();
        if (size != glSize_ && backShown_) context_.swapBuffers(this);
        shownArea_ = whole;
        bands_ = Paint(size, QRect());
        shown_ = bands_ || !copySubBuffer_ || Settling() ? TShow::Swap : TShow::Copy;
        shownSize_ = size;
    }
    // Drawn while the other windows draw theirs.
    glFlush();
    return true;
}

void C3DViewSurface::Show()
{
    if (shown_ == TShow::Put) {
        // The rest of the picture is on the screen; the back buffer no longer holds it.
        backShown_ = false;
        onScreen_ = owner_->host_->Device().ReadViewPixels(owner_->view_, shownArea_, pixels_);
        if (onScreen_ && shownArea_ == QRect(QPoint(0, 0), shownSize_)) staleExposes_.WholePictureComing();
        if (onScreen_) windowPixels_.Put(winId(), shownArea_, pixels_.data());
        else Update(QRect(QPoint(0, 0), shownSize_));
    } else if (shown_ != TShow::Nothing && context_.makeCurrent(this)) {
        onScreen_ = !bands_;
        backShown_ = shown_ == TShow::Copy;
        if (shown_ == TShow::Swap || shownArea_ == QRect(QPoint(0, 0), shownSize_)) staleExposes_.WholePictureComing();
        if (shown_ == TShow::Copy) CopyToWindow(shownArea_);
        else context_.swapBuffers(this);
        glSize_ = shownSize_;
    }
    shown_ = TShow::Nothing;
    emit owner_->frameSwapped();
}

void C3DViewSurface::InitializeGL()
{
    initializeOpenGLFunctions();
    auto compile = [this](GLenum type, const char *source) {
        const GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        return s;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, Shaders::BlitVertex), fs = compile(GL_FRAGMENT_SHADER, Shaders::BlitFragment);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glGenVertexArrays(1, &vao_);
    // Over GLX on X11, where the driver offers copying part of the back buffer (asked of the
    // display's first screen, which holds the program's windows).
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !context_.nativeInterface<QNativeInterface::QGLXContext>()) return;
#if NK3D_VIEWS_XCB
    // GLX draws through the display's own connection.
    staleExposes_.Watch(x11->connection(), xcb_window_t(winId()));
    windowPixels_.Watch(x11->connection(), xcb_window_t(winId()));
#endif
    using TQueryExtensions = const char *(*)(Display *, int);
    auto query = reinterpret_cast<TQueryExtensions>(context_.getProcAddress("glXQueryExtensionsString"));
    const char *extensions = query ? query(x11->display(), 0) : nullptr;
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return;
    copySubBuffer_ = reinterpret_cast<TCopySubBuffer>(context_.getProcAddress("glXCopySubBufferMESA"));
    display_ = x11->display();
}

bool C3DViewSurface::Paint(QSize size, const QRect &clip)
{
    C3DViewHost *host = owner_->host_;
    const int view = owner_->view_;
    GLRenderDevice &device = host->Device();
    // The view's picture is a texture of the device's context. A program that did not turn
    // on Qt::AA_ShareOpenGLContexts gives the windows contexts of their own: the picture then
    // comes over as an image, read before painting starts (reading switches contexts).
    const bool shared = device.SharesWith(&context_);
    const unsigned texture = shared ? device.ViewTexture(view) : 0;
    QImage picture;
    if (!shared) {
        static bool told = false;
        if (!std::exchange(told, true))
            qWarning("3D views: OpenGL contexts are not shared (Qt::AA_ShareOpenGLContexts is off); "
                     "the views copy their pictures through memory");
        const GLint bound = [this] {
            GLint fbo = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
            return fbo;
        }();
        picture = device.ViewImage(view);
        context_.makeCurrent(this);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    }
    glViewport(0, 0, size.width(), size.height());
    if (!clip.isEmpty()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(clip.x(), size.height() - clip.y() - clip.height(), clip.width(), clip.height());
    }
    // The picture covers the whole window: the white ground is drawn only without one.
    if (!texture) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        glUseProgram(0);
    }
    glDisable(GL_SCISSOR_TEST);
    // The painter is made only when it has something to draw.
    QOpenGLPaintDevice target(size);
    target.setDevicePixelRatio(devicePixelRatio());
    std::optional<QPainter> painter;
    if (!picture.isNull())
        painter.emplace(&target).drawImage(0, 0, picture);
    // The bands are drawn over the picture at every paint, so they need no erasing: a dotted
    // black line on a white one shows on any background.
    for (const QRect &band : Bands()) {
        if (!painter)
            painter.emplace(&target);
        DrawRubberBand(*painter, band);
    }
    return painter.has_value();
}

std::vector<QRect> C3DViewSurface::Bands() const
{
    const C3DViewHost *host = owner_->host_;
    const int view = owner_->view_;
    if (!host->Application() || host->Application()->ActiveView != view)
        return {};
    std::vector<QRect> bands;
    const RECT r = host->Application()->Views[size_t(view)].Rect;
    RECT zoom;
    if (CameraZoomBand(zoom))
        bands.emplace_back(zoom.left - r.left, zoom.top - r.top, zoom.right - zoom.left, zoom.bottom - zoom.top);
    int x1, y1, x2, y2;
    if (host->SelectionBand && host->SelectionBand(x1, y1, x2, y2))
        bands.push_back(QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized());
    return bands;
}

void DrawRubberBand(QPainter &painter, const QRect &band)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(band);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(band);
    painter.restore();
}

QImage GrabWithViews(QWidget *widget)
{
    QImage shot = widget->grab().toImage();
    QPainter painter(&shot);
    QList<C3DViewHost *> hosts = widget->findChildren<C3DViewHost *>();
    if (auto *self = qobject_cast<C3DViewHost *>(widget)) hosts.prepend(self);
    for (C3DViewHost *host : hosts) {
        if (!host->isVisible()) continue;
        // In stacking order: what lies over a view (raised after it) is painted again over its picture.
        bool overViews = false;
        for (QObject *child : host->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            if (!w || !w->isVisible()) continue;
            const QPoint at = w->mapTo(widget, QPoint(0, 0));
            if (auto *view = qobject_cast<C3DViewWidget *>(w)) {
                painter.drawImage(at, view->grabFramebuffer());
                overViews = true;
            } else if (overViews) {
                w->render(&painter, at, QRegion(), QWidget::DrawChildren);
            }
        }
    }
    return shot;
}

C3DViewWidget::C3DViewWidget(C3DViewHost *host, int view) : QWidget(host), host_(host), view_(view)
{
    setMouseTracking(true);
    // The view's window is a child of the host's own native window at this widget's place,
    // and this widget stays a plain one: a native widget and a container around the window
    // would be two more windows per view, each of which Qt walks up the window tree for (a
    // round trip to the window server a level) whenever the views are resized. Widgets
    // raised over the views (native themselves) stack above the views' windows.
    host->setAttribute(Qt::WA_NativeWindow);
    host->winId();
    // The window over this widget shows the whole view: the main window's repaint paints no
    // background beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_ = new C3DViewSurface(this);
    surface_->setParent(host->windowHandle());
    // Qt waits for the window server after moving or resizing a child window that has no
    // transient parent (so a scrolled native widget's moves arrive as one); a view's window
    // is never scrolled, and the four views' round trips were most of a dock's layout.
    surface_->setTransientParent(host->window()->windowHandle());
}

C3DViewWidget::~C3DViewWidget() { delete surface_; }

bool C3DViewWidget::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Show:
        surface_->setGeometry(geometry());
        surface_->show();
        // Below the host's other windows, which lie over the views.
        surface_->lower();
        break;
    case QEvent::Hide:
        surface_->hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (isVisible()) surface_->setGeometry(geometry());
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

QImage C3DViewWidget::grabFramebuffer()
{
    if (!surface_->MakeCurrent()) return QImage();
    const QSize size = surface_->size() * surface_->devicePixelRatio();
    QOpenGLFramebufferObject fbo(size);
    fbo.bind();
    surface_->Paint(size, QRect());
    QImage image = fbo.toImage();
    fbo.release();
    image.setDevicePixelRatio(surface_->devicePixelRatio());
    return image;
}

QWindow *C3DViewWidget::Surface() const { return surface_; }

void C3DViewWidget::UpdatePicture()
{
    surface_->Update(QRect(QPoint(0, 0), surface_->size() * surface_->devicePixelRatio()));
}

void C3DViewWidget::UpdatePicture(const QRect &changed)
{
    surface_->Update(changed);
}

void C3DViewWidget::SetViewCursor(const QCursor &cursor)
{
    setCursor(cursor);
    surface_->setCursor(cursor);
}

void C3DViewWidget::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint() + pos();
    emit host_->ViewMousePress(p.x(), p.y(), C3DViewHost::ButtonNumber(e->button()),
                               C3DViewHost::ShiftState(e->modifiers(), e->buttons()));
}

void C3DViewWidget::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint() + pos();
    emit host_->ViewMouseMove(p.x(), p.y(), C3DViewHost::ShiftState(e->modifiers(), e->buttons()));
    SetViewCursor(CameraToolCursor(g_iCameraCursor));
}

void C3DViewWidget::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint() + pos();
    emit host_->ViewMouseRelease(p.x(), p.y(), C3DViewHost::ButtonNumber(e->button()),
                                 C3DViewHost::ShiftState(e->modifiers(), e->buttons()));
}

void C3DViewWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    mousePressEvent(e);
    const QPoint p = e->position().toPoint() + pos();
    emit host_->ViewMouseDoubleClick(p.x(), p.y(), C3DViewHost::ButtonNumber(e->button()));
}

void C3DViewWidget::wheelEvent(QWheelEvent *e)
{
    const QPoint p = e->position().toPoint() + pos();
    emit host_->ViewWheel(p.x(), p.y(), e->angleDelta().y(), C3DViewHost::ShiftState(e->modifiers(), e->buttons()));
}

C3DViewHost::C3DViewHost(QWidget *parent) : QWidget(parent)
{
    device_.OnPresent = [this](int view, const QRect &changed) { Show(view, changed); };
    device_.OnBeginScene = [this](int view) {
        PlaceHeldViews();
        if (view >= 0 && view < int(widgets_.size()) && widgets_[size_t(view)])
            widgets_[size_t(view)]->surface_->PresentWaiting();
    };
    // Snapping is off while Alt is held, whatever event is being handled.
    AltKeyDown() = [] { return bool(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier); };
}

C3DViewHost::~C3DViewHost()
{
    for (C3DViewWidget *&w : widgets_) {
        delete w;
        w = nullptr;
    }
}

void C3DViewHost::SetApplication(CMyD3DApp *app)
{
    app_ = app;
    if (app_)
        app_->SetDevice(&device_);
    CameraToolsHost().ZoomBandChanged = [this] { BandChanged(); };
}

void C3DViewHost::BandChanged()
{
    if (app_ && app_->ActiveView >= 0 && app_->ActiveView < int(widgets_.size()) && widgets_[size_t(app_->ActiveView)])
        widgets_[size_t(app_->ActiveView)]->UpdatePicture();
}

void C3DViewHost::LayoutViews()
{
    if (!app_)
        return;
    // A view's first window is made at once, in the stacking order of the host's children.
    const bool made = std::all_of(widgets_.begin(), widgets_.begin() + std::min<uint32_t>(app_->ViewCount, CD3DApplication::MaxViews),
                                  [](const C3DViewWidget *w) { return w != nullptr; });
    if (app_->UpdateDepth <= 0 || !made) {
        placementHeld_ = false;
        PlaceViews();
    } else if (!std::exchange(placementHeld_, true)) {
        QMetaObject::invokeMethod(this, &C3DViewHost::PlaceHeldViews, Qt::QueuedConnection);
    }
}

void C3DViewHost::PlaceHeldViews()
{
    if (std::exchange(placementHeld_, false))
        PlaceViews();
}

void C3DViewHost::PlaceViews()
{
    if (!app_)
        return;
    for (uint32_t i = 0; i < CD3DApplication::MaxViews; ++i) {
        C3DViewWidget *&w = widgets_[i];
        if (i >= app_->ViewCount) {
            if (w)
                w->hide();
            continue;
        }
        if (!w) {
            w = new C3DViewWidget(this, int(i));
            w->show();
        }
        const RECT &r = app_->Views[i].Rect;
        w->setGeometry(r.left, r.top, r.Width(), r.Height());
        w->show();
    }
}

void C3DViewHost::PresentPending()
{
    std::vector<C3DViewSurface *> drawn;
    for (C3DViewWidget *w : widgets_)
        if (w && w->surface_->Pending() && w->surface_->Draw()) drawn.push_back(w->surface_);
    for (C3DViewSurface *s : drawn) s->Show();
}

void C3DViewHost::Show(int view, const QRect &changed)
{
    // A picture that did not change is on the screen already; an empty area still counts as
    // presented, so the window reports it shown.
    if (view >= 0 && view < int(widgets_.size()) && widgets_[size_t(view)])
        widgets_[size_t(view)]->UpdatePicture(changed);
}

int C3DViewHost::ShiftState(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons)
{
    int s = 0;
    if (keys & Qt::ShiftModifier)
        s |= SS_SHIFT;
    if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier || keys & Qt::AltModifier)
        s |= SS_ALT;
    if (keys & Qt::ControlModifier)
        s |= SS_CTRL;
    if (buttons & Qt::LeftButton)
        s |= SS_LEFT;
    if (buttons & Qt::RightButton)
        s |= SS_RIGHT;
    if (buttons & Qt::MiddleButton)
        s |= SS_MIDDLE;
    return s;
}

int C3DViewHost::ButtonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return 0;
    }
}
