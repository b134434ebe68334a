/*
 * Keeps a selection as a second graph that refers to nodes and curves of the main graph, and
 * moves, scales, turns, mirrors, copies, pastes or deletes it. FState steers the mouse: MouseDown
 * hit-tests and picks a state, Track applies the drag that state stands for, and MouseUp settles
 * it back to 2 or 0. Drags work from a start snapshot (StoreStart) and the total change since
 * FAnchor, so rounding does not pile up from one mouse event to the next. Panel values and
 * mirroring go through TransformSelection instead, in one step. Changes to the shape call SaveUndo
 * before touching anything, while moving the centre mark takes no undo step.
 */
#include "sketcher/SketchSelection.h"

#include "sketcher/Sketch.h"
#include "sketcher/SketchArray.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchGraph.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

namespace {
// Points along a curve, as many pieces as it is drawn with.
std::vector<TSketchVector> Samples(const TSketchCurve *c)
{
    // At least one piece, so the divisions by n below are valid and the result holds two points or
    // more.
    const int n = std::max(c->DrawingDivision(), 1);
    std::vector<TSketchVector> out;
    for (int j = 0; j <= n; ++j) {
        // Kind 3 is sampled by angle over a full turn: n = 4 gives 0, 90, 180, 270 and 360
        // degrees, so the last point closes the line on the first. Other kinds are sampled by a
        // parameter from 0 to 1.
        if (c->GetKind() == 3)
            out.push_back(static_cast<const TSketchEllipse *>(c)->Data().PointAtAngle(TSketchAngle(SketchTwoPi * j / n, 1)));
        else
            out.push_back(c->GetData()->PointAt(double(j) / n));
    }
    return out;
}

// Projects p onto the segment and clamps the result to its ends. For a = (0,0), b = (10,0), p =
// (13,4) the raw t is 1.3, clamped to 1, and the distance is 5. A segment of no length gives t =
// 0, the distance to a.
double DistanceToSegment(const TSketchVector &p, const TSketchVector &a, const TSketchVector &b)
{
    const TSketchVector d = b - a;
    const double l2 = d.x * d.x + d.y * d.y;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2, 0.0, 1.0) : 0.0;
    return DistanceBetweenPoints(p, a + d * t);
}

// The curve of the graph nearest to p along its drawn line, every kind alike.
double NearestDrawnCurve(const TSketchGraph &graph, const TSketchVector &p, TSketchCurve *&curve)
{
    // With no curves in the graph, curve stays null and the answer is -1, so a caller must test
    // curve before it trusts the distance.
    curve = nullptr;
    double best = -1.0;
    graph.FCurves->ForEach([&](TSketchCurve *c) {
        const std::vector<TSketchVector> line = Samples(c);
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const double d = DistanceToSegment(p, line[i], line[i + 1]);
            // A negative best means nothing has been measured yet. On equal distances the curve
            // met first is kept.
            if (best < 0 || d < best) {
                best = d;
                curve = c;
            }
        }
    });
    return best;
}
}

TSketchSelectionProcess::TSketchSelectionProcess(TSketch *sketch)
    : TSketchProcess(sketch), FGraph(std::make_unique<TSketchGraph>(sketch, false))
{
}

// The references are dropped before the graph that holds them goes; the nodes and curves
// themselves stay with the main graph.
TSketchSelectionProcess::~TSketchSelectionProcess() { FGraph->Clear(); }

bool TSketchSelectionProcess::HasSelection() const { return !FGraph->FNodes->Empty() || !FGraph->FCurves->Empty(); }

void TSketchSelectionProcess::Enter()
{
    TSketchCursor *cursor = FSketch->Cursor();
    cursor->ResetMarks();
    cursor->FBindNode = true;
    cursor->FHoverNodes = false;
    cursor->FBindHorVert = cursor->FToolHorVert = false;
    // The selection outlives a change of tool, so the state is worked out from what is still
    // selected.
    FState = HasSelection() ? 2 : 0;
}

void TSketchSelectionProcess::Leave()
{
    // The tool may be left in the middle of a centre drag; without this the cursor would go on
    // snapping to the selection graph.
    RestoreSnaps();
    FPendingMove = false;
    FState = HasSelection() ? 2 : 0;
}

