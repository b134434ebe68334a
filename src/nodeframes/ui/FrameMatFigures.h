#pragma once
// The page "Сегменты": the planar figures of the node with the object each belongs to and its
// number there; the chosen one is outlined in the views. Its settings page (whether the figure
// makes joints) is laid out but not offered, as its facial fitting page is left out.
#include "nodeframes/ui/NodeFrame.h"

#include <vector>

class QCheckBox;
class QTabWidget;
class QTableWidget;
class TInfoFigure;

class TFrameMatFigures : public TNodeFrame {
public:
    explicit TFrameMatFigures(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *node) override;
    void Paint(TInfoCanvas &canvas) override;
    const std::vector<TInfoFigure *> &Figures() const { return FFigures; }

    // The chosen row became current: its joint flag shows, the views are drawn again.
    void sgSegmentsSelectCell(int column, int row);
    void cbIsGenericJointClick();

    QTableWidget *sgSegments = nullptr;
    QTabWidget *pcPages = nullptr;
    QWidget *tsSettings = nullptr;
    QCheckBox *cbIsGenericJoint = nullptr;

private:
    TInfoFigure *CurrentFigure() const;
    std::vector<TInfoFigure *> FFigures;
    bool FSelecting = false;
};
