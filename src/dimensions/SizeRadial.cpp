/*
 * Builds the radius and the angle dimensions, from picking on the model to painting and storage. A
 * radius item keeps a centre and a leader vector, from which its line, handles and text anchors
 * are derived. An angle item keeps two edge references; ComputeAngle turns them into vertex, sides
 * and normal, and ApplySector turns the sides to the sector chosen by the mouse. After a read the
 * angle waits with RecomputePending until Update finds the base's tree. Its RefreshAnchors has to
 * run before MakeHandles and Paint, which take the arc's ends from Polyline.
 */
#include "dimensions/SizeRadial.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "framework/Error.h"
#include "scene/HierarchyTree.h"
#include "scene/NodeGeometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace Dimensions {

namespace {
// The caller shows the text: the model has no message boxes.
[[noreturn]] void RadialFails(const char *text) { throw NkError(QString::fromUtf8(text)); }

// Whether v lies within the angle from a to b (smaller than π) of one plane.
bool SizeRadialBetween(const D3DVECTOR &v, const D3DVECTOR &a, const D3DVECTOR &b)
{
    const auto angle = [](const D3DVECTOR &p, const D3DVECTOR &q) { return std::acos(std::clamp(Cosine(p, q), -1.0, 1.0)); };
    // With a and b 60 degrees apart, v at 20 gives 20 + 40 = 60 and is inside; v at 80 gives 80 +
    // 20 = 100 and is not.
    return angle(a, v) + angle(v, b) <= angle(a, b) + 1e-9;
}
}

bool TInfoRadiusOfCFurnitureNode::Holds(int32_t vertex) const
{
    return std::find(Points.begin(), Points.end(), vertex) != Points.end();
}

// Two arcs count as one when node, radius, axis direction and axis line agree. Their distance
// along the axis does not matter, so the two ends of a cylinder get one radius.
bool TInfoRadiusOfCFurnitureNode::Same(const TInfoRadiusOfCFurnitureNode &a, const TInfoRadiusOfCFurnitureNode &b)
{
    if (a.NodeKey != b.NodeKey) return false;
    const long double larger = std::max(std::fabs(a.Radius), std::fabs(b.Radius));
    // The limit is 1 percent of the larger: 0.100 and 0.101 differ by 0.0099 and pass, 0.100 and
    // 0.102 by 0.0196 and fail. Two zero radii do not match.
    if (larger <= 0 || std::fabs(a.Radius - b.Radius) / larger > 0.01L) return false;
    if (std::fabs(Cosine(a.Normal, b.Normal)) < 0.99) return false;
    // Coaxial: the centres lie along the normal (equal centres give no direction).
    return std::fabs(Cosine(a.Normal, Sub(a.Centre, b.Centre))) >= 0.99;
}

TSizeRadial::TSizeRadial(TSizeBaze *base, int view, CFurnitureNode *node) : TSizeMinimum(base, view, node)
{
    Style = 4;
    SetCounts(2, 2, 1);
    auto text = std::make_unique<TText3D>(2, base ? &base->DefaultFormat : nullptr, base);
    text->InsertText(QStringLiteral("R"), 0, nullptr);
    text->InsertField(QStringLiteral("0"), 1, AutoSizeField());
    text->Anchors[0].Placement = 1;
    Texts.push_back(std::move(text));
}

void TSizeRadial::CreateMouseMove(const TDimMouse &m)
{
    if (!Base) return;
    if (Base->CreateStep == 0) {
        D3DVECTOR snapped;
        const int found = Base->PickRadius(m, snapped);
        Base->CurrentRadius = found;
        if (found < 0) {
            // Hiding the item also disarms CreateMouseUp, which at step 0 accepts a release only
            // while a radius is shown.
            Visible = false;
            return;
        }
        const TInfoRadiusOfCFurnitureNode &c = Base->Radii[size_t(found)];
        Centre = c.Centre;
        // A vector from the centre, not a point; the arc's end is Centre + Leader wherever it is
        // needed.
        Leader = Sub(snapped, Centre);
        Radius = c.Radius;
        PlaneNormal = c.Normal;
        Visible = true;
        ValueText = Base->FormatSize(double(Radius));
    } else if (Base->CreateStep == 1) {
        D3DVECTOR crossing;
        if (!LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal, Centre)) return;
        Leader = Sub(crossing, Centre);
        if (Base->AxisSnapping) Leader = Base->AxisSnap(Leader, Base->SnapDistance());
        Radius = Length(Leader);
        ValueText = Base->FormatSize(double(Radius));
    }
    Dirty = true;
}

