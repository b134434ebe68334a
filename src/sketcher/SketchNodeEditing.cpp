/*
 * Lets the user drag a node, or in handle mode also the tips of its Bezier handles, with the
 * mouse. FState is 0 at rest, 1 while a node is dragged and 2 while a handle is dragged. MouseDown
 * stores the curves' geometry and enters a drag, Track changes the curves as the mouse moves, and
 * MouseUp either finishes through Drop or first asks whether to join with the node underneath.
 * During a node drag the node itself keeps its old point and FPosition holds the new one, until
 * Drop commits or rolls back.
 */
#include "sketcher/SketchNodeEditing.h"

#include "sketcher/Sketch.h"
#include "sketcher/SketchManager.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchGraph.h"

#include <QPainter>
#include <limits>

TSketchNodeEditProcess::TSketchNodeEditProcess(TSketch *sketch, bool handles) : TSketchProcess(sketch), FHandles(handles) {}

TSketchVector TSketchNodeEditProcess::THandle::Base() const
{
    return atStart ? curve->Data().StartPoint() : curve->Data().EndPoint();
}

TSketchVector TSketchNodeEditProcess::THandle::Tip() const
{
    return atStart ? curve->Data().ControlPoint1() : curve->Data().ControlPoint2();
}

// One entry for each Bezier curve at the node, built anew on each call; empty without a node or
// outside handle mode. Arcs and ellipses have no handles to offer.
std::vector<TSketchNodeEditProcess::THandle> TSketchNodeEditProcess::Handles() const
{
    std::vector<THandle> out;
    if (!FNode || !FHandles)
        return out;
    FNode->FJoinedCurves.ForEach([&](TSketchCurve *c) {
        if (c->GetKind() == 1)
            out.push_back({static_cast<TSketchBezierCurve *>(c), c->IsStartNode(FNode)});
    });
    return out;
}

void TSketchNodeEditProcess::Configure(bool dragging)
{
    // While dragging the cursor must not snap back onto the node being moved.
    TSketchCursor *cursor = FSketch->Cursor();
    cursor->ResetMarks();
    cursor->FBindNode = !dragging;
    cursor->FHoverNodes = false;
    cursor->FBindHorVert = cursor->FToolHorVert = false;
}

void TSketchNodeEditProcess::Enter()
{
    Configure(false);
    FState = 0;
}

// End runs first and rolls back a drag still open on the previous node. Null is accepted and
// leaves the tool without a node.
void TSketchNodeEditProcess::SetNode(TSketchNode *node)
{
    End();
    FNode = node;
    if (FNode)
        FPosition = FNode->GetPoint();
    ShowValues();
    FSketch->Changed();
}

// Drops the node and handle and returns to rest. Work that is to be kept must therefore have
// reached state 0 before this is called.
void TSketchNodeEditProcess::End()
{
    if (FState == 1 || FState == 2) {
        // An unfinished drag goes back.
        if (FNode)
            FNode->FJoinedCurves.ForEach([](TSketchCurve *c) { c->GetData()->RestoreGeometry(); });
        if (FHandle.curve)
            FHandle.curve->Data().RestoreGeometry();
    }
    FNode = nullptr;
    FHandle = {nullptr, false};
    FState = 0;
    Configure(false);
}

// Needs FNode to be set. The undo step and the stored geometry are taken before anything moves;
// the latter is what End and Drop return to on a cancel.
void TSketchNodeEditProcess::StartDrag()
{
    FSketch->SaveUndo();
    FNode->FSavedPoint = FNode->GetPoint();
    FPosition = FNode->GetPoint();
    FNode->FJoinedCurves.ForEach([](TSketchCurve *c) { c->GetData()->StoreGeometry(); });
    FState = 1;
    Configure(true);
}

