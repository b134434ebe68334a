#pragma once
// Coverings set for the whole plan at once (every room's floor or ceiling, every visible wall
// part) and the texture placement in the units of the placement dialog.
#include "walls/WallMaterial.h"

#include <functional>

class CFloor;
class CWallList;

// Whole millimetres of one texture repeat, per cent of shift and degrees of turn.
struct TexturePlacement {
    int SizeU = 0, SizeV = 0, MoveU = 0, MoveV = 0, Angle = 0;
    bool Stretch = false;
    bool operator==(const TexturePlacement &) const = default;
};

// halfUp: halves go up (wall parts); otherwise to the even neighbour (floors and ceilings).
TexturePlacement PlacementOf(const WallMaterial &material, bool halfUp);
// zeroSizeIsOneMetre: a size of exactly 0 is stored as 1 m (wall parts; floors keep 0).
void ApplyPlacement(WallMaterial &material, const TexturePlacement &placement, bool zeroSizeIsOneMetre);

enum class CoveringKind { Floor, Ceiling, Walls };

// A room's covering and render element of one kind (floor or ceiling).
WallMaterial &RoomCovering(CFloor &room, CoveringKind kind);
ElemMat &RoomElem(CFloor &room, CoveringKind kind);

// Every visible part of every wall: the walls in order, edges 0 to 3, the visible segments.
void ForEachWallPart(const CWallList &list, const std::function<void(int wall, int edge, int part)> &visit);
// The covering all rooms (or all wall parts) share; an empty one when any differs or there is none.
WallMaterial SharedCovering(const CWallList &list, CoveringKind kind);
// The covering of the first room, or of the first visible wall part; false without rooms or walls.
bool FirstCovering(const CWallList &list, CoveringKind kind, WallMaterial &out);
// Gives every room (or wall part) the covering; `elem`, when given, becomes their render
// element too. False when there was nothing to cover.
bool CoverEverything(CWallList &list, CoveringKind kind, const WallMaterial &material, const ElemMat *elem = nullptr);
// The placement typed into the dialog, on every room (or wall part). Wall parts take the first
// visible part's covering with the placement, and its render element. False when nothing changed.
bool PlaceEverywhere(CWallList &list, CoveringKind kind, const TexturePlacement &placement);
