// The closed-shape tools: ellipses, circles, rectangles (plain and chamfered) and polygons.
#include "sketcher/SketchTools.h"

#include "framework/NumberFormat.h"
#include "sketcher/Sketch.h"
#include "sketcher/SketchChamfer.h"
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"

#include <QPainter>
#include <cmath>

namespace {

// Lengths at or below this count as zero for a circle's radius, a rectangle's sides and a
// polygon's radius. A side of 0.0000005 thus cancels the shape instead of putting two corners on
// practically the same spot.
constexpr double Tiny = 1e-6;

} // namespace

// ---------------------------------------------------------------- ellipses

TSketchEllipseCreationProcess::TSketchEllipseCreationProcess(TSketch *sketch)
    : TSketchCurveCreationProcess(sketch), FPreview(SketchZeroVector, 0.0, 0.0, SketchZeroAngle)
{
}

// Puts the tool at the first step of the current variant. The steps form three separate chains of
// FState: 0, 1, 2 for centre, size and turned radius; 3, 4 for centre and corner; 5, 6 for two
// opposite corners.
void TSketchEllipseCreationProcess::Enter()
{
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FJoinAsked = FJoinAnswered = false;
    FState = FirstState();
}

// Rebuilds the preview from FCurrentPoint for the present step without changing FState or the
// graph, so it can run on every cursor move and once more just before a click. State 0 has nothing
// to preview and falls through to the default.
void TSketchEllipseCreationProcess::Follow()
{
    const TSketchVector p = FCurrentPoint;
    switch (FState) {
    case 1:
        FPreview.SetGeometry(FCenterNode->GetPoint(), 0.0, 0.0, SketchZeroAngle);
        // Both radii get the same length here, so the preview is a circle. The next step changes
        // the first radius alone, which leaves this length as the second: clicks 3 and then 5 away
        // from the centre give radii 5 and 3.
        FPreview.SetRadii(DistanceBetweenPoints(FCenterNode->GetPoint(), p));
        break;
    case 2: {
        const TSketchVector c = FCenterNode->GetPoint();
        FPreview.SetFirstRadius(DistanceBetweenPoints(c, p));
        // The first radius points at the cursor, with the angle in radians: centre (0, 0) and
        // cursor (0, 2) turn it by pi/2.
        FPreview.SetRotation(std::atan2(p.y - c.y, p.x - c.x));
        break;
    }
    case 3:
        FCenterPoint = p;
        FPreview.SetGeometry(p, 0.0, 0.0, SketchZeroAngle);
        break;
    case 4:
        FCorner1 = p;
        // The cursor marks a corner of the surrounding box, and the absolute values let it lie on
        // either side of the centre. Centre (2, 2) and cursor (5, 1) give radii 3 and 1.
        FPreview.SetGeometry(FCenterPoint, std::fabs(p.x - FCenterPoint.x), std::fabs(p.y - FCenterPoint.y), SketchZeroAngle);
        break;
    case 5:
        // Until the first corner is clicked both corners follow the cursor together, so the second
        // one starts from a box of no size.
        FCorner1 = FCorner2 = p;
        break;
    case 6:
        FCorner2 = p;
        // The box between the corners sets the ellipse, whichever way it was dragged: (0, 0) and
        // (6, -4) give centre (3, -2) with radii 3 and 2.
        FPreview.SetGeometry((FCorner1 + FCorner2) / 2.0, std::fabs(FCorner2.x - FCorner1.x) / 2.0,
                             std::fabs(FCorner2.y - FCorner1.y) / 2.0, SketchZeroAngle);
        break;
    default:
        break;
    }
}

// The preview has to be rebuilt before ShowValues, which reads the radii and the rotation from it.
void TSketchEllipseCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    Follow();
    ShowValues();
}

// The node enters the graph before there is a curve to use it, so CancelCurve has to take it out
// again. Callers must have called SaveUndo first, as this already changes the graph.
void TSketchEllipseCreationProcess::NewCentre(const TSketchVector &at)
{
    FCenterNode = new TSketchNode(FSketch, at);
    FSketch->MainGraph()->AddNode(FCenterNode);
}