void TSizeRadial::CreateMouseUp(const TDimMouse &m)
{
    if (!Base) return;
    if ((Base->CreateStep == 0 && Visible) || Base->CreateStep == 1) {
        View = m.View;
        Base->NextSize();
    }
}

void TSizeRadial::Paint(QPainter &, int)
{
    TText3D &text = *Texts.front();
    const D3DVECTOR arc = Add(Centre, Leader);
    text.Anchors[0].Point = Scale(0.5, Add(Centre, arc));
    text.Anchors[0].Direction = Leader;
    text.Anchors[1].Point = arc;
    text.Anchors[1].Direction = Leader;
    text.PlaneNormal = PlaneNormal;
    if (Base) ValueText = Base->FormatSize(double(Radius));
    text.SetFieldText(AutoSizeField(), ValueText);
}

void TSizeRadial::RefreshAnchors(int)
{
    Polyline[0] = Centre;
    Polyline[1] = Add(Centre, Leader);
    TSizeArrow &a = Arrows[0];
    a.Tip = Polyline[1];
    a.Direction = Unit(Leader);
    a.Side = Unit(Cross(Leader, PlaneNormal));
}

void TSizeRadial::MakeHandles(int)
{
    Handles[0] = Centre;
    Handles[1] = Add(Centre, Leader);
}

void TSizeRadial::BeforePaint(QPainter &painter, int view)
{
    if (IsInView(view) && Base) Base->PaintCross(painter, Centre, 3, Qt::black);
}

// Three points of 12 bytes, a 10-byte extended and the Visible byte: 36 + 10 + 1 = 47. The string
// and the text image come on top.
int32_t TSizeRadial::StreamSize(int) const { return 47 + StringStreamSize(ValueText) + Texts.front()->ImageSize(); }

void TSizeRadial::WriteBody(TMemoryCursor &c, int) const
{
    PutPoint(c, Centre);
    PutPoint(c, Leader);
    PutPoint(c, PlaneNormal);
    PutExtended(c, Radius);
    WriteStringField(c, ValueText);
    PutValue<uint8_t>(c, Visible ? 1 : 0);
    Texts.front()->WriteImage(c);
}

void TSizeRadial::ReadBody(TMemoryCursor &c, int)
{
    // Declarators are initialised from left to right, so the three reads keep the order WriteBody
    // used.
    const D3DVECTOR centre = TakePoint(c), leader = TakePoint(c), normal = TakePoint(c);
    const long double radius = TakeExtended(c);
    const QString value = ReadStringField(c);
    const bool visible = TakeValue<uint8_t>(c) != 0;
    Texts.front()->ReadImage(c);
    Centre = centre;
    Leader = leader;
    PlaneNormal = normal;
    Radius = radius;
    ValueText = value;
    Visible = visible;
    Dirty = true;
}

void TSizeRadial::Set(const TInfoRadiusOfCFurnitureNode &radial)
{
    if (radial.Points.empty()) RadialFails("void TSizeRadial::Set( TInfoRadiusOfCFurnitureNode &Radial ) | Radial.MassivPoint");
    Centre = radial.Centre;
    CHierarchyTree *tree = Base ? Base->BindTree() : nullptr;
    CFurnitureNode *node = tree ? tree->FindNodeByKey(radial.NodeKey) : nullptr;
    // Also catches a missing Base, which leaves the node null; the code below can therefore use
    // Base unchecked.
    if (!node) RadialFails("void TSizeRadial::Set( TInfoRadiusOfCFurnitureNode &Radial ) | !pNode");
    if (!node->IsChild()) RadialFails("void TSizeRadial::Set( TInfoRadiusOfCFurnitureNode &Radial ) | !pNode->IsChild()");
    D3DVECTOR arc;
    // A vertex the node's mesh no longer has leaves the leader at the centre.
    if (!Base->NodeVertex(radial.NodeKey, radial.Points[radial.Points.size() / 2], arc)) arc = Centre;
    Leader = Sub(arc, Centre);
    Radius = radial.Radius;
    PlaneNormal = radial.Normal;
    ValueText = Base->FormatSize(double(Radius));
    Visible = true;
    Dirty = true;
}

