/*
 * Does the geometry and storage of a room: area, label position, nesting of rooms as holes, the
 * stream record and the floor and ceiling mesh. Nearly all of it works on the outer contour; the
 * holes only reduce the area and are cut out of the mesh. Holes and door pieces are not part of
 * the record, so after reading they have to be supplied again before area and mesh take them into
 * account. Write, Read and GetStreamSize describe one byte layout and must change together.
 */
#include "walls/Rooms.h"

#include "framework/Translate.h"
#include "walls/ContourTriangulation.h"
#include "walls/WallIo.h"

#include <cmath>

using namespace WallIo;

// Sums the cross products of a triangle fan from the first point, which gives twice the area. The
// terms are signed, so the fan triangles that fall outside a concave contour cancel out, and the
// absolute value makes the direction irrelevant. A 4 by 3 rectangle gives 12 + 12 = 24, halved to
// 12. Fewer than three points give 0, and a repeated closing point adds nothing.
float ContourArea(const std::vector<FPOINT> &p)
{
    float sum = 0;
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
        sum += (p[i].x - p[0].x) * (p[i + 1].y - p[0].y) - (p[i].y - p[0].y) * (p[i + 1].x - p[0].x);
    return std::fabs(sum) / 2;
}

namespace {
// Averages the centres of the fan triangles, weighted by their signed doubled area, so a concave
// contour comes out right as well.
FPOINT Centroid(const std::vector<FPOINT> &p)
{
    float g = 0, gx = 0, gy = 0;
    for (std::size_t i = 0; i + 2 < p.size(); ++i) {
        const float c = (p[i + 1].x - p[0].x) * (p[i + 2].y - p[0].y) - (p[i + 1].y - p[0].y) * (p[i + 2].x - p[0].x);
        g += c;
        gx += c * (p[0].x + p[i + 1].x + p[i + 2].x) / 3;
        gy += c * (p[0].y + p[i + 1].y + p[i + 2].y) / 3;
    }
    // The sum keeps its sign, so a clockwise contour, like one with almost no area, takes the
    // simple mean below. This also keeps the division away from zero; an empty contour ends up at
    // the origin.
    if (g > 0.0001f) return {gx / g, gy / g};
    FPOINT m{0, 0};
    const std::size_t n = p.size() > 1 ? p.size() - 1 : p.size();
    for (std::size_t i = 0; i < n; ++i) m.x += p[i].x / float(n), m.y += p[i].y / float(n);
    return m;
}
}

CFloor::CFloor()
    : floorElem(DefaultFloorElem()), ceilElem(DefaultCeilElem()), floorMaterial(DefaultFloorMaterial()),
      ceilMaterial(DefaultCeilMaterial()), name(TranslateText(QStringLiteral("Комната")))
{
}

// Points are compared by position in the list, so the same outline started from another corner, or
// the same holes in another order, counts as a different shape.
bool CFloor::IsSameShape(const CFloor &o) const
{
    auto same = [](const std::vector<FPOINT> &a, const std::vector<FPOINT> &b) {
        // Must come first, because the loop below indexes both lists by the size of `a`.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i].x - b[i].x) > 0.0001f || std::fabs(a[i].y - b[i].y) > 0.0001f) return false;
        return true;
    };
    if (!same(contour, o.contour) || holes.size() != o.holes.size()) return false;
    for (std::size_t h = 0; h < holes.size(); ++h)
        if (!same(holes[h], o.holes[h])) return false;
    return true;
}

// Plain subtraction is enough because AddHole keeps no hole inside another. A 6 by 5 room with a 2
// by 1 hole gives 30 - 2 = 28.
float CFloor::GetArea() const
{
    float area = ContourArea(contour);
    for (const auto &h : holes) area -= ContourArea(h);
    return area;
}

// The centroid is used when it lies within the outer contour. In an L or U shape it can fall
// outside, and then the centre of the largest triangle of the contour is taken, which lies within
// the room's outline.
FPOINT CFloor::GetLabelPoint() const
{
    const FPOINT c = Centroid(contour);
    if (contour.empty() || IsPointInFPolygon(contour, c.x, c.y)) return c;
    std::vector<ContourTriangle> triangles;
    TriangulatePolygon(contour, triangles);
    // Starts below any real area so that the first triangle is accepted; if the triangulation
    // yields none, the centroid stays as the label.
    float best = -WallUnset;
    FPOINT label = c;
    for (const ContourTriangle &tri : triangles) {
        const std::vector<FPOINT> v{contour[std::size_t(tri.Index[0])], contour[std::size_t(tri.Index[1])],
                                    contour[std::size_t(tri.Index[2])]};
        const float a = ((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x)) / 2;
        if (a > best) best = a, label = Centroid(v);
    }
    return label;
}

