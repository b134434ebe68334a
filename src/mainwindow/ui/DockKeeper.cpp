/*
 * Keeps a dock's place in FPlace and puts it back. Two paths meet there: Restore runs when the
 * dock shows, or when it floats or docks while visible, and writes the place to the dock; Note
 * runs on moves and resizes of the visible dock and reads the place from it. FRestoring keeps the
 * two from feeding each other.
 */
#include "mainwindow/ui/DockKeeper.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace {
bool OnSomeScreen(const QRect &rect)
{
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect)) return true;
    return false;
}

bool Beside(Qt::DockWidgetArea area) { return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea; }
}

TDockKeeper::TDockKeeper(QMainWindow *window, QDockWidget *dock, const TDockPlace &kept)
    : QObject(dock), FWindow(window), FDock(dock), FPlace(kept)
{
    if (FPlace.Area && FDock->isAreaAllowed(Qt::DockWidgetArea(FPlace.Area)))
        FWindow->addDockWidget(Qt::DockWidgetArea(FPlace.Area), FDock);
    // Set before the event filter and the signals are connected, so this change is not taken for
    // one made by the user; sizes wait for the first Show.
    FDock->setFloating(FPlace.Floating);
    FDock->installEventFilter(this);
    connect(FDock, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        FPlace.Floating = floating;
        if (FDock->isVisible()) Restore();
    });
    connect(FDock, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        if (area != Qt::NoDockWidgetArea) FPlace.Area = area;
    });
}

bool TDockKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FDock) {
        if (event->type() == QEvent::Show) Restore();
        else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && FDock->isVisible() && !FRestoring) Note();
    }
    return false;
}

void TDockKeeper::Restore()
{
    FRestoring = true;
    if (FDock->isFloating()) {
        // A kept rectangle that touches no screen, as after a monitor is unplugged, is given up
        // for the first place.
        if (!FPlace.Float.isValid() || !OnSomeScreen(FPlace.Float)) FPlace.Float = FirstFloat ? FirstFloat() : QRect();
        // (Kept as given: a window placed where it already is hears of no move.)
        if (FPlace.Float.isValid()) FDock->setGeometry(FPlace.Float);
    } else {
        const int extent = FPlace.Extent > 0 ? FPlace.Extent : FirstExtent ? FirstExtent() : 0;
        if (extent > 0)
            FWindow->resizeDocks({FDock}, {extent}, Beside(FWindow->dockWidgetArea(FDock)) ? Qt::Horizontal : Qt::Vertical);
    }
    FRestoring = false;
}

void TDockKeeper::Note()
{
    // Between floating and docked the sizes are Qt's own, until the change is told.
    if (FDock->isFloating() != FPlace.Floating) return;
    if (FPlace.Floating) {
        FPlace.Float = FDock->geometry();
        return;
    }
    const Qt::DockWidgetArea area = FWindow->dockWidgetArea(FDock);
    if (area == Qt::NoDockWidgetArea) return;
    FPlace.Area = area;
    // A left dock of 300 by 700 keeps 300; a bottom one of 900 by 200 keeps 200.
    FPlace.Extent = Beside(area) ? FDock->width() : FDock->height();
}
