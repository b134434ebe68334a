/*
 * Creates, drags, draws and stores the callout and the free text. Creation runs on the base's
 * CreateStep: the callout fixes its leader on the first release and its knee on the second, while
 * the text is placed by one release and then edited. Points found on the model come as bind
 * points, kept so that Attach can move the item when they are solved again. Free movement is the
 * mouse ray cut with the item's own plane. For the callout, RefreshAnchors has to run before
 * MakeHandles, which copies the shelf end it computes.
 */
#include "dimensions/SizeNote.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "framework/Translate.h"

#include <cmath>

namespace Dimensions {

D3DVECTOR ScreenRight(const TSizeBaze &base, const TDimMouse &m)
{
    return Unit(base.ScreenDeltaToWorld(m.X, m.Y, m.X + 1, m.Y));
}

// Corners 0 and 3 of the quad span the width in pixels: 150 pixels at 500 per metre give 0.3. A
// hidden text or one not laid out counts as 0, so it does not lengthen the shelf.
double TextWidthMetres(const TText3D &text, const TDimViews &views)
{
    if (!text.Visible || !text.LaidOut) return 0;
    const QPointF w = text.TextQuad[3] - text.TextQuad[0];
    const double ppm = views.PixelsPerMetre();
    return ppm > 0 ? std::hypot(w.x(), w.y()) / ppm : 0;
}

TSizeNote::TSizeNote(TSizeBaze *base, int view, CFurnitureNode *node) : TSizeMinimum(base, view, node)
{
    Style = 2;
    // The points are leader, knee and shelf end; the one arrow sits at the leader.
    SetCounts(3, 3, 1);
    for (int i = 0; i < 2; ++i) {
        auto text = std::make_unique<TText3D>(1, base ? &base->DefaultFormat : nullptr, base);
        text->InsertText(TranslateText(QStringLiteral("Выноска")), 0, nullptr);
        text->Anchors[0].Placement = i == 0 ? 0 : 2;
        text->Visible = base ? (i == 0 ? base->NoteAbove : base->NoteBelow) : i == 0;
        Texts.push_back(std::move(text));
    }
}

void TSizeNote::BindLeader(const TDimMouse &m)
{
    LeaderBind = Base->FindBindPoint(m, nullptr, false);
    Leader() = LeaderBind->Point;
}

void TSizeNote::TestTargets()
{
    const D3DVECTOR l = Leader();
    const auto &targets = Base->NoteTargets;
    for (size_t i = 0; i < targets.size(); ++i) {
        const TNode &t = targets[i];
        // Compares the detour over the leader with the segment itself, in metres. A leader 0.4 mm
        // past an end adds 0.8 mm and matches; 0.6 mm past adds 1.2 mm and does not. The first
        // match ends the search, with or without a callback.
        if (Length(Sub(t.A, l)) + Length(Sub(t.B, l)) - Length(Sub(t.B, t.A)) < 0.001) {
            if (t.Placed) t.Placed(*this, int(i));
            return;
        }
    }
}

void TSizeNote::CreateMouseMove(const TDimMouse &m)
{
    if (!Base) return;
    if (Base->CreateStep == 0) {
        BindLeader(m);
    } else if (Base->CreateStep == 1) {
        D3DVECTOR crossing;
        if (LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal, Leader())) Knee() = crossing;
    }
    Dirty = true;
}

void TSizeNote::CreateMouseUp(const TDimMouse &m)
{
    if (!Base) return;
    if (Base->CreateStep == 0) {
        BindLeader(m);
        // The knee starts on the leader, so a callback run by TestTargets finds both points set.
        // Normal, view and shelf direction are assigned after it and replace what it may have put
        // there.
        Knee() = Leader();
        TestTargets();
        PlaneNormal = Unit(m.Direction);
        Visible = true;
        View = m.View;
        ShelfDirection = ScreenRight(*Base, m);
        Base->CreateStep = 1;
    } else if (Base->CreateStep == 1) {
        Base->NextSize();
    }
}

void TSizeNote::DragHandle(const TDimMouse &m, int handle)
{
    D3DVECTOR crossing;
    switch (handle) {
    case 0: BindLeader(m); break;
    case 1:
        if (LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal, Leader())) Knee() = crossing;
        break;
    case 2:
        if (LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal, Leader())) {
            D3DVECTOR d = Sub(crossing, Knee());
            if (Base->AxisSnapping) d = Base->AxisSnap(d, Base->SnapDistance());
            // A zero offset has no direction, so the shelf keeps its old one. Its length is not
            // dragged; it follows from the texts.
            if (Length(d) > 0) ShelfDirection = Unit(d);
        }
        break;
    default: return;
    }
    Dirty = true;
}

