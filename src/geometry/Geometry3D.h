#pragma once
// Intersection and containment tests in 3D: lines and planes, triangles, oriented boxes
// and the matrix between two axis frames. Degenerate input answers false (or 0) and
// leaves the outputs untouched.
#include "geometry/Vector3D.h"

#include <cstdint>
#include <list>
#include <vector>

// Crossing of the line through p along d with the plane through q with normal n;
// false (out untouched) when |n·d| < 1e-7.
bool CrossingLinePlane(D3DVECTOR &out, const D3DVECTOR &d, const D3DVECTOR &p, const D3DVECTOR &n,
                       const D3DVECTOR &q);
// The same with the parallel threshold 0.001.
bool CrossingLinePlaneCoarse(D3DVECTOR &out, const D3DVECTOR &d, const D3DVECTOR &p, const D3DVECTOR &n,
                             const D3DVECTOR &q);
// Closest points of the lines (a, da) and (b, db); false for parallel lines. Outputs may be null.
bool ClosestPointsOfLines3(D3DVECTOR *outA, D3DVECTOR *outB, const D3DVECTOR &da, const D3DVECTOR &a,
                           const D3DVECTOR &db, const D3DVECTOR &b);
bool ClosestPointsOfLinesCoarse3(D3DVECTOR *outA, D3DVECTOR *outB, const D3DVECTOR &da, const D3DVECTOR &a,
                                 const D3DVECTOR &db, const D3DVECTOR &b);
// Whether the segments a1–a2 and b1–b2 come together (their closest points lie on both).
bool CrossingSegments3(D3DVECTOR &outA, D3DVECTOR &outB, const D3DVECTOR &a1, const D3DVECTOR &a2,
                       const D3DVECTOR &b1, const D3DVECTOR &b2);
// Crossing of the segment a–b with the plane (q, n) strictly between a and b.
bool SegmentCrossesPlane3(D3DVECTOR &out, const D3DVECTOR &n, const D3DVECTOR &q, const D3DVECTOR &a,
                          const D3DVECTOR &b);
// Distance of p from the plane through q with normal n; a normal without length is a
// broken condition.
Extended CrossingLinePlaneDistance(const D3DVECTOR &p, const D3DVECTOR &n, const D3DVECTOR &q);
// 0 between the planes through b and c with the normal n, 1 on b's side, -1 on c's side.
int PlaneSide3(const D3DVECTOR &p, const D3DVECTOR &n, const D3DVECTOR &b, const D3DVECTOR &c);

// 0 outside or degenerate, 1 inside, 2 on an edge.
int PointInTriangle3(const D3DVECTOR &p, const D3DVECTOR &a, const D3DVECTOR &b, const D3DVECTOR &c, Extended tol);
// Whether the ray hits the triangle from its front side; t gets the ray parameter or FLT_MAX.
bool RayHitsTriangle3(const D3DVECTOR &o, const D3DVECTOR &d, const D3DVECTOR &q0, const D3DVECTOR &q1,
                      const D3DVECTOR &q2, float &t);
// Whether the ray hits any face of a mesh part placed by the world matrix m. Faces are
// index triples into positions, wound the other way than the ray test's front side.
bool RayHitsFaces(const D3DVECTOR &o, const D3DVECTOR &d, const std::vector<D3DVECTOR> &positions,
                  const std::vector<std::uint32_t> &faceIndices, const D3DMATRIX &m);
// Appends the points where the triangles A and B meet.
void TriangleCrossingPoints(std::vector<D3DVECTOR> &list, const D3DVECTOR A[3], const D3DVECTOR B[3]);
// Area of the overlap of two coplanar triangles.
Extended TriangleOverlapArea(const D3DVECTOR A[3], const D3DVECTOR B[3]);

