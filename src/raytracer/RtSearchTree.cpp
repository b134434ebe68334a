// The eight-wide search tree of a top-level container: binned surface-area splits over its
// triangles' boxes, subtrees built side by side, searched nearest box first, four boxes and four
// triangles a step.
#include "RtContainer.h"

#include "RtMaterial.h"
#include "RtTaskPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <functional>
#include <optional>

#if !defined(__SSE2__)
#error "the search tree's box and triangle tests need SSE2 (every x86-64 has it)"
#endif
#include <emmintrin.h>
#include <immintrin.h>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace rt_search_tree {

using TTree = CMyRectangle::TSearchTree;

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

inline __m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }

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

    // The packets of a leaf of the items from first on, at packet.
    void Fill(TTree &tree, const TPart::TLeaf &leaf, size_t packet) const
    {
        const TPart::TLeaf r = leaf;
        // Unused lanes keep a zero normal.
        for (size_t k = packet; k < packet + size_t(r.count + 3) / 4; ++k) {
            tree.packets[k] = {};
            for (size_t lane = 0; lane < 4; ++lane)
                tree.corners[k * 4 + lane].face = 0;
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
            tree.corners[(packet + size_t(k / 4)) * 4 + size_t(lane)].face = t.faceNumber;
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
        for (const TPart::TLeaf &leaf : p.leaves) {
            builder.Fill(tree, leaf, packet);
            packet += size_t(leaf.count + 3) / 4;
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

// The ray's entries into the four boxes of a node (0 from inside), and which it meets no
// farther than limit.
struct TRay {
    __m128 ox, oy, oz, ix, iy, iz;
    // Per axis, the node's near and far sides for the ray's sign (as offsets into the node).
    size_t nearX, nearY, nearZ, farX, farY, farZ;
    __m128 dx, dy, dz;
};

inline int MeetBoxes(const TTree::TNode &n, int firstChild, const TRay &r, __m128 limit, __m128 &entry)
{
    const auto *base = reinterpret_cast<const char *>(&n) + sizeof(float) * size_t(firstChild);
    const auto at = [base](size_t offset) { return _mm_load_ps(reinterpret_cast<const float *>(base + offset)); };
    const __m128 nx = _mm_mul_ps(_mm_sub_ps(at(r.nearX), r.ox), r.ix);
    const __m128 ny = _mm_mul_ps(_mm_sub_ps(at(r.nearY), r.oy), r.iy);
    const __m128 nz = _mm_mul_ps(_mm_sub_ps(at(r.nearZ), r.oz), r.iz);
    const __m128 fx = _mm_mul_ps(_mm_sub_ps(at(r.farX), r.ox), r.ix);
    const __m128 fy = _mm_mul_ps(_mm_sub_ps(at(r.farY), r.oy), r.iy);
    const __m128 fz = _mm_mul_ps(_mm_sub_ps(at(r.farZ), r.oz), r.iz);
    const __m128 near = _mm_max_ps(_mm_max_ps(nx, ny), _mm_max_ps(nz, _mm_setzero_ps()));
    const __m128 far = _mm_min_ps(_mm_min_ps(fx, fy), fz);
    entry = near;
    return _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(near, far), _mm_cmple_ps(near, limit)));
}

// Four lanes: one packet's triangles (SSE2).
struct TFourLanes {
    using F = __m128;
    using I = __m128i;
    static F Load(const TTree::TPacket *p, size_t field) { return _mm_load_ps(reinterpret_cast<const float *>(reinterpret_cast<const char *>(p) + field)); }
    static I LoadInt(const TTree::TPacket *p, size_t field) { return _mm_load_si128(reinterpret_cast<const __m128i *>(reinterpret_cast<const char *>(p) + field)); }
    static F Limit(__m128 limit) { return limit; }
    static F Set(float v) { return _mm_set1_ps(v); }
    static F Zero() { return _mm_setzero_ps(); }
    static F Add(F x, F y) { return _mm_add_ps(x, y); }
    static F Sub(F x, F y) { return _mm_sub_ps(x, y); }
    static F Mul(F x, F y) { return _mm_mul_ps(x, y); }
    static F Div(F x, F y) { return _mm_div_ps(x, y); }
    static F And(F x, F y) { return _mm_and_ps(x, y); }
    static F Or(F x, F y) { return _mm_or_ps(x, y); }
    static F Select(F mask, F yes, F no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }
    static F Less(F x, F y) { return _mm_cmplt_ps(x, y); }
    static F AtLeast(F x, F y) { return _mm_cmpge_ps(x, y); }
    static F NotMore(F x, F y) { return _mm_cmple_ps(x, y); }
    static F Unequal(F x, F y) { return _mm_cmpneq_ps(x, y); }
    // The lanes whose field of axes equals value.
    static F Is(I axes, int field, int value)
    {
        return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(axes, _mm_set1_epi32(field)), _mm_set1_epi32(value)));
    }
    static int Lanes(F mask) { return _mm_movemask_ps(mask); }
    static void Store(float *to, F v) { _mm_storeu_ps(to, v); }
    F ox, oy, oz, dx, dy, dz;
    explicit TFourLanes(const TRay &r) : ox(r.ox), oy(r.oy), oz(r.oz), dx(r.dx), dy(r.dy), dz(r.dz) {}
};

