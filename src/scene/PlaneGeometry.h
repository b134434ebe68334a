#pragma once
// Plane geometry in floats for walls, rooms and openings (plan outlines in metres, x and y of
// the plan), with the exact tolerances and tie rules the wall editing relies on.
#include "geometry/Triangulation.h"  // FPOINT

#include <QPoint>
#include <vector>

// A segment from (x1, y1) to (x2, y2).
struct FSEGMENT {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// The line A x + B y + C = 0.
struct FLINE {
    float A = 0, B = 0, C = 0;
};

// Even-odd rule: points on the right or top side of an axis-parallel rectangle are inside,
// those on its left or bottom side outside. An empty polygon has no inside.
bool IsPointInFPolygon(const std::vector<FPOINT> &polygon, float x, float y);
// The same on an array of float pairs; count at least 1.
bool IsPointInPolygonF(const float *xy, int count, float x, float y);
// Strictly inside a convex polygon of either orientation (not within 0.0001 of an edge).
bool IsPointInConvexPolygon(const FPOINT *v, int count, const FPOINT &p);
// Number of segment ends strictly inside; the inside ends go to out, the first end first.
int SegmentEndsInConvexPolygon(const FPOINT *v, int count, const FSEGMENT &segment, FSEGMENT &out);
// Lowest and highest vertex by y (at least 2 points); the earliest of equal extremes stays.
void GetMinMaxY(const std::vector<FPOINT> &polygon, float &minY, int &minIndex, float &maxY, int &maxIndex);
bool IsPointNearSegment(const FSEGMENT &segment, const FPOINT &p);
// Inside the rectangle that widens the segment AB by 0.00001 on each side.
bool IsPointInSegmentBand(const FPOINT &p, const FPOINT &a, const FPOINT &b);
bool IsSegmentOnSegment(const FPOINT &p1, const FPOINT &p2, const FPOINT &a, const FPOINT &b);
bool PointsEqual(const FPOINT &p, const FPOINT &q);
inline bool Xor(bool a, bool b) { return a != b; }

// A + d (B - A) / |B - A|; A and B must differ.
FPOINT PointAlongSegment(const FPOINT &a, const FPOINT &b, float d);
// Foot of the perpendicular from P on the line AB; P itself when A and B (nearly) meet.
FPOINT ProjectPointOnLine(const FPOINT &a, const FPOINT &b, const FPOINT &p);
// A point at distance d from P along the normal of AB, and optionally the one on the other side.
FPOINT OffsetPointFromLine(const FPOINT &a, const FPOINT &b, const FPOINT &p, float d, FPOINT *second = nullptr);
// Direction from the second point to the first, radians.
float GetLineAngle(const FSEGMENT &segment);
FPOINT PointAtLineAngle(const FSEGMENT &segment, const FPOINT &origin, float d);
FLINE SegmentLineCoefficients(const FSEGMENT &segment);
FLINE LineCoefficients(const FPOINT &p1, const FPOINT &p2);
// The line through P perpendicular to the segment.
FLINE PerpendicularLineCoefficients(const FSEGMENT &segment, const FPOINT &p);
// 0 and the crossing of the two lines, or 1 and (0, 0) when they are nearly parallel.
int IntersectLines(const FSEGMENT &s1, const FSEGMENT &s2, FPOINT &out);
// Whether the line passes above (or below) the point by more than 0.01.
bool IsLineBeyondPoint(float a, float b, float c, const FPOINT &p, bool above);
// 0, 1 or 2 common points of two segments (overlapping segments give the ends of the overlap).
int IntersectSegments(const FSEGMENT &s1, const FSEGMENT &s2, FPOINT out[2]);
// Number of crossing edge pairs of two quadrilaterals (0 to 16) and the first crossing.
int CountQuadEdgeIntersections(const FPOINT q1[4], const FPOINT q2[4], FPOINT &out);
// Where the line through two view points crosses the border of a view of the given size.
// first is (-10, -10) when the line misses the view; second is left as given unless a second
// crossing distinct from the first exists (a line through a corner gives the corner once).
void GetViewBorderCrossings(int width, int height, QPoint p1, QPoint p2, QPoint &first, QPoint &second);
