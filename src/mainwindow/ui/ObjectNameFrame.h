#pragma once
// TfrmObjectName: the scene's objects by name in a drop-down list beside the chosen object's
// display colour. Choosing an entry selects the object ("Не выбран" clears the selection), a
// click on the colour recolours it. The list follows the information tree; inside the tree's
// update bracket it only notes that a refresh is due and refreshes once when the bracket closes.
#include <QWidget>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QToolButton;
class TInfoFurnitureTree;
class TInfoFurnitureNode;

class TfrmObjectName : public QWidget {
    Q_OBJECT
public:
    explicit TfrmObjectName(QWidget *parent = nullptr);
    ~TfrmObjectName() override;

    // Follows `tree` (none: follows nothing); the list is not refreshed here.
    void SetInfoTree(TInfoFurnitureTree *tree);
    void RefreshObjectList();
    // The colour chooser (a test seam): the chosen colour, or an invalid one for cancel.
    std::function<QColor(const QColor &start)> ChooseColour;
    std::function<void()> RequestRender;

    void ComboObjectsSelect(int index);
    void PanelColorClick();

    QComboBox *ComboObjects = nullptr;
    QToolButton *PanelColor = nullptr;
    // Buttons join at the right end (the select-by-name button).
    QHBoxLayout *ButtonRow() const { return FRow; }
    int RefreshCount() const { return FRefreshCount; }

private:
    bool ObjectsChanged(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    bool NodesChanged(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    bool Regrouped(TInfoFurnitureNode *, TInfoFurnitureNode *, TInfoFurnitureNode *);
    bool Ungrouped(TInfoFurnitureTree *tree);
    bool TreeBeginUpdate(TInfoFurnitureTree *tree);
    bool TreeEndUpdate(TInfoFurnitureTree *tree);
    bool TreeCleared(TInfoFurnitureTree *tree);
    void AskRefresh();
    void Subscribe(bool on);
    void ShowColour(const QColor &colour);
    class CFurnitureNode *ChosenNode() const;

    TInfoFurnitureTree *FInfoTree = nullptr;
    bool FRefreshPending = false;
    bool FRefreshQueued = false;  // a refresh waits for the event loop
    int FRefreshCount = 0;
    QColor FColour;
    QHBoxLayout *FRow = nullptr;
};
