// Room detection: closed runs of visible wall parts become rooms, matched against the rooms
// found before so that names, coverings and scene state carry over.
#include "walls/WallList.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {
// The wall parts of one detection in list order, with a grid of their end points so that the
// part at a point is found without scanning the whole list.
class TPartList {
public:
    explicit TPartList(const CWallList &l)
    {
        for (int i = 0; i < l.GetWallCount(); ++i)
            for (int e = 0; e < 4; ++e) {
                std::vector<SLine> segments;
                l.GetWall(i)->rect.GetVisibleSegments(e, segments);
                for (int k = 0; k < int(segments.size()); ++k) {
                    const SLine &s = segments[std::size_t(k)];
                    FParts.push_back({i, e, k, s.x1, s.y1, s.x2, s.y2, l.GetWall(i)->level});
                }
            }
        FUsed.assign(FParts.size(), false);
        for (int n = 0; n < int(FParts.size()); ++n) {
            FCells[Key(FParts[std::size_t(n)].x1, FParts[std::size_t(n)].y1)].push_back(n);
            FCells[Key(FParts[std::size_t(n)].x2, FParts[std::size_t(n)].y2)].push_back(n);
        }
    }
    bool empty() const { return FFirst >= FParts.size(); }
    const WPart &front() const { return FParts[FFirst]; }
    std::size_t FrontIndex() const { return FFirst; }
    // A part goes off the list whether or not a contour took it (a part whose end matches
    // nothing, not even itself, would otherwise stay in front for ever).
    void Drop(std::size_t n)
    {
        FUsed[n] = true;
        while (FFirst < FParts.size() && FUsed[FFirst]) ++FFirst;
    }
    // The first part in list order on this storey with an end at p (within 0.001); removed.
    bool TakeAt(FPOINT p, int level, WPart &out)
    {
        const int64_t cx = Cell(p.x), cy = Cell(p.y);
        int best = -1;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = FCells.find(Pack(cx + dx, cy + dy));
                if (it == FCells.end()) continue;
                for (int n : it->second) {
                    const WPart &w = FParts[std::size_t(n)];
                    if (FUsed[std::size_t(n)] || w.level != level || (best >= 0 && n >= best)) continue;
                    if (SamePoint({w.x1, w.y1}, p) || SamePoint({w.x2, w.y2}, p)) best = n;
                }
            }
        if (best < 0) return false;
        out = FParts[std::size_t(best)];
        FUsed[std::size_t(best)] = true;
        while (FFirst < FParts.size() && FUsed[FFirst]) ++FFirst;
        return true;
    }

private:
    // Cells are clamped so that neither the cast nor the neighbour's +-1 can overflow (the
    // readers refuse such coordinates; edits may still come near).
    static int64_t Cell(float v)
    {
        const double c = std::floor(double(v) / 0.001);
        constexpr double Limit = double(int64_t(1) << 40);
        return std::isnan(c) ? 0 : int64_t(std::clamp(c, -Limit, Limit));
    }
    static int64_t Pack(int64_t x, int64_t y) { return int64_t((uint64_t(x) << 32) ^ (uint64_t(y) & 0xFFFFFFFF)); }
    static int64_t Key(float x, float y) { return Pack(Cell(x), Cell(y)); }
    std::vector<WPart> FParts;
    std::vector<bool> FUsed;
    std::unordered_map<int64_t, std::vector<int>> FCells;
    std::size_t FFirst = 0;
};

bool TakeWallPartAt(FPOINT p, int level, TPartList &parts, WPart &out) { return parts.TakeAt(p, level, out); }

std::vector<FPOINT> TraceRoomContour(const CWallList &l, FPOINT start, int level, TPartList &parts, WPart &last)
{
    std::vector<FPOINT> contour;
    FPOINT current = start;
    for (;;) {
        WPart part;
        if (!TakeWallPartAt(current, level, parts, part)) return {};
        contour.push_back(current);
        last = part;
        const FPOINT next = SamePoint({part.x1, part.y1}, current) ? FPOINT{part.x2, part.y2} : FPOINT{part.x1, part.y1};
        if (SamePoint(next, start)) break;
        current = next;
    }
    const std::size_t n = contour.size();
    std::size_t top = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (contour[i].y > contour[top].y) top = i;
    const FPOINT t = contour[top], s = contour[(top + 1) % n], p = contour[(top + n - 1) % n];
    if ((s.x - t.x) * (p.y - t.y) - (s.y - t.y) * (p.x - t.x) < 0) std::reverse(contour.begin(), contour.end());
    // A loop around the outside of the walls has the wall's centre line inside it.
    const SLine axis = l.GetWall(last.wall)->rect.GetAxis(last.edge);
    const FPOINT mid{(last.x1 + last.x2) / 2, (last.y1 + last.y2) / 2};
    const FPOINT foot = ProjectPointOnLine({axis.x1, axis.y1}, {axis.x2, axis.y2}, mid);
    if (IsPointInFPolygon(contour, foot.x, foot.y)) return {};
    return contour;
}

