#pragma once
// Mesh vertices sorted into grid cells four times the vertex tolerance wide, so that the vertices
// coinciding with one (closer than the tolerance, or the same index) are found among the
// neighbouring cells instead of among all vertices. The tests themselves are the exact ones of
// the analysis; the grid only narrows the candidates, so results do not depend on it.
#include "infotree/InfoAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <span>
#include <vector>

namespace InfoAnalysis {

// Whether two points lie closer than the vertex tolerance, decided by DistanceBetweenPoints3;
// points apart along one axis by clearly more than the tolerance are refused without it, and
// pairs clearly closer or farther are decided by the squared distance in double. Each float
// difference is rounded once in double (and in long double), each square and sum once more:
// both squares lie within 1e-15 of the exact sum of squares relative to it, and the root
// rounds once, so a square of the distance more than a ten-billionth away from the squared
// tolerance is on the same side of it as the long double distance is of the tolerance. A
// difference that is no number (points not finite) leaves it to DistanceBetweenPoints3.
inline bool WithinTolerance(const D3DVECTOR &p, const D3DVECTOR &q)
{
    constexpr double apart = VertexTolerance * 1.000001;
    const double dx = static_cast<double>(p.x) - q.x, dy = static_cast<double>(p.y) - q.y, dz = static_cast<double>(p.z) - q.z;
    if (std::fabs(dx) > apart || std::fabs(dy) > apart || std::fabs(dz) > apart) return false;
    constexpr double square = VertexTolerance * VertexTolerance;
    const double s = dx * dx + dy * dy + dz * dz;
    if (s < square * (1 - 1e-10)) return true;
    if (s > square * (1 + 1e-10)) return false;
    return DistanceBetweenPoints3(p, q) < VertexTolerance;
}

class TVertexGrid {
public:
    // Visits every indexed vertex instead of the neighbouring cells: the plain search, which
    // tests compare the grid's results with.
    static inline bool ExhaustiveSearch = false;
    // A point's reach of one tolerance either way spans one cell along an axis as often as two:
    // about three cells are looked up instead of the eight of cells half as wide.
    static constexpr double CellWidth = 4 * VertexTolerance;

    // Indexes the listed vertices of the mesh (all of them when `only` is none).
    explicit TVertexGrid(const Obj &mesh, const std::vector<int32_t> *only = nullptr) { Index(mesh, only); }
    // None indexed until Index.
    TVertexGrid() = default;

