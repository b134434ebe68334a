#pragma once
// The grooves and rabbets milled into the panels of a drawn object: a U-shaped channel (two
// walls and a floor, eight vertices, six faces) per milled joint, added to the draft scene as a
// black part named "Фрезеровка".
#include "geometry/D3DMath.h"
#include "scene/Shkaf.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CFurnitureNode;
class TInfoFurnitureTree;
class CFurnitureTree;
class shkaf;

namespace Drafts {

// A milled joint in world space: P the joint point, U along the joint and V across it in the
// face panel's plane, N the edge panel's normal; the gap between the panels and the milling.
struct TMillingJoint {
    D3DVECTOR P{}, U{}, V{}, N{};
    double Gap = 0, Depth = 0, Width = 0;
    bool Rabbet = false;
};

// What a groove needs of the face panel: its bounds in a frame and its figures along a line.
class TMillingPanel {
public:
    virtual ~TMillingPanel() = default;
    virtual void Bounds(const D3DVECTOR &origin, const D3DVECTOR &u, const D3DVECTOR &v, const D3DVECTOR &n, D3DVECTOR &min,
                        D3DVECTOR &max) const = 0;
    // The figures the line meets, nearest first, as indices.
    virtual std::vector<int> Pick(const D3DVECTOR &point, const D3DVECTOR &direction) const = 0;
    virtual bool Intersect(int figure, const D3DVECTOR &point, const D3DVECTOR &direction, D3DVECTOR &hit) const = 0;
};

using TMillingChannel = std::array<D3DVECTOR, 8>;

// The channel of one joint; false when its line does not run through exactly two figures.
bool MillingGroove(const TMillingJoint &joint, const TMillingPanel &panel, TMillingChannel &out);
// The one-part object of a channel.
std::unique_ptr<shkaf> MillingObject(const TMillingChannel &channel);
// The channels of the milled joints whose face panel lies in the node's subtree, from its
// information node; none without one.
std::vector<TMillingChannel> MillingsOf(CFurnitureNode *node);

// The channels of nodes kept between showings: worked out again when the information tree
// counts a change of joints or figures, or when the joints, their milling fields or the places
// and geometry of their panels differ from the last time.
// The objects of the channels placed by a matrix are kept with them, made again when the
// channels or the matrix differ.
class TMillingCache {
public:
    const std::vector<TMillingChannel> &Of(CFurnitureNode *node);
    const std::vector<shkaf> &PlacedOf(CFurnitureNode *node, const D3DMATRIX &placement);
    void Clear() { FEntries.clear(); }

private:
    struct TEntry {
        bool Known = false;
        const TInfoFurnitureTree *Tree = nullptr;
        uint64_t Change = 0;
        std::string Print;
        std::vector<TMillingChannel> Channels;
        bool Placed = false;
        D3DMATRIX Placement{};
        std::vector<shkaf> Objects;
    };
    TEntry *EntryOf(CFurnitureNode *node);
    std::unordered_map<CFurnitureNode *, TEntry> FEntries;
    // The print being compared, its room kept from one showing to the next.
    std::string FPrint;
};
// Adds a channel to the tree, black, placed by the matrix (the source's world to the draft's);
// the new node.
CFurnitureNode *InsertMilling(CFurnitureTree &tree, const TMillingChannel &channel, const D3DMATRIX &placement);
// The same for several channels, the tree's matrices applied once at the end.
void InsertMillings(CFurnitureTree &tree, const std::vector<TMillingChannel> &channels, const D3DMATRIX &placement);
// Copies of channel objects already placed, as `InsertMillings` adds them; the caller applies the
// tree's matrices once it has added the rest.
void AddMillingObjects(CFurnitureTree &tree, const std::vector<shkaf> &objects);

}
