#pragma once
// What a scene tree tells its listeners, in the tree's own words (`CFurnitureTree::Notices()`).
// A listener subscribes with `Subscribe` (or `SubscribeStopping`, for a veto or for a question
// the first listener that knows answers) and keeps the link it is given: the subscription ends
// with the link, and a link may outlive the tree. A notice nobody listens to costs one check.
// A listener never changes the announcing tree during a notice.
#include "framework/Events/TDPEvent.h"

#include <array>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

class CFurnitureTree;
class CFurnitureNode;

// The top-level nodes one removal takes: those its caller named, then those that listeners of
// NodesRemoving add as going with them. An added node leaves without an undo step of the
// tree's: whoever adds one keeps what brings it back.
class TRemoval {
public:
    explicit TRemoval(const std::vector<int32_t> &named)
    {
        for (int32_t key : named) Add(key);
        FNamed = FKeys.size();
    }
    // A node that goes with the others (nothing when it goes already).
    void Add(int32_t key)
    {
        if (FHeld.insert(key).second) FKeys.push_back(key);
    }
    bool Holds(int32_t key) const { return FHeld.count(key) != 0; }
    // The named nodes first, then those added, in the order they were added.
    const std::vector<int32_t> &Keys() const { return FKeys; }
    std::size_t NamedCount() const { return FNamed; }

private:
    std::vector<int32_t> FKeys;
    std::unordered_set<int32_t> FHeld;
    std::size_t FNamed = 0;
};

struct TSceneNotices {
    // -- removal, in two phases
    // Before anything goes: a listener adds to the removal what goes with the keys (which are
    // those new since its last call) and changes nothing. Raised again with the keys added until
    // no listener adds more.
    Events::TPEvent<CFurnitureTree &, const std::vector<int32_t> &, TRemoval &> NodesRemoving;
    // After the nodes went: the keys of every node the removal took.
    Events::TPEvent<CFurnitureTree &, const std::vector<int32_t> &> NodesRemoved;
    // Emptying the whole tree: before any node goes, and when all went.
    Events::TPEvent<CFurnitureTree &> TreeClearing;
    Events::TPEvent<CFurnitureTree &> TreeCleared;

    // -- placement
    // The selection starts moving under the mouse (a press) and stops (the release).
    Events::TPEvent<CFurnitureTree &> MoveStarted;
    Events::TPEvent<CFurnitureTree &> MoveFinished;
    // The selection was scaled or mirrored.
    Events::TPEvent<CFurnitureTree &> SelectionScaled;
    // The tree itself placed a node elsewhere, outside any edit (a write shows an animated node
    // closed): whatever follows the node follows it.
    Events::TPEvent<CFurnitureTree &, CFurnitureNode &> NodePlaced;

    // The selected groups are about to be dissolved, their children staying (after every
    // listener of OnBeforeUngroup): what a group's own information holds lets go of it.
    Events::TPEvent<CFurnitureTree &> GroupsDissolving;

    // -- vetoes: a listener answering true refuses
    // Grouping, ungrouping the selection.
    Events::TPEvent<CFurnitureTree &> MayGroup;
    Events::TPEvent<CFurnitureTree &> MayUngroup;
    // A top-level node moving by itself (snap guides and binds then leave it out).
    Events::TPEvent<CFurnitureTree &, CFurnitureNode &> MayMoveAlone;

    // -- questions: a listener answering true says yes
    // Whether a node that is not selected goes with the selection (a write of the selection
    // takes it along).
    Events::TPEvent<CFurnitureTree &, CFurnitureNode &> HeldBySelection;
    // Whether one of the other selectable layers over the scene holds a selection.
    Events::TPEvent<CFurnitureTree &> OtherLayerSelected;

    // -- requests to the other selectable layers
    Events::TPEvent<CFurnitureTree &> OtherLayersDeselect;
    // The snap guides of the other layers, in view pixels of the active view: lines (x1, y1, x2,
    // y2) and corner points.
    Events::TPEvent<CFurnitureTree &, std::vector<std::array<float, 4>> &> GuideLinesWanted;
    Events::TPEvent<CFurnitureTree &, std::vector<std::pair<float, float>> &> GuideCornersWanted;
};
