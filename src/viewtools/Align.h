#pragma once
// Align and cascade of several objects in the plane of the active view: six buttons line up one
// edge or the centre of every object with the extreme of the group, four lay the objects edge to
// edge. Coordinates are the view's own: x along its right vector, y along its up vector.
#include "geometry/D3DMath.h"

#include <cstdint>
#include <functional>
#include <vector>

class CFurnitureTree;
class CMyD3DApp;
class TInfoFurnitureTree;

namespace ViewTools {

enum class TAlign { Left, Right, Top, Bottom, CentreX, CentreY, CascadeUp, CascadeDown, CascadeLeft, CascadeRight };

struct TAlignItem {
    // Own bounds (group extremes and sort keys) and the bounds joined with a controlled object
    // anchored to it (the moves); minimum above maximum is an empty box.
    double OwnMin[2] = {}, OwnMax[2] = {};
    double JoinMin[2] = {}, JoinMax[2] = {};
    bool Empty() const { return !(OwnMin[0] <= OwnMax[0] && OwnMin[1] <= OwnMax[1]); }
};

struct TAlignMove {
    double Dx = 0, Dy = 0; // along right and up
};

// The move of each item, in the items' order. Items with empty bounds stay where they are and
// count neither in the group extremes nor in the stacking order.
std::vector<TAlignMove> ComputeAlign(TAlign kind, const std::vector<TAlignItem> &items);

// The information tree over a scene tree, if any.
TInfoFurnitureTree *InfoTreeOf(CFurnitureTree *tree);

// The view frame of a camera: right = up x direction, all normalised.
struct TViewFrame {
    D3DVECTOR Right, Up, Direction;
};
TViewFrame ViewFrameOf(const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up);

// Applies an align button to the controlled top-level objects of the tree in the active view of
// the application. Objects anchored to another object are set aside (deselected, then selected
// again at the end) and follow their host.
// The anchorings, when the scene has them: the key of the object an object hangs on (0 none),
// and the keys of the objects anchored to an object.
struct TAnchorLookup {
    std::function<int32_t(int32_t key)> AnchorOf;
    std::function<std::vector<int32_t>(int32_t key)> AnchoredTo;
};
void AlignSelection(CFurnitureTree *tree, CMyD3DApp *app, const TAnchorLookup &anchors, TAlign kind);

}
