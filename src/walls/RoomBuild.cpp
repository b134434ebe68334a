/*
 * Builds a closed rectangle of walls by lending the list its own drawing settings for four calls,
 * then puts the old settings back before joins and rooms are updated.
 */
#include "walls/RoomBuild.h"

int BuildRectRoom(CWallList &list, float width, float depth, float height, float thickness)
{
    // Written as negated comparisons so that a NaN size is refused too.
    if (!(width > 0.001f) || !(depth > 0.001f) || !(height > 0.001f) || !(thickness > 0.001f)) return -1;
    const float savedHalf = list.halfThickness, savedHeight = list.height;
    const bool savedJoin = list.autoJoin;
    const int savedSide = list.newWallSide, savedMode = list.createMode;
    list.halfThickness = thickness / 2;
    list.height = height;
    list.autoJoin = true;
    list.newWallSide = 1;  // walls lie to the left of their axis: inside a counter-clockwise run
    list.createMode = 0;
    const float t = thickness;
    // The axis runs along the outer faces. For width 4 and thickness 0.2 it spans -0.2 to 4.2, and
    // the walls take 0.2 inwards at both ends, leaving exactly 4 clear.
    const FPOINT corners[4] = {{-t, -t}, {width + t, -t}, {width + t, depth + t}, {-t, depth + t}};
    const int first = list.GetWallCount();
    for (int i = 0; i < 4; ++i) list.AddWallSegment(corners[i], corners[(i + 1) % 4]);
    list.halfThickness = savedHalf, list.height = savedHeight, list.autoJoin = savedJoin;
    list.newWallSide = savedSide, list.createMode = savedMode;
    list.UpdateWallJoinsAll();
    list.RebuildRooms();
    return first;
}