void AnalizingTreeOfSizeRadius(TSizeBaze *base)
{
    if (!base || !base->BindTree()) RadialFails("void AnalizingTreeOfSizeRadius( TSizeBaze *SizeBaze )");
    CFurnitureNode *current = base->CurrentNode();
    std::vector<const TInfoRadiusOfCFurnitureNode *> taken;
    // A copy, because taken points into it while CreateSize works on the base, whose own list
    // might change meanwhile.
    const std::vector<TInfoRadiusOfCFurnitureNode> candidates = base->Radii;
    for (const TInfoRadiusOfCFurnitureNode &c : candidates) {
        if (c.Radius == 0) continue;
        if (current && !IsKeyInSubtree(base->BindTree(), c.NodeKey, current->GetKey())) continue;
        if (std::any_of(taken.begin(), taken.end(), [&](const auto *t) { return TInfoRadiusOfCFurnitureNode::Same(*t, c); })) continue;
        taken.push_back(&c);
    }
    // The cast relies on style 4 being TSizeRadial, the value its constructor sets.
    for (const TInfoRadiusOfCFurnitureNode *c : taken) static_cast<TSizeRadial *>(base->CreateSize(4, nullptr))->Set(*c);
    base->Changed();
}

TSizeAngle::TSizeAngle(TSizeBaze *base, int view, CFurnitureNode *node) : TSizeMinimum(base, view, node)
{
    Style = 6;
    SetCounts(3, 2, 2);
    auto text = std::make_unique<TText3D>(3, base ? &base->DefaultFormat : nullptr, base);
    text->InsertField(QStringLiteral("0"), 0, AutoSizeField());
    Texts.push_back(std::move(text));
}

void TSizeAngle::Update()
{
    if (!RecomputePending) return;
    ComputeAngle();
}

// Counts the angle from Side1 to Side2 round PlaneNormal, from 0 up to 2π. The cosine alone cannot
// tell 90 from 270 degrees, but the sign of the sine can: atan2(-1, 0) is -π/2, which becomes
// 3π/2.
double TSizeAngle::FullAngle() const
{
    const double c = std::clamp(Dot(Side1, Side2), -1.0, 1.0), s = Dot(Cross(Side1, Side2), Unit(PlaneNormal));
    double a = std::atan2(s, c);
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

void TSizeAngle::ComputeAngle()
{
    if (!Base || !Base->BindTree()) {
        RecomputePending = true;
        return;
    }
    // Cleared before the lookup: if a vertex is missing, the old geometry stays and Update does
    // not try again until the flag is set anew.
    RecomputePending = false;
    D3DVECTOR a1, b1, a2, b2;
    if (!Base->NodeVertex(Edge1.Key, Edge1.First, a1) || !Base->NodeVertex(Edge1.Key, Edge1.Second, b1) ||
        !Base->NodeVertex(Edge2.Key, Edge2.First, a2) || !Base->NodeVertex(Edge2.Key, Edge2.Second, b2))
        return;
    Side1 = Sub(a1, b1);
    Side2 = Sub(a2, b2);
    // Taken before the sides are made unit vectors, so its length varies with the edges and
    // FullAngle normalises it.
    PlaneNormal = Cross(Side2, Side1);
    Side1 = Unit(Side1);
    Side2 = Unit(Side2);
    // The two lines met in the plane's frame at edge 1's first vertex.
    const D3DVECTOR u = Side1, v = Unit(Cross(Side1, PlaneNormal));
    // Puts edge 2 in a frame with origin a1, u along edge 1 and v across it, where edge 1's line
    // is v = 0. With px = 3, py = 1.6, dx = 0.6, dy = -0.8, t is 2 and the lines meet at u = 3 +
    // 1.2 = 4.2.
    const double px = Dot(Sub(a2, a1), u), py = Dot(Sub(a2, a1), v), dx = Dot(Side2, u), dy = Dot(Side2, v);
    // Near zero the edges are parallel and have no crossing, so Vertex keeps its former value.
    if (std::fabs(dy) > 1e-12) {
        const double t = -py / dy;
        Vertex = Add(a1, Scale(px + t * dx, u));
        Vertex2 = Vertex;
    }
    // A side that points the same way as the line from the crossing to its edge's first vertex is
    // reversed, so both sides follow one convention whichever way the edges were picked.
    for (auto [side, first] : {std::pair{&Side1, a1}, std::pair{&Side2, a2}}) {
        D3DVECTOR to = Sub(first, Vertex);
        if (Length(to) == 0) to = Sub(Vertex, Add(first, *side));
        if (Cosine(to, *side) > 0.99) *side = Scale(-1, *side);
    }
    double angle = FullAngle();
    if (angle > std::numbers::pi) {
        angle -= std::numbers::pi;
        std::swap(Side1, Side2);
    }
    if (angle > std::numbers::pi / 2) {
        angle = std::numbers::pi - angle;
        Side2 = Scale(-1, Side2);
        std::swap(Side1, Side2);
    }
    Angle = angle;
    // Both arrows are tangent to the arc and point out of the sector, one at each end.
    Arrow1 = Unit(Cross(Side1, PlaneNormal));
    Arrow2 = Unit(Cross(PlaneNormal, Side2));
    Dirty = true;
    // The sides so far stand for sector 0; this turns them to the stored one.
    ApplySector(Sector);
}

// Turns the sides by a number of sectors from where they are now. A turn by 1 takes the
// neighbouring supplement, 2 the opposite angle, 3 does both: 60 degrees becomes 120, 60 and 120.
void TSizeAngle::ApplySector(int sector)
{
    const auto flipOne = [this] {
        Angle = std::numbers::pi - Angle;
        Side2 = Scale(-1, Side2);
        std::swap(Side1, Side2);
        // After the swap Arrow1 is again Side1 x PlaneNormal and Arrow2 is PlaneNormal x Side2, as
        // ComputeAngle set them.
        Arrow1 = Scale(-1, Arrow1);
        std::swap(Arrow1, Arrow2);
    };
    const auto flipTwo = [this] {
        Side1 = Scale(-1, Side1);
        Side2 = Scale(-1, Side2);
        Arrow1 = Scale(-1, Arrow1);
        Arrow2 = Scale(-1, Arrow2);
    };
    if (sector == 1 || sector == 3) flipOne();
    if (sector == 2 || sector == 3) flipTwo();
}

void TSizeAngle::PlaceArc(const TDimMouse &m)
{
    D3DVECTOR crossing;
    if (!LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal, Vertex)) return;
    const D3DVECTOR v = Sub(crossing, Vertex);
    Radius = Length(v);
    // The quadrant each flip turns the arc into: the arc goes where the mouse is.
    const D3DVECTOR back1 = Scale(-1, Side1), back2 = Scale(-1, Side2);
    int s = 3;
    if (SizeRadialBetween(v, Side1, Side2)) s = 0;
    else if (SizeRadialBetween(v, back2, Side1)) s = 1;
    else if (SizeRadialBetween(v, back1, back2)) s = 2;
    // Sectors add up modulo 4: from 3, a turn by 2 gives 5 % 4 = 1. The sides already stand in the
    // old sector, so only the turn s is applied, not the sum.
    Sector = (Sector + s) % 4;
    ApplySector(s);
    Dirty = true;
}

