/*
 * Stores guide lines as coefficients of A x + B y + C = 0, together with a set of points, and
 * finds the shift that brings one point onto a guide or a crossing. Duplicates are merged as they
 * are added, so Snap measures each point against each distinct line once. Snap marks the one or
 * two lines it used and DrawGuides draws just those, so drawing follows snapping.
 */
#include "engine/Leashes.h"

#include <QPainter>

#include <cmath>

std::function<bool()> &AltKeyDown()
{
    static std::function<bool()> down;
    return down;
}

namespace {
// An unset function counts as the key being up, so snapping works before a view installs one.
bool AltDown() { return AltKeyDown() && AltKeyDown()(); }
}

void CLeashes::AddLeash(double x1, double y1, double x2, double y2)
{
    if (std::fabs(x1 - x2) < 1e-6 && std::fabs(y1 - y2) < 1e-6)
        return;
    if (!(x2 >= x1 && y2 >= y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    LEASH g;
    g.A = y1 - y2;
    g.B = x2 - x1;
    g.C = x1 * y2 - y1 * x2;
    const double length = std::sqrt(g.A * g.A + g.B * g.B);
    if (length >= 1e-6) {
        g.Normal[0] = g.A / length;
        g.Normal[1] = g.B / length;
    }
    for (LEASH &existing : guides_)
        if (IsSameLine(existing, g)) {
            ++existing.Count;
            return;
        }
    guides_.push_back(g);
}

void CLeashes::AddPoints(double x, double y)
{
    const POINT p{x, y};
    for (const POINT &q : points_)
        if (IsSamePoint(p, q))
            return;
    points_.push_back(p);
}

// Ratios are compared because A, B and C grow with the segment's length and change sign with its
// direction. A vertical line has B = 0, so that case divides by A instead.
bool CLeashes::IsSameLine(const LEASH &g, const LEASH &h)
{
    if (g.B != 0 && h.B != 0)
        return std::fabs(g.A / g.B - h.A / h.B) < 1e-6 && std::fabs(g.C / g.B - h.C / h.B) < 1e-6;
    if (g.A != 0 && h.A != 0)
        return std::fabs(g.B / g.A - h.B / h.A) < 1e-6 && std::fabs(g.C / g.A - h.C / h.A) < 1e-6;
    return false;
}

bool CLeashes::IsSamePoint(const POINT &p, const POINT &q)
{
    return std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6;
}

double CLeashes::Distance(const POINT &p, const LEASH &g)
{
    return std::fabs(g.A * p.x + g.B * p.y + g.C) / std::sqrt(g.A * g.A + g.B * g.B);
}

// The dot product of unit normals is 1 or -1 for parallel lines, so opposite directions count as
// parallel too.
bool CLeashes::IsParallel(const LEASH &g, const LEASH &h)
{
    return 1 - std::fabs(g.Normal[0] * h.Normal[0] + g.Normal[1] * h.Normal[1]) <= 1e-6;
}

void CLeashes::Snap(double &dx, double &dy)
{
    dx = dy = 0;
    if (AltDown())
        return;
    for (LEASH &g : guides_)
        g.Used = false;
    const double t = tolerance_;
    // At tolerance 20 a lone guide has to pass d1² + 24² < 21² + 22², so d1² must be below 349.
    double bestD1 = t + 1, bestD2 = t + 2;
    LEASH *best1 = nullptr, *best2 = nullptr;
    const POINT *bestPoint = nullptr;
    for (const POINT &p : points_) {
        double d1 = t + 3, d2 = t + 4;
        LEASH *g1 = nullptr, *g2 = nullptr;
        for (LEASH &g : guides_) {
            const double e = Distance(p, g);
            if (e >= d2)
                continue;
            if (e >= d1) {
                if (g1 && IsParallel(g, *g1))
                    continue;
                g2 = &g;
                d2 = e;
            } else if (g1 && IsParallel(g, *g1)) {
                // A nearer parallel guide replaces the first alone; moving the old one to second
                // place would leave a pair without a crossing.
                g1 = &g;
                d1 = e;
            } else {
                // The former nearest becomes the second; without one, the second stays
                // at its start distance (one guide alone snaps inside about 18.7 px at 20).
                if (g1) {
                    g2 = g1;
                    d2 = d1;
                }
                g1 = &g;
                d1 = e;
            }
        }
        if (d1 * d1 + d2 * d2 < bestD1 * bestD1 + bestD2 * bestD2) {
            bestD1 = d1;
            bestD2 = d2;
            best1 = g1;
            best2 = g2;
            bestPoint = &p;
        }
    }
    if (bestD1 >= t || !best1)
        return;
    const double px = bestPoint->x, py = bestPoint->y;
    double x, y;
    if (bestD2 < t && best2 && !IsParallel(*best1, *best2)) {
        const LEASH &a = *best1, &b = *best2;
        // Cramer's rule, with a non-zero divisor since the guides are not parallel. For x = 4
        // (-10, 0, 40) and y = 5 (0, 10, -50) it gives -400 / -100 = 4. The larger |B| then serves
        // for y, as one of the two may be 0.
        x = (a.B * b.C - b.B * a.C) / (a.A * b.B - b.A * a.B);
        const LEASH &by = std::fabs(b.B) > std::fabs(a.B) ? b : a;
        y = -(by.A * x + by.C) / by.B;
        best2->Used = true;
    } else {
        const LEASH &g = *best1;
        const double s = g.A * g.A + g.B * g.B;
        // The foot of the perpendicular, dividing by the larger coefficient. Point (3, 8) on y = 5
        // gives y = 500 / 100 = 5 and x = 3, an offset of (0, -3).
        if (std::fabs(g.A) < std::fabs(g.B)) {
            y = (g.A * (g.A * py - g.B * px) - g.B * g.C) / s;
            x = px + (g.A / g.B) * (y - py);
        } else {
            x = (g.B * (g.B * px - g.A * py) - g.A * g.C) / s;
            y = py + (g.B / g.A) * (x - px);
        }
    }
    best1->Used = true;
    dx = x - px;
    dy = y - py;
}

void CLeashes::DrawGuides(QPainter &painter) const
{
    // With Alt held Snap returns before clearing the Used marks, so the old ones are hidden here.
    if (AltDown())
        return;
    painter.save();
    painter.setPen(QPen(QColor(32, 32, 32), 1, Qt::DotLine));
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const LEASH &g : guides_) {
        if (!g.Used)
            continue;
        if (std::fabs(g.A) >= std::fabs(g.B))
            painter.drawLine(int(-(g.C) / g.A), 0, int(-(g.B * 2000 + g.C) / g.A), 2000);
        else
            painter.drawLine(0, int(-(g.C) / g.B), 2000, int(-(g.A * 2000 + g.C) / g.B));
    }
    painter.restore();
}
