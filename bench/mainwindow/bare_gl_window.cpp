// The yardstick of the start-up benchmark: an empty main window with one OpenGL view, ended at
// its first frame.
#include <QApplication>
#include <QMainWindow>
#include <QOpenGLWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *view = new QOpenGLWidget(&window);
    window.setCentralWidget(view);
    window.resize(1280, 860);
    QObject::connect(view, &QOpenGLWidget::frameSwapped, &app, [] { QCoreApplication::exit(0); });
    window.show();
    return app.exec();
}