void CFloor::GetBounds(FPOINT &mn, FPOINT &mx) const
{
    // An empty contour leaves this inverted box, minimum above maximum, so callers should check
    // for points first, as AddHole does.
    mn = {WallUnset, WallUnset};
    mx = {-WallUnset, -WallUnset};
    for (const FPOINT &p : contour) {
        mn.x = std::min(mn.x, p.x), mn.y = std::min(mn.y, p.y);
        mx.x = std::max(mx.x, p.x), mx.y = std::max(mx.y, p.y);
    }
}

// Judges the inner room by its first point alone, which relies on rooms not crossing one another.
// Only the outermost nested rooms remain as holes: with B inside A inside this room, adding B then
// A replaces B, and adding A then B ignores B, so either order leaves just A.
void CFloor::AddHole(const CFloor &inner)
{
    if (inner.contour.empty() || contour.empty()) return;
    const FPOINT first = inner.contour[0];
    FPOINT lo, hi;
    GetBounds(lo, hi);
    // A cheap rejection by bounding box before the full polygon test.
    if (first.x < lo.x || first.x > hi.x || first.y < lo.y || first.y > hi.y) return;
    if (!IsPointInFPolygon(contour, first.x, first.y)) return;
    for (std::size_t h = 0; h < holes.size();) {
        // The inner room already lies in an existing hole; a second cut there would subtract its
        // area twice.
        if (IsPointInFPolygon(holes[h], first.x, first.y)) return;
        if (!holes[h].empty() && IsPointInFPolygon(inner.contour, holes[h][0].x, holes[h][0].y)) {
            holes.erase(holes.begin() + std::ptrdiff_t(h));
            // Erasing shifted the later holes down, so the scan starts over.
            h = 0;
            continue;
        }
        ++h;
    }
    holes.push_back(inner.contour);
}

int32_t CFloor::GetStreamSize() const
{
    // TextSize covers the name with its length field, and 67 already counts four bytes for that,
    // hence the minus 4. The other fixed fields take 63 bytes, and a contour of four points adds
    // 32.
    return 67 + 8 * int32_t(contour.size()) + TextSize(name) - 4 + floorMaterial.GetStreamSize() +
           ceilMaterial.GetStreamSize() + floorElem.GetStreamSize() + ceilElem.GetStreamSize();
}

void CFloor::Write(Cursor &c) const
{
    PutInt(c, Version);
    floorMaterial.Write(c);
    ceilMaterial.Write(c);
    PutInt(c, outlineColor);
    PutBool(c, selected);
    PutInt(c, int32_t(contour.size()));
    for (const FPOINT &p : contour) PutFloat(c, p.x), PutFloat(c, p.y);
    PutInt(c, sourcePart.wall);
    PutInt(c, sourcePart.edge);
    PutInt(c, sourcePart.segment);
    for (float v : {sourcePart.x1, sourcePart.y1, sourcePart.x2, sourcePart.y2}) PutFloat(c, v);
    PutInt(c, sourcePart.level);
    PutText(c, name);
    PutBool(c, reservedFlag);
    PutInt(c, reservedValue);
    PutInt(c, fillStyle);
    PutInt(c, int32_t(nodeKey));
    PutBool(c, freeRoom);
    PutFloat(c, level);
    floorElem.Write(c);
    ceilElem.Write(c);
}

void CFloor::Read(Cursor &c)
{
    CFloor r;  // read aside, so a damaged record leaves this room as it was
    const int32_t version = TakeInt(c);
    // Starts from the present coverings, so anything their Read does not set keeps this room's
    // value. The two elements start from the defaults instead.
    r.floorMaterial = floorMaterial;
    r.ceilMaterial = ceilMaterial;
    r.floorMaterial.Read(c);
    r.ceilMaterial.Read(c);
    r.outlineColor = TakeInt(c);
    r.selected = TakeBool(c);
    r.contour.resize(std::size_t(TakeCount(c, 8)));
    for (FPOINT &p : r.contour) p.x = TakeFloat(c), p.y = TakeFloat(c);
    r.sourcePart.wall = TakeInt(c);
    r.sourcePart.edge = TakeInt(c);
    r.sourcePart.segment = TakeInt(c);
    for (float *v : {&r.sourcePart.x1, &r.sourcePart.y1, &r.sourcePart.x2, &r.sourcePart.y2}) *v = TakeFloat(c);
    r.sourcePart.level = TakeInt(c);
    r.name = TakeText(c);
    r.reservedFlag = TakeBool(c);
    r.reservedValue = TakeInt(c);
    r.fillStyle = TakeInt(c);
    // Records of version 114 carry a counted list of eight-byte items here. It is passed over to
    // reach the node key: a count of 3 skips 24 bytes.
    if (version == 114) c.Skip(std::size_t(TakeCount(c, 8)) * 8);
    r.nodeKey = uint32_t(TakeInt(c));
    r.freeRoom = TakeBool(c);
    r.level = TakeFloat(c);
    r.floorElem.Read(c);
    r.ceilElem.Read(c);
    // Copied field by field, because assigning the whole of `r` would also wipe the holes and door
    // pieces, which the record does not hold.
    floorElem = r.floorElem, ceilElem = r.ceilElem;
    floorMaterial = r.floorMaterial, ceilMaterial = r.ceilMaterial;
    outlineColor = r.outlineColor, selected = r.selected;
    contour = std::move(r.contour);
    sourcePart = r.sourcePart;
    name = r.name;
    reservedFlag = r.reservedFlag, reservedValue = r.reservedValue, fillStyle = r.fillStyle;
    nodeKey = r.nodeKey, freeRoom = r.freeRoom, level = r.level;
}

