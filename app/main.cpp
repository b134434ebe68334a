// Nk3D: furniture design for showrooms and workshops.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"
#include "startup/ui/NkApplication.h"
#include "startup/ui/StartupSequence.h"

#include <cstdlib>
#include <thread>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {
// A first start copies the default data, catalogue and objects into the data root, each file
// synced before it takes its name. The copies wait on the disk, not on the processor, so they
// run on a thread of their own while the application object sets itself up; the start-up
// waits for them before the data root is first read. They are the same calls, in the same
// order, the start-up would make itself; its own calls then find every file there.
class TFirstStartCopies {
public:
    explicit TFirstStartCopies(int argc, char *argv[])
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        // The thread that made the first Qt object is Qt's main thread: this one, not the copier.
        QThread::currentThread();
        // Where the application object will say the program lies.
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        const QString root = QDir::cleanPath(QDir(Paths::DataRootOf(arguments)).absolutePath());
        FCopier = std::jthread([this, program, root] {
            Paths::SeedDataFolder(Paths::InstalledDataFolder(program), root);
            FCatalogue = Catalogue::CopyDefaultCatalogue(Catalogue::DefaultCatalogueFolder(program), root);
            Objects::SeedDefaultObjects(Objects::DefaultObjectsFolder(program), root);
        });
    }
    // The default catalogue's copies, once every copy is made.
    Catalogue::TCatalogueSeed Wait()
    {
        if (FCopier.joinable()) FCopier.join();
        return FCatalogue;
    }

private:
    Catalogue::TCatalogueSeed FCatalogue;
    std::jthread FCopier;
};
}

int main(int argc, char *argv[])
{
    StartupBegin(argc, argv);
    PrepareOpenGLViews();
    TFirstStartCopies copies(argc, argv);
    TNkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nk3D"));
    const Catalogue::TCatalogueSeed catalogue = copies.Wait();
    Paths::InitProgramFolder(QApplication::arguments());
    Catalogue::InstallCatalogueDatabases(catalogue);
    Objects::InstallObjectDatabases();
    AddApplicationForm(1, QStringLiteral("TSDIAppForm"), [] {
        auto *form = new TSDIAppForm;
        form->ShowNewProjectDialog = true;
        form->RestoreWindowPlace();
        // The start-up benchmark: the program ends once a view has shown its first rendered
        // picture (a view exposed before the first render shows only its white ground).
        if (qEnvironmentVariableIsSet("NK3D_QUIT_AFTER_FIRST_FRAME")) {
            auto *poll = new QTimer(form);
            QObject::connect(poll, &QTimer::timeout, form, [form, poll] {
                // The views are native windows of their own, each in its view widget.
                const auto views = form->findChildren<C3DViewWidget *>();
                if (views.isEmpty()) return;
                poll->stop();
                // Ends at once: the measure is the start, not the program's end.
                QObject::connect(views.first(), &C3DViewWidget::frameSwapped, qApp, [form] {
                    if (form->D3DApp() && form->D3DApp()->RendersDone > 0) std::_Exit(0);
                });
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
