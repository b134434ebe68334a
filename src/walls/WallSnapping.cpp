// Snapping dragged points, moving selected walls and picking walls and wall parts.
#include "walls/WallList.h"

#include <cmath>

// Both points are projected first, so the grip keeps its size in pixels at any zoom. The box is
// half open: with halfSize 4 and the grip at pixel 100 it takes 92 to 107.
bool PlanGrip::HitTest(float px, float py, const WallServices &view) const
{
    const QPointF g = view.Project({x, y}), p = view.Project({px, py});
    const int gx = int(std::lround(g.x())), gy = int(std::lround(g.y()));
    const int sx = int(std::lround(p.x())), sy = int(std::lround(p.y()));
    return sx >= gx - 2 * halfSize && sx < gx + 2 * halfSize && sy >= gy - 2 * halfSize && sy < gy + 2 * halfSize;
}

namespace {
// Corners a wall offers for snapping, by which of its ends are free.
bool CornerAdmitted(int openEnds, int corner)
{
    switch (openEnds) {
    case 2: return true;
    case 1: return corner >= 2;
    case -1: return corner <= 1;
    default: return false;
    }
}

float Coord(FPOINT p, bool isX) { return isX ? p.x : p.y; }
}

static bool SnapCoordinate(const CWallList &l, FPOINT p, float &result, bool skipMoving, bool isX)
{
    const WallServices *app = l.GetApp();
    if (!app || app->Alt()) return false;
    const float v = Coord(p, isX);
    float best = app->SnapTolerance();
    bool found = false;
    auto offer = [&](float c) {
        if (std::fabs(v - c) < best) best = std::fabs(v - c), result = c, found = true;
    };
    if (Coord(l.lastPoint, isX) < WallUnset) offer(Coord(l.lastPoint, isX));
    for (int i = 0; i < l.GetWallCount(); ++i) {
        const SWall *w = l.GetWall(i);
        if (w->openEnds == 0) continue;
        // A dragged wall would otherwise be caught by its own corners.
        if (skipMoving) {
            bool moving = false;
            for (const auto &m : l.movingEnds) moving = moving || m.first == i;
            if (moving) continue;
        }
        FPOINT c[4];
        w->rect.GetCorners(c);
        for (int k = 0; k < 4; ++k)
            if (CornerAdmitted(w->openEnds, k)) offer(Coord(c[k], isX));
    }
    for (const auto &o : l.openings) {
        float c;
        if (isX ? o->SnapX(p, c, app->SnapTolerance()) : o->SnapY(p, c, app->SnapTolerance())) offer(c);
    }
    float grid;
    if (app->GridSnap && app->GridSnap(v, isX, grid)) offer(grid);
    if (app->RulerGuides)
        for (const FPOINT &g : app->RulerGuides()) offer(Coord(g, isX));
    return found;
}

bool CWallList::SnapX(FPOINT p, float &result, bool skipMoving) const { return SnapCoordinate(*this, p, result, skipMoving, true); }
bool CWallList::SnapY(FPOINT p, float &result, bool skipMoving) const { return SnapCoordinate(*this, p, result, skipMoving, false); }

// lastPoint is lent to the snapping for the two calls: set to the wall's other end, it offers that
// end's x and y, which pulls the wall level or upright. The new position is written only to the
// ends listed in movingEnds, so the grabbed end must be in that list.
void CWallList::SnapWallEnd(int wall, int whichEnd, float x, float y)
{
    if (!Valid(wall) || (whichEnd != 0 && whichEnd != 1)) return;
    SWall *w = GetWall(wall);
    guide = {WallUnset, WallUnset};
    lastPoint = whichEnd == 0 ? w->end : w->start;
    float r;
    if (SnapX({x, y}, r, true)) x = r, guide.x = x;
    if (SnapY({x, y}, r, true)) y = r, guide.y = y;
    lastPoint = {WallUnset, WallUnset};
    // A joined corner moves as one: every end that lay on the grabbed point follows it, the
    // storey copies among them too.
    for (const auto &[i, end] : movingEnds) {
        if (!Valid(i)) continue;
        SWall *m = GetWall(i);
        (end == 0 ? m->start : m->end) = {x, y};
    }
}

