// The eight-wide search tree of a top-level container, its building: binned surface-area
// splits over its triangles' boxes, subtrees built side by side, the pieces joined into one tree.
#include "RtSearchTreeShared.h"

#include "RtMaterial.h"
#include "RtTaskPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace rt_search_tree {

bool IsIdentity(const Transform3x4 &t)
{
    const Transform3x4 identity;
    for (int r = 0; r < 4; ++r)
        if (t.row[r].x != identity.row[r].x || t.row[r].y != identity.row[r].y || t.row[r].z != identity.row[r].z)
            return false;
    return true;
}

// The meshes below in walk order; false when something below is neither an untransformed mesh
// nor a container (the tree's boxes are world boxes).
bool CollectMeshes(const CMyRectangle &c, std::vector<PolyMesh *> &out)
{
    for (const auto &child : c.children) {
        if (child->kind == KindContainer) {
            if (!CollectMeshes(static_cast<const CMyRectangle &>(*child), out))
                return false;
        } else if (child->kind == KindPolyMesh) {
            auto &mesh = static_cast<PolyMesh &>(*child);
            if (!IsIdentity(mesh.toObject) || !IsIdentity(mesh.toWorld))
                return false;
            out.push_back(&mesh);
        } else {
            return false;
        }
    }
    return true;
}

// Triangles beyond this many are walked mesh by mesh (an item's index is a float).
constexpr size_t MaxTriangles = size_t(1) << 24;

// Boxes in the builder as four-float rows (x, y, z and a spare lane).
struct TBox {
    __m128 min = _mm_set1_ps(3.4028235e38f), max = _mm_set1_ps(-3.4028235e38f);
    void Grow(__m128 lo, __m128 hi)
    {
        min = _mm_min_ps(min, lo);
        max = _mm_max_ps(max, hi);
    }
    void Grow(const TBox &b) { Grow(b.min, b.max); }
    Vector3 Min() const { return Lanes(min); }
    Vector3 Max() const { return Lanes(max); }
    static Vector3 Lanes(__m128 v)
    {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return {f[0], f[1], f[2]};
    }
    // Half the surface (x y + y z + z x), 0 for a box with a side below zero (an empty one).
    float Area() const
    {
        const __m128 d = _mm_sub_ps(max, min);
        if ((_mm_movemask_ps(_mm_cmpge_ps(d, _mm_setzero_ps())) & 7) != 7)
            return 0;
        const __m128 next = _mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 0, 2, 1));  // y z x
        const __m128 products = _mm_mul_ps(d, next);                       // xy yz zx
        return _mm_cvtss_f32(products) + _mm_cvtss_f32(_mm_shuffle_ps(products, products, 1)) +
               _mm_cvtss_f32(_mm_shuffle_ps(products, products, 2));
    }
};

