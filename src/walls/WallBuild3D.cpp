// The meshes of the room plan: one part per visible part of every wall side, cut around the
// openings into strips, and one cap per wall. Plan (x, y) becomes 3D (x, height, y).
#include "walls/ContourTriangulation.h"
#include "walls/WallList.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr float Near = 0.001f;

struct TStripPoint {
    float x, y, z, u, v;
};

// What one side part collects over its strips.
struct TPartBuild {
    std::vector<TStripPoint> points;
    std::vector<ContourTriangle> triangles;
};

// Lowest and highest point of an outline: the first two decide between them (equal heights
// make point 1 the lowest), later points only when strictly lower or higher.
void LowestHighest(const std::vector<FPOINT> &o, int &lowest, int &highest)
{
    // Both of the first two points are read without a check; the caller passes outlines of three
    // points or more. Heights 0, 2, 2, 0 give lowest 0 and highest 1.
    if (o[1].y <= o[0].y) lowest = 1, highest = 0;
    else lowest = 0, highest = 1;
    for (int k = 2; k < int(o.size()); ++k) {
        if (o[std::size_t(k)].y < o[std::size_t(lowest)].y) lowest = k;
        if (o[std::size_t(k)].y > o[std::size_t(highest)].y) highest = k;
    }
}

bool JoinsPoints(const ContourTriangle &t, int edge, int a, int b)
{
    const int i = t.Index[edge], j = t.Index[(edge + 1) % 3];
    return (i == a && j == b) || (i == b && j == a);
}
}

