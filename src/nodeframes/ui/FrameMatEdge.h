#pragma once
// The page "Кромка": the edge bands of the panels under the shown node, one row per segment or
// one per band name, with the catalogue's width and thickness; the chosen row's segments are
// drawn green over the views. The page only reads the model.
#include "nodeframes/EdgeLists.h"
#include "nodeframes/ui/NodeFrame.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTableWidget;

class TFrameMatEdge : public TNodeFrame {
public:
    explicit TFrameMatEdge(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *node) override;
    void Paint(TInfoCanvas &canvas) override;
    void FillGrid();
    void cbIsGroupingClick() { FillGrid(); }
    // The chosen row's preview; the views are drawn again with its segments marked.
    void sgEdgesClick();
    // The chosen row's segments, green over the views.
    void PaintSelection(TInfoCanvas &canvas);
    const std::vector<NodeFrames::TEdgeEntry> &Shown() const { return FShownRows; }

    QCheckBox *cbIsGrouping = nullptr;
    QTableWidget *sgEdges = nullptr;
    QLabel *ImagePreview = nullptr;
    QWidget *PanelPreview = nullptr, *Panel3 = nullptr;
    QPushButton *btnChange = nullptr;
    QToolButton *SpeedButton1 = nullptr;

private:
    const NodeFrames::TEdgeEntry *CurrentEntry() const;
    std::vector<TInfoFurnitureNode *> FPanels;
    NodeFrames::TEdgeLists FLists;
    std::vector<NodeFrames::TEdgeEntry> FShownRows;
};