float Axis(Vector3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// A box grown by a share of its coordinates' size, so that the rounding of a ray's box distance
// never refuses a mesh whose own test would hit (a hit on a box face is common: cabinet sides).
void Pad(Vector3 &min, Vector3 &max)
{
    const auto pad = [](float &lo, float &hi) {
        const float e = 1e-5f * (std::fabs(lo) + std::fabs(hi)) + 1e-6f;
        lo -= e;
        hi += e;
    };
    pad(min.x, max.x);
    pad(min.y, max.y);
    pad(min.z, max.z);
}

// One triangle of the meshes: its cached record, its mesh and its packet lane's flags (both
// sides hit, the mesh fills its record).
struct TSource {
    const MeshTriangle *triangle;
    uint32_t mesh;
    uint32_t flags;
};

// The triangle's box (its centre the middle of it) beside its index into the sources and its bin
// at the split being chosen, so that a node's pass reads its items in order.
struct TItem {
    __m128 lo, hi;
    // The index rides in the spare lane as a float (exact below 2^24).
    uint32_t Index() const { return uint32_t(_mm_cvtss_f32(_mm_shuffle_ps(lo, lo, 3))); }
    __m128 Centre() const { return _mm_mul_ps(_mm_add_ps(lo, hi), _mm_set1_ps(0.5f)); }
};

// A run of items with the box around them and around their centres.
struct TRange {
    int first = 0, count = 0;
    TBox bounds, centres;
    bool leaf = false;  // nothing divides it
};

// A piece of the tree built on one thread, its indices its own until the pieces are joined;
// a child built on a thread of its own waits in subtrees with the slot it fills.
struct TPart {
    std::vector<TTree::TNode> nodes;
    // The leaves' items, their packets filled once the tree's arrays are made.
    struct TLeaf {
        int first, count;
    };
    std::vector<TLeaf> leaves;
    uint32_t packets = 0;
    struct TSubtree {
        uint32_t node = 0;
        int slot = 0;
        std::unique_ptr<TPart> part;
    };
    std::vector<TSubtree> subtrees;
    uint32_t root = 0;
    int depth = 0;
    // Offsets in the joined tree.
    uint32_t nodeOffset = 0, packetOffset = 0;
};

// The builder's working arrays, unset until written.
template <class T> using TScratch = std::vector<T, TTree::TLargePageAllocator<T>>;

struct TBuilder {
    const TSource *sources;
    const std::vector<PolyMesh *> &walk;  // the meshes, by a source's mesh
    TItem *items;  // partitioned in place: a leaf's triangles are its items' range
    TItem *spare;  // as many items, where large ranges are partitioned
    TTaskPool &pool;

    static constexpr int Bins = 16;
    static constexpr int LeafSize = 4;
    // Children at least this large are built on a thread of their own, down to this depth.
    static constexpr int ThreadedSide = 2000;
    static constexpr int ThreadedLevels = 6;

    static TRange Measure(const TItem *items, int first, int count)
    {
        TRange r;
        r.first = first;
        r.count = count;
        for (int k = first; k < first + count; ++k) {
            const TItem &i = items[size_t(k)];
            r.bounds.Grow(i.lo, i.hi);
            const __m128 c = i.Centre();
            r.centres.Grow(c, c);
        }
        return r;
    }

    // The items' boxes in bins on each axis, and how many fell in each; only the bins in use are
    // set (Reset), so that a small range's split does not clear the others.
    struct TBins {
        union {
            std::array<std::array<TBox, Bins>, 3> box;
        };
        std::array<std::array<int, Bins>, 3> count;
        TBins() {}
        void Reset(int used)
        {
            for (size_t a = 0; a < 3; ++a)
                for (size_t b = 0; b < size_t(used); ++b) {
                    box[a][b] = TBox{};
                    count[a][b] = 0;
                }
        }
        void Add(const TBins &o, int used)
        {
            for (size_t a = 0; a < 3; ++a)
                for (size_t b = 0; b < size_t(used); ++b) {
                    box[a][b].Grow(o.box[a][b]);
                    count[a][b] += o.count[a][b];
                }
        }
    };
    // Which bin a centre falls in on each axis (a NaN centre in bin 0, an axis without extent
    // keeps them all in bin 0).
    struct TBinning {
        __m128 origin, scale;
        int used;
        __m128i Of(__m128 c) const
        {
            return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(c, origin), scale), _mm_setzero_ps()),
                                               _mm_set1_ps(float(used - 1))));
        }
        int On(__m128 c, int axis) const
        {
            alignas(16) int32_t b[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(b), Of(c));
            return b[axis];
        }
    };
    static constexpr int ThreadedBinning = 65536, Pieces = 8;
    // Where piece k of a range binned in pieces begins, from the range's first item.
    static int PieceFrom(const TRange &r, int k) { return r.count * k / Pieces; }
    // The cost of a node's boxes beside one packet's four triangles, and the largest leaf that
    // cost may leave uncut. A ray that leaves the cache waits about as long for a packet's lines
    // as for a node's, so a node costs what a packet does and leaves stay small.
    static constexpr float NodeCost = 1;
    static constexpr int LargestLeaf = 8;
    static float Packets(int triangles) { return float((triangles + 3) / 4); }

    // Items first + from .. first + to into the bins; answers whether a centre is NaN.
    bool Count(int first, int from, int to, const TBinning &binning, TBins &out) const
    {
        __m128 unordered = _mm_setzero_ps();
        for (int k = from; k < to; ++k) {
            const TItem &i = items[size_t(first + k)];
            const __m128 c = i.Centre();
            unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(c, c));
            alignas(16) int32_t b[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(b), binning.Of(c));
            for (size_t a = 0; a < 3; ++a) {
                out.box[a][size_t(b[a])].Grow(i.lo, i.hi);
                ++out.count[a][size_t(b[a])];
            }
        }
        return (_mm_movemask_ps(unordered) & 7) != 0;
    }

    // The sides' centre boxes as the union of the bins' boxes of centres on the axis, made piece
    // by piece in the items' order (before they move) as the boxes of the items are: where a
    // centre is NaN, what a minimum or maximum gives depends on that order.
    void CentresInBins(const TRange &r, int axis, int split, const TBinning &binning, bool inPieces, TBox &left,
                       TBox &right) const
    {
        std::array<TBox, Bins> all;
        for (int k = 0; k < (inPieces ? Pieces : 1); ++k) {
            std::array<TBox, Bins> piece;
            std::array<TBox, Bins> &to = inPieces ? piece : all;
            const int from = inPieces ? PieceFrom(r, k) : 0, end = inPieces ? PieceFrom(r, k + 1) : r.count;
            for (int i = from; i < end; ++i) {
                const __m128 c = items[size_t(r.first + i)].Centre();
                to[size_t(binning.On(c, axis))].Grow(c, c);
            }
            if (inPieces)
                for (size_t b = 0; b < size_t(binning.used); ++b)
                    all[b].Grow(piece[b]);
        }
        for (int b = 0; b < binning.used; ++b)
            (b < split ? left : right).Grow(all[size_t(b)]);
    }

    // The items of r below the cut to the front, in place, the boxes of the two sides' centres
    // grown; answers where the others begin.
    int Partition(const TRange &r, int axis, int split, const TBinning &binning, TBox &leftCentres, TBox &rightCentres)
    {
        int below = r.first, above = r.first + r.count - 1;
        for (;;) {
            for (; below <= above; ++below) {
                const __m128 c = items[size_t(below)].Centre();
                if (binning.On(c, axis) >= split)
                    break;
                leftCentres.Grow(c, c);
            }
            for (; below <= above; --above) {
                const __m128 c = items[size_t(above)].Centre();
                if (binning.On(c, axis) < split)
                    break;
                rightCentres.Grow(c, c);
            }
            if (below >= above)
                break;
            std::swap(items[size_t(below)], items[size_t(above)]);
        }
        return below;
    }

    // The same for a range binned in pieces: each piece copies its items to their places in the
    // spare array (those below the cut after the earlier pieces' below, the others likewise),
    // then the range is copied back; the order within each side is the pieces' order.
    int PartitionInPieces(const TRange &r, int axis, int split, const std::array<TBins, Pieces> &pieces,
                          const TBinning &binning, TBox &leftCentres, TBox &rightCentres)
    {
        std::array<int, Pieces + 1> belowAt{}, aboveAt{};
        int belowAll = 0;
        for (size_t k = 0; k < size_t(Pieces); ++k)
            for (int b = 0; b < split; ++b)
                belowAll += pieces[k].count[size_t(axis)][size_t(b)];
        belowAt[0] = r.first;
        aboveAt[0] = r.first + belowAll;
        for (size_t k = 0; k < size_t(Pieces); ++k) {
            int below = 0;
            for (int b = 0; b < split; ++b)
                below += pieces[k].count[size_t(axis)][size_t(b)];
            const int count = PieceFrom(r, int(k) + 1) - PieceFrom(r, int(k));
            belowAt[k + 1] = belowAt[k] + below;
            aboveAt[k + 1] = aboveAt[k] + count - below;
        }
        std::array<TBox, Pieces> lefts, rights;
        pool.Each(Pieces, [&](size_t k) {
            int toBelow = belowAt[k], toAbove = aboveAt[k];
            for (int i = r.first + PieceFrom(r, int(k)), end = r.first + PieceFrom(r, int(k) + 1); i < end; ++i) {
                const __m128 c = items[size_t(i)].Centre();
                const bool isBelow = binning.On(c, axis) < split;
                (isBelow ? lefts : rights)[k].Grow(c, c);
                spare[size_t(isBelow ? toBelow++ : toAbove++)] = items[size_t(i)];
            }
        });
        for (size_t k = 0; k < size_t(Pieces); ++k) {
            leftCentres.Grow(lefts[k]);
            rightCentres.Grow(rights[k]);
        }
        pool.Each(Pieces, [&](size_t k) {
            const size_t from = size_t(r.first + PieceFrom(r, int(k))), to = size_t(r.first + PieceFrom(r, int(k) + 1));
            std::copy(spare + from, spare + to, items + from);
        });
        return r.first + belowAll;
    }

    // Cuts r in two between the bins that cost least by the areas of the two sides, in halves
    // of the items' order when the centres are all alike; false when r stays a leaf.
    bool Split(const TRange &r, TRange &left, TRange &right)
    {
        if (r.count > LeafSize) {
            // The centres in bins on every axis at once (an axis without extent keeps them in bin 0).
            const Vector3 lo = r.centres.Min(), extent = r.centres.Max() - lo;
            // Fewer bins for a small range, whose cut matters less than the time to weigh it.
            const int used = r.count < 256 ? Bins / 2 : Bins;
            const auto perUnit = [used](float span) { return span > 0 ? float(used) / span : 0.0f; };
            const TBinning binning{_mm_setr_ps(lo.x, lo.y, lo.z, 0),
                                   _mm_setr_ps(perUnit(extent.x), perUnit(extent.y), perUnit(extent.z), 0), used};
            TBins counted;
            counted.Reset(used);
            // A large range is binned and partitioned in pieces side by side, their bins added up
            // in order.
            std::unique_ptr<std::array<TBins, Pieces>> pieces;
            bool unordered = false;
            if (r.count >= ThreadedBinning) {
                pieces = std::make_unique<std::array<TBins, Pieces>>();
                std::array<char, Pieces> pieceUnordered{};
                pool.Each(Pieces, [&](size_t k) {
                    (*pieces)[k].Reset(used);
                    pieceUnordered[k] = Count(r.first, PieceFrom(r, int(k)), PieceFrom(r, int(k) + 1), binning, (*pieces)[k]);
                });
                for (size_t k = 0; k < size_t(Pieces); ++k) {
                    counted.Add((*pieces)[k], used);
                    unordered = unordered || pieceUnordered[k];
                }
            } else {
                unordered = Count(r.first, 0, r.count, binning, counted);
            }
            const auto &binBox = counted.box;
            const auto &binCount = counted.count;
            // The cut between bins that costs least by the areas of the two sides; ties keep the
            // lower axis and the lower cut.
            int axis = -1, split = -1;
            float best = 3.4028235e38f;
            for (int a = 0; a < 3; ++a) {
                std::array<float, Bins> belowCost{};
                TBox below;
                int belowCount = 0;
                for (int b = 0; b < used - 1; ++b) {
                    below.Grow(binBox[size_t(a)][size_t(b)]);
                    belowCount += binCount[size_t(a)][size_t(b)];
                    belowCost[size_t(b)] = below.Area() * Packets(belowCount);
                }
                TBox above;
                int aboveCount = 0;
                for (int b = used - 1; b > 0; --b) {
                    if (binCount[size_t(a)][size_t(b)] == 0)
                        continue;  // the same cut as at the next bin up
                    above.Grow(binBox[size_t(a)][size_t(b)]);
                    aboveCount += binCount[size_t(a)][size_t(b)];
                    const float cost = belowCost[size_t(b - 1)] + above.Area() * Packets(aboveCount);
                    if (aboveCount < r.count && aboveCount > 0 && cost <= best && (cost < best || a == axis)) {
                        best = cost;
                        axis = a;
                        split = b;
                    }
                }
            }
            // A small range stays a leaf when testing its packets costs no more than a node's
            // boxes and the two sides' packets.
            const float area = r.bounds.Area();
            if (axis >= 0 && r.count <= LargestLeaf && area * Packets(r.count) <= area * NodeCost + best)
                return false;
            if (axis >= 0) {
                // Those below the cut to the front, the sides' centres boxed on the way (in any
                // order: without a NaN the minima and maxima are the bins' own).
                left = right = TRange{};
                TBox leftCentres, rightCentres;
                if (unordered)
                    CentresInBins(r, axis, split, binning, pieces != nullptr, left.centres, right.centres);
                const int below = pieces ? PartitionInPieces(r, axis, split, *pieces, binning, leftCentres, rightCentres)
                                         : Partition(r, axis, split, binning, leftCentres, rightCentres);
                if (!unordered) {
                    left.centres = leftCentres;
                    right.centres = rightCentres;
                }
                left.first = r.first;
                left.count = below - r.first;
                right.first = below;
                right.count = r.first + r.count - below;
                for (int b = 0; b < used; ++b)
                    (b < split ? left : right).bounds.Grow(binBox[size_t(axis)][size_t(b)]);
                return true;
            }
        }
        if (r.count > int(TTree::MaxLeafPackets) * 4) {
            // Centres all alike: halves in walk order, so that no leaf grows large.
            const int half = r.count / 2;
            left = Measure(items, r.first, half);
            right = Measure(items, r.first + half, r.count - half);
            return true;
        }
        return false;
    }

    uint32_t Leaf(TPart &part, const TRange &r)
    {
        const uint32_t first = part.packets, packets = uint32_t(r.count + 3) / 4;
        part.leaves.push_back({r.first, r.count});
        part.packets += packets;
        return TTree::LeafBit | first << 3 | (packets - 1);
    }

    // The packets of a leaf of the items from first on, at packet, and the corners beside them.
    void Fill(TTree &tree, const TPart::TLeaf &leaf, size_t packet) const
    {
        const TPart::TLeaf r = leaf;
        // Unused lanes keep a zero normal (and zero corners).
        for (size_t k = packet; k < packet + size_t(r.count + 3) / 4; ++k) {
            tree.packets[k] = {};
            for (size_t lane = 0; lane < 4; ++lane)
                tree.corners[k * 4 + lane] = {};
        }
        for (int k = 0; k < r.count; ++k) {
            const TSource &s = sources[items[size_t(r.first + k)].Index()];
            TTree::TPacket &p = tree.packets[packet + size_t(k / 4)];
            const int lane = k % 4;
            const MeshTriangle &t = *s.triangle;
            p.nx[lane] = t.normal.x;
            p.ny[lane] = t.normal.y;
            p.nz[lane] = t.normal.z;
            p.bx[lane] = t.base.x;
            p.by[lane] = t.base.y;
            p.bz[lane] = t.base.z;
            // The edge solver's case as the two axes it reads: b from P and Q, a along Q.
            static constexpr int P[6]{1, 2, 2, 0, 1, 0}, Q[6]{0, 1, 0, 1, 2, 2};
            const int c = std::min<int>(t.solver.projectionCase, 5);
            p.edge1P[lane] = Axis(t.edge1, P[c]);
            p.edge1Q[lane] = Axis(t.edge1, Q[c]);
            p.edge2Q[lane] = Axis(t.edge2, Q[c]);
            p.det[lane] = t.solver.det;
            p.axes[lane] = uint32_t(P[c]) | uint32_t(Q[c]) << 2 | s.flags;
            p.mesh[lane] = s.mesh;
            FillCorners(*walk[s.mesh], t.faceNumber, tree.corners[(packet + size_t(k / 4)) * 4 + size_t(lane)]);
        }
    }

    // The leaves' reads brought into the cache ahead of Fill: first their sources, then the
    // triangles and index entries the sources name.
    static constexpr size_t SourcesAhead = 8, TrianglesAhead = 4;
    // As an instruction of its own: the compiler drops a prefetch whose line it sees no later
    // use of.
    static void Prefetch(const void *at) { asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(at))); }
    void PrefetchSources(const TPart::TLeaf &leaf) const
    {
        for (int k = 0; k < leaf.count; ++k)
            Prefetch(&sources[items[size_t(leaf.first + k)].Index()]);
    }
    void PrefetchTriangles(const TPart::TLeaf &leaf) const
    {
        for (int k = 0; k < leaf.count; ++k) {
            const TSource &s = sources[items[size_t(leaf.first + k)].Index()];
            Prefetch(s.triangle);
            Prefetch(reinterpret_cast<const char *>(s.triangle) + sizeof(MeshTriangle) - 1);
        }
    }

    // What a hit's record blends from the triangle's corners: its mesh's normals and texture
    // coordinates (zero where the mesh has none).
    static void FillCorners(const PolyMesh &mesh, int32_t face, TTree::TCorners &c)
    {
        c.face = face;
        const int e = 3 * face;
        if (face < 0 || size_t(e) + 2 >= mesh.indices.size())
            return;
        for (int v = 0; v < 3; ++v) {
            if (mesh.normals) {
                const Vector3 n = mesh.normals[mesh.NormalIndex(e + v)];
                c.normal[v][0] = n.x;
                c.normal[v][1] = n.y;
                c.normal[v][2] = n.z;
            }
            if (mesh.texCoords) {
                const Vector3 t = mesh.texCoords[mesh.TexIndex(e + v)];
                c.tex[v][0] = t.x;
                c.tex[v][1] = t.y;
            }
        }
    }

    static void EmptyNode(TTree::TNode &n)
    {
        for (int k = 0; k < TTree::Arity; ++k) {
            n.minX[k] = n.minY[k] = n.minZ[k] = INFINITY;
            n.maxX[k] = n.maxY[k] = n.maxZ[k] = -INFINITY;
            n.child[k] = TTree::EmptySlot;
        }
    }

    // A range's cut made on the pool ahead of being asked for: large ranges of a node are cut
    // side by side while the node chooses which to cut next. Each is the cut the node would make
    // in turn (the ranges are disjoint), and a child's first cut is the one made for it here.
    struct TCut {
        TTaskPool::TGroup group;
        bool divided = false;
        TRange left, right;
    };
    static constexpr int CutAheadSide = 20000;
    std::shared_ptr<TCut> CutAhead(const TRange &r)
    {
        if (r.leaf || r.count < CutAheadSide)
            return nullptr;
        auto cut = std::make_shared<TCut>();
        pool.Start(cut->group, [this, r, cut] { cut->divided = Split(r, cut->left, cut->right); });
        return cut;
    }

    // The node over r with up to Arity children, the largest cut first (r's own cut given when
    // it was made ahead); answers its index in the part. The part's depth grows to the deepest
    // level below.
    uint32_t Node(TPart &part, const TRange &r, int level, std::shared_ptr<TCut> given = nullptr)
    {
        part.depth = std::max(part.depth, level + 1);
        std::array<TRange, TTree::Arity> ranges;
        std::array<std::shared_ptr<TCut>, TTree::Arity> cuts;
        ranges[0] = r;
        cuts[0] = std::move(given);
        int n = 1;
        while (n < TTree::Arity) {
            int widest = -1;
            for (int k = 0; k < n; ++k)
                if (!ranges[size_t(k)].leaf && ranges[size_t(k)].count > LeafSize &&
                    (widest < 0 || ranges[size_t(k)].bounds.Area() > ranges[size_t(widest)].bounds.Area()))
                    widest = k;
            if (widest < 0)
                break;
            TRange a, b;
            bool divided;
            if (const std::shared_ptr<TCut> cut = std::move(cuts[size_t(widest)])) {
                pool.Wait(cut->group);
                divided = cut->divided;
                a = cut->left;
                b = cut->right;
            } else {
                divided = Split(ranges[size_t(widest)], a, b);
            }
            if (!divided) {
                ranges[size_t(widest)].leaf = true;
                continue;
            }
            for (int k = n; k > widest + 1; --k) {
                ranges[size_t(k)] = ranges[size_t(k - 1)];
                cuts[size_t(k)] = std::move(cuts[size_t(k - 1)]);
            }
            ranges[size_t(widest)] = a;
            ranges[size_t(widest + 1)] = b;
            cuts[size_t(widest)] = CutAhead(a);
            cuts[size_t(widest + 1)] = CutAhead(b);
            ++n;
        }
        // A cut made ahead for a child moves its items: it ends before the child is built.
        for (int k = 0; k < n; ++k)
            if (cuts[size_t(k)])
                pool.Wait(cuts[size_t(k)]->group);
        const auto node = uint32_t(part.nodes.size());
        part.nodes.emplace_back();
        EmptyNode(part.nodes.back());
        TTaskPool::TGroup group;
        std::vector<const TPart *> started;
        for (int k = 0; k < n; ++k) {
            const TRange &c = ranges[size_t(k)];
            Vector3 lo = c.bounds.Min(), hi = c.bounds.Max();
            Pad(lo, hi);
            TTree::TNode &slot = part.nodes[node];
            slot.minX[k] = lo.x, slot.minY[k] = lo.y, slot.minZ[k] = lo.z;
            slot.maxX[k] = hi.x, slot.maxY[k] = hi.y, slot.maxZ[k] = hi.z;
            uint32_t child;
            if (c.leaf || c.count <= LeafSize) {
                child = Leaf(part, c);
            } else if (level < ThreadedLevels && c.count >= ThreadedSide) {
                auto &sub = part.subtrees.emplace_back();
                sub.node = node;
                sub.slot = k;
                sub.part = std::make_unique<TPart>();
                // Made here, so that the thread's arrays seldom grow (and go back) on its own heap.
                sub.part->nodes.reserve(size_t(c.count) / 6);
                sub.part->leaves.reserve(size_t(c.count) / 3);
                started.push_back(sub.part.get());
                pool.Start(group, [this, c, level, p = sub.part.get(), cut = cuts[size_t(k)]] { p->root = Node(*p, c, level + 1, cut); });
                continue;
            } else {
                child = Node(part, c, level + 1, cuts[size_t(k)]);
            }
            part.nodes[node].child[k] = child;
        }
        pool.Wait(group);
        for (const TPart *sub : started)
            part.depth = std::max(part.depth, sub->depth);
        return node;
    }
};

