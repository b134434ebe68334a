/*
 * Measures between two ends, A and B, either their whole distance in a plane or its part along one
 * model axis, and lays out the extension lines, dimension line, arrows and label. Bind points
 * supply the ends, Update turns them into the measured vector, its direction and length, and
 * RefreshAnchors and Paint build the geometry and label from that result. While an item is being
 * made, the base's CreateStep leads mouse moves and clicks from the ends (0 and 1) to placing the
 * line (2 or 3), and Finish may start the next item from this one. AlongOffset depends on the last
 * Update, so code that moves the line updates first and corrects the offset distance afterwards.
 */
#include "dimensions/SizeGabarite.h"

#include "dimensions/DimMath.h"
#include "dimensions/DimensionBase.h"
#include "framework/Translate.h"

#include <cmath>
#include <cstring>

namespace Dimensions {

namespace {
// Stands where an unversioned body has its orientation byte and the bytes after it, which is how
// ReadBody tells the two layouts apart.
constexpr uint32_t OverallMarker = 0xFFFFFFFF;
// Every value but 2 and 3 gives Z, 0 included, so callers must sort out orientation 0 first.
const D3DVECTOR &AxisOf(uint8_t orientation) { return orientation == 2 ? AxisX : orientation == 3 ? AxisY : AxisZ; }
}

// The constructor inserts the field under this name and Paint fills it by the same name, so both
// must go through this function.
QString AutoSizeField() { return TranslateText(QStringLiteral("АвтоРазмер")); }

// A variant outside 1 to 4 becomes 2: both 0 and 7 give an item made from an edge.
TSizeGabarite::TSizeGabarite(TSizeBaze *base, int view, int variant, CFurnitureNode *node)
    : TSizeMinimum(base, view, node), Variant(variant < 1 || variant > 4 ? 2 : variant)
{
    Style = 1;
    // The counts match what is filled later: five polyline points, four handles and two arrows.
    SetCounts(5, 4, 2);
    // Paint and the stream methods use Texts.front() without a check, so this one text must stay.
    // Its three anchors are the middle of the dimension line and its two ends.
    auto text = std::make_unique<TText3D>(3, base ? &base->DefaultFormat : nullptr, base);
    text->Anchors[0].Placement = 1;
    text->InsertField(QStringLiteral("0"), 0, AutoSizeField());
    Texts.push_back(std::move(text));
}

const D3DVECTOR &TSizeGabarite::PlaneNormal() const
{
    // Without a valid plane the result is a zero vector, static so that the returned reference
    // stays valid.
    static const D3DVECTOR none{};
    return PlaneIndex >= 0 && size_t(PlaneIndex) < PlaneNormals.size() ? PlaneNormals[size_t(PlaneIndex)] : none;
}

// Measuring along X with normal Z, the side is X × Z = -Y, so cosine 0 and sine 1 give an offset
// along -Y. A sum without length leaves the former direction in place.
void TSizeGabarite::RebuildOffsetDirection()
{
    const D3DVECTOR side = Unit(Cross(MeasureDir, PlaneNormal()));
    const D3DVECTOR d = Unit(Add(Scale(double(OffsetCos), MeasureDir), Scale(double(OffsetSin), side)));
    if (Length(d) > 0) OffsetDir = d;
}

void TSizeGabarite::RecomputeOffsetAngles()
{
    // Signed so that the offset is cos · measuring direction + sin · (measuring direction × normal).
    OffsetCos = Cosine(OffsetDir, MeasureDir);
    // The length of a cross product has no sign, so the next line takes it from the side the
    // offset lies on. With measuring direction X, normal Z and offset +Y, the side is -Y and the
    // sine becomes -1, from which RebuildOffsetDirection gets +Y again.
    const double s = Length(Cross(Unit(MeasureDir), Unit(OffsetDir)));
    OffsetSin = Dot(OffsetDir, Cross(MeasureDir, PlaneNormal())) < 0 ? -s : s;
}

namespace {
// Compares bits rather than values: 0.0 and -0.0 count as different, and a NaN equals its own
// copy.
bool SameBits(const D3DVECTOR &a, const D3DVECTOR &b) { return std::memcmp(&a, &b, sizeof(D3DVECTOR)) == 0; }
// The value bytes of an extended double (not the padding after them), kept without loading it.
void KeepBits(unsigned char (&to)[10], const long double &x) { std::memcpy(to, &x, 10); }
}

// The plane enters by its normal, not its index. The offset distance is left out because Update
// does not read it; a new input of Update has to be added here, or a change to it would be
// skipped.
void TSizeGabarite::KeepUpdateState(TUpdateState &k) const
{
    k.A = A, k.B = B, k.Normal = PlaneNormal(), k.MeasureDir = MeasureDir, k.OffsetDir = OffsetDir;
    k.BA = BA, k.BAUnit = BAUnit, k.Measured = Measured;
    KeepBits(k.OffsetCos, OffsetCos);
    KeepBits(k.OffsetSin, OffsetSin);
    KeepBits(k.LengthValue, LengthValue);
    k.Orientation = Orientation;
    k.Visible = Visible;
}

bool TSizeGabarite::MatchesUpdateState(const TUpdateState &k) const
{
    // The state as it stands now, laid out as the kept one (no padding: every byte is a field's),
    // compared in one run of bytes instead of field by field.
    static_assert(sizeof(TUpdateState) == 8 * sizeof(D3DVECTOR) + 3 * 10 + 2);
    // The size is 8 · 12 bytes of vectors, 30 of extended values and 2 single bytes, 128 in all. A
    // field that brings padding breaks the assertion above instead of letting stray bytes decide
    // the comparison.
    TUpdateState now;
    KeepUpdateState(now);
    return std::memcmp(&now, &k, sizeof now) == 0;
}

void TSizeGabarite::Update()
{
    // The text is still checked on this path, since the base's precision is not part of the kept
    // state.
    if (FLastUpdateFixed && MatchesUpdateState(FLastUpdate)) {
        FormatValue();
        return;
    }
    // The inputs the update also writes: unchanged, a next update would do the same again.
    const D3DVECTOR offsetBefore = OffsetDir, measureBefore = MeasureDir;
    // This uses the measuring direction of the previous update, because the new one is worked out
    // below. After a change of direction the offset therefore follows one update later.
    if (Visible) RebuildOffsetDirection();
    BA = Sub(B, A);
    BAUnit = Unit(BA);
    if (Orientation == 0) {
        // The part of BA along the normal is dropped: BA (3, 4, 12) with normal Z measures (3, 4,
        // 0), length 5.
        Measured = IntoPlane(BA, PlaneNormal());
        LengthValue = Length(Measured);
        MeasureDir = Unit(Measured);
    } else {
        const D3DVECTOR &axis = AxisOf(Orientation);
        // Only the part along the axis counts: BA (3, 4, 12) with orientation 3 measures (0, 4,
        // 0), length 4. The direction points from A towards B, so it may run against the axis;
        // with no extent along it, the axis itself is taken to keep a usable direction.
        Measured = OnAxis(BA, axis);
        LengthValue = Length(Measured);
        MeasureDir = LengthValue > 0 ? Unit(Measured) : axis;
    }
    KeepUpdateState(FLastUpdate);
    // Both vectors are input and output of the update. If either changed, the next update could
    // give another result, so it must not be skipped.
    FLastUpdateFixed = SameBits(offsetBefore, OffsetDir) && SameBits(measureBefore, MeasureDir);
    FormatValue();
}

// Unlike Update, this does not compare the inputs when the last update settled, so it fits only
// where nothing was changed since then.
void TSizeGabarite::UpdateAgain()
{
    // An update that settled is skipped by the next one, which would find everything as it
    // left it; one that did not settle is worked out once more.
    if (FLastUpdateFixed) FormatValue();
    else Update();
}

void TSizeGabarite::FormatValue()
{
    // The kept length starts at -1, which no length equals, so the first call with a base formats
    // the text.
    if (!Base || (LengthValue == FFormattedLength && Base->Precision == FFormattedPrecision)) return;
    ValueText = Base->FormatSize(double(LengthValue));
    FFormattedLength = LengthValue;
    FFormattedPrecision = Base->Precision;
}

// How much farther B lies along the offset than A, once the measured part is removed. For BA (3,
// 4, 0) measured along X with the offset along Y it is 4.
double TSizeGabarite::AlongOffset() const { return Dot(Sub(BA, Measured), OffsetDir); }

// The offset distance counts from B's side; A's extension line is longer by e. With A at the
// origin, B (3, 4, 0), X measured, offset Y and distance 2, the line runs from (0, 6, 0) to (3, 6,
// 0). Point 3 is the foot on B's side and differs from B only by what BA has outside the measuring
// and offset directions.
void TSizeGabarite::RefreshAnchors(int view)
{
    if (!IsInView(view)) return;
    const double d = double(OffsetDistance), e = AlongOffset();
    Polyline[0] = A;
    Polyline[1] = Add(A, Scale(d + e, OffsetDir));
    Polyline[2] = Add(Polyline[1], Measured);
    Polyline[3] = Sub(Polyline[2], Scale(d, OffsetDir));
    Polyline[4] = B;
    const D3DVECTOR side = Unit(Cross(PlaneNormal(), MeasureDir));
    Arrows[0] = {Polyline[1], Scale(-1, MeasureDir), side};
    Arrows[1] = {Polyline[2], MeasureDir, side};
}

void TSizeGabarite::MakeHandles(int view)
{
    RefreshAnchors(view);
    // DragHandle goes by this order: 0 and 1 are the ends, 2 and 3 the corners of the dimension
    // line.
    Handles = {A, B, Polyline[1], Polyline[2]};
}

// A usable normal already present is kept, so calling this on each mouse move does not disturb a
// plane chosen earlier or taken over from the previous item.
void TSizeGabarite::SetupPlanes(int view)
{
    for (const D3DVECTOR &n : PlaneNormals)
        if (Length(n) > 0.9) return;
    PlaneNormals.clear();
    PlaneIndex = 0;
    // Takes the first axis standing steeply enough on the measuring direction: for X, the axis X
    // gives 0 and Y gives the normal -Z. A diagonal such as (1, 1, 1) reaches only about 0.82 with
    // each axis, and a direction not yet known gives 0; both fall through to the view direction.
    for (const D3DVECTOR &axis : {AxisX, AxisY, AxisZ}) {
        const D3DVECTOR n = Cross(axis, MeasureDir);
        if (Length(n) > 0.9) {
            PlaneNormals.push_back(Unit(n));
            return;
        }
    }
    D3DVECTOR v = Base ? Base->Views()->ViewDirection(view) : AxisY;
    const double l = Length(v);
    PlaneNormals.push_back(Scale(1.0 / (l < 1e-6 ? 1.0 : l), v));
}

void TSizeGabarite::ViewUpdate(int view)
{
    // The current item is left out, since its plane is being set by the mouse.
    if (!Base || Base->CurrentItem == this || !Visible || View != view) return;
    const D3DVECTOR eye = Base->Views()->ViewDirection(view);
    if (Length(eye) == 0) {
        Shown = false;
        return;
    }
    int best = -1;
    double c = -1;
    for (size_t i = 0; i < PlaneNormals.size(); ++i) {
        const double k = std::fabs(Cosine(PlaneNormals[i], eye));
        if (k > c) c = k, best = int(i);
    }
    if (best < 0) return;
    // The cosine and sine stay as they are and are applied to the new normal, which swings the
    // line into the plane facing the view most.
    if (best != PlaneIndex) {
        PlaneIndex = best;
        RebuildOffsetDirection();
        Update();
        Dirty = true;
    }
    // At 0.1 the view is within about 6 degrees of lying in the plane, where the dimension would
    // shrink to a line. Hiding goes through Shown, which IsInView reads, and leaves Visible alone.
    if (Shown && c <= 0.1) {
        Shown = false;
        Dirty = true;
        Base->NeedsRender = true;
    } else if (!Shown && c > 0.1) {
        Shown = true;
        Dirty = true;
    }
}

bool TSizeGabarite::SetOrientation(int, uint8_t orientation)
{
    if (orientation >= 2 && orientation <= 4) {
        Measured = OnAxis(BA, AxisOf(orientation));
        MeasureDir = AxisOf(orientation);
        if (orientation == 2) OffsetCos = 0, OffsetSin = 1;
    }
    Orientation = orientation;
    RebuildOffsetDirection();
    // The limit of 1e10 is so wide that the offset goes to the nearest axis however far off it is.
    if (orientation >= 2 && orientation <= 4) OffsetDir = Base ? Base->AxisSnap(OffsetDir, 1e10) : OffsetDir;
    if (!PlaneNormals.empty()) {
        // The order of the product matters: for offset Y and measuring direction X the normal is
        // -Z, and X × -Z gives Y back when the offset is rebuilt with cosine 0 and sine 1.
        D3DVECTOR n = Unit(Cross(OffsetDir, MeasureDir));
        // An offset along the measuring direction spans no plane, so the axes are tried in turn.
        // With both along X, the axis X fails again and Y gives a full-length normal.
        for (const D3DVECTOR &axis : {AxisX, AxisY, AxisZ}) {
            if (Length(n) > 0.999) break;
            OffsetDir = axis;
            n = Unit(Cross(OffsetDir, MeasureDir));
        }
        if (Length(n) > 0.999) PlaneNormals[size_t(PlaneIndex)] = n;
    }
    Update();
    RebuildOffsetDirection();
    Dirty = true;
    return true;
}

void TSizeGabarite::RefreshEnds(CHierarchyTree *tree)
{
    if (BindA && BindA->RefreshBind(tree) == TBindPoint::Solved) A = BindA->Point;
    if (BindB && BindB->RefreshBind(tree) == TBindPoint::Solved) B = BindB->Point;
}

void TSizeGabarite::Attach(CHierarchyTree *tree, int)
{
    // The ends of the current item are being set by the mouse and must not be moved by a tree
    // change.
    if (Base && Base->CurrentItem == this) return;
    RefreshEnds(tree);
    Dirty = true;
    if (Visible) Update();
}

// Bind and end are replaced together, because RefreshEnds later takes the end from its bind. Base
// must be set, which the callers check.
void TSizeGabarite::BindEnd(std::unique_ptr<TBindPoint> &bind, D3DVECTOR &end, const TDimMouse &m)
{
    bind = Base->FindBindPoint(m, nullptr, false);
    end = bind->Point;
}

void TSizeGabarite::OffsetFromMouse(const TDimMouse &m, const D3DVECTOR &from, bool subtractE)
{
    D3DVECTOR crossing;
    // A mouse line that does not meet the plane leaves the offset as it was.
    if (!LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal(), A)) return;
    D3DVECTOR offset = Sub(crossing, from);
    if (Orientation != 0)
        offset = Base->AxisSnap(IntoPlane(offset, MeasureDir), 1e10);
    else
        offset = OnAxis(offset, Unit(Cross(MeasureDir, PlaneNormal())));
    OffsetDistance = Length(offset);
    if (OffsetDistance > 0) OffsetDir = Unit(offset);
    // Within about 8 degrees of the measuring direction the vector is no offset, and the line goes
    // back to the ends.
    if (std::fabs(Cosine(OffsetDir, MeasureDir)) > 0.99) OffsetDistance = 0;
    RecomputeOffsetAngles();
    Update();
    // Measured from A, the distance still contains e: the mouse at height 6 with B at height 4
    // leaves 2. It is taken off after the update because e depends on the new direction.
    if (subtractE) OffsetDistance -= AlongOffset();
}

