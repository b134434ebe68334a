#pragma once
// The selection tool ("Режим работы с объектами"): whole contours chosen by a click on a curve
// or by a rubber band (Ctrl adds), dragged as one, deleted; the conversions into 3D objects
// take the selection. The selection refers to objects of the main graph and forgets any that
// goes.
#include "sketcher/SketchArray.h"
#include "sketcher/SketchProcess.h"

#include <functional>
#include <memory>

class TSketchArray;
class TSketchGraph;

class TSketchSelectionProcess : public TSketchProcess {
public:
    explicit TSketchSelectionProcess(TSketch *sketch);
    ~TSketchSelectionProcess() override;

    void Enter() override;
    void Leave() override;
    void Track(TSketchShift) override;
    void MouseDown(TSketchButton button, TSketchShift shift) override;
    void MouseUp(TSketchButton button, TSketchShift shift) override;
    bool CanPopupMenu() override { return FState == 0 || FState == 2; }
    void ShowPanel() override;
    // The selection panel's typed values: 0 width and height (about the frame's top-left
    // corner), 1 an angle in degrees (about the frame's centre), 2 a shift; each one "Отменить" step.
    void ApplyValue(int code) override;
    void ShowValues() override;
    void PaintFeedback(QPainter &painter) const override;
    void Forget(const TSketchControl *object) override;

    const TSketchGraph &Selection() const { return *FGraph; }
    bool HasSelection() const;
    // The node with every node and curve connected to it.
    void AddContour(TSketchNode *node);
    void ClearSelection();
    // Removes the selected contours from the sketch as one "Отменить" step.
    void DeleteSelection();
    int State() const { return FState; }  // 0 idle, 1 rubber band, 2 selection shown, 3 moving, 4 resizing, 5 turning, 6 moving the centre
    // 1: the frame's handles resize ("Изменить размер"); 2: its ring turns about the centre ("Повернуть").
    void SetFrameMode(int mode);
    // What the selection turns about: the frame's centre until the centre mark is dragged or
    // typed ("eSelCx", "eSelCy") elsewhere.
    TSketchVector Centre() const;
    int FrameMode() const { return FFrameMode; }
    void Hover() override;
    // The frame's handle under the cursor: 4..7 corners (top-left, bottom-left, top-right,
    // bottom-right), 0..3 sides (left, right, top, bottom); -1 for none.
    int HandleAt(const QPoint &pixel) const;
    // The cursor is over the selection's frame (the object menu acts on the selection then).
    bool IsInsideSelection() const;
    // Mirrors the selection about the centre of its frame as one "Отменить" step: vertical
    // turns it upside down, horizontal left to right.
    void MirrorCommand(bool vertical);
    // The selection's image with its frame's top-left corner as the copy origin.
    void CopySelection();
    bool CanPaste() const { return Clipboard().Image != nullptr; }
    // A new copy of the copied contours with its top-left corner at the cursor, selected.
    void PasteSelection();
    // Scales the selection about the pivot as one "Отменить" step; factors of nearly 0 do nothing.
    void ScaleSelection(const TSketchVector &pivot, double sx, double sy);

private:
    bool Box(TSketchVector &low, TSketchVector &high) const;
    bool InsideBox(const TSketchVector &p) const;
    void TransformSelection(const std::function<TSketchVector(const TSketchVector &)> &point,
                            const std::function<void(TCurveData *)> &curve);
    void StoreStart();
    // While the centre mark is dragged the cursor snaps to the selection's own nodes only;
    // its snaps are put back when the drag ends.
    void SnapToSelection();
    void RestoreSnaps();
    struct {
        bool saved = false;
        TSketchGraph *graph = nullptr;
        bool node = false, hover = false, horVert = false, toolHorVert = false, curve = false, middle = false, cross = false;
    } FSavedSnaps;
    TSketchClipboard &Clipboard() const;
    mutable TSketchClipboard FOwnClipboard;
    int FHandle = -1;
    int FFrameMode = 1;
    bool FCentreSet = false;
    bool FToggleFrame = false;
    TSketchVector FCentre;
    bool OverCentre(const QPoint &pixel) const;
    // The ring of the turning frame: about the frame's centre through the farthest point.
    bool Ring(TSketchVector &centre, double &radius) const;
    bool OnRing(const QPoint &pixel) const;
    TSketchVector FPivot, FStartLow, FStartHigh;
    std::unique_ptr<TSketchGraph> FGraph;
    int FState = 0;
    bool FPendingMove = false;
    TSketchVector FAnchor, FBandStart, FBandEnd;
};
