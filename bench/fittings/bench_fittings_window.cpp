// "Каталоги" > "Фурнитура" in the real main window at 1920 x 1080 over the shipped catalogues:
// the user's wait from the command until the fittings catalogue window is on the screen and
// answers: laid out and painted, then no turn of the event loop longer than 50 ms for the next
// 2 s (work the window leaves to the loop after its first paint keeps the user waiting as well).
// Each open makes the window anew. Then what the window loads when the user reaches it: the first
// fitting selected in a window just opened, until its model is drawn in the preview (the
// preview's engine is made then). Goal: under 1 s each (the worst of the runs).
// Qt's file dialogs start in the folder the last one visited, which Qt keeps for every program
// of the user (QtProject.conf). Each case runs in a program of its own, its first open the first
// of a session, with a settings folder of its own: over a new project and over a kitchen of 30
// products of the shipped objects catalogue (the four board-built cabinets with their fittings
// among them), the dialogs' last folder empty and holding 50,000 model files.
// Needs a display: xvfb-run with a 1920 x 1080 screen.
#include "../include/Goal.h"
#include "CatalogueDriver.h"
#include "ShippedCatalogues.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/PreviewFrame.h"
#include "controls/ui/MessageBox.h"
#include "engine/ui/ViewHost.h"
#include "fittings/MasterFurniture.h"
#include "fittings/ui/FittingsDBForm.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QUrl>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
using namespace Objects;

double Ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Paints of one widget, counted.
class TPaintCount : public QObject {
public:
    int Paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Paints += event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

struct TShowroom {
    QTemporaryDir root;
    std::unique_ptr<TSDIAppForm> form;
    TCatalogueDriver drive;

