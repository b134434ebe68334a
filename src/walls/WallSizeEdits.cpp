// Length edits of wall parts with neighbouring walls following, and the fixed-wall guard.
#include "framework/Translate.h"
#include "walls/WallList.h"

#include <cmath>

namespace {

// Crossing of two axis lines; false when their determinant is below 0.001.
bool CrossAxes(const SWall &a, const SWall &b, FPOINT &x)
{
    // Cramer's rule on A*x + B*y + C = 0: for x = 2 (1, 0, -2) and y = 3 (0, 1, -3) det is 1 and
    // the point is (2, 3). The lines have no ends, so the crossing may lie beyond both walls.
    const FLINE l1 = LineCoefficients(a.start, a.end), l2 = LineCoefficients(b.start, b.end);
    const float det = l1.A * l2.B - l2.A * l1.B;
    if (std::fabs(det) < 0.001f) return false;
    x = {(l1.B * l2.C - l2.B * l1.C) / det, (l2.A * l1.C - l1.A * l2.C) / det};
    return true;
}

bool EdgesCross(const FPOINT a[4], const FPOINT b[4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            FPOINT out[2];
            const FSEGMENT s1{a[i].x, a[i].y, a[(i + 1) % 4].x, a[(i + 1) % 4].y};
            const FSEGMENT s2{b[j].x, b[j].y, b[(j + 1) % 4].x, b[(j + 1) % 4].y};
            if (IntersectSegments(s1, s2, out)) return true;
        }
    return false;
}
}

// Solves sideLine for y at p.x, or for x at p.y when B is too small to divide by. With sideFlag
// set, points below the line count, or those left of an upright one. For the line x = 2 a point at
// x = 1.5 counts, one at 1.995 does not: within 0.01 of the line a point stays put.
bool CWallList::OnMovingSide(FPOINT p) const
{
    const float a = sideLine.A, b = sideLine.B, c = sideLine.C;
    if (std::fabs(b) > 0.01f) {
        const float l = (-a * p.x - c) / b;
        return (sideFlag ? l > p.y : l < p.y) && std::fabs(l - p.y) > 0.01f;
    }
    if (std::fabs(a) > 0.01f) {
        const float l = (-b * p.y - c) / a;
        return (sideFlag ? l > p.x : l < p.x) && std::fabs(l - p.x) > 0.01f;
    }
    return false;
}

// Both records are made before the end is written. A wall can get several in one edit, and
// RestoreChangedWalls and MoveFreeRoomCorners rely on their order.
void CWallList::ChangeEnd(int i, bool atStart, FPOINT to)
{
    SWall *w = GetWall(i);
    RecordWallChange(UndoWallLength, w, WallMaskLength);
    changeUndo.push_back({i, w->start, w->end});
    (atStart ? w->start : w->end) = to;
}

