#pragma once
// Engine meshes for the reducer's tests and benchmark: flat grids, spheres with seams, lathe
// shapes, optionally shaken and with duplicated vertices.
#include "engine/D3DMesh.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace ReducerMeshes {

// Box centre and extents from the vertices, as the engine keeps them.
inline void SetBox(CD3DMesh &mesh)
{
    D3DVECTOR mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
    for (const D3DVERTEX &v : mesh.Vertices) {
        mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
        mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
    }
    mesh.Centre = {(mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2};
    mesh.Size = {mx.x - mn.x, mx.y - mn.y, mx.z - mn.z};
}

inline std::unique_ptr<CD3DMesh> Finish(std::vector<D3DVERTEX> vertices, std::vector<uint32_t> indices)
{
    auto mesh = std::make_unique<CD3DMesh>(QStringLiteral("mesh"));
    mesh->SetGeometry(std::move(vertices), std::move(indices));
    mesh->GetMaterial(0);
    mesh->SetMaterialFaces(0, nullptr);
    SetBox(*mesh);
    return mesh;
}

// n x n vertices over a square of `size` in the x-z plane, normals up.
inline std::unique_ptr<CD3DMesh> Grid(int n, float size = 1)
{
    std::vector<D3DVERTEX> v;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            v.push_back({size * float(i) / float(n - 1), 0, size * float(j) / float(n - 1), 0, 1, 0, float(i), float(j)});
    std::vector<uint32_t> idx;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    return Finish(std::move(v), std::move(idx));
}

// A surface of revolution about y: `rings` profile points from radius(t), t in [0, 1], each
// turned in `segments` steps; the seam column repeats the first one (its own texture u).
template <class Profile>
std::unique_ptr<CD3DMesh> Lathe(int rings, int segments, Profile profile, float shake = 0, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-shake, shake);
    std::vector<D3DVERTEX> v;
    for (int r = 0; r < rings; ++r) {
        const float t = float(r) / float(rings - 1);
        const auto [radius, y] = profile(t);
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * std::numbers::pi_v<float> * float(s % segments) / float(segments);
            const float dx = shake > 0 ? jitter(random) : 0, dz = shake > 0 ? jitter(random) : 0;
            const float x = radius * std::cos(a) + dx, z = radius * std::sin(a) + dz;
            const float len = std::sqrt(x * x + z * z) + 1e-9f;
            v.push_back({x, y, z, x / len, 0, z / len, float(s) / float(segments), t});
        }
    }
    std::vector<uint32_t> idx;
    const int row = segments + 1;
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = uint32_t(r * row + s), b = a + 1, c = a + uint32_t(row), d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    return Finish(std::move(v), std::move(idx));
}

// About `vertices` vertices on a sphere of radius 0.5.
inline std::unique_ptr<CD3DMesh> Sphere(int vertices, float shake = 0, unsigned seed = 1)
{
    const int segments = std::max(4, int(std::sqrt(2.0 * vertices)));
    const int rings = std::max(3, vertices / (segments + 1));
    return Lathe(rings, segments, [](float t) {
        const float a = std::numbers::pi_v<float> * (0.001f + 0.998f * t);
        return std::pair{0.5f * std::sin(a), -0.5f * std::cos(a)};
    }, shake, seed);
}

// A vase-like lathe shape of about `vertices` vertices.
inline std::unique_ptr<CD3DMesh> Vase(int vertices)
{
    const int segments = std::max(4, int(std::sqrt(vertices / 2.0)));
    const int rings = std::max(3, vertices / (segments + 1));
    return Lathe(rings, segments, [](float t) {
        return std::pair{0.15f + 0.1f * std::sin(6 * t) + 0.05f * t, 0.6f * t};
    });
}

}