bool Matches(const std::vector<FPOINT> &room, const std::vector<FPOINT> &loop)
{
    if (room.size() != loop.size()) return false;
    int differ = 0;
    for (std::size_t i = 0; i < room.size(); ++i)
        if (!SamePoint(room[i], loop[i], 0.0001f)) ++differ;
    return differ <= 2;
}
}

void CWallList::RebuildRooms()
{
    std::vector<CFloor> kept;
    if (loadingRooms)
        for (const auto &r : rooms)
            if (!r->freeRoom) kept.push_back(*r);
    if (app && app->RemoveFloors) app->RemoveFloors(true);
    TPartList parts(*this);
    std::vector<bool> matched(rooms.size(), false);
    while (!parts.empty()) {
        const WPart first = parts.front();
        const std::size_t firstIndex = parts.FrontIndex();
        WPart last;
        const std::vector<FPOINT> loop = TraceRoomContour(*this, {first.x1, first.y1}, first.level, parts, last);
        parts.Drop(firstIndex);
        if (loop.empty()) continue;
        const float elevation = StoreyBase(first.level);
        bool found = false;
        for (std::size_t i = 0; i < matched.size() && !found; ++i) {
            if (matched[i] || !Matches(rooms[i]->contour, loop)) continue;
            // The room keeps its name, coverings and scene state.
            rooms[i]->contour = loop;
            rooms[i]->level = elevation;
            matched[i] = true;
            found = true;
        }
        if (found) continue;
        auto room = std::make_unique<CFloor>();
        room->contour = loop;
        room->sourcePart = last;
        room->level = elevation;
        rooms.push_back(std::move(room));
    }
    for (std::size_t i = matched.size(); i-- > 0;)
        if (!matched[i] && !rooms[i]->freeRoom) rooms.erase(rooms.begin() + std::ptrdiff_t(i));
    if (loadingRooms)
        for (const CFloor &r : kept) {
            rooms.push_back(std::make_unique<CFloor>(r));
            rooms.back()->nodeKey = 0;
        }
    rooms = UniqueShapes(std::move(rooms));
    NestRooms();
}

namespace {
// A room's first point: the one every comparison of shapes and every hole test starts from.
bool FirstPointIsNumber(const CFloor &r) { return !std::isnan(r.contour[0].x) && !std::isnan(r.contour[0].y); }
}

std::vector<std::unique_ptr<CFloor>> CWallList::UniqueShapes(std::vector<std::unique_ptr<CFloor>> all)
{
    // The first of each shape stays. Two rooms of one shape have first points within 0.0001
    // of each other: each room is compared with the kept ones whose first point's x is near
    // its own (by a sorted index), not with every kept room.
    std::vector<std::unique_ptr<CFloor>> unique;
    std::multimap<float, const CFloor *> byX;
    std::vector<const CFloor *> empty, noNumber;
    for (auto &r : all) {
        const auto sameAs = [&](const CFloor *u) { return u->IsSameShape(*r); };
        bool same = false;
        if (r->contour.empty()) {
            same = std::any_of(empty.begin(), empty.end(), sameAs);
        } else if (!FirstPointIsNumber(*r)) {
            same = std::any_of(unique.begin(), unique.end(), [&](const auto &u) { return u->IsSameShape(*r); });
        } else {
            const float x = r->contour[0].x, near = 0.001f + std::fabs(x) * 1e-6f;
            for (auto it = byX.lower_bound(x - near); !same && it != byX.end() && !(it->first > x + near); ++it)
                same = sameAs(it->second);
            same = same || std::any_of(noNumber.begin(), noNumber.end(), sameAs);
        }
        if (same) continue;
        const CFloor *kept = r.get();
        if (kept->contour.empty()) empty.push_back(kept);
        else if (!FirstPointIsNumber(*kept)) noNumber.push_back(kept);
        else byX.emplace(kept->contour[0].x, kept);
        unique.push_back(std::move(r));
    }
    return unique;
}

