#pragma once
// The arrow keys of the drawing panel walk the active perspective camera. The held keys come
// from press and release events (auto-repeat ignored) and are forgotten when the panel loses
// the focus, so a release missed elsewhere never leaves the camera walking.
#include "mainwindow/CameraWalk.h"

#include <QObject>
#include <QTimer>
#include <functional>

class CCamera;
class QWidget;

class TCameraWalkKeys : public QObject {
    Q_OBJECT
public:
    // The panel whose keys and focus are followed.
    explicit TCameraWalkKeys(QWidget *panel);

    std::function<CCamera *()> ActiveCamera; // null while there is no scene
    std::function<void()> Render;

    // The main window starts the timer once its scene exists.
    void Start() { FTimer.start(); }
    const TArrowKeys &Held() const { return FHeld; }
    // One tick of the timer: true when the camera moved.
    bool Tick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *FPanel;
    QTimer FTimer;
    TArrowKeys FHeld;
};
