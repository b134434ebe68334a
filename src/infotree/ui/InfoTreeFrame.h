#pragma once
// The information tree frame: the information nodes of the selected objects as a tree with an
// icon per node type. A click pushes the view's selection to the nodes, an edited label renames
// the node, the type radios retype it and the context menu groups, ungroups and deletes.
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;
class QRadioButton;
class QMenu;
class TInfoFurnitureTree;
class TInfoFurnitureNode;

class TFrameInfoTree : public QWidget {
    Q_OBJECT
public:
    explicit TFrameInfoTree(QWidget *parent = nullptr);
    ~TFrameInfoTree() override;

    void SetTree(TInfoFurnitureTree *tree);
    // Fills the view with the roots of the nodes; the number of items, 1 when nothing changed.
    int ShowNodes(const std::vector<TInfoFurnitureNode *> &nodes);
    int RebuildFromSelection(bool show = true);
    void RefreshIcons();
    void UpdateTypeRadios(TInfoFurnitureNode *node);

    TInfoFurnitureNode *Current() const { return FCurrent; }
    const std::vector<TInfoFurnitureNode *> &Roots() const { return FRoots; }
    QTreeWidget *View() const { return FView; }
    QTreeWidgetItem *ItemOf(const TInfoFurnitureNode *node) const;

    // Commands of the context menu.
    void GroupSelected();
    void UngroupSelected();
    void DeleteSelected();
    void SetCurrentType(int32_t type);

    // The main window's tool pages: whether this page is current, and switching to it.
    std::function<bool()> IsPageActive;
    std::function<void(bool show)> ShowPage;
    // The views render again.
    std::function<void()> RequestRender;

private:
    QTreeWidgetItem *AddNodeItem(TInfoFurnitureNode *node, QTreeWidgetItem *parent);
    void ViewSelectionChanged();
    void ItemEdited(QTreeWidgetItem *item, int column);
    void ContextMenu(const QPoint &at);
    void Render();

    // Handlers of the tree's and the nodes' events.
    bool OnEngineSelect(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    bool OnNodeSelect(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    bool OnBeginUpdate(TInfoFurnitureTree *tree);
    bool OnEndUpdate(TInfoFurnitureTree *tree);
    bool OnStructureChanged(TInfoFurnitureNode *node, TInfoFurnitureNode *oldParent, TInfoFurnitureNode *newParent);
    bool OnVisible(TInfoFurnitureNode *node);
    bool OnNodeDestroy(TInfoFurnitureNode *node);
    void OnNodeChanged(TInfoFurnitureNode *node, uint32_t mask);
    void Refresh();

    QTreeWidget *FView;
    QGroupBox *GroupBox1;
    QRadioButton *rbPart, *rbPanel, *rbDecor, *rbComposite;
    QMenu *PopupMenu;
    TInfoFurnitureTree *FTree = nullptr;
    TInfoFurnitureNode *FCurrent = nullptr;
    std::vector<TInfoFurnitureNode *> FRoots;
    std::map<TInfoFurnitureNode *, std::pair<TInfoFurnitureNode *, TInfoFurnitureNode *>> FPendingRegroup;
    std::map<TInfoFurnitureNode *, bool> FExpanded;
    bool FNeedRebuild = false;
    bool FNeedRefresh = false;
    int FSilent = 0;
    std::shared_ptr<TFrameInfoTree *> FAlive;  // cleared when the frame goes: the change list keeps a closure
};