// Flood fill with an explicit stack. The selection's node list doubles as the visited set, so
// closed contours end: in a triangle A-B-C, C is pushed from both A and B but expanded once. A
// null node, passed in or found at a curve's end, is skipped.
void TSketchSelectionProcess::AddContour(TSketchNode *node)
{
    // A centre that was dragged or typed belonged to the former selection; from here on it is the
    // middle of the frame again.
    FCentreSet = false;
    std::vector<TSketchNode *> pending{node};
    while (!pending.empty()) {
        TSketchNode *n = pending.back();
        pending.pop_back();
        if (!n || FGraph->FNodes->Contains(n))
            continue;
        FGraph->AddNode(n);
        n->FJoinedCurves.ForEach([&](TSketchCurve *c) {
            // A curve is reached from both of its ends, so it is looked up before being added.
            if (!FGraph->FCurves->Contains(c))
                FGraph->AddCurve(c);
            // One of the two ends is n itself; it is already in the graph and is dropped when
            // popped.
            pending.push_back(c->FStartNode);
            pending.push_back(c->FEndNode);
        });
    }
    FState = HasSelection() ? 2 : 0;
}

void TSketchSelectionProcess::ClearSelection()
{
    FCentreSet = false;
    FGraph->Clear();
    FState = 0;
}

void TSketchSelectionProcess::DeleteSelection()
{
    if (!HasSelection())
        return;
    FSketch->SaveUndo();
    // The nodes are copied out first because the selection graph is emptied before they are
    // deleted, which leaves it no pointer to a destroyed object.
    std::vector<TSketchNode *> nodes;
    FGraph->FNodes->ForEach([&](TSketchNode *n) { nodes.push_back(n); });
    FGraph->Clear();
    // Each node takes its curves along; a contour is whole, so no curve is left without a node.
    for (TSketchNode *n : nodes)
        FSketch->MainGraph()->DeleteNode(n);
    FState = 0;
    FSketch->Changed();
}

bool TSketchSelectionProcess::IsInsideSelection() const { return InsideBox(FSketch->Cursor()->GetPoint()); }

void TSketchSelectionProcess::TransformSelection(const std::function<TSketchVector(const TSketchVector &)> &point,
                                                 const std::function<void(TCurveData *)> &curve)
{
    // The undo step is taken before the first point changes, so it holds the old shape.
    FSketch->SaveUndo();
    FGraph->FNodes->ForEach([&](TSketchNode *n) { n->SetPoint(point(n->GetPoint())); });
    FGraph->FCurves->ForEach([&](TSketchCurve *c) {
        // Curve transforms start from the stored geometry, as the repeated calls in Track rely on.
        // Storing before makes the present shape the base; storing after makes the result the base
        // for the next transform.
        c->GetData()->StoreGeometry();
        curve(c->GetData());
        c->GetData()->StoreGeometry();
    });
    ShowValues();
    FSketch->Changed();
}

void TSketchSelectionProcess::ScaleSelection(const TSketchVector &pivot, double sx, double sy)
{
    // A factor of (nearly) nothing would squash the selection to a line or a point.
    if (!HasSelection() || std::fabs(sx) < 0.00001 || std::fabs(sy) < 0.00001)
        return;
    // A negative factor mirrors: with the pivot at x = 20 and sx = -1, a node at x = 10 lands on
    // 30. Nodes and curves get the same pivot and factors, so they stay joined.
    TransformSelection([&](const TSketchVector &p) { return TSketchMatrix::ScalePoint(p, pivot, sx, sy); },
                       [&](TCurveData *d) { d->Scale(pivot, sx, sy); });
}

void TSketchSelectionProcess::MirrorCommand(bool vertical)
{
    // Flipping about the middle of the frame leaves the frame where it was. Without a selection
    // Box fails and nothing happens.
    TSketchVector low, high;
    if (Box(low, high))
        ScaleSelection((low + high) / 2.0, vertical ? 1.0 : -1.0, vertical ? -1.0 : 1.0);
}