// Carries out one step for a mouse click or a typed value. It trusts FPreview as it stands:
// MouseDown calls Follow beforehand, while ApplyValue may have put typed radii there that Follow
// would overwrite.
void TSketchEllipseCreationProcess::Click(bool ctrl)
{
    switch (FState) {
    case 0:
        FSketch->SaveUndo();
        NewCentre(FCurrentPoint);
        FPreview.SetGeometry(FCurrentPoint, 0.0, 0.0, SketchZeroAngle);
        // From here on the clicks set sizes, so the cursor changes from the centre's sticking
        // option to the one for sizes.
        ConfigureCursor(false, false, FSketch->Options().FEllipseCreationSizeSticking != 0);
        FState = 1;
        break;
    case 1:
        // With ctrl the curve ends here while both radii are still equal; otherwise a further
        // click sets the first radius and its direction.
        FState = 2;
        if (ctrl)
            FinishCurve();  // a circle
        break;
    case 2:
    case 4:
        FinishCurve();
        break;
    case 3:
        FSketch->SaveUndo();
        NewCentre(FCurrentPoint);
        FCenterPoint = FCurrentPoint;
        FPreview.SetGeometry(FCurrentPoint, 0.0, 0.0, SketchZeroAngle);
        FState = 4;
        break;
    case 5:
        // No node is placed for the first corner, since the centre is unknown until the second
        // one. Undo is saved already, and state 6 must not save it again.
        FSketch->SaveUndo();
        FState = 6;
        break;
    case 6:
        // The centre is now fixed as the middle of the box. FinishCurve refuses to work without a
        // centre node, and it removes this one again if the box turns out flat.
        NewCentre(FPreview.Frame().centre);
        FinishCurve();
        break;
    default:
        break;
    }
    ShowPanel();
    ShowValues();
}

void TSketchEllipseCreationProcess::MouseDown(TSketchButton button, TSketchShift shift)
{
    if (button == TSketchButton::Right) {
        CancelCurve();
        return;
    }
    if (button != TSketchButton::Left)
        return;
    // This tests the preview left by the last move, before Follow renews it. A second click on the
    // centre without moving the mouse therefore cancels the ellipse.
    if (FState == 1 && FPreview.IsDegenerate()) {
        CancelCurve();
        return;
    }
    Follow();
    Click(shift.ctrl);
}

// Turns the preview and the centre node into an ellipse and goes back to the variant's first step.
// A missing centre or a degenerate preview ends in CancelCurve, so no empty curve reaches the
// graph.
void TSketchEllipseCreationProcess::FinishCurve()
{
    if (!FCenterNode || FPreview.IsDegenerate()) {
        CancelCurve();
        return;
    }
    FPreview.StoreGeometry();
    AddJoinedCurve(new TSketchEllipse(FSketch, FCenterNode, FPreview));
    // The centre edits show FCurrentPoint while there is no centre node, so they keep the finished
    // centre until the next move.
    if (FSketch->Options().FContinuous)
        FCurrentPoint = FCenterNode->GetPoint();
    // The node now belongs to the finished ellipse. If the pointer stayed, a later CancelCurve
    // would delete the centre from under it.
    FCenterNode = nullptr;
    FState = FirstState();
    if (FVariant == 0)
        ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
}

// Removes the centre node, if one was placed, and clears the preview before ShowValues, so that
// the radius edits fall back to zero.
void TSketchEllipseCreationProcess::CancelCurve()
{
    if (FCenterNode)
        FSketch->MainGraph()->DeleteNode(FCenterNode);
    FCenterNode = nullptr;
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FPreview.SetGeometry(SketchZeroVector, 0.0, 0.0, SketchZeroAngle);
    // This must be read before FState is reset, or it would be false in every case. SetCanUndo is
    // thus called just when a click had already begun a curve, and not when an idle tool is
    // cancelled.
    const bool started = FState != FirstState();
    FState = FirstState();
    ShowValues();
    if (started)
        FSketch->SetCanUndo(false);
}

// The running curve is cancelled first, while FVariant still tells CancelCurve which state counts
// as the first. A v outside 0 to 2 cancels too, but keeps the old variant.
void TSketchEllipseCreationProcess::SetVariant(int v)
{
    CancelCurve();
    FCorner1 = FCorner2 = SketchZeroVector;
    if (v >= 0 && v <= 2) {
        FVariant = v;
        FState = FirstState();
    }
    ShowPanel();
}

