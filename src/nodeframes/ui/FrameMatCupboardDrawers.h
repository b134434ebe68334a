#pragma once
// The drawers page of the section page: the drawer settings of one section (group gaps, box
// walls, bottom, drawer front, handle, runners), the chosen drawer's height and front gaps,
// drawers added in one undo step, a drawer deleted after its question, its box over the views.
#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TBoxPanel;
class TCupboard;
class TDependPanel;
class TFloatEdit;
class TInfoFurnitureNode;
class TSectionCupboard;

class TFrameMatCupboardBoxs : public QWidget {
public:
    explicit TFrameMatCupboardBoxs(QWidget *parent = nullptr);
    ~TFrameMatCupboardBoxs() override;

    void SetOnChange(std::function<void(QObject *)> change) { FOnChange = std::move(change); }
    std::function<void(TDependPanel *)> OnPartSelected;
    // Yes or No to a warning question, and the count "Еще..." asks for (false: cancelled).
    std::function<bool(const QString &)> AskYesNo;
    std::function<bool(int &count)> AskCount;

    void SetCupboard(TCupboard *cupboard);
    void SetSection(TSectionCupboard *section) { FSection = section; }
    void SetBox(TBoxPanel *box);
    void Show(TCupboard *cupboard, TInfoFurnitureNode *node);
    void Apply(TCupboard *cupboard, TInfoFurnitureNode *node);
    void Paint(QPainter &canvas);
    // Always dealt with: the drawer goes after the user's yes.
    bool QueryDelete();
    void AddBoxes(int count);
    // Parts going (the destroyed bit of the code): a destroyed drawer or section is forgotten.
    void PartNotify(TDependPanel *part, int32_t code);
    // After the adding's step is undone or redone: the cabinet of that identifier shown again.
    void AfterUndoRedo(uint64_t cupboardId);

    void btnDelBoxClick();
    void btnAddBoxClick() { AddBoxes(1); }
    // The menu "1" to "5", "Еще..." at the mouse.
    void btnAddBoxNClick();
    void N11Click() { btnAddBoxClick(); }
    void N61Click();
    void cbHandsSelect();
    // A key in a drawer edit: Enter tells the change; the front gaps show red below zero.
    void feHeightKeyPress(TFloatEdit *edit, int key);
    void feGlGapTopKeyPress(TFloatEdit *edit, int key);
    void feGuideHeightEnter() { feHeightKeyPress(feGuideHeight, Qt::Key_Return); }
    void cbHandsDropDown();
    void cbGuidesDropDown();
    void cbBoxsSelect();
    void sbAllRubricFrontClick();
    void feGlGapTopExit(TFloatEdit *edit);
    void sbLeftPanelClick();

    TBoxPanel *Box() const { return FBox; }
    TSectionCupboard *Section() const { return FSection; }

    QComboBox *cbBoxs, *cbHands, *cbGuides, *cbTypeBack;
    QPushButton *btnAddBox, *btnAddBoxN, *btnDelBox, *sbAllRubricFront;
    QLabel *lbHeightBox;
    QCheckBox *cbStaticHeight, *cbIsLeft, *cbIsRight, *cbBottomIsIclude, *cbIsCutter, *cbCutterIsQuarter, *cbIsBackPanel,
        *cbBackIsInclude, *cbIsFrontPanel, *cbFrontIsInclude, *cbIsFront, *cbIsIncludeFront, *cbIsHand;
    TFloatEdit *feHeight, *feGapFrontTop, *feGapFrontLeft, *feGapFrontRight, *feGapFrontBottom, *feTopGap, *feBottomGap,
        *feRubricBottom, *edRight, *edLeft, *edFront, *edBack, *feDepth, *feWidth, *feCountHands, *feHeightHands,
        *FloatEdit2, *feGuideHeight, *feGlGapTop, *feGlBottomGap, *feGlGapBetween;
    QToolButton *sbFrontMax, *sbFrontEqual, *sbFrontIndividual;
    QToolButton *sbSettings, *sbLeftPanel, *sbRightPanel, *sbBottomPanel, *sbBackPanel, *sbFrontPanel, *sbFront, *sbHands,
        *sbGuides, *sbRubrics;
    QStackedWidget *Pages, *ppBottomBox;
    QMenu *PopupMenu1;
    QWidget *tcSettings, *tcLeftPanel, *tcRightPanel, *tcBottomPanel, *tcBackPanel, *tcFrontPanel, *tcFront, *tcHands,
        *tcGuides, *tcRubrics, *TabSheet1, *TabSheet2, *BottomGroup;

private:
    void PartGone(TDependPanel *part);
    void Changed(QObject *sender);
    void LayBottom();
    void ShowNegativeRed(std::initializer_list<TFloatEdit *> edits);
    TFloatEdit *const *FrontGaps() const { return FFrontGaps; }
    std::function<void(QObject *)> FOnChange;
    TCupboard *FCupboard = nullptr;
    TSectionCupboard *FSection = nullptr;
    TBoxPanel *FBox = nullptr;
    int FBusy = 0;
    TFloatEdit *FFrontGaps[4] = {};
};