// The axis end with the smaller coordinate along the wall's main direction moves, the other stays;
// on an exact diagonal the end moves. The plan then follows in three steps: walls joined at the
// moved end, walls touching the old outline, corners of free rooms.
void CWallList::SetEdgePartLength(int i, int edge, int part, float length)
{
    changeUndo.clear();
    guardStopped = false;
    if (!Valid(i) || IsPartFixed(i, edge, part)) return;
    SWall *w = GetWall(i);
    std::vector<SLine> parts;
    w->rect.GetVisibleSegments(edge, parts);
    if (part < 0 || part >= int(parts.size())) return;
    const SLine e1 = w->rect.GetLine(1), e3 = w->rect.GetLine(3);
    const float l1 = std::hypot(e1.x2 - e1.x1, e1.y2 - e1.y1), l3 = std::hypot(e3.x2 - e3.x1, e3.y2 - e3.y1);
    const bool longer = (edge == 1 && l3 < l1) || (edge == 3 && l3 > l1);
    if (parts.size() == 1 && longer && length < 2 * w->halfThickness) {
        if (app) app->Message(TranslateText(QStringLiteral("Невозможно задать такую длину стены!")));
        return;
    }
    const FPOINT d{w->start.x - w->end.x, w->start.y - w->end.y};
    bool startMoves;
    if (std::fabs(d.y) < std::fabs(d.x)) startMoves = w->start.x < w->end.x;
    else if (std::fabs(d.y) > std::fabs(d.x)) startMoves = w->start.y < w->end.y;
    else startMoves = false;
    const SLine &s = parts[std::size_t(part)];
    // The missing length goes onto the axis, away from the fixed end. With fixed (4, 0), moving
    // (0, 0) and a part of 1.5 set to 2, error is 0.5 and moved becomes (-0.5, 0). A negative
    // error pulls the end inwards.
    const float error = length - std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    const FPOINT moving = startMoves ? w->start : w->end, fixed = startMoves ? w->end : w->start;
    const float axis = Dist(moving, fixed);
    if (axis <= 0) return;
    const FPOINT moved{moving.x + error * (moving.x - fixed.x) / axis, moving.y + error * (moving.y - fixed.y) / axis};
    std::vector<bool> visited(walls.size(), false);
    visited[std::size_t(i)] = true;
    const FPOINT through = startMoves ? FPOINT{s.x2, s.y2} : FPOINT{s.x1, s.y1};
    sideLine = PerpendicularLineCoefficients({w->start.x, w->start.y, w->end.x, w->end.y}, through);
    sideFlag = true;
    // Copied now because a CheckFixedWalls inside DragJoint rebuilds the rectangles, while
    // ShiftWallsInArea needs the outline from before the edit.
    FPOINT oldCorners[4];
    w->rect.GetCorners(oldCorners);
    ChangeEnd(i, startMoves, moved);
    const FPOINT delta{moved.x - moving.x, moved.y - moving.y};
    DragJoint(moving, moved, visited, -1);
    ShiftWallsInArea(oldCorners, delta, visited);
    MoveFreeRoomCorners();
}

// Free rooms follow by point: a contour corner lying on an old wall end goes to where that end is
// now.
void CWallList::MoveFreeRoomCorners()
{
    // The first record of a wall holds its ends from before the edit.
    std::vector<std::pair<FPOINT, FPOINT>> moves;
    std::vector<bool> seen(walls.size(), false);
    for (const ChangeWallUndo &c : changeUndo) {
        if (!Valid(c.wall) || seen[std::size_t(c.wall)]) continue;
        seen[std::size_t(c.wall)] = true;
        const SWall *w = GetWall(c.wall);
        moves.push_back({c.start, w->start});
        moves.push_back({c.end, w->end});
    }
    for (auto &room : rooms) {
        if (!room->freeRoom) continue;
        for (FPOINT &p : room->contour)
            for (const auto &[from, to] : moves)
                if (SamePoint(p, from)) {
                    // One move per corner: with ends moved from 0 to 1 and from 1 to 2, going on
                    // after the first match would carry a corner from 0 to 2.
                    p = to;
                    break;
                }
    }
}

// Works in two levels. With translated -1 the walls met at from shift as a whole, and each calls
// again for its far end; there a neighbour is stretched along its own axis to meet the shifted
// wall. In a room of 4 by 3, dragging (0, 0) to (-0.5, 0) shifts the side wall to x = -0.5, and
// the wall at y = 3 gets its end at (-0.5, 3). Walls are marked visited before the recursion, so a
// closed ring ends.
void CWallList::DragJoint(FPOINT from, FPOINT to, std::vector<bool> &visited, int translated)
{
    std::vector<int> met;
    for (int j = 0; j < GetWallCount(); ++j) {
        if (visited[std::size_t(j)]) continue;
        if (SamePoint(GetWall(j)->start, from) || SamePoint(GetWall(j)->end, from)) {
            met.push_back(j);
            visited[std::size_t(j)] = true;
        }
    }
    if (met.empty()) return;
    if (translated < 0) {
        const FPOINT shift{to.x - from.x, to.y - from.y};
        for (int j : met) {
            SWall *w = GetWall(j);
            RecordWallChange(UndoWallLength, w, WallMaskLength);
            changeUndo.push_back({j, w->start, w->end});
            const bool startHere = SamePoint(w->start, from);
            const FPOINT farOld = startHere ? w->end : w->start;
            w->start = {w->start.x + shift.x, w->start.y + shift.y};
            w->end = {w->end.x + shift.x, w->end.y + shift.y};
            const FPOINT farNew = startHere ? w->end : w->start;
            DragJoint(farOld, farNew, visited, j);
        }
        return;
    }
    SWall *a = GetWall(translated);
    const bool farIsStart = SamePoint(a->start, to);
    const FPOINT otherEnd = farIsStart ? a->end : a->start;
    int best = -1;
    float bestDistance = 0;
    FPOINT bestPoint{};
    for (int j : met) {
        FPOINT x;
        if (!CrossAxes(*a, *GetWall(j), x)) continue;
        // The crossing farthest from the shifted wall's other end wins, and only that neighbour is
        // stretched.
        const float dist = Dist(x, otherEnd);
        if (dist > bestDistance) best = j, bestDistance = dist, bestPoint = x;
    }
    if (best < 0) return;
    (farIsStart ? a->start : a->end) = bestPoint;
    ChangeEnd(best, SamePoint(GetWall(best)->start, from), bestPoint);
    if (CheckFixedWalls()) {
        if (AskFixedWallChange(TranslateText(QStringLiteral(
                "Попытка изменить \"неизменяемую\" стену. \nСнять флаг неизменяемая и продолжить?"))))
            AcceptFixedChanges();
        else
            RestoreChangedWalls();
    }
}

