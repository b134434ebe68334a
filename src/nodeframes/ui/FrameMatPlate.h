#pragma once
// The page "Материалы": the plate materials of the panels under the shown node, one row per
// material with its class and thickness; the chosen row's preview, panel sizes and texture
// angle. Its page "Фурнитура" (a facial fitting on a single panel) is offered only for one panel
// outside the planner, when a fittings frame is hosted.
#include "nodeframes/PlateLists.h"
#include "nodeframes/ui/NodeFrame.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;
namespace Fittings {
class TFrameMatFurnitureFacial;
}

class TFrameMatPlate : public TNodeFrame {
public:
    explicit TFrameMatPlate(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *node) override;
    const std::vector<NodeFrames::TPlateEntry> &Groups() const { return FGroups; }
    // "Фурнитура": a facial fitting of the chosen kind made on the single panel, one undo step.
    void btnAddFurnitureClick();
    // The chosen row's preview, sizes and texture angle.
    void sgMaterialsClick();
    // After the fitting's step is undone or redone: the page is filled again while shown.
    void RefreshAfterUndo();
    // The hidden "Заменить на    ..." does nothing.
    void btnChangeClick() {}
    // A message to the user (a fitting the catalogue does not hold).
    std::function<void(const QString &)> ShowMessage;

    std::function<QString(const QString &)> ClassOf;  // the catalogue's class by default

    QTableWidget *sgMaterials = nullptr;
    QTabWidget *Pages = nullptr;
    QLabel *ImagePreview = nullptr, *lbWidth = nullptr, *lbHeight = nullptr, *lbAngle = nullptr;
    QWidget *tsMaterials = nullptr, *tsFurnitures = nullptr;
    Fittings::TFrameMatFurnitureFacial *FrameMatFurnitureFacial1 = nullptr;
    QToolButton *btnAddFurniture = nullptr;
    QWidget *PanelPreview = nullptr;
    QPushButton *btnChange = nullptr;
    QToolButton *SpeedButton1 = nullptr;

private:
    std::vector<TInfoFurnitureNode *> FPanels;
    std::vector<NodeFrames::TPlateEntry> FGroups;
};