void TSketchNodeEditProcess::MoveTo(const TSketchVector &p)
{
    // The shift is counted from where the drag began, not from the last mouse move, because FNode
    // keeps its point until Drop. Dragging from (10,10) over (12,10) to (15,10) gives (2,0) and
    // then (5,0), so the moves have to start from the stored geometry.
    const TSketchVector shift = p - FNode->GetPoint();
    FNode->FJoinedCurves.ForEach([&](TSketchCurve *c) {
        switch (c->GetKind()) {
        case 1: {
            auto &data = static_cast<TSketchBezierCurve *>(c)->Data();
            // The handle at this end travels with the node, which keeps its length and direction.
            if (c->IsStartNode(FNode))
                data.MoveStartWithControl(shift);
            else
                data.MoveEndWithControl(shift);
            break;
        }
        case 2: {
            auto *arc = static_cast<TSketchArc *>(c);
            if (arc->IsFirstNode(FNode))
                arc->Data().MoveStartBy(shift);
            else
                arc->Data().MoveEndBy(shift);
            break;
        }
        // An ellipse has no second end to hold on to, so it moves as a whole.
        case 3:
            c->GetData()->Move(shift);
            break;
        default:
            break;
        }
    });
    FPosition = p;
}

void TSketchNodeEditProcess::Hover()
{
    TSketchCursor *cursor = FSketch->Cursor();
    auto moving = [cursor] {
        return cursor->FHorGuide && cursor->FVertGuide ? crSketchArrowMovingHorVert
               : cursor->FHorGuide                     ? crSketchArrowMovingHor
               : cursor->FVertGuide                    ? crSketchArrowMovingVert
                                                       : crSketchArrowMoving;
    };
    // A running drag decides the shape first, then a node under the cursor, then a handle tip. In
    // handle mode a node other than the current one gets a shape of its own.
    int shape = crSketchArrow;
    if (FState == 1) {
        shape = moving();
    } else if (FState == 2) {
        shape = crSketchBezierHead;
    } else if (cursor->FOnNode && cursor->FNode) {
        shape = FHandles && cursor->FNode != FNode ? crSketchArrowBezier : crSketchArrowMoving;
    } else if (FHandles) {
        const TSketchVector p = cursor->GetPoint();
        for (const THandle &h : Handles())
            if (FSketch->ToPixels(DistanceBetweenPoints(h.Tip(), p)) <= FSketch->Options().FNodeStickingRange + 2)
                shape = crSketchBezierHead;
    }
    cursor->SetShape(shape);
}

// Follows the mouse during a drag. While the joining question is open the node stays put, so that
// the answer applies to the place it was asked for.
void TSketchNodeEditProcess::Track(TSketchShift)
{
    const TSketchVector p = FSketch->Cursor()->GetPoint();
    if (FState == 1 && !JoiningAsked()) {
        // The moved node snaps onto the other nodes (the cursor's own node snap is off so that
        // it does not hold on to where the node was), and one there that can take its curves
        // is the join target.
        TSketchNode *near = nullptr;
        double best = -1.0;
        // Finds the nearest node other than the dragged one; best stays -1 until the first is
        // seen.
        FSketch->MainGraph()->FNodes->ForEach([&](TSketchNode *n) {
            const double d = n->DistanceTo(p);
            if (n != FNode && (best < 0 || d < best)) {
                best = d;
                near = n;
            }
        });
        // Snapping onto nodes, and with it joining, exists only in the node moving tool.
        const bool onNode = !FHandles && near && FSketch->ToPixels(best) <= FSketch->Options().FNodeStickingRange;
        const TSketchVector to = onNode ? near->GetPoint() : p;
        // Uses the other node's exact point, so the two coincide if they are joined later.
        MoveTo(to);
        // Cleared on each move, so a target passed on the way does not survive to the drop.
        FJoinTarget = nullptr;
        if (onNode && FSketch->MainGraph()->FindJoinTarget(FNode, to, FJoinTarget, FUnique))
            FSketch->Manager()->SetHoverNode(near);
        else
            FSketch->Manager()->SetHoverNode(nullptr);
    } else if (FState == 2 && FHandle.curve) {
        auto &data = FHandle.curve->Data();
        if (FHandle.atStart)
            data.SetControlPoint1(p);
        else
            data.SetControlPoint2(p);
    }
    ShowValues();
}

