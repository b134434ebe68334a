// Openings in walls: placement along the wall, overlap with the other openings, cut-outs in the
// wall faces, the model standing in the opening and the reveal faces of the 3D build.
#include "framework/Translate.h"
#include "walls/WallList.h"

#include <algorithm>
#include <cmath>

namespace {

bool OnSide(FPOINT p, FPOINT a, FPOINT b) { return IsPointInSegmentBand(p, a, b); }

// Corners 0 and 3 lie on one long side and 1 and 2 on the other, so each end corner is tested
// against the matching side. Both directions are needed: if a spans 0 to 3 m and b spans 1 to 2 m,
// no corner of a falls within b, but those of b fall within a.
bool Overlap(const FPOINT a[4], const FPOINT b[4])
{
    auto oneWay = [](const FPOINT x[4], const FPOINT y[4]) {
        return OnSide(x[0], y[0], y[3]) || OnSide(x[3], y[0], y[3]) || OnSide(x[1], y[1], y[2]) || OnSide(x[2], y[1], y[2]);
    };
    return oneWay(a, b) || oneWay(b, a);
}
}

// Needs an owner and a valid WallIndex. Corners 0 and 1 stand at Offset and 2 and 3 at Offset +
// Width, with 0 and 3 on one face and 1 and 2 on the other. For a wall running along x from the
// origin, 0.2 thick, with Offset 1 and Width 0.9, they are (1, 0.1), (1, -0.1), (1.9, -0.1) and
// (1.9, 0.1). A wall of no length puts all four on its start point.
void CHole2D::GetPlanCorners(FPOINT out[4]) const
{
    const SLine mid = Owner->GetWallMidLine(WallIndex);
    const FPOINT a{mid.x1, mid.y1}, b{mid.x2, mid.y2};
    if (Dist(a, b) <= 0) {
        std::fill(out, out + 4, a);
        return;
    }
    const FPOINT p1 = PointAlongSegment(a, b, Offset), p2 = PointAlongSegment(a, b, Offset + Width);
    float angle;
    if (std::fabs(p1.x - p2.x) <= 0.001f) angle = p1.y <= p2.y ? 1.5707964f : -1.5707964f;
    else angle = std::atan2(p2.y - p1.y, p2.x - p1.x);
    const float t = Owner->GetWallThickness(WallIndex);
    const float dx = t / 2 * std::cos(1.5707964f - angle), dy = t / 2 * std::sin(1.5707964f - angle);
    out[0] = {p1.x - dx, p1.y + dy};
    out[1] = {p1.x + dx, p1.y - dy};
    out[2] = {p2.x + dx, p2.y - dy};
    out[3] = {p2.x - dx, p2.y + dy};
}

void CHole2D::SetWallIndex(int index)
{
    // Place sets WallIndex back to -1 when the opening does not fit, so a caller has to read it
    // again to learn whether the wall was accepted.
    WallIndex = index;
    Place(-1);
}

// Corners are written only when all checks on an ordinary wall pass. A failed attempt can still
// change other state: a wall that is too low resets WallIndex, and the two face segment numbers
// are stored before they are checked.
bool CHole2D::PlaceSteps(int skipIndex)
{
    if (!Owner) return false;
    const int count = Owner->GetWallCount();
    if (WallIndex >= 0 && WallIndex < count && Owner->GetWallHeight(WallIndex) < ModelHeight + FloorHeight) WallIndex = -1;
    if (WallIndex < 0 || WallIndex >= count) return false;
    const SWall *wall = Owner->GetWall(WallIndex);
    // On a wall that belongs to a chain PointAlongChain alone decides. Corners and the face
    // segments are left as they were, and other openings are not compared.
    if (wall->chainHead >= 0) {
        FPOINT end;
        std::vector<int> chain;
        return Owner->PointAlongChain(WallIndex, Width, Offset, end, chain);
    }
    FPOINT c[4];
    GetPlanCorners(c);
    std::vector<SLine> face1, face3;
    Owner->GetEdgeSegments(WallIndex, 1, face1);
    Owner->GetEdgeSegments(WallIndex, 3, face3);
    int f1 = -1, f3 = -1;
    // The opening's whole side must lie on a single segment of each face. One that straddles a
    // break between two segments finds no match and is refused.
    for (int k = 0; k < int(face1.size()); ++k)
        if (IsSegmentOnSegment(c[1], c[2], {face1[k].x1, face1[k].y1}, {face1[k].x2, face1[k].y2})) f1 = k;
    for (int k = 0; k < int(face3.size()); ++k)
        if (IsSegmentOnSegment(c[3], c[0], {face3[k].x1, face3[k].y1}, {face3[k].x2, face3[k].y2})) f3 = k;
    Face1Segment = f1, Face3Segment = f3;
    if (f1 < 0 || f3 < 0) return false;
    // Every other opening of the wall counts, the last of the list as well.
    for (int k = 0; k < int(Owner->openings.size()); ++k) {
        const CHole2D *other = Owner->openings[std::size_t(k)].get();
        // Left out are the opening itself, the one at skipIndex, openings still being placed and
        // those on other walls. The comparison uses the Corners stored by the other opening's last
        // placement.
        if (other == this || k == skipIndex || other->Placing || other->WallIndex != WallIndex) continue;
        if (Overlap(c, other->Corners)) return false;
    }
    std::copy(c, c + 4, Corners);
    return true;
}

