/*
 * Converts texture placements between stored values and whole dialog units, and reads or writes
 * coverings over the whole plan. Wall parts are reached through ForEachWallPart and rooms by a
 * loop over the list's rooms, where RoomCovering and RoomElem pick the floor or ceiling field so
 * that both kinds share one path. FirstCovering supplies the sample that SharedCovering compares
 * with. For walls PlaceEverywhere prepares one covering and leaves the writing to CoverEverything.
 */
#include "walls/WallCoverings.h"

#include "walls/WallList.h"

#include <cmath>

TexturePlacement PlacementOf(const WallMaterial &m, bool halfUp)
{
    // With halfUp 2.5 degrees becomes 3; without it 2, as nearbyint in its usual rounding mode
    // goes to the even neighbour. A size of 0.6 gives 600.
    auto whole = [halfUp](long double v) { return int(halfUp ? std::floor(v + 0.5L) : std::nearbyint(v)); };
    TexturePlacement p;
    p.SizeU = whole(m.SizeU / 0.001L);
    p.SizeV = whole(m.SizeV / 0.001L);
    p.MoveU = whole(m.MoveU * 100);
    p.MoveV = whole(m.MoveV * 100);
    p.Angle = whole(m.Angle);
    p.Stretch = m.IsStretch;
    return p;
}

void ApplyPlacement(WallMaterial &m, const TexturePlacement &p, bool zeroSizeIsOneMetre)
{
    m.SizeU = p.SizeU * 0.001L;
    m.SizeV = p.SizeV * 0.001L;
    if (zeroSizeIsOneMetre) {
        // For wall parts a typed 0 does not come back as 0: it is stored as 1, and PlacementOf
        // then reads 1000.
        if (p.SizeU == 0) m.SizeU = 1;
        if (p.SizeV == 0) m.SizeV = 1;
    }
    m.MoveU = p.MoveU * 0.01L;
    m.MoveV = p.MoveV * 0.01L;
    m.Angle = p.Angle;
    m.IsStretch = p.Stretch;
}

void ForEachWallPart(const CWallList &list, const std::function<void(int, int, int)> &visit)
{
    std::vector<SLine> segments;
    for (int w = 0; w < list.GetWallCount(); ++w)
        for (int e = 0; e < 4; ++e) {
            list.GetWall(w)->rect.GetVisibleSegments(e, segments);
            for (int k = 0; k < int(segments.size()); ++k) visit(w, e, k);
        }
}

WallMaterial &RoomCovering(CFloor &room, CoveringKind kind) { return kind == CoveringKind::Floor ? room.floorMaterial : room.ceilMaterial; }
ElemMat &RoomElem(CFloor &room, CoveringKind kind) { return kind == CoveringKind::Floor ? room.floorElem : room.ceilElem; }

WallMaterial SharedCovering(const CWallList &list, CoveringKind kind)
{
    WallMaterial first;
    if (!FirstCovering(list, kind, first)) return {};
    bool same = true;
    if (kind == CoveringKind::Walls) {
        // The walk over wall parts cannot be broken off, so after a difference the remaining parts
        // are still visited; the loop over rooms stops at the first one.
        ForEachWallPart(list, [&](int w, int e, int k) {
            WallMaterial m;
            list.GetWallPartMaterial(w, e, k, m);
            same = same && m == first;
        });
    } else {
        for (const auto &room : list.rooms)
            if (RoomCovering(*room, kind) != first) {
                same = false;
                break;
            }
    }
    return same ? first : WallMaterial{};
}

bool FirstCovering(const CWallList &list, CoveringKind kind, WallMaterial &out)
{
    if (kind == CoveringKind::Walls) {
        // The first visible part: a joined wall's end edge shows nothing and is never covered.
        int wall = -1, edge = -1, part = -1;
        ForEachWallPart(list, [&](int w, int e, int k) {
            if (wall < 0) wall = w, edge = e, part = k;
        });
        if (wall < 0) return false;
        list.GetWallPartMaterial(wall, edge, part, out);
        return true;
    }
    if (list.rooms.empty()) return false;
    out = RoomCovering(*list.rooms.front(), kind);
    return true;
}

bool CoverEverything(CWallList &list, CoveringKind kind, const WallMaterial &material, const ElemMat *elem)
{
    bool any = false;
    if (kind == CoveringKind::Walls) {
        ForEachWallPart(list, [&](int w, int e, int k) {
            list.SetWallPartMaterial(w, e, k, material);
            if (elem) list.GetWall(w)->rect.GetEdge(e).SetPartElemMat(k, *elem);
            any = true;
        });
        return any;
    }
    for (auto &room : list.rooms) {
        RoomCovering(*room, kind) = material;
        if (elem) RoomElem(*room, kind) = *elem;
        any = true;
    }
    return any;
}

bool PlaceEverywhere(CWallList &list, CoveringKind kind, const TexturePlacement &placement)
{
    if (kind != CoveringKind::Walls) {
        // Rooms keep their own coverings and take just the placement, while on walls the first
        // part's covering replaces those of the others.
        for (auto &room : list.rooms) ApplyPlacement(RoomCovering(*room, kind), placement, false);
        return !list.rooms.empty();
    }
    int wall = -1, edge = -1, part = -1;
    ForEachWallPart(list, [&](int w, int e, int k) {
        if (wall < 0) wall = w, edge = e, part = k;
    });
    if (wall < 0) return false;
    WallMaterial material;
    list.GetWallPartMaterial(wall, edge, part, material);
    // Covering and element are copied out before CoverEverything runs, since it writes to the very
    // part they came from.
    const ElemMat elem = list.GetWall(wall)->rect.GetEdge(edge).GetPartElemMat(part);
    ApplyPlacement(material, placement, true);
    return CoverEverything(list, kind, material, &elem);
}
