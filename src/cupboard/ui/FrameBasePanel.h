#pragma once
// The base-panel frame of the cabinet editors: one button starts or ends picking the base
// panel in a view, the other chooses the side of it that the edited part stands on; over the
// 3D view it outlines the base panel (green) and its basing face (lime).
#include "cupboard/TDependPanel.h"

#include <QWidget>
#include <functional>

class QPainter;
class QToolButton;
class CMyD3DApp;
class TInfoFurnitureTree;

class TFrameBasePanel : public QWidget {
    Q_OBJECT
public:
    explicit TFrameBasePanel(QWidget *parent = nullptr);
    // The outline leaves the view with the frame.
    ~TFrameBasePanel() override;

    bool IsSelecting() const;
    // Draws over the tree's 3D view from now on (and no longer over the one before).
    void SetTree(TInfoFurnitureTree *tree, void *data);
    void SetBasePanel(TBasePanel &reference);
    void GetBasePanel(TBasePanel &reference) const;
    void SyncSelectButton();
    // The base panel and its basing face, whatever page is shown.
    void Draw(QPainter &canvas);

    QToolButton *sbSelect = nullptr;
    QToolButton *sbIsSumSize = nullptr;
    TInfoFurnitureTree *FTree = nullptr;
    void *FOwnerData = nullptr;
    TDependPanel *FPanel = nullptr;
    bool FShowBox = false;
    bool FAlongX = true;
    std::function<void(TFrameBasePanel *)> FOnSideChange;
    // Whether the main window shows the cabinet page (the outline is drawn only then).
    std::function<bool()> IsPageActive;

private:
    void sbSelectClick();
    void sbIsSumSizeClick();
    void PaintOverView(QPainter &canvas);
    void PaintBase(QPainter &canvas);
    CMyD3DApp *App() const;
    CMyD3DApp *FApp = nullptr; // the view the outline is registered with
};
