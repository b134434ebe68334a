#pragma once
// The fronts page of the cabinet page: single and double fronts laid into a section, the current
// front's type, bounds, indents or size, level, hinges and handle, a gap's size and shift, and
// the front's deletion after its question.
#include "nodeframes/FrontNumbers.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPainter;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TCupboard;
class TDependPanel;
class TFloatEdit;
class TFrameBasePanel;
class TFrontPanel;
class TGapFronts;
class TSectionCupboard;
namespace Catalogue {
class TCatalogueTables;
class TFormDBSelFront;
}

class TFrameMatCupboardFronts : public QWidget {
public:
    explicit TFrameMatCupboardFronts(QWidget *parent = nullptr);
    ~TFrameMatCupboardFronts() override;

    void SetOnChange(std::function<void(QObject *)> change) { FOnChange = std::move(change); }
    std::function<void(TDependPanel *)> OnPartSelected;
    // Yes or No to a warning question, and a plain message (message boxes by default).
    std::function<bool(const QString &)> AskYesNo;
    std::function<void(const QString &)> Tell;
    // The plate and band of new fronts: preset with the class settings' names, which a confirmed
    // choice replaces (the front chooser by default); false when not confirmed.
    std::function<bool(QString &plate, QString &edge)> ChooseFront;
    // The catalogue the front chooser reads (none: the program's).
    Catalogue::TCatalogueTables *FrontTables = nullptr;
    // The page's one front chooser, made at its first run, so that it keeps its choice from
    // run to run (none before).
    Catalogue::TFormDBSelFront *FrontChooser() const;

    // Set by the host (a section picked in the front view, a front or gap picked).
    void SetNewFrontSection(TSectionCupboard *section) { FSection = section; }
    void SetFront(TFrontPanel *front) { FFront = front; }
    void SetGap(TGapFronts *gap) { FGap = gap; }
    void Show(TCupboard *cupboard);
    // A cabinet going takes the page's hold on it and its parts.
    void CupboardGone(TCupboard *cupboard);
    void Apply(TCupboard *cupboard);
    // The section for new fronts in green, the current gap in red, the bounds' panels.
    void Paint(QPainter &canvas);
    // A click in the cabinet's active view (its pixels): the gap, else the front, else the
    // undivided section under it becomes current; false when it lies on none.
    bool PickAt(double x, double y);
    // Always dealt with: the front goes after the user's yes.
    bool QueryDelete();
    void BoundChanged(TFrameBasePanel *chooser);

    void sbAddsClick();
    void sbAddNClick();
    void FloatEdit1Exit();
    void FloatEdit2Exit();
    void feBottomExit(TFloatEdit *edit);
    void sbHingeLeftClick(QObject *button);
    void rbRubricClick(QRadioButton *clicked);
    // Enter in the width, the height, an indent, or the gap, depth and handle edits.
    void FloatEdit1KeyPress(int key);
    void FloatEdit2KeyPress(int key);
    void feBottomKeyPress(TFloatEdit *edit, int key);
    void feSizeGapKeyPress(TFloatEdit *edit, int key);
    // A chooser's select button pressed: the other three are released.
    void FrameBasePanel1sbSelectClick() { ReleaseOtherChoosers(FrameBasePanel1); }
    void FrameBasePanel2sbSelectClick() { ReleaseOtherChoosers(FrameBasePanel2); }
    void FrameBasePanel3sbSelectClick() { ReleaseOtherChoosers(FrameBasePanel3); }
    void FrameBasePanel4sbSelectClick() { ReleaseOtherChoosers(FrameBasePanel4); }
    void cbIsHandMouseUp();
    void cbHandsDropDown();
    void cbTypeBackDropDown();

    TFrontPanel *Front() const { return FFront; }
    TGapFronts *Gap() const { return FGap; }
    TSectionCupboard *NewFrontSection() const { return FSection; }
    TCupboard *Cupboard() const { return FCupboard; }

    QStackedWidget *Pages;
    QWidget *TabInfo, *TabFront, *TabGapFronts, *Panel15;
    QRadioButton *rbExclude, *rbInclude, *rbRubric, *rbSize;
    TFrameBasePanel *FrameBasePanel1, *FrameBasePanel2, *FrameBasePanel3, *FrameBasePanel4;
    TFloatEdit *feRight, *feLeft, *feTop, *feBottom, *FloatEdit1, *FloatEdit2, *feDepth, *feRubricX, *feRubricY;
    TFloatEdit *feSizeGap, *feMoveGap;
    QComboBox *cbTypeBack, *cbPatterns, *cbHands;
    QToolButton *sbHingeLeft, *sbHingeRight, *sbHingeTop, *sbHingeBottom;
    QCheckBox *cbIsHand;
    QPushButton *sbAdds, *sbAddN;

private:
    bool Opening(int axis, double &span) const;
    void SizeExit(int axis, NodeFrames::TIndentSide side);
    TFrontPanel *NewFront();
    void ReleaseOtherChoosers(TFrameBasePanel *pressed);
    // The front goes as one undo step "Удаление фасада".
    void DeleteFrontAsOneStep();
    // Closes a front's undo step; undone or redone it draws the cabinet again.
    static void EndFrontStep(TCupboard *cupboard);
    void Render();
    void Changed(QObject *sender);
    TCupboard *FCupboard = nullptr;
    TSectionCupboard *FSection = nullptr;
    TFrontPanel *FFront = nullptr;
    TGapFronts *FGap = nullptr;
    bool FBoundsInUse = false;
    std::function<void(QObject *)> FOnChange;

private:
    QPointer<Catalogue::TFormDBSelFront> FFrontChooser;
    Catalogue::TCatalogueTables *FFrontChooserTables = nullptr;
};
