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
    // Parts going: a destroyed drawer or section is forgotten.
    void PartGone(TDependPanel *part);

    void btnDelBoxClick();
    void N61Click();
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
    QWidget *tcSettings, *tcLeftPanel, *tcRightPanel, *tcBottomPanel, *tcBackPanel, *tcFrontPanel, *tcFront, *tcHands,
        *tcGuides, *tcRubrics, *TabSheet1, *TabSheet2, *BottomGroup;

private:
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