// The lanes whose triangle the ray hits (by the mesh's test) no farther than limit, with their
// distances and edge weights and the hit points' coordinates, over L's lanes: the packets from p
// on side by side.
// (Eight lanes are only met inside the walk compiled for AVX2, so no vector crosses a call: the
// test is always inlined into its caller, so that an unoptimised build too calls the eight-lane
// operations from AVX2 code, which returns their vectors in registers.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class L>
__attribute__((always_inline)) inline int MeetTriangles(const L &r, const TTree::TPacket *p, __m128 limit4, float *dist, float *a, float *b, float *px,
                         float *py, float *pz)
{
    using F = typename L::F;
    using P = TTree::TPacket;
    const F limit = L::Limit(limit4);
    const F nx = L::Load(p, offsetof(P, nx)), ny = L::Load(p, offsetof(P, ny)), nz = L::Load(p, offsetof(P, nz));
    const F zero = L::Zero();
    const typename L::I axes = L::LoadInt(p, offsetof(P, axes));
    const F dn = L::Add(L::Add(L::Mul(nx, r.dx), L::Mul(ny, r.dy)), L::Mul(nz, r.dz));
    F ok = L::And(L::Unequal(dn, zero), L::Or(L::Less(dn, zero), L::Is(axes, TTree::TwoSidedBit, TTree::TwoSidedBit)));
    const F bx = L::Load(p, offsetof(P, bx)), by = L::Load(p, offsetof(P, by)), bz = L::Load(p, offsetof(P, bz));
    const F toPlane = L::Add(L::Add(L::Mul(L::Sub(bx, r.ox), nx), L::Mul(L::Sub(by, r.oy), ny)), L::Mul(L::Sub(bz, r.oz), nz));
    const F t = L::Div(toPlane, dn);
    ok = L::And(ok, L::And(L::AtLeast(t, L::Set(0.0001f)), L::NotMore(t, limit)));
    if (L::Lanes(ok) == 0)
        return 0;
    const F hx = L::Add(r.ox, L::Mul(t, r.dx));
    const F hy = L::Add(r.oy, L::Mul(t, r.dy));
    const F hz = L::Add(r.oz, L::Mul(t, r.dz));
    // w = hit point - base on the two axes the solver reads.
    const F pIsX = L::Is(axes, 3, 0), pIsY = L::Is(axes, 3, 1), qIsX = L::Is(axes, 12, 0), qIsY = L::Is(axes, 12, 4);
    const F wP = L::Sub(L::Select(pIsX, hx, L::Select(pIsY, hy, hz)), L::Select(pIsX, bx, L::Select(pIsY, by, bz)));
    const F wQ = L::Sub(L::Select(qIsX, hx, L::Select(qIsY, hy, hz)), L::Select(qIsX, bx, L::Select(qIsY, by, bz)));
    const F e1P = L::Load(p, offsetof(P, edge1P)), e1Q = L::Load(p, offsetof(P, edge1Q));
    const F wb = L::Div(L::Sub(L::Mul(wP, e1Q), L::Mul(wQ, e1P)), L::Load(p, offsetof(P, det)));
    const F wa = L::Div(L::Sub(wQ, L::Mul(wb, L::Load(p, offsetof(P, edge2Q)))), e1Q);
    const F one = L::Set(1);
    ok = L::And(ok, L::And(L::And(L::AtLeast(wa, zero), L::NotMore(wa, one)), L::And(L::AtLeast(wb, zero), L::NotMore(wb, one))));
    ok = L::And(ok, L::NotMore(L::Add(wa, wb), one));
    const int lanes = L::Lanes(ok);
    if (lanes) {
        L::Store(dist, t);
        L::Store(a, wa);
        L::Store(b, wb);
        L::Store(px, hx);
        L::Store(py, hy);
        L::Store(pz, hz);
    }
    return lanes;
}
#pragma GCC diagnostic pop

