#pragma once
// The shelf page of the section page: the shelves of one undivided section in a list ending with
// "Новая полка...", a shelf's position and indents, the panel it is measured from (a new base
// keeps it in place), a shelf added at the typed place, a shelf deleted after its question as one
// undo step.
#include <QWidget>
#include <functional>

class QComboBox;
class QPainter;
class QPushButton;
class TCupboard;
class TDependPanel;
class TFloatEdit;
class TFrameBasePanel;
class TInfoFurnitureNode;
class TSectionCupboard;
class TSheetSection;

class TFrameMatCupboardSheet : public QWidget {
public:
    explicit TFrameMatCupboardSheet(QWidget *parent = nullptr);
    ~TFrameMatCupboardSheet() override;

    void SetOnChange(std::function<void(QObject *)> change) { FOnChange = std::move(change); }
    std::function<void(TDependPanel *)> OnPartSelected;
    // Yes or No to a warning question (the warning box by default).
    std::function<bool(const QString &)> AskYesNo;
    void SetCupboard(TCupboard *cupboard);
    void SetSheet(TSheetSection *sheet);
    // A section with shelves and none of them current (the host's choice of a section).
    void SetSection(TSectionCupboard *section);
    void Show(TCupboard *cupboard, TInfoFurnitureNode *node);
    void Paint(QPainter &canvas);
    // Always dealt with: the shelf goes after the user's yes.
    bool QueryDelete();
    // Enter in any of the four edits tells the host (with a closure).
    void feRubricKeyPress(QObject *sender, int key);
    void cbSheetsSelect();
    void btnAddSheetClick();
    void btnDelSheetClick();
    void BasePanelChanged();
    TSheetSection *Sheet() const { return FSheet; }
    TSectionCupboard *Section() const { return FSection; }

    QComboBox *cbSheets;
    QPushButton *btnAddSheet, *btnDelSheet;
    TFloatEdit *fePos, *feRubric, *feRubricRight, *feRubricLeft;
    TFrameBasePanel *FrameBasePanel1;

private:
    bool HasShelves() const;
    void Render();
    TSheetSection *FSheet = nullptr;
    TSectionCupboard *FSection = nullptr;
    TCupboard *FCupboard = nullptr;
    std::function<void(QObject *)> FOnChange;
    // One guard for every page of the class: a nested SetBorder or SetSheet returns at once.
    static inline int FSetting = 0;
};