void TSizeGabarite::CreateMouseMove(const TDimMouse &m)
{
    if (!Base) return;
    switch (Base->CreateStep) {
    case 0:
        if (Variant == 2) {
            TSizeBaze::TEdgePick edge;
            // Cleared before the search, so that a click after a miss finds no edge left from an
            // earlier move.
            Base->PickedEdge.reset();
            if (Base->FindEdge(m, edge)) Base->PickedEdge = edge;
            break;
        }
        // The first click sets B and the second A, which is why a following item takes over its B.
        BindEnd(BindB, B, m);
        break;
    case 1: {
        SetupPlanes(m.View);
        BindEnd(BindA, A, m);
        D3DVECTOR crossing;
        // With no bind flags set, A is lined up with B along an axis where the snap distance
        // allows, and bound to that plain point.
        if (Base->BindKind.Flags == 0 && LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal(), B)) {
            const D3DVECTOR v = Base->AxisSnap(Sub(B, crossing), Base->SnapDistance());
            A = Sub(B, v);
            BindA = std::make_unique<TBindPoint>(A);
        }
        Visible = true;
        Update();
        // An axis almost square to BA would measure next to nothing. With BA (0, 0, 5),
        // orientation 2 and a view along Y, orientation 3 is passed over as lying along the view
        // and 4 measures the 5. Ends that coincide are left alone, having no direction to judge
        // by.
        if (Orientation >= 2 && std::fabs(Cosine(MeasureDir, BA)) < 0.01 && Length(BA) > 1e-6) {
            const D3DVECTOR eye = Base->Views()->ViewDirection(m.View);
            for (uint8_t o = 2; o <= 4; ++o)
                if (o != Orientation && std::fabs(Cosine(AxisOf(o), eye)) < 0.99) {
                    Orientation = o;
                    break;
                }
            Update();
        }
        break;
    }
    case 2:
        OffsetInAxisView(m);
        break;
    case 3:
        OffsetInObliqueView(m);
        break;
    default:
        break;
    }
    Dirty = true;
}

