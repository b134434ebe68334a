#pragma once
// "Шкаф": the page of one parametric cabinet, its composition with a page per carcass part, its
// overall sizes and the corner cabinet's sides. The node panel never offers it (cabinets live
// only while their block is read), and its change handlers change nothing in the cabinet.
#include "framework/Events/TDPEvent.h"
#include "nodeframes/ui/NodeFrame.h"

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QGroupBox;
class TCupboard;
class TDependPanel;
class TFloatEdit;
class TInfoFurnitureTree;
class TFrameMatCupboardBack;
class TFrameMatCupboardBottom;
class TFrameMatCupboardCover;
class TFrameMatCupboardLegs;
class TFrameMatCupboardSideLeft;
class TFrameMatCupboardSideRight;
class TFrameMatCupboardSidebar;
class TFrameMatCupboardSlatBack;
class TFrameMatCupboardSlatFront;
class TFrameMatCupboardSocle;
class TFrameMatCupboardSection;
class TFrameMatCupboardFronts;
class CFurnitureTree;

class TFrameMatCupboardVerticals;

class TFrameMatCupboard : public TNodeFrame {
public:
    // Reads the defaults of new cabinets from `settingsFile` (the program's cabinet data file
    // when empty) into those of the first tree it is given; a damaged record is told of and the
    // defaults stay.
    explicit TFrameMatCupboard(QWidget *parent = nullptr, const QString &settingsFile = {});
    ~TFrameMatCupboard() override;

    // No node makes the page apply.
    bool SetNode(TInfoFurnitureNode *) override { return false; }
    void SetActive(bool active) override;
    void SetTree(TInfoFurnitureTree *tree);
    // While shown: the marks of the current part page (fronts or section) over the views.
    void PaintOverlay(QPainter &canvas) override;
    // A left click (button 0) in a view picks what the fronts page lays fronts into or edits.
    bool MouseDown(int button, int shift, int x, int y) override;
    // True: the page dealt with the delete request and the window deletes nothing.
    bool QueryDelete(CFurnitureTree *engineTree);
    // Selects the part's node in the tree (a group or a visible node), else the cabinet's.
    // "Закончить редактирование": the cabinet itself is selected.
    void Label6Click() { SelectPart(nullptr); }
    void SelectPart(TDependPanel *part);
    // The corner cabinet's sides applied: its front's angle and width.
    void feLeftSizeExit(QObject *sender);
    void ControlExit(QObject *) {}
    void ControlKeyPress(QObject *sender, int key)
    {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) ControlExit(sender);
    }
    // Enter in a side's size applies the corner sizes as leaving it does.
    void feLeftSizeKeyPress(QObject *sender, int key)
    {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) feLeftSizeExit(sender);
    }
    // The cabinet shown (only tests set one: no command of the program opens the page).
    void SetCupboard(TCupboard *cupboard);
    TCupboard *Cupboard() const { return FCupboard; }
    // Yes or No to a question (the warning box by default).
    std::function<bool(const QString &)> AskYesNo;

    QTabWidget *pcPages;
    QWidget *TabSheet1, *TabSheet2;
    QGroupBox *gpAngle, *gbAngle, *GroupBox6, *GroupBox7;
    QRadioButton *rbAngle, *rbNotAngle, *rbHanding, *rbDesktop;
    TFloatEdit *feAngle, *feSizeAngle, *feRightSize, *feLeftSize;
    QListWidget *clbIsVarLenght, *clbPanels;
    QStackedWidget *Pages;
    QWidget *TabLegs, *TabFronts, *TabSection, *TabSlatFront, *TabSlatBack, *TabSideBar, *TabSocle, *TabBack, *TabBottom,
        *TabSideRight, *TabSideLeft, *TabCover, *TabCupboard, *TabVerticals;
    TFrameMatCupboardLegs *FrameMatCupboardLegs1;
    // The corner cabinet's fillers, on "TabVerticals".
    TFrameMatCupboardVerticals *FrameMatCupboardVerticals1 = nullptr;
    TFrameMatCupboardSlatFront *FrameMatCupboardSlatFront1;
    TFrameMatCupboardSlatBack *FrameMatCupboardSlatBack1;
    TFrameMatCupboardSidebar *FrameMatCupboardSidebar1;
    TFrameMatCupboardSocle *FrameMatCupboardSocle1;
    TFrameMatCupboardBack *FrameMatCupboardBack1;
    TFrameMatCupboardBottom *FrameMatCupboardBottom1;
    TFrameMatCupboardSideRight *FrameMatCupboardSideRight1;
    TFrameMatCupboardSideLeft *FrameMatCupboardSideLeft1;
    TFrameMatCupboardCover *FrameMatCupboardCover1;
    TFrameMatCupboardSection *FrameMatCupboardSection1;
    TFrameMatCupboardFronts *FrameMatCupboardFronts1;
    QPushButton *Label6;
    TFloatEdit *edSizeX, *edSizeY, *edSizeZ;

private:
    // The handlers of the cabinet and part observer lists: the page shows nothing of them.
    void PartNotify(TDependPanel *) {}
    void CupboardNotify(TCupboard *, int32_t) {}
    void OnSelect(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    void OnEndUpdate(TInfoFurnitureTree *tree);
    void CupboardDestroyed(TCupboard *cupboard);
    TCupboard *FCupboard = nullptr;
    TInfoFurnitureTree *FTree = nullptr;
    Events::TLink FCabinetGoing;
    // The cabinet data file to read into the first tree's defaults, while not read.
    QString FSettingsFile;
    bool FSettingsPending = false;
};
