#pragma once
// The section page of the cabinet page: the element of the interior worked on and the filling
// of an empty section in one step (partitions or shelves, even or at a step, of a plate chosen
// in "Материал панели"), one undo step; the partition, shelf and drawers pages.
#include "framework/Events/TDPEvent.h"

#include <QWidget>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class TCupboard;
class TDependPanel;
class TFloatEdit;
class TFormSelBorderMaterial;
class TFrameMatCupboardBorder;
class TFrameMatCupboardBoxs;
class TFrameBasePanel;
class TFrameMatCupboardSheet;
class TInfoFurnitureNode;
class TSectionCupboard;

class TFrameMatCupboardSection : public QWidget {
public:
    explicit TFrameMatCupboardSection(QWidget *parent = nullptr);
    ~TFrameMatCupboardSection() override;

    // Kept, and handed to the partition page.
    void SetOnChange(std::function<void(QObject *)> change);
    std::function<void(TDependPanel *)> OnPartSelected;
    void SetCupboard(TCupboard *cupboard, TInfoFurnitureNode *node);
    void PartSelected(TDependPanel *part);
    // True: dealt with (the partition page asks; the pages not built yet answer true).
    bool QueryDelete();
    // The marks of the page shown: the base on the creation page, the partition, shelf or drawers
    // page's.
    void Paint(QPainter &canvas);
    TSectionCupboard *Section() const { return FSection; }
    TCupboard *Cupboard() const { return FCupboard; }

    // The plate (and edge band) of the new parts: preset with the class's, as the dialog answers.
    struct TChosen {
        QString Plate, Edge;
        double Thickness = 0;
    };
    std::function<std::optional<TChosen>(const QString &plate, const QString &edge, unsigned kind)> ChooseMaterial;

    void sbVerticalClick();
    void sbGorizontalClick();
    void sbSheetClick();
    void sbBoxClick();
    // After the filling's step is undone or redone: the cabinet of that identifier shown again.
    void AfterUndoRedo(uint64_t cupboardId);
    void sbCreaterClick();
    void IsEvenClick();

    QGroupBox *gbCreater;
    QPushButton *sbVertical, *sbGorizontal, *sbSheet, *sbBox, *SpeedButton1;
    QStackedWidget *Pages;
    QWidget *TabInfo, *TabBorder, *TabSheet, *TabBox, *TabCreateBorders;
    TFrameMatCupboardBorder *FrameMatCupboardBorder1;
    TFrameMatCupboardSheet *FrameMatCupboardSheet1;
    TFrameMatCupboardBoxs *FrameMatCupboardBoxs1;
    TFrameBasePanel *FrameBasePanel1;
    QLabel *imBaseV, *imBaseG;
    TFloatEdit *feRubric, *feRubricLeft, *feRubricRight, *feCount, *feStep;
    QPushButton *sbCreater;
    QCheckBox *IsEven;

private:
    void ModeClick();
    void Render();
    std::function<void(QObject *)> FOnChange;
    TCupboard *FCupboard = nullptr;
    TSectionCupboard *FSection = nullptr;
    TInfoFurnitureNode *FNode = nullptr;
    std::unique_ptr<TFormSelBorderMaterial> FMaterials;
    void Follow(TCupboard *cupboard);
    Events::TLink FCabinetGoing;
};
