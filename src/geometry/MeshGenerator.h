#pragma once
// The mesh generator behind the triangulation of contours with holes: Delaunay insertion
// of all contour points into an enclosing rectangle, recovery of the contour edges by
// diagonal flips, and removal of the triangles outside the contours (even-odd rule).
// No point is ever added: the output triangles use input points only.
//
// A generation either succeeds completely or fails with a reason; a failed generation
// gives no triangles, and no triangle ever uses a corner of the enclosing rectangle.
#include "framework/Error.h"

#include <QLoggingCategory>
#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcMeshGenerator)

namespace Triangulate {

// The next and previous corner of a triangle.
inline int Next3(int i) { return i == 2 ? 0 : i + 1; }
inline int Prev3(int i) { return i == 0 ? 2 : i - 1; }

// The one tolerance of the generator: merging equal points, dropping repeated contour
// points, and the threshold of the segment predicates.
constexpr double ZERO = 1e-12;
// Corners and neighbours of a triangle.
constexpr int NUM_TRI = 3;

// A small fixed-size vector; the generator uses Vect2D.
template <class T, int DIM>
class Vect {
    static_assert(DIM > 0 && DIM < 5, "DIM>0 && DIM<5");

public:
    Vect() = default;
    Vect(T x, T y)
        requires(DIM == 2)
        : FV{x, y}
    {
    }

    T X() const { return FV[0]; }
    T Y() const { return FV[1]; }
    T &operator[](int i) { return FV[i]; }
    T operator[](int i) const { return FV[i]; }

    Vect &operator+=(const Vect &o)
    {
        for (int i = 0; i < DIM; ++i)
            FV[i] += o.FV[i];
        return *this;
    }
    Vect &operator-=(const Vect &o)
    {
        for (int i = 0; i < DIM; ++i)
            FV[i] -= o.FV[i];
        return *this;
    }
    friend Vect operator-(Vect a, const Vect &b) { return a -= b; }
    friend Vect operator+(Vect a, const Vect &b) { return a += b; }

    T module() const
    {
        T s = 0;
        for (int i = 0; i < DIM; ++i)
            s += FV[i] * FV[i];
        return std::sqrt(s);
    }

private:
    std::array<T, DIM> FV{};
};

using Vect2D = Vect<double, 2>;

// One output triangle: three indices into the input points.
struct HTri {
    std::int32_t Index[3] = {0, 0, 0};

    std::int32_t &operator[](int i);
    std::int32_t operator[](int i) const;
};

// The generator's errors. They never leave the generator: HGrid::Generate turns them
// into a failed generation with the reason.
class Except {
public:
    Except(QString description, const char *file, int line);
    virtual ~Except() = default;
    virtual int Code() const = 0;
    virtual const char *Kind() const = 0;
    // "FILE:<file> - LINE:<line>;" and "    <kind>: <description>" on two lines.
    QString Report() const;
    const QString &Description() const { return FDescription; }

private:
    QString FFile;
    int FLine;
    QString FDescription;
};

class ExceptMem : public Except {
public:
    using Except::Except;
    int Code() const override { return 103; }
    const char *Kind() const override { return "MEM"; }
};

class ExceptInter : public Except {
public:
    using Except::Except;
    int Code() const override { return 104; }
    const char *Kind() const override { return "INTERNAL"; }
};

// Positions in the grid's point and triangle lists; NONE refers to nothing.
using IterGPnt = std::int32_t;
using IterGCell = std::int32_t;
constexpr std::int32_t NONE = -1;

// A grid point: its coordinates and its position among the input points (corner points
// of the enclosing rectangle have none).
struct HGrdPnt : Vect2D {
    std::int32_t Index = NONE;
};

struct HGrdTri {
    std::array<IterGPnt, NUM_TRI> Pnt{NONE, NONE, NONE};    // counter-clockwise
    std::array<IterGCell, NUM_TRI> Cell{NONE, NONE, NONE};  // neighbour i across corner i -> i+1
    std::uint8_t Outer = 0;                                  // 1 = outside the contours
    std::int32_t Count = 0;                                  // inside/outside parity of FlagOuterTris

    // List bookkeeping of the grid.
    IterGCell Prev = NONE, Next = NONE;
    std::uint32_t Visit = 0;
    bool Alive = false;
};

// A directed contour segment (or a cavity edge while a point is inserted).
struct HFroSeg {
    IterGPnt Start = NONE, End = NONE;
    IterGCell Cell = NONE, Neighbour = NONE;
    std::uint8_t Restored = 0;
};

// One closed contour as its ordered segments.
struct HFront {
    std::vector<HFroSeg> Segments;
};

struct HRect {
    Vect2D Min, Max;
};

class HGrid {
public:
    // The input stage: contour points (each contour closed by a repeat of its first point)
    // and the entry count of every contour. Sizes must match the points (checked by HPolygon).
    void Init(const std::vector<Vect2D> &points, const std::vector<std::int32_t> &sizes);
    // Runs the four steps. False when the generation failed; ErrorText() tells why and no
    // triangles are left.
    bool Generate();
    const QString &ErrorText() const { return FError; }

    // The triangles in list order, as indices of input points.
    std::vector<HTri> Triangles() const;

    void InitTriangles();
    void CheckBoundIntegr();
    void FlagOuterTris();
    void RemoveOuterTris();

    // Read access for checks.
    const std::vector<HGrdPnt> &Points() const { return FPoints; }
    const HGrdTri &Tri(IterGCell t) const { return FTris[t]; }
    IterGCell FirstTri() const { return FHead; }
    int TriCount() const { return FLiveCount; }

private:
    // Triangle list.
    IterGCell NewTri();
    void EraseTri(IterGCell t);
    void UnlinkNeighbours(IterGCell t);
    long double Orientation(IterGPnt a, IterGPnt b, IterGPnt c) const;
    bool IsCounterClockwise(IterGPnt a, IterGPnt b, IterGPnt c) const;