// Handles a value typed in the panel, where code tells which edits to read. A value that suits the
// current step takes the place of a click; one that cannot be read changes nothing.
void TSketchEllipseCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    switch (code) {
    case 17:
        if (!ReadPair(QStringLiteral("eEllipseCreation_x0"), QStringLiteral("eEllipseCreation_y0"), a, b))
            return;
        FCurrentPoint = {a, b};
        if (FVariant == 0 && FState == 0) {
            Click(false);
        } else if (FVariant == 2 && FState == 3) {
            Follow();
            Click(false);
        }
        break;
    case 18:
        if (!ReadNumber(QStringLiteral("eEllipseCreation_b"), a))
            return;
        if (a <= 0) {
            RefuseParameter();
            return;
        }
        if (FVariant == 0 && FState == 1) {
            // Follow is left out on purpose in this step: it would replace the typed radius by the
            // distance to the cursor. Click then moves to state 2, where this length remains as
            // the second radius.
            FPreview.SetRadii(a);
            FPreview.SetRotation(0.0);
            Click(false);
        }
        break;
    case 19:
        if (!ReadPair(QStringLiteral("eEllipseCreation_a"), QStringLiteral("eEllipseCreation_alpha"), a, b))
            return;
        if (a <= 0) {
            RefuseParameter();
            return;
        }
        if (FVariant == 0 && FState == 2) {
            FPreview.SetFirstRadius(a);
            // The angle is typed in degrees, while the preview works in radians. Click finishes
            // the ellipse at once, again without Follow so that the typed numbers hold.
            FPreview.SetRotation(DegToRad(b));
            Click(false);
        }
        break;
    case 20:
    case 21:
        if (!ReadPair(code == 20 ? QStringLiteral("eEllipseCreation_x1") : QStringLiteral("eEllipseCreation_x2"),
                      code == 20 ? QStringLiteral("eEllipseCreation_y1") : QStringLiteral("eEllipseCreation_y2"), a, b))
            return;
        FCurrentPoint = {a, b};
        // The first pair of corner edits serves two chains: the first of two corners in state 5
        // and the corner given after a centre in state 4. The second pair fits state 6 alone.
        if ((code == 20 && (FState == 5 || FState == 4)) || (code == 21 && FState == 6)) {
            Follow();
            Click(false);
        }
        break;
    default:
        break;
    }
}

void TSketchEllipseCreationProcess::ShowValues()
{
    const TSketchVector c = FCenterNode ? FCenterNode->GetPoint() : FCurrentPoint;
    SetEdit(QStringLiteral("eEllipseCreation_x0"), c.x);
    SetEdit(QStringLiteral("eEllipseCreation_y0"), c.y);
    SetEdit(QStringLiteral("eEllipseCreation_a"), FPreview.Frame().firstRadius);
    SetEdit(QStringLiteral("eEllipseCreation_b"), FPreview.Frame().secondRadius);
    SetEdit(QStringLiteral("eEllipseCreation_alpha"), FPreview.Frame().rotation.GetDegrees());
    SetEdit(QStringLiteral("eEllipseCreation_x1"), FCorner1.x);
    SetEdit(QStringLiteral("eEllipseCreation_y1"), FCorner1.y);
    SetEdit(QStringLiteral("eEllipseCreation_x2"), FCorner2.x);
    SetEdit(QStringLiteral("eEllipseCreation_y2"), FCorner2.y);
}

void TSketchEllipseCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipEllipseCreation")); }

void TSketchEllipseCreationProcess::PaintFeedback(QPainter &painter) const
{
    // The four points go round the box, changing x and y in turn, so the closed line does not
    // cross itself.
    if (FState == 6)
        PaintPolyline(painter, *FSketch, {FCorner1, {FCorner2.x, FCorner1.y}, FCorner2, {FCorner1.x, FCorner2.y}}, true);
    if (FState != FirstState() && !FPreview.IsDegenerate())
        PaintPreview(painter, FPreview, 3);
}

// The steps after a placed centre read FCenterNode directly, so when that node goes the tool must
// also return to its first step.
void TSketchEllipseCreationProcess::Forget(const TSketchControl *object)
{
    TSketchCurveCreationProcess::Forget(object);
    if (FCenterNode == object) {
        FCenterNode = nullptr;
        FState = FirstState();
    }
}

// ---------------------------------------------------------------- circles

TSketchCircleCreationProcess::TSketchCircleCreationProcess(TSketch *sketch)
    : TSketchCurveCreationProcess(sketch), FPreview(SketchZeroVector, 0.0, 0.0, SketchZeroAngle)
{
}

// State 0 waits for a centre and state 1 for the radius; states 2, 3 and 4 wait for the first,
// second and third point on the circle. Variant 0 uses the first pair, variants 1 and 2 the
// others.
void TSketchCircleCreationProcess::Enter()
{
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FJoinAsked = FJoinAnswered = false;
    FState = FVariant == 0 ? 0 : 2;
}

void TSketchCircleCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    Step();
}