void TSizeGabarite::TakeOffset(const D3DVECTOR &offset, bool rebuildWhenAlong)
{
    OffsetDistance = Length(offset);
    if (OffsetDistance > 0) OffsetDir = Unit(offset);
    if (std::fabs(Cosine(OffsetDir, MeasureDir)) <= 0.99) return;
    OffsetDistance = 0;
    // The unusable direction is already stored here; rebuilding brings back the one that the kept
    // cosine and sine describe.
    if (rebuildWhenAlong) RebuildOffsetDirection();
}

void TSizeGabarite::OffsetInAxisView(const TDimMouse &m)
{
    D3DVECTOR crossing;
    if (!LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal(), A)) return;
    D3DVECTOR offset = Sub(crossing, A);
    if (Orientation != 0) {
        // Off the line, then onto the nearest axis, unless a screen direction fits better.
        offset = IntoPlane(offset, MeasureDir);
        D3DVECTOR result = Base->AxisSnap(offset, 1e10);
        double residual = Length(Sub(offset, result));
        bool first = true;
        // Where the two extra lines meet the plane, they show how the screen's directions run in
        // it. For offset (3, 4, 0) the axis Y leaves a residual of 3, while a screen direction
        // (0.6, 0.8, 0) leaves 0 and wins.
        for (const QPoint step : {QPoint(10, 0), QPoint(0, 10)}) {
            const TDimMouse probe = Base->GetRay(m.X + step.x(), m.Y + step.y());
            D3DVECTOR other;
            if (LineMeetsPlane(other, probe.Direction, probe.Origin, PlaneNormal(), A) && Length(Sub(other, crossing)) > 0) {
                const D3DVECTOR d = Unit(Sub(other, crossing));
                const D3DVECTOR along = Scale(Dot(offset, d), d);
                const double r = Length(Sub(offset, along));
                if (r < residual) {
                    result = along;
                    if (first) residual = r;
                }
            }
            first = false;
        }
        offset = result;
    } else {
        // Measured along the clicks, only the part square to the line within the plane counts,
        // without any snapping.
        offset = OnAxis(offset, Unit(Cross(MeasureDir, PlaneNormal())));
    }
    TakeOffset(offset, false);
    RecomputeOffsetAngles();
    Update();
    OffsetDistance -= AlongOffset();
}

