#pragma once
// The sketcher's 2D value types in doubles: angle with a range mode, vector, segment/box,
// implicit line and 2x2 matrix, plus the small scalar toolkit the curve kinds share.
// Plain values: nothing here allocates or throws; degenerate input gets a fixed fallback.
#include <cstdint>
#include <numbers>

inline constexpr double SketchPi = std::numbers::pi;
inline constexpr double SketchTwoPi = 2.0 * std::numbers::pi;

double SketchSign(double x);
double SketchRound(double x);  // nearest whole number, halves go down
inline double SketchSqr(double x) { return x * x; }
double SketchCot(double x);
double SketchArcCot(double x);
bool InRange(double x, double a, double b);  // bounds in either order, both inclusive
bool InRange(int32_t x, int32_t a, int32_t b);
double DegToRad(double degrees);
double RadToDeg(double radians);

// a·x + b = 0. The infinite flag is set only when a = b = 0; then count and root are not written.
void SolveLinear(double a, double b, bool &infinite, int &count, double &root);
// a·x² + b·x + c = 0; with two roots the smaller-sign-of-sqrt one comes first.
void SolveQuadratic(double a, double b, double c, bool &infinite, int &count, double &root1, double &root2);

// An angle in radians kept inside the range of its mode:
// 0 keeps [0, 2π), 1 keeps (−π, π], any other value keeps the value as set.
class TSketchAngle {
public:
    TSketchAngle() = default;  // mode 1, value 0
    TSketchAngle(double value, uint8_t mode) : FValue(value), FMode(mode) { Normalize(); }

    double Value() const { return FValue; }
    uint8_t Mode() const { return FMode; }

    void Set(double value) { SetWithMode(value, 1); }
    void SetWithMode(double value, uint8_t mode);
    void Assign(const TSketchAngle &other) { *this = other; }
    void SetValue(double value);
    void SetMode(uint8_t mode);
    double GetDegrees() const;
    void SetDegrees(double degrees);
    void Normalize();
    TSketchAngle InMode(uint8_t mode) const;
    TSketchAngle Negated() const { return TSketchAngle(-FValue, FMode); }
    void Add(double radians) { SetValue(FValue + radians); }
    void Subtract(double radians) { SetValue(FValue - radians); }

    static TSketchAngle FromSum(const TSketchAngle &a, double x) { return TSketchAngle(a.FValue + x, a.FMode); }
    static TSketchAngle FromDifference(const TSketchAngle &a, double x) { return TSketchAngle(a.FValue - x, a.FMode); }
    static TSketchAngle FromProduct(const TSketchAngle &a, double x) { return TSketchAngle(a.FValue * x, a.FMode); }
    static TSketchAngle FromQuotient(const TSketchAngle &a, double x) { return TSketchAngle(a.FValue / x, a.FMode); }
    static TSketchAngle FromScalarProduct(double x, double y, uint8_t mode) { return TSketchAngle(x * y, mode); }

    TSketchAngle Abs() const;  // a value in [0, π], mode 0
    static bool AbsGreaterOrEqual(const TSketchAngle &a, const TSketchAngle &b);
    static bool Equals(const TSketchAngle &a, const TSketchAngle &b);
    // Counter-clockwise sweep from `from` to `to`, in [0, 2π), mode 0.
    static TSketchAngle SweepTo(const TSketchAngle &from, const TSketchAngle &to);
    // The angle lies in the sector from start turning counter-clockwise by sweep, both ends included.
    static bool InSector(const TSketchAngle &x, const TSketchAngle &start, const TSketchAngle &sweep);
    static int Quadrant(const TSketchAngle &x);
    TSketchAngle RoundToDegree() const;

    // Constants whose values are already inside their range; usable in constant initialisers.
    static constexpr TSketchAngle Raw(double value, uint8_t mode) { return TSketchAngle(value, mode, RawTag{}); }

private:
    struct RawTag {};
    constexpr TSketchAngle(double value, uint8_t mode, RawTag) : FValue(value), FMode(mode) {}

    double FValue = 0.0;
    uint8_t FMode = 1;
};

// A point or a direction.
struct TSketchVector {
    double x = 0.0;
    double y = 0.0;