// A node's eight boxes met four at a time: the entries into all of them, and which the ray meets;
// a leaf's packets one at a time.
struct TNarrowBoxes {
    const TRay &ray;
    const TFourLanes four;
    explicit TNarrowBoxes(const TRay &r) : ray(r), four(r) {}
    int Meet(const TTree::TNode &n, __m128 limit, float (&entry)[TTree::Arity]) const
    {
        int met = 0;
        for (int quarter = 0; quarter < TTree::Arity / 4; ++quarter) {
            __m128 entries;
            met |= MeetBoxes(n, 4 * quarter, ray, limit, entries) << (4 * quarter);
            _mm_storeu_ps(entry + 4 * quarter, entries);
        }
        return met;
    }
    // The lanes of the packets from p on (at most left of them) that the ray hits, and in packets
    // how many were tested.
    int MeetPackets(const TTree::TPacket *p, uint32_t, __m128 limit, uint32_t &packets, float *dist, float *a, float *b,
                    float *px, float *py, float *pz) const
    {
        packets = 1;
        return MeetTriangles(four, p, limit, dist, a, b, px, py, pz);
    }
};

// The same eight at once where the processor has AVX2: the same operations on each box, in the
// same order, so that each entry and decision is the four-wide one.
#define RT_WIDE __attribute__((target("avx2")))
// Eight lanes: two packets side by side, each lane as its four-wide test does it. The vectors are
// wrapped: clang refuses a bare 256-bit vector between the shared triangle test, compiled without
// AVX, and these operations, though the test is always inlined into AVX2 code (where the wrapper
// costs nothing).
struct TEightLanes {
    struct F {
        __m256 v;
    };
    struct I {
        __m256i v;
    };
    RT_WIDE static F Load(const TTree::TPacket *p, size_t field)
    {
        return {_mm256_set_m128(TFourLanes::Load(p + 1, field), TFourLanes::Load(p, field))};
    }
    RT_WIDE static I LoadInt(const TTree::TPacket *p, size_t field)
    {
        return {_mm256_set_m128i(TFourLanes::LoadInt(p + 1, field), TFourLanes::LoadInt(p, field))};
    }
    RT_WIDE static F Limit(__m128 limit) { return {_mm256_set_m128(limit, limit)}; }
    RT_WIDE static F Set(float v) { return {_mm256_set1_ps(v)}; }
    RT_WIDE static F Zero() { return {_mm256_setzero_ps()}; }
    RT_WIDE static F Add(F x, F y) { return {_mm256_add_ps(x.v, y.v)}; }
    RT_WIDE static F Sub(F x, F y) { return {_mm256_sub_ps(x.v, y.v)}; }
    RT_WIDE static F Mul(F x, F y) { return {_mm256_mul_ps(x.v, y.v)}; }
    RT_WIDE static F Div(F x, F y) { return {_mm256_div_ps(x.v, y.v)}; }
    RT_WIDE static F And(F x, F y) { return {_mm256_and_ps(x.v, y.v)}; }
    RT_WIDE static F Or(F x, F y) { return {_mm256_or_ps(x.v, y.v)}; }
    RT_WIDE static F Select(F mask, F yes, F no)
    {
        return {_mm256_or_ps(_mm256_and_ps(mask.v, yes.v), _mm256_andnot_ps(mask.v, no.v))};
    }
    // The four-wide comparisons' predicates: false for NaN but unequal, which is true.
    RT_WIDE static F Less(F x, F y) { return {_mm256_cmp_ps(x.v, y.v, _CMP_LT_OS)}; }
    RT_WIDE static F AtLeast(F x, F y) { return {_mm256_cmp_ps(x.v, y.v, _CMP_GE_OS)}; }
    RT_WIDE static F NotMore(F x, F y) { return {_mm256_cmp_ps(x.v, y.v, _CMP_LE_OS)}; }
    RT_WIDE static F Unequal(F x, F y) { return {_mm256_cmp_ps(x.v, y.v, _CMP_NEQ_UQ)}; }
    RT_WIDE static F Is(I axes, int field, int value)
    {
        return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(axes.v, _mm256_set1_epi32(field)), _mm256_set1_epi32(value)))};
    }
    RT_WIDE static int Lanes(F mask) { return _mm256_movemask_ps(mask.v); }
    RT_WIDE static void Store(float *to, F v) { _mm256_storeu_ps(to, v.v); }
    F ox, oy, oz, dx, dy, dz;
    RT_WIDE explicit TEightLanes(const TRay &r)
        : ox{_mm256_set_m128(r.ox, r.ox)}, oy{_mm256_set_m128(r.oy, r.oy)}, oz{_mm256_set_m128(r.oz, r.oz)},
          dx{_mm256_set_m128(r.dx, r.dx)}, dy{_mm256_set_m128(r.dy, r.dy)}, dz{_mm256_set_m128(r.dz, r.dz)}
    {
    }
};