std::unique_ptr<shkaf> CFloor::BuildMesh(float height) const
{
    if (contour.size() < 3) return nullptr;
    MWTriangulation triangulation;
    triangulation.SetContour(contour);
    for (const auto &h : holes) triangulation.AddHole(h);
    if (!triangulation.Triangulate()) return nullptr;
    std::vector<FPOINT> points;
    std::vector<Triangle> triangles;
    triangulation.GetPoints(points);
    triangulation.GetTriangles(triangles);
    auto object = std::make_unique<shkaf>();
    object->parts.resize(1);
    Obj &part = object->parts[0];
    part.name = QStringLiteral("\rFloor");
    const int n = int(points.size()), t = int(triangles.size());
    // The vertices go in as n floor points, then the same n points at ceiling height; the faces
    // below depend on this order. Plan y becomes mesh z, and the plan position doubles as the
    // texture coordinate, so the covering runs at plan scale.
    for (float y : {level, level + height})
        for (const FPOINT &p : points) {
            ObjVertex v;
            v.x = p.x, v.y = y, v.z = p.y, v.u = p.x, v.v = p.y;
            part.vertices.push_back(v);
        }
    part.vertices.insert(part.vertices.end(), extraVertices.begin(), extraVertices.end());
    const int outer = int(contour.size()) + 1;  // the triangulation closes each contour with a repeat
    // An edge is drawn when its ends are neighbours in the point list or the two ends of the
    // closed outer contour. For four corners `outer` is 5, so index differences of 1 and 4 count.
    auto boundary = [&](int a, int b) { return std::abs(a - b) == 1 || std::abs(a - b) == outer - 1; };
    for (const Triangle &tr : triangles) {
        ObjFace f;
        f.a = tr.Index[0], f.b = tr.Index[1], f.c = tr.Index[2];
        f.visibleAB = boundary(f.a, f.b), f.visibleBC = boundary(f.b, f.c), f.visibleCA = boundary(f.c, f.a);
        part.faces.push_back(f);
    }
    for (const Triangle &tr : triangles) {
        ObjFace f;
        // The corners are taken in reverse so that the ceiling faces the opposite way to the
        // floor. With n = 10, the triangle 0, 1, 2 becomes 12, 11, 10.
        f.a = tr.Index[2] + n, f.b = tr.Index[1] + n, f.c = tr.Index[0] + n;
        f.visibleAB = f.visibleBC = f.visibleCA = 0;
        part.faces.push_back(f);
    }
    for (ObjFace f : extraFaces) {
        // Door pieces number their vertices from 0, but these were placed after both layers; with
        // n = 10, index 0 becomes 20.
        f.a += 2 * n, f.b += 2 * n, f.c += 2 * n;
        part.faces.push_back(f);
    }
    part.materials.SetCount(2);
    part.materials[0].name = floorMaterial.Name.left(1024);
    part.materials[1].name = ceilMaterial.Name.left(1024);
    // These ranges follow the order in which the faces were added. With two triangles and one door
    // piece, the floor covering gets faces 0, 1 and 4, and the ceiling gets 2 and 3.
    for (int i = 0; i < t; ++i) part.materials[0].indices.push_back(i);
    for (int i = 0; i < int(extraFaces.size()); ++i) part.materials[0].indices.push_back(2 * t + i);
    for (int i = t; i < 2 * t; ++i) part.materials[1].indices.push_back(i);
    object->materials.resize(2);
    // Taken from the part's shortened names, so both lists agree even when a name was cut at 1024
    // characters.
    object->materials[0].name = part.materials[0].name;
    object->materials[1].name = part.materials[1].name;
    return object;
}
