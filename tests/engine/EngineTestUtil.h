#pragma once
// Builders shared by the engine tests.
#include "engine/D3DMesh.h"
#include "scene/Shkaf.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>

// A cube of 8 vertices and 12 triangles, clockwise seen from outside (Direct3D front faces),
// one material group over all faces.
inline std::unique_ptr<CD3DMesh> MakeCube(const QString &name, float half = 0.5f)
{
    auto mesh = std::make_unique<CD3DMesh>(name);
    std::vector<D3DVERTEX> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
    const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<uint32_t> idx;
    for (const auto &q : quads)
        idx.insert(idx.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    mesh->SetGeometry(std::move(v), std::move(idx));
    mesh->SetMaterialFaces(0, nullptr);
    return mesh;
}

// How many pixels of the image satisfy the test.
inline int CountPixels(const QImage &image, const std::function<bool(const QColor &)> &test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixelColor(x, y));
    return n;
}

inline bool IsRed(const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

// A multi-part object of one box part with the material of that name (a wood colour).
inline shkaf BoxObject(const D3DVECTOR &mn, const D3DVECTOR &mx, const QString &material)
{
    shkaf object;
    Obj part;
    part.name = QStringLiteral("Деталь");
    for (int i = 0; i < 8; ++i)
        part.vertices.push_back({(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z});
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads) {
        // The engine reverses each face: give them counter-clockwise from outside.
        part.faces.push_back({q[2], q[1], q[0]});
        part.faces.push_back({q[3], q[2], q[0]});
        part.faces.back().visibleCA = 0;
        part.faces[part.faces.size() - 2].visibleCA = 0;
    }
    fmat group;
    group.name = material;
    for (int f = 0; f < 12; ++f)
        group.indices.push_back(f);
    part.materials.Add(group);
    object.parts.push_back(part);
    object.materials.push_back({material, QString(), {40, 40, 40, 200, 160, 90, 0, 0, 0, 0, 0}});
    return object;
}