// Failure detaches the opening by clearing its wall and corners. If it is being dragged it also
// becomes Pending, so the next Drag looks for a wall under the cursor instead of sliding along the
// old one.
bool CHole2D::Place(int skipIndex)
{
    if (PlaceSteps(skipIndex)) return true;
    WallIndex = -1;
    std::fill(std::begin(Corners), std::end(Corners), FPOINT{0, 0});
    if (Placing && !Pending) Pending = true;
    return false;
}

// Unlike Place, a failure here keeps the corners and does not set Pending, though PlaceSteps can
// still reset WallIndex for a wall that is too low.
bool CHole2D::TryPlace(int skipIndex) { return PlaceSteps(skipIndex); }

// Both results stay 0 when there is no wall, the wall is too low or no room is left for Width.
void CHole2D::GetOffsetRange(float &lo, float &hi) const
{
    lo = hi = 0;
    if (!Owner || WallIndex < 0 || WallIndex >= Owner->GetWallCount()) return;
    if (Owner->GetWallHeight(WallIndex) < ModelHeight + FloorHeight) return;
    const SLine mid = Owner->GetWallMidLine(WallIndex);
    const FPOINT a{mid.x1, mid.y1}, b{mid.x2, mid.y2};
    const float len = Dist(a, b);
    if (len <= 0) return;
    const FPOINT d{(b.x - a.x) / len, (b.y - a.y) / len};
    const float t = Owner->GetWallThickness(WallIndex);
    const FPOINT o{a.x + d.x * t / 2, a.y + d.y * t / 2};
    float l = -WallUnset, h = WallUnset;
    bool any = false;
    for (int edge : {1, 3}) {
        std::vector<SLine> segments;
        Owner->GetEdgeSegments(WallIndex, edge, segments);
        for (const SLine &s : segments) {
            const float p = std::fabs((s.x1 - o.x) * d.x + (s.y1 - o.y) * d.y);
            const float q = std::fabs((s.x2 - o.x) * d.x + (s.y2 - o.y) * d.y);
            // The stretch common to all segments of both faces is kept: the largest near end and
            // the smallest far end. With faces spanning 0 to 5 and 0.1 to 4.9 and a Width of 0.9,
            // l is 0.1 and h is 4.9, which gives a range of 0.1 to 4.0.
            l = std::max(l, std::min(p, q));
            h = std::min(h, std::max(p, q));
            any = true;
        }
    }
    if (!any || l < 0 || h - Width < l) return;
    lo = l, hi = h - Width;
}

