// The eight-wide search tree of a top-level container, its building: binned surface-area
// splits over its triangles' boxes, subtrees built side by side, the pieces joined into one tree.
#include "RtSearchTreeItems.h"

#include "RtMaterial.h"
#include "RtTaskPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

namespace rt_search_tree {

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

// An array kept from an earlier build made n long, its elements unset: grown without copying
// what it held, and given back when it holds more than twice what this build needs.
template <class T> void Fit(std::vector<T, TTree::TLargePageAllocator<T>> &v, size_t n)
{
    if (n > v.capacity() || v.capacity() / 2 > n) {
        v = {};
        v.reserve(n);
    }
    v.resize(n);
}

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

    // The range's boxes; unordered tells whether a centre is NaN.
    static TRange Measure(const TItem *items, int first, int count, bool *unordered = nullptr)
    {
        TRange r;
        r.first = first;
        r.count = count;
        __m128 nan = _mm_setzero_ps();
        for (int k = first; k < first + count; ++k) {
            const TItem &i = items[size_t(k)];
            r.bounds.Grow(i.lo, i.hi);
            const __m128 c = i.Centre();
            nan = _mm_or_ps(nan, _mm_cmpunord_ps(c, c));
            r.centres.Grow(c, c);
        }
        if (unordered)
            *unordered = (_mm_movemask_ps(nan) & 7) != 0;
        return r;
    }

