#pragma once
// A dock of the main window that keeps the place the user gave it: docked, the side it lies at
// and its height below the views (its width beside them); floating, its window's rectangle.
// Whenever the dock shows, floats or docks again, that place comes back; a dock with no place of
// that kind kept yet takes the first one the window gives (none given: Qt's own).
#include "mainwindow/WindowSettings.h"

#include <QObject>
#include <functional>

class QDockWidget;
class QMainWindow;

class TDockKeeper : public QObject {
public:
    // The dock goes to the kept side, floating or not as kept.
    TDockKeeper(QMainWindow *window, QDockWidget *dock, const TDockPlace &kept);

    // The first place of the dock at the window's present size: its docked extent, its floating
    // window's rectangle in screen pixels.
    std::function<int()> FirstExtent;
    std::function<QRect()> FirstFloat;

    // The place as the user left it, to be written at the window's close.
    const TDockPlace &Place() const { return FPlace; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Restore();
    void Note();
    QMainWindow *FWindow;
    QDockWidget *FDock;
    TDockPlace FPlace;
    bool FRestoring = false;
};