float CHole2D::CornerShift(int c, bool fromEnd) const
{
    const SWall *wall = Owner->GetWall(WallIndex);
    FPOINT corners[4];
    wall->rect.GetCorners(corners);
    const SLine mid = Owner->GetWallMidLine(WallIndex);
    FPOINT a{mid.x1, mid.y1}, b{mid.x2, mid.y2};
    if (fromEnd) std::swap(a, b);
    const float len = Dist(a, b);
    if (len <= 0) return 0;
    const FPOINT d{(b.x - a.x) / len, (b.y - a.y) / len};
    const FPOINT e = a;  // the axis end on this corner's side of the wall
    // Corners c and 3 - c are the two ends of one long side: 0 pairs with 3, and 1 with 2.
    const FPOINT corner = corners[c], other = corners[3 - c];
    const FLINE perpendicular = PerpendicularLineCoefficients({a.x, a.y, b.x, b.y}, e);
    const FLINE side = SegmentLineCoefficients({corner.x, corner.y, other.x, other.y});
    const float det = perpendicular.A * side.B - side.A * perpendicular.B;
    if (std::fabs(det) < 0.0001f) return 0;
    // This is where the perpendicular through the axis end meets the long side, solved from the
    // two line equations. Nearly parallel lines have no usable crossing and were answered with 0
    // above.
    const FPOINT x{(perpendicular.B * side.C - side.B * perpendicular.C) / det,
                   (side.A * perpendicular.C - perpendicular.A * side.C) / det};
    const float r = Dist(corner, x);
    if (r < 0.0001f) return 0;
    return ((corner.x - x.x) * d.x + (corner.y - x.y) * d.y);
}

// Gives the gap between the chosen wall corner and the nearer edge of the opening. Corners 0 and 1
// count from the wall's start, the others from its end. With an axis of 5, Offset 1, Width 0.9 and
// a corner shift of 0.1 the gap is 0.9 from the start and 3.0 from the end. Without a valid wall
// it is the plain Offset.
float CHole2D::GetBaseOffset() const
{
    if (!Owner || !Owner->Valid(WallIndex)) return Offset;
    const SLine mid = Owner->GetWallMidLine(WallIndex);
    const float ab = std::hypot(mid.x2 - mid.x1, mid.y2 - mid.y1);
    if (BaseCorner <= 1) return Offset - CornerShift(BaseCorner, false);
    return ab - CornerShift(BaseCorner, true) - Offset - Width;
}

// The inverse of GetBaseOffset: in the same example 3.0 from the end gives 5 - (0.1 + 3.0) - 0.9 =
// 1.0. Only Offset changes, and Corners keep the old position until the opening is placed again.
void CHole2D::SetBaseOffset(float v)
{
    if (!Owner || !Owner->Valid(WallIndex)) {
        Offset = v;
        return;
    }
    const SLine mid = Owner->GetWallMidLine(WallIndex);
    const float ab = std::hypot(mid.x2 - mid.x1, mid.y2 - mid.y1);
    if (BaseCorner <= 1) Offset = CornerShift(BaseCorner, false) + v;
    else Offset = ab - (CornerShift(BaseCorner, true) + v) - Width;
}

// Returns 1 when the opening is not being placed and 0 otherwise, whether or not it found room.
// WallIndex and Pending tell how the placement went.
int CHole2D::Drag(float x, float y)
{
    if (!Placing) return 1;
    if (!Owner) return 0;
    const FPOINT p{x, y};
    if (Pending) {
        const int wall = Owner->FindWallAtPoint(p);
        WallIndex = wall;
        if (wall < 0 || Owner->GetWallHeight(wall) <= FloorHeight) return 0;
        const SLine mid = Owner->GetWallMidLine(wall);
        const FPOINT a{mid.x1, mid.y1}, b{mid.x2, mid.y2};
        const FPOINT f = ProjectPointOnLine(a, b, p);
        const float d1 = Dist(a, f), d2 = Dist(f, b);
        // The opening extends from the cursor towards the farther end of the wall. On a 5 m wall
        // with Width 0.9 a cursor at 1 gives 1 to 1.9, and one at 4 gives 3.1 to 4. The lower
        // bound of 0 matters when Width is larger than the distance to the start.
        Offset = std::max(0.0f, d2 <= d1 ? d1 - Width : d1);
    } else {
        if (!Owner->Valid(WallIndex)) return 0;
        const SLine mid = Owner->GetWallMidLine(WallIndex);
        const FPOINT a{mid.x1, mid.y1}, b{mid.x2, mid.y2};
        // Corners 0 and 1 mark the opening's starting edge, so the distance from the anchor to
        // that line is where the opening was grabbed. An opening at 1 grabbed at 1.3 and pulled to
        // 2.3 gets Offset 2.3 - 0.3 = 2.0. The anchor then follows the cursor, to match the
        // corners of the new placement.
        const FPOINT g = ProjectPointOnLine(Corners[0], Corners[1], DragAnchor);
        const FPOINT f = ProjectPointOnLine(a, b, p);
        Offset = Dist(a, f) - Dist(DragAnchor, g);
        DragAnchor = p;
    }
    Place(-1);
    return 0;
}