    constexpr TSketchVector() = default;
    constexpr TSketchVector(double ax, double ay) : x(ax), y(ay) {}

    void Set(double ax, double ay) { x = ax; y = ay; }
    void Assign(const TSketchVector &other) { *this = other; }
    double Length() const;
    void MultiplyBy(double k) { x *= k; y *= k; }
    void Offset(double dx, double dy) { x += dx; y += dy; }
    // A unit vector at right angles; its y is positive whenever x ≠ 0 (not oriented to one side).
    TSketchVector Perpendicular() const;

    static TSketchVector FromSum(const TSketchVector &a, const TSketchVector &b) { return {a.x + b.x, a.y + b.y}; }
    static TSketchVector FromDifference(const TSketchVector &a, const TSketchVector &b) { return {a.x - b.x, a.y - b.y}; }
    static TSketchVector FromScaled(const TSketchVector &v, double k) { return {v.x * k, v.y * k}; }
    static TSketchVector FromScaled(double k, const TSketchVector &v) { return {v.x * k, v.y * k}; }
    static TSketchVector FromDivided(const TSketchVector &v, double k) { return {v.x / k, v.y / k}; }

    friend TSketchVector operator+(const TSketchVector &a, const TSketchVector &b) { return FromSum(a, b); }
    friend TSketchVector operator-(const TSketchVector &a, const TSketchVector &b) { return FromDifference(a, b); }
    friend TSketchVector operator*(const TSketchVector &v, double k) { return FromScaled(v, k); }
    friend TSketchVector operator*(double k, const TSketchVector &v) { return FromScaled(v, k); }
    friend TSketchVector operator/(const TSketchVector &v, double k) { return FromDivided(v, k); }
    friend bool operator==(const TSketchVector &, const TSketchVector &) = default;
};

// Signed angle from u to v, mode 1; 0 when either vector has zero length.
TSketchAngle AngleBetweenVectors(const TSketchVector &u, const TSketchVector &v);
double DistanceBetweenPoints(const TSketchVector &p, const TSketchVector &q);
// The foot of p on the line a–b lies between a and b, both ends included.
bool IsProjectionBetween(const TSketchVector &a, const TSketchVector &p, const TSketchVector &b);

// Two points: a segment from first to second, or the axis-aligned box they span.
struct TSketchSegment {
    TSketchVector first;
    TSketchVector second;

    constexpr TSketchSegment() = default;
    constexpr TSketchSegment(const TSketchVector &a, const TSketchVector &b) : first(a), second(b) {}

    void Set(const TSketchVector &a, const TSketchVector &b) { first = a; second = b; }
    void Assign(const TSketchSegment &other) { *this = other; }
    double Length() const { return DistanceBetweenPoints(first, second); }
    // Segments whose lines cross at less than 0.1 rad (or more than π − 0.1) never intersect.
    // The crossing of the lines is written to `point` whenever they are not near-parallel.
    static bool Intersect(const TSketchSegment &s1, const TSketchSegment &s2, TSketchVector &point);
    // Perpendicular distance when the foot falls on the segment, else distance to the nearer end.
    // foot and inside are written only when given; foot only for a foot on the segment.
    double DistanceToPoint(const TSketchVector &p, TSketchVector *foot = nullptr, bool *inside = nullptr) const;
    // When the perpendicular foot of p falls on the segment (a zero-length segment's foot is its
    // point), writes the foot and the distance to it and returns true; otherwise returns false.
    bool PerpendicularFoot(const TSketchVector &p, TSketchVector &foot, double &distance) const;
    double MaxEndDistance(const TSketchVector &p) const;
    double Width() const;
    double Height() const;
    TSketchVector OtherCorner1() const { return {first.x, second.y}; }
    TSketchVector OtherCorner2() const { return {second.x, first.y}; }
};

// Row-major 2×2 matrix; vectors are transformed as row vectors: (x, y)·M.
struct TSketchMatrix {
    double m00 = 0.0, m01 = 0.0, m10 = 0.0, m11 = 0.0;