// A triangle made ready for meeting many others: what the overlap tests need of it alone
// (its sides, area, normal and edge directions) is worked out once, the same way the tests
// above work it out per pair, so the answers are the same to the bit.
struct TContactTriangle {
    D3DVECTOR P[3];
    Extended Side[3];        // |P0 P1|, |P1 P2|, |P2 P0|
    Extended Area;           // TriangleArea3(P0, P1, P2)
    D3DVECTOR Normal;        // TriangleNormal3(P0, P1, P2)
    D3DVECTOR EdgeUnit[3];   // P[i] - P[i + 1], stored, then made unit
    Extended EdgeLength[3];  // its length before
    // For refusing edge pairs early: how far from edge i a point can lie and still count as on
    // it, and the largest |x| + |y| + |z| of the corners.
    double EdgeReach[3];
    double Extent;
    TContactTriangle() = default;
    explicit TContactTriangle(const D3DVECTOR T[3]);
};
void TriangleCrossingPoints(std::vector<D3DVECTOR> &list, const TContactTriangle &A, const TContactTriangle &B);
Extended TriangleOverlapArea(const TContactTriangle &A, const TContactTriangle &B);
// What the overlap of A and B found of their corners (which of A lie in B and, when the overlap
// went on to them, which of B lie in A), so that the meeting points of the same two triangles
// need not test the corners again.
struct TCornerTests {
    int AInB[3] = {0, 0, 0};
    int BInA[3] = {0, 0, 0};
    bool HasBInA = false;
    // When the overlap went on to the crossings of the edges: bit 3 i + k tells whether A's edge
    // i crosses B's edge k, and OnB[i][k] where on B's edge (the point the crossing test from
    // B's side gives: the same test with the roles swapped, to the bit).
    bool HasCrossings = false;
    uint16_t Crossed = 0;
    D3DVECTOR OnB[3][3];
};
Extended TriangleOverlapArea(const TContactTriangle &A, const TContactTriangle &B, TCornerTests &tests);
// TriangleCrossingPoints(list, B, A) for the triangles whose overlap TriangleOverlapArea(A, B,
// tests) measured: the same points in the same order.
void TriangleCrossingPointsAfterOverlap(std::vector<D3DVECTOR> &list, const TContactTriangle &B, const TContactTriangle &A,
                                        const TCornerTests &tests);
// The first of the directions d[0..count) of the least SignedAngle3(k, d[i], &n) (0 for none).
int LeastSignedAngle3(const D3DVECTOR &k, const D3DVECTOR d[], int count, const D3DVECTOR &n);

bool PointInBox3(const D3DVECTOR &p, const D3DVECTOR &min, const D3DVECTOR &max);
// Strict test of p against the faces selected by mask (bits 1, 2, 4: beyond c0 along ax,
// ay, az; bits 8, 16, 32: before c1; 0 means all). Accepted points go to the list.
bool PointInOrientedBox(const D3DVECTOR &c0, const D3DVECTOR &c1, const D3DVECTOR &ax, const D3DVECTOR &ay,
                        const D3DVECTOR &az, const D3DVECTOR &p, int mask, std::vector<D3DVECTOR> *list);
bool SegmentHitsBox(const D3DVECTOR &s0, const D3DVECTOR &s1, const D3DVECTOR &c0, const D3DVECTOR &c1,
                    const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, std::vector<D3DVECTOR> *list);
bool LineHitsBox(const D3DVECTOR &p0, const D3DVECTOR &d, const D3DVECTOR &c0, const D3DVECTOR &c1,
                 const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, std::vector<D3DVECTOR> *list);
bool LineMeetsObjectBox(const D3DVECTOR &d, const D3DVECTOR &p0, D3DVECTOR min, D3DVECTOR max, const D3DMATRIX &m);
bool ObjectBoxesIntersect(const D3DVECTOR &a0, const D3DVECTOR &a1, const D3DMATRIX &ma, const D3DVECTOR &b0,
                          const D3DVECTOR &b1, const D3DMATRIX &mb, std::vector<D3DVECTOR> *list);
// The matrix that carries frame 1 (origin o1, axes a1, b1, c1) onto frame 2.
D3DMATRIX AlignAxes3(const D3DVECTOR &o1, const D3DVECTOR &a1, const D3DVECTOR &b1, const D3DVECTOR &c1,
                     const D3DVECTOR &o2, const D3DVECTOR &a2, const D3DVECTOR &b2, const D3DVECTOR &c2);