QString CHole2D::RefusedModelText(int kind)
{
    // The nouns are in the instrumental case because they complete the sentence below.
    const QString what = kind == 1 ? TranslateText(QStringLiteral("окном"))
                         : kind == 2 || kind == 3 ? TranslateText(QStringLiteral("дверью"))
                                                  : TranslateText(QStringLiteral("проемом"));
    return TranslateText(QStringLiteral("Загружаемая модель не является ")) + what;
}

// A null model is accepted and changes nothing. A refused one leaves Model and Outline as they
// were, but ModelPart is already -1 by then. The opening is neither placed nor cut here.
bool CHole2D::SetModel(const shkaf *model)
{
    if (!model) return true;
    ModelPart = CountShutters(model, Kind);
    if (ModelPart == -1) {
        if (Owner && Owner->GetApp()) Owner->GetApp()->Message(RefusedModelText(Kind));
        return false;
    }
    // Kinds 1 to 3 take their outline from the box part, or from part 0 if none is found. Other
    // kinds use part 0 directly.
    const int frame = Kind >= 1 && Kind <= 3 ? std::max(0, FindBoxPart(model)) : 0;
    Outline = TraceMeshOutline(*model, frame);
    Model = std::make_unique<shkaf>(*model);
    if (!Outline.empty()) {
        const auto [ylo, yhi] = std::minmax_element(Outline.begin(), Outline.end(),
                                                    [](const FPOINT &a, const FPOINT &b) { return a.y < b.y; });
        const auto [xlo, xhi] = std::minmax_element(Outline.begin(), Outline.end(),
                                                    [](const FPOINT &a, const FPOINT &b) { return a.x < b.x; });
        ModelHeight = yhi->y - ylo->y;
        const float wallHeight = Owner ? Owner->GetHeight() : WallUnset;
        // Width follows the model only if its height fits above FloorHeight. With a wall height of
        // 2.7 and a FloorHeight of 0.8, a model 1.4 high sets Width, while one 2.0 high changes
        // ModelHeight alone.
        if (!(ModelHeight > wallHeight - FloorHeight - 0.001f)) Width = std::fabs(xhi->x - xlo->x);
    }
    return true;
}

void CHole2D::SetMaterial(const WallMaterial &material)
{
    Material = material;
    CutIntoWall();
}