struct TWideBoxes {
    static_assert(TTree::Arity == 8, "eight boxes a step");
    __m256 ox, oy, oz, ix, iy, iz;
    size_t nearX, nearY, nearZ, farX, farY, farZ;
    RT_WIDE explicit TWideBoxes(const TRay &r)
        : ox(_mm256_set_m128(r.ox, r.ox)), oy(_mm256_set_m128(r.oy, r.oy)), oz(_mm256_set_m128(r.oz, r.oz)),
          ix(_mm256_set_m128(r.ix, r.ix)), iy(_mm256_set_m128(r.iy, r.iy)), iz(_mm256_set_m128(r.iz, r.iz)),
          nearX(r.nearX), nearY(r.nearY), nearZ(r.nearZ), farX(r.farX), farY(r.farY), farZ(r.farZ), four(r), eight(r)
    {
    }
    RT_WIDE int Meet(const TTree::TNode &n, __m128 limit, float (&entry)[TTree::Arity]) const
    {
        const auto *base = reinterpret_cast<const char *>(&n);
        const auto at = [base](size_t offset) RT_WIDE { return _mm256_load_ps(reinterpret_cast<const float *>(base + offset)); };
        const __m256 nx = _mm256_mul_ps(_mm256_sub_ps(at(nearX), ox), ix);
        const __m256 ny = _mm256_mul_ps(_mm256_sub_ps(at(nearY), oy), iy);
        const __m256 nz = _mm256_mul_ps(_mm256_sub_ps(at(nearZ), oz), iz);
        const __m256 fx = _mm256_mul_ps(_mm256_sub_ps(at(farX), ox), ix);
        const __m256 fy = _mm256_mul_ps(_mm256_sub_ps(at(farY), oy), iy);
        const __m256 fz = _mm256_mul_ps(_mm256_sub_ps(at(farZ), oz), iz);
        const __m256 near = _mm256_max_ps(_mm256_max_ps(nx, ny), _mm256_max_ps(nz, _mm256_setzero_ps()));
        const __m256 far = _mm256_min_ps(_mm256_min_ps(fx, fy), fz);
        _mm256_storeu_ps(entry, near);
        const __m256 wideLimit = _mm256_set_m128(limit, limit);
        return _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(near, far, _CMP_LE_OS), _mm256_cmp_ps(near, wideLimit, _CMP_LE_OS)));
    }
    // Two packets side by side where there are two.
    RT_WIDE int MeetPackets(const TTree::TPacket *p, uint32_t left, __m128 limit, uint32_t &packets, float *dist, float *a,
                            float *b, float *px, float *py, float *pz) const
    {
        packets = left >= 2 ? 2 : 1;
        return left >= 2 ? MeetTriangles(eight, p, limit, dist, a, b, px, py, pz) : MeetTriangles(four, p, limit, dist, a, b, px, py, pz);
    }
    const TFourLanes four;
    const TEightLanes eight;
};