    // The same in chunks side by side, added up in order; one by one where a centre is NaN (a
    // minimum or maximum then depends on the order).
    TRange MeasureInChunks(int count) const
    {
        const auto n = size_t(ChunksOf(count));
        if (!SideBySide() || n == 1)
            return Measure(items, 0, count);
        std::vector<TRange> chunks(n);
        std::vector<char> unordered(n, 0);
        TRange all;
        all.count = count;
        pool.Each(n, [&](size_t k) {
            bool nan = false;
            chunks[k] = Measure(items, ChunkFrom(all, k, n), ChunkFrom(all, k + 1, n) - ChunkFrom(all, k, n), &nan);
            unordered[k] = nan;
        });
        if (std::find(unordered.begin(), unordered.end(), 1) != unordered.end())
            return Measure(items, 0, count);
        TRange r = all;
        for (const TRange &c : chunks) {
            r.bounds.Grow(c.bounds);
            r.centres.Grow(c.centres);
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
        // Whether the centre falls below the cut before bin split on the axis, the bins compared
        // in their register (a trip through memory would make each item wait for its store).
        static __m128i Cut(int split) { return _mm_set1_epi32(split); }
        bool Below(__m128 c, int axis, __m128i cut) const
        {
            return (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(Of(c), cut))) >> axis) & 1;
        }
    };
    // Ranges at least this large keep the order of each side's items when cut (the others' items
    // are swapped in place); where a centre is NaN, their sides' centre boxes are made in pieces.
    static constexpr int StableSide = 65536, Pieces = 8;
    // Where piece k of a range of StableSide or more begins, from the range's first item.
    static int PieceFrom(const TRange &r, int k) { return r.count * k / Pieces; }
    // Ranges of two chunks or more are counted and partitioned chunk by chunk side by side (any
    // number of chunks gives the same bins and the same order of the items).
    static constexpr int ChunkSide = 4096, MostChunks = 32;
    static int ChunksOf(int count) { return std::clamp(count / ChunkSide, 1, MostChunks); }
    static int ChunkFrom(const TRange &r, size_t k, size_t chunks) { return int(int64_t(r.count) * int64_t(k) / int64_t(chunks)); }
    // One thread works one by one: chunks would only cost it more passes over the items.
    bool SideBySide() const { return pool.Threads() > 1; }
    // The cost of a node's boxes beside one packet's four triangles, and the largest leaf that
    // cost may leave uncut. A ray that leaves the cache waits about as long for a packet's lines
    // as for a node's, so a node costs what a packet does and leaves stay small.
    static constexpr float NodeCost = 1;
    static constexpr int LargestLeaf = 8;
    static float Packets(int triangles) { return float((triangles + 3) / 4); }

    // Items first + from .. first + to into the bins; answers whether a centre is NaN.
    // A long run is counted into two sets of bins, the even items' and the odd ones', added up
    // after: neighbouring items mostly fall in one bin, and each would wait for the bin the one
    // before it has just grown. The boxes come out the same but for the sign of a zero, which no
    // node's box (padded) or area keeps.
    bool Count(int first, int from, int to, const TBinning &binning, TBins &out) const
    {
        __m128 unordered = _mm_setzero_ps();
        const auto add = [&](const TItem &i, TBins &bins) {
            const __m128 c = i.Centre();
            unordered = _mm_or_ps(unordered, _mm_cmpunord_ps(c, c));
            alignas(16) int32_t b[4];
            _mm_store_si128(reinterpret_cast<__m128i *>(b), binning.Of(c));
            for (size_t a = 0; a < 3; ++a) {
                bins.box[a][size_t(b[a])].Grow(i.lo, i.hi);
                ++bins.count[a][size_t(b[a])];
            }
        };
        int k = from;
        if (to - from >= TwoBinSetsFrom) {
            TBins odd;
            odd.Reset(binning.used);
            for (; k + 1 < to; k += 2) {
                add(items[size_t(first + k)], out);
                add(items[size_t(first + k + 1)], odd);
            }
            out.Add(odd, binning.used);
        }
        for (; k < to; ++k)
            add(items[size_t(first + k)], out);
        return (_mm_movemask_ps(unordered) & 7) != 0;
    }
    static constexpr int TwoBinSetsFrom = 128;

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
    // grown; answers where the others begin (cut, which the bins' counts give). The k-th item
    // from the front that belongs above is swapped with the k-th from the back that belongs below
    // (where a scan from each end, swapping as they meet such items, would swap them). Their
    // places are gathered a block at a time, written whichever way an item's test goes, so that
    // the scans do not branch on it.
    int Partition(const TRange &r, int axis, int split, const TBinning &binning, int cut, TBox &leftCentres,
                  TBox &rightCentres)
    {
        constexpr int Block = 64;
        std::array<int, Block> front, back;
        int frontCount = 0, frontTaken = 0, backCount = 0, backTaken = 0;
        int f = r.first, b = r.first + r.count - 1;
        const __m128i cutBin = TBinning::Cut(split);
        const __m128 infinite = _mm_set1_ps(INFINITY), belowAll = _mm_set1_ps(-INFINITY);
        // Item i's side: whether it belongs below, its centre grown into that side's box. The
        // other side's box grows by an infinite box, which leaves it as it is: a box grown so
        // waits only for its own last step. (A NaN centre would differ, but then the sides'
        // centre boxes come from the bins.)
        const auto side = [&](int i) {
            const __m128 c = items[size_t(i)].Centre();
            const bool isBelow = binning.Below(c, axis, cutBin);
            const __m128 below = _mm_castsi128_ps(_mm_set1_epi32(-int(isBelow)));
            leftCentres.min = _mm_min_ps(leftCentres.min, Select(below, c, infinite));
            leftCentres.max = _mm_max_ps(leftCentres.max, Select(below, c, belowAll));
            rightCentres.min = _mm_min_ps(rightCentres.min, Select(below, infinite, c));
            rightCentres.max = _mm_max_ps(rightCentres.max, Select(below, belowAll, c));
            return isBelow;
        };
        for (;;) {
            if (frontTaken == frontCount && f < cut) {
                frontTaken = frontCount = 0;
                for (; f < cut && frontCount < Block; ++f) {
                    front[size_t(frontCount)] = f;
                    frontCount += !side(f);
                }
            }
            if (backTaken == backCount && b >= cut) {
                backTaken = backCount = 0;
                for (; b >= cut && backCount < Block; --b) {
                    back[size_t(backCount)] = b;
                    backCount += side(b);
                }
            }
            const int pairs = std::min(frontCount - frontTaken, backCount - backTaken);
            if (pairs == 0) {
                if ((frontTaken == frontCount && f >= cut) || (backTaken == backCount && b < cut))
                    break;  // the front's and the back's are as many: both ends are done
                continue;
            }
            for (int k = 0; k < pairs; ++k)
                std::swap(items[size_t(front[size_t(frontTaken + k)])], items[size_t(back[size_t(backTaken + k)])]);
            frontTaken += pairs;
            backTaken += pairs;
        }
        // The rest of each end holds its own side only: their centres.
        for (; f < cut; ++f)
            side(f);
        for (; b >= cut; --b)
            side(b);
        return cut;
    }

    // The same keeping each side's order: each chunk copies its items to their places in the
    // spare array (those below the cut after the earlier chunks' below, the others likewise),
    // then the range is copied back.
    int PartitionKeepingOrder(const TRange &r, int axis, int split, const std::vector<TBins> &chunks,
                              const TBinning &binning, TBox &leftCentres, TBox &rightCentres)
    {
        const size_t n = chunks.size();
        std::vector<int> belowAt(n + 1), aboveAt(n + 1);
        const std::vector<int> belowIn = BelowInChunks(chunks, axis, split);
        int belowAll = 0;
        for (int b : belowIn)
            belowAll += b;
        belowAt[0] = r.first;
        aboveAt[0] = r.first + belowAll;
        for (size_t k = 0; k < n; ++k) {
            belowAt[k + 1] = belowAt[k] + belowIn[k];
            aboveAt[k + 1] = aboveAt[k] + ChunkFrom(r, k + 1, n) - ChunkFrom(r, k, n) - belowIn[k];
        }
        std::vector<TBox> lefts(n), rights(n);
        pool.Each(n, [&](size_t k) {
            int toBelow = belowAt[k], toAbove = aboveAt[k];
            const __m128i cutBin = TBinning::Cut(split);
            for (int i = r.first + ChunkFrom(r, k, n), end = r.first + ChunkFrom(r, k + 1, n); i < end; ++i) {
                const __m128 c = items[size_t(i)].Centre();
                const bool isBelow = binning.Below(c, axis, cutBin);
                (isBelow ? lefts : rights)[k].Grow(c, c);
                spare[size_t(isBelow ? toBelow++ : toAbove++)] = items[size_t(i)];
            }
        });
        for (size_t k = 0; k < n; ++k) {
            leftCentres.Grow(lefts[k]);
            rightCentres.Grow(rights[k]);
        }
        pool.Each(n, [&](size_t k) {
            const size_t from = size_t(r.first + ChunkFrom(r, k, n)), to = size_t(r.first + ChunkFrom(r, k + 1, n));
            std::copy(spare + from, spare + to, items + from);
        });
        return r.first + belowAll;
    }

    // How many items of the bins fall below the cut.
    static int BelowCut(const TBins &bins, int axis, int split)
    {
        int below = 0;
        for (int b = 0; b < split; ++b)
            below += bins.count[size_t(axis)][size_t(b)];
        return below;
    }

    // How many items of each chunk fall below the cut.
    static std::vector<int> BelowInChunks(const std::vector<TBins> &chunks, int axis, int split)
    {
        std::vector<int> below(chunks.size());
        for (size_t k = 0; k < chunks.size(); ++k)
            below[k] = BelowCut(chunks[k], axis, split);
        return below;
    }

    // Partition's cut with its swaps made chunk by chunk side by side. Partition swaps the k-th
    // item from the front that belongs above the cut with the k-th from the back that belongs
    // below, and the two meet where the items below end: each chunk finds its own such items and
    // their numbers k from the counts of the chunks before (after) it, parks them in the spare
    // array under their numbers, then takes its partners' items into their places. The sides'
    // centre boxes hold the same centres as Partition's (the order matters only for a NaN, when
    // they are made from the bins instead).
    int PartitionInChunks(const TRange &r, int axis, int split, const std::vector<TBins> &chunks,
                          const TBinning &binning, TBox &leftCentres, TBox &rightCentres)
    {
        const size_t n = chunks.size();
        const std::vector<int> belowIn = BelowInChunks(chunks, axis, split);
        int belowAll = 0;
        for (int b : belowIn)
            belowAll += b;
        const int cut = r.first + belowAll;
        const __m128i cutBin = TBinning::Cut(split);
        const auto isBelow = [&](int i) { return binning.Below(items[size_t(i)].Centre(), axis, cutBin); };
        // Of each chunk: the items before the cut that belong above, those after it that belong below.
        std::vector<int> aboveFront(n), belowBack(n);
        for (size_t k = 0; k < n; ++k) {
            const int from = r.first + ChunkFrom(r, k, n), to = r.first + ChunkFrom(r, k + 1, n);
            int belowBefore = 0;  // of the chunk's items before the cut
            if (to <= cut)
                belowBefore = belowIn[k];
            else if (from < cut)
                for (int i = from; i < cut; ++i)
                    belowBefore += isBelow(i);
            aboveFront[k] = std::max(0, std::min(to, cut) - from) - belowBefore;
            belowBack[k] = belowIn[k] - belowBefore;
        }
        std::vector<int> frontNumber(n, 0), backNumber(n, 0);
        for (size_t k = 1; k < n; ++k)
            frontNumber[k] = frontNumber[k - 1] + aboveFront[k - 1];
        for (size_t k = n - 1; k > 0; --k)
            backNumber[k - 1] = backNumber[k] + belowBack[k];
        const int swaps = frontNumber[n - 1] + aboveFront[n - 1];
        TItem *const parkedFront = spare + r.first, *const parkedBack = spare + r.first + swaps;
        // The chunk's items that move, front ones in order from the front and back ones from the
        // back, each given to move(position, number).
        const auto eachMoving = [&](size_t k, const auto &move) {
            const int from = r.first + ChunkFrom(r, k, n), to = r.first + ChunkFrom(r, k + 1, n);
            for (int i = from, number = frontNumber[k]; i < std::min(to, cut); ++i)
                if (!isBelow(i))
                    move(i, parkedFront, parkedBack, number++);
            for (int i = to - 1, number = backNumber[k]; i >= std::max(from, cut); --i)
                if (isBelow(i))
                    move(i, parkedBack, parkedFront, number++);
        };
        std::vector<TBox> lefts(n), rights(n);
        pool.Each(n, [&](size_t k) {
            for (int i = r.first + ChunkFrom(r, k, n), end = r.first + ChunkFrom(r, k + 1, n); i < end; ++i) {
                const __m128 c = items[size_t(i)].Centre();
                (binning.Below(c, axis, cutBin) ? lefts : rights)[k].Grow(c, c);
            }
            eachMoving(k, [this](int i, TItem *parked, TItem *, int number) { parked[number] = items[size_t(i)]; });
        });
        pool.Each(n, [&](size_t k) {
            eachMoving(k, [this](int i, TItem *, TItem *partners, int number) { items[size_t(i)] = partners[number]; });
        });
        for (size_t k = 0; k < n; ++k) {
            leftCentres.Grow(lefts[k]);
            rightCentres.Grow(rights[k]);
        }
        return cut;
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
            // A large range is binned in chunks side by side, their bins added up in order (a
            // range that keeps its order is counted by chunks even on one thread).
            std::vector<TBins> chunks;
            bool unordered = false;
            if (const size_t n = SideBySide() ? size_t(ChunksOf(r.count)) : 1; n > 1 || r.count >= StableSide) {
                chunks.resize(n);
                std::vector<char> chunkUnordered(n, 0);
                pool.Each(n, [&](size_t k) {
                    chunks[k].Reset(used);
                    chunkUnordered[k] = Count(r.first, ChunkFrom(r, k, n), ChunkFrom(r, k + 1, n), binning, chunks[k]);
                });
                for (size_t k = 0; k < n; ++k) {
                    counted.Add(chunks[k], used);
                    unordered = unordered || chunkUnordered[k];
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
                const bool keepOrder = r.count >= StableSide;
                if (unordered)
                    CentresInBins(r, axis, split, binning, keepOrder, left.centres, right.centres);
                const int below = keepOrder        ? PartitionKeepingOrder(r, axis, split, chunks, binning, leftCentres, rightCentres)
                                  : chunks.empty() ? Partition(r, axis, split, binning, r.first + BelowCut(counted, axis, split), leftCentres, rightCentres)
                                                   : PartitionInChunks(r, axis, split, chunks, binning, leftCentres, rightCentres);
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
    // Unused lanes keep a zero normal (and zero corners): every lane is written.
    void Fill(TTree &tree, const TPart::TLeaf &leaf, size_t packet) const
    {
        static const TSource unused{};
        for (int k = 0; k < (leaf.count + 3) / 4 * 4; ++k) {
            const TSource &s = k < leaf.count ? sources[items[size_t(leaf.first + k)].Index()] : unused;
            TTree::TPacket &p = tree.packets[packet + size_t(k / 4)];
            const size_t lane = size_t(k % 4);
            p.nx[lane] = s.nx;
            p.ny[lane] = s.ny;
            p.nz[lane] = s.nz;
            p.bx[lane] = s.bx;
            p.by[lane] = s.by;
            p.bz[lane] = s.bz;
            p.edge1P[lane] = s.edge1P;
            p.edge1Q[lane] = s.edge1Q;
            p.edge2Q[lane] = s.edge2Q;
            p.det[lane] = s.det;
            p.axes[lane] = s.axes;
            p.mesh[lane] = s.mesh;
            tree.corners[(packet + size_t(k / 4)) * 4 + lane] = s.corners;
        }
    }

    // A leaf's sources brought into the cache a few leaves before Fill reads them.
    static constexpr size_t SourcesAhead = 6;
    // As an instruction of its own: the compiler drops a prefetch whose line it sees no later
    // use of.
    static void Prefetch(const void *at) { asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(at))); }
    void PrefetchSources(const TPart::TLeaf &leaf) const
    {
        for (int k = 0; k < leaf.count; ++k) {
            const TSource &s = sources[items[size_t(leaf.first + k)].Index()];
            Prefetch(&s);
            Prefetch(&s.corners);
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
    static constexpr int CutAheadSide = 4096;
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
    Fit(tree.nodes, nodes);
    Fit(tree.packets, packets);
    Fit(tree.corners, packets * 4);
    const auto copy = [&](TPart &p) {
        size_t packet = p.packetOffset;
        const size_t leaves = p.leaves.size();
        for (size_t k = 0; k < leaves; ++k) {
            // The leaves' triangles lie all over the sources: what the leaves a few ahead read is
            // asked for now.
            if (k + TBuilder::SourcesAhead < leaves)
                builder.PrefetchSources(p.leaves[k + TBuilder::SourcesAhead]);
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

}  // namespace rt_search_tree

struct TSearchTreeScratch::TArrays {
    rt_search_tree::TScratch<rt_search_tree::TSource> sources;
    rt_search_tree::TScratch<rt_search_tree::TItem> items, spare;
};
TSearchTreeScratch::TSearchTreeScratch() = default;
TSearchTreeScratch::~TSearchTreeScratch() = default;

void BuildSearchTree(CMyRectangle &c, bool plainWalk, TTaskPool *threads, TSearchTreeScratch *scratch)
{
    using namespace rt_search_tree;
    // The last tree's arrays are written over (its pages are mapped); freed if no tree is made.
    TTree last = std::move(c.tree);
    c.tree = {};
    if (plainWalk)
        return;
    std::optional<TTaskPool> ownThreads;
    TTaskPool &pool = threads ? *threads : ownThreads.emplace();
    // The children's meshes side by side (a scene's container holds one child a furniture object),
    // with their triangles counted in the same pass.
    std::vector<std::vector<PolyMesh *>> below(c.children.size());
    std::vector<std::vector<size_t>> counts(c.children.size());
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
        if (!collected[k])
            return;
        counts[k].reserve(below[k].size());
        for (PolyMesh *mesh : below[k]) {
            if (mesh->triangles.empty() && !mesh->indices.empty())
                mesh->BuildTriangleCache();
            counts[k].push_back(mesh->triangles.size());
        }
    });
    std::vector<PolyMesh *> walk;
    // Where each mesh's triangles start among all.
    std::vector<size_t> start(1, 0);
    for (size_t k = 0; k < below.size(); ++k) {
        if (!collected[k])
            return;
        walk.insert(walk.end(), below[k].begin(), below[k].end());
        for (const size_t n : counts[k])
            start.push_back(start.back() + n);
    }
    if (walk.size() < 2)
        return;
    const size_t triangles = start.back();
    if (triangles == 0 || triangles >= MaxTriangles)
        return;
    // Filled on the threads, so left unset here; in large pages, so that the threads' first
    // writes take a few page faults instead of thousands (none where the arrays are kept).
    std::optional<TSearchTreeScratch> ownScratch;
    TSearchTreeScratch &kept = scratch ? *scratch : ownScratch.emplace();
    if (!kept.arrays)
        kept.arrays = std::make_unique<TSearchTreeScratch::TArrays>();
    TScratch<TSource> &sources = kept.arrays->sources;
    TScratch<TItem> &items = kept.arrays->items, &spare = kept.arrays->spare;
    Fit(sources, triangles);
    Fit(items, triangles);
    // The meshes' bounds made in the same pass, which reads each mesh's record anyway.
    c.tree.meshBounds.resize(walk.size());
    pool.ForEach(walk.size(), 64, [&](size_t m) {
        const PolyMesh &mesh = *walk[m];
        const bool twoSided = mesh.material && mesh.material->transparence[0] > 0, fromCorners = RecordFromCorners(mesh);
        c.tree.meshBounds[m] = {mesh.boxMin, mesh.boxMax, mesh.screenRect, fromCorners, mesh.texCoords != nullptr};
        const uint32_t flags = (twoSided ? TTree::TwoSidedBit : 0u) | (fromCorners ? 0u : TTree::OwnRecordBit);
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
            sources[at] = MakeSource(mesh, t, uint32_t(m), flags);
            ++at;
        }
    });
    Fit(spare, triangles);
    TBuilder builder{sources.data(), walk, items.data(), spare.data(), pool};
    TPart root;
    root.root = builder.Node(root, builder.MeasureInChunks(int(triangles)), 0);
    if (root.depth >= MaxDepth) {
        c.tree = {};
        return;  // lopsided beyond the search's stack: walked child by child
    }
    c.tree.nodes = std::move(last.nodes);
    c.tree.packets = std::move(last.packets);
    c.tree.corners = std::move(last.corners);
    Join(root, builder, c.tree);
    c.tree.toObject = walk[0]->toObject;
    c.tree.meshes = std::move(walk);
    c.tree.wideBoxes = __builtin_cpu_supports("avx2");
}
