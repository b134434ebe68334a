/*
 * Holds one process per tool type and forwards input to the current one, FCurrent, which always
 * corresponds to FType. The manager owns the processes through FProcesses; its other pointers
 * refer to objects it does not own and are cleared by Forget.
 */
#pragma once
// The sketch's tool processes and their dispatch: palette commands, mouse events, the pop-up
// menus for nodes and curves and their commands.
#include "sketcher/SketchProcess.h"

#include <array>
#include <memory>

class TSketchCurveCreationProcess;

class TSketchManager : public TSketchObject {
public:
    // The order carries meaning: IsCreationProcess and SetProcess treat Point to RectFaska as the
    // drawing range, which leaves Faska out, and TypeCount sizes the array.
    enum Type {
        Selection = 0, NodeMoving, CurveSizing, NodeBezier, AddingNodes, Point, Segment, Bezier, Arc, Ellipse,
        Circle, Rectangle, Polygon, RectFaska, Faska, TypeCount
    };

    explicit TSketchManager(TSketch *sketch);
    ~TSketchManager() override;

    int FType = Segment;
    TSketchProcess *FCurrent = nullptr;
    TSketchCurveCreationProcess *FLastCreation = nullptr;
    TSketchNode *FHoverNode = nullptr;
    TSketchCurve *FHoverCurve = nullptr;
    bool FMenuShown = false;
    bool FMenuDone = false;
    TSketchNode *FMenuNode = nullptr;
    TSketchCurve *FMenuCurve = nullptr;
    // What the node menu's commands act on, found when the menu opened.
    TSketchNode *FJoinTarget = nullptr;
    TSketchNode *FJoinNode = nullptr;
    TSketchNode *FBreakNode = nullptr;
    TSketchNode *FBezierNode = nullptr;
    TSketchNode *FSmoothNode = nullptr;
    // True only for exactly one candidate, so a node above may be set while its flag is false.
    bool FCanJoin = false, FCanBreak = false, FCanBezier = false, FCanSmooth = false, FCanDelete = false;

    // No range check: type must lie below TypeCount.
    TSketchProcess *Process(int type) const { return FProcesses[size_t(type)].get(); }
    // The cast is unchecked; T has to fit what the constructor put into that slot.
    template <class T>
    T *ProcessAs(int type) const { return static_cast<T *>(Process(type)); }

    void SetProcess(int type);
    bool IsCreationProcess() const { return FType >= Point && FType <= RectFaska; }
    void MouseMove(TSketchShift shift, const QPoint &point);
    void MouseDown(TSketchButton button, TSketchShift shift, const QPoint &point);
    void MouseUp(TSketchButton button, TSketchShift shift);
    void Command(int code);
    void MenuCommand(int code);
    void ApplyValue(int code) { FCurrent->ApplyValue(code); }
    void SetVariant(int variant) { FCurrent->SetVariant(variant); }
    void OptionsChanged() { FCurrent->OptionsChanged(); }
    void StartCurrent() { FCurrent->Start(); }
    void StopCurrent() { FCurrent->Stop(); }
    void ShowPanelOfCurrent() { FCurrent->ShowPanel(); }
    void HideAll() { FCurrent->HideAll(); }
    void ShowAll() { FCurrent->ShowAll(); }
    void SetHoverNode(TSketchNode *node);
    void SetHoverCurve(TSketchCurve *curve);
    void Forget(const TSketchControl *object);
    void PaintFeedback(QPainter &painter) const { FCurrent->PaintFeedback(painter); }

private:
    void ShowNodeMenu(const TSketchVector &point);
    void ShowObjectMenu();
    std::array<std::unique_ptr<TSketchProcess>, TypeCount> FProcesses;
};