// Works in a flat picture of the side: x runs from s.x1 over the length of the segment, y is the
// height. The area around the openings is cut into strips there, triangulated and turned back into
// the plan by the segment's angle. An invalid wall or edge leaves `out` empty. The texture
// coordinates are also stored on the wall's edge.
void CWallList::BuildPartFace(const SLine &s, int w, int e, int p, Obj &out)
{
    out = Obj{};
    if (!Valid(w) || e < 0 || e > 3) return;
    const SWall &wall = *GetWall(w);
    const double dx = double(s.x2) - s.x1, dy = double(s.y2) - s.y1;
    const double length = std::sqrt(dx * dx + dy * dy), angle = std::atan2(dy, dx);
    const float left = s.x1, right = float(s.x1 + length);
    const float h = wall.height;
    const bool beam = wall.kind == 2;
    const bool ordinary = wall.kind == 0;

    std::vector<std::vector<FPOINT>> outlines;
    wall.rect.GetHoleOutlines(e, p, outlines);
    for (auto &o : outlines) {
        // On edge 3 positions count from the right end. The two mirrorings together shift the
        // outline without turning its shape: with right 5 and an outline over 1 to 2, the point at
        // 1 goes to 2 and then to 3, the point at 2 goes to 1 and then to 4.
        if (e == 3) {
            float lo = WallUnset, hi = -WallUnset;
            for (const FPOINT &q : o) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
            for (FPOINT &q : o) q.x = lo + hi - q.x;
            std::reverse(o.begin(), o.end());
            for (FPOINT &q : o) q.x = right - q.x;
        } else {
            for (FPOINT &q : o) q.x = left + q.x;
        }
        // The strips walk an outline clockwise (u right, v up); a model traced the other way
        // round would leave its faces over the opening.
        double area = 0;
        for (std::size_t k = 0; k < o.size(); ++k) {
            const FPOINT a = o[k], b = o[(k + 1) % o.size()];
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        if (area > 0) std::reverse(o.begin(), o.end());
    }

    // Whether the upright lines at the two ends of the part are drawn. Edges 0 and 2 show both; on
    // edges 1 and 3 openEnds decides: -1 shows the left line of edge 1 and the right line of edge
    // 3.
    const bool marker2 = wall.openEnds == 2;
    const bool leftShown = e == 0 || e == 2 || marker2 || (wall.openEnds == -1 && e == 1) || (wall.openEnds == 1 && e == 3);
    const bool rightShown = e == 0 || e == 2 || marker2 || (wall.openEnds == 1 && e == 1) || (wall.openEnds == -1 && e == 3);

    TPartBuild part;
    std::vector<FPOINT> contour;
    auto top = [&] { return beam ? height : h; };
    auto bottom = [&] { return beam ? height - h : 0.0f; };

    // Closes, triangulates and marks one strip; `last` adds the right side line.
    auto strip = [&](bool last) {
        // The first point is repeated at the end, which puts the last two real points, the right
        // side line of the last strip, at n - 3 and n - 2.
        contour.push_back(contour.front());
        std::vector<ContourTriangle> tris;
        TriangulatePolygon(contour, tris);
        const float t = top(), b = bottom();
        for (ContourTriangle &tr : tris) {
            for (int k = 0; k < 3; ++k) {
                const FPOINT a = contour[std::size_t(tr.Index[k])], c = contour[std::size_t(tr.Index[(k + 1) % 3])];
                // Marks level edges at the top or bottom of the wall, so the upright cuts between
                // strips and the inner diagonals stay hidden.
                tr.Edge[k] = std::fabs(a.y - c.y) < Near && (std::fabs(a.y - t) < Near || std::fabs(a.y - b) < Near);
            }
        }
        const int n = int(contour.size());
        for (ContourTriangle &tr : tris)
            for (int k = 0; k < 3; ++k) {
                // The list is still empty while the first strip is marked, because its triangles
                // are added further down; points 0 and 1 are then the left side line.
                if (part.triangles.empty() && leftShown && JoinsPoints(tr, k, 0, 1)) tr.Edge[k] = 1;
                if (last && rightShown && JoinsPoints(tr, k, n - 3, n - 2)) tr.Edge[k] = 1;
            }
        const int base = int(part.points.size());
        for (ContourTriangle tr : tris) {
            for (int &i : tr.Index) i += base;
            part.triangles.push_back(tr);
        }
        for (const FPOINT &q : contour) {
            const float along = q.x - s.x1;
            // A part of no length has nothing to spread a texture over.
            const float u = length > 0 ? float(along / length) : 0.0f;
            // A segment from (2, 1) to (2, 5) has length 4, so a contour point at x 5 lies 3
            // along, lands at plan (2, 4) and gets u 0.75. v goes from 0 at the floor to -1 at the
            // list's height.
            part.points.push_back({float(s.x1 + std::cos(angle) * along), q.y, float(s.y1 + std::sin(angle) * along), u,
                                   height != 0 ? -q.y / height : 0.0f});
        }
        contour.clear();
    };

    if (beam) contour = {{left, height}, {left, height - h}};
    else contour = {{left, h}, {left, 0}};
    // The list's height takes this wall's height before the first strip, so v reaches -1 at the
    // wall's own top. The value stays after the call, and a beam built afterwards measures from
    // it.
    if (ordinary) height = h;
    // An opening splits the side at its highest point, so no strip has a hole in it. For a door
    // (1,0), (1,2), (2,2), (2,0) in a wall from 0 to 5 the first strip ends (1,0), (1,2), (1,h)
    // and the second goes (1,h), (1,2), (2,2), (2,0), (5,0), (5,h). The outlines have to follow
    // one another along the side.
    for (const auto &o : outlines) {
        if (o.size() < 3) continue;
        const int n = int(o.size());
        int lowest, highest;
        LowestHighest(o, lowest, highest);
        int start = lowest;
        for (int k = 0; k < n; ++k)
            if (std::fabs(o[std::size_t(k)].y) < Near && o[std::size_t(k)].x < o[std::size_t(start)].x) start = k;
        contour.push_back({o[std::size_t(start)].x, 0});
        for (int k = start; k != highest; k = (k + 1) % n)
            if (o[std::size_t(k)].y > Near) contour.push_back(o[std::size_t(k)]);
        const FPOINT hi = o[std::size_t(highest)];
        contour.push_back(hi);
        contour.push_back({hi.x, h});
        strip(false);

        int end = lowest;
        for (int k = 0; k < n; ++k)
            if (std::fabs(o[std::size_t(k)].y) < Near && o[std::size_t(k)].x > o[std::size_t(end)].x) end = k;
        contour.push_back({hi.x, h});
        for (int k = highest; k != end; k = (k + 1) % n) contour.push_back(o[std::size_t(k)]);
        const FPOINT endPoint = o[std::size_t(end)];
        if (endPoint.y > Near) contour.push_back(endPoint);
        // When the last two points stand on one upright line, the later one gives way to the point
        // on the floor, so the straight side keeps no point in its middle.
        if (contour.size() >= 2 && std::fabs(contour.back().x - contour[contour.size() - 2].x) < Near)
            contour.back() = {endPoint.x, 0};
        else
            contour.push_back({endPoint.x, 0});
    }
    if (beam) {
        contour.push_back({right, height - h});
        contour.push_back({right, height});
    } else {
        contour.push_back({right, 0});
        contour.push_back({right, h});
        if (ordinary) height = h;
    }
    strip(true);

    for (const auto &o : openings) {
        std::vector<ObjVertex> vertices;
        std::vector<ObjFace> faces;
        o->BuildRevealFaces(vertices, faces, w, e, p);
        const int base = int(part.points.size());
        for (const ObjVertex &v : vertices) part.points.push_back({v.x, v.y, v.z, 0, 0});
        for (const ObjFace &f : faces)
            part.triangles.push_back({{f.a + base, f.b + base, f.c + base}, {f.visibleAB, f.visibleBC, f.visibleCA}});
    }

    std::vector<FPOINT> uv;
    uv.reserve(part.points.size());
    for (const TStripPoint &q : part.points) {
        ObjVertex v;
        v.x = q.x, v.y = q.y, v.z = q.z, v.u = q.u, v.v = q.v;
        out.vertices.push_back(v);
        uv.push_back({q.u, q.v});
    }
    GetWall(w)->rect.GetEdge(e).StorePartTexCoords(p, uv);
    for (const ContourTriangle &tr : part.triangles) {
        ObjFace f;
        f.a = tr.Index[0], f.b = tr.Index[1], f.c = tr.Index[2];
        f.visibleAB = tr.Edge[0], f.visibleBC = tr.Edge[1], f.visibleCA = tr.Edge[2];
        f.last = 0;
        out.faces.push_back(f);
    }
    out.materials.SetCount(1);
    for (int k = 0; k < out.FaceCount(); ++k) out.materials[0].indices.push_back(k);
}

void CWallList::BuildWallCap(int w, Obj &out) const
{
    out = Obj{};
    if (!Valid(w)) return;
    const SWall &wall = *GetWall(w);
    FPOINT c[4];
    wall.rect.GetCorners(c);
    // A beam hangs from the list's height: with 2.7 and a beam of 0.3 the cap spans 2.4 to 2.7.
    const float b = wall.kind == 2 ? height - wall.height : 0;
    for (float y : {b, b + wall.height})
        for (const FPOINT &q : c) {
            ObjVertex v;
            v.x = q.x, v.y = y, v.z = q.y;
            out.vertices.push_back(v);
        }
    // Corners 0 to 3 are the lower ring and 4 to 7 the upper. Just the bottom and the top are
    // closed, with opposite winding so that they face apart; the sides come from BuildPartFace.
    for (const auto &t : {std::array<int, 3>{2, 1, 0}, {0, 3, 2}, {4, 5, 6}, {6, 7, 4}}) {
        ObjFace f;
        f.a = t[0], f.b = t[1], f.c = t[2];
        f.visibleAB = f.visibleBC = f.visibleCA = 0;
        f.last = 1;
        out.faces.push_back(f);
    }
    out.materials.SetCount(1);
    out.materials[0].indices = {0, 1, 2, 3};
}

// Adds one record to wallMaterials for each mesh it adds to `out`, in the same order.
// BuildWallsObject pairs the two by index, so neither may grow without the other; the cap
// therefore gets a record too, with -1 for its indices.
void CWallList::BuildWallMeshes(int w, std::vector<Obj> &out)
{
    if (!Valid(w)) return;
    auto lift = [&](Obj &part) {
        const float by = StoreyBase(GetWall(w)->level);
        for (ObjVertex &v : part.vertices) v.y += by;
    };
    for (int e = 0; e < 4; ++e) {
        std::vector<SLine> segments;
        GetEdgeSegments(w, e, segments);
        for (int p = 0; p < int(segments.size()); ++p) {
            out.emplace_back();
            BuildPartFace(segments[std::size_t(p)], w, e, p, out.back());
            const CHatchLine &edge = GetWall(w)->rect.GetEdge(e);
            WallsWithMaterialsStr record{w, e, p, edge.HasPartTexture(p) ? edge.GetPartMaterial(p) : DefaultWallMaterial()};
            wallMaterials.push_back(record);
            lift(out.back());
        }
    }
    out.emplace_back();
    BuildWallCap(w, out.back());
    lift(out.back());
    wallMaterials.push_back({-1, -1, -1, WallMaterial{}});
}

std::unique_ptr<shkaf> CWallList::BuildWallsObject()
{
    // Cleared first, or the old records would shift the pairing with the new parts.
    wallMaterials.clear();
    std::vector<Obj> parts;
    for (int w = 0; w < GetWallCount(); ++w) BuildWallMeshes(w, parts);
    if (parts.empty()) return nullptr;
    auto object = std::make_unique<shkaf>();
    object->parts = std::move(parts);
    object->materials.resize(1);
    for (std::size_t i = 0; i < object->parts.size(); ++i) {
        Obj &part = object->parts[i];
        part.name = QStringLiteral("\rWall");
        const QString &name = wallMaterials[i].material.Name;
        part.materials[0].name = name.isEmpty() ? QStringLiteral("matWall") : name;
        part.materials[0].textureName.clear();
    }
    return object;
}

std::unique_ptr<shkaf> CWallList::BuildRoomFloorObject(int room) const
{
    if (room < 0 || room >= int(rooms.size())) return nullptr;
    return rooms[std::size_t(room)]->BuildMesh(height);
}

// Adds up the chain's parts that come before this one on its side. With walls 5 and 6 headed by 4,
// wall 5 gets the length of wall 4 on edge 3 and that of wall 6 on edge 1, as the two sides count
// from opposite ends. A wall without a head gives 0.
float CWallList::ChainOffset(int w, int e, int p) const
{
    if (!Valid(w) || e == 0 || e == 2) return 0;
    const int s = GetWall(w)->chainHead;
    if (s < 0) return 0;
    auto partLength = [&](int wall, int edge) -> long double {
        const SLine l = GetEdgeSegment(wall, edge, p);
        return std::sqrt((long double)(l.x2 - l.x1) * (l.x2 - l.x1) + (long double)(l.y2 - l.y1) * (l.y2 - l.y1));
    };
    long double sum = 0;
    if (e == 3) {
        for (int k = s; k < w && Valid(k); ++k) sum += partLength(k, 3);
    } else if (e == 1) {
        for (int k = w + 1; Valid(k) && GetWall(k)->chainHead == s; ++k) sum += partLength(k, 1);
    }
    return float(sum);
}

std::vector<std::pair<float, float>> CWallList::CollectScreenCorners() const
{
    std::vector<std::pair<float, float>> out;
    if (!app) return out;
    for (const auto &w : walls) {
        if (w->level != currentLevel) continue;
        FPOINT c[4];
        w->rect.GetCorners(c);
        for (const FPOINT &p : c) {
            const QPointF q = app->Project(p);
            out.emplace_back(float(q.x()), float(q.y()));
        }
    }
    return out;
}