void TSketchSelectionProcess::ApplyValue(int code)
{
    TSketchVector low, high;
    if (!Box(low, high))
        return;
    double a = 0.0, b = 0.0;
    switch (code) {
    case 0: {
        if (!ReadPair(QStringLiteral("eSelWidth"), QStringLiteral("eSelHeight"), a, b))
            return;
        const double w = high.x - low.x, h = high.y - low.y;
        // The factor is the typed size over the present one: 60 typed for a width of 40 gives 1.5.
        // A side of no length keeps factor 1, which avoids dividing by zero, and a typed 0 is
        // turned away by ScaleSelection.
        ScaleSelection(low, w == 0.0 ? 1.0 : a / w, h == 0.0 ? 1.0 : b / h);
        break;
    }
    case 1: {
        if (!ReadNumber(QStringLiteral("eSelAngle"), a))
            return;
        // The centre is read once, before any node moves; read during the transform it would drift
        // with the changing frame.
        const TSketchVector centre = Centre();
        const TSketchAngle angle(a * SketchPi / 180.0, 1);
        TransformSelection([&](const TSketchVector &p) { return TSketchMatrix::RotatePoint(p, centre, angle); },
                           [&](TCurveData *d) { d->Rotate(centre, angle); });
        break;
    }
    case 3:
        if (!ReadPair(QStringLiteral("eSelCx"), QStringLiteral("eSelCy"), a, b))
            return;
        // Only the turning centre changes, not the shape, hence no SaveUndo. The typed centre
        // holds until the selection is cleared or extended.
        FCentre = {a, b};
        FCentreSet = true;
        ShowValues();
        FSketch->Changed();
        break;
    case 2: {
        if (!ReadPair(QStringLiteral("eSeldx"), QStringLiteral("eSeldy"), a, b))
            return;
        const TSketchVector shift(a, b);
        TransformSelection([&](const TSketchVector &p) { return p + shift; }, [&](TCurveData *d) { d->Move(shift); });
        break;
    }
    default:
        break;
    }
}

void TSketchSelectionProcess::CopySelection()
{
    TSketchVector low, high;
    if (!Box(low, high))
        return;
    // The image keeps its own coordinates, and Origin records the frame's low corner so that
    // PasteSelection can work out the shift to the cursor.
    Clipboard().Image = FGraph->MakeImage();
    Clipboard().Origin = low;
}

// The host's clipboard, when there is one, lets copies pass between sketches; otherwise the tool's
// own is used. That one is mutable because this const method hands out a reference that can be
// written to.
TSketchClipboard &TSketchSelectionProcess::Clipboard() const
{
    TSketchClipboard *shared = FSketch->Host()->Clipboard();
    return shared ? *shared : FOwnClipboard;
}

void TSketchSelectionProcess::PasteSelection()
{
    TSketchClipboard &clipboard = Clipboard();
    if (!clipboard.Image)
        return;
    FSketch->SaveUndo();
    ClearSelection();
    // The copy may come from another view's sketch: its nodes and curves are made for this one.
    clipboard.Image->FSketch = FSketch;
    std::unique_ptr<TSketchGraph> copy = TSketchGraph::CreateFromImage(*clipboard.Image);
    // Brings the copied corner to the cursor: origin (10,10) and cursor (50,30) give a shift of
    // (40,20).
    const TSketchVector shift = FSketch->Cursor()->GetPoint() - clipboard.Origin;
    copy->FNodes->ForEach([&](TSketchNode *n) { n->SetPoint(n->GetPoint() + shift); });
    copy->FCurves->ForEach([&](TSketchCurve *c) {
        // Stored before the move as its base and after it as its result, the same pattern as in
        // TransformSelection.
        c->GetData()->StoreGeometry();
        c->GetData()->Move(shift);
        c->GetData()->StoreGeometry();
    });
    // The selection refers to the very objects handed to the main graph below, so the pasted
    // contours can be dragged at once.
    copy->FNodes->ForEach([&](TSketchNode *n) { FGraph->AddNode(n); });
    copy->FCurves->ForEach([&](TSketchCurve *c) { FGraph->AddCurve(c); });
    FSketch->MainGraph()->AddGraph(*copy);
    FState = HasSelection() ? 2 : 0;
    ShowValues();
    FSketch->Changed();
}

