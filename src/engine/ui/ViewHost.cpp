#include "engine/ui/ViewHost.h"

#include "engine/Camera.h"
#include "engine/Leashes.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/Cursors.h"
#include "engine/ui/Shaders.h"

#include <QGuiApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QSurfaceFormat>

#include <optional>
#include <utility>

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
}

C3DViewWidget::C3DViewWidget(C3DViewHost *host, int view) : QOpenGLWidget(host), host_(host), view_(view)
{
    setMouseTracking(true);
}

C3DViewWidget::~C3DViewWidget()
{
    if (program_ && context()) {
        makeCurrent();
        glDeleteProgram(program_);
        glDeleteVertexArrays(1, &vao_);
        doneCurrent();
    }
}

void C3DViewWidget::initializeGL()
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
}

void C3DViewWidget::paintGL()
{
    GLRenderDevice &device = host_->Device();
    // The view's picture is a texture of the device's context. A program that did not turn
    // on Qt::AA_ShareOpenGLContexts gives the widgets contexts of their own: the picture then
    // comes over as an image, read before painting starts (reading switches contexts).
    const bool shared = device.SharesWith(context());
    const unsigned texture = shared ? device.ViewTexture(view_) : 0;
    QImage picture;
    if (!shared) {
        static bool told = false;
        if (!std::exchange(told, true))
            qWarning("3D views: OpenGL contexts are not shared (Qt::AA_ShareOpenGLContexts is off); "
                     "the views copy their pictures through memory");
        picture = device.ViewImage(view_);
        makeCurrent();
    }
    // The picture covers the whole widget: the white ground is drawn only without one.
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
    // The painter on the widget is made only when it has something to draw.
    std::optional<QPainter> painter;
    if (!picture.isNull())
        painter.emplace(this).drawImage(0, 0, picture);
    if (!host_->Application() || host_->Application()->ActiveView != view_)
        return;
    // The bands are drawn over the picture at every paint, so they need no erasing: a dotted
    // black line on a white one shows on any background.
    const RECT r = host_->Application()->Views[size_t(view_)].Rect;
    const auto drawBand = [&](const QRect &band) {
        if (!painter)
            painter.emplace(this);
        painter->setPen(QPen(Qt::white, 1));
        painter->drawRect(band);
        painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter->drawRect(band);
    };
    RECT zoom;
    if (CameraZoomBand(zoom))
        drawBand(QRect(zoom.left - r.left, zoom.top - r.top, zoom.right - zoom.left, zoom.bottom - zoom.top));
    int x1, y1, x2, y2;
    if (host_->SelectionBand && host_->SelectionBand(x1, y1, x2, y2))
        drawBand(QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized());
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
    setCursor(CameraToolCursor(g_iCameraCursor));
}

void C3DViewWidget::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint() + pos();
    emit host_->ViewMouseRelease(p.x(), p.y(), C3DViewHost::ButtonNumber(e->button()),
                                 C3DViewHost::ShiftState(e->modifiers(), e->buttons()));
}

void C3DViewWidget::wheelEvent(QWheelEvent *e)
{
    const QPoint p = e->position().toPoint() + pos();
    emit host_->ViewWheel(p.x(), p.y(), e->angleDelta().y(), C3DViewHost::ShiftState(e->modifiers(), e->buttons()));
}

C3DViewHost::C3DViewHost(QWidget *parent) : QWidget(parent)
{
    device_.OnPresent = [this](int view) { Show(view); };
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
        widgets_[size_t(app_->ActiveView)]->update();
}

void C3DViewHost::LayoutViews()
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

void C3DViewHost::Show(int view)
{
    if (view >= 0 && view < int(widgets_.size()) && widgets_[size_t(view)])
        widgets_[size_t(view)]->update();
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