// Carries along walls that touch the area without sharing a joint, such as a partition standing
// against the wall. visited keeps out walls already handled and ends the recursion.
void CWallList::ShiftWallsInArea(const FPOINT area[4], FPOINT delta, std::vector<bool> &visited)
{
    const float xy[8] = {area[0].x, area[0].y, area[1].x, area[1].y, area[2].x, area[2].y, area[3].x, area[3].y};
    for (int i = 0; i < GetWallCount(); ++i) {
        if (visited[std::size_t(i)]) continue;
        SWall *w = GetWall(i);
        FPOINT corners[4];
        w->rect.GetCorners(corners);
        const bool reached = IsPointInPolygonF(xy, 4, w->start.x, w->start.y) ||
                             IsPointInPolygonF(xy, 4, w->end.x, w->end.y) || EdgesCross(corners, area);
        if (!reached) continue;
        visited[std::size_t(i)] = true;
        const FPOINT oldStart = w->start, oldEnd = w->end;
        bool startMoved = false, endMoved = false, stopped = false;
        auto guard = [&] {
            if (!CheckFixedWalls()) return false;
            if (AskFixedWallChange(TranslateText(QStringLiteral(
                    "Попытка изменить \"неизменяемую\" стену. \nСнять флаг неизменяемая и продолжить?"))))
                AcceptFixedChanges();
            else
                RestoreChangedWalls();
            return true;
        };
        // The ends are tested one by one: a wall lying across sideLine has one end moved and is
        // stretched, a wall wholly on the moving side is shifted by delta.
        if (OnMovingSide(w->start)) {
            ChangeEnd(i, true, {w->start.x + delta.x, w->start.y + delta.y});
            startMoved = true;
            stopped = guard();
        }
        if (!stopped && OnMovingSide(w->end)) {
            ChangeEnd(i, false, {w->end.x + delta.x, w->end.y + delta.y});
            endMoved = true;
            stopped = guard();
        }
        if (stopped) continue;
        if (startMoved) DragJoint(oldStart, w->start, visited, -1);
        if (endMoved) DragJoint(oldEnd, w->end, visited, -1);
        // A wall shifted as a whole takes along what touches its outline from before the shift.
        if (startMoved && endMoved) ShiftWallsInArea(corners, delta, visited);
    }
}

// Not a plain query: rectangles and joins are rebuilt from the changed axes first, so that the
// fixed parts are compared on the current shape.
bool CWallList::CheckFixedWalls()
{
    UpdateWallRects();
    JoinWalls();
    UpdateWallJoins();
    return AnyFixedPartsChanged();
}

bool CWallList::AskFixedWallChange(const QString &text) { return !app || app->Ask(text); }

// Goes backwards so that a wall's oldest record is written last: recorded at 0 and then at 1, it
// passes 1 and ends at 0.
void CWallList::RestoreChangedWalls()
{
    for (auto it = changeUndo.rbegin(); it != changeUndo.rend(); ++it) {
        if (!Valid(it->wall)) continue;
        GetWall(it->wall)->start = it->start;
        GetWall(it->wall)->end = it->end;
    }
    changeUndo.clear();
    UpdateWallJoinsAll();
}

