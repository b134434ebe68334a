#pragma once
// The grid and the binding of moved objects in the main window: "Сетку" shows the views' grid,
// "Привязка к объектам" snaps a moved object to the guides of the others, "Выравнивание к
// стенам" aligns it to the walls. The grid and the rulers go with the snapping: choosing the
// wall alignment (or no binding) takes both away. Pressing in a view binds the way the view
// suits: alignment to the walls in the perspective, snapping elsewhere.
#include <QObject>
#include <QPointer>
#include <functional>

class CFurnitureTree;
class CMyD3DApp;
class QAction;
class TMainToolBar;
class TSDIAppForm;

class TGridBindCommands : public QObject {
    Q_OBJECT
public:
    TGridBindCommands(TSDIAppForm &form, TMainToolBar *bar);
    // The scene the commands act on, once it exists; the views get their grids and the
    // binding starts as the wall alignment.
    void Bind(CMyD3DApp *app, CFurnitureTree *tree);
    void Unbind();

    // The grid command: `toggle` for the menu item and the button (other callers only apply
    // the item's mark).
    void ShowGridClick(bool toggle);
    // The binding command of a bind button or item; null: snapping when the grid or the
    // rulers are shown.
    void BindActionClick(QAction *sender);
    // A press in another view: perspective presses the wall alignment, other views the snap.
    void PressBindButton(bool perspective);
    // 0 none, 1 snap to objects, 2 align to walls.
    int BindMode() const { return FMode; }

private:
    void SetMode(int mode);
    QAction *Ruler() const;
    TSDIAppForm &FForm;
    CMyD3DApp *FApp = nullptr;
    CFurnitureTree *FTree = nullptr;
    int FMode = 0;
    QAction *mmaShowGrid, *ShowGridBtn, *mmaBindLines, *mmaBindPlanes, *BindLinesBtn, *BindPlanesBtn;
    QPointer<QAction> FModeLines, FModePlanes;  // the same binds in the menu "Режим"
};