// Shared by cursor moves and typed points, so both update the points, the preview and the edits in
// the same order.
void TSketchCircleCreationProcess::Step()
{
    if (FState == 2)
        FFirstPoint = FCurrentPoint;
    Preview();
    ShowValues();
}

// Works out the circle for the present step. In states 0 and 2 there is too little to define one,
// and the preview is left alone.
void TSketchCircleCreationProcess::Preview()
{
    if (FState == 1) {
        FPreview.SetGeometry(FCenterNode->GetPoint(), 0.0, 0.0, SketchZeroAngle);
        FPreview.SetRadii(DistanceBetweenPoints(FCenterNode->GetPoint(), FCurrentPoint));
    } else if (FState == 3) {
        FSecondPoint = FCurrentPoint;
        // Two points are the ends of a diameter: (0, 0) and (4, 0) give centre (2, 0) and radius
        // 2. Variant 2 shows the same circle while it still waits for its third point.
        FPreview.SetGeometry((FFirstPoint + FSecondPoint) / 2.0, 0.0, 0.0, SketchZeroAngle);
        FPreview.SetRadii(DistanceBetweenPoints(FFirstPoint, FSecondPoint) / 2.0);
    } else if (FState == 4) {
        FThirdPoint = FCurrentPoint;
        FPreview.SetGeometry(FFirstPoint, 0.0, 0.0, SketchZeroAngle);
        FPreview.SetThroughPoints(FFirstPoint, FSecondPoint, FThirdPoint);
    }
}

// Begins a circle at FCurrentPoint, which the caller must have set. It serves the first click, a
// typed centre and the automatic restart in FinishCurve, and saves undo for each circle before
// adding the node.
void TSketchCircleCreationProcess::StartAtCentre()
{
    FSketch->SaveUndo();
    FCenterNode = new TSketchNode(FSketch, FCurrentPoint);
    FSketch->MainGraph()->AddNode(FCenterNode);
    FPreview.SetGeometry(FCurrentPoint, 0.0, 0.0, SketchZeroAngle);
    ConfigureCursor(false, false, FSketch->Options().FEllipseCreationSizeSticking != 0);
    FState = 1;
    ShowPanel();
    ShowValues();
}

void TSketchCircleCreationProcess::MouseDown(TSketchButton button, TSketchShift)
{
    if (button == TSketchButton::Right) {
        CancelCurve();
        return;
    }
    if (button == TSketchButton::Left)
        Click();
}

// Advances one step. Where the circle depends on the point just given, Preview runs first so that
// the centre and radius are taken from that point and not from an earlier cursor position.
void TSketchCircleCreationProcess::Click()
{
    switch (FState) {
    case 0:
        StartAtCentre();
        break;
    case 1:
        Preview();
        FinishCurve();
        break;
    case 2:
        FFirstPoint = FCurrentPoint;
        FSketch->SaveUndo();
        // Nodes on the circle only mark the given points while drawing. The finished circle refers
        // to the centre node alone, and DeleteTemporaryNodes removes the markers.
        FFirstNode = new TSketchNode(FSketch, FFirstPoint);
        FSketch->MainGraph()->AddNode(FFirstNode);
        FPreview.SetGeometry(FFirstPoint, 0.0, 0.0, SketchZeroAngle);
        FState = 3;
        break;
    case 3:
        Preview();
        // Variant 1 is complete with two points, so its centre node can be made now; variant 2
        // marks the second point and waits for a third.
        if (FVariant == 1) {
            FCenterNode = new TSketchNode(FSketch, FPreview.Frame().centre);
            FSketch->MainGraph()->AddNode(FCenterNode);
            FinishCurve();
            FState = 2;
        } else {
            FState = 4;
            FSecondNode = new TSketchNode(FSketch, FSecondPoint);
            FSketch->MainGraph()->AddNode(FSecondNode);
        }
        break;
    case 4:
        Preview();
        FCenterNode = new TSketchNode(FSketch, FPreview.Frame().centre);
        FSketch->MainGraph()->AddNode(FCenterNode);
        FinishCurve();
        FState = 2;
        break;
    default:
        break;
    }
    ShowPanel();
    ShowValues();
}

// With centreToo false the centre node stays in the graph, as a finished circle needs it. The
// three pointers are cleared either way, so a second call deletes nothing.
void TSketchCircleCreationProcess::DeleteTemporaryNodes(bool centreToo)
{
    if (centreToo && FCenterNode)
        FSketch->MainGraph()->DeleteNode(FCenterNode);
    if (FFirstNode)
        FSketch->MainGraph()->DeleteNode(FFirstNode);
    if (FSecondNode)
        FSketch->MainGraph()->DeleteNode(FSecondNode);
    FCenterNode = FFirstNode = FSecondNode = nullptr;
}