bool TSketchSelectionProcess::Box(TSketchVector &low, TSketchVector &high) const
{
    if (!HasSelection())
        return false;
    // The first point sets both corners, so no artificial starting value can widen the box. When
    // the answer is false, low and high are left as the caller passed them.
    bool any = false;
    auto widen = [&](const TSketchVector &p) {
        if (!any) {
            low = high = p;
            any = true;
        }
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    };
    FGraph->FNodes->ForEach([&](TSketchNode *n) { widen(n->GetPoint()); });
    FGraph->FCurves->ForEach([&](TSketchCurve *c) {
        const TCurveData *d = c->GetData();
        // The extreme points count as well as the nodes, since a bent curve can reach beyond its
        // ends.
        for (const TSketchVector &p : {d->GetMinXPoint(), d->GetMaxXPoint(), d->GetMinYPoint(), d->GetMaxYPoint()})
            widen(p);
    });
    return any;
}

bool TSketchSelectionProcess::InsideBox(const TSketchVector &p) const
{
    TSketchVector low, high;
    if (!Box(low, high))
        return false;
    // The margin is set in pixels and converted to sketch length, so the area that can be grabbed
    // looks the same at any zoom, and a flat selection can still be hit.
    const double margin = FSketch->ToLength(FSketch->Options().FNodeStickingRange);
    return p.x >= low.x - margin && p.x <= high.x + margin && p.y >= low.y - margin && p.y <= high.y + margin;
}

void TSketchSelectionProcess::SetFrameMode(int mode)
{
    // Other modes are ignored. The two palette buttons are set together so that exactly one is
    // down.
    if (mode != 1 && mode != 2)
        return;
    FFrameMode = mode;
    FSketch->Palette()->SetDown(QStringLiteral("sbSelectionResize"), mode == 1);
    FSketch->Palette()->SetDown(QStringLiteral("sbSelectionRotate"), mode == 2);
    FSketch->Changed();
}

TSketchVector TSketchSelectionProcess::Centre() const
{
    TSketchVector low, high;
    // A centre set by hand wins without measuring the box. With nothing selected the last FCentre
    // is returned, so callers check for a selection first where that matters.
    if (FCentreSet || !Box(low, high))
        return FCentre;
    return (low + high) / 2.0;
}

bool TSketchSelectionProcess::OverCentre(const QPoint &c) const
{
    if (FState != 2 || !HasSelection())
        return false;
    // Measured in pixels, so the mark is equally easy to hit at any zoom.
    const QPoint o = FSketch->ToScreen(Centre());
    return std::hypot(double(c.x() - o.x()), double(c.y() - o.y())) <= FSketch->Options().FNodeStickingRange;
}

bool TSketchSelectionProcess::Ring(TSketchVector &centre, double &radius) const
{
    if (!HasSelection())
        return false;
    centre = Centre();
    // A negative answer from MaxDistance is raised to 0, so the radius can be drawn and compared.
    radius = std::max(FGraph->MaxDistance(centre), 0.0);
    return true;
}

bool TSketchSelectionProcess::OnRing(const QPoint &c) const
{
    TSketchVector centre;
    double radius = 0.0;
    if (FState != 2 || FFrameMode != 2 || !Ring(centre, radius))
        return false;
    const QPoint o = FSketch->ToScreen(centre);
    const double d = std::hypot(double(c.x() - o.x()), double(c.y() - o.y()));
    const int r = FSketch->ToPixels(radius);
    // The band reaches further outwards than inwards: a ring of 50 pixels is hit from 49 to 54.
    return d >= r - 1 && d <= r + 4;
}

