/*
 * Turns closed contours into triangles given as indices of the input points. HPolygon::Triangulate
 * checks sizes and coordinates, then hands them to a fresh HGrid: Init merges equal points and
 * makes each closed contour a chain of segments, Generate builds, checks and trims the triangle
 * list, and Triangles translates grid positions back to input indices. These steps share the
 * grid's points, fronts and linked triangle list, so their order counts. Failures inside Generate
 * travel as exceptions and come out as a false result with the reason in FError.
 */
#include "geometry/MeshGenerator.h"

#include "framework/Error.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <new>

// The threshold leaves the timing messages off by default and lets the failure warnings through;
// logging rules can switch the timings on.
Q_LOGGING_CATEGORY(lcMeshGenerator, "nk3d.geometry.meshgenerator", QtWarningMsg)

namespace Triangulate {

// A macro rather than a function, so that the file and line are those of the throw and the text
// stays a literal, as QStringLiteral requires.
#define MG_INTERNAL(text) ExceptInter(QStringLiteral(text), __FILE__, __LINE__)

std::int32_t &HTri::operator[](int i)
{
    NK_CHECK_TEXT(i >= 0 && i < 3, "i>=00 && i<3");
    return Index[i];
}

std::int32_t HTri::operator[](int i) const
{
    NK_CHECK_TEXT(i >= 0 && i < 3, "i>=00 && i<3");
    return Index[i];
}

Except::Except(QString description, const char *file, int line)
    : FFile(QString::fromUtf8(file)), FLine(line), FDescription(std::move(description))
{
}

QString Except::Report() const
{
    return QStringLiteral("FILE:%1 - LINE:%2;\n    %3: %4\n")
        .arg(FFile)
        .arg(FLine)
        .arg(QString::fromLatin1(Kind()), FDescription);
}

// ---------------------------------------------------------------- triangle list

void HGrid::UnlinkNeighbours(IterGCell t)
{
    // Clears only the links that point back to t. The entries of t itself stay as they are.
    for (IterGCell n : FTris[t].Cell)
        if (n != NONE)
            for (IterGCell &back : FTris[n].Cell)
                if (back == t)
                    back = NONE;
}

long double HGrid::Orientation(IterGPnt a, IterGPnt b, IterGPnt c) const
{
    // Twice the signed area of the triangle, positive when a, b, c run counter-clockwise: (0,0),
    // (2,0), (0,3) give 2*3 - 0*0 = 6. One operand is widened before each subtraction, so the
    // differences are already taken in extended precision.
    const Vect2D &pa = FPoints[a], &pb = FPoints[b], &pc = FPoints[c];
    return (static_cast<long double>(pb.X()) - pa.X()) * (static_cast<long double>(pc.Y()) - pa.Y()) -
           (static_cast<long double>(pb.Y()) - pa.Y()) * (static_cast<long double>(pc.X()) - pa.X());
}

// ---------------------------------------------------------------- input stage

namespace {

// Finds the point a new one merges with: the first registered whose coordinates both lie
// within ZERO of it. Points sit in square cells much larger than ZERO, so a match lies in
// the point's own cell or, near a cell border, in the cell beyond it. A tolerant ordering
// would not be a strict weak order (a ~ b and b ~ c without a ~ c), which no sorted
// container may be given.
class TPointMerger {
public:
    TPointMerger(size_t expected, const std::vector<HGrdPnt> &points) : FPoints(points)
    {
        // SlotOf masks the hash with size - 1, so the capacity must be a power of two. It starts
        // at no less than twice the expected points: 20 points take 16 to 32 to 64.
        size_t capacity = 16;
        while (capacity < 2 * expected)
            capacity *= 2;
        FSlots.assign(capacity, NONE);
        FCells.resize(capacity);
        FNext.reserve(expected);
    }

    // The registered position within ZERO of v, or NONE.
    IterGPnt Find(const Vect2D &v) const
    {
        std::int64_t x0, x1, y0, y1;
        CellsOf(v.X(), x0, x1);
        CellsOf(v.Y(), y0, y1);
        // One or two cells per axis are searched, so four at the utmost. Chains run from the
        // newest point to the oldest and cells come in no useful order, hence the lowest position
        // is kept explicitly.
        IterGPnt best = NONE;
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cy = y0; cy <= y1; ++cy)
                for (IterGPnt p = FSlots[SlotOf(cx, cy)]; p != NONE; p = FNext[size_t(p)])
                    if (std::fabs(FPoints[size_t(p)].X() - v.X()) <= ZERO &&
                        std::fabs(FPoints[size_t(p)].Y() - v.Y()) <= ZERO && (best == NONE || p < best))
                        best = p;
        return best;
    }