// Passes the outline to the wall faces as hole blocks and then builds the placed copy of the
// model. It works from the stored Corners, so a successful placement has to come first.
void CHole2D::CutIntoWall()
{
    if (!Owner || !Owner->Valid(WallIndex)) return;
    const SWall *wall = Owner->GetWall(WallIndex);
    if (wall->height <= FloorHeight + 0.001f) return;
    const float t = 2 * wall->halfThickness;
    std::vector<FPOINT> shape = Outline;
    if (MirrorAlong) {
        for (FPOINT &p : shape) p.x = -p.x;
        // Negating x turns the contour's winding round, and reversing the point order restores it.
        std::reverse(shape.begin(), shape.end());
    }
    auto minOf = [](const std::vector<FPOINT> &v, bool x) {
        float m = WallUnset;
        for (const FPOINT &p : v) m = std::min(m, x ? p.x : p.y);
        return v.empty() ? 0.0f : m;
    };
    float mx = minOf(shape, true);
    const float my = minOf(shape, false);
    std::vector<SLine> face1, face3;
    Owner->GetEdgeSegments(WallIndex, 1, face1);
    Owner->GetEdgeSegments(WallIndex, 3, face3);
    for (int k = 0; k < int(face1.size()); ++k) {
        const SLine &s = face1[std::size_t(k)];
        if (!IsSegmentOnSegment(Corners[1], Corners[2], {s.x1, s.y1}, {s.x2, s.y2})) continue;
        const float l = Dist(Corners[1], {s.x1, s.y1});
        // Moves the shape's left edge to the distance l from the segment's start and its bottom to
        // FloorHeight. A mirrored outline from -0.9 to 0 with l = 1 shifts by 1.9 and ends up at
        // 1.0 to 1.9.
        for (FPOINT &p : shape) p.x -= mx - l, p.y -= my - FloorHeight;
        // Kinds other than 0 cut both faces. Kind 0 does so only when its depth exceeds the wall's
        // thickness; otherwise a positive Depth cuts face 1 and a negative one face 3.
        if (Kind != 0 || std::fabs(Depth) > t || Depth > 0) Owner->AddHoleBlock(WallIndex, 1, k, shape);
        break;
    }
    // Face 3 takes the same outline with x negated, and its offset is measured from the segment's
    // second end. Only x is shifted in this pass, since the pass over face 1 has already moved the
    // shape in y.
    for (FPOINT &p : shape) p.x = -p.x;
    mx = minOf(shape, true);
    for (int k = 0; k < int(face3.size()); ++k) {
        const SLine &s = face3[std::size_t(k)];
        if (!IsSegmentOnSegment(Corners[3], Corners[0], {s.x1, s.y1}, {s.x2, s.y2})) continue;
        const float l = Dist(Corners[0], {s.x2, s.y2});
        for (FPOINT &p : shape) p.x -= mx - l;
        if (Kind != 0 || std::fabs(Depth) > t || Depth < 0) Owner->AddHoleBlock(WallIndex, 3, k, shape);
        break;
    }
    // The model node stays named: the next build of the plan's objects replaces it by its key
    // (a forgotten key left the node behind, the opening without a model).
    PlacedModel.reset();
    if (Kind >= 1 && Kind <= 3 && Model) {
        auto copy = std::make_unique<shkaf>(*Model);
        const int r = FindBoxPart(copy.get());
        copy->MoveMinToOrigin(r);
        copy->ScaleTo(0, t, 0, r);
        // The leaves are opened before the mirroring and the turn, while the copy still stands in
        // the model's own axes.
        if (Kind >= 2) {
            OpenShutter(copy.get(), 1, DoorAngleLeft);
            OpenShutter(copy.get(), 2, DoorAngleRight);
        }
        ModelAngle = -wall->angle;
        copy->ClearVertexTails();
        copy->Mirror(MirrorAlong, false, MirrorAcross);
        // A single mirroring turns the faces inside out, and two cancel each other, so the faces
        // are reversed only when exactly one is set.
        if (MirrorAlong != MirrorAcross) copy->ReverseFaces();
        copy->RotateY(ModelAngle, -1);
        // The turned model is placed by the low corner of its box, so the smallest plan
        // coordinates of the opening are its target. Plan y becomes the model's z.
        float minX = WallUnset, minY = WallUnset;
        for (const FPOINT &c : Corners) minX = std::min(minX, c.x), minY = std::min(minY, c.y);
        // Models stand on their storey like the walls and rooms around them.
        const float baseY = FloorHeight + Owner->StoreyBase(wall->level);
        if (r >= 0) {
            // The leaves and fittings move with their frame.
            copy->MoveTo(minX, baseY, minY, r);
        } else {
            // No frame part: the whole model's box is placed.
            D3DVECTOR lo, hi;
            copy->GetBounds(-1, lo, hi);
            for (int p = 0; p < int(copy->parts.size()); ++p) copy->OffsetPart(p, minX - lo.x, baseY - lo.y, minY - lo.z);
        }
        PlacedModel = std::move(copy);
    }
}

namespace {
// Turns wall coordinates into a 3D point: along the axis, across it at a right angle, and up. Plan
// y goes to z and height to y, so at angle 0 from the origin, along 1, across 0.1 and height 2
// give (1, 2, 0.1).
ObjVertex Vertex(FPOINT a, float angle, float along, float across, float height)
{
    ObjVertex v;
    v.x = a.x + along * std::cos(angle) + across * std::cos(angle + 1.5707964f);
    v.z = a.y + along * std::sin(angle) + across * std::sin(angle + 1.5707964f);
    v.y = height;
    return v;
}

ObjFace Face(int a, int b, int c, uint8_t ab, uint8_t bc, uint8_t ca)
{
    ObjFace f;
    f.a = a, f.b = b, f.c = c;
    f.visibleAB = ab, f.visibleBC = bc, f.visibleCA = ca;
    return f;
}
}