// A waiting child's node, or its leaf's first two packets, asked of memory while the walk goes on.
// Always in line: the compiler takes a function that only prefetches for one without effect and
// drops its calls.
__attribute__((always_inline)) inline void Fetch(const TTree &t, uint32_t child)
{
    const auto fetch = [](const void *at, size_t bytes) __attribute__((always_inline)) {
        for (size_t line = 0; line < bytes; line += 64)
            _mm_prefetch(static_cast<const char *>(at) + line, _MM_HINT_T0);
    };
    if (!(child & TTree::LeafBit)) {
        fetch(&t.nodes[child], sizeof(TTree::TNode));
    } else {
        const TTree::TPacket *first = &t.packets[(child & ~TTree::LeafBit) >> 3];
        fetch(first, sizeof(TTree::TPacket));
        if (child & 7u)
            fetch(first + 1, sizeof(TTree::TPacket));
    }
}

inline float Inverse(float d)
{
    // A zero or tiny component gives a large finite factor: a ray in a box's face plane meets
    // it (0 x the factor is 0, never NaN).
    const float inv = 1 / d;
    return std::clamp(inv, -3.0e38f, 3.0e38f);
}

// Whether a hit's record comes from the tree's copy of the corners (see TMeshBounds).
bool RecordFromCorners(const PolyMesh &mesh)
{
    const Transform3x4 identity;
    return mesh.normals && mesh.layers.empty() && std::memcmp(&mesh.toWorld, &identity, sizeof identity) == 0;
}

// Deeper trees are walked child by child; the search keeps at most three waiting children a level.
constexpr int MaxDepth = 100;