void TSizeGabarite::OffsetInObliqueView(const TDimMouse &m)
{
    D3DVECTOR crossing, across;
    if (!LineMeetsPlane(crossing, m.Direction, m.Origin, PlaneNormal(), A)) return;
    const double distance = Orientation != 0 ? 1e10 : Base->SnapDistance();
    const D3DVECTOR offset = Base->AxisSnap(Sub(crossing, A), distance);
    // The direction out of the line where the mouse leaves the plane across it.
    D3DVECTOR out{};
    if (LineMeetsPlane(across, m.Direction, m.Origin, MeasureDir, A)) out = Base->AxisSnap(Sub(across, A), distance);
    // Comes before the normal is replaced, since a rebuild in it must use the plane the offset was
    // found in. The angles are recomputed after the replacement, because the sign of the sine
    // depends on the normal.
    TakeOffset(offset, true);
    const D3DVECTOR n = Cross(out, MeasureDir);
    if (Length(n) > 0 && !PlaneNormals.empty()) PlaneNormals[size_t(PlaneIndex)] = Unit(n);
    RecomputeOffsetAngles();
    Update();
    OffsetDistance -= AlongOffset();
}

void TSizeGabarite::Finish(bool refresh)
{
    if (refresh) RefreshEnds(Base->BindTree());
    TSizeGabarite *self = this;
    // Ends and offset are copied before NextSize changes the current item. The object itself is
    // read afterwards too, so it has to outlive that call.
    const D3DVECTOR endA = A, endB = B;
    // The full offset on A's side. In a chain this A becomes the next item's B, from which its
    // distance counts, so a distance of 2 with e = 4 passes on 6 and both dimension lines stay in
    // one row.
    const long double offset = OffsetDistance + AlongOffset();
    Base->NextSize();
    auto *next = dynamic_cast<TSizeGabarite *>(Base->CurrentItem);
    if (!next || (Variant != 3 && Variant != 4)) return;
    next->PlaneNormals = self->PlaneNormals;
    next->PlaneIndex = self->PlaneIndex;
    next->View = self->View;
    next->Visible = true;
    if (Variant == 3) {
        // Variant 3 passes on B, so that the items share one base point; variant 4 passes on A, so
        // that each starts where the last one ended. The binds are cloned because every item owns
        // its own.
        next->BindB = self->BindB ? self->BindB->Clone() : nullptr;
        next->A = next->B = endB;
    } else {
        next->Orientation = self->Orientation;
        next->BindB = self->BindA ? self->BindA->Clone() : nullptr;
        next->A = next->B = endA;
        next->OffsetDistance = offset;
        next->OffsetDir = self->OffsetDir;
        next->MeasureDir = self->MeasureDir;
        next->RecomputeOffsetAngles();
        next->ChainBegun = true;
    }
    // The next item has its first end already, so creation goes on with the second.
    Base->CreateStep = 1;
}

