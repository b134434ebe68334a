// Nk3D: furniture design for showrooms and workshops.
#include "catalogue/CatalogueSetup.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"
#include "startup/ui/NkApplication.h"
#include "startup/ui/StartupSequence.h"

#include <cstdlib>
#include <QTimer>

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
        form->RestoreWindowPlace();
        // The start-up benchmark: the program ends once the views have shown their first frame.
        if (qEnvironmentVariableIsSet("NK3D_QUIT_AFTER_FIRST_FRAME")) {
            auto *poll = new QTimer(form);
            QObject::connect(poll, &QTimer::timeout, form, [form, poll] {
                // The views are native windows of their own, each in its view widget.
                const auto views = form->findChildren<C3DViewWidget *>();
                if (views.isEmpty()) return;
                poll->stop();
                // Ends at once: the measure is the start, not the program's end.
                QObject::connect(views.first(), &C3DViewWidget::frameSwapped, qApp, [] { std::_Exit(0); });
            });
            poll->start(1);
        }
        return form;
    });
    const int code = RunProgram(app);
    // The catalogue's database connections close while the application object still exists.
    Objects::CloseObjectDatabases();
    return code;
}