// The corners a hit's record blends, beside each lane of every packet (its face set by the
// packets' fill), from its mesh's normals and texture coordinates (zero where the mesh has none,
// and in unused lanes).
void FillCorners(const std::vector<PolyMesh *> &walk, TTree &tree, TTaskPool &pool)
{
    pool.ForEach(tree.packets.size(), 1024, [&](size_t k) {
        const TTree::TPacket &p = tree.packets[k];
        for (int lane = 0; lane < 4; ++lane) {
            TTree::TCorners &c = tree.corners[k * 4 + size_t(lane)];
            const int32_t face = c.face;
            c = {};
            c.face = face;
            const PolyMesh &mesh = *walk[p.mesh[lane]];
            const int e = 3 * face;
            if (face < 0 || size_t(e) + 2 >= mesh.indices.size())
                continue;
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
    });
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
    TBuilder builder{sources.data(), items.data(), spare.data(), pool};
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
    FillCorners(walk, c.tree, pool);
    c.tree.toObject = walk[0]->toObject;
    c.tree.meshes = std::move(walk);
    c.tree.wideBoxes = __builtin_cpu_supports("avx2");
}

namespace rt_search_tree {

// Whether a mesh lets the ray reach its triangles, as the mesh's own search asks: its pixel
// rectangle for a camera ray, its box for any other.
inline bool MeshTakes(const TTree::TMeshBounds &m, Vector3 o, Vector3 d, const TTraceState &ts)
{
    return ts.PrimaryRay ? !m.screenRect.Rejects(ts.CurrentColumn, ts.CurrentRow) : RayBoxDistance(o, d, m.boxMin, m.boxMax) >= 0;
}

// The nearest hit a walk found, before its record is filled (no packet: none).
struct TFound {
    float best;
    uint32_t mesh = 0, slot = 0;
    const TTree::TPacket *packet = nullptr;
    int lane = 0;
    float a = 0, b = 0;
    Vector3 point;
};

// The nearest hit below the tree for the ray; with EachMesh only in meshes that take the ray
// (MeshTakes), without it in any.
template <class TBoxes, bool EachMesh>
__attribute__((always_inline)) inline TFound Find(const TTree &t, const TBoxes &boxes, Vector3 o, Vector3 d, const TTraceState &ts)
{
    // Whether a mesh takes the ray, asked once.
    uint32_t askedMesh[EachMesh ? 64 : 1];
    bool meshTakes[EachMesh ? 64 : 1];
    if (EachMesh)
        std::fill(std::begin(askedMesh), std::end(askedMesh), UINT32_MAX);
    const auto takes = [&](uint32_t slot) {
        const size_t k = slot & 63u;
        if (askedMesh[k] != slot) {
            askedMesh[k] = slot;
            meshTakes[k] = MeshTakes(t.meshBounds[slot], o, d, ts);
        }
        return meshTakes[k];
    };
    // The best so far: a best found before this search (a sibling earlier in the walk) keeps its
    // ties. Boxes and triangles farther than it are passed over; one at its distance is not.
    TFound found;
    float &best = found.best;
    best = ts.BestHitDistance;
    __m128 limit = _mm_set1_ps(best >= 0 ? best : INFINITY);
    struct TWaiting {
        uint32_t child;
        float entry;
    } stack[(TTree::Arity - 1) * MaxDepth + 8];
    int top = 0;
    uint32_t node = 0;  // the root
    // Camera rays of neighbouring pixels find their nodes in the cache; any other ray waits on
    // memory for each, so its waiting children are asked for early.
    const bool fetch = !ts.PrimaryRay;
    for (;;) {
        if (!(node & TTree::LeafBit)) {
            // The nearest child met next; the others wait on the stack, nearer ones on top.
            alignas(32) float entry[TTree::Arity];
            int met = boxes.Meet(t.nodes[node], limit, entry);
            if (met) {
                const uint32_t *child = t.nodes[node].child;
                const int k0 = __builtin_ctz(unsigned(met));
                met &= met - 1;
                if (!met) {
                    node = child[k0];
                    continue;
                }
                const int k1 = __builtin_ctz(unsigned(met));
                met &= met - 1;
                if (!met) {
                    const bool firstNearer = entry[k0] <= entry[k1];
                    const int near = firstNearer ? k0 : k1, far = firstNearer ? k1 : k0;
                    stack[top++] = {child[far], entry[far]};
                    if (fetch)
                        Fetch(t, child[far]);
                    node = child[near];
                    continue;
                }
                const int first = top;
                const auto push = [&](int k) {
                    int at = top++;
                    while (at > first && stack[at - 1].entry < entry[k]) {
                        stack[at] = stack[at - 1];
                        --at;
                    }
                    stack[at] = {child[k], entry[k]};
                    if (fetch)
                        Fetch(t, child[k]);
                };
                push(k0);
                push(k1);
                for (; met; met &= met - 1)
                    push(__builtin_ctz(unsigned(met)));
                node = stack[--top].child;
                continue;
            }
        } else {
            const uint32_t firstPacket = (node & ~TTree::LeafBit) >> 3, packets = (node & 7u) + 1;
            for (uint32_t k = firstPacket, tested = 0; k < firstPacket + packets; k += tested) {
                float dist[8], a[8], b[8], px[8], py[8], pz[8];
                int lanes = boxes.MeetPackets(&t.packets[k], firstPacket + packets - k, limit, tested, dist, a, b, px, py, pz);
                for (; lanes; lanes &= lanes - 1) {
                    const int at = __builtin_ctz(unsigned(lanes)), lane = at % 4;
                    const TTree::TPacket &p = t.packets[k + uint32_t(at / 4)];
                    const uint32_t mesh = p.mesh[lane];
                    const uint32_t slot = (k + uint32_t(at / 4)) * 4 + uint32_t(lane);
                    // A tie within one mesh goes to its earlier triangle (a best from before this
                    // search keeps its ties).
                    if (best >= 0 && (dist[at] > best ||
                                      (dist[at] == best && !(mesh < found.mesh || (mesh == found.mesh && found.packet &&
                                                                                   t.corners[slot].face < t.corners[found.slot].face)))))
                        continue;
                    if (EachMesh && !takes(mesh))
                        continue;
                    best = dist[at];
                    limit = _mm_set1_ps(best);
                    found.mesh = mesh;
                    found.packet = &p;
                    found.lane = lane;
                    found.slot = slot;
                    // Most often the first hit is the nearest: what its record reads is fetched
                    // while the walk goes on.
                    _mm_prefetch(reinterpret_cast<const char *>(&t.corners[slot]), _MM_HINT_T0);
                    _mm_prefetch(reinterpret_cast<const char *>(&t.meshBounds[mesh]), _MM_HINT_T0);
                    if (p.axes[lane] & TTree::OwnRecordBit) {
                        const PolyMesh *owner = t.meshes[mesh];
                        for (size_t line = 0; line < sizeof(PolyMesh); line += 64)
                            _mm_prefetch(reinterpret_cast<const char *>(owner) + line, _MM_HINT_T0);
                    }
                    found.a = a[at];
                    found.b = b[at];
                    found.point = {px[at], py[at], pz[at]};
                }
            }
        }
        // The nearest waiting child no farther than the best hit.
        while (top > 0 && best >= 0 && stack[top - 1].entry > best)
            --top;
        if (top == 0)
            break;
        node = stack[--top].child;
    }
    return found;
}

template <class TBoxes> inline float Walk(CMyRectangle &c, Vector3 direction, Vector3 origin, TTraceState &ts)
{
    const TTree &t = c.tree;
    // Every mesh below is untransformed: the ray in object space is the one each mesh makes.
    const Transform3x4 &toObject = t.toObject;
    const Vector3 d = toObject.Direction(direction), o = toObject.Point(origin);
    const Vector3 inv{Inverse(d.x), Inverse(d.y), Inverse(d.z)};
    TRay ray;
    ray.ox = _mm_set1_ps(o.x), ray.oy = _mm_set1_ps(o.y), ray.oz = _mm_set1_ps(o.z);
    ray.ix = _mm_set1_ps(inv.x), ray.iy = _mm_set1_ps(inv.y), ray.iz = _mm_set1_ps(inv.z);
    ray.dx = _mm_set1_ps(d.x), ray.dy = _mm_set1_ps(d.y), ray.dz = _mm_set1_ps(d.z);
    using N = TTree::TNode;
    ray.nearX = inv.x >= 0 ? offsetof(N, minX) : offsetof(N, maxX);
    ray.farX = inv.x >= 0 ? offsetof(N, maxX) : offsetof(N, minX);
    ray.nearY = inv.y >= 0 ? offsetof(N, minY) : offsetof(N, maxY);
    ray.farY = inv.y >= 0 ? offsetof(N, maxY) : offsetof(N, minY);
    ray.nearZ = inv.z >= 0 ? offsetof(N, minZ) : offsetof(N, maxZ);
    ray.farZ = inv.z >= 0 ? offsetof(N, maxZ) : offsetof(N, minZ);
    const TBoxes boxes(ray);
    // A mesh refuses a ray whose hit lies on it only where rounding puts the hit outside its box
    // or rectangle: the walk asks only the nearest hit's mesh, after the walk, so that no mesh's
    // bounds are waited for on the way. The nearest of all hits is the nearest of those the meshes
    // take when its own mesh takes it; otherwise the walk is made again asking every mesh.
    TFound found = Find<TBoxes, false>(t, boxes, o, d, ts);
    if (found.packet && !MeshTakes(t.meshBounds[found.mesh], o, d, ts))
        found = Find<TBoxes, true>(t, boxes, o, d, ts);
    if (const TTree::TPacket *winner = found.packet) {
        // The hit record as the winning mesh's own search would fill it, from the tree's copy of
        // its triangle and corners; a mesh the corners do not describe fills it itself (its
        // triangle cache is not read again).
        const float best = found.best;
        PolyMesh *mesh = t.meshes[found.mesh];
        const TTree::TCorners &k = t.corners[found.slot];
        const int32_t bestFace = k.face;
        const int lane = found.lane;
        const Vector3 faceNormal{winner->nx[lane], winner->ny[lane], winner->nz[lane]};
        const TTree::TMeshBounds &m = t.meshBounds[found.mesh];
        if (m.recordFromCorners) {
            const Vector3 normals[3]{{k.normal[0][0], k.normal[0][1], k.normal[0][2]},
                                     {k.normal[1][0], k.normal[1][1], k.normal[1][2]},
                                     {k.normal[2][0], k.normal[2][1], k.normal[2][2]}};
            const Vector3 tex[3]{{k.tex[0][0], k.tex[0][1], 0}, {k.tex[1][0], k.tex[1][1], 0}, {k.tex[2][0], k.tex[2][1], 0}};
            static const Transform3x4 identity;
            PolyMesh::FillHitCorners(ts.CurrentHit, identity, identity, faceNormal, bestFace, best, found.a, found.b,
                                     found.point, normals, m.texCoords ? tex : nullptr);
            ts.BestHitDistance = best;
        } else {
            MeshTriangle hit;
            hit.normal = faceNormal;
            hit.faceNumber = bestFace;
            hit.firstIndex = 3 * bestFace;
            ts.BestHitDistance = mesh->FillHit(ts, hit, best, found.a, found.b, found.point);
        }
        ts.BestHitPrimitive = mesh;
        ts.SavedHit = ts.CurrentHit;
    }
    if (ts.BestHitPrimitive)
        ts.CurrentHit = ts.SavedHit;
    return ts.BestHitDistance;
}

// The walk compiled for AVX2, everything it calls in line.
RT_WIDE __attribute__((flatten)) float WalkWide(CMyRectangle &c, Vector3 direction, Vector3 origin, TTraceState &ts)
{
    return Walk<TWideBoxes>(c, direction, origin, ts);
}

}  // namespace rt_search_tree

float SearchTree(CMyRectangle &c, Vector3 direction, Vector3 origin, TTraceState &ts)
{
    using namespace rt_search_tree;
    return c.tree.wideBoxes ? WalkWide(c, direction, origin, ts) : Walk<TNarrowBoxes>(c, direction, origin, ts);
}
