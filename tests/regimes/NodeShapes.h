#pragma once
// Small meshes for the node instruments: a closed box and a flat L with its visible edges.
#include "scene/Shkaf.h"

#include <initializer_list>
#include <vector>

// A face with its edges ab, bc, ca visible or not.
inline ObjFace ShapeFace(int32_t a, int32_t b, int32_t c, bool ab = true, bool bc = true, bool ca = true)
{
    ObjFace f;
    f.a = a;
    f.b = b;
    f.c = c;
    f.visibleAB = ab;
    f.visibleBC = bc;
    f.visibleCA = ca;
    return f;
}

inline shkaf ShapeObject(std::vector<ObjVertex> vertices, std::vector<ObjFace> faces, const QString &name = QStringLiteral("Деталь"))
{
    shkaf object;
    Obj part;
    part.name = name;
    part.vertices = std::move(vertices);
    part.faces = std::move(faces);
    fmat group;
    group.name = QStringLiteral("Дуб");
    for (int32_t i = 0; i < part.FaceCount(); ++i) group.indices.push_back(i);
    part.materials.Add(group);
    object.parts.push_back(std::move(part));
    object.ApplyMaterialNames();
    return object;
}

// An axis box: eight corners, two triangles per side with the diagonal hidden.
inline shkaf BoxShape(float x0, float y0, float z0, float x1, float y1, float z1)
{
    std::vector<ObjVertex> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0, 0, 0, 0, 0, 0});
    std::vector<ObjFace> f;
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto &q : quads) {
        f.push_back(ShapeFace(q[0], q[1], q[2], true, true, false));
        f.push_back(ShapeFace(q[0], q[2], q[3], false, true, true));
    }
    return ShapeObject(v, f);
}

// A flat L in the x-z plane at height y: (0,0) (2,0) (2,1) (1,1) (1,2) (0,2), the notch at (1,1);
// only the outline's edges are visible.
inline shkaf LShape(float y = 0)
{
    std::vector<ObjVertex> v;
    for (const auto &p : {std::pair{0.f, 0.f}, {2.f, 0.f}, {2.f, 1.f}, {1.f, 1.f}, {1.f, 2.f}, {0.f, 2.f}})
        v.push_back({p.first, y, p.second, 0, 0, 0, 1, 0});
    return ShapeObject(v, {ShapeFace(0, 1, 2, true, true, false), ShapeFace(0, 2, 3, false, true, false),
                           ShapeFace(0, 3, 4, false, true, false), ShapeFace(0, 4, 5, false, true, true)});
}
