#include "regimes/MeshReducer.h"

#include "engine/Canvas.h"
#include "engine/MyD3DApp.h"
#include "engine/ReduceSettings.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <unordered_map>

namespace progmesh {

namespace {
template <class T> bool Contains(const std::vector<T> &list, const T &value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Keeps the order of the remaining items. Order matters to the result: Collapse takes the first
// two shared faces it meets, and equal cosines are decided by position in the neighbour list.
template <class T> bool EraseFirst(std::vector<T> &list, const T &value)
{
    const auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

// Removes a neighbour with its length; false when it is not listed.
bool EraseNeighbour(Vertex &from, const Vertex *gone)
{
    const auto found = std::find(from.Neighbours.begin(), from.Neighbours.end(), gone);
    if (found == from.Neighbours.end())
        return false;
    // The length goes first: its position is computed from `found`, which erasing from Neighbours
    // would invalidate.
    from.EdgeLengths.erase(from.EdgeLengths.begin() + (found - from.Neighbours.begin()));
    from.Neighbours.erase(found);
    return true;
}

// Enters one direction. Build and Collapse call it twice per edge; Merge calls it once, because
// the other end already lists the vertex being merged away and has that entry renamed.
void AddNeighbour(Vertex &a, Vertex &b, float length)
{
    a.Neighbours.push_back(&b);
    a.EdgeLengths.push_back(length);
}

float Distance(const Vertex &a, const Vertex &b)
{
    const double dx = double(a.Data.x) - b.Data.x, dy = double(a.Data.y) - b.Data.y, dz = double(a.Data.z) - b.Data.z;
    return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The vertex that stays takes the normal and texture coordinates of the one that goes when that
// one's rank is lower.
void TakeLowerRank(Vertex &keep, const Vertex &gone)
{
    if (gone.Rank >= keep.Rank)
        return;
    // The rank travels with the normal and texture coordinates, so after a chain of collapses the
    // survivor carries the data of the lowest rank met. The position stays its own, and on equal
    // ranks nothing changes.
    keep.Rank = gone.Rank;
    keep.Data.nx = gone.Data.nx;
    keep.Data.ny = gone.Data.ny;
    keep.Data.nz = gone.Data.nz;
    keep.Data.tu = gone.Data.tu;
    keep.Data.tv = gone.Data.tv;
}

// Compares vertex identity, not position: two separate vertices at one point count as different
// corners until Weld redirects them to one.
bool Degenerate(const Face &f)
{
    return f.Corners[0] == f.Corners[1] || f.Corners[1] == f.Corners[2] || f.Corners[2] == f.Corners[0];
}

bool HasCorner(const Face &f, const Vertex *v)
{
    return f.Corners[0] == v || f.Corners[1] == v || f.Corners[2] == v;
}

// Costs are 16-bit; a cost that cannot be measured (a zero length or size) counts as dearest.
int16_t ToCost(double value)
{
    if (std::isnan(value))
        return INT16_MAX;
    // Clamped before the cast, since an infinite or too large double has no int16_t value: 40000
    // becomes 32767. Fractions are cut, so 499.9 gives 499.
    return int16_t(std::clamp(std::trunc(value), double(INT16_MIN), double(INT16_MAX)));
}

}

// The order of the search: cheaper flatness, then edge length, spread, fewer neighbours, and
// the earlier vertex on a tie. (Outside the anonymous namespace: the reducer's members hold it.)
struct TKey {
    int16_t Flatness, EdgeLength, Spread;
    size_t Neighbours;
    // Makes keys of different vertices distinct, so the heap picks the same vertex as the plain
    // scan, which keeps the first of equals.
    int32_t Index;
    auto Tuple() const { return std::tie(Flatness, EdgeLength, Spread, Neighbours, Index); }
    bool operator<(const TKey &other) const { return Tuple() < other.Tuple(); }
};

namespace {

TKey KeyOf(const Vertex &v) { return {v.Flatness, v.EdgeLength, v.Spread, v.Neighbours.size(), v.Index}; }

// The cosine of the angle between the edges to two neighbours, as the plain scan measures it.
inline double PairCosine(const Vertex &v, const Vertex &a, double li, const Vertex &b, double lj)
{
    // Differences are taken in float and divided in double before multiplying. UnitEdge repeats
    // these steps exactly; regrouping them in one place would let the two searches differ in the
    // last bits.
    return ((a.Data.x - v.Data.x) / li) * ((b.Data.x - v.Data.x) / lj) +
           ((a.Data.y - v.Data.y) / li) * ((b.Data.y - v.Data.y) / lj) +
           ((a.Data.z - v.Data.z) / li) * ((b.Data.z - v.Data.z) / lj);
}

}

// An edge from a vertex divided by its length. The cosine of a pair is the dot product of two
// such rows: the same bits as PairCosine, with one division per edge instead of one per pair.
struct TUnit {
    double x, y, z;
};

namespace {

// `l` is the stored length, which after a weld may differ slightly from the real distance, so a
// row can be a little longer or shorter than 1. A zero length gives a row that is not finite,
// which OppositePair refuses.
inline TUnit UnitEdge(const Vertex &v, const Vertex &a, double l)
{
    return {(a.Data.x - v.Data.x) / l, (a.Data.y - v.Data.y) / l, (a.Data.z - v.Data.z) / l};
}

inline double Dot(const TUnit &a, const TUnit &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Above this many neighbours the most opposite pair is looked up in cells instead of measuring
// every pair: a pole of a fine sphere gathers hundreds of neighbours, and a collapse of such a
// hub hands them all to the vertex that stays.
constexpr size_t HubNeighbours = 32;

// Strict, without the index: Cheapest walks the vertices in list order and replaces its choice on
// a strict win, so the earliest of equal vertices stays.
bool Beats(const Vertex &a, const Vertex &b)
{
    return std::tie(a.Flatness, a.EdgeLength, a.Spread) < std::tie(b.Flatness, b.EdgeLength, b.Spread) ||
           (std::tie(a.Flatness, a.EdgeLength, a.Spread) == std::tie(b.Flatness, b.EdgeLength, b.Spread) &&
            a.Neighbours.size() < b.Neighbours.size());
}
}

// Kept between cost updates so that measuring a vertex allocates nothing.
struct Reducer::TScratch {
    // Cells per axis over the cube [-1, 1]^3 that holds the unit edges: fine cells first, coarse
    // ones for hubs whose most opposite pair is further from straight.
    static constexpr int Levels[2] = {32, 8};
    // Row i belongs to Neighbours[i] of the vertex being measured. ComputeCost fills the rows and
    // OppositePair reads them.
    std::vector<TUnit> Units;
    std::vector<int32_t> Head[2]; // first edge of each cell, -1 for none; made at the first hub
    std::vector<int32_t> Next; // the next edge in the same cell
    std::vector<int32_t> Used; // the cells filled, cleared after each look-up
};

// A heap with lazy removal: a changed vertex gets a further entry with a higher stamp, and
// Cheapest throws outdated entries away when they reach the top.
struct Reducer::TQueue {
    struct TEntry {
        TKey Key;
        Vertex *V;
        uint64_t Stamp;
        // Together with std::greater this puts the smallest key on top, where priority_queue would
        // otherwise keep the largest.
        bool operator>(const TEntry &other) const { return other.Key < Key; }
    };
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> Heap;
};

Reducer::Reducer(const CD3DMesh *mesh, const Obj *part) : Reducer(ReduceSettings(), mesh, part) {}

// Spread is the scale of the costs, held to 1..32767 so that it fits their 16 bits. The queue and
// scratch are made in the initialiser list because Build, called from the body, already uses them.
Reducer::Reducer(const TReduceSettings &settings, const CD3DMesh *mesh, const Obj *part)
    : FSpread(int16_t(std::clamp(settings.Spread, 1, int32_t(INT16_MAX)))),
      FSmallSize(float(settings.SmallSize)),
      FSmallVertexCount(settings.SmallVertexCount),
      FDecorFactor(settings.DecorFactor),
      FQueue(std::make_unique<TQueue>()),
      FScratch(std::make_unique<TScratch>())
{
    if (mesh)
        Build(*mesh, part);
}

// Defined here, where TQueue and TScratch are complete types, as their unique_ptr members require.
Reducer::~Reducer() = default;

void Reducer::Clear()
{
    FVertices.clear();
    FFaces.clear();
    FLiveVertices = 0;
    // The entries hold raw vertex pointers, so they must go together with the vertices.
    FQueue->Heap = {};
}

void Reducer::Build(const CD3DMesh &mesh, const Obj *part)
{
    Clear();
    // The source is kept by pointer and must outlive the reduction: Reduce reads its name, centre,
    // size, matrix and materials.
    FSource = &mesh;
    // The extents as the mesh is placed, without its translation.
    D3DMATRIX turn = mesh.Matrix;
    turn._41 = turn._42 = turn._43 = 0;
    D3DVECTOR extent;
    TransformPoint(extent, mesh.Size, turn);
    // A turned or mirrored placement may give negative components: the extents are lengths.
    const float sx = std::fabs(extent.x), sy = std::fabs(extent.y), sz = std::fabs(extent.z);
    // The largest extent is the yardstick for the weld tolerance, the edge length cost and the
    // small object test in Reduce.
    FObjectSize = std::max({sx, sy, sz});
    const float smallest = std::min({sx, sy, sz});
    // The axis of the smallest extent: 600 x 16 x 400 gives y. On a tie x goes before y and y
    // before z, so 16 x 16 x 400 gives x.
    D3DVECTOR thin{0, 1, 0};
    if (sx == smallest)
        thin = {1, 0, 0};
    else if (sy != smallest)
        thin = {0, 0, 1};

    FVertices.reserve(mesh.Vertices.size());
    for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
        // Each vertex has an allocation of its own, so the pointers in faces, neighbour lists and
        // heap entries do not move with the vector.
        auto v = std::make_unique<Vertex>();
        v->Data = mesh.Vertices[i];
        v->Index = int32_t(i);
        const double along = thin.x * v->Data.nx + thin.y * v->Data.ny + thin.z * v->Data.nz;
        // A normal along the thin axis ranks 0 and one across it 255. The opposite normal gives
        // 510, which the mask turns into 254. Vertices facing along the axis thus pass their
        // normal and texture coordinates on to those facing sideways.
        v->Rank = uint8_t(int64_t(std::trunc((1 - along) * 255)) & 0xFF);
        FVertices.push_back(std::move(v));
    }
    FLiveVertices = FVertices.size();

    const size_t triangles = mesh.Indices.size() / 3;
    // Edge flags are taken over when the part has exactly one face per triangle; with another
    // count the faces could not be paired by number, and the flags keep their initial values.
    const bool flagged = part && part->faces.size() == triangles;
    FFaces.reserve(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        auto f = std::make_unique<Face>();
        for (int k = 0; k < 3; ++k) {
            const uint32_t index = mesh.Indices[3 * t + size_t(k)];
            // Checked before the look-up, which would otherwise read past the vertex list.
            if (index >= FVertices.size())
                throw NkDamagedData(TranslateText(QStringLiteral("Неверный индекс вершины")));
            f->Corners[k] = FVertices[index].get();
        }
        if (flagged) {
            // The engine lists a part face's corners the other way round (c, b, a).
            const ObjFace &record = part->faces[t];
            // Flag k belongs to the edge from corner k to corner k + 1. With corners c, b, a that
            // makes edge 0 run c-b, edge 1 b-a and edge 2 a-c.
            f->EdgeFlags[0] = record.visibleBC;
            f->EdgeFlags[1] = record.visibleAB;
            f->EdgeFlags[2] = record.visibleCA;
        }
        FFaces.push_back(std::move(f));
    }

    // Each list at its final size at once: a vertex has as many faces as neighbours, two more at
    // a border.
    std::vector<uint32_t> uses(FVertices.size(), 0);
    for (const auto &f : FFaces)
        for (const Vertex *c : f->Corners)
            ++uses[size_t(c->Index)];
    for (size_t i = 0; i < FVertices.size(); ++i) {
        FVertices[i]->VertexFaces.reserve(uses[i]);
        FVertices[i]->Neighbours.reserve(uses[i] + 2);
        FVertices[i]->EdgeLengths.reserve(uses[i] + 2);
    }
    for (const auto &f : FFaces) {
        for (Vertex *c : f->Corners)
            c->VertexFaces.push_back(f.get());
        // An edge shared by two triangles is met twice but entered once. Looking at one end is
        // enough, because both directions are added together.
        for (int k = 0; k < 3; ++k) {
            Vertex *p = f->Corners[k], *q = f->Corners[(k + 1) % 3];
            // A vertex is never its own neighbour (degenerate faces go with the weld).
            if (p == q || Contains(p->Neighbours, q))
                continue;
            const float length = Distance(*p, *q);
            AddNeighbour(*p, *q, length);
            AddNeighbour(*q, *p, length);
        }
    }

    // Must follow the linking above and precede the costs: coincident neighbours would give edges
    // of zero length, whose cosines cannot be measured. An object 2000 long welds points less than
    // 0.2 apart on each axis.
    Weld(FObjectSize * 0.0001f);
    // Room for the first entries and a few updates each.
    std::vector<TQueue::TEntry> entries;
    entries.reserve(4 * FLiveVertices);
    FQueue->Heap = decltype(FQueue->Heap)(std::greater<>(), std::move(entries));
    for (const auto &v : FVertices)
        if (v->Live) {
            ComputeCost(v.get());
            Queue(v.get());
        }
}

// Merges every live vertex into the earliest live one closer than the tolerance on all three axes.
// The survivor does not move, so the grid stays valid during merging and both branches join the
// same pairs.
void Reducer::Weld(float tolerance)
{
    const auto close = [tolerance](const Vertex &p, const Vertex &q) {
        return std::fabs(p.Data.x - q.Data.x) < tolerance && std::fabs(p.Data.y - q.Data.y) < tolerance &&
               std::fabs(p.Data.z - q.Data.z) < tolerance;
    };
    // A zero or NaN tolerance also comes here: it cannot divide the space into cells, and the
    // strict comparison then finds no pair.
    if (PlainSearch || !(tolerance > 0)) {
        for (size_t i = 0; i < FVertices.size(); ++i) {
            if (!FVertices[i]->Live)
                continue;
            for (size_t j = i + 1; j < FVertices.size(); ++j)
                if (FVertices[j]->Live && close(*FVertices[i], *FVertices[j]))
                    Merge(FVertices[i].get(), FVertices[j].get());
        }
    } else {
        // Cells as large as the tolerance: a close pair lies in neighbouring cells.
        struct TCell {
            int64_t x, y, z;
            bool operator==(const TCell &) const = default;
        };
        // Different cells may share a hash value; the map still tells them apart by operator==.
        struct THash {
            size_t operator()(const TCell &c) const
            {
                return size_t(c.x * 73856093) ^ size_t(c.y * 19349663) ^ size_t(c.z * 83492791);
            }
        };
        const auto cellOf = [tolerance](const Vertex &v) {
            const auto cell = [tolerance](float c) {
                // The limits leave room for the conversion to int64_t and for the step of one cell
                // either way. With tolerance 0.2, 0.39 falls in cell 1 and 0.41 in cell 2, so both
                // sides of a border must be searched.
                return int64_t(std::clamp(std::floor(double(c) / tolerance), -4e18, 4e18));
            };
            return TCell{cell(v.Data.x), cell(v.Data.y), cell(v.Data.z)};
        };
        std::unordered_map<TCell, std::vector<uint32_t>, THash> grid;
        grid.reserve(FVertices.size());
        for (size_t i = 0; i < FVertices.size(); ++i)
            grid[cellOf(*FVertices[i])].push_back(uint32_t(i));
        std::vector<uint32_t> found;
        for (size_t i = 0; i < FVertices.size(); ++i) {
            Vertex *p = FVertices[i].get();
            if (!p->Live)
                continue;
            found.clear();
            const TCell c = cellOf(*p);
            for (int64_t dx = -1; dx <= 1; ++dx)
                for (int64_t dy = -1; dy <= 1; ++dy)
                    for (int64_t dz = -1; dz <= 1; ++dz) {
                        const auto cell = grid.find({c.x + dx, c.y + dy, c.z + dz});
                        if (cell == grid.end())
                            continue;
                        for (uint32_t j : cell->second)
                            if (j > i && FVertices[j]->Live && close(*p, *FVertices[j]))
                                found.push_back(j);
                    }
            // Merged in list order, as a scan would.
            std::sort(found.begin(), found.end());
            // The list stays valid while it is worked off: each vertex lies in one cell, so none
            // is listed twice, and p keeps its position.
            for (uint32_t j : found)
                Merge(p, FVertices[j].get());
        }
    }
    // Merge takes a collapsed face out of p's list but leaves it with the third corner. This sweep
    // removes it there and also drops faces that repeated a corner in the source.
    for (const auto &f : FFaces)
        if (f->Live && Degenerate(*f)) {
            for (Vertex *c : f->Corners)
                EraseFirst(c->VertexFaces, f.get());
            f->Live = false;
        }
}

// Folds q into p: neighbours first, then faces, then the references other vertices hold to q. The
// faces of p are gathered before their corners are redirected, so the redirecting loop reaches
// each face of q.
void Reducer::Merge(Vertex *p, Vertex *q)
{
    for (size_t k = 0; k < q->Neighbours.size(); ++k) {
        Vertex *n = q->Neighbours[k];
        // The length is taken over from q without measuring again; the two points differ by less
        // than the tolerance.
        if (n != p && !Contains(p->Neighbours, n))
            AddNeighbour(*p, *n, q->EdgeLengths[k]);
    }
    for (Face *f : q->VertexFaces)
        if (!Contains(p->VertexFaces, f))
            p->VertexFaces.push_back(f);
    // `k` advances when the face stays; after an erase the next face has moved into the same
    // place.
    for (size_t k = 0; k < p->VertexFaces.size();) {
        Face *f = p->VertexFaces[k];
        bool changed = false;
        for (Vertex *&c : f->Corners)
            if (c == q) {
                c = p;
                changed = true;
                break;
            }
        if (changed && Degenerate(*f))
            p->VertexFaces.erase(p->VertexFaces.begin() + ptrdiff_t(k));
        else
            ++k;
    }
    EraseNeighbour(*p, q);
    // Neighbours that listed q now list p instead. A list {q, r} becomes {p, r}, renamed in place
    // so the length beside it still fits; {p, q} loses q, since p may not appear twice.
    for (Vertex *t : p->Neighbours) {
        const auto found = std::find(t->Neighbours.begin(), t->Neighbours.end(), q);
        if (found == t->Neighbours.end())
            continue;
        if (Contains(t->Neighbours, p))
            EraseNeighbour(*t, q);
        else
            *found = p;
    }
    TakeLowerRank(*p, *q);
    q->Live = false;
    --FLiveVertices;
}

// Finds the pair of edges with the smallest cosine through cells. False means the cells could not
// prove the answer; the outputs may then hold an unproven pair, and ComputeCost measures all pairs
// instead.
bool Reducer::OppositePair(size_t count, double &smallest, size_t &bi, size_t &bj)
{
    TScratch &s = *FScratch;
    const std::vector<TUnit> &u = s.Units;
    double largest = 0; // the largest squared length of an edge row
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(u[i].x) || !std::isfinite(u[i].y) || !std::isfinite(u[i].z))
            return false;
        largest = std::max(largest, Dot(u[i], u[i]));
    }
    if (largest > 4)
        return false;
    // Fine cells hold fewer rows but prove just nearly straight pairs; the coarse ones get a
    // second try.
    for (size_t level = 0; level < std::size(TScratch::Levels); ++level)
        if (OppositePairInCells(level, largest, count, smallest, bi, bj))
            return true;
    return false;
}

bool Reducer::OppositePairInCells(size_t level, double largest, size_t count, double &smallest, size_t &bi, size_t &bj)
{
    TScratch &s = *FScratch;
    const std::vector<TUnit> &u = s.Units;
    const int cells = TScratch::Levels[level];
    const double width = 2.0 / cells;
    const auto cell = [cells, width](double c) {
        // The clamp brings the upper end inside: with 32 cells of width 0.0625, a coordinate of 1
        // gives 32 and lands in cell 31.
        return int(std::clamp(std::floor((c + 1) / width), 0.0, double(cells - 1)));
    };
    std::vector<int32_t> &head = s.Head[level];
    if (head.empty())
        head.assign(size_t(cells) * size_t(cells) * size_t(cells), -1);
    s.Next.resize(count);
    s.Used.clear();
    // Each cell is a linked list through Next with the newest row in front, so rows come out in
    // falling order. A cell is noted in Used when its first row arrives.
    for (size_t i = 0; i < count; ++i) {
        const int c = (cell(u[i].x) * cells + cell(u[i].y)) * cells + cell(u[i].z);
        if (head[size_t(c)] < 0)
            s.Used.push_back(c);
        s.Next[i] = head[size_t(c)];
        head[size_t(c)] = int32_t(i);
    }
    // Each row meets the later rows that lie in the cells around its opposite; on equal cosines
    // the first pair wins, as in a scan of every pair.
    smallest = 2;
    bi = bj = 0;
    for (size_t i = 0; i < count; ++i) {
        // For the edge (1, 0, 0) and 32 cells the opposite lies in cell (0, 16, 16). The search
        // covers x 0..1 and y and z 15..17, which is 18 cells.
        const int cx = cell(-u[i].x), cy = cell(-u[i].y), cz = cell(-u[i].z);
        for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, cells - 1); ++x)
            for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, cells - 1); ++y)
                for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, cells - 1); ++z)
                    for (int32_t j = head[size_t((x * cells + y) * cells + z)]; j >= 0; j = s.Next[size_t(j)]) {
                        if (size_t(j) <= i)
                            continue;
                        const double c = Dot(u[i], u[size_t(j)]);
                        // Within a cell later rows come first, so an equal cosine with a smaller j
                        // must still replace the choice to match the order of the full scan.
                        if (c < smallest || (c == smallest && i == bi && size_t(j) < bj)) {
                            smallest = c;
                            bi = i;
                            bj = size_t(j);
                        }
                    }
    }
    // Empties the cells that were filled, so the next look-up finds a clean table without
    // resetting all 32768 fine ones.
    for (int32_t c : s.Used)
        head[size_t(c)] = -1;
    // |a + b|^2 = |a|^2 + |b|^2 + 2 a.b: a pair at least as opposite as the one found lies within
    // `reach` of each other's opposite, so inside the searched cells while reach stays below a
    // cell's side (with room for rounding).
    const double reach = 2 * smallest + 2 * largest + 1e-9;
    // `reach` is a squared distance, hence the squared side. For unit edges a cosine of -0.999
    // gives 0.002, under the fine limit of about 0.0038. At -0.98 it is 0.04, which needs the
    // coarse limit of about 0.061; at -0.9 it is 0.2 and neither level suffices.
    const double side = 0.99 * width;
    return smallest < 2 && reach <= side * side;
}