// Moves the selection by offset plus one correction, with x and y found apart and possibly from
// different corners. A corner brought to 3.00 with a fixed one at 3.05 gives cx 0.05 if nothing is
// nearer. The returned offset contains the correction, so callers must go by it and not by the one
// they passed.
FPOINT CWallList::MoveSelectedWalls(FPOINT offset)
{
    float cx = 0, cy = 0;
    if (!app || !app->Alt()) {
        std::vector<FPOINT> moving, fixed;
        for (int i = 0; i < GetWallCount(); ++i) {
            FPOINT c[4];
            GetWall(i)->rect.GetCorners(c);
            for (int k = 0; k < 4; ++k) {
                if (!CornerAdmitted(GetWall(i)->openEnds, k)) continue;
                if (IsWallSelected(i)) moving.push_back({c[k].x + offset.x, c[k].y + offset.y});
                else fixed.push_back(c[k]);
            }
        }
        if (app && app->RulerGuides)
            for (const FPOINT &g : app->RulerGuides()) fixed.push_back(g);
        guide = {WallUnset, WallUnset};
        float tx = app ? app->SnapTolerance() : 0, ty = tx;
        for (const FPOINT &f : fixed)
            for (const FPOINT &m : moving) {
                if (std::fabs(f.x - m.x) < tx) guide.x = f.x, tx = std::fabs(f.x - m.x), cx = f.x - m.x;
                if (std::fabs(f.y - m.y) < ty) guide.y = f.y, ty = std::fabs(f.y - m.y), cy = f.y - m.y;
            }
        // Grid points: each moving corner offers its own nearest grid line.
        if (app && app->GridSnap)
            for (const FPOINT &m : moving) {
                float g;
                // tx still holds the distance of the best corner or guide, so a grid line wins
                // only when it is nearer than that.
                if (app->GridSnap(m.x, true, g) && std::fabs(g - m.x) < tx) guide.x = g, tx = std::fabs(g - m.x), cx = g - m.x;
                if (app->GridSnap(m.y, false, g) && std::fabs(g - m.y) < ty) guide.y = g, ty = std::fabs(g - m.y), cy = g - m.y;
            }
    }
    const FPOINT applied{offset.x + cx, offset.y + cy};
    for (int i = 0; i < GetWallCount(); ++i) {
        if (!IsWallSelected(i)) continue;
        SWall *w = GetWall(i);
        // Outline and axis shift by the same amount, so they still match without a rebuild.
        w->rect.Offset(applied);
        w->start = {w->start.x + applied.x, w->start.y + applied.y};
        w->end = {w->end.x + applied.x, w->end.y + applied.y};
    }
    return applied;
}

// The first match in list order wins. A wall whose axis ends at the point is passed over, so a
// point on a joint does not count as lying in the walls joined there.
int CWallList::FindWallAtPoint(FPOINT p) const
{
    for (int i = 0; i < GetWallCount(); ++i) {
        const SWall *w = GetWall(i);
        if (w->level != currentLevel || !IsPointInWall(p, i)) continue;
        if (SamePoint(w->start, p) || SamePoint(w->end, p)) continue;
        return i;
    }
    return -1;
}