void CWallList::NestRooms()
{
    // Holes are found afresh: a hole left from before would falsify area and floor.
    for (auto &r : rooms) r->holes.clear();
    // A room takes as a hole only a room whose first point lies in its box: the rooms sorted by
    // that point's x give each room those it may take, in the rooms' order, as asking every room
    // did.
    std::vector<std::pair<float, std::size_t>> byX;
    std::vector<std::size_t> noNumber;
    for (std::size_t j = 0; j < rooms.size(); ++j) {
        if (rooms[j]->contour.empty()) continue;
        if (FirstPointIsNumber(*rooms[j])) byX.emplace_back(rooms[j]->contour[0].x, j);
        else noNumber.push_back(j);
    }
    std::sort(byX.begin(), byX.end());
    std::vector<std::size_t> inBox;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i]->contour.empty()) continue;
        FPOINT lo, hi;
        rooms[i]->GetBounds(lo, hi);
        inBox = noNumber;
        for (auto it = std::lower_bound(byX.begin(), byX.end(), std::pair(lo.x, std::size_t(0))); it != byX.end() && !(it->first > hi.x); ++it)
            if (const float y = rooms[it->second]->contour[0].y; !(y < lo.y || y > hi.y)) inBox.push_back(it->second);
        std::sort(inBox.begin(), inBox.end());
        for (std::size_t j : inBox)
            if (j != i) rooms[i]->AddHole(*rooms[j]);
    }
}

int CWallList::AddRoomFromSketch(const std::vector<FPOINT> &points)
{
    if (points.empty()) return -1;
    std::vector<FPOINT> contour;
    for (const FPOINT &p : points) contour.push_back({p.x, -p.y});
    return AddFreeRoom(contour);
}

int CWallList::AddFreeRoom(const std::vector<FPOINT> &contour)
{
    auto room = std::make_unique<CFloor>();
    room->contour = contour;
    room->freeRoom = true;
    rooms.push_back(std::move(room));
    return int(rooms.size()) - 1;
}

namespace {
bool FindTouchingPart(const CWallList &l, const WPart &current, const WPart &previous, WPart &next)
{
    for (int i = 0; i < l.GetWallCount(); ++i)
        for (int e = 0; e < 4; ++e) {
            if ((i == current.wall && e == current.edge) || (i == previous.wall && e == previous.edge)) continue;
            std::vector<SLine> segments;
            l.GetWall(i)->rect.GetVisibleSegments(e, segments);
            for (int k = 0; k < int(segments.size()); ++k) {
                const SLine &s = segments[std::size_t(k)];
                const FPOINT a{s.x1, s.y1}, b{s.x2, s.y2}, c1{current.x1, current.y1}, c2{current.x2, current.y2};
                if (SamePoint(a, c1) || SamePoint(a, c2) || SamePoint(b, c1) || SamePoint(b, c2)) {
                    next = {i, e, k, s.x1, s.y1, s.x2, s.y2, l.GetWall(i)->level};
                    return true;
                }
            }
        }
    return false;
}
}

void CWallList::GetRoomWallParts(int room, std::vector<WPart> &out) const
{
    out.clear();
    if (room < 0 || room >= int(rooms.size())) return;
    WPart current = rooms[std::size_t(room)]->sourcePart;
    if (!Valid(current.wall) || current.edge < 0 || current.edge > 3) return;
    std::vector<SLine> segments;
    GetWall(current.wall)->rect.GetVisibleSegments(current.edge, segments);
    if (current.segment < 0 || current.segment >= int(segments.size())) return;
    const SLine &s = segments[std::size_t(current.segment)];
    current.x1 = s.x1, current.y1 = s.y1, current.x2 = s.x2, current.y2 = s.y2;
    WPart previous{0, -1, 0, 0, 0, 0, 0, 0};
    for (;;) {
        for (const WPart &v : out)
            if (v.wall == current.wall && v.edge == current.edge && v.segment == current.segment) return;
        out.push_back(current);
        WPart next;
        if (!FindTouchingPart(*this, current, previous, next)) {
            out.clear();
            return;
        }
        previous = current;
        current = next;
    }
}

int CWallList::FindRoomOfWallPart(int wall, int edge, int segment) const
{
    std::vector<WPart> parts;
    for (int r = 0; r < int(rooms.size()); ++r) {
        GetRoomWallParts(r, parts);
        for (const WPart &p : parts)
            if (p.wall == wall && p.edge == edge && p.segment == segment) return r;
    }
    return -1;
}

void CWallList::AttachOpeningFloors()
{
    for (auto &r : rooms) r->extraVertices.clear(), r->extraFaces.clear();
    for (const auto &o : openings) {
        std::vector<ObjVertex> vertices;
        std::vector<ObjFace> faces;
        int wall = -1, f1 = -1, f3 = -1;
        o->BuildThresholdFaces(vertices, faces, wall, f1, f3);
        if (vertices.empty()) continue;
        int room = FindRoomOfWallPart(wall, 1, f1);
        if (room < 0) room = FindRoomOfWallPart(wall, 3, f3);
        if (room < 0) continue;
        CFloor &r = *rooms[std::size_t(room)];
        const int k = int(r.extraVertices.size());
        r.extraVertices.insert(r.extraVertices.end(), vertices.begin(), vertices.end());
        for (ObjFace f : faces) {
            f.a += k, f.b += k, f.c += k;
            r.extraFaces.push_back(f);
        }
    }
}