// Sets the three costs and the collapse target from the vertex's own neighbours and stored
// lengths. It must run again whenever that list changes, or Target may point at a removed vertex.
void Reducer::ComputeCost(Vertex *v)
{
    const double n = double(FSpread);
    const size_t count = v->Neighbours.size();
    // 2 is above any cosine and stands for "no pair found". Comparisons with NaN fail, so edges
    // that cannot be measured do not become the best pair.
    double sum = 0, smallest = 2;
    size_t bi = 0, bj = 0;
    if (PlainSearch) {
        for (size_t i = 0; count >= 2 && i < count; ++i)
            for (size_t j = i + 1; j < count; ++j) {
                const double c = PairCosine(*v, *v->Neighbours[i], v->EdgeLengths[i], *v->Neighbours[j], v->EdgeLengths[j]);
                sum += c;
                if (c < smallest) {
                    smallest = c;
                    bi = i;
                    bj = j;
                }
            }
    } else {
        std::vector<TUnit> &u = FScratch->Units;
        u.resize(count);
        for (size_t i = 0; i < count; ++i)
            u[i] = UnitEdge(*v, *v->Neighbours[i], v->EdgeLengths[i]);
        const bool hub = count > HubNeighbours;
        if (hub) {
            // The sum of all pairs' cosines from the sum of the rows: |S|^2 = sum of squares plus
            // twice the pair sum.
            double sx = 0, sy = 0, sz = 0, squares = 0;
            for (const TUnit &e : u) {
                sx += e.x;
                sy += e.y;
                sz += e.z;
                squares += Dot(e, e);
            }
            // Two opposite unit edges sum to zero with squares of 2, giving (0 - 2) / 2 = -1, the
            // cosine of their one pair.
            sum = (sx * sx + sy * sy + sz * sz - squares) / 2;
        }
        if (!hub || !OppositePair(count, smallest, bi, bj)) {
            // A failed look-up may have left a pair behind, so the full scan starts afresh. The
            // sum of a hub is already known and is not added up again.
            smallest = 2;
            bi = bj = 0;
            for (size_t i = 0; count >= 2 && i < count; ++i)
                for (size_t j = i + 1; j < count; ++j) {
                    const double c = Dot(u[i], u[j]);
                    if (!hub)
                        sum += c;
                    if (c < smallest) {
                        smallest = c;
                        bi = i;
                        bj = j;
                    }
                }
        }
    }
    // Fewer than two neighbours, or no cosine that can be measured. With a Spread of 1000 the
    // flatness becomes 1500, above the 1000 of the sharpest measured pair, so such a vertex comes
    // last; without a target it cannot be collapsed.
    if (!(smallest < 2)) {
        v->Flatness = ToCost(1.5 * n);
        v->EdgeLength = v->Spread = 0;
        v->Target = nullptr;
        return;
    }
    const float li = v->EdgeLengths[bi], lj = v->EdgeLengths[bj];
    // The nearer end of the straightest pair, so the vertex slides along that line by the shorter
    // way. Equal lengths choose the earlier neighbour.
    v->Target = lj < li ? v->Neighbours[bj] : v->Neighbours[bi];
    // With a Spread of 1000 a straight line (cosine -1) costs 0, a right angle 500 and a fold back
    // onto itself 1000.
    v->Flatness = ToCost((smallest + 1) * 0.5 * n);
    // Edges of 30 and 50 on an object 2000 long cost 40 at a Spread of 1000.
    v->EdgeLength = ToCost((double(li) + lj) / FObjectSize * n);
    // Based on the mean cosine over all pairs. Four edges in a flat cross make six pairs summing
    // to -2, so the mean is -1/3 and the cost 666 at a Spread of 1000.
    v->Spread = ToCost((1 - sum / (double(count) * double(count - 1) / 2)) * 0.5 * n);
}

