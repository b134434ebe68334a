// Nk3D: furniture design for showrooms and workshops.
#include "framework/Paths.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nk3D"));
    Paths::InitProgramFolder(QApplication::arguments());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Nk3D"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
