#pragma once
// Chamfering a corner where two straight segments meet: the corner's geometry, the edit of the
// graph, and the "Фаска" tool that previews and applies it.
#include "sketcher/SketchOptions.h"
#include "sketcher/SketchProcess.h"

#include <optional>

class TSketchGraph;

// The new corner of the node's two segments: where it leaves them (SA on the first, SB on the
// second) and the curves between. Empty when the cut would reach past either segment's far end.
struct TSketchCorner {
    double cut = 0.0;
    TSketchVector node, sa, sb, knee;
    TSketchCurve *first = nullptr;
    TSketchCurve *second = nullptr;
    std::optional<TArcData> arc;  // kinds 2 and 3; runs counter-clockwise from `arcFromB ? sb : sa`
    bool arcFromB = false;
};
std::optional<TSketchCorner> ComputeCorner(const TSketchNode *node, const TSketchFaska &faska);

// Cuts both segments back and puts the corner in; false (nothing changed) when the node cannot
// be chamfered or the cut does not fit.
bool ChamferNode(TSketchGraph *graph, TSketchNode *node, const TSketchFaska &faska);

class TSketchFaskaCreationProcess : public TSketchProcess {
public:
    using TSketchProcess::TSketchProcess;
    void Enter() override;
    void Leave() override;
    void Hover() override;
    void Track(TSketchShift) override { ShowValues(); }
    void MouseDown(TSketchButton button, TSketchShift) override;
    bool CanPopupMenu() override { return true; }
    void ShowPanel() override;
    void ShowValues() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;
    TSketchNode *Node() const { return FNode; }

private:
    TSketchVector FHoverPoint;
    TSketchNode *FNode = nullptr;
    bool FUnique = false;
    bool FNodeFound = false;
    std::optional<TSketchCorner> FPreview;
};