    constexpr TSketchMatrix() = default;
    constexpr TSketchMatrix(double a00, double a01, double a10, double a11) : m00(a00), m01(a01), m10(a10), m11(a11) {}

    void Set(double a00, double a01, double a10, double a11) { *this = TSketchMatrix(a00, a01, a10, a11); }
    static TSketchMatrix FromColumns(const TSketchVector &c0, const TSketchVector &c1) { return {c0.x, c1.x, c0.y, c1.y}; }
    TSketchVector Column1() const { return {m00, m10}; }
    TSketchVector Column2() const { return {m01, m11}; }
    double Determinant() const { return m00 * m11 - m01 * m10; }
    TSketchVector Transform(const TSketchVector &v) const { return {v.x * m00 + v.y * m10, v.x * m01 + v.y * m11}; }
    static TSketchMatrix Scaling(double sx, double sy) { return {sx, 0.0, 0.0, sy}; }
    static TSketchMatrix Rotation(const TSketchAngle &angle);  // counter-clockwise by the angle
    static TSketchVector ScalePoint(const TSketchVector &p, const TSketchVector &centre, double sx, double sy);
    static TSketchVector RotatePoint(const TSketchVector &p, const TSketchVector &centre, const TSketchAngle &angle);
    // Solves m00·x + m01·y = v.x, m10·x + m11·y = v.y by Cramer's rule. With a zero determinant one
    // of the flags is set and `result` is left untouched.
    static void SolveLinearSystem(const TSketchMatrix &m, const TSketchVector &v, bool &infinite, bool &noSolution,
                                  TSketchVector &result);
};

// The line a·x + b·y + c = 0. Coefficients are scaled by 1/(a² + b²) (not to unit length) with
// the sign that makes the larger of |a|, |b| positive, so the same line built either way is equal.
struct TSketchLine {
    double a = 0.0, b = 0.0, c = 0.0;

    constexpr TSketchLine() = default;
    TSketchLine(double aa, double bb, double cc) { Set(aa, bb, cc); }

    void Set(double aa, double bb, double cc);  // stores nothing when aa = bb = 0
    void Assign(const TSketchLine &other) { *this = other; }
    static TSketchLine ThroughPoints(const TSketchVector &p1, const TSketchVector &p2);
    static TSketchLine Perpendicular(const TSketchLine &line, const TSketchVector &p);  // through p
    TSketchVector Direction() const { return {-b, a}; }
    static bool IsParallel(const TSketchLine &l1, const TSketchLine &l2);
    static TSketchVector Intersection(const TSketchLine &l1, const TSketchLine &l2);  // (0, 0) when parallel
    static TSketchAngle AngleBetweenLines(const TSketchLine &l1, const TSketchLine &l2);  // [0, π], mode 0
    double DistanceToPoint(const TSketchVector &p) const;

    static constexpr TSketchLine Raw(double aa, double bb, double cc)
    {
        TSketchLine l;
        l.a = aa;
        l.b = bb;
        l.c = cc;
        return l;
    }
};

inline constexpr TSketchAngle SketchZeroAngle = TSketchAngle::Raw(0.0, 0);
inline constexpr TSketchAngle SketchPiAngle = TSketchAngle::Raw(SketchPi, 0);
inline constexpr TSketchVector SketchZeroVector{0.0, 0.0};
inline constexpr TSketchVector SketchUnitX{1.0, 0.0};
inline constexpr TSketchVector SketchUnitY{0.0, 1.0};
inline constexpr TSketchMatrix SketchZeroMatrix{0.0, 0.0, 0.0, 0.0};
inline constexpr TSketchMatrix SketchIdentityMatrix{1.0, 0.0, 0.0, 1.0};
inline constexpr TSketchLine SketchXAxisLine = TSketchLine::Raw(0.0, 1.0, 0.0);
inline constexpr TSketchLine SketchYAxisLine = TSketchLine::Raw(1.0, 0.0, 0.0);

// Frequently used quarter turns, built the way the curve kinds build them (π divided by 2, and
// its negation in mode 0).
TSketchAngle SketchHalfPiAngle();       // π/2, mode 0
TSketchAngle SketchThreeHalfPiAngle();  // 3π/2, mode 0