    // Point insertion.
    void InsertPoint(IterGPnt pnt);
    IterGCell Locate(const Vect2D &p) const;
    IterGCell NextCell(IterGCell t, const Vect2D &p) const;
    bool IsInsideCircle(IterGCell t, const Vect2D &p) const;
    bool IsVisible(IterGCell t, IterGCell neighbour, const Vect2D &p) const;
    int EdgeTo(IterGCell t, IterGCell neighbour) const;
    bool IsVisibleAcross(IterGCell t, int k, const Vect2D &p) const;
    // Removes the cavity of p from cell on; its edges are FCavity's first `count`.
    bool RemoveCells(IterGCell cell, const Vect2D &p, size_t &count, size_t &last);

    // Boundary recovery.
    IterGCell NextCell(IterGCell t, const HFroSeg &seg, IterGCell previous) const;
    void SwapTriangles(IterGCell t1, IterGCell t2);
    // Whether stop(t) holds for a triangle t around s, asked in the order of TrianglesAround.
    template <class F> bool AnyAround(IterGPnt s, F stop) const;
    void TrianglesAround(IterGPnt s, std::vector<IterGCell> &out) const;
    bool HasEdge(IterGPnt s, IterGPnt e) const;
    void RestoreSegment(HFroSeg &seg, std::vector<IterGCell> &around);
    bool SplitAtPointsInside(HFront &front, size_t k);

    void CheckInputNotDegenerate() const;
    void CheckResult() const;

    std::vector<HGrdPnt> FPoints;
    std::vector<HGrdTri> FTris;
    std::vector<IterGCell> FFree;
    IterGCell FHead = NONE, FTail = NONE;
    int FLiveCount = 0;
    std::vector<HFront> FFronts;
    std::array<IterGPnt, 4> FCorners{NONE, NONE, NONE, NONE};
    HRect FRect;
    int FInputPointCount = 0;

    // Working data of the steps.
    IterGCell FLastTri = NONE;
    std::uint32_t FVisit = 0;
    std::vector<IterGCell> FPointTri; // one triangle around every point, from CheckBoundIntegr to FlagOuterTris
    std::vector<std::pair<double, IterGPnt>> FByX; // contour points (x, position) by x, made when a segment is split
    std::vector<std::uint32_t> FEndSeen; // the insertion that last ended a cavity segment at a point
    struct Frame {
        IterGCell cell;
        std::int8_t edge, left, lastEdge; // next edge, edges left, the edge the plain order ends on
        bool lastPath;                    // every edge taken to here was the last of its triangle
    };
    std::vector<Frame> FCavityStack; // kept at its largest size; RemoveCells counts its own
    std::vector<HFroSeg> FCavity;
    QString FError;
};

// Input and output record of one triangulation.
class HPolygon {
public:
    std::vector<Vect2D> Points;              // all contours, each closed by a repeat of its first point
    std::vector<std::int32_t> ContourSizes;  // entries per contour, closing repeat included
    std::vector<HTri> Triangles;             // output, appended by Triangulate

    // Appends the triangles of the current contours. False when the generation failed
    // (nothing appended); ErrorText() gives the reason.
    [[nodiscard]] bool Triangulate();
    const QString &ErrorText() const { return FError; }

private:
    QString FError;
};

// In line: every insertion makes and removes triangles.
inline IterGCell HGrid::NewTri()
{
    IterGCell t;
    if (!FFree.empty()) {
        t = FFree.back();
        FFree.pop_back();
    } else {
        t = IterGCell(FTris.size());
        FTris.emplace_back();
    }
    HGrdTri &tri = FTris[t];
    tri.Pnt = {NONE, NONE, NONE};
    tri.Cell = {NONE, NONE, NONE};
    tri.Outer = 0;
    tri.Count = 0;
    tri.Next = NONE;
    tri.Visit = 0;
    tri.Alive = true;
    tri.Prev = FTail;
    if (FTail != NONE)
        FTris[FTail].Next = t;
    else
        FHead = t;
    FTail = t;
    ++FLiveCount;
    return t;
}

inline void HGrid::EraseTri(IterGCell t)
{
    HGrdTri &tri = FTris[t];
    NK_CHECK_TEXT(tri.Alive, "ptri");
    if (tri.Prev != NONE)
        FTris[tri.Prev].Next = tri.Next;
    else
        FHead = tri.Next;
    if (tri.Next != NONE)
        FTris[tri.Next].Prev = tri.Prev;
    else
        FTail = tri.Prev;
    tri.Alive = false;
    FFree.push_back(t);
    --FLiveCount;
    if (FLastTri == t)
        FLastTri = NONE;
}

// In line: every fan triangle of an insertion is checked with it.
inline bool HGrid::IsCounterClockwise(IterGPnt a, IterGPnt b, IterGPnt c) const
{
    // Doubles decide when the result is clear of their rounding error.
    const Vect2D &pa = FPoints[a], &pb = FPoints[b], &pc = FPoints[c];
    const double left = (pb.X() - pa.X()) * (pc.Y() - pa.Y()), right = (pb.Y() - pa.Y()) * (pc.X() - pa.X());
    const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right)); // (3 + 16 eps) eps
    const double det = left - right;
    if (det > bound)
        return true;
    if (det < -bound)
        return false;
    return Orientation(a, b, c) > 0;
}

} // namespace Triangulate
