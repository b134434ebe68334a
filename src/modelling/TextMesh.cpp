/*
 * Turns letter outlines into one solid mesh: caps at depth 0 and at the thickness, joined by
 * walls, set side by side, turned to the layout's directions and placed at the click point. Every
 * second outline point becomes a vertex. Each letter stores its n vertices at depth 0 and then the
 * same n at the thickness, so adding n to an index crosses the letter. Cap corners are matched to
 * outline points by position, so both lists need the same shift and scale.
 */
#include "modelling/TextMesh.h"

#include "modelling/LetterFaces.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct TextFace {
    int32_t v[3];
    uint8_t visible[3];
};

int DistinctCount(const VECTOR_FPOINT &c)
{
    VECTOR_FPOINT seen;
    for (const FPOINT &p : c)
        if (std::none_of(seen.begin(), seen.end(), [&p](const FPOINT &q) { return SamePoint(p, q); })) seen.push_back(p);
    return static_cast<int>(seen.size());
}

void Scale(VECTOR_FPOINT &points, float scale)
{
    for (FPOINT &p : points) {
        p.x *= scale;
        p.y *= scale;
    }
}

}  // namespace

void MoveToZeroX(VECTOR_FPOINT &points)
{
    // Without points there is no least x to read.
    if (points.empty()) return;
    const float least = std::min_element(points.begin(), points.end(), [](const FPOINT &a, const FPOINT &b) { return a.x < b.x; })->x;
    for (FPOINT &p : points) p.x -= least;
}

// The result counts vertices, not outline points: a match at outline position 6 gives 3. The first
// match within 0.001 on both axes wins, and a point without a match falls back to 0.
int FindVertexIndex(int pointIndex, const VECTOR_FPOINT &facePoints, const VECTOR_FPOINT &outlinePoints)
{
    const FPOINT &p = facePoints[pointIndex];
    for (size_t k = 0; 2 * k < outlinePoints.size(); ++k) {
        const FPOINT &q = outlinePoints[2 * k];
        if (std::fabs(q.x - p.x) < 0.001f && std::fabs(q.y - p.y) < 0.001f) return static_cast<int>(k);
    }
    return 0;
}