void TSketchNodeEditProcess::MouseDown(TSketchButton button, TSketchShift)
{
    if (button == TSketchButton::Left && JoiningAsked()) {
        AskJoining();  // the node stays in the drag until the question is answered
        return;
    }
    if (button != TSketchButton::Left || FState != 0)
        return;
    TSketchCursor *cursor = FSketch->Cursor();
    // Pressing on a node selects it and starts the drag in one go; a node under the cursor takes
    // precedence over a handle tip.
    if (cursor->FOnNode && cursor->FNode) {
        if (cursor->FNode != FNode)
            SetNode(cursor->FNode);
        StartDrag();
        return;
    }
    // A handle tip within the node snap range and two pixels.
    const TSketchVector p = cursor->GetPoint();
    double best = std::numeric_limits<double>::max();
    // Keeps the nearest tip whatever its distance; at equal distance the later one wins. Whether
    // it is close enough is checked afterwards.
    for (const THandle &h : Handles()) {
        const double d = DistanceBetweenPoints(h.Tip(), p);
        if (d <= best) {
            best = d;
            FHandle = h;
        }
    }
    if (FHandle.curve && FSketch->ToPixels(best) <= FSketch->Options().FNodeStickingRange + 2) {
        FSketch->SaveUndo();
        FHandle.curve->Data().StoreGeometry();
        FState = 2;
        Configure(true);
        return;
    }
    // The loop may have left a tip that is out of reach, so the handle is reset. A press on empty
    // space then lets go of the node.
    FHandle = {nullptr, false};
    End();
}

void TSketchNodeEditProcess::MouseUp(TSketchButton button, TSketchShift)
{
    if (button != TSketchButton::Left)
        return;
    if (FState == 2) {
        // Storing the geometry makes the new handle position final; a later End would otherwise
        // have the old one to go back to.
        FHandle.curve->Data().StoreGeometry();
        FHandle = {nullptr, false};
        FState = 0;
        Configure(false);
        return;
    }
    if (FState != 1)
        return;
    // Asks when a target is first met, and again if the menu was closed without an answer. Once no
    // question is pending the node is dropped.
    if (JoiningAsked() || (!FAsked && FJoinTarget)) {
        AskJoining();
        return;
    }
    Drop();
}

void TSketchNodeEditProcess::AskJoining()
{
    FAsked = true;
    FAnswered = false;
    // Set by hand because this menu is not opened by the manager; its MouseDown then handles a
    // click beside the menu like that for its own menus.
    FSketch->Manager()->FMenuShown = true;
    FSketch->Manager()->FMenuDone = false;
    FSketch->Palette()->ShowPopupMenu(QStringLiteral("SketchCurvesJoiningPopup"),
                                      {QStringLiteral("Соединить"), QStringLiteral("Не соединять")});
}

// Takes the answer only while the question is open. Agreeing to an ambiguous join is refused, and
// the node is dropped where it is without joining.
void TSketchNodeEditProcess::SetJoining(bool join)
{
    if (!JoiningAsked())
        return;
    FAnswered = true;
    FJoin = join;
    if (join && !FUnique) {
        RefuseJoining();
        FJoin = false;
    }
    Drop();
}