void Reducer::Queue(Vertex *v)
{
    if (PlainSearch || !v->Live)
        return;
    // An entry whose key did not change still stands where it is.
    if (v->Queued && v->QueuedFlatness == v->Flatness && v->QueuedEdgeLength == v->EdgeLength &&
        v->QueuedSpread == v->Spread && v->QueuedNeighbours == v->Neighbours.size())
        return;
    // Raising the stamp outdates every earlier entry of this vertex. A changed target alone needs
    // no new entry, because Collapse reads it from the vertex.
    ++v->Stamp;
    v->Queued = true;
    v->QueuedFlatness = v->Flatness;
    v->QueuedEdgeLength = v->EdgeLength;
    v->QueuedSpread = v->Spread;
    v->QueuedNeighbours = v->Neighbours.size();
    FQueue->Heap.push({KeyOf(*v), v, v->Stamp});
}

Vertex *Reducer::Cheapest()
{
    if (PlainSearch) {
        Vertex *best = nullptr;
        for (const auto &v : FVertices)
            if (v->Live && (!best || Beats(*v, *best)))
                best = v.get();
        return best;
    }
    auto &heap = FQueue->Heap;
    while (!heap.empty()) {
        const auto top = heap.top();
        // The entry is left on the heap. Once Reduce collapses the vertex, the Live test discards
        // it on the next call.
        if (top.V->Live && top.Stamp == top.V->Stamp)
            return top.V;
        heap.pop();
    }
    return nullptr;
}

