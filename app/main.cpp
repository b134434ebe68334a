// Nk3D: furniture design for showrooms and workshops.
#include "framework/Paths.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "startup/ui/NkApplication.h"
#include "startup/ui/StartupSequence.h"

#include <QSurfaceFormat>

int main(int argc, char *argv[])
{
    StartupBegin(argc, argv);
    // The views show the pictures the engine's own context renders: the contexts share.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    TNkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nk3D"));
    Paths::InitProgramFolder(QApplication::arguments());
    AddApplicationForm(1, QStringLiteral("TSDIAppForm"), [] { return new TSDIAppForm; });
    return RunProgram(app);
}