    // Registers position p, already in the points (positions come in increasing order from 0).
    void Add(IterGPnt p)
    {
        // FNext is indexed by position, so a skipped or repeated position would attach the chain
        // links to the wrong points.
        NK_CHECK(size_t(p) == FNext.size() && size_t(p) < FPoints.size());
        // Growing comes before the slot is looked up, because it moves the slots. Keeping at least
        // half of them empty is also what lets the probing in SlotOf end.
        if (2 * (FCount + 1) > FSlots.size())
            Grow();
        const std::int64_t x = CellOf(FPoints[size_t(p)].X()), y = CellOf(FPoints[size_t(p)].Y());
        const size_t slot = SlotOf(x, y);
        IterGPnt &head = FSlots[slot];
        // The new point goes to the front of its cell's chain and links to the former head, which
        // is NONE for a cell seen for the first time.
        FNext.push_back(head);
        if (head == NONE)
            ++FCount;
        head = p;
        FCells[slot] = {x, y};
    }

private:
    // Cells of 2^-20 below 2^14, where scaling by a power of two is exact. From 2^14 on,
    // neighbouring doubles lie further apart than ZERO, so only equal values match and the
    // value's bits serve as its cell.
    static constexpr double Scale = 1048576.0, Limit = 16384.0;
    static std::int64_t CellOf(double v)
    {
        // Rounding down instead of towards zero keeps the cells on both sides of zero apart: 0.5
        // gives 524288, and a tiny negative value gives -1, not 0. These numbers stay within 2^34
        // in size, far from the bit patterns of the large values below, so the two kinds cannot
        // collide.
        if (std::fabs(v) < Limit)
            return std::int64_t(std::floor(v * Scale));
        std::int64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    // The cells that may hold a value within ZERO of v.
    static void CellsOf(double v, std::int64_t &first, std::int64_t &last)
    {
        first = last = CellOf(v);
        if (std::fabs(v) >= Limit)
            return;
        const double offset = v * Scale - double(first); // in [0, 1), exact
        // About 2.1e-6 of a cell, twice the tolerance to leave room for rounding. Being far below
        // one half, it lets a value reach over one border of its cell but not both.
        constexpr double margin = 2 * ZERO * Scale;
        if (offset < margin)
            --first;
        if (offset > 1 - margin)
            ++last;
    }
    static std::uint64_t Hash(std::int64_t x, std::int64_t y)
    {
        // Unsigned arithmetic wraps without undefined behaviour, also for negative cells. The
        // shifts carry the high bits down, since the mask keeps only the low ones.
        std::uint64_t h = std::uint64_t(x) * 0x9E3779B97F4A7C15ull ^ (std::uint64_t(y) + 0x632BE59BD9B4E019ull);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 32);
    }
    // A slot holds the last point added to its cell, and the cell.
    size_t SlotOf(std::int64_t x, std::int64_t y) const
    {
        // Linear probing gives either the slot that holds the cell or the empty slot where it
        // belongs. Nothing is ever removed, so an empty slot proves that the cell is absent.
        const size_t mask = FSlots.size() - 1;
        for (size_t i = Hash(x, y) & mask;; i = (i + 1) & mask)
            if (FSlots[i] == NONE || (FCells[i].first == x && FCells[i].second == y))
                return i;
    }
    void Grow()
    {
        std::vector<IterGPnt> old(2 * FSlots.size(), NONE);
        std::vector<std::pair<std::int64_t, std::int64_t>> oldCells(old.size());
        // The swap comes first because SlotOf probes the member tables. Only the chain heads move;
        // the links in FNext go by position and stay valid.
        old.swap(FSlots);
        oldCells.swap(FCells);
        for (size_t k = 0; k < old.size(); ++k)
            if (old[k] != NONE) {
                const size_t i = SlotOf(oldCells[k].first, oldCells[k].second);
                FSlots[i] = old[k];
                FCells[i] = oldCells[k];
            }
    }

    const std::vector<HGrdPnt> &FPoints;
    std::vector<IterGPnt> FSlots; // open addressing by cell
    std::vector<std::pair<std::int64_t, std::int64_t>> FCells; // the cell of every slot in use
    std::vector<IterGPnt> FNext;  // the next point of the same cell, by position
    size_t FCount = 0;            // occupied slots
};

} // namespace