// `skip` names a vertex whose face list the caller is walking; erasing from that list would upset
// the loop. With nullptr the face leaves the lists of all its corners.
void Reducer::DeleteFace(Face *f, const Vertex *skip)
{
    for (Vertex *c : f->Corners)
        if (c != skip)
            EraseFirst(c->VertexFaces, f);
    f->Live = false;
}

// Moves everything attached to v over to its target, which must not be null. No position changes,
// so besides v's former neighbours no vertex needs a new cost.
void Reducer::Collapse(Vertex *v)
{
    Vertex *w = v->Target;
    TakeLowerRank(*w, *v);
    std::vector<Face *> edgeFaces;
    // The faces on the edge v-w vanish with it. If more than two share that edge, the others
    // become degenerate when v is replaced below and are deleted there.
    for (Face *f : v->VertexFaces)
        if (edgeFaces.size() < 2 && HasCorner(*f, w))
            edgeFaces.push_back(f);
    const Vertices neighbours = v->Neighbours;
    // If v had neighbours w, a and b, and a already touches w, just b gains an edge to w, measured
    // from w's position. The vanishing faces leave the neighbours' lists in the same pass.
    for (Vertex *x : neighbours) {
        EraseNeighbour(*x, v);
        if (x != w && !Contains(x->Neighbours, w)) {
            const float length = Distance(*w, *x);
            AddNeighbour(*x, *w, length);
            AddNeighbour(*w, *x, length);
        }
        for (Face *f : edgeFaces)
            EraseFirst(x->VertexFaces, f);
    }
    for (Face *f : v->VertexFaces) {
        if (Contains(edgeFaces, f))
            continue;
        for (Vertex *&c : f->Corners)
            if (c == v)
                c = w;
        if (Degenerate(*f))
            DeleteFace(f, v);
        else
            w->VertexFaces.push_back(f);
    }
    for (Face *f : edgeFaces)
        DeleteFace(f, v);
    v->Live = false;
    --FLiveVertices;
    std::vector<Vertex *> touched;
    for (Vertex *x : neighbours) {
        if (!x->Live)
            continue;
        // With a single neighbour left no pair of edges exists to measure, so the vertex is
        // removed outright.
        if (x->Neighbours.size() > 1) {
            ComputeCost(x);
            touched.push_back(x);
        } else {
            Drop(x, touched);
        }
    }
    // Queued after the whole pass, because Drop may change costs that were computed earlier in it.
    // Queue skips vertices that have died meanwhile.
    for (Vertex *t : touched)
        Queue(t);
}