// Adds the circle, removes the marker nodes and returns to the first step, or starts the next
// circle. The centre node must exist already; without it, or with a radius of at most Tiny, the
// circle is cancelled.
void TSketchCircleCreationProcess::FinishCurve()
{
    if (!FCenterNode || FPreview.Frame().firstRadius <= Tiny) {
        CancelCurve();
        return;
    }
    FPreview.StoreGeometry();
    auto *circle = new TSketchEllipse(FSketch, FCenterNode, FPreview);
    AddJoinedCurve(circle);
    // The position is copied before the pointer is dropped, because the restart below needs it.
    const TSketchVector centre = FCenterNode->GetPoint();
    FCenterNode = nullptr;
    DeleteTemporaryNodes(false);
    // In continuous mode the next circle begins at once round the same point, with a new centre
    // node and its own saved undo. The variants by points do not restart this way, as they have no
    // centre to begin from.
    if (FSketch->Options().FContinuous && FVariant == 0) {
        FCurrentPoint = centre;
        StartAtCentre();
    } else {
        FState = FVariant == 0 ? 0 : 2;
        ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    }
}

// Does nothing when no circle is under way, so SetVariant may call it freely. Otherwise it returns
// to the first step and deletes the centre and the marker nodes.
void TSketchCircleCreationProcess::CancelCurve()
{
    if (!IsCreating())
        return;
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FState = FVariant == 0 ? 0 : 2;
    ShowValues();
    FSketch->SetCanUndo(false);
    DeleteTemporaryNodes(true);
}

void TSketchCircleCreationProcess::SetVariant(int v)
{
    CancelCurve();
    if (v >= 0 && v <= 2) {
        FVariant = v;
        FState = v == 0 ? 0 : 2;
        FPreview.SetGeometry(SketchZeroVector, 0.0, 0.0, SketchZeroAngle);
    }
    ShowPanel();
}

// Each code is accepted in one state only, so a value typed out of turn is ignored.
void TSketchCircleCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    if (code == 22 && FState == 0) {
        if (!ReadPair(QStringLiteral("eCircleCreation_x"), QStringLiteral("eCircleCreation_y"), a, b))
            return;
        FCurrentPoint = {a, b};
        StartAtCentre();
    } else if (code >= 24 && code <= 26 && FState == code - 22) {
        // A typed point is a move there and a click.
        const QString n = QString::number(code - 23);
        if (!ReadPair(QStringLiteral("eCircleCreation_x") + n, QStringLiteral("eCircleCreation_y") + n, a, b))
            return;
        // Codes 24 to 26 belong to states 2 to 4 and to the edits numbered 1 to 3. Code 25, for
        // instance, needs state 3 and reads eCircleCreation_x2 and eCircleCreation_y2.
        FCurrentPoint = {a, b};
        Step();
        Click();
    } else if (code == 23 && FState == 1) {
        if (!ReadNumber(QStringLiteral("eCircleCreation_R"), a))
            return;
        if (a <= 0) {
            RefuseParameter();
            return;
        }
        // This goes straight to FinishCurve, because Click would call Preview and replace the
        // typed radius by the distance to the cursor.
        FPreview.SetRadii(a);
        FinishCurve();
    }
}

namespace {
// The circle panel's edits, and the state in which each takes a typed value.
constexpr struct {
    const char *name;
    // ShowPanel enables the edit only while FState equals this number, so it has to agree with the
    // states tested in ApplyValue.
    int state;
} CircleEdits[] = {{"eCircleCreation_x", 0},  {"eCircleCreation_y", 0},  {"eCircleCreation_R", 1},
                   {"eCircleCreation_x1", 2}, {"eCircleCreation_y1", 2}, {"eCircleCreation_x2", 3},
                   {"eCircleCreation_y2", 3}, {"eCircleCreation_x3", 4}, {"eCircleCreation_y3", 4}};
}