// Produces faces only for the wall segment that holds the opening; for others both lists come back
// empty. The vertices form two rings of n points, the first on the wall face and the second at the
// depth of the opening, so point i faces point n + i.
void CHole2D::BuildRevealFaces(std::vector<ObjVertex> &vertices, std::vector<ObjFace> &faces, int wall, int edge,
                               int segment) const
{
    vertices.clear();
    faces.clear();
    std::vector<FPOINT> shape = Outline;
    if (MirrorAlong)
        for (FPOINT &p : shape) p.x = Width - p.x;
    if (!Owner || wall != WallIndex || !Owner->Valid(wall)) return;
    if (!((edge == 1 && segment == Face1Segment) || (edge == 3 && segment == Face3Segment))) return;
    const int n = int(shape.size());
    if (n < 3) return;
    const float t = Owner->GetWallThickness(wall), a = Owner->GetWallAngle(wall);
    const SLine mid = Owner->GetWallMidLine(wall);
    // The depth is limited to the wall's thickness, and its sign picks the face to start from. In
    // a wall 0.2 thick a Depth of 0.05 gives rings at -0.1 and -0.05, and a Depth of -0.05 gives
    // 0.1 and 0.05.
    const float dd = std::fabs(Depth) > t ? t : Depth;
    const float h = dd < 0 ? t / 2 : -t / 2;
    for (float across : {h, h + dd})
        for (const FPOINT &p : shape) vertices.push_back(Vertex({mid.x1, mid.y1}, a, p.x + Offset, across, p.y + FloorHeight));
    // The sign of Depth and the mirroring each turn the winding of the side faces round, so
    // together they cancel out.
    const bool flip = (Depth > 0) != MirrorAlong;
    auto atFloor = [&](const ObjFace &f) {
        return std::fabs(vertices[std::size_t(f.a)].y) < 0.001f && std::fabs(vertices[std::size_t(f.b)].y) < 0.001f &&
               std::fabs(vertices[std::size_t(f.c)].y) < 0.001f;
    };
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // Each contour edge becomes two triangles between the rings. The diagonal they share is
        // flagged 0 so that it is not marked as a visible edge.
        const ObjFace pair[2] = {flip ? Face(i, j, n + i, 1, 0, 1) : Face(n + i, j, i, 0, 1, 1),
                                 flip ? Face(j, n + j, n + i, 1, 1, 0) : Face(n + i, n + j, j, 1, 1, 0)};
        for (const ObjFace &f : pair)
            if (!atFloor(f)) faces.push_back(f);
    }
    // An opening that does not go through the wall is closed with a back face on the second ring.
    // If the triangulation fails, the side faces still stand without it.
    if (std::fabs(std::fabs(dd) - t) > 0.001f) {
        MWTriangulation triangulation;
        triangulation.SetContour(shape);
        if (triangulation.Triangulate()) {
            std::vector<Triangle> triangles;
            triangulation.GetTriangles(triangles);
            for (const Triangle &tr : triangles) {
                const int p = tr.Index[0] % n, q = tr.Index[1] % n, r = tr.Index[2] % n;
                faces.push_back(Depth > 0 ? Face(n + p, n + q, n + r, 1, 1, 1) : Face(n + r, n + q, n + p, 1, 1, 1));
            }
        }
    }
}