void TSizeGabarite::CreateMouseUp(const TDimMouse &m)
{
    if (!Base) return;
    switch (Base->CreateStep) {
    case 0:
        if (Variant == 2) {
            FromEdge(m);
            break;
        }
        // A click without a mouse move before it has no bind yet.
        if (!BindB) BindEnd(BindB, B, m);
        SetupPlanes(m.View);
        View = m.View;
        A = B;
        BindA = BindB->Clone();
        Base->CreateStep = 1;
        break;
    case 1: {
        // A later item of a chain has its offset from the one before, so the second end completes
        // it and the placing steps are left out.
        if (ChainBegun) {
            Finish(false);
            return;
        }
        ChooseLinePlane(m);
        break;
    }
    case 2:
        Finish(true);
        return;
    case 3:
        Finish(false);
        return;
    default:
        break;
    }
    Dirty = true;
}

void TSizeGabarite::ChooseLinePlane(const TDimMouse &m)
{
    int axis = 0;
    double best = -1;
    const D3DVECTOR axes[3] = {AxisX, AxisY, AxisZ};
    for (int i = 0; i < 3; ++i) {
        const double c = std::fabs(Cosine(axes[i], m.Direction));
        if (c > best) best = c, axis = i;
    }
    // A cosine of 0.97 allows about 14 degrees: a mouse line along (0.2, 0, -0.98) counts as a
    // view along Z and leads to step 2.
    if (best >= 0.97 && !PlaneNormals.empty()) {
        PlaneNormals[size_t(PlaneIndex)] = axes[axis];
        Base->CreateStep = 2;
    } else {
        Base->CreateStep = 3;
    }
    Visible = true;
}