void Reducer::Drop(Vertex *x, std::vector<Vertex *> &touched)
{
    // A copy, since DeleteFace erases from x's own list during the loop.
    const Faces faces = x->VertexFaces;
    for (Face *f : faces)
        DeleteFace(f, nullptr);
    const Vertices neighbours = x->Neighbours;
    for (Vertex *y : neighbours) {
        EraseNeighbour(*y, x);
        ComputeCost(y);
        touched.push_back(y);
    }
    x->Neighbours.clear();
    x->EdgeLengths.clear();
    x->Live = false;
    // One collapse can therefore remove several vertices, and Reduce may end below its target.
    --FLiveVertices;
}

// Returns a new mesh, or nullptr when nothing was built or the target is not below the source's
// vertex count. The collapses change the reducer's own state, so a later call goes on from there.
std::unique_ptr<CD3DMesh> Reducer::Reduce(uint32_t target)
{
    if (!FSource)
        return nullptr;
    // A small object takes the configured vertex count in place of the requested one.
    if (FObjectSize <= FSmallSize)
        target = uint32_t(std::max(0, FSmallVertexCount));
    if (target >= FSource->VertexCount())
        return nullptr;
    const int32_t limit = int32_t(std::trunc(double(FSpread) * FDecorFactor));
    while (FLiveVertices > target) {
        // Target 0 means "as far as the shape allows": flatness leads the key, so once the
        // cheapest vertex reaches the limit the others are no flatter. With Spread 1000 and a
        // factor of 0.1 the limit is 100. A positive target ignores the limit.
        Vertex *v = Cheapest();
        if (!v || (target == 0 && v->Flatness >= limit))
            break;
        if (!v->Target)
            throw NkError(TranslateText(QStringLiteral("Упрощение объекта невозможно")));
        Collapse(v);
    }

    auto mesh = std::make_unique<CD3DMesh>(FSource->Name);
    std::vector<D3DVERTEX> vertices;
    vertices.reserve(FLiveVertices);
    for (const auto &v : FVertices)
        if (v->Live) {
            // Survivors 0, 2 and 5 become 0, 1 and 2. This must precede the index list below, and
            // EdgeIndices relies on the same numbers.
            v->Index = int32_t(vertices.size());
            vertices.push_back(v->Data);
        }
    std::vector<uint32_t> indices;
    for (const auto &f : FFaces)
        if (f->Live)
            for (const Vertex *c : f->Corners)
                indices.push_back(uint32_t(c->Index));
    mesh->SetGeometry(std::move(vertices), std::move(indices));
    // Placement and extents come from the source, not from the remaining points, even if outer
    // vertices have gone.
    mesh->Centre = FSource->Centre;
    mesh->Size = FSource->Size;
    mesh->Matrix = FSource->Matrix;
    if (!FSource->Materials.empty())
        mesh->Materials.assign(1, FSource->Materials.front());
    else
        mesh->Materials.resize(1);
    mesh->MaterialCount = 1;
    mesh->SetMaterialFaces(0, nullptr);
    mesh->Materials[0].SavedIndices.reset();
    mesh->Materials[0].SavedIndexCount = 0;
    return mesh;
}