int TSketchSelectionProcess::HandleAt(const QPoint &c) const
{
    TSketchVector low, high;
    if (FState != 2 || FFrameMode != 1 || !Box(low, high))
        return -1;
    const QPoint lt = FSketch->ToScreen(low), rb = FSketch->ToScreen(high);
    const int l = lt.x(), t = lt.y(), r = rb.x(), b = rb.y();
    const double w = high.x - low.x, h = high.y - low.y;
    struct THit {
        int handle, x1, x2, y1, y2;
    };
    // Corners first; a side of no length cannot be scaled.
    const THit hits[] = {{4, l - 2, l + 1, t - 2, t + 1}, {5, l - 2, l + 1, b - 1, b + 2}, {6, r - 1, r + 2, t - 2, t + 1},
                         {7, r - 1, r + 2, b - 1, b + 2}, {0, l - 2, l + 1, t + 2, b - 2}, {1, r - 1, r + 2, t + 2, b - 2},
                         {2, l + 2, r - 2, t - 2, t + 1}, {3, l + 2, r - 2, b - 1, b + 2}};
    // The first match wins, so corners beat sides where a small frame makes them overlap. With l =
    // 100 and r = 200, corner 4 takes x from 98 to 101 and the top side from 102 to 198; in a
    // frame narrower than 4 pixels the top and bottom ranges are empty.
    for (const THit &hit : hits) {
        // Handles 0 and 1 need a width, 2 and 3 a height, and the corners both.
        const bool usable = hit.handle < 2 ? w != 0 : hit.handle < 4 ? h != 0 : w != 0 && h != 0;
        if (usable && c.x() >= hit.x1 && c.x() <= hit.x2 && c.y() >= hit.y1 && c.y() <= hit.y2)
            return hit.handle;
    }
    return -1;
}

void TSketchSelectionProcess::Hover()
{
    if (FState >= 3)
        return;  // the shape stays during a drag
    // Indexed by the handle number from HandleAt, so the order must match: left, right, top,
    // bottom, then the four corners.
    static const int shapes[] = {crSketchResizingLR,   crSketchResizingLR,   crSketchResizingUD,   crSketchResizingUD,
                                 crSketchResizingULDR, crSketchResizingURDL, crSketchResizingURDL, crSketchResizingULDR};
    const QPoint c = FSketch->ToScreen(FSketch->Cursor()->GetPoint());
    const int handle = HandleAt(c);
    // Tested in the same order as in MouseDown (centre, handle, ring), so the shape announces what
    // a press will do.
    FSketch->Cursor()->SetShape(OverCentre(c) ? crSketchCenterMoving : handle >= 0 ? shapes[handle] : OnRing(c) ? crSketchRotating : crSketchArrow);
}

// Takes the snapshot that moving, resizing and turning start from. It has to run before the state
// enters 3, 4 or 5, because Track computes from these saved points.
void TSketchSelectionProcess::StoreStart()
{
    FGraph->FNodes->ForEach([](TSketchNode *n) { n->FSavedPoint = n->GetPoint(); });
    FGraph->FCurves->ForEach([](TSketchCurve *c) { c->GetData()->StoreGeometry(); });
}

