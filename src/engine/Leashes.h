#pragma once
// Snap guides: a dragged object snaps in the plane of the screen to guide lines (the edges
// of other objects, walls, grid and ruler lines) — to the nearest guide, or to the crossing
// of the two nearest guides that are not parallel. Coordinates are view pixels (y down).
#include <functional>
#include <vector>

class QPainter;

class CLeashes {
public:
    struct LEASH {
        double A = 0, B = 0, C = 0; // the line A x + B y + C = 0
        double Normal[2] = {0, 0};
        int Count = 1;
        bool Used = false;
    };
    struct POINT {
        double x = 0, y = 0;
    };

    explicit CLeashes(double tolerance) : tolerance_(tolerance) {}

    void AddLeash(double x1, double y1, double x2, double y2);
    void ClearLeashes() { guides_.clear(); }
    void AddPoints(double x, double y);
    void ClearPoints() { points_.clear(); }
    // The offset that puts the best point onto its guide or guide crossing; (0, 0) when
    // nothing snaps or Alt is held.
    void Snap(double &dx, double &dy);
    // Draws the guides of the last snap as dotted lines.
    void DrawGuides(QPainter &painter) const;

    static bool IsSameLine(const LEASH &g, const LEASH &h);
    static bool IsSamePoint(const POINT &p, const POINT &q);
    static double Distance(const POINT &p, const LEASH &g);
    static bool IsParallel(const LEASH &g, const LEASH &h);

    const std::vector<LEASH> &Guides() const { return guides_; }
    const std::vector<POINT> &Points() const { return points_; }

private:
    double tolerance_;
    std::vector<LEASH> guides_;
    std::vector<POINT> points_;
};

// Whether the Alt key is down now (snapping off). The views set it from the keyboard state.
std::function<bool()> &AltKeyDown();
