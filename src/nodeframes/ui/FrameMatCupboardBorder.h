#pragma once
// The partition page of the section page: one partition's position and front indent, the panel it
// is measured from (a new base keeps it in place), its deletion behind two questions as one undo
// step.
#include <QWidget>
#include <functional>

class QLabel;
class QPainter;
class TBorderSection;
class TCupboard;
class TDependPanel;
class TFloatEdit;
class TFrameBasePanel;
class TInfoFurnitureNode;
class TSectionCupboard;

class TFrameMatCupboardBorder : public QWidget {
public:
    explicit TFrameMatCupboardBorder(QWidget *parent = nullptr);
    ~TFrameMatCupboardBorder() override;

    void SetOnChange(std::function<void(QObject *)> change) { FOnChange = std::move(change); }
    std::function<void(TDependPanel *)> OnPartSelected;
    // Yes or No to a warning question (the warning box by default).
    std::function<bool(const QString &)> AskYesNo;
    void SetCupboard(TCupboard *cupboard);
    void SetBorder(TBorderSection *border);
    void Show(TCupboard *cupboard, TInfoFurnitureNode *node);
    // Always dealt with: the partition goes after the user's yes.
    bool QueryDelete();
    // Enter in either edit tells the host (with a closure).
    void edRubricBorderKeyPress(QObject *sender, int key);
    // After the deletion's step is undone or redone: the cabinet of that identifier shown again.
    void AfterUndoRedo(uint64_t cupboardId);
    void DeleteBorder();
    // The base panel of a present partition.
    void Paint(QPainter &canvas);
    void BasePanelChanged();
    TBorderSection *Border() const { return FBorder; }

    TFrameBasePanel *FrameBasePanel1;
    QLabel *imBaseV, *imBaseG;
    TFloatEdit *edPosBorder, *edRubricBorder;

private:
    void Render();
    TBorderSection *FBorder = nullptr;
    TSectionCupboard *FSection = nullptr;
    TCupboard *FCupboard = nullptr;
    std::function<void(QObject *)> FOnChange;
    // One guard for every page of the class: a nested SetBorder or SetSheet returns at once.
    static inline int FSetting = 0;
};
