#pragma once
// Tool processes: one object per tool, exactly one current per sketch. The manager routes the
// paint box's mouse events and the palette's codes to the current one. Feedback is retained
// state painted after the graph (PaintFeedback), not drawn and erased in XOR.
#include "sketcher/SketchObjects.h"

#include <QString>

class QPainter;

enum class TSketchButton { Left = 0, Right = 1, Middle = 2 };

// Shift state of a mouse event.
struct TSketchShift {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

class TSketchProcess : public TSketchControl {
public:
    using TSketchControl::TSketchControl;

    uint8_t FFromMenu = 0;

    virtual void PrepareMove() {}
    virtual void Hover() {}
    virtual void Track(TSketchShift) {}
    virtual void MouseUp(TSketchButton, TSketchShift) {}
    virtual void MouseDown(TSketchButton, TSketchShift) {}
    virtual void Enter() {}
    virtual void Leave() {}
    virtual bool CanPopupMenu() { return false; }
    virtual void HideDrawing() {}
    virtual void ShowDrawing() {}
    virtual void ShowPanel() {}
    virtual void OptionsChanged() {}
    virtual void ApplyValue(int) {}
    virtual void SetVariant(int) {}
    // Paints the tool's feedback (previews, frames, handles) in pixels of the control.
    virtual void PaintFeedback(QPainter &) const {}
    // A node or curve is being destroyed: drop every pointer to it.
    virtual void Forget(const TSketchControl *) {}

    void Start();
    void Stop();
    void MouseMove(TSketchShift shift);
    void HideAll();
    void ShowAll();

protected:
    // Reads a pair of palette edits as numbers; on a non-number shows "Неправильный параметр"
    // and answers false (nothing may change then).
    bool ReadPair(const QString &first, const QString &second, double &a, double &b) const;
    bool ReadNumber(const QString &edit, double &value) const;
    void SetEdit(const QString &edit, double value) const;
    void RefuseParameter() const;
    // The cursor snaps to the main graph: to nodes (bindNode), highlighting joinable ones
    // (hoverNodes), and to node rows and columns (guides).
    void ConfigureCursor(bool bindNode, bool hoverNodes, bool guides);
    // Joining chosen where more than one node could be joined: nothing is joined.
    void RefuseJoining() const;
};

// Base of the curve-creating tools: the joining question, placing curve ends on nodes,
// continuous entry and cancelling.
class TSketchCurveCreationProcess : public TSketchProcess {
public:
    using TSketchProcess::TSketchProcess;

    virtual bool IsCreating() const { return false; }
    virtual void FinishCurve() {}
    virtual void CancelCurve() {}
    virtual void SetJoining(bool join);
    void SetVariant(int v) override { FVariant = v; }
    bool CanPopupMenu() override { return !IsCreating(); }
    void Forget(const TSketchControl *object) override;
    int Variant() const { return FVariant; }

protected:
    // The cursor shape by the guides it snapped to, and the joinable node under it.
    void HoverJoinTest();
    // Left click with the joining question: answers true when the click is to be performed now
    // (createNode tells whether the end gets a new node).
    bool JoinClick(TSketchShift shift, bool &createNode);
    TSketchNode *PlaceCurveEnd(bool createNode, TSketchNode *node, bool &created);
    // Continuous entry: true when the next curve starts at `end`.
    bool ContinueAt(TSketchNode *end, bool endCreated);
    // A new curve of the main graph joined to its nodes.
    void AddJoinedCurve(TSketchCurve *curve);
    void PaintPreview(QPainter &painter, const TCurveData &data, int kind) const;

    TSketchVector FCurrentPoint;
    bool FJoinAsked = false;
    bool FJoinAnswered = false;
    bool FJoinChosen = false;
    bool FJoinUnique = false;
    TSketchNode *FJoinNode = nullptr;
    TSketchShift FPendingShift;
    int FVariant = 0;
};