// Blanks every edit and then fills those already reached, so that no number from an earlier step
// or circle stays in view.
void TSketchCircleCreationProcess::ShowValues()
{
    for (const auto &e : CircleEdits)
        FSketch->Palette()->SetEditText(QString::fromLatin1(e.name), QString());
    const TSketchVector c = FState == 0 ? FCurrentPoint : FPreview.Frame().centre;
    SetEdit(QStringLiteral("eCircleCreation_x"), c.x);
    SetEdit(QStringLiteral("eCircleCreation_y"), c.y);
    if (FState >= 1)
        SetEdit(QStringLiteral("eCircleCreation_R"), FPreview.Frame().firstRadius);
    const TSketchVector *points[] = {&FFirstPoint, &FSecondPoint, &FThirdPoint};
    for (int i = 0; i < 3; ++i) {
        // Point i + 1 is known from state 2 + i on: state 3 shows points 1 and 2 and stops before
        // the third.
        if (FState < 2 + i)
            break;
        const QString n = QString::number(i + 1);
        SetEdit(QStringLiteral("eCircleCreation_x") + n, points[i]->x);
        SetEdit(QStringLiteral("eCircleCreation_y") + n, points[i]->y);
    }
}

void TSketchCircleCreationProcess::ShowPanel()
{
    FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipCircleCreation"));
    for (const auto &e : CircleEdits)
        FSketch->Palette()->SetEnabled(QString::fromLatin1(e.name), e.state == FState);
}

void TSketchCircleCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (IsCreating() && !FPreview.IsDegenerate())
        PaintPreview(painter, FPreview, 3);
}

// A pointer cleared here keeps DeleteTemporaryNodes from deleting the same node a second time.
void TSketchCircleCreationProcess::Forget(const TSketchControl *object)
{
    TSketchCurveCreationProcess::Forget(object);
    for (TSketchNode **n : {&FCenterNode, &FFirstNode, &FSecondNode})
        if (*n == object)
            *n = nullptr;
}

// ---------------------------------------------------------------- rectangles

void TSketchTwoClickCreationProcess::MouseDown(TSketchButton button, TSketchShift)
{
    if (button == TSketchButton::Right) {
        CancelCurve();
    } else if (button == TSketchButton::Left) {
        if (FState == 0) {
            // Undo is saved at the first click although the outline reaches the graph at the
            // second. The derived tool supplies StartShape and FinishCurve; this class keeps the
            // order of the two clicks.
            FSketch->SaveUndo();
            StartShape();
            FState = 1;
        } else {
            FinishCurve();
        }
        ShowValues();
        ShowPanel();
    }
}

// There are no outline nodes to remove, since AddClosedPolyline creates them together when the
// shape is finished.
void TSketchTwoClickCreationProcess::CancelCurve()
{
    if (!IsCreating())
        return;
    FState = 0;
    ShowValues();
    FSketch->SetCanUndo(false);
}

TSketchRectangleCreationProcess::TSketchRectangleCreationProcess(TSketch *sketch) : TSketchTwoClickCreationProcess(sketch) {}

void TSketchRectangleCreationProcess::Enter()
{
    ConfigureCursor(true, false, FSketch->Options().FRectangleCreationSticking != 0);
    FState = 0;
}

void TSketchRectangleCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    ShowValues();
}

// Takes the two opposite corners in whatever direction they were given. If either side is no
// longer than Tiny the rectangle is cancelled, as two of its corners would coincide.
void TSketchRectangleCreationProcess::FinishCurve()
{
    const TSketchVector a = FCorner, c = FCurrentPoint;
    if (std::fabs(c.x - a.x) <= Tiny || std::fabs(c.y - a.y) <= Tiny) {
        CancelCurve();
        return;
    }
    // A, B, C, D round the rectangle.
    AddClosedPolyline(FSketch, {a, {a.x, c.y}, c, {c.x, a.y}});
    FState = 0;
}

void TSketchRectangleCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    if (code == 27) {
        if (!ReadPair(QStringLiteral("eRectangleCreation_x0"), QStringLiteral("eRectangleCreation_y0"), a, b))
            return;
        FSketch->SaveUndo();
        // Both corners start at the typed point, so the size is zero until the cursor moves or a
        // size is typed.
        FCorner = FCurrentPoint = {a, b};
        FState = 1;
    } else if (code == 28 && FState == 1) {
        if (!ReadPair(QStringLiteral("eRectangleCreationWidth"), QStringLiteral("eRectangleCreationHeight"), a, b))
            return;
        // The sign of a typed size gives the direction: from corner (10, 10), a width of -4 and a
        // height of 3 put the opposite corner at (6, 13).
        FCurrentPoint = FCorner + TSketchVector(a, b);
        FinishCurve();
    }
    ShowValues();
}