// The parts in the order they are joined: each before the subtrees it waits for.
void Order(TPart &part, std::vector<TPart *> &out)
{
    out.push_back(&part);
    for (auto &sub : part.subtrees)
        Order(*sub.part, out);
}

// A child reference of the part moved to the joined tree.
uint32_t Moved(const TPart &part, uint32_t child)
{
    if (!(child & TTree::LeafBit))
        return child + part.nodeOffset;
    if (child == TTree::EmptySlot)
        return child;
    return child + (part.packetOffset << 3);
}

// The parts one after another, each part's references moved by its offsets (side by side).
void Join(TPart &root, TBuilder &builder, TTree &tree)
{
    std::vector<TPart *> parts;
    Order(root, parts);
    size_t nodes = 0, packets = 0;
    for (TPart *p : parts) {
        p->nodeOffset = uint32_t(nodes);
        p->packetOffset = uint32_t(packets);
        nodes += p->nodes.size();
        packets += p->packets;
    }
    tree.nodes.resize(nodes);
    tree.packets.resize(packets);
    tree.corners.resize(packets * 4);
    const auto copy = [&](TPart &p) {
        size_t packet = p.packetOffset;
        const size_t leaves = p.leaves.size();
        for (size_t k = 0; k < leaves; ++k) {
            // The leaves' triangles lie all over the meshes: what the leaves a few ahead read is
            // asked for now, each step's reads from what an earlier step brought in.
            if (k + TBuilder::SourcesAhead < leaves)
                builder.PrefetchSources(p.leaves[k + TBuilder::SourcesAhead]);
            if (k + TBuilder::TrianglesAhead < leaves)
                builder.PrefetchTriangles(p.leaves[k + TBuilder::TrianglesAhead]);
            builder.Fill(tree, p.leaves[k], packet);
            packet += size_t(p.leaves[k].count + 3) / 4;
        }
        for (size_t k = 0; k < p.nodes.size(); ++k) {
            TTree::TNode &n = tree.nodes[p.nodeOffset + k];
            n = p.nodes[k];
            for (uint32_t &c : n.child)
                c = Moved(p, c);
        }
        for (const auto &sub : p.subtrees)
            tree.nodes[p.nodeOffset + sub.node].child[sub.slot] = Moved(*sub.part, sub.part->root);
    };
    builder.pool.Each(parts.size(), [&](size_t k) { copy(*parts[k]); });
}