void TSizeAngle::CreateMouseMove(const TDimMouse &m)
{
    if (!Base) return;
    if (Base->CreateStep == 0 || Base->CreateStep == 1) {
        TSizeBaze::TEdgePick edge;
        if (Base->FindEdge(m, edge)) Base->PickedEdge = edge;
        else Base->PickedEdge.reset();
    } else if (Base->CreateStep == 2) {
        PlaceArc(m);
    }
}

void TSizeAngle::CreateMouseUp(const TDimMouse &m)
{
    if (!Base) return;
    const int step = Base->CreateStep;
    if (step == 0 || step == 1) {
        TSizeBaze::TEdgePick edge;
        if (!Base->FindEdge(m, edge)) return;
        (step == 0 ? Edge1 : Edge2) = {edge.Key, edge.A, edge.B};
        Base->CreateStep = step + 1;
        if (step == 1) {
            // Reset first, since ComputeAngle applies the stored sector at its end.
            Sector = 0;
            ComputeAngle();
            Visible = true;
            Dirty = true;
            Radius = 0;
            View = m.View;
        }
    } else if (step == 2) {
        Base->NextSize();
    }
}

void TSizeAngle::DragHandle(const TDimMouse &m, int handle)
{
    if (handle == 0 || handle == 1) PlaceArc(m);
}

void TSizeAngle::Paint(QPainter &, int)
{
    if (!Base) return;
    FormatValue();
    TText3D &text = *Texts.front();
    text.SetFieldText(AutoSizeField(), ValueText);
    const D3DVECTOR bisector = Unit(Add(Side1, Side2));
    // A right angle is drawn as a square whose outer corner lies Radius * √2 from the vertex, so
    // the text moves out to it.
    const double out = ValueText == QLatin1String("90") ? std::sqrt(2.0) : 1.0;
    text.Anchors[0].Direction = Cross(PlaneNormal, bisector);
    text.Anchors[0].Point = Add(Vertex, Scale(double(Radius) * out, bisector));
    text.Anchors[1].Direction = Arrow1;
    text.Anchors[1].Point = Polyline[0];
    text.Anchors[2].Direction = Arrow2;
    text.Anchors[2].Point = Polyline[2];
    text.PlaneNormal = PlaneNormal;
}

