#pragma once
// The page "Общее": the shown node's name, type, panel kind and visibility, read only, with the
// size of its object in millimetres in the caption of its first group.
#include "framework/Events/TDPEvent.h"
#include "nodeframes/ui/NodeFrame.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TFloatEdit;
class TInfoFurnitureTree;

class TFrameMatSummary : public TNodeFrame {
public:
    explicit TFrameMatSummary(QWidget *parent = nullptr);
    ~TFrameMatSummary() override;
    bool SetNode(TInfoFurnitureNode *node) override;
    // While "Заменить на объект..." is down, clicks in the views are taken and do nothing.
    bool MouseDown(int button, int shift, int x, int y) override;
    void Refresh();
    // The form's handlers: the input controls have no action; Enter in the name or the cost
    // leaves them as leaving does; "<<" copies the panel kind into the name.
    void edNameExit() {}
    void edNameKeyPress(int key)
    {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) edNameExit();
    }
    void feCostKeyPress(int key) { edNameKeyPress(key); }
    void sbReplaceClick() {}
    void sbReplaceBaseClick() {}
    void sbRotateBaseClick() {}
    void spContructorClick() {}
    void SpeedButton2Click() {}
    void rbCostAutoClick() {}
    void VisibleCheckBoxClick() {}
    void PutWordSBClick();

    // The panel kinds (key, name) in table order; by default the catalogue's "PanelTypes".
    std::function<std::vector<std::pair<int32_t, QString>>()> PanelKinds;

    QGroupBox *gbGlobal = nullptr, *gbSummary = nullptr;
    QLineEdit *edName = nullptr;
    QToolButton *sbReplace = nullptr, *sbReplaceBase = nullptr, *sbRotateBase = nullptr, *PutWordSB = nullptr;
    // The design regime's and the cost's controls: kept hidden, they change nothing.
    QWidget *plRegime = nullptr;
    QToolButton *spContructor = nullptr, *SpeedButton2 = nullptr;
    QGroupBox *gbCost = nullptr;
    QRadioButton *rbCostAuto = nullptr, *rbCostManual = nullptr, *rbCostDB = nullptr;
    TFloatEdit *feCost = nullptr;
    QRadioButton *rbPanel = nullptr, *rbFurniture = nullptr, *rbDecor = nullptr, *rbPart = nullptr,
                 *rbComposite = nullptr, *rbFront = nullptr;
    QCheckBox *VisibleCheckBox = nullptr;
    QComboBox *cbTypesPanel = nullptr;
    QStackedWidget *Pages = nullptr;
    QWidget *TabPanel = nullptr;

private:
    void NodeChanged(TInfoFurnitureNode *node, uint32_t mask);
    int FRefreshing = 0;
    // The shown node's tree's notice of its nodes' names and types changing, taken again when a
    // node of another tree is shown.
    TInfoFurnitureTree *FWatchedTree = nullptr;
    Events::TLink FNodeChanged;
};
