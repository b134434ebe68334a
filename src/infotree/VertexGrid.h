#pragma once
// Mesh vertices sorted into grid cells twice the vertex tolerance wide, so that the vertices
// coinciding with one (closer than the tolerance, or the same index) are found among its 27
// neighbouring cells instead of among all vertices. The tests themselves are the exact ones of
// the analysis; the grid only narrows the candidates, so results do not depend on it.
#include "infotree/InfoAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace InfoAnalysis {

// Whether two points lie closer than the vertex tolerance, decided by DistanceBetweenPoints3;
// points apart along one axis by clearly more than the tolerance are refused without it.
inline bool WithinTolerance(const D3DVECTOR &p, const D3DVECTOR &q)
{
    constexpr long double apart = VertexTolerance * 1.000001;
    if (std::fabs(static_cast<long double>(p.x) - q.x) > apart || std::fabs(static_cast<long double>(p.y) - q.y) > apart ||
        std::fabs(static_cast<long double>(p.z) - q.z) > apart)
        return false;
    return DistanceBetweenPoints3(p, q) < VertexTolerance;
}

class TVertexGrid {
public:
    // Visits every indexed vertex instead of the neighbouring cells: the plain search, which
    // tests compare the grid's results with.
    static inline bool ExhaustiveSearch = false;

    // Indexes the listed vertices of the mesh (all of them when `only` is none).
    explicit TVertexGrid(const Obj &mesh, const std::vector<int32_t> *only = nullptr) : FMesh(mesh)
    {
        const int32_t n = mesh.VertexCount();
        FIndexed.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
        const auto add = [&](int32_t v) {
            if (v < 0 || v >= n || FIndexed[static_cast<std::size_t>(v)]) return;
            FIndexed[static_cast<std::size_t>(v)] = 1;
            FAll.push_back(v);
        };
        if (only)
            for (int32_t v : *only) add(v);
        else
            for (int32_t v = 0; v < n; ++v) add(v);
        // A few vertices are quicker tested one by one than hashed.
        if (FAll.size() <= SmallCount) return;
        for (int32_t v : FAll) {
            TKey key;
            // A position that is not finite has no cell; the exact test decides for it at
            // every search.
            if (KeyOf(Position(mesh, v), key))
                FCells[key].push_back(v);
            else
                FNowhere.push_back(v);
        }
    }

    // Calls f(v) for every indexed vertex closer than the vertex tolerance to p.
    template <class F> void ForNear(const D3DVECTOR &p, F &&f) const
    {
        TKey key;
        // Few vertices, or a point without a cell: every vertex is tested.
        if (ExhaustiveSearch || FAll.size() <= SmallCount || !KeyOf(p, key)) {
            for (int32_t v : FAll)
                if (WithinTolerance(Position(FMesh, v), p)) f(v);
            return;
        }
        for (int32_t v : FNowhere)
            if (WithinTolerance(Position(FMesh, v), p)) f(v);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = FCells.find({key.x + dx, key.y + dy, key.z + dz});
                    if (it == FCells.end()) continue;
                    for (int32_t v : it->second)
                        if (WithinTolerance(Position(FMesh, v), p)) f(v);
                }
    }

    // Calls f(v) for every indexed vertex that coincides with the vertex (itself included).
    template <class F> void ForCoinciding(int32_t vertex, F &&f) const
    {
        if (vertex < 0 || vertex >= FMesh.VertexCount()) return;
        bool self = false;
        ForNear(Position(FMesh, vertex), [&](int32_t v) {
            self = self || v == vertex;
            f(v);
        });
        if (!self && FIndexed[static_cast<std::size_t>(vertex)]) f(vertex);
    }

private:
    struct TKey {
        int64_t x = 0, y = 0, z = 0;
        bool operator==(const TKey &) const = default;
    };
    struct THash {
        std::size_t operator()(const TKey &k) const
        {
            return static_cast<std::size_t>(static_cast<uint64_t>(k.x) * 73856093u ^ static_cast<uint64_t>(k.y) * 19349663u ^
                                            static_cast<uint64_t>(k.z) * 83492791u);
        }
    };
    static bool KeyOf(const D3DVECTOR &p, TKey &key)
    {
        const auto axis = [](float c, int64_t &out) {
            if (!std::isfinite(c)) return false;
            // Far coordinates share the outermost cells; the exact test still decides.
            const double k = std::floor(static_cast<double>(c) / (2 * VertexTolerance));
            out = static_cast<int64_t>(std::max(-1e15, std::min(1e15, k)));
            return true;
        };
        return axis(p.x, key.x) && axis(p.y, key.y) && axis(p.z, key.z);
    }

    static constexpr std::size_t SmallCount = 48;
    const Obj &FMesh;
    std::vector<uint8_t> FIndexed;
    std::vector<int32_t> FAll;
    std::unordered_map<TKey, std::vector<int32_t>, THash> FCells;
    std::vector<int32_t> FNowhere;
};

}