void TSketchRectangleCreationProcess::ShowValues()
{
    const QString prefix = EditPrefix();
    const QString width = prefix + QStringLiteral("Width"), height = prefix + QStringLiteral("Height");
    FSketch->Palette()->SetEditText(width, QString());
    FSketch->Palette()->SetEditText(height, QString());
    // Before the first click the corner edits follow the cursor; afterwards they hold the fixed
    // corner while the size changes.
    const TSketchVector a = FState == 0 ? FCurrentPoint : FCorner;
    SetEdit(prefix + QStringLiteral("_x0"), a.x);
    SetEdit(prefix + QStringLiteral("_y0"), a.y);
    // The size shows without its sign; a typed size keeps the sign it is typed with.
    if (FState == 1) {
        SetEdit(width, std::fabs(FCurrentPoint.x - FCorner.x));
        SetEdit(height, std::fabs(FCurrentPoint.y - FCorner.y));
    }
}

void TSketchRectangleCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipRectangleCreation")); }

void TSketchRectangleCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (FState != 1)
        return;
    const TSketchVector a = FCorner, c = FCurrentPoint;
    PaintPolyline(painter, *FSketch, {a, {a.x, c.y}, c, {c.x, a.y}}, true);
}

// ---------------------------------------------------------------- chamfered rectangles

bool TSketchRectFaskaCreationProcess::ReadFaska()
{
    ISketchPalette *palette = FSketch->Palette();
    double size = 0.0;
    // Written as !(size > 0) so that a value that is not a number is refused along with zero and
    // negative sizes.
    if (!NumberFormat::TryParseFloat(palette->EditText(QStringLiteral("eFaskaParameter2")), size) || !(size > 0)) {
        RefuseParameter();
        return false;
    }
    FSketch->FFaska2.size = size;
    static const char *buttons[] = {"sbFaskaSimple2", "sbFaskaCornerInner2", "sbFaskaArcOuter2", "sbFaskaArcInner2"};
    // The position in the list is the kind that gets stored. With no button down the previous kind
    // stays, and with several down the last one wins.
    for (int kind = 0; kind < 4; ++kind)
        if (palette->IsDown(QString::fromLatin1(buttons[kind])))
            FSketch->FFaska2.kind = uint8_t(kind);
    // The tool works on its own copy, so the rectangle keeps the size and kind read at its first
    // click.
    FFaska = FSketch->FFaska2;
    return true;
}

// The size is checked before the base class handles the first click. A refused one thus leaves the
// tool in state 0 with no undo saved; the second click does not read the panel again.
void TSketchRectFaskaCreationProcess::MouseDown(TSketchButton button, TSketchShift shift)
{
    if (button == TSketchButton::Left && FState == 0 && !ReadFaska())
        return;
    TSketchRectangleCreationProcess::MouseDown(button, shift);
}

void TSketchRectFaskaCreationProcess::FinishCurve()
{
    const TSketchVector a = FCorner, c = FCurrentPoint;
    // The sides are measured without sign for both tests below. With w = 10 and h = 20 a size of 5
    // is refused, since 2 * 5 reaches w, while 4.9 passes with 9.8.
    const double w = std::fabs(c.x - a.x), h = std::fabs(c.y - a.y);
    if (w <= Tiny || h <= Tiny) {
        CancelCurve();
        return;
    }
    // Corners that would meet or cross on a side would make the outline cross itself.
    if (2.0 * FFaska.size >= w || 2.0 * FFaska.size >= h) {
        RefuseParameter();
        CancelCurve();
        FSketch->SetCanUndo(false);
        return;
    }
    // The whole outline exists before the first corner is cut, so each corner node already has
    // both of its sides. The loop runs over the returned list and not over the graph, which the
    // cutting may change.
    for (TSketchNode *corner : AddClosedPolyline(FSketch, {a, {a.x, c.y}, c, {c.x, a.y}}))
        ChamferNode(FSketch->MainGraph(), corner, FFaska);
    FState = 0;
}

void TSketchRectFaskaCreationProcess::ShowPanel()
{
    FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipRectFaskaCreation"));
}

// ---------------------------------------------------------------- polygons

TSketchPolygonCreationProcess::TSketchPolygonCreationProcess(TSketch *sketch) : TSketchTwoClickCreationProcess(sketch) {}

void TSketchPolygonCreationProcess::Enter()
{
    ConfigureCursor(true, false, FSketch->Options().FEllipseCreationCenterSticking != 0);
    FState = 0;
}