// changeUndo is kept, so a refusal later in the same edit still puts back the ends moved before
// this.
void CWallList::AcceptFixedChanges()
{
    for (auto &w : walls) w->rect.DropChangedFixedParts();
}

// Lengthens the wall before the last until the shorter of its edges 1 and 3, not its axis, has
// typedLength. Joining changes those edges, so it corrects, joins and measures again, at most 12
// times.
void CWallList::FitTypedLength()
{
    const int n = GetWallCount();
    if (n >= 2 && lastWall == n - 2) {
        SWall *p = GetWall(n - 2), *q = GetWall(n - 1);
        const float keptAngle = q->angle;
        auto inner = [&] {
            const SLine e1 = p->rect.GetLine(1), e3 = p->rect.GetLine(3);
            return std::min(std::hypot(e1.x2 - e1.x1, e1.y2 - e1.y1), std::hypot(e3.x2 - e3.x1, e3.y2 - e3.y1));
        };
        float l = inner();
        for (int round = 0; round < 12 && std::fabs(l - typedLength) > 0.001f; ++round) {
            // With 3.0 typed, an edge of 2.8 and an axis of 3.0, the axis becomes 3.2005; the
            // extra 0.0005 is half the tolerance that ends the loop.
            SetWallLength(n - 2, p->Length() + (typedLength - l) + 0.0005f);
            bool shared = false;
            for (int k = 0; k < n - 1; ++k)
                shared = shared || SamePoint(GetWall(k)->start, lastPoint) || SamePoint(GetWall(k)->end, lastPoint);
            if (!shared) SetWallAngle(n - 1, keptAngle);
            if (round == 11) break;
            JoinWalls();
            l = inner();
            lastPoint = q->end;
        }
    }
    JoinWalls();
    UpdateWallJoins();
}

// Finds the point on the chain lying width away, in a straight line, from the spot at offset on
// the first wall. chain gets the walls before the one holding the point, so it is empty when that
// is the first wall, and also on false.
bool CWallList::PointAlongChain(int wall, float width, float offset, FPOINT &point, std::vector<int> &chain) const
{
    chain.clear();
    if (!Valid(wall)) return false;
    const SWall *first = GetWall(wall);
    const float len = first->Length();
    if (len <= 0) return false;
    const FPOINT r{first->start.x + offset * (first->end.x - first->start.x) / len,
                   first->start.y + offset * (first->end.y - first->start.y) / len};
    const FPOINT dir{first->start.x - first->end.x, first->start.y - first->end.y};
    int last = -1;
    for (int k = wall; k < GetWallCount(); ++k) {
        const SWall *w = GetWall(k);
        // chainHead -1 is no chain: a standalone wall is followed by nothing.
        if (k > wall && (first->chainHead < 0 || w->chainHead != first->chainHead)) return false;
        const FPOINT d{w->start.x - w->end.x, w->start.y - w->end.y};
        // Both vectors run from end to start. A right-angle turn gives 0 and passes; a wall
        // turning back against the first one ends the search.
        if (d.x * dir.x + d.y * dir.y < 0) return false;
        if (Dist(r, w->end) >= width) {
            last = k;
            break;
        }
    }
    if (last < 0) return false;
    // Halves the stretch of that wall until the distance fits to 0.001. From (1, 0), with a wall
    // to (4, 0) and the next one to (4, 4), width 3.5 passes the first end at 3, tries (4, 2) at
    // 3.61, then (4, 1) at 3.16, and closes in on (4, 1.80).
    FPOINT nearB = GetWall(last)->start, farB = GetWall(last)->end, mid = farB;
    while (std::fabs(Dist(r, mid) - width) > 0.001f && Dist(nearB, farB) >= 0.001f) {
        mid = {(nearB.x + farB.x) / 2, (nearB.y + farB.y) / 2};
        if (Dist(r, mid) > width) farB = mid;
        else nearB = mid;
    }
    point = mid;
    for (int k = wall; k < last; ++k) chain.push_back(k);
    return true;
}
