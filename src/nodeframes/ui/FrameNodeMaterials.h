#pragma once
// The node property panel ("Панель объекта"): the tabbed pages of the node selected in the
// document's information tree. It asks each page whether it applies to the node, shows the tabs
// that do, activates the page of the chosen tab and hands it the views' paint, mouse and keys.
// It edits nothing itself. Each main window holds its own.
#include "framework/Events/TDPEvent.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CFurnitureTree;
class QLabel;
class QMenu;
class QPainter;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TFrameFittingsTab;
class TFrameJoints;
class TFrameMatBox;
class TFrameMatCupboard;
class TFrameTransformTab;
class TFrameMatEdge;
class TFrameMatPlate;
class TFrameMatSummary;
class TFrameMatTexture;
class TInfoCanvas;
class TInfoFurnitureNode;
class TInfoFurnitureTree;
class TNodeFrame;
class TFrameMatAnimation;
class TFrameMatFigures;
class TFrameFrameMold;
class TFrameMatShape;
class TFrameMatSystemCoupe;

class TFrameNodeMaterials : public QWidget {
public:
    explicit TFrameNodeMaterials(QWidget *parent = nullptr);
    ~TFrameNodeMaterials() override;

    void SetTree(TInfoFurnitureTree *tree);
    void SetNode(TInfoFurnitureNode *node, bool force);
    void SetActive(bool active);
    bool IsActive() const { return FActive; }
    // Whether Paint and PaintOverlay paint anything.
    bool Paints() const { return FActive && FNode; }
    TInfoFurnitureNode *Node() const { return FNode; }
    void RefreshTabs();
    void PagesChange(bool internal);
    void Paint(TInfoCanvas &canvas);
    void PaintOverlay(QPainter &painter);
    TInfoFurnitureTree *GetInfoTree() const;
    bool MouseDown(int button, int shift, int x, int y);
    bool MouseMove(int shift, int x, int y);
    bool MouseUp(int button, int shift, int x, int y);
    bool KeyDown(int key, int shift);
    bool KeyPress(int key);
    bool KeyUp(int key, int shift);
    // The form's handlers.
    void closeBtnClick();
    // "Поверх окон" toggled (also by the objects catalogue's own button).
    void StayOnTopBtnClick();
    // The empty panel over the whole frame, the stay-on-top button 30 pixels from the right edge.
    void FrameResize();
    // "Закончить редактирование": the cabinet page's own handler, then "Общее".
    void FrameMatCupboard1Label6Click();
    void FrameMatPlate1btnChangeClick();
    void FrameMatSummary1rbPanelClick();
    void FrameMatSummary1rbDecorClick();
    // Asked by the main window before it deletes the selection; true cancels its deletion.
    bool OnDeleteRequest(CFurnitureTree *engineTree);
    std::vector<std::function<bool(CFurnitureTree *)>> OnDelete;

    // The page "Варианты" shows the main window's object parameter frame while the panel is on.
    void HostVariants(QWidget *frame);
    QWidget *ReleaseVariants();
    void ShowVariantsTab();

    // The close button was pressed (the panel is off already); the main window releases its
    // command.
    std::function<void()> OnClosed;
    // "Поверх окон" changed: the main window lays the panel out again.
    std::function<void(bool onTop)> OnStayOnTop;
    // The regime of the view that shows a root node's tree, given to the node when it is left
    // (by default the information tree's view regime; none: the node keeps its own).
    std::function<std::optional<int32_t>(TInfoFurnitureNode *)> ViewRegime;
    // Around a mouse press and release handed to the pages (the controller's node edit).
    std::function<void()> BeginNodeEdit, EndNodeEdit;

    QToolButton *closeBtn = nullptr, *StayOnTopBtn = nullptr;
    // The page list as a pop-up menu whose entries do nothing; hidden on every node change.
    QMenu *pmObjects = nullptr, *miParametrs = nullptr;
    QLabel *Label1 = nullptr, *Image1 = nullptr;
    QWidget *PanelMat = nullptr, *Panel1 = nullptr;
    QTabWidget *Pages = nullptr;
    TFrameMatSummary *FrameMatSummary1 = nullptr;
    TFrameMatTexture *FrameMatTexture1 = nullptr;
    TFrameMatPlate *FrameMatPlate1 = nullptr;
    TFrameMatEdge *FrameMatEdge1 = nullptr;
    TFrameJoints *FrameJoints1 = nullptr;
    TFrameFittingsTab *FrameMatFurniture1 = nullptr;
    QWidget *TabVariant = nullptr;
    // Cabinet pages: no node makes them apply, so their tabs never show.
    TFrameMatCupboard *FrameMatCupboard1 = nullptr;
    TFrameMatBox *FrameMatBox1 = nullptr;
    // The stretch settings page: shown by no node.
    TFrameTransformTab *FrameFurnitTransform1 = nullptr;

    // The pages of shapes, frame moulds and sliding doors (never shown), the segments and the
    // animation of the node.
    TFrameMatShape *FrameMatShape1 = nullptr;
    TFrameFrameMold *FrameFrameMold1 = nullptr;
    TFrameMatSystemCoupe *FrameMatSystemCoupe1 = nullptr;
    TFrameMatFigures *FrameMatFigures1 = nullptr;
    TFrameMatAnimation *FrameMatAnimation1 = nullptr;
    // The animation tab; its page is the animation frame itself.
    QWidget *TabAnimation = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void AddNodePages();
    std::vector<TNodeFrame *> NodePages() const;
    void OnNodeSelect(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    void OnSelect(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    void OnEndUpdate(TInfoFurnitureTree *tree);
    // The shown node's tree tells the panel when a node goes (kept while it shows none).
    void WatchTreeOf(TInfoFurnitureNode *node);
    void NodeDestroyed(TInfoFurnitureNode *node);
    void SetTabShown(QWidget *page, bool shown);
    bool TabShown(QWidget *page) const;
    std::vector<TNodeFrame *> Frames() const;

    TInfoFurnitureNode *FNode = nullptr, *FPendingNode = nullptr;
    bool FPending = false, FActive = false;
    QWidget *FLastSheet = nullptr;
    TInfoFurnitureTree *FTree = nullptr;
    TInfoFurnitureTree *FWatchedTree = nullptr;
    Events::TLink FNodeGoing, FNodeRetyped;
    QVBoxLayout *FVariantLayout = nullptr;
    QWidget *FVariants = nullptr;
};