// A count outside 3 to MaxVertexCount is refused and the old count stays, so Vertices has at least
// a triangle to work with and does not divide by zero.
bool TSketchPolygonCreationProcess::SetCount(int n)
{
    if (n < 3 || n > MaxVertexCount)
        return false;
    FCount = n;
    return true;
}

// Spaces FCount corners evenly round the centre, the first one at FAngle. Painting and finishing
// both use it, so the added polygon is the one that was previewed.
std::vector<TSketchVector> TSketchPolygonCreationProcess::Vertices() const
{
    std::vector<TSketchVector> out;
    const double step = SketchTwoPi / FCount;
    for (int i = 0; i < FCount; ++i) {
        const double phi = FAngle + step * i;
        // The minus before the sine matches the -d.y in Track and brings corner 0 onto the cursor.
        // With centre (0, 0) and cursor (0, -2) the angle is pi/2 and the corner comes out at (0,
        // -2) again.
        out.push_back({FCenter.x + FRadius * std::cos(phi), FCenter.y - FRadius * std::sin(phi)});
    }
    return out;
}

void TSketchPolygonCreationProcess::Track(TSketchShift)
{
    FCurrentPoint = FSketch->Cursor()->GetPoint();
    if (FState == 0) {
        FCenter = FCurrentPoint;
    } else {
        const TSketchVector d = FCurrentPoint - FCenter;
        FRadius = d.Length();
        // On the centre itself there is no direction, so the angle is set to 0. Elsewhere atan2
        // gives -pi to pi, and negative angles are moved up one turn: -90 degrees becomes 270.
        FAngle = FRadius == 0.0 ? 0.0 : std::atan2(-d.y, d.x);
        if (FAngle < 0)
            FAngle += SketchTwoPi;
    }
    ShowValues();
}

void TSketchPolygonCreationProcess::FinishCurve()
{
    if (FRadius <= Tiny) {
        CancelCurve();
        return;
    }
    AddClosedPolyline(FSketch, Vertices());
    FState = 0;
}

void TSketchPolygonCreationProcess::ApplyValue(int code)
{
    double a = 0.0, b = 0.0;
    if (code == 29) {
        if (!ReadPair(QStringLiteral("ePolygonCreation_x"), QStringLiteral("ePolygonCreation_y"), a, b))
            return;
        // A centre typed while a polygon is under way just moves it, and undo was saved when that
        // polygon began.
        if (FState == 0)
            FSketch->SaveUndo();
        FCenter = {a, b};
        FState = 1;
    } else if (code == 30 && FState == 1) {
        // The angle is typed in degrees with ',' as in every edit ("22,5").
        if (!ReadNumber(QStringLiteral("ePolygonCreation_Angle"), a))
            return;
        // An angle does not finish the polygon, and the next cursor move replaces it. It takes
        // effect when a radius is typed after it without moving the mouse over the sketch.
        FAngle = DegToRad(a);
    } else if (code == 31 && FState == 1) {
        if (!ReadNumber(QStringLiteral("ePolygonCreation_Radius"), a))
            return;
        if (a <= 0) {
            RefuseParameter();
            return;
        }
        FRadius = a;
        FinishCurve();
    } else if (code == 32) {
        if (!ReadNumber(QStringLiteral("ePolygonCreation_Count"), a))
            return;
        // The number is clamped before the conversion, because turning a double too large for an
        // int into one is undefined. Both limits, 0 and MaxVertexCount + 1, are counts that
        // SetCount refuses, and 4.5 already fails the test for whole numbers.
        if (a != std::floor(a) || !SetCount(int(std::clamp(a, 0.0, double(MaxVertexCount) + 1))))
            RefuseParameter();
    }
    ShowValues();
}

void TSketchPolygonCreationProcess::ShowValues()
{
    SetEdit(QStringLiteral("ePolygonCreation_x"), FCenter.x);
    SetEdit(QStringLiteral("ePolygonCreation_y"), FCenter.y);
    SetEdit(QStringLiteral("ePolygonCreation_Radius"), FRadius);
    FSketch->Palette()->SetEditText(QStringLiteral("ePolygonCreation_Angle"), NumberFormat::FormatFloat(RadToDeg(FAngle), 2));
    SetEdit(QStringLiteral("ePolygonCreation_Count"), FCount);
}

void TSketchPolygonCreationProcess::ShowPanel() { FSketch->Palette()->ShowParameterPanel(QStringLiteral("ipPolygonCreation")); }

void TSketchPolygonCreationProcess::PaintFeedback(QPainter &painter) const
{
    if (FState == 1)
        PaintPolyline(painter, *FSketch, Vertices(), true);
}