void TSizeNote::Paint(QPainter &, int)
{
    for (const auto &text : Texts) {
        text->Anchors[0].Point = Knee();
        text->Anchors[0].Direction = ShelfDirection;
        text->PlaneNormal = PlaneNormal;
    }
}

void TSizeNote::RefreshAnchors(int)
{
    TSizeArrow &a = Arrows[0];
    a.Tip = Leader();
    a.Direction = Unit(Sub(Leader(), Knee()));
    a.Side = Unit(Cross(a.Direction, PlaneNormal));
    // A shelf that was still at zero marks the item dirty, since text widths exist only after a
    // layout.
    const bool none = ShelfLength == 0;
    ShelfLength = 0;
    if (Base && Base->Views())
        for (const auto &text : Texts) ShelfLength = std::max<long double>(ShelfLength, TextWidthMetres(*text, *Base->Views()));
    Polyline[2] = Add(Knee(), Scale(double(ShelfLength), ShelfDirection));
    if (none) Dirty = true;
}

void TSizeNote::MakeHandles(int)
{
    for (size_t i = 0; i < 3; ++i) Handles[i] = Polyline[i];
}

void TSizeNote::Attach(CHierarchyTree *tree, int)
{
    if (Base && Base->CurrentItem == this && GetSizeState() == 1) return;
    if (!LeaderBind || LeaderBind->RefreshBind(tree) != TBindPoint::Solved) return;
    // Taken before the leader moves, so that the callout shifts as a whole and keeps its shape.
    const D3DVECTOR offset = Sub(Knee(), Leader());
    Leader() = LeaderBind->Point;
    Knee() = Add(Leader(), offset);
    Dirty = true;
}

// Four points of three 4-byte floats make 48, the part WriteBody puts before the texts.
int32_t TSizeNote::StreamSize(int) const { return 48 + Texts[0]->ImageSize() + Texts[1]->ImageSize(); }

void TSizeNote::WriteBody(TMemoryCursor &c, int) const
{
    for (const D3DVECTOR &v : {Polyline[0], Polyline[1], PlaneNormal, ShelfDirection}) PutPoint(c, v);
    Texts[0]->WriteImage(c);
    Texts[1]->WriteImage(c);
}

void TSizeNote::ReadBody(TMemoryCursor &c, int mode)
{
    D3DVECTOR v[4];
    for (D3DVECTOR &p : v) p = TakePoint(c);
    Texts[0]->ReadImage(c);
    Texts[1]->ReadImage(c);
    Polyline[0] = v[0];
    Polyline[1] = v[1];
    PlaneNormal = v[2];
    ShelfDirection = v[3];
    // The record holds only the point, so the bind starts afresh from it.
    LeaderBind = std::make_unique<TBindPoint>(v[0]);
    Visible = true;
    Dirty = true;
    // Comes last because a failed placement clears Visible, which is set above.
    if (mode == 1 && Base && Base->Views()) PlaceAtMouse();
}

// A pasted callout: its leader goes to the model point under the mouse, else to where the
// mouse's ray meets its plane; the knee keeps its offset.
void TSizeNote::PlaceAtMouse()
{
    const D3DVECTOR offset = Sub(Knee(), Leader());
    const TDimMouse m = Base->LastMouse();
    // Has to run before the test below, which reads the BindKind left by this search.
    std::unique_ptr<TBindPoint> bind = Base->FindBindPoint(m, nullptr, false);
    D3DVECTOR crossing;
    if (Base->BindKind.Flags != 0) {
        LeaderBind = std::move(bind);
        Leader() = LeaderBind->Point;
    } else if (LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal, Knee())) {
        Leader() = crossing;
        LeaderBind = std::make_unique<TBindPoint>(crossing);
    } else {
        // A ray that does not meet the plane gives no place, so the callout is hidden.
        Visible = false;
        Dirty = false;
        return;
    }
    Knee() = Add(Leader(), offset);
}

