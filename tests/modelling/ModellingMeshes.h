#pragma once
// Meshes of the modelling tests and benchmarks: a closed box, turned spheres and cylinders, and
// the volume a mesh encloses.
#include "scene/Shkaf.h"

#include <array>
#include <cmath>
#include <vector>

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

// A point turned about a slanted axis by Rodrigues' rotation.
inline void ModellingTurn(double turn, double &x, double &y, double &z)
{
    const double ax = 0.3, ay = 0.8, az = 0.52;  // the axis, normalised below
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    const double ux = ax / len, uy = ay / len, uz = az / len, c = std::cos(turn), s = std::sin(turn);
    const double dot = ux * x + uy * y + uz * z;
    const double rx = x * c + (uy * z - uz * y) * s + ux * dot * (1 - c);
    const double ry = y * c + (uz * x - ux * z) * s + uy * dot * (1 - c);
    const double rz = z * c + (ux * y - uy * x) * s + uz * dot * (1 - c);
    x = rx, y = ry, z = rz;
}

// A point of a shape at the origin, turned and then scaled and moved.
inline ObjVertex ModellingVertex(double x, double y, double z, double turn, double scale, float cx, float cy, float cz)
{
    ModellingTurn(turn, x, y, z);
    ObjVertex v;
    v.x = cx + float(scale * x), v.y = cy + float(scale * y), v.z = cz + float(scale * z);
    return v;
}

// A UV sphere turned about a slanted axis, faces outward in this program's winding:
// 2 * sectors * (rings - 1) faces.
inline Obj ModellingSphere(float cx, float cy, float cz, float radius, int rings, int sectors, float turn, const char *name)
{
    Obj mesh;
    std::vector<ObjVertex> vertices;
    const auto put = [&](double x, double y, double z) { vertices.push_back(ModellingVertex(x, y, z, turn, radius, cx, cy, cz)); };
    put(0, 0, 1);
    for (int r = 1; r < rings; ++r)
        for (int k = 0; k < sectors; ++k) {
            const double theta = M_PI * r / rings, phi = 2 * M_PI * k / sectors;
            put(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        }
    put(0, 0, -1);
    const int south = int(vertices.size()) - 1;
    std::vector<ObjFace> faces;
    const auto face = [&faces](int a, int b, int cc) {
        ObjFace f;
        f.a = a, f.b = cc, f.c = b;  // counter-clockwise seen from outside, turned to our winding
        faces.push_back(f);
    };
    const auto at = [sectors](int r, int k) { return 1 + (r - 1) * sectors + (k % sectors); };
    for (int k = 0; k < sectors; ++k) face(0, at(1, k), at(1, k + 1));
    for (int r = 1; r + 1 < rings; ++r)
        for (int k = 0; k < sectors; ++k) {
            face(at(r, k), at(r + 1, k), at(r + 1, k + 1));
            face(at(r, k), at(r + 1, k + 1), at(r, k + 1));
        }
    for (int k = 0; k < sectors; ++k) face(south, at(rings - 1, k + 1), at(rings - 1, k));
    mesh.vertices = vertices;
    mesh.faces = faces;
    mesh.name = QString::fromLatin1(name);
    return mesh;
}

// A closed cylinder along z (from -half to +half before the turn), turned about the slanted
// axis, faces outward in this program's winding.
inline Obj ModellingCylinder(float cx, float cy, float cz, float radius, float half, int sectors, float turn, const char *name)
{
    Obj mesh;
    std::vector<ObjVertex> vertices;
    const auto put = [&](double x, double y, double z) { vertices.push_back(ModellingVertex(x, y, z, turn, 1, cx, cy, cz)); };
    put(0, 0, half);
    put(0, 0, -half);
    for (int level = 0; level < 2; ++level)
        for (int k = 0; k < sectors; ++k) {
            const double phi = 2 * M_PI * k / sectors;
            put(radius * std::cos(phi), radius * std::sin(phi), level ? -half : half);
        }
    std::vector<ObjFace> faces;
    const auto face = [&faces](int a, int b, int cc) {
        ObjFace f;
        f.a = a, f.b = cc, f.c = b;
        faces.push_back(f);
    };
    const auto top = [sectors](int k) { return 2 + (k % sectors); };
    const auto bottom = [sectors](int k) { return 2 + sectors + (k % sectors); };
    for (int k = 0; k < sectors; ++k) {
        face(0, top(k), top(k + 1));
        face(1, bottom(k + 1), bottom(k));
        face(top(k), bottom(k), bottom(k + 1));
        face(top(k), bottom(k + 1), top(k + 1));
    }
    mesh.vertices = vertices;
    mesh.faces = faces;
    mesh.name = QString::fromLatin1(name);
    return mesh;
}
