// Nk3D: furniture design for showrooms and workshops.
#include "catalogue/CatalogueSetup.h"
#include "framework/Paths.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"
#include "startup/ui/NkApplication.h"
#include "startup/ui/StartupSequence.h"

int main(int argc, char *argv[])
{
    StartupBegin(argc, argv);
    PrepareOpenGLViews();
    TNkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nk3D"));
    Paths::InitProgramFolder(QApplication::arguments());
    Catalogue::InstallCatalogueDatabases();
    Objects::InstallObjectDatabases();
    AddApplicationForm(1, QStringLiteral("TSDIAppForm"), [] {
        auto *form = new TSDIAppForm;
        form->ShowNewProjectDialog = true;
        return form;
    });
    return RunProgram(app);
}
