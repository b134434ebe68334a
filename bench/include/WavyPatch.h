#pragma once
// The benchmarks' test mesh: a wavy patch of n x n quads (2 n^2 triangles) in the xy plane,
// clockwise seen from -z.
#include "engine/D3DMesh.h"

#include <cmath>
#include <memory>
#include <vector>

namespace BenchMeshes {
inline std::unique_ptr<CD3DMesh> Patch(int n, float size)
{
    auto mesh = std::make_unique<CD3DMesh>(QStringLiteral("patch"));
    std::vector<D3DVERTEX> v;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = size * float(i) / float(n) - size / 2, y = size * float(j) / float(n) - size / 2;
            v.push_back({x, y, 0.05f * std::sin(x * 20) * std::cos(y * 20), 0, 0, -1, float(i) / n, float(j) / n});
        }
    std::vector<uint32_t> idx;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            idx.insert(idx.end(), {a, c, d, a, d, b});
        }
    mesh->SetGeometry(std::move(v), std::move(idx));
    mesh->SetMaterialFaces(0, nullptr);
    return mesh;
}
}