void HGrid::Init(const std::vector<Vect2D> &points, const std::vector<std::int32_t> &sizes)
{
    // The four extra places are for the corners of the enclosing rectangle, which InitTriangles
    // appends.
    FPoints.reserve(points.size() + 4);
    FFronts.reserve(sizes.size());
    TPointMerger known(points.size(), FPoints);
    auto registerPoint = [&](const Vect2D &v, std::int32_t index) {
        const IterGPnt found = known.Find(v);
        if (found != NONE)
            return found;
        // A merged point keeps the index of its first occurrence, so the output refers to that
        // entry for all its repeats.
        HGrdPnt p;
        p[0] = v.X();
        p[1] = v.Y();
        p.Index = index;
        FPoints.push_back(p);
        const IterGPnt position = IterGPnt(FPoints.size() - 1);
        known.Add(position);
        return position;
    };

    std::int32_t start = 0;
    for (std::int32_t size : sizes) {
        const std::int32_t offset = start;
        NK_CHECK(size >= 0 && std::int64_t(offset) + size <= std::int64_t(points.size()));
        // Advanced before any contour is skipped, so the next one still starts at its own entries.
        start += size;
        // A contour of one entry counts as closed and gives a front without segments; its point is
        // registered but, unless another contour uses it, not inserted.
        if (size == 0 || (points[offset + size - 1] - points[offset]).module() >= ZERO)
            continue; // not closed: no points, no front
        HFront &front = FFronts.emplace_back();
        front.Segments.reserve(size_t(size));
        const Vect2D &first = points[offset];
        const IterGPnt firstPnt = registerPoint(first, offset);
        IterGPnt previous = firstPnt;
        Vect2D previousCoords = first;
        for (std::int32_t i = 1; i < size; ++i) {
            const Vect2D &v = points[offset + i];
            if ((v - previousCoords).module() <= ZERO)
                continue;
            // The closing repeat is dropped here and the last segment is made after the loop. A
            // square of five entries gets three segments in the loop and the fourth, back to its
            // first point, below.
            if (i == size - 1 && (v - first).module() <= ZERO)
                continue;
            const IterGPnt pnt = registerPoint(v, offset + i);
            front.Segments.push_back(HFroSeg{previous, pnt, NONE, NONE, 0});
            previous = pnt;
            previousCoords = v;
        }
        if ((previousCoords - first).module() > ZERO)
            front.Segments.push_back(HFroSeg{previous, firstPnt, NONE, NONE, 0});
    }
    // Positions from here on belong to the rectangle's corners, which is how CheckResult
    // recognises them.
    FInputPointCount = int(FPoints.size());
}

// ---------------------------------------------------------------- driver

bool HGrid::Generate()
{
    FError.clear();
    QElapsedTimer total, step;
    total.start();
    step.start();
    try {
        // Runs before the corners join the points, and rejects input that could not enclose an
        // area.
        CheckInputNotDegenerate();
        InitTriangles();
        qCDebug(lcMeshGenerator, "InitTriangles() - %2.1f seconds", step.elapsed() * 0.001);
        step.restart();
        CheckBoundIntegr();
        qCDebug(lcMeshGenerator, "CheckBoundIntegr() - %2.1f seconds", step.elapsed() * 0.001);
        FlagOuterTris();
        // Depends on the flags just set: new triangles start with Outer at 0, so those at the
        // rectangle's corners would fail the check before FlagOuterTris.
        CheckResult();
        RemoveOuterTris();
        qCDebug(lcMeshGenerator, "Generation total - %2.1f seconds", total.elapsed() * 0.001);
        if (FLiveCount == 0)
            throw MG_INTERNAL("Generate - the contours enclose no area");
        return true;
    } catch (const Except &e) {
        qCWarning(lcMeshGenerator).noquote() << e.Report();
        FError = QString::fromLatin1(e.Kind()) + QStringLiteral(": ") + e.Description();
    } catch (const std::bad_alloc &) {
        // Built only to give the message the same form as the other errors; it is not thrown.
        const ExceptMem e(QStringLiteral("allocation error"), __FILE__, __LINE__);
        qCWarning(lcMeshGenerator).noquote() << e.Report();
        FError = QString::fromLatin1(e.Kind()) + QStringLiteral(": ") + e.Description();
    }
    // A failed generation leaves nothing behind that could reach the output.
    FTris.clear();
    // The free list, the list ends and the last triangle are positions in FTris, so they must go
    // with it.
    FFree.clear();
    FHead = FTail = FLastTri = NONE;
    FLiveCount = 0;
    return false;
}

