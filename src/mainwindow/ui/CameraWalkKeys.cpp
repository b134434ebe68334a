/*
 * Moves the active perspective camera while arrow keys are held. The event filter on the panel
 * only records which keys are down; a timer tick turns that record into one step through
 * StepCameraWalk and then asks for a new picture. The timer is set up by the constructor but runs
 * only after Start.
 */
#include "mainwindow/ui/CameraWalkKeys.h"

#include "engine/Camera.h"

#include <QKeyEvent>
#include <QWidget>

TCameraWalkKeys::TCameraWalkKeys(QWidget *panel) : QObject(panel), FPanel(panel)
{
    FTimer.setInterval(CameraWalkIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
    panel->installEventFilter(this);
}

bool TCameraWalkKeys::Tick()
{
    if (!FHeld.Any() || !FPanel->hasFocus() || !ActiveCamera) return false;
    CCamera *camera = ActiveCamera();
    // Orthographic views keep their direction presets.
    if (!camera || camera->m_iProjection != 0) return false;
    TCameraPose pose{camera->m_vEye, camera->m_vTarget, camera->m_vUp, camera->m_vDir};
    StepCameraWalk(pose, FHeld);
    camera->SetLookAt(pose.Eye, pose.Target, pose.Up);
    if (Render) Render();
    return true;
}

bool TCameraWalkKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == FPanel && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat can arrive as pairs of release and press, which would make a held key
        // flicker.
        if (!key->isAutoRepeat()) {
            const bool down = type == QEvent::KeyPress;
            switch (key->key()) {
            case Qt::Key_Up: FHeld.Up = down; break;
            case Qt::Key_Down: FHeld.Down = down; break;
            case Qt::Key_Left: FHeld.Left = down; break;
            case Qt::Key_Right: FHeld.Right = down; break;
            default: break;
            }
        }
    } else if (watched == FPanel && type == QEvent::FocusOut) {
        FHeld = {};
    }
    // Keys are observed, not consumed: the base filter returns false, so the panel still receives
    // them.
    return QObject::eventFilter(watched, event);
}
