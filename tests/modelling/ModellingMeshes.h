#pragma once
// Meshes of the modelling tests: a closed box and the volume a mesh encloses.
#include "scene/Shkaf.h"

#include <array>

// A box of `size` from (x0, y0, z0), faces in this program's winding ((b - a) x (c - a) points
// inside), one material over all faces.
inline shkaf ModellingBox(float x0, float y0, float z0, float size, const QString &name)
{
    Obj part;
    part.name = name;
    for (int i = 0; i < 8; ++i)
        part.vertices.push_back({(i & 1) ? x0 + size : x0, (i & 2) ? y0 + size : y0, (i & 4) ? z0 + size : z0, 0, 0, 0, 1, 0});
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    fmat group;
    group.name = QStringLiteral("Дуб");
    for (const auto &q : quads)
        for (const auto &t : {std::array{q[0], q[2], q[1]}, std::array{q[0], q[3], q[2]}}) {
            ObjFace f;
            f.a = t[0], f.b = t[1], f.c = t[2];
            group.indices.push_back(part.FaceCount());
            part.faces.push_back(f);
        }
    part.materials.Add(group);
    shkaf object;
    object.parts.push_back(part);
    object.ApplyMaterialNames();
    return object;
}

// Enclosed volume; positive for outward faces of this program's winding.
inline double ModellingVolume(const Obj &mesh)
{
    double sum = 0;
    for (const ObjFace &f : mesh.faces) {
        const ObjVertex a = mesh.vertices[f.a], b = mesh.vertices[f.b], c = mesh.vertices[f.c];
        sum += double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
               double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return -sum / 6;
}