void TSketchSelectionProcess::MouseDown(TSketchButton button, TSketchShift shift)
{
    if (button != TSketchButton::Left)
        return;
    const TSketchVector p = FSketch->Cursor()->GetPoint();
    // Ctrl bypasses the centre, the handles, the ring and dragging, so that a Ctrl press goes on
    // to extend the selection.
    if (!shift.ctrl && OverCentre(FSketch->ToScreen(p))) {
        // The centre mark follows the mouse, snapping to the selection's nodes; the shape
        // stays (no undo step).
        FState = 6;
        SnapToSelection();
        return;
    }
    if (!shift.ctrl && (FHandle = HandleAt(FSketch->ToScreen(p))) >= 0) {
        // A handle of the frame: resized about the opposite side or corner.
        Box(FStartLow, FStartHigh);
        const bool left = FHandle == 0 || FHandle == 4 || FHandle == 5;
        const bool top = FHandle == 2 || FHandle == 4 || FHandle == 6;
        // The pivot lies opposite the handle: the top-left corner 4 pivots on FStartHigh. A side
        // uses one coordinate only, as the factor along the other axis stays 1.
        FPivot = {left ? FStartHigh.x : FStartLow.x, top ? FStartHigh.y : FStartLow.y};
        FAnchor = p;
        FSketch->SaveUndo();
        StoreStart();
        FState = 4;
        return;
    }
    if (!shift.ctrl && OnRing(FSketch->ToScreen(p))) {
        double radius = 0.0;
        // OnRing has just succeeded, so this fills FPivot with the centre; the radius is not
        // needed.
        Ring(FPivot, radius);
        FAnchor = p;
        FSketch->SaveUndo();
        StoreStart();
        FState = 5;
        return;
    }
    TSketchCurve *curve = nullptr;
    const double d = NearestDrawnCurve(*FSketch->MainGraph(), p, curve);
    // The curve is tested first because the distance is -1 when the graph is empty.
    const bool onCurve = curve && FSketch->ToPixels(d) <= FSketch->Options().FLineStickingRange;
    // A press on an unselected curve lying within the frame falls through and selects that curve
    // instead of dragging the present selection.
    if (!shift.ctrl && InsideBox(p) && (!onCurve || FGraph->FCurves->Contains(curve))) {
        // Inside the selection: the first move starts dragging it; a release without moving
        // switches the frame between resizing and turning.
        FPendingMove = true;
        // Recorded for MouseUp. A click that first selects a contour does not set it, so that
        // click leaves the frame mode alone.
        FToggleFrame = FState == 2;
        FAnchor = p;
        return;
    }
    if (!shift.ctrl)
        ClearSelection();
    if (onCurve) {
        // Either end will do, since AddContour spreads to everything connected.
        AddContour(curve->FStartNode ? curve->FStartNode : curve->FEndNode);
        FPendingMove = true;
        FAnchor = p;
        return;
    }
    FBandStart = FBandEnd = p;
    FState = 1;
}

void TSketchSelectionProcess::Track(TSketchShift)
{
    const TSketchVector p = FSketch->Cursor()->GetPoint();
    if (FState == 1) {
        FBandEnd = p;
    } else if (FPendingMove && HasSelection() && !FSketch->MainGraph()->SamePixel(p, FAnchor)) {
        // Reached once the cursor leaves the pixel of the press, so a plain click makes no undo
        // step. Clearing the flag also keeps MouseUp from switching the frame, and with state 3
        // set the move is applied in this same call.
        FPendingMove = false;
        FSketch->SaveUndo();
        StoreStart();
        FState = 3;
    }
    if (FState == 6) {
        FCentre = p;
        FCentreSet = true;
    }
    if (FState == 5) {
        // Whole degrees, taken up to the next one.
        const double turn = AngleBetweenVectors(FAnchor - FPivot, p - FPivot).Value();
        // A turn of 30.2 degrees becomes 31. The small subtraction keeps a turn computed as
        // 30.0000000001 at 30 instead of pushing it to 31.
        const TSketchAngle angle(std::ceil(turn * 180.0 / SketchPi - 1e-9) * SketchPi / 180.0, 1);
        // Turned from the saved point by the whole angle, not from the present point by a step.
        FGraph->FNodes->ForEach([&](TSketchNode *n) { n->SetPoint(TSketchMatrix::RotatePoint(n->FSavedPoint, FPivot, angle)); });
        FGraph->FCurves->ForEach([&](TSketchCurve *c) { c->GetData()->Rotate(FPivot, angle); });
    }
    if (FState == 4) {
        const TSketchVector delta = p - FAnchor;
        const double w0 = FStartHigh.x - FStartLow.x, h0 = FStartHigh.y - FStartLow.y;
        const bool horizontal = FHandle == 0 || FHandle == 1 || FHandle >= 4;
        const bool vertical = FHandle == 2 || FHandle == 3 || FHandle >= 4;
        const bool left = FHandle == 0 || FHandle == 4 || FHandle == 5;
        const bool top = FHandle == 2 || FHandle == 4 || FHandle == 6;
        // A left or top side grows against the motion. With w0 = 100, dragging the left side by
        // +20 gives 80 and sx = 0.8, while the right side gives 120 and 1.2. Dragging the left
        // side by +150 gives -50 and sx = -0.5, a mirrored selection.
        const double w = horizontal ? (left ? w0 - delta.x : w0 + delta.x) : w0;
        const double h = vertical ? (top ? h0 - delta.y : h0 + delta.y) : h0;
        const double sx = w0 == 0.0 ? 1.0 : w / w0, sy = h0 == 0.0 ? 1.0 : h / h0;
        // Past its pivot a side mirrors the selection; a factor of nearly nothing is skipped.
        if (std::fabs(sx) >= 0.00001 && std::fabs(sy) >= 0.00001) {
            FGraph->FNodes->ForEach([&](TSketchNode *n) { n->SetPoint(TSketchMatrix::ScalePoint(n->FSavedPoint, FPivot, sx, sy)); });
            FGraph->FCurves->ForEach([&](TSketchCurve *c) { c->GetData()->Scale(FPivot, sx, sy); });
        }
    }
    if (FState == 3) {
        // The whole way from the press, added to the saved points, so returning to the anchor
        // restores the start position.
        const TSketchVector shift = p - FAnchor;
        FGraph->FNodes->ForEach([&](TSketchNode *n) { n->SetPoint(n->FSavedPoint + shift); });
        FGraph->FCurves->ForEach([&](TSketchCurve *c) { c->GetData()->Move(shift); });
    }
    ShowValues();
}

