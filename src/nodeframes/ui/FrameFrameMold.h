#pragma once
// The page "Рамочные объекты" for frame-mould objects: their list, grouped by name and article on
// request, the profile's and the insert's sizes and a picture. Nothing in the program edits frame
// moulds through it: it answers no node, so its tab stays hidden, and its controls change nothing.
#include "nodeframes/ui/NodeFrame.h"

#include <QString>
#include <vector>

class QCheckBox;
class QGroupBox;
class QTableWidget;
class TFloatEdit;
class TMasterFrameMold;
class TNkImage;
class TNkSpeedButton;

class TFrameFrameMold : public TNodeFrame {
public:
    // Masters not owned, with the name and article they share.
    struct TMoldGroup {
        std::vector<TMasterFrameMold *> Masters;
        QString Name, Article;
    };

    explicit TFrameFrameMold(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *node) override;
    void SetActive(bool) override {}
    void btnSelectClick() {}
    void feHeightExit() {}
    void feWidthKeyPress(QChar &) {}
    void chkFramingClick() {}
    void feFramingHeightExit() {}
    void feFramingHeightKeyPress(QChar &) {}
    void chkGroupClick() {}
    void sgFrameMoldsClick() {}

    QWidget *pnl1 = nullptr, *pnl2 = nullptr, *pnl3 = nullptr, *pnl4 = nullptr;
    QTableWidget *sgFrameMolds = nullptr;
    QCheckBox *chkGroup = nullptr, *chkFraming = nullptr;
    TNkSpeedButton *btnSelect = nullptr;
    QGroupBox *grpMain = nullptr, *grpFraming = nullptr;
    TFloatEdit *feHeight = nullptr, *feWidth = nullptr, *feFramingHeight = nullptr, *feFramingWidth = nullptr;
    TNkImage *imgPreview = nullptr;
    std::vector<TMoldGroup> FGroups, FNameGroups;
};