// Whether a hit's record comes from the tree's copy of the corners (see TMeshBounds).
bool RecordFromCorners(const PolyMesh &mesh)
{
    const Transform3x4 identity;
    return mesh.normals && mesh.layers.empty() && std::memcmp(&mesh.toWorld, &identity, sizeof identity) == 0;
}

}  // namespace rt_search_tree

void *CMyRectangle::TSearchTree::AllocateLarge(size_t bytes)
{
    constexpr size_t Page = size_t(2) << 20;
    const bool large = bytes >= Page / 2;
    // Whole pages for a large array (so that it may lie in large pages), cache lines for the rest.
    const size_t align = large ? Page : 64;
    void *p = std::aligned_alloc(align, (bytes + align - 1) / align * align);
    if (!p)
        throw std::bad_alloc();
#ifdef __linux__
    if (large)
        madvise(p, (bytes + align - 1) / align * align, MADV_HUGEPAGE);  // a hint: refused, small pages serve
#endif
    return p;
}

void BuildSearchTree(CMyRectangle &c, bool plainWalk, TTaskPool *threads)
{
    using namespace rt_search_tree;
    c.tree = {};
    if (plainWalk)
        return;
    std::optional<TTaskPool> ownThreads;
    TTaskPool &pool = threads ? *threads : ownThreads.emplace();
    // The children's meshes side by side (a scene's container holds one child a furniture object).
    std::vector<std::vector<PolyMesh *>> below(c.children.size());
    std::vector<char> collected(c.children.size(), 1);
    pool.ForEach(c.children.size(), 8, [&](size_t k) {
        const Primitive &child = *c.children[k];
        if (child.kind == KindContainer)
            collected[k] = CollectMeshes(static_cast<const CMyRectangle &>(child), below[k]);
        else if (child.kind == KindPolyMesh && IsIdentity(static_cast<const PolyMesh &>(child).toObject) &&
                 IsIdentity(static_cast<const PolyMesh &>(child).toWorld))
            below[k] = {static_cast<PolyMesh *>(c.children[k].get())};
        else
            collected[k] = 0;
    });
    std::vector<PolyMesh *> walk;
    for (size_t k = 0; k < below.size(); ++k) {
        if (!collected[k])
            return;
        walk.insert(walk.end(), below[k].begin(), below[k].end());
    }
    if (walk.size() < 2)
        return;
    // Where each mesh's triangles start among all: their counts side by side, then added up.
    std::vector<size_t> start(walk.size() + 1, 0);
    pool.ForEach(walk.size(), 256, [&](size_t m) {
        PolyMesh &mesh = *walk[m];
        if (mesh.triangles.empty() && !mesh.indices.empty())
            mesh.BuildTriangleCache();
        start[m + 1] = mesh.triangles.size();
    });
    for (size_t m = 0; m < walk.size(); ++m)
        start[m + 1] += start[m];
    const size_t triangles = start.back();
    if (triangles == 0 || triangles >= MaxTriangles)
        return;
    // Filled on the threads, so left unset here; in large pages, so that the threads' first
    // writes take a few page faults instead of thousands.
    TScratch<TSource> sources(triangles);
    TScratch<TItem> items(triangles);
    pool.ForEach(walk.size(), 64, [&](size_t m) {
        const PolyMesh &mesh = *walk[m];
        const bool twoSided = mesh.material && mesh.material->transparence[0] > 0;
        const uint32_t flags = (twoSided ? TTree::TwoSidedBit : 0u) | (RecordFromCorners(mesh) ? 0u : TTree::OwnRecordBit);
        size_t at = start[m];
        for (const MeshTriangle &t : mesh.triangles) {
            TBox box;
            // A NaN coordinate is passed over (min and max answer their second operand then):
            // a triangle with a NaN corner is never hit, and a NaN in its box would make the
            // boxes grown by it forget the triangles before it.
            const auto grow = [&box](Vector3 v) {
                const __m128 p = _mm_setr_ps(v.x, v.y, v.z, 0);
                box.min = _mm_min_ps(p, box.min);
                box.max = _mm_max_ps(p, box.max);
            };
            // The mesh's own vertices, not base plus edge, bound the triangle exactly.
            const size_t e = size_t(t.firstIndex);
            for (size_t k = e; k < e + 3; ++k)
                grow(mesh.vertices[mesh.indices[k]]);
            grow(t.base);
            grow(t.base + t.edge1);
            grow(t.base + t.edge2);
            const __m128 index = _mm_set1_ps(float(at));
            const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
            items[at] = {Select(xyz, box.min, index), Select(xyz, box.max, index)};
            sources[at] = {&t, uint32_t(m), flags};
            ++at;
        }
    });
    TScratch<TItem> spare(triangles);
    TBuilder builder{sources.data(), walk, items.data(), spare.data(), pool};
    TPart root;
    root.root = builder.Node(root, TBuilder::Measure(items.data(), 0, int(triangles)), 0);
    if (root.depth >= MaxDepth)
        return;  // lopsided beyond the search's stack: walked child by child
    Join(root, builder, c.tree);
    c.tree.meshBounds.resize(walk.size());
    pool.ForEach(walk.size(), 256, [&](size_t m) {
        const PolyMesh &mesh = *walk[m];
        c.tree.meshBounds[m] = {mesh.boxMin, mesh.boxMax, mesh.screenRect, RecordFromCorners(mesh), mesh.texCoords != nullptr};
    });
    c.tree.toObject = walk[0]->toObject;
    c.tree.meshes = std::move(walk);
    c.tree.wideBoxes = __builtin_cpu_supports("avx2");
}
