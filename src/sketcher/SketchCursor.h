#pragma once
// The snapped mouse position of a sketch: nodes, curve middles, crossings, points on curves and
// horizontal/vertical alignment with nodes, in that order of priority.
#include "sketcher/SketchObjects.h"

#include <vector>

class QPainter;
class TSketchGraph;

class TSketchCursor : public TSketchRegularPoint {
public:
    explicit TSketchCursor(TSketch *sketch);

    TSketchGraph *FGraph;
    bool FBindNode = true;
    bool FHoverNodes = true;
    bool FBindHorVert = true;
    bool FToolHorVert = false;
    bool FBindCurve = true;
    bool FBindCross = false;
    bool FBindMiddle = true;

    bool FOnNode = false;
    TSketchNode *FNode = nullptr;
    bool FOnCurve = false;
    TSketchVector FCurvePoint;
    bool FHorGuide = false;
    double FHorY = 0.0;
    bool FVertGuide = false;
    double FVertX = 0.0;
    bool FCross = false;
    TSketchVector FCrossPoint;
    bool FMiddle = false;
    TSketchVector FMiddlePoint;
    std::vector<TSketchNode *> FMarkedNodes;

    void MoveTo(const QPoint &pixel);
    void Snap();
    void ResetMarks();
    void SetShape(int id);
    void ShowValues() override;
    void ClearValues() override;
    void Forget(const TSketchControl *object);
    void Paint(QPainter &painter) const;
};

// The cursor shape ids of the sketcher; each has its picture (sketcher/ui/SketchCursors.h).
enum TSketchCursorShape {
    crSketchArrow = 1000,
    crSketchArrowHor = 1001,
    crSketchArrowVert = 1002,
    crSketchArrowHorVert = 1003,
    crSketchArrowMoving = 1004,
    crSketchArrowMovingHor = 1005,
    crSketchArrowMovingVert = 1006,
    crSketchArrowMovingHorVert = 1007,
    crSketchArrowBezier = 1008,
    crSketchArrowPlus = 1009,
    crSketchBezierHead = 1010,
    crSketchBezierHeadTangent = 1011,
    crSketchCenterMoving = 1012,
    crSketchResizingLR = 1013,
    crSketchResizingUD = 1014,
    crSketchResizingULDR = 1015,
    crSketchResizingURDL = 1016,
    crSketchRotating = 1017,
};

// Cleans typed text into a number text: a leading minus when allowed, digits and the first
// comma; empty becomes "0"; cut to maxLength and capped at maxValue (each when not negative).
QString FilterNumberText(const QString &text, int maxLength, bool negative, double maxValue);