// Both ends on the two vertices of the edge the mouse found; nothing without one.
void TSizeGabarite::FromEdge(const TDimMouse &m)
{
    if (!Base->PickedEdge) return;
    const TSizeBaze::TEdgePick edge = *Base->PickedEdge;
    Base->PickedEdge.reset();
    BindA = std::make_unique<TBindPointVertexTree>(edge.Key, edge.Part, edge.A, Base->BindTree());
    BindB = std::make_unique<TBindPointVertexTree>(edge.Key, edge.Part, edge.B, Base->BindTree());
    BindA->Point = edge.PointA;
    BindB->Point = edge.PointB;
    A = edge.PointA;
    B = edge.PointB;
    Base->CreateStep = 1;
    // SetupPlanes needs the measuring direction, which this update works out from the new ends.
    // The angles are then fitted to the chosen plane before the second update uses them.
    Update();
    SetupPlanes(m.View);
    View = m.View;
    Visible = true;
    RecomputeOffsetAngles();
    Update();
    ChooseLinePlane(m);
}

bool TSizeGabarite::StepBack()
{
    if (!Base) return false;
    switch (Base->CreateStep) {
    case 1:
        Base->CreateStep = 0;
        LengthValue = 0;
        Visible = false;
        PlaneNormals.clear();
        PlaneIndex = 0;
        return Variant != 2 && Variant != 4;
    case 2:
    case 3:
        Base->CreateStep = 1;
        OffsetDistance = 0;
        ChainBegun = false;
        // An edge gives both ends in one click, so there is no second-end step to return to and
        // the item goes back to step 0. The comma drops the inner result, which is false for
        // variant 2, and reports true.
        if (Variant == 2) return StepBack(), true;
        return true;
    default:
        return false;
    }
}

