#pragma once
// Generated boards: a 2D cap (points, triangles, outline loops) extruded to a thickness. Cap
// edges are visible only along the loops; side quads show their outline and vertical edges.
// Faces are wound as the engine's meshes are: (b - a) x (c - a) points into the board.
#include "scene/Shkaf.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

struct TCap {
    std::vector<std::pair<float, float>> Points;
    std::vector<std::array<int, 3>> Triangles;
    std::vector<std::vector<int>> Loops;  // closed loops of point indices (last joins first)
};

inline bool IsLoopEdge(const TCap &cap, int a, int b)
{
    for (const auto &loop : cap.Loops)
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const int u = loop[i], w = loop[(i + 1) % loop.size()];
            if ((u == a && w == b) || (u == b && w == a)) return true;
        }
    return false;
}

// split: every face gets vertices of its own (coinciding positions, different indices).
inline shkaf Extrude(const TCap &cap, float thickness, bool split = false, float x0 = 0, float y0 = 0, float z0 = 0)
{
    Obj part;
    part.name = "board";
    const int n = static_cast<int>(cap.Points.size());
    std::vector<ObjVertex> shared;
    for (int level = 0; level < 2; ++level)
        for (const auto &p : cap.Points) {
            ObjVertex v;
            v.x = x0 + p.first;
            v.y = y0 + p.second;
            v.z = z0 + (level ? thickness : 0.0f);
            shared.push_back(v);
        }
    const auto face = [&](int a, int b, int c, bool ab, bool bc, bool ca) {
        ObjFace f;
        if (split) {
            const int base = static_cast<int>(part.vertices.size());
            part.vertices.push_back(shared[static_cast<std::size_t>(a)]);
            part.vertices.push_back(shared[static_cast<std::size_t>(b)]);
            part.vertices.push_back(shared[static_cast<std::size_t>(c)]);
            f.a = base;
            f.b = base + 1;
            f.c = base + 2;
        } else {
            f.a = a;
            f.b = b;
            f.c = c;
        }
        // Built outward, then turned to the engine's winding (a, c, b).
        const int32_t second = f.b;
        f.b = f.c;
        f.c = second;
        f.visibleAB = ca;
        f.visibleBC = bc;
        f.visibleCA = ab;
        part.faces.push_back(f);
    };
    if (!split) part.vertices = shared;
    for (const auto &t : cap.Triangles) {
        const bool ab = IsLoopEdge(cap, t[0], t[1]), bc = IsLoopEdge(cap, t[1], t[2]), ca = IsLoopEdge(cap, t[2], t[0]);
        face(t[0], t[2], t[1], ca, bc, ab);              // bottom, wound the other way
        face(t[0] + n, t[1] + n, t[2] + n, ab, bc, ca);  // top
    }
    for (const auto &loop : cap.Loops)
        for (std::size_t k = 0; k < loop.size(); ++k) {
            const int i = loop[k], j = loop[(k + 1) % loop.size()];
            face(i, j, j + n, true, true, false);
            face(i, j + n, i + n, false, true, true);
        }
    fmat group;
    group.name = "Plate";
    for (int f = 0; f < part.FaceCount(); ++f) group.indices.push_back(f);
    part.materials.Add(group);
    shkaf object;
    object.parts.push_back(std::move(part));
    object.ApplyMaterialNames();
    return object;
}

// A convex outline triangulated as a fan from an extra centre point.
inline TCap FanCap(std::vector<std::pair<float, float>> outline)
{
    TCap cap;
    cap.Points = outline;
    float cx = 0, cy = 0;
    for (const auto &p : outline) {
        cx += p.first;
        cy += p.second;
    }
    const int n = static_cast<int>(outline.size());
    cap.Points.push_back({cx / n, cy / n});
    std::vector<int> loop;
    for (int i = 0; i < n; ++i) {
        loop.push_back(i);
        cap.Triangles.push_back({n, i, (i + 1) % n});
    }
    cap.Loops.push_back(loop);
    return cap;
}

inline TCap RectCap(float w, float h)
{
    TCap cap;
    cap.Points = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    cap.Triangles = {{0, 1, 2}, {0, 2, 3}};
    cap.Loops = {{0, 1, 2, 3}};
    return cap;
}

// Rounded rectangle: `segments` chords per quarter circle; the loop starts `shift` points on.
inline TCap RoundedCap(float w, float h, float r, int segments, int shift = 0)
{
    std::vector<std::pair<float, float>> pts;
    const float cx[4] = {w - r, w - r, r, r}, cy[4] = {r, h - r, h - r, r};
    for (int c = 0; c < 4; ++c)
        for (int s = 0; s <= segments; ++s) {
            const double a = (c - 1) * std::numbers::pi / 2 + s * (std::numbers::pi / 2) / segments;
            pts.push_back({cx[c] + r * static_cast<float>(std::cos(a)), cy[c] + r * static_cast<float>(std::sin(a))});
        }
    std::rotate(pts.begin(), pts.begin() + shift, pts.end());
    return FanCap(pts);
}

inline TCap PolygonCap(int corners, float radius)
{
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        pts.push_back({radius + radius * static_cast<float>(std::cos(a)), radius + radius * static_cast<float>(std::sin(a))});
    }
    return FanCap(pts);
}

inline TCap LCap(float size)
{
    TCap cap;
    cap.Points = {{0, 0}, {2 * size, 0}, {2 * size, size}, {size, size}, {size, 2 * size}, {0, 2 * size}};
    cap.Triangles = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}};
    cap.Loops = {{0, 1, 2, 3, 4, 5}};
    return cap;
}

// A square with a square hole.
inline TCap FrameCap(float outer, float inner)
{
    TCap cap;
    const float a = (outer - inner) / 2;
    cap.Points = {{0, 0}, {outer, 0}, {outer, outer}, {0, outer}, {a, a}, {a + inner, a}, {a + inner, a + inner}, {a, a + inner}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        cap.Triangles.push_back({i, j, j + 4});
        cap.Triangles.push_back({i, j + 4, i + 4});
    }
    cap.Loops = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    return cap;
}

// A square whose sides are cut into `chords` collinear pieces.
inline TCap DividedSquareCap(float side, int chords)
{
    std::vector<std::pair<float, float>> pts;
    const float corners[5][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < chords; ++k) {
            const float t = static_cast<float>(k) / chords;
            pts.push_back({corners[c][0] + t * (corners[c + 1][0] - corners[c][0]),
                           corners[c][1] + t * (corners[c + 1][1] - corners[c][1])});
        }
    return FanCap(pts);
}

// A box board: min corner, sizes and the thin axis (0 x, 1 y, 2 z); cyclic turns of the axes
// keep the winding outward.
inline shkaf BoxBoard(float x, float y, float z, float sx, float sy, float sz, int thin)
{
    shkaf s;
    if (thin == 2) s = Extrude(RectCap(sx, sy), sz);
    if (thin == 0) s = Extrude(RectCap(sy, sz), sx);
    if (thin == 1) s = Extrude(RectCap(sz, sx), sy);
    for (ObjVertex &v : s.parts[0].vertices) {
        const float u = v.x, w = v.y, t = v.z;
        if (thin == 0) v = {t, u, w};
        if (thin == 1) v = {w, t, u};
        v.x += x;
        v.y += y;
        v.z += z;
    }
    return s;
}