namespace {
// The pointers are borrowed from the reducer and end with its next Clear.
template <class T> std::vector<const T *> LiveOf(const std::vector<std::unique_ptr<T>> &all)
{
    std::vector<const T *> out;
    for (const auto &item : all)
        if (item->Live)
            out.push_back(item.get());
    return out;
}
}

std::vector<const Vertex *> Reducer::LiveVertices() const { return LiveOf(FVertices); }

std::vector<const Face *> Reducer::LiveFaces() const { return LiveOf(FFaces); }

std::vector<uint32_t> Reducer::EdgeIndices() const
{
    std::vector<uint32_t> out;
    for (const auto &f : FFaces) {
        if (!f->Live)
            continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = uint32_t(f->Corners[k]->Index), b = uint32_t(f->Corners[(k + 1) % 3]->Index);
            // The face that walks an edge from the lower to the higher index enters it, under its
            // own flag. A shared edge 3-7, walked 7-3 by the other face, is thus not drawn twice.
            if (f->EdgeFlags[k] && a < b) {
                out.push_back(a);
                out.push_back(b);
            }
        }
    }
    return out;
}

// Call it after Reduce on the same reducer, so that the edge indices count the vertices of
// `reduced`. A record without edges stays as it is.
void BuildReducedEdges(_COMPLEXMESH &record, const Reducer &reducer, CDirect3DCanvas &canvas, CD3DMesh &reduced)
{
    if (!record.Edges)
        return;
    auto drawing = std::make_unique<_SIMPLEMESH>();
    const _SIMPLEMESH &old = *record.Edges;
    drawing->Colour = old.Colour;
    drawing->Separate = old.Separate;
    drawing->NoDepth = old.NoDepth;
    drawing->ConstantSize = old.ConstantSize;
    drawing->View = old.View;
    drawing->Offset = old.Offset;
    // Held by pointer, so the reduced mesh must outlive this edge drawing.
    drawing->Mesh = &reduced;
    drawing->Indices = reducer.EdgeIndices();
    record.Edges = canvas.ReplaceMeshEdges(record.Edges, std::move(drawing));
}

}
