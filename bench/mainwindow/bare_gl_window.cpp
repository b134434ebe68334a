// The yardstick of the start-up benchmark: a main window with one OpenGL view, placed as the
// program places its window on a first start (filling the screen, maximised), that draws a
// picture and ends as soon as that picture is on the screen, as the program does.
#include <QApplication>
#include <QMainWindow>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QScreen>

#include <cstdlib>

namespace {
class TPictureView : public QOpenGLWidget, protected QOpenGLFunctions {
protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override
    {
        glClearColor(0.55f, 0.6f, 0.7f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *view = new TPictureView;
    window.setCentralWidget(view);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    // Ends at once, as the program does: the measure is the start, not the end.
    QObject::connect(view, &QOpenGLWidget::frameSwapped, &app, [] { std::_Exit(0); });
    window.show();
    return app.exec();
}