std::optional<shkaf> BuildTextMesh(const std::vector<MyLetter> &letters, const TextLayout &layout)
{
    std::vector<TextPoint> vertices;
    std::vector<TextFace> faces;
    float pen = 0;
    for (size_t c = 0; c < letters.size(); ++c) {
        const MyLetter &letter = letters[c];
        if (letter.empty()) {
            // A letter without contours advances the pen by 24 times the scale and adds no kerning
            // of its own.
            pen += layout.scale * 48 * 0.5f;
            continue;
        }
        VECTOR_FPOINT outline;
        std::vector<VECTOR_FPOINT> polygons;
        for (const VECTOR_FPOINT &contour : letter) {
            VECTOR_FPOINT starts;
            // Contours need an even number of points; an odd one would shift the even positions of
            // all contours joined after it in outline.
            for (size_t k = 0; k < contour.size(); k += 2) starts.push_back(contour[k]);
            ReverseContour(starts);
            polygons.push_back(std::move(starts));
            outline.insert(outline.end(), contour.begin(), contour.end());
        }
        const std::vector<VECTOR_FPOINT> walls = polygons;
        VECTOR_FPOINT facePoints;
        std::vector<ContourTriangle> triangles;
        const std::optional<bool> clockwise = TriangulateLetter(facePoints, triangles, polygons);
        // One letter that cannot be triangulated gives up the whole text.
        if (!clockwise) return std::nullopt;
        const auto base = static_cast<int32_t>(vertices.size());
        MoveToZeroX(facePoints);
        MoveToZeroX(outline);
        Scale(facePoints, layout.scale);
        Scale(outline, layout.scale);
        // The pen stands at the right edge so far. With a first letter 0.3 wide and kerning 0.02,
        // the second starts at 0.32.
        if (c > 0) pen += layout.kerning;
        const auto n = static_cast<int32_t>(outline.size() / 2);
        for (float depth : {0.0f, layout.thickness})
            for (size_t i = 0; i < outline.size(); i += 2) vertices.push_back({outline[i].x + pen, depth, outline[i].y});
        // A letter whose outline gave no vertex leaves the pen where it is.
        if (!vertices.empty())
            pen = std::max_element(vertices.begin(), vertices.end(), [](const TextPoint &a, const TextPoint &b) { return a.x < b.x; })->x;
        const size_t firstCap = faces.size();
        for (const ContourTriangle &t : triangles) {
            const int32_t a = base + FindVertexIndex(t.Index[0], facePoints, outline);
            const int32_t b = base + FindVertexIndex(t.Index[1], facePoints, outline);
            const int32_t cc = base + FindVertexIndex(t.Index[2], facePoints, outline);
            faces.push_back({{a, b, cc}, {0, 0, 0}});
            // The second cap runs through its corners in reverse, so it faces the opposite way.
            faces.push_back({{cc + n, b + n, a + n}, {0, 0, 0}});
        }
        const size_t firstSide = faces.size();
        std::vector<std::pair<int32_t, int32_t>> edges;
        int32_t t = 0;
        for (const VECTOR_FPOINT &contour : walls) {
            const auto m = static_cast<int32_t>(contour.size());
            // A contour without area gets no walls: they would be faces without area.
            if (DistinctCount(contour) >= 3)
                for (int32_t i = 0; i < m; ++i) {
                    const int32_t j = (i + 1) % m;
                    // t is the number of outline vertices in the contours before this one, and it
                    // must advance even for a contour that gets no walls. The diagonal from bi to
                    // fj is hidden in both windings.
                    const int32_t fi = base + t + i, fj = base + t + j, bi = fi + n, bj = fj + n;
                    if (*clockwise) {
                        faces.push_back({{fi, bi, fj}, {1, 0, 1}});
                        faces.push_back({{bi, bj, fj}, {1, 1, 0}});
                    } else {
                        faces.push_back({{fj, bi, fi}, {0, 1, 1}});
                        faces.push_back({{fj, bj, bi}, {1, 1, 0}});
                    }
                    edges.insert(edges.end(), {{fi, bi}, {fi, fj}, {bi, bj}, {bj, fj}});
                }
            t += m;
        }
        // Cap edges start hidden, and those lying on the outline are shown here, so the inner
        // lines of the triangulation stay invisible. Both directions are compared because the two
        // caps are wound oppositely.
        for (const auto &[p, q] : edges)
            for (size_t f = firstCap; f < firstSide; ++f)
                for (int e = 0; e < 3; ++e) {
                    const int32_t u = faces[f].v[e], w = faces[f].v[(e + 1) % 3];
                    if ((u == p && w == q) || (u == q && w == p)) faces[f].visible[e] = 1;
                }
    }
    if (vertices.empty()) return std::nullopt;

    const TextPoint &d = layout.view, &u = layout.up;
    // r is up × view; local x, depth and height then run along r, view and up. The two directions
    // must be perpendicular and of unit length, or the text is distorted.
    const TextPoint r{u.y * d.z - u.z * d.y, u.z * d.x - u.x * d.z, u.x * d.y - u.y * d.x};
    TextPoint corner{INFINITY, INFINITY, INFINITY};
    for (TextPoint &v : vertices) {
        v = {v.x * r.x + v.y * d.x + v.z * u.x, v.x * r.y + v.y * d.y + v.z * u.y, v.x * r.z + v.y * d.z + v.z * u.z};
        corner = {std::min(corner.x, v.x), std::min(corner.y, v.y), std::min(corner.z, v.z)};
    }
    Obj part;
    std::vector<ObjVertex> records;
    for (const TextPoint &v : vertices) {
        ObjVertex o;
        // Subtracting the least coordinates puts the lowest corner of the text's bounding box on
        // the click point.
        o.x = layout.click.x + (v.x - corner.x);
        o.y = layout.click.y + (v.y - corner.y);
        o.z = layout.click.z + (v.z - corner.z);
        records.push_back(o);
    }
    // The box's corner on a wall the text faces obliquely or from in front leaves the text in
    // the wall: out along the surface's normal by its deepest point.
    const TextPoint &n = layout.surface, &c = layout.click;
    // Starting from 0 means text already in front of the surface is not pulled back. With normal
    // (0,0,−1), click z 2 and points up to z 2.3, the depth is 0.3 and the text moves to end at z
    // 2.
    float inside = 0;
    for (const ObjVertex &o : records) inside = std::max(inside, (c.x - o.x) * n.x + (c.y - o.y) * n.y + (c.z - o.z) * n.z);
    for (ObjVertex &o : records) {
        o.x += inside * n.x;
        o.y += inside * n.y;
        o.z += inside * n.z;
    }
    std::vector<ObjFace> faceRecords;
    for (const TextFace &f : faces) {
        ObjFace o;
        o.a = f.v[0];
        o.b = f.v[1];
        o.c = f.v[2];
        o.visibleAB = f.visible[0];
        o.visibleBC = f.visible[1];
        o.visibleCA = f.visible[2];
        faceRecords.push_back(o);
    }
    part.vertices = records;
    part.faces = faceRecords;
    shkaf object;
    object.parts.push_back(std::move(part));
    return object;
}
