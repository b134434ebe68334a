#pragma once
// The page "Сегменты": the planar figures of the node with the object each belongs to and its
// number there; the chosen one is outlined in the views. Its two further pages (a facial fitting
// placed on the chosen figure, whether the figure makes joints) are laid out but not offered.
#include "nodeframes/ui/NodeFrame.h"

#include <functional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TInfoFigure;
namespace Fittings {
class TFrameMatFurnitureFacial;
}

class TFrameMatFigures : public TNodeFrame {
public:
    explicit TFrameMatFigures(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *node) override;
    void Paint(TInfoCanvas &canvas) override;
    // Shown or hidden, the views are drawn again: the chosen figure's outline comes or goes.
    void SetActive(bool active) override;
    const std::vector<TInfoFigure *> &Figures() const { return FFigures; }

    // The chosen row became current: its joint flag shows, the views are drawn again.
    void sgSegmentsSelectCell(int column, int row);
    void cbIsGenericJointClick();
    // The facial frame's fitting on the chosen figure, placed as the frame says, as one undo step.
    void btnAddFurnitureClick();
    std::function<void(const QString &)> ShowMessage;

    QTableWidget *sgSegments = nullptr;
    QTabWidget *pcPages = nullptr;
    QWidget *tsFurniture = nullptr, *tsSettings = nullptr;
    QGroupBox *gbFurnitures = nullptr;
    QToolButton *btnAddFurniture = nullptr;
    Fittings::TFrameMatFurnitureFacial *FrameMatFurnitureFacial1 = nullptr;
    QCheckBox *cbIsGenericJoint = nullptr;

private:
    TInfoFigure *CurrentFigure() const;
    std::vector<TInfoFigure *> FFigures;
    bool FSelecting = false;
};