void TSizeGabarite::DragHandle(const TDimMouse &m, int handle)
{
    if (!Base) return;
    if (handle == 0) BindEnd(BindA, A, m);
    if (handle == 1) BindEnd(BindB, B, m);
    // Handle 2 is measured from A and needs e taken off; handle 3 is measured from the foot on B's
    // side, where the distance already starts.
    if (handle == 2) OffsetFromMouse(m, A, true);
    if (handle == 3) OffsetFromMouse(m, Polyline[3], false);
    Update();
    Dirty = true;
}

void TSizeGabarite::BeforePaint(QPainter &painter, int view)
{
    if (!Base || Base->CurrentItem != this || !IsInView(view) || (Base->CreateStep != 2 && Base->CreateStep != 3)) return;
    Base->PaintCross(painter, Polyline[1], 2, Qt::red);
}

void TSizeGabarite::Paint(QPainter &, int)
{
    FormatValue();
    TText3D &text = *Texts.front();
    text.SetFieldText(AutoSizeField(), ValueText);
    text.Anchors[0].Point = Scale(0.5, Add(Polyline[1], Polyline[2]));
    text.Anchors[0].Direction = MeasureDir;
    // A label kept level with the screen reads along the screen's right at its place.
    if (text.ScreenAligned && Base && Base->Views()) {
        // The world vector of one pixel to the right gives the reading direction; if it has no
        // length, the measuring direction stays.
        const QPointF at = Base->ProjectPoint(text.Anchors[0].Point);
        const D3DVECTOR right = Base->ScreenDeltaToWorld(int(at.x()), int(at.y()), int(at.x()) + 1, int(at.y()));
        if (Length(right) > 0) text.Anchors[0].Direction = Unit(right);
    }
    text.Anchors[1].Point = Polyline[1];
    text.Anchors[1].Direction = Scale(-1, MeasureDir);
    text.Anchors[2].Point = Polyline[2];
    text.Anchors[2].Direction = MeasureDir;
    text.PlaneNormal = PlaneNormal();
}

int32_t TSizeGabarite::StreamSize(int) const
{
    const int32_t binds = (BindA ? BindA->MemorySize() : 17) + (BindB ? BindB->MemorySize() : 17);
    // 12 bytes are marker, version and size; 61 are two flag bytes, two points (24), three
    // extended values (30), the normal count (4) and the reserved byte. A missing bind counts 17,
    // the plain point WriteBody puts in its place. Any change to the layout must be made in both
    // methods, or the check at the end of WriteBody fails.
    return 12 + 61 + binds + 12 * int32_t(PlaneNormals.size()) + Texts.front()->ImageSize();
}