void TSketchSelectionProcess::MouseUp(TSketchButton button, TSketchShift)
{
    if (button != TSketchButton::Left)
        return;
    // Holds for a press inside the selection released without a move, as a started drag has
    // cleared FPendingMove. It must run before the flags are reset below.
    if (FPendingMove && FToggleFrame && FState == 2)
        SetFrameMode(FFrameMode == 1 ? 2 : 1);
    FToggleFrame = false;
    FPendingMove = false;
    if (FState == 1) {
        // The band may be drawn in any direction, so its corners are sorted first.
        const TSketchVector low{std::min(FBandStart.x, FBandEnd.x), std::min(FBandStart.y, FBandEnd.y)};
        const TSketchVector high{std::max(FBandStart.x, FBandEnd.x), std::max(FBandStart.y, FBandEnd.y)};
        std::vector<TSketchNode *> inside;
        // Nodes decide: one node inside brings in its whole contour, while a curve that merely
        // crosses the band does not count.
        FSketch->MainGraph()->FNodes->ForEach([&](TSketchNode *n) {
            const TSketchVector q = n->GetPoint();
            if (q.x >= low.x && q.x <= high.x && q.y >= low.y && q.y <= high.y)
                inside.push_back(n);
        });
        for (TSketchNode *n : inside)
            AddContour(n);
        FState = HasSelection() ? 2 : 0;
    } else if (FState >= 3) {
        // The dragged shape becomes the base for the next transform.
        FGraph->FCurves->ForEach([](TSketchCurve *c) { c->GetData()->StoreGeometry(); });
        FState = 2;
    }
    RestoreSnaps();
    ShowValues();
}

void TSketchSelectionProcess::SnapToSelection()
{
    TSketchCursor *cursor = FSketch->Cursor();
    // Saved once per drag, so a repeated call cannot replace the user's snaps with the ones set
    // below. The values follow the field order of the struct and must be changed together with it.
    if (!FSavedSnaps.saved)
        FSavedSnaps = {true,           cursor->FGraph,   cursor->FBindNode, cursor->FHoverNodes, cursor->FBindHorVert,
                       cursor->FToolHorVert, cursor->FBindCurve, cursor->FBindMiddle, cursor->FBindCross};
    cursor->ResetMarks();
    // The cursor now holds a plain pointer to this tool's graph, which RestoreSnaps must take back
    // before the tool goes.
    cursor->FGraph = FGraph.get();
    cursor->FBindNode = true;
    cursor->FHoverNodes = cursor->FBindHorVert = cursor->FToolHorVert = false;
    cursor->FBindCurve = cursor->FBindMiddle = cursor->FBindCross = false;
}