void CHole2D::BuildThresholdFaces(std::vector<ObjVertex> &vertices, std::vector<ObjFace> &faces, int &wall,
                                  int &face1Segment, int &face3Segment) const
{
    vertices.clear();
    faces.clear();
    // On this early return the wall and segment arguments keep the caller's values.
    if (FloorHeight != 0 || !Owner || !Owner->Valid(WallIndex)) return;
    wall = WallIndex, face1Segment = Face1Segment, face3Segment = Face3Segment;
    std::vector<FPOINT> shape = Outline;
    if (MirrorAlong)
        for (FPOINT &p : shape) p.x = Width - p.x;
    const int n = int(shape.size());
    const float t = Owner->GetWallThickness(WallIndex), a = Owner->GetWallAngle(WallIndex);
    const SLine mid = Owner->GetWallMidLine(WallIndex);
    const float dd = std::fabs(Depth) > t ? t : Depth;
    const float h = dd < 0 ? t / 2 : -t / 2;
    for (int i = 0; i < n; ++i) {
        const FPOINT p = shape[std::size_t(i)], q = shape[std::size_t((i + 1) % n)];
        // Only contour edges with both ends at the bottom belong to the threshold.
        if (!(p.y < 0.001f && q.y < 0.001f)) continue;
        for (const auto &[pt, across] : {std::pair{p, h}, {p, h + dd}, {q, h}, {q, h + dd}}) {
            ObjVertex v = Vertex({mid.x1, mid.y1}, a, pt.x + Offset, across, pt.y + FloorHeight);
            // The texture coordinates are the plan position itself, so the pattern does not start
            // anew at each strip.
            v.u = v.x, v.v = v.z;
            vertices.push_back(v);
        }
        const int m = int(vertices.size());
        faces.push_back(Face(m - 4, m - 3, m - 2, 0, 0, 0));
        faces.push_back(Face(m - 2, m - 3, m - 1, 0, 0, 0));
    }
}

namespace {
// Takes the nearest corner strictly within the tolerance, and result is left alone if there is
// none. With corners at 1.0 and 1.9 and a tolerance of 0.1, 1.06 snaps to 1.0 and 1.6 does not
// snap.
bool SnapToCorner(const FPOINT corners[4], float value, float tolerance, bool isX, float &result)
{
    float best = tolerance;
    bool found = false;
    for (int k = 0; k < 4; ++k) {
        const float c = isX ? corners[k].x : corners[k].y;
        if (std::fabs(c - value) < best) best = std::fabs(c - value), result = c, found = true;
    }
    return found;
}
}

bool CHole2D::SnapX(FPOINT p, float &x, float tolerance) const { return SnapToCorner(Corners, p.x, tolerance, true, x); }
bool CHole2D::SnapY(FPOINT p, float &y, float tolerance) const { return SnapToCorner(Corners, p.y, tolerance, false, y); }

// ---- mesh outline

namespace {
// The angle from q to p, counted from 0 up to a full turn. Differences below 1e-6 are treated as
// zero, so a step of (1, -1e-7) gives 0 and not almost a full turn, which would upset the
// comparisons in the trace. Coinciding points give 0.
float Direction(FPOINT q, FPOINT p)
{
    const float dx = p.x - q.x, dy = p.y - q.y;
    const bool hx = std::fabs(dx) >= 1e-6f, hy = std::fabs(dy) >= 1e-6f;
    if (hx && hy) {
        float a = std::atan2(dy, dx);
        return a < 0 ? a + 2 * float(M_PI) : a;
    }
    if (hx) return p.x > q.x ? 0 : float(M_PI);
    if (hy) return p.y > q.y ? float(M_PI) / 2 : 3 * float(M_PI) / 2;
    return 0;
}
}

