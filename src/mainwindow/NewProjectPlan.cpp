/*
 * Turns typed sizes and a template into wall segments, a starting camera and the walls themselves.
 * BuildNewProjectRoom takes its segments from TemplateWalls and hands them to the wall list; the
 * camera is computed apart from it, from the same length and width.
 */
#include "mainwindow/NewProjectPlan.h"

TNewRoomSizes NewRoomSizes(double roomWidthMm, double roomLengthMm, double roomHeightMm)
{
    constexpr double s = 0.001;
    // Length comes before width here: 4000 wide and 5000 long gives L = 5, W = 4.
    return {float(roomLengthMm * s), float(roomWidthMm * s), float(roomHeightMm * s)};
}

std::vector<TPlanSegment> TemplateWalls(TRoomTemplate kind, float L, float W)
{
    const FPOINT a{-L / 2, -W / 2}, b{-L / 2, W / 2}, c{L / 2, W / 2}, d{L / 2, -W / 2};
    switch (kind) {
    case TRoomTemplate::Closed: return {{a, b}, {b, c}, {c, d}, {d, a}};
    case TRoomTemplate::Corner: return {{b, c}, {c, d}};
    case TRoomTemplate::ThreeWalls: return {{a, b}, {b, c}, {c, d}};
    case TRoomTemplate::None: break;
    }
    return {};
}

TNewProjectCamera NewProjectCamera(TRoomTemplate kind, float L, float W)
{
    switch (kind) {
    case TRoomTemplate::Closed:
    case TRoomTemplate::Corner: return {{0.5f - L / 2, 1.2f, 0.5f - W / 2}, {0.5f, 1.0f, 0.5f}};
    // The side at -W/2 has no wall, so the eye stands W/2 outside it and looks at the centre.
    case TRoomTemplate::ThreeWalls: return {{0, 1.0f, -W}, {0, 1.0f, 0}};
    case TRoomTemplate::None: break;
    }
    return {{0, 1.2f, -W}, {0, 1.0f, 0}};
}

int BuildNewProjectRoom(CWallList &list, TRoomTemplate kind, const TNewRoomSizes &sizes)
{
    list.SetHeight(sizes.H);
    const std::vector<TPlanSegment> walls = TemplateWalls(kind, sizes.L, sizes.W);
    // A side of 1 mm or less makes no wall: nothing is built for it.
    if (!(sizes.L > 0.001f) || !(sizes.W > 0.001f)) return 0;
    const bool savedJoin = list.autoJoin;
    list.autoJoin = true; // each wall joins the one before at their common corner
    int added = 0;
    for (const TPlanSegment &s : walls)
        if (list.AddWallSegment(s.From, s.To) >= 0) ++added;
    // The caller's setting comes back before the floor and the final joins.
    list.autoJoin = savedJoin;
    if (kind == TRoomTemplate::Corner || kind == TRoomTemplate::ThreeWalls) {
        const float L = sizes.L, W = sizes.W;
        list.AddFreeRoom({{-L / 2, -W / 2}, {-L / 2, W / 2}, {L / 2, W / 2}, {L / 2, -W / 2}});
    }
    // Joins come before the rooms, which are rebuilt from the joined walls.
    if (added > 0) {
        list.JoinWalls();
        list.UpdateWallJoinsAll();
        list.RebuildRooms();
    }
    return added;
}