    // Indexes the mesh anew, forgetting the one before (the memory is kept for the next).
    void Index(const Obj &mesh, const std::vector<int32_t> *only = nullptr)
    {
        FMeshAt = &mesh;
        FAll.clear();
        FSorted.clear();
        FTable.clear();
        FNowhere.clear();
        FKnownAt.clear();
        FKnown.clear();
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
        // The vertices grouped by cell (each cell's in indexing order) in one array, and an
        // open-addressed table from a cell to its run: no allocation per cell.
        std::vector<std::pair<TKey, int32_t>> &keyed = FKeyed;
        keyed.clear();
        keyed.reserve(FAll.size());
        for (int32_t v : FAll) {
            TKey key;
            // A position that is not finite has no cell; the exact test decides for it at
            // every search.
            if (KeyOf(Position(mesh, v), key))
                keyed.push_back({key, v});
            else
                FNowhere.push_back(v);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::size_t size = 16;
        while (size < 2 * keyed.size()) size *= 2;
        FTable.assign(size, TCell{});
        FSorted.reserve(keyed.size());
        for (std::size_t i = 0; i < keyed.size();) {
            std::size_t j = i;
            while (j < keyed.size() && keyed[j].first == keyed[i].first) FSorted.push_back(keyed[j++].second);
            std::size_t slot = Hash(keyed[i].first) & (size - 1);
            while (FTable[slot].Used) slot = (slot + 1) & (size - 1);
            FTable[slot] = {keyed[i].first, static_cast<uint32_t>(i), static_cast<uint32_t>(j), true};
            i = j;
        }
    }

    // Calls f(v) for every indexed vertex closer than the vertex tolerance to p.
    template <class F> void ForNear(const D3DVECTOR &p, F &&f) const
    {
        TKey lo, hi;
        // Few vertices, or a point without a cell: every vertex is tested.
        if (ExhaustiveSearch || FAll.size() <= SmallCount || !KeyOf(p, lo, -Reach) || !KeyOf(p, hi, Reach)) {
            for (int32_t v : FAll)
                if (WithinTolerance(Position(*FMeshAt, v), p)) f(v);
            return;
        }
        for (int32_t v : FNowhere)
            if (WithinTolerance(Position(*FMeshAt, v), p)) f(v);
        // Only the cells that the tolerance around p reaches (one or two per axis).
        for (int64_t x = lo.x; x <= hi.x; ++x)
            for (int64_t y = lo.y; y <= hi.y; ++y)
                for (int64_t z = lo.z; z <= hi.z; ++z) {
                    const TCell *cell = Find({x, y, z});
                    if (!cell) continue;
                    for (uint32_t i = cell->Begin; i < cell->End; ++i) {
                        const int32_t v = FSorted[i];
                        if (WithinTolerance(Position(*FMeshAt, v), p)) f(v);
                    }
                }
    }

    // Calls f(v) for every indexed vertex that coincides with the vertex (itself included).
    // The answer for a vertex is kept: the analysis asks for the same vertices many times.
    template <class F> void ForCoinciding(int32_t vertex, F &&f) const
    {
        if (vertex < 0 || vertex >= FMeshAt->VertexCount()) return;
        if (FKnownAt.empty()) FKnownAt.assign(FIndexed.size(), -1);
        int32_t &at = FKnownAt[static_cast<std::size_t>(vertex)];
        if (at < 0) {
            at = static_cast<int32_t>(FKnown.size());
            FKnown.push_back(0);
            bool self = false;
            ForNear(Position(*FMeshAt, vertex), [&](int32_t v) {
                self = self || v == vertex;
                FKnown.push_back(v);
            });
            if (!self && FIndexed[static_cast<std::size_t>(vertex)]) FKnown.push_back(vertex);
            FKnown[static_cast<std::size_t>(at)] = static_cast<int32_t>(FKnown.size()) - at - 1;
        }
        // f may not ask the grid again while the list is walked (the list may move), so the
        // run is walked by index.
        const std::size_t first = static_cast<std::size_t>(at) + 1, count = static_cast<std::size_t>(FKnown[static_cast<std::size_t>(at)]);
        for (std::size_t i = 0; i < count; ++i) f(FKnown[first + i]);
    }

private:
    struct TKey {
        int64_t x = 0, y = 0, z = 0;
        bool operator==(const TKey &) const = default;
        auto operator<=>(const TKey &) const = default;
    };
    struct TCell {
        TKey Key;
        uint32_t Begin = 0, End = 0;
        bool Used = false;
    };
    static std::size_t Hash(const TKey &k)
    {
        const uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full ^
                           static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    const TCell *Find(const TKey &key) const
    {
        const std::size_t mask = FTable.size() - 1;
        for (std::size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
            const TCell &cell = FTable[slot];
            if (!cell.Used) return nullptr;
            if (cell.Key == key) return &cell;
        }
    }
    // The cell of the point moved by `shift` along every axis. Keys grow with the coordinate,
    // so a vertex accepted by WithinTolerance (apart by at most 1.000001 tolerances per axis)
    // lies between the cells of p shifted by -Reach and +Reach.
    static bool KeyOf(const D3DVECTOR &p, TKey &key, double shift = 0)
    {
        const auto axis = [shift](float c, int64_t &out) {
            if (!std::isfinite(c)) return false;
            // Far coordinates share the outermost cells; the exact test still decides.
            const double k = std::floor((static_cast<double>(c) + shift) / CellWidth);
            out = static_cast<int64_t>(std::max(-1e15, std::min(1e15, k)));
            return true;
        };
        return axis(p.x, key.x) && axis(p.y, key.y) && axis(p.z, key.z);
    }

    static constexpr double Reach = VertexTolerance * 1.00001;
    static constexpr std::size_t SmallCount = 48;
    const Obj *FMeshAt = nullptr;
    std::vector<uint8_t> FIndexed;
    std::vector<std::pair<TKey, int32_t>> FKeyed;  // kept for the next indexing
    std::vector<int32_t> FAll;
    std::vector<int32_t> FSorted;
    std::vector<TCell> FTable;
    std::vector<int32_t> FNowhere;
    // Per vertex, where its coinciding vertices stand in FKnown (a count, then the vertices).
    mutable std::vector<int32_t> FKnownAt;
    mutable std::vector<int32_t> FKnown;
};

// Per vertex, the positions in a face list of the faces holding it (ascending), all in one
// array: each vertex's run list[run[v].first] .. list[run[v].second]. Indexing costs the faces'
// corners, not the mesh's vertex count: only the runs of the last indexing's corners are
// cleared again, and every other vertex keeps an empty run.
struct TFacesOf {
    std::vector<std::pair<int32_t, int32_t>> run;
    std::vector<int32_t> list, touched;
    void Index(const Obj &mesh, std::span<const int32_t> faces)
    {
        const std::size_t n = mesh.vertices.size();
        for (int32_t v : touched) run[static_cast<std::size_t>(v)] = {0, 0};
        touched.clear();
        if (run.size() < n) run.resize(n, {0, 0});
        const auto each = [&](std::size_t k, const auto &use) {
            const ObjFace &face = mesh.faces[static_cast<std::size_t>(faces[k])];
            const int32_t ends[3] = {face.a, face.b, face.c};
            for (int e = 0; e < 3; ++e) {
                const int32_t v = ends[e];
                if (v < 0 || static_cast<std::size_t>(v) >= n) continue;
                // A face listed once per vertex, even where it repeats the vertex.
                if ((e > 0 && ends[0] == v) || (e > 1 && ends[1] == v)) continue;
                use(static_cast<std::size_t>(v));
            }
        };
        // Counts first (in `second`), then each run placed after the one before it.
        for (std::size_t k = 0; k < faces.size(); ++k)
            each(k, [&](std::size_t v) {
                if (run[v].second++ == 0) touched.push_back(static_cast<int32_t>(v));
            });
        int32_t total = 0;
        for (int32_t v : touched) {
            auto &r = run[static_cast<std::size_t>(v)];
            const int32_t count = r.second;
            r = {total, total};
            total += count;
        }
        list.resize(static_cast<std::size_t>(total));
        for (std::size_t k = 0; k < faces.size(); ++k)
            each(k, [&](std::size_t v) { list[static_cast<std::size_t>(run[v].second++)] = static_cast<int32_t>(k); });
    }
    bool Empty(int32_t v) const
    {
        const auto [begin, end] = run[static_cast<std::size_t>(v)];
        return begin == end;
    }
    std::span<const int32_t> Run(int32_t v) const
    {
        const auto [begin, end] = run[static_cast<std::size_t>(v)];
        return {list.data() + begin, static_cast<std::size_t>(end - begin)};
    }
    template <class F> void For(int32_t v, F &&f) const
    {
        const auto [begin, end] = run[static_cast<std::size_t>(v)];
        for (int32_t i = begin; i < end; ++i) f(list[static_cast<std::size_t>(i)]);
    }
};
}