void TSketchNodeEditProcess::Drop()
{
    // The decision and the target are copied first, because the members are cleared before they
    // are used.
    const bool join = FJoin && FJoinTarget;
    TSketchNode *target = FJoinTarget;
    FAsked = FAnswered = FJoin = false;
    FJoinTarget = nullptr;
    FSketch->Manager()->SetHoverNode(nullptr);
    bool degenerate = false;
    FNode->FJoinedCurves.ForEach([&](TSketchCurve *c) { degenerate |= c->GetData()->IsDegenerate(); });
    if (degenerate) {
        // A curve would shrink to a point: the drop is cancelled, and its undo step with it.
        FNode->FJoinedCurves.ForEach([](TSketchCurve *c) { c->GetData()->RestoreGeometry(); });
        FSketch->SetCanUndo(false);
    } else {
        // Only here does the node take over the dragged position, and the curves' current shape
        // becomes the stored one.
        FNode->SetPoint(FPosition);
        FNode->FJoinedCurves.ForEach([](TSketchCurve *c) { c->GetData()->StoreGeometry(); });
    }
    FPosition = FNode->GetPoint();
    FState = 0;
    Configure(false);
    // The moved node is passed as the one that stays, so it keeps its identity and position. End
    // comes before the join, at state 0, so it rolls nothing back; SetNode then selects the node
    // again with its new curves.
    if (join && !degenerate) {
        // The node under it gives its curves to the moved node and goes.
        TSketchNode *moved = FNode;
        End();
        FSketch->MainGraph()->JoinNodes(moved, target);
        SetNode(moved);
    }
    ShowValues();
}

void TSketchNodeEditProcess::ShowPanel()
{
    FSketch->Palette()->ShowParameterPanel(FHandles ? QStringLiteral("ipNodeBezier") : QStringLiteral("ipNodeMoving"));
}

void TSketchNodeEditProcess::ShowValues()
{
    const QString prefix = FHandles ? QStringLiteral("eNodeBezier_") : QStringLiteral("eNodeMoving_");
    // Differs from zero only during a node drag: from (10,10) to (15,12) the fields show 15 and 12
    // with a shift of 5 and 2.
    const TSketchVector shift = FNode ? FPosition - FNode->GetPoint() : SketchZeroVector;
    SetEdit(prefix + u'x', FNode ? FPosition.x : 0.0);
    SetEdit(prefix + u'y', FNode ? FPosition.y : 0.0);
    SetEdit(prefix + QStringLiteral("dx"), shift.x);
    SetEdit(prefix + QStringLiteral("dy"), shift.y);
    if (!FHandles)
        return;
    // The tip of the handle being dragged.
    for (const char *axis : {"xt", "yt"})
        FSketch->Palette()->SetEditText(prefix + QLatin1String(axis), QString());
    if (FHandle.curve) {
        const TSketchVector tip = FHandle.Tip();
        SetEdit(prefix + QStringLiteral("xt"), tip.x);
        SetEdit(prefix + QStringLiteral("yt"), tip.y);
    }
}

void TSketchNodeEditProcess::PaintFeedback(QPainter &painter) const
{
    if (!FNode)
        return;
    const int size = FSketch->Options().FNodeSize + 2;
    // During a drag the node's own point is still the old one, so the marker is drawn at
    // FPosition.
    const QPoint at = FSketch->ToScreen(FState == 1 ? FPosition : FNode->GetPoint());
    painter.fillRect(QRect(at - QPoint(size, size), at + QPoint(size, size)), QColor(0, 0, 0xFF));
    const int head = FSketch->Options().FBezierHeadSize + 1;
    for (const THandle &h : Handles()) {
        const QPoint base = FSketch->ToScreen(h.Base()), tip = FSketch->ToScreen(h.Tip());
        painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1, Qt::DotLine));
        painter.drawLine(base, tip);
        painter.fillRect(QRect(tip - QPoint(head, head), tip + QPoint(head, head)), QColor(0xE0, 0xC0, 0));
    }
}

// Clears pointers to the object without restoring any geometry. Losing the node ends the drag and
// any open question; losing the dragged handle's curve ends state 2, which cannot go on without
// it.
void TSketchNodeEditProcess::Forget(const TSketchControl *object)
{
    if (FHandle.curve == object)
        FHandle = {nullptr, false};
    if (FJoinTarget == object)
        FJoinTarget = nullptr;
    if (FNode == object) {
        FNode = nullptr;
        FState = 0;
        FAsked = FAnswered = FJoin = false;
    }
    if (FState == 2 && !FHandle.curve)
        FState = 0;
}