// Finds the nearest wall of the current storey under a pixel. The wall's outline in plan gives a
// range of ray parameters, its height narrows that range, and the wall is missed if nothing is
// left. Indices 0 and 2 of the ray are the plan, index 1 is the height.
bool CWallList::WallPointOnRay(int x, int y, FPOINT &point) const
{
    if (!app || !app->PixelRay) return false;
    std::array<float, 3> o{}, d{};
    app->PixelRay(QPointF(x, y), o, d);
    const auto cross = [](float ax, float ay, float bx, float by) { return ax * by - ay * bx; };
    float best = 3.4e38f;
    for (int i = 0; i < GetWallCount(); ++i) {
        const SWall &w = *GetWall(i);
        if (w.level != currentLevel) continue;
        FPOINT c[4];
        w.rect.GetCorners(c);
        // The ray's track over the plan crosses the (convex) wall outline at its entry and exit.
        float in = 3.4e38f, out = -3.4e38f;
        for (int k = 0; k < 4; ++k) {
            const FPOINT a = c[k], b = c[(k + 1) % 4];
            const float ex = b.x - a.x, ey = b.y - a.y;
            const float den = cross(d[0], d[2], ex, ey);
            // Edges parallel to the track give no crossing. A ray straight down has no track in
            // plan, so it meets no wall here.
            if (std::fabs(den) < 1e-9f) continue;
            const float t = cross(a.x - o[0], a.y - o[2], ex, ey) / den;
            const float s = cross(a.x - o[0], a.y - o[2], d[0], d[2]) / den;
            if (s < -1e-4f || s > 1 + 1e-4f) continue;
            in = std::min(in, t), out = std::max(out, t);
        }
        if (!(out > in) || out <= 0) continue;
        // It meets the wall where its height lies between the storey's floor and the wall's top.
        const float base = StoreyBase(w.level), top = base + w.height;
        float t0 = std::max(in, 0.0f), t1 = out;
        if (std::fabs(d[1]) > 1e-9f) {
            // The ray passes the floor at ta and the top at tb; which comes first depends on
            // whether it rises or falls, hence the min and max.
            const float ta = (base - o[1]) / d[1], tb = (top - o[1]) / d[1];
            t0 = std::max(t0, std::min(ta, tb)), t1 = std::min(t1, std::max(ta, tb));
        } else if (o[1] < base || o[1] > top) {
            continue;
        }
        if (t1 < t0 || t0 >= best) continue;
        best = t0;
        // Taken from in and out, not from the range narrowed by height, so the point lies midway
        // through the wall in plan wherever the ray strikes it in height.
        const float mid = (in + out) / 2;
        point = {o[0] + mid * d[0], o[2] + mid * d[2]};
    }
    return best < 3.4e38f;
}

// Outside the top view the pixel is taken to the wall seen under it, not to the floor behind; on a
// miss the openings get WallUnset. The loop goes on after a success, so each pending opening is
// dragged.
bool CWallList::AimPendingOpenings(int x, int y)
{
    FPOINT p = PlanPoint(x, y);
    if (app && app->IsTopView && !app->IsTopView() && !WallPointOnRay(x, y, p)) p = {WallUnset, WallUnset};
    bool any = false;
    for (auto &o : openings)
        if (o->Pending && o->Drag(p.x, p.y) == 0) any = true;
    return any;
}

int CWallList::FindWallEdgeAtScreen(FPOINT p, int &edge, int &part) const
{
    if (!app) return -1;
    for (int i = 0; i < GetWallCount(); ++i)
        if (GetWall(i)->rect.FindEdgeAtScreen(p, edge, part, *app)) return i;
    return -1;
}

// Picks the visible segment nearest the point, counting only those on which the foot of the
// perpendicular falls. If there is none the earlier selection stays; otherwise it is cleared on
// all walls first, so that one part is selected at a time.
void CWallList::PickWallPart(int wall, float x, float y)
{
    if (!Valid(wall) || std::fabs(x - WallUnset) < 0.0001f || std::fabs(y - WallUnset) < 0.0001f) return;
    SWall *w = GetWall(wall);
    float best = WallUnset;
    int bestEdge = -1, bestPart = -1;
    for (int e = 0; e < 4; ++e) {
        std::vector<SLine> segments;
        w->rect.GetVisibleSegments(e, segments);
        for (int k = 0; k < int(segments.size()); ++k) {
            const SLine &s = segments[std::size_t(k)];
            const float dx = s.x2 - s.x1, dy = s.y2 - s.y1;
            // This is the squared length: segments shorter than 0.01 are left out, being too short
            // to project on.
            if (dx * dx + dy * dy < 0.0001f) continue;
            const FPOINT f = ProjectPointOnLine({s.x1, s.y1}, {s.x2, s.y2}, {x, y});
            const float d = std::hypot(f.x - x, f.y - y);
            if (IsPointNearSegment(s, f) && d < best) best = d, bestEdge = e, bestPart = k;
        }
    }
    if (bestEdge < 0) return;
    for (int i = 0; i < GetWallCount(); ++i) GetWall(i)->rect.ClearSelection();
    w->rect.SelectPart(bestEdge, bestPart);
}