void TSizeGabarite::WriteBody(TMemoryCursor &c, int mode) const
{
    const size_t start = c.Offset();
    const uint32_t size = uint32_t(StreamSize(mode));
    PutValue(c, OverallMarker);
    PutValue<uint32_t>(c, 1);
    PutValue(c, size);
    PutValue(c, Orientation);
    PutValue<uint8_t>(c, Visible ? 1 : 0);
    PutPoint(c, A);
    PutPoint(c, B);
    // An item read from a version 0 body keeps its ends as plain points.
    for (const auto *bind : {&BindA, &BindB}) {
        if (*bind)
            (*bind)->ToMemory(c);
        else
            TBindPoint(bind == &BindA ? A : B).ToMemory(c);
    }
    PutExtended(c, OffsetCos);
    PutExtended(c, OffsetSin);
    PutExtended(c, OffsetDistance);
    PutValue<int32_t>(c, int32_t(PlaneNormals.size()));
    for (const D3DVECTOR &n : PlaneNormals) PutPoint(c, n);
    PutValue(c, ReservedByte);
    Texts.front()->WriteImage(c);
    NK_CHECK_TEXT(c.Offset() - start == size, "MemorySizeGabarite::ToMemory ---  неверная запись  ");
}

void TSizeGabarite::ReadBody(TMemoryCursor &c, int)
{
    const size_t start = c.Offset();
    c.Need(4);
    uint32_t marker;
    // The marker is only looked at, not consumed, because in an unversioned body these bytes
    // already belong to the data.
    std::memcpy(&marker, c.Pos(), 4);
    uint32_t version = 0, size = 0;
    if (marker == OverallMarker) {
        c.Skip(4);
        version = TakeValue<uint32_t>(c);
        if (version >= 2) Base ? Base->RefuseVersion() : RaiseVersion();
        size = TakeValue<uint32_t>(c);
    }
    const uint8_t orientation = TakeValue<uint8_t>(c);
    // The stored visibility is read past; a loaded item is set visible below.
    TakeValue<uint8_t>(c);
    const D3DVECTOR a = TakePoint(c), b = TakePoint(c);
    std::unique_ptr<TBindPoint> bindA, bindB;
    if (version == 1) {
        bindA = TBindPoint::CreateFromMemory(c);
        bindB = bindA ? TBindPoint::CreateFromMemory(c) : nullptr;
        if (!bindA || !bindB) RaiseDamaged("MemorySizeGabarite::FromMemory ---  неверное чтение");
    } else {
        bindA = std::make_unique<TBindPoint>(a);
        bindB = std::make_unique<TBindPoint>(b);
    }
    const long double cosine = TakeExtended(c), sine = TakeExtended(c), distance = TakeExtended(c);
    const int32_t count = TakeValue<int32_t>(c);
    // The count is held against the bytes left before anything is read: with 100 bytes remaining,
    // at most 8 normals of 12 bytes can follow.
    if (count < 0 || size_t(count) > c.Remaining() / 12) RaiseDamaged("MemorySizeGabarite::FromMemory ---  неверное чтение");
    std::vector<D3DVECTOR> normals;
    for (int32_t i = 0; i < count; ++i) normals.push_back(TakePoint(c));
    const uint8_t reserved = TakeValue<uint8_t>(c);
    Texts.front()->ReadImage(c);
    if (marker == OverallMarker && c.Offset() - start != size) RaiseDamaged("MemorySizeGabarite::FromMemory ---  неверное чтение");
    // The fields are set only after the whole body has been read and its size checked; the text
    // alone is read straight into place.
    Orientation = orientation;
    A = a;
    B = b;
    BindA = std::move(bindA);
    BindB = std::move(bindB);
    OffsetCos = cosine;
    OffsetSin = sine;
    OffsetDistance = distance;
    PlaneNormals = std::move(normals);
    PlaneIndex = 0;
    ReservedByte = reserved;
    Visible = true;
    Shown = true;
    // The stored points serve as a fallback: an end whose bind is solved in the present tree takes
    // its place from there.
    if (Base && Base->BindTree()) RefreshEnds(Base->BindTree());
    // The second pass turns the offset with the measuring direction the first one found.
    Update();
    Update();
}

}
