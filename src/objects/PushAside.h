#pragma once
// Keeping placed objects apart after an insertion: free objects that overlap an object are
// pushed out of its way (and push their own neighbours in turn); long items (worktops,
// plinths, wall panels: catalogue type 4) are cut back where they run into other objects.
#include "geometry/D3DMath.h"

#include <cstdint>
#include <vector>

class CFurnitureNode;
class CFurnitureTree;

namespace Objects {

class TAnchorsInfo;

// Clips the line p + t·d to the box lo..hi (grown by `margin`), narrowing t0..t1; false when
// nothing of it is left.
bool ClipLineToBox(const D3DVECTOR &p, const D3DVECTOR &d, const D3DVECTOR &lo, const D3DVECTOR &hi, float margin, double &t0,
                   double &t1);

// Whether two boxes, each placed by its matrix, overlap (touching counts). When they do and
// `points` is given, it receives the world points of the overlap: the corners of either box
// inside the other and the crossings of either box's edges with the other's faces.
bool BoxesOverlap(const D3DVECTOR &loA, const D3DVECTOR &hiA, const D3DMATRIX &a, const D3DVECTOR &loB,
                  const D3DVECTOR &hiB, const D3DMATRIX &b, std::vector<D3DVECTOR> *points);

// The object's own box placed by its world matrix.
bool NodesOverlap(CFurnitureNode *first, CFurnitureNode *second, std::vector<D3DVECTOR> *points);

// Whether the object is a long item (catalogue type 4 in its description).
bool IsLongItem(CFurnitureNode *node);

// Pushes the top-level objects that overlap `node` along `direction` until they are clear
// (an anchored object moves its base), then lets each moved object push its neighbours.
// Never pushed: the node, anchored objects, long items, plinths (names holding "ЦОКОЛЬ"),
// objects without an information node, and those whose byte of `mask` (one per top-level
// object in tree order, updated) is set.
void PushAside(TAnchorsInfo &anchors, CFurnitureNode *node, D3DVECTOR direction, std::vector<uint8_t> *mask = nullptr);

// Shortens the long item along its own X axis by the overlap the world points make with it,
// keeping the end away from the overlap in place; its width follows (millimetres). False when
// the points make no overlap with it or would leave nothing of it.
bool TrimLongItem(CFurnitureTree *tree, CFurnitureNode *item, const std::vector<D3DVECTOR> &points);

// A new long item against the anchored objects and the other long items (faces that only
// touch from above or below do not count).
void TrimNewLongItem(TAnchorsInfo &anchors, CFurnitureNode *item);
// The long items that run into objects anchored with IsInvisible.
void TrimLongItems(TAnchorsInfo &anchors);

}