TSizeText::TSizeText(TSizeBaze *base, int view, CFurnitureNode *node) : TSizeMinimum(base, view, node)
{
    Style = 3;
    DrawPolyline = false;
    SetCounts(0, 2, 0);
    auto text = std::make_unique<TText3D>(1, base ? &base->DefaultFormat : nullptr, base);
    text->InsertText(QStringLiteral("T"), 0, nullptr);
    text->Anchors[0].Direction = AxisX;
    Texts.push_back(std::move(text));
}

double TSizeText::HitDistance(int x, int y, int view)
{
    return IsInView(view) && Texts.front()->HitTest(QPointF(x, y)) != -1 ? 0 : -1;
}

void TSizeText::CreateMouseMove(const TDimMouse &m)
{
    if (!Base || Base->CreateStep != 0) return;
    Text().PlaneNormal = Unit(m.Direction);
    Reading() = ScreenRight(*Base, m);
    PositionBind = Base->FindBindPoint(m, nullptr, false);
    Position() = PositionBind->Point;
    Visible = true;
    Dirty = true;
}

void TSizeText::CreateMouseUp(const TDimMouse &m)
{
    if (!Base || Base->CreateStep != 0) return;
    // A release with no move before it has no position yet; the move handler supplies it.
    if (!PositionBind) CreateMouseMove(m);
    View = m.View;
    Base->NextSize();
    // Drops the constructor's placeholder letter, so that editing starts in an empty text.
    Text().DeleteText(0, Text().GetLength());
    Text().BeginEdit(0);
}

void TSizeText::DragHandle(const TDimMouse &m, int handle)
{
    D3DVECTOR crossing;
    if (!LineMeetsPlane(crossing, m.Direction, m.Origin, Text().PlaneNormal, Position())) return;
    if (handle == 0) {
        Position() = crossing;
        // A bind made from the bare point replaces the old one, so the former link to the model is
        // given up.
        PositionBind = std::make_unique<TBindPoint>(crossing);
    } else if (handle == 1) {
        D3DVECTOR v = Sub(crossing, Position());
        if (Length(v) < 1e-9) return;
        // Parallel to the screen's horizontal or vertical within the snap distance.
        const D3DVECTOR right = ScreenRight(*Base, m), up = Unit(Cross(Text().PlaneNormal, right));
        // The right direction is tried first. With a snap distance of 0.005, v = (0.3, 0.004) is
        // 0.004 off the horizontal and becomes (0.3, 0).
        for (const D3DVECTOR &d : {right, up}) {
            const D3DVECTOR along = Scale(Dot(v, d), d);
            if (Length(Sub(v, along)) <= Base->SnapDistance() && Length(along) > 0) {
                v = along;
                break;
            }
        }
        Reading() = Unit(v);
    }
    Dirty = true;
}

// Nothing to lay out: position and direction live in the text's own anchor.
void TSizeText::Paint(QPainter &, int) {}

void TSizeText::MakeHandles(int)
{
    Handles[0] = Position();
    const double w = Base && Base->Views() ? TextWidthMetres(Text(), *Base->Views()) : 0;
    Handles[1] = Add(Position(), Scale(w, Reading()));
}

void TSizeText::Attach(CHierarchyTree *tree, int)
{
    if (Base && Base->CurrentItem == this && GetSizeState() == 1) return;
    if (PositionBind && PositionBind->RefreshBind(tree) == TBindPoint::Solved) Position() = PositionBind->Point;
    Dirty = true;
}

// One byte for Visible and three points of 12 bytes: 1 + 36 = 37.
int32_t TSizeText::StreamSize(int) const { return 37 + Texts.front()->ImageSize(); }

void TSizeText::WriteBody(TMemoryCursor &c, int) const
{
    const TText3D &t = *Texts.front();
    PutValue<uint8_t>(c, Visible ? 1 : 0);
    PutPoint(c, t.Anchors[0].Point);
    PutPoint(c, t.Anchors[0].Direction);
    PutPoint(c, t.PlaneNormal);
    t.WriteImage(c);
}

void TSizeText::ReadBody(TMemoryCursor &c, int)
{
    const bool visible = TakeValue<uint8_t>(c) != 0;
    D3DVECTOR v[3];
    for (D3DVECTOR &p : v) p = TakePoint(c);
    Text().ReadImage(c);
    Visible = visible;
    Position() = v[0];
    Reading() = v[1];
    Text().PlaneNormal = v[2];
    PositionBind = std::make_unique<TBindPoint>(v[0]);
    Dirty = true;
}

}
