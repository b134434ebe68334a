#pragma once
// Small 2D value types in floats and the 2D operations of the dimension texts and overlays.
// The free operations compute in extended precision and round to float only when storing.

namespace Geometry2D {

using Extended = long double;

struct TPoint2D {
    float x = 0, y = 0;

    TPoint2D() = default;
    TPoint2D(float ax, float ay) : x(ax), y(ay) {}

    bool operator+=(const TPoint2D &p);
    bool operator-=(const TPoint2D &p);
    bool operator*=(float f);
    bool operator/=(float f); // f must not be 0

    float Length() const;
    // Scales to length 1 and returns the former length; a length below 1e-20 gives (0, 0) and 0.
    float Normalize();
    void Set(float ax, float ay) { x = ax; y = ay; }

    static TPoint2D &Assign(TPoint2D &out, const TPoint2D &p) { return out = p; }
    static TPoint2D &FromDifference(TPoint2D &out, const TPoint2D &a, const TPoint2D &b);
    static TPoint2D &FromSum(TPoint2D &out, const TPoint2D &a, const TPoint2D &b);
};

TPoint2D operator+(const TPoint2D &a, const TPoint2D &b);
TPoint2D operator-(const TPoint2D &a, const TPoint2D &b);
TPoint2D operator*(const TPoint2D &p, float f);
TPoint2D operator/(const TPoint2D &p, float f);
float Dot(const TPoint2D &a, const TPoint2D &b);
// p turned a quarter turn counter-clockwise (y up).
TPoint2D Perpendicular(const TPoint2D &p);

class TRectangle2D {
public:
    TPoint2D min, max; // the tests assume min <= max on both axes

    TRectangle2D() = default;
    // The square of half-size h around c.
    TRectangle2D(const TPoint2D &c, float h) : min(c.x - h, c.y - h), max(c.x + h, c.y + h) {}
    TRectangle2D(const TRectangle2D &) = default;
    TRectangle2D &operator=(const TRectangle2D &) = default;
    virtual ~TRectangle2D() = default;

    // Strictly inside (the border is outside).
    virtual bool IsInside(const TPoint2D &p) const;
};

bool PointInRectangle(TRectangle2D r, TPoint2D p);
bool PointInClosedRectangle(const TRectangle2D &r, const TPoint2D &p);
bool PointOutsideRectangle(const TRectangle2D &r, const TPoint2D &p);

struct TCoordinate {
    TPoint2D first, second;
};

struct TLine2D {
    TPoint2D first, second;
};

// An angle kept with its cosine, its sine and its count of whole turns.
class TAngle {
public:
    TAngle() = default;
    explicit TAngle(float a) { SetAngle(a); }

    void SetAngle(float a);
    void SetCosSin(float sin, float cos, int turns);
    void UpdateAngle();

    float Cos() const { return FCos; }
    float Sin() const { return FSin; }
    int Turns() const { return FTurns; }
    float Angle() const { return FAngle; }

    // The whole number of turns nearest to a/2π, an exact half turn going away from zero.
    static int TurnsOf(float a);

private:
    float FCos = 1;
    float FSin = 0;
    int FTurns = 0;
    float FAngle = 0;
};

} // namespace Geometry2D

// The angle in [0, 2π] whose cosine and sine are given.
Geometry2D::Extended AngleFromCosSin(const Geometry2D::Extended &c, const Geometry2D::Extended &s);
Geometry2D::TPoint2D &ScalePoint2D(Geometry2D::TPoint2D &out, Geometry2D::Extended f, const Geometry2D::TPoint2D &p);
Geometry2D::Extended LengthPoint2D(const Geometry2D::TPoint2D &p);
// Scales p to length 1 and returns the former length; a zero vector stays and gives 0.
Geometry2D::Extended NormalizePoint2D(Geometry2D::TPoint2D &p);
// Crossing of the line through p1 along d1 with the line through p2 along d2;
// false (out untouched) for parallel directions.
bool CrossingLines2D(Geometry2D::TPoint2D &out, const Geometry2D::TPoint2D &p1, const Geometry2D::TPoint2D &d1,
                     const Geometry2D::TPoint2D &p2, const Geometry2D::TPoint2D &d2);
int SignOf(Geometry2D::Extended x);
// Whether the ray from p (written for rays along +x) counts as crossing the segment a–b.
bool RayCrossesSegment2D(const Geometry2D::TPoint2D &p, const Geometry2D::TPoint2D &d, const Geometry2D::TPoint2D &a,
                         const Geometry2D::TPoint2D &b);
// Whether p lies inside the closed polygon of n points (parity of ray crossings).
bool CountPolygonCrossings(const Geometry2D::TPoint2D *points, int n, const Geometry2D::TPoint2D &p);
