#pragma once
// The page "Купе" for a sliding-door system and its fronts, with the two front pages it embeds:
// a plain front and a framed one. Nothing in the program edits sliding-door systems through it:
// it answers no node, so its tab stays hidden, and its controls change nothing.
#include "nodeframes/ui/NodeFrame.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QTableWidget;
class TFloatEdit;
class TNkComboBox;
class TNkImage;
class TNkSpeedButton;
class TSpinButton;

// The size and the overlap boxes both front pages have, with their handlers.
class TFrameFrontCoupeSizes : public QWidget {
public:
    void feSizeExit() {}
    void feSizeKeyPress(QChar &) {}
    void feGapExit() {}
    void feGapKeyPress(QChar &) {}
    void IsCustomSizeClick() {}
    void IsCustomGapClick() {}
    void btnApplySizeToAllClick() {}
    void btnApplyGapToAllClick() {}
    void cbUpRollersChange() {}
    void cbDownRollersChange() {}

    QGroupBox *grpSize = nullptr, *grpGap = nullptr, *GroupBox1 = nullptr;
    TFloatEdit *feHeight = nullptr, *feWidth = nullptr, *feGapLeft = nullptr, *feGapRight = nullptr;
    QCheckBox *IsCustomSize = nullptr, *IsCustomGap = nullptr;
    TNkSpeedButton *btnApplySizeToAll = nullptr, *btnApplyGapToAll = nullptr;
    TNkComboBox *cbUpRollers = nullptr, *cbDownRollers = nullptr;

protected:
    TFrameFrontCoupeSizes(QWidget *parent, const char *name);
    // grpSize and grpGap on `page`.
    void AddSizeBoxes(QWidget *page);
    // The rollers' box "Фурнитура" or "Ролики" with its captions.
    void AddRollers(QWidget *page, const char *caption, const char *up, const char *down);
};

class TFrameMatFrontCoupeSimple : public TFrameFrontCoupeSizes {
public:
    explicit TFrameMatFrontCoupeSimple(QWidget *parent = nullptr);
};

class TFrameMatFrontCoupeFrame : public TFrameFrontCoupeSizes {
public:
    explicit TFrameMatFrontCoupeFrame(QWidget *parent = nullptr);
    void cbFrameChange() {}
    void chkUpFrameClick() {}
    void chkDownFrameClick() {}

    QTabWidget *pcParam = nullptr;
    QWidget *tsSize = nullptr, *tsFuniture = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    TNkComboBox *cbUpFrame = nullptr, *cbDownFrame = nullptr, *cbLeftFrame = nullptr, *cbRightFrame = nullptr;
    QCheckBox *chkUpFrame = nullptr, *chkDownFrame = nullptr;
};

class TFrameMatSystemCoupe : public TNodeFrame {
public:
    explicit TFrameMatSystemCoupe(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *node) override;
    void SetActive(bool) override {}
    void sgFrontsMouseDown() {}
    void sgFrontsMouseUp() {}
    void UpDownFrontsCountChangingEx(bool &, bool /*up*/) {}
    void sgFrontsSelectCell(int /*column*/, int /*row*/, bool &) {}
    void btnSelectClick() {}
    void cbFrontTypeChange() {}
    void cbFrontTypeDropDown() {}
    void sgFrontsTopLeftChanged() {}
    void chkFrontVisibleClick() {}
    void cbUpGuideChange() {}
    void cbDownGuideChange() {}

    QSplitter *Splitter1 = nullptr;
    QWidget *Panel1 = nullptr, *Panel2 = nullptr, *pnl4 = nullptr;
    TNkSpeedButton *btnSelect = nullptr;
    QTableWidget *sgFronts = nullptr;
    QLineEdit *FrontsCount = nullptr;
    TSpinButton *UpDownFrontsCount = nullptr;
    TNkComboBox *cbFrontType = nullptr, *cbUpGuide = nullptr, *cbDownGuide = nullptr;
    TNkImage *imgPreview = nullptr;
    QCheckBox *chkFrontVisible = nullptr;
    QTabWidget *pcFront = nullptr;
    QWidget *tsSimple = nullptr, *tsFrame = nullptr;
    TFrameMatFrontCoupeSimple *FrameMatFrontCoupeSimple1 = nullptr;
    TFrameMatFrontCoupeFrame *FrameMatFrontCoupeFrame1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