    bool Make()
    {
        SetMessageHook([](QMessageBox::Icon, const QString &, const QString &) { return int(QMessageBox::Ok); });
        Paths::SetProgramFolder(root.path());
        OpenShippedCatalogues(root.path());
        if (!Catalogue::CatalogueDatabases() || !ObjectDatabases()) return false;
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->resize(1920, 1080);
        form->show();
        drive.Form = form.get();
        Settle();
        form->mi3DPlaneClick();
        Settle();
        return true;
    }
    ~TShowroom()
    {
        form.reset();
        CloseShippedCatalogues();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // 30 products dropped into view 0: the four board cabinets, then kitchen units.
    bool MakeKitchen()
    {
        QAction *catalogue = drive.Command("BtnRoomCatalogue");
        if (!catalogue) return false;
        if (!catalogue->isChecked()) catalogue->trigger();
        Settle();
        const QRect area = drive.View()->geometry();
        const auto drop = [&](const QString &folder, const QString &product, int i) {
            if (!drive.ItemAt(product)) {
                for (int up = 0; up < 4 && !drive.ItemAt(folder); ++up) drive.Browser()->btnUp->click();
                drive.OpenFolder(folder);
            }
            drive.PressProduct(product);
            const QPoint at = area.topLeft() + QPoint(area.width() * (2 + i % 6) / 10, area.height() * (3 + i / 6) / 10);
            drive.ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            drive.ViewMouse(QEvent::MouseMove, at + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
            drive.Click(at + QPoint(1, 1));
        };
        int i = 0;
        for (const char *board : {"Тумба с полкой 600", "Тумба с ящиками 400", "Шкаф навесной 800", "Шкаф платяной 1000"})
            drop(QStringLiteral("Корпусная мебель"), QString::fromUtf8(board), i++);
        while (i < 30) drop(QStringLiteral("Кухня - нижние модули"), QStringLiteral("Стол-тумба 600"), i++);
        catalogue->trigger();
        Settle();
        return drive.TopCount() == 30 && !TMasterFurniture::Masters().empty();
    }
    Fittings::TFormDBFurniture *Window() const { return form->findChild<Fittings::TFormDBFurniture *>(); }
    // "Каталоги" > "Фурнитура" with the window made anew, until it is on the screen and
    // answers; milliseconds (a minute: it never came).
    double OpenFittings()
    {
        delete Window();
        Settle();
        TPaintCount paints;
        QElapsedTimer t;
        t.start();
        drive.Command("mmaFurnitures")->trigger();
        Fittings::TFormDBFurniture *window = Window();
        if (!window) return 60000;
        window->installEventFilter(&paints);
        while (!(window->windowHandle() && window->windowHandle()->isExposed() && paints.Paints > 0) && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        double answers = Ms(t);
        // A turn of the loop longer than 50 ms within 2 s of the paint: the wait ends after it.
        const double painted = answers;
        while (Ms(t) < painted + 2000) {
            const double from = Ms(t);
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (Ms(t) - from > 50) answers = Ms(t);
        }
        window->removeEventFilter(&paints);
        return answers;
    }
    // The first fitting of the catalogue selected in the window just opened, until the
    // preview has swapped its picture; milliseconds (a minute: never).
    double ShowFirstFitting()
    {
        Fittings::TFormDBFurniture *window = Window();
        Catalogue::TDBTableFurniture *fittings = Catalogue::CatalogueDatabases()->TableFurnitures;
        if (!window || !fittings || fittings->Count() == 0) return 60000;
        Fittings::TFrameDBRowFurniture *record = window->FrameDBFurniture1->FrameDBRowFurniture1;
        QElapsedTimer t;
        t.start();
        window->FrameDBFurniture1->FrameABaseTree1->SelectRow(fittings->AtBase(0));
        auto *view = record->D3DPreviewFrame1->findChild<C3DViewWidget *>();
        if (!view || record->Current() != fittings->AtBase(0)) return 60000;
        bool swapped = false;
        QObject::connect(view, &C3DViewWidget::frameSwapped, window, [&swapped] { swapped = true; });
        while (!swapped && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 1);
        return Ms(t);
    }
};

// Each of `runs` measures, printed under `name` with the worst beside the goal (under 1 s).
void Report(const QString &name, int runs, const std::function<double()> &measure)
{
    double worst = 0;
    QString each;
    for (int i = 0; i < runs; ++i) {
        const double ms = measure();
        worst = std::max(worst, ms);
        each += QStringLiteral(" %1").arg(ms, 0, 'f', 0);
    }
    std::printf("%-62s %9.1f  (each:%s)\n", qPrintable(name), worst, qPrintable(each));
    PrintGoal(name.toStdString() + ", the worst", worst, TGoalRelation::Below, 1000, " ms");
}

// `count` empty model files in a new folder.
bool FillFolder(const QString &folder, int count)
{
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/model-%2.3ds").arg(folder).arg(i));
        if (!file.open(QIODevice::WriteOnly)) return false;
    }
    return true;
}
}

// `--folder-files N [--kitchen]`: one case, the dialogs' last folder holding N files; without
// it, the program runs itself for each case.
int main(int argc, char **argv)
{
    int runs = 5, files = -1;
    bool kitchen = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--kitchen") kitchen = true;
        if (i + 1 == argc) break;
        if (QByteArray(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (QByteArray(argv[i]) == "--folder-files") files = std::max(0, std::atoi(argv[i + 1]));
    }
    if (files < 0) {
#ifdef NDEBUG
        std::printf("nk3d_build: optimised (NDEBUG)\n");
#else
        std::printf("nk3d_build: DEBUG: figures not comparable\n");
#endif
        std::printf("%-62s %9s\n", qPrintable(QStringLiteral("the user's wait (ms, worst of %1 runs)").arg(runs)), "worst");
        std::fflush(stdout);
        int failed = 0;
        for (int count : {0, 50000})
            for (bool withKitchen : {false, true}) {
                QStringList arguments{QStringLiteral("--runs"), QString::number(runs), QStringLiteral("--folder-files"),
                                      QString::number(count)};
                if (withKitchen) arguments << QStringLiteral("--kitchen");
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedChannels);
                child.start(QStringLiteral("/proc/self/exe"), arguments);
                failed += !child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0;
            }
        return failed;
    }
    // A settings folder of this program's own, its dialogs' last folder holding the files; made
    // before the application reads any setting.
    QTemporaryDir settings, models;
    if (!settings.isValid() || !models.isValid() || !FillFolder(models.path(), files)) {
        std::printf("the folders of the dialogs were not made\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    {
        QSettings dialogs(settings.filePath(QStringLiteral("QtProject.conf")), QSettings::IniFormat);
        dialogs.setValue(QStringLiteral("FileDialog/lastVisited"), QUrl::fromLocalFile(models.path()).toString());
    }
    PrepareViewContexts();
    QApplication application(argc, argv);
    UndoRedo::CreateUndoStack(100);
    TShowroom room;
    if (!room.Make()) {
        std::printf("no showroom: the shipped catalogues or the display are missing\n");
        return 1;
    }
    if (kitchen && !room.MakeKitchen()) {
        std::printf("the kitchen of 30 products with its fittings was not built (%d products)\n", room.drive.TopCount());
        return 1;
    }
    const QString scene = kitchen ? QStringLiteral("a kitchen of 30 products") : QStringLiteral("a new project");
    const QString folder = QStringLiteral(", dialogs' folder of %1 files").arg(files);
    Report(QStringLiteral("window opened over ") + scene + folder, runs, [&] { return room.OpenFittings(); });
    Report(QStringLiteral("first fitting drawn, over ") + scene + folder, runs, [&] {
        room.OpenFittings();
        return room.ShowFirstFitting();
    });
    return 0;
}
