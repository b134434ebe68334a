#pragma once
// The information tree frame: the information nodes of the selected objects as a tree with an
// icon per node type. A click pushes the view's selection to the nodes, an edited label renames
// the node, the type radios retype it and the context menu groups, ungroups and deletes.
#include "framework/Events/TDPEvent.h"

#include <QString>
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
class QComboBox;
class TInfoFurnitureTree;
class TInfoFurnitureNode;
class CFurnitureNode;
class QImage;

class TFrameInfoTree : public QWidget {
    Q_OBJECT
public:
    explicit TFrameInfoTree(QWidget *parent = nullptr);
    ~TFrameInfoTree() override;

    void SetTree(TInfoFurnitureTree *tree);
    // Fills the view with the roots of the nodes; the number of items, 1 when nothing changed.
    int ShowNodes(const std::vector<TInfoFurnitureNode *> &nodes);
    int RebuildFromSelection(bool show = true);
    // The roots of the views' selection in the view (an empty selection empties it).
    void ShowSelection();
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

    // The rows of the panel-kind list: (key, name) of the catalogue's panel types in order.
    void SetPanelKinds(const std::vector<std::pair<int32_t, QString>> &kinds);
    // Row `index` chosen: the current node takes that kind; any other index, no kind (-1).
    void PanelKindChosen(int index);
    QComboBox *PanelKindBox() const { return cbTypesPanel; }

    // The catalogue-object page: what is known of the controlled object, its turns and mirrors.
    void ShowSalonObjectPage(bool show);
    QWidget *SalonObjectPage() const { return tsSalonObject; }
    // A turn of 45 degrees about the vertical (the angle kept within [0, 2 pi)).
    void RotateClockwise();
    void RotateCounterClockwise();
    // Mirrors across x (about the pivot) or across y (keeping the box's centre in place).
    void MirrorHorizontally();
    void MirrorVertically();
    // The object the selection controller holds (none: the buttons do nothing), the scaling of
    // the selected objects, and the main window's export.
    std::function<class CFurnitureAbout *()> ControlledObject;
    std::function<void(float fx, float fy, float fz)> ScaleSelected;
    std::function<void()> ExportModel;

    // The variant display of the catalogue product the page is about (the objects folder binds
    // the product: this frame sits below it). Shown while a product is bound.
    void ShowVariantPanel(bool shown);
    // One execution variant of that product: its key shown as the colour, given to the shown
    // object through the execution-variant form, its picture in the preview.
    void ShowVariant(const QString &key, const QImage &picture);
    // The execution-variant form, prepared for one object, gives it the variant of that key
    // (the main window fills it: the form sits above this frame).
    std::function<void(CFurnitureNode *object, const QString &key)> ApplyVariantToObject;

    // The main window's tool pages: whether this page is current, and switching to it.
    std::function<bool()> IsPageActive;
    std::function<void(bool show)> ShowPage;
    // The views render again.
    std::function<void()> RequestRender;

private:
    void BuildSalonObjectPage();
    void Turn(float step);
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
    void OnNodeDestroy(TInfoFurnitureNode *node);
    void OnNodeChanged(TInfoFurnitureNode *node, uint32_t mask);
    void Refresh();

    QTreeWidget *FView;
    QGroupBox *GroupBox1;
    QRadioButton *rbPart, *rbPanel, *rbDecor, *rbComposite;
    QMenu *PopupMenu;
    QComboBox *cbTypesPanel;
    class QStackedWidget *PanelPages1;
    QWidget *tsSalonObject = nullptr;
    class QLineEdit *edArticle, *edName, *edCost, *edColor, *edWidth, *edHeight, *edDepth;
    class QLabel *VariantPreview = nullptr;
    std::vector<std::pair<int32_t, QString>> FPanelKinds;
    TInfoFurnitureTree *FTree = nullptr;
    // The bound tree's notices of its nodes going and of their names and types changing, ended
    // when the frame is bound to another.
    Events::TLink FNodeGoing, FNodeRenamed;
    TInfoFurnitureNode *FCurrent = nullptr;
    std::vector<TInfoFurnitureNode *> FRoots;
    std::map<TInfoFurnitureNode *, std::pair<TInfoFurnitureNode *, TInfoFurnitureNode *>> FPendingRegroup;
    std::map<TInfoFurnitureNode *, bool> FExpanded;
    bool FNeedRebuild = false;
    bool FNeedRefresh = false;
    bool FNeedSelection = false;  // the selection changed inside an update bracket, the page up
    int FSilent = 0;
};