// Walks round the part's silhouette in x and y along its mesh edges, taking the widest turn at
// each point. A unit square gives (1, 1), (1, 0), (0, 0), (0, 1). An unknown part or one without
// vertices gives an empty outline, and a start point without neighbours gives a single point.
std::vector<FPOINT> TraceMeshOutline(const shkaf &object, int part)
{
    std::vector<FPOINT> outline;
    if (part < 0 || part >= int(object.parts.size())) return outline;
    const Obj &o = object.parts[std::size_t(part)];
    const int count = o.VertexCount();
    if (count == 0) return outline;
    auto at = [&](int i) { return FPOINT{o.vertices[std::size_t(i)].x, o.vertices[std::size_t(i)].y}; };
    auto valid = [&](int i) { return i >= 0 && i < count; };
    // Neighbours are found by position and not by index, so faces that carry their own copies of a
    // vertex still connect. Depth is ignored, and the same neighbour can appear more than once.
    auto neighbours = [&](FPOINT v) {
        std::vector<int> out;
        for (const ObjFace &f : o.faces) {
            if (!valid(f.a) || !valid(f.b) || !valid(f.c)) continue;
            if (SamePoint(at(f.a), v, 0.0001f)) out.push_back(f.b), out.push_back(f.c);
            else if (SamePoint(at(f.b), v, 0.0001f)) out.push_back(f.a), out.push_back(f.c);
            else if (SamePoint(at(f.c), v, 0.0001f)) out.push_back(f.b), out.push_back(f.a);
        }
        return out;
    };
    // The walk starts at the highest vertex, and at the rightmost one among equals, which is sure
    // to lie on the silhouette.
    int start = 0;
    for (int i = 1; i < count; ++i) {
        const FPOINT p = at(i), s = at(start);
        if (p.y > s.y + 1e-6f || (std::fabs(p.y - s.y) <= 1e-6f && p.y <= s.y + 1e-6f && p.x > s.x && p.y >= s.y - 1e-6f))
            start = i;
    }
    outline.push_back(at(start));
    std::vector<int> first = neighbours(at(start));
    if (first.empty()) return outline;
    int second = first[0];
    for (int k : first)
        if (Direction(at(start), at(k)) > Direction(at(start), at(second))) second = k;
    outline.push_back(at(second));
    int prev = start, cur = second;
    // Bounded: a part whose edges never lead back to the start still ends.
    for (int steps = 0; steps < count; ++steps) {
        const std::vector<int> around = neighbours(at(cur));
        if (around.empty()) break;
        // Measures the turn from the way back to the candidate. Steps of no length in x and y,
        // such as from a front vertex to the back one behind it, count as 0 and so lose to any
        // real turn.
        auto turn = [&](int cand) {
            const FPOINT c = at(cur), p = at(prev), q = at(cand);
            if ((std::fabs(p.x - c.x) < 0.001f && std::fabs(p.y - c.y) < 0.001f) ||
                (std::fabs(q.x - c.x) < 0.001f && std::fabs(q.y - c.y) < 0.001f))
                return 0.0f;
            float a = Direction(c, q) - Direction(c, p);
            if (a < 0) a += 2 * float(M_PI);
            if (std::fabs(a - 2 * float(M_PI)) < 1e-6f) a = 0;
            return a;
        };
        int choice = around[0];
        float best = turn(choice);
        for (std::size_t k = 1; k < around.size(); ++k) {
            if (around[k] == prev) continue;
            const float a = turn(around[k]);
            if (a > best) best = a, choice = around[k];
        }
        // The start point is not added again, so the outline is implicitly closed.
        if (SamePoint(at(choice), outline.front())) break;
        outline.push_back(at(choice));
        prev = cur, cur = choice;
    }
    if (outline.size() >= 2) {
        float mx = WallUnset, my = WallUnset;
        for (const FPOINT &p : outline) mx = std::min(mx, p.x), my = std::min(my, p.y);
        // The outline is moved so that its smallest x and y are 0, wherever the part stood in the
        // model.
        for (FPOINT &p : outline) p.x -= mx, p.y -= my;
    }
    return outline;
}

// ---- the list's side

void CWallList::ReplaceWallOpenings(int wall)
{
    if (!Valid(wall)) return;
    for (auto &o : openings)
        if (o->WallIndex == wall) o->CutIntoWall();
}

// Places every opening again and drops those that no longer fit. Of two that overlap, the earlier
// in the list is tested first against the stored corners of the later one and is removed, after
// which the later can stay.
void CWallList::RefreshOpenings()
{
    RemoveOrphanOpenings();
    for (auto &w : walls) w->rect.ClearHoleBlocks();
    for (std::size_t i = 0; i < openings.size();) {
        CHole2D *o = openings[i].get();
        // The wall is remembered beforehand because a failed Place sets WallIndex to -1.
        const int wall = o->WallIndex;
        if (o->Place(int(i))) {
            ReplaceWallOpenings(wall);
            ++i;
        } else {
            // Erasing destroys the opening, so o must not be used afterwards. The index stays put
            // because the next opening moves into this place.
            openings.erase(openings.begin() + std::ptrdiff_t(i));
            // Cut-outs are made afresh for the wall the opening left.
            if (Valid(wall)) {
                GetWall(wall)->rect.ClearHoleBlocks();
                ReplaceWallOpenings(wall);
            }
        }
    }
}