std::vector<HTri> HGrid::Triangles() const
{
    std::vector<HTri> out;
    out.reserve(FLiveCount);
    // Follows the links because erased triangles keep their slots in FTris. Positions and input
    // indices differ: after a closed square of five entries, the next contour's first new point
    // has position 4 but index 5.
    for (IterGCell t = FHead; t != NONE; t = FTris[t].Next) {
        HTri tri;
        for (int i = 0; i < NUM_TRI; ++i)
            tri.Index[i] = FPoints[FTris[t].Pnt[i]].Index;
        out.push_back(tri);
    }
    return out;
}

void HGrid::CheckInputNotDegenerate() const
{
    // The points that get inserted are the segment ends.
    std::vector<bool> isUsed(FPoints.size(), false);
    // Marking the ends is enough, since in a closed chain each start is the end of another
    // segment.
    for (const HFront &front : FFronts)
        for (const HFroSeg &seg : front.Segments)
            isUsed[size_t(seg.End)] = true;
    std::vector<IterGPnt> used; // in increasing order
    for (size_t p = 0; p < isUsed.size(); ++p)
        if (isUsed[p])
            used.push_back(IterGPnt(p));
    if (used.size() < 3)
        throw MG_INTERNAL("Generate - fewer than three distinct contour points");
    // One point off the line through the first two is enough. For (0,0), (1,0), (2,0), (1,1) the
    // third point gives 0 and the fourth gives 1, which ends the search.
    for (size_t i = 2; i < used.size(); ++i)
        if (Orientation(used[0], used[1], used[i]) != 0)
            return;
    throw MG_INTERNAL("Generate - all contour points lie on one line");
}

void HGrid::CheckResult() const
{
    for (IterGCell t = FHead; t != NONE; t = FTris[t].Next) {
        const HGrdTri &tri = FTris[t];
        // Outer triangles may use the corners, as RemoveOuterTris takes them away next.
        if (tri.Outer != 0)
            continue;
        for (IterGPnt p : tri.Pnt)
            if (p >= FInputPointCount)
                throw MG_INTERNAL("RemoveOuterTris - an inner triangle uses a corner of the enclosing rectangle");
        if (!IsCounterClockwise(tri.Pnt[0], tri.Pnt[1], tri.Pnt[2]))
            throw MG_INTERNAL("RemoveOuterTris - an inner triangle is flat or turned");
    }
}

bool HPolygon::Triangulate()
{
    FError.clear();
    qCDebug(lcMeshGenerator, "Triangulation started");
    // Summed in 64 bits so that many large sizes cannot overflow. A negative size sets -1, which
    // takes the same failure path as a sum beyond the points; a smaller sum is accepted.
    std::int64_t total = 0;
    for (std::int32_t size : ContourSizes) {
        if (size < 0) {
            total = -1;
            break;
        }
        total += size;
    }
    if (total < 0 || total > std::int64_t(Points.size())) {
        FError = QStringLiteral("the contour sizes do not match the points");
        qCWarning(lcMeshGenerator).noquote() << FError;
        return false;
    }
    // Comparisons with NaN are false, so neither the merging nor the orientation tests could
    // decide anything with such a point.
    for (const Vect2D &p : Points)
        if (!std::isfinite(p.X()) || !std::isfinite(p.Y())) {
            FError = QStringLiteral("a contour point is not a finite number");
            qCWarning(lcMeshGenerator).noquote() << FError;
            return false;
        }

    HGrid grid;
    // Init runs outside the try block of Generate, so its allocation failures have to be caught
    // here.
    try {
        grid.Init(Points, ContourSizes);
    } catch (const std::bad_alloc &) {
        FError = QStringLiteral("MEM: allocation error");
        qCWarning(lcMeshGenerator).noquote() << FError;
        return false;
    }
    if (!grid.Generate()) {
        FError = grid.ErrorText();
        return false;
    }
    std::vector<HTri> result = grid.Triangles();
    // Earlier results are kept, so repeated calls accumulate triangles; an empty list simply takes
    // over the new one.
    if (Triangles.empty())
        Triangles = std::move(result);
    else
        Triangles.insert(Triangles.end(), result.begin(), result.end());
    return true;
}

} // namespace Triangulate
