#pragma once
// The view commands of the main window on the active view: direction presets, perspective and
// orthographic projection, render modes, the camera tools (zoom, zoom to an area, pan, zoom in
// all views, rotation), zoom in
// and out, showing the selected or all objects. They are reached from the view pop-up (a click
// on a view's caption), the "Вид" menu, the tool bar and the key table.
#include "mainwindow/ViewPresets.h"

#include <QObject>

class QAction;
class QMenu;
class TMainToolBar;
class TSDIAppForm;

class TViewCommands : public QObject {
    Q_OBJECT
public:
    // Adds the commands to the window (its menu bar and the given tool bar).
    TViewCommands(TSDIAppForm &form, TMainToolBar *bar);

    // Places the active view's camera and names the view; a free caption takes back the camera a
    // direction preset replaced.
    void ApplyViewPreset(const QString &caption, bool perspective, D3DVECTOR eye, D3DVECTOR target, D3DVECTOR up);
    void Direction(TViewDirection direction);
    void Projection(bool perspective);
    void RenderMode(int mode);
    void AlignAll();
    void AlignSelected();
    void Zoom(int command);
    // The pop-up of the views, opened at a panel point.
    QMenu *PopupCamera() const { return FPopup; }
    void OpenPopup(int panelX, int panelY);
    const TFreeCamera &FreeCamera() const { return FFree; }

private:
    void CameraToolClick(QAction *button, int kind);
    // "Вращение Ctrl+R": the camera rotation tool, or back to the objects mode.
    void RotateClick(QAction *button);
    // The cameras the zoom in all views works on: the four views' own.
    void TakeViewCameras();
    TSDIAppForm &FForm;
    QMenu *FPopup = nullptr;
    TFreeCamera FFree;
};