void TSketchSelectionProcess::RestoreSnaps()
{
    // Both MouseUp and Leave call this freely; it does nothing unless a centre drag has saved the
    // snaps.
    if (!FSavedSnaps.saved)
        return;
    TSketchCursor *cursor = FSketch->Cursor();
    cursor->ResetMarks();
    cursor->FGraph = FSavedSnaps.graph;
    cursor->FBindNode = FSavedSnaps.node;
    cursor->FHoverNodes = FSavedSnaps.hover;
    cursor->FBindHorVert = FSavedSnaps.horVert;
    cursor->FToolHorVert = FSavedSnaps.toolHorVert;
    cursor->FBindCurve = FSavedSnaps.curve;
    cursor->FBindMiddle = FSavedSnaps.middle;
    cursor->FBindCross = FSavedSnaps.cross;
    FSavedSnaps.saved = false;
}

void TSketchSelectionProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipSelection")); }

void TSketchSelectionProcess::ShowValues()
{
    TSketchVector low, high;
    // Without a selection the status fields and edits are blanked rather than shown as 0, and low
    // and high go unused.
    const bool any = Box(low, high);
    ISketchPalette *palette = FSketch->Palette();
    palette->SetStatus(1, any ? QString::number(high.x - low.x, 'f', 0) : QString());
    palette->SetStatus(3, any ? QString::number(high.y - low.y, 'f', 0) : QString());
    // The selection panel: its size, and no turn or shift yet (typed ones act on the present shape).
    for (const auto &[edit, value] : {std::pair{"eSelWidth", high.x - low.x}, {"eSelHeight", high.y - low.y},
                                      {"eSelAngle", 0.0}, {"eSeldx", 0.0}, {"eSeldy", 0.0},
                                      {"eSelCx", any ? Centre().x : 0.0}, {"eSelCy", any ? Centre().y : 0.0}}) {
        if (any)
            SetEdit(QString::fromLatin1(edit), value);
        else
            palette->SetEditText(QString::fromLatin1(edit), QString());
    }
}

void TSketchSelectionProcess::PaintFeedback(QPainter &painter) const
{
    // Painted ahead of the selection test below, since a band is usually drawn with nothing
    // selected yet.
    if (FState == 1) {
        painter.setPen(QPen(QColor(0, 0x80, 0xFF), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(FSketch->ToScreen(FBandStart), FSketch->ToScreen(FBandEnd)).normalized());
    }
    TSketchVector low, high;
    if (!Box(low, high))
        return;
    // The selected curves drawn again in the selection colour, inside their frame.
    painter.setPen(QPen(QColor(0xFF, 0, 0), 2));
    FGraph->FCurves->ForEach([&](TSketchCurve *c) {
        QPolygon line;
        // The same points as the hit test uses, so the highlighted line is the one a click
        // responds to.
        for (const TSketchVector &q : Samples(c))
            line << FSketch->ToScreen(q);
        painter.drawPolyline(line);
    });
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
    // The centre mark: two rings.
    const QPoint mark = FSketch->ToScreen(Centre());
    painter.drawEllipse(mark, 2, 2);
    painter.drawEllipse(mark, 5, 5);
    TSketchVector centre;
    double radius = 0.0;
    if (FFrameMode == 2 && Ring(centre, radius)) {
        const int r = FSketch->ToPixels(radius);
        painter.drawEllipse(FSketch->ToScreen(centre), r, r);
    } else {
        painter.drawRect(QRect(FSketch->ToScreen(low), FSketch->ToScreen(high)).normalized());
    }
}

void TSketchSelectionProcess::Forget(const TSketchControl *object)
{
    // The object is being destroyed: compared as a control, never cast down.
    auto drop = [object](auto *list) {
        using T = std::remove_pointer_t<decltype(list->Cur())>;
        T *found = nullptr;
        list->ForEach([&](T *item) {
            if (static_cast<const TSketchControl *>(item) == object)
                found = item;
        });
        // Removed after the walk, so the list does not change under ForEach. Find makes the item
        // current for RemoveCur.
        if (found && list->Find(found))
            list->RemoveCur();
    };
    drop(FGraph->FNodes);
    drop(FGraph->FCurves);
    // Losing the last object ends a drag as well, while a rubber band (state 1) carries on.
    if (!HasSelection() && FState >= 2)
        FState = 0;
}