void TSizeAngle::RefreshAnchors(int view)
{
    if (!IsInView(view)) return;
    const double r = double(Radius);
    Polyline = {Add(Vertex, Scale(r, Side1)), Vertex, Add(Vertex, Scale(r, Side2))};
    Arrows[0] = {Polyline[0], Arrow1, Side1};
    Arrows[1] = {Polyline[2], Arrow2, Side2};
}

void TSizeAngle::MakeHandles(int)
{
    Handles[0] = Polyline[0];
    Handles[1] = Polyline[2];
}

void TSizeAngle::ViewUpdate(int)
{
    CHierarchyTree *tree = Base ? Base->BindTree() : nullptr;
    Valid = tree && tree->FindNodeByKey(Edge1.Key) && tree->FindNodeByKey(Edge2.Key);
}

void TSizeAngle::FormatValue()
{
    // Degrees shown with the base's decimals: one degree counts as one millimetre.
    if (Base) ValueText = Base->FormatSize(double(Angle) * 180 / std::numbers::pi * 0.001);
}

void TSizeAngle::BeforePaint(QPainter &painter, int view)
{
    if (!IsInView(view) || !Base || !Base->Views()) return;
    FormatValue();
    const double r = double(Radius);
    std::vector<D3DVECTOR> points;
    // Decided on the shown text, so an angle that rounds to 90 gets the square too.
    if (ValueText == QLatin1String("90")) {
        points = {Add(Vertex, Scale(r, Side2)), Add(Vertex, Scale(r, Add(Side1, Side2))), Add(Vertex, Scale(r, Side1))};
    } else {
        const double theta = FullAngle();
        // This is Side2 turned a quarter towards Side1, so the sweep below starts at Side2 and
        // ends at Side1.
        const D3DVECTOR across = Unit(Cross(Side2, PlaneNormal));
        points.push_back(Add(Vertex, Scale(r, Side2)));
        // The 29 points between the ends give 30 chords; at 60 degrees each spans 2.
        for (int i = 1; i < 30; ++i) {
            const double a = i * theta / 30;
            points.push_back(Add(Vertex, Scale(r, Add(Scale(std::cos(a), Side2), Scale(std::sin(a), across)))));
        }
        points.push_back(Add(Vertex, Scale(r, Side1)));
    }
    std::vector<QPoint> screen;
    for (const D3DVECTOR &p : points) {
        QPointF s;
        // A point that does not project is left out, and the line then joins its neighbours.
        if (Base->Views()->Project(p, s)) screen.push_back(s.toPoint());
    }
    if (screen.size() >= 2) painter.drawPolyline(screen.data(), int(screen.size()));
}

// Two edges of three 4-byte numbers, a 10-byte extended and the 4-byte sector: 24 + 10 + 4 = 38.
int32_t TSizeAngle::StreamSize(int) const { return 38 + Texts.front()->ImageSize(); }

// Vertex, sides and angle are not stored, as the edges and the sector are enough to compute them
// again.
void TSizeAngle::WriteBody(TMemoryCursor &c, int) const
{
    for (const TEdgeRef &e : {Edge1, Edge2}) {
        PutValue(c, e.Key);
        PutValue(c, e.First);
        PutValue(c, e.Second);
    }
    PutExtended(c, Radius);
    PutValue(c, Sector);
    Texts.front()->WriteImage(c);
}

void TSizeAngle::ReadBody(TMemoryCursor &c, int)
{
    TEdgeRef e[2];
    for (TEdgeRef &r : e) {
        r.Key = TakeValue<int32_t>(c);
        r.First = TakeValue<int32_t>(c);
        r.Second = TakeValue<int32_t>(c);
    }
    const long double radius = TakeExtended(c);
    const int32_t sector = TakeValue<int32_t>(c);
    Texts.front()->ReadImage(c);
    Edge1 = e[0];
    Edge2 = e[1];
    Radius = radius;
    // A sector outside 0 to 3 is taken modulo 4, as sectors add.
    Sector = ((sector % 4) + 4) % 4;
    Visible = true;
    // The tree may not be there yet; Read calls FindNode afterwards, and its Update does the work
    // once there is one.
    RecomputePending = true;
    Dirty = true;
}

}
