#pragma once
// What a scene tree asks of the subsystems built over it, each through a small interface it
// declares and they implement: the information kept beside its nodes, the owners of its
// images' named chunks, the transform controller of the selection. What it tells them is in
// SceneNotices.h, what it asks of the window that shows it in SceneHost.h. A tree without one
// of them behaves as a scene without that subsystem, and writes the empty forms of its parts.
#include "framework/Serialization/MemoryCursor.h"

#include <cstdint>

class CFurnitureTree;
class CFurnitureAbout;
class TInfoFurnitureNode;

// The information the tree's nodes carry beside their geometry (one per tree, or none): told
// of the nodes that come and go, asked how a node's information shows it. `info` is a node's
// information node (CFurnitureNode::GetInfoNode), never null.
class ISceneInformation {
public:
    virtual ~ISceneInformation() = default;
    // A node of the tree came (read, grouped): its information is made.
    virtual void NodeArrived(CFurnitureTree &tree, int32_t key) = 0;
    // A node is about to go: its information goes (with its children's, or alone when a group
    // is dissolved and its children stay).
    virtual void NodeLeaving(CFurnitureTree &tree, int32_t key, bool withChildren) = 0;
    // The tree is about to be emptied; the tree itself goes.
    virtual void TreeEmptying(CFurnitureTree &tree) = 0;
    virtual void TreeGoing(CFurnitureTree &tree) = 0;
    // A node joined a group or left one: what its information draws from its place is made anew.
    virtual void NodeRegrouped(TInfoFurnitureNode *info) = 0;
    // Reads that describe their nodes themselves hold the describing back, nested.
    virtual void HoldArrivals() = 0;
    virtual void ReleaseArrivals() = 0;
    // The selection starts moving under the mouse (a press) and stops (the release): the views
    // are drawn.
    virtual void MoveStarted(CFurnitureTree &tree) = 0;
    virtual void MoveFinished(CFurnitureTree &tree) = 0;
    virtual bool ShowsNode(TInfoFurnitureNode *info) const = 0;
    virtual bool IsGroupNode(TInfoFurnitureNode *info) const = 0;
    virtual bool IsStandaloneNode(TInfoFurnitureNode *info) const = 0;
    // The INFTREE image of the tree (byte present, int32 size, block): counts, writes or reads.
    virtual uint32_t MemoryImage(CFurnitureTree &tree, InfoFurniture::TMemoryCursor *cursor, int mode,
                                 uint32_t option) = 0;
};

// The owner of a named chunk of the tree's images: counts, writes or reads it.
class ISceneChunkOwner {
public:
    virtual ~ISceneChunkOwner() = default;
    virtual uint32_t MemoryChunk(CFurnitureTree &tree, InfoFurniture::TMemoryCursor *cursor, int mode,
                                 uint32_t option) = 0;
};

// The transform controller of the selected objects (the engine fills it in).
class ISelectionController {
public:
    virtual ~ISelectionController() = default;
    // Controls that description alone, or nothing (committing its common placement first).
    virtual void Select(CFurnitureAbout *about) = 0;
    virtual bool IsSelected(CFurnitureAbout *about) const = 0;
    virtual void AddToSelection(CFurnitureAbout *about) = 0;
    virtual void RemoveFromSelection(CFurnitureAbout *about) = 0;
    // The common description of the controlled objects, or none.
    virtual CFurnitureAbout *Common() const = 0;
    virtual void RebuildBox() {}
    // Keeps the keys of the scene's selected top-level nodes (when it keeps none yet), and
    // selects those that still exist again, controlling them; false: this controller keeps none.
    virtual bool SaveSelection() { return false; }
    virtual void RestoreSelection() {}
};
