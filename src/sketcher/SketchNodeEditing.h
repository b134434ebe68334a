#pragma once
// Editing existing nodes: dragging a node with the ends of its curves ("Перемещение точек"),
// and, with the handles of its Bezier curves shown, dragging a handle tip to bend the curve
// ("Безье из точки"). The node's position changes only when the drag ends; a drop that would
// shrink a joined curve to a point puts everything back.
#include "sketcher/SketchProcess.h"

#include <vector>

class TSketchBezierCurve;

class TSketchNodeEditProcess : public TSketchProcess {
public:
    // handles: the Bezier-handle tool, else the node moving tool.
    TSketchNodeEditProcess(TSketch *sketch, bool handles);

    void Enter() override;
    void Leave() override { End(); }
    bool CanPopupMenu() override { return FState == 0; }
    // The cursor shape: a moving arrow (with its guides) over a node or while dragging one, the
    // Bezier arrow over a node of the Bezier-handle tool, the handle head over a handle tip.
    void Hover() override;
    void Track(TSketchShift) override;
    void MouseDown(TSketchButton button, TSketchShift shift) override;
    void MouseUp(TSketchButton button, TSketchShift shift) override;
    void ShowPanel() override;
    void ShowValues() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;

    // The answer to the joining question asked when the node was dropped on another:
    // "Соединить" merges the node under it into the moved one.
    void SetJoining(bool join);
    bool JoiningAsked() const { return FAsked && !FAnswered; }
    // Makes the node the active one (the node menu's "Переместить").
    void SetNode(TSketchNode *node);
    TSketchNode *ActiveNode() const { return FNode; }
    int State() const { return FState; }  // 0 idle, 1 dragging the node, 2 dragging a handle

    struct THandle {
        TSketchBezierCurve *curve;
        bool atStart;
        TSketchVector Base() const;
        TSketchVector Tip() const;
    };
    // The handles of the active node: one a Bezier curve (straight segments included).
    std::vector<THandle> Handles() const;

private:
    void Configure(bool dragging);
    void StartDrag();
    void MoveTo(const TSketchVector &p);
    void End();
    void Drop();
    void AskJoining();
    bool FHandles;
    TSketchNode *FJoinTarget = nullptr;
    bool FUnique = false, FAsked = false, FAnswered = false, FJoin = false;
    TSketchNode *FNode = nullptr;
    THandle FHandle{nullptr, false};
    int FState = 0;
    TSketchVector FPosition;
};
