#pragma once
// What the scene tree asks of neighbouring subsystems that are built later (information tree,
// lamps, cabinets, the transform controller, the main window). Every hook may be left empty;
// the tree then behaves as in a scene without those subsystems, and the images it writes hold
// the empty forms of their parts. Every scene tree owns its own set (`CFurnitureTree::Services`);
// the subsystems connect to the tree they serve.
#include "framework/Serialization/MemoryCursor.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class CFurnitureTree;
class CFurnitureAbout;
class CFurnitureNode;
class TInfoFurnitureNode;

struct TSceneServices {
    // Information tree. `info` is a node's information node (CFurnitureNode::GetInfoNode).
    std::function<void(CFurnitureTree *, int32_t key)> AnalyseInfoNode;
    std::function<void(CFurnitureTree *, int32_t key, bool withChildren)> RemoveInfoNode;
    std::function<void(CFurnitureTree *)> ClearInfoTree;
    std::function<void(CFurnitureTree *)> DeleteInfoTree;
    std::function<bool(TInfoFurnitureNode *info)> IsInfoVisible;                          // empty: visible
    std::function<bool(TInfoFurnitureNode *info)> IsInfoGroup;                            // empty: no
    std::function<bool(TInfoFurnitureNode *info)> IsStandalone;                           // empty: yes
    std::function<bool(TInfoFurnitureNode *info, uint32_t options)> IsCarriedBySelection; // empty: no
    std::function<void(TInfoFurnitureNode *info)> ReleaseVarLengthMaster;
    std::function<void(TInfoFurnitureNode *info)> AnalyseNodeJoints;
    std::function<void(TInfoFurnitureNode *info)> UpdateFittingsOnNode;
    // Anchorings: whether the top-level node may move by itself (snap guides and binds leave
    // it out when not; empty: yes), and the selection was scaled or mirrored (what is anchored
    // to it or in it is bound where it now stands; empty: nothing).
    std::function<bool(CFurnitureNode *node)> CanMoveAlone;
    std::function<void(CFurnitureTree *)> SelectionScaled;
    // The selection starts moving (mouse press) and ends moving (release): the information
    // tree's move hooks, which draw the views again; empty: the editing draws them itself.
    std::function<void(CFurnitureTree *)> NotifyMoveBegin;
    std::function<void(CFurnitureTree *)> NotifyMoveEnd;
    std::function<void()> SuspendInfoTrees;
    std::function<void()> ResumeInfoTrees;
    // The INFTREE image of a tree (byte present, int32 size, block): counts, writes or reads.
    std::function<uint32_t(CFurnitureTree *, InfoFurniture::TMemoryCursor *, int mode, uint32_t option)> MemoryInfoTree;
    // The LGHTSRC image of the lamps (int32 count, 115-byte records): counts, writes or reads.
    std::function<uint32_t(CFurnitureTree *, InfoFurniture::TMemoryCursor *, int mode, bool selectedOnly)> MemoryLights;
    // Cabinets.
    std::function<bool(CFurnitureTree *)> RefusesGrouping;
    std::function<bool(CFurnitureTree *)> RefusesUngrouping;
    std::function<void(CFurnitureTree *, int32_t key)> DeleteCupboardsWithNode;
    std::function<void(CFurnitureTree *)> DeleteCupboardsOfTree;
    // Rooms and walls: the selection marks of walls, rooms and openings.
    std::function<bool()> WallsHaveSelection;
    std::function<void()> ClearWallSelection;
    // The corner points of the walls in view pixels of the active view (snap guides).
    std::function<std::vector<std::pair<float, float>>(CFurnitureTree *)> WallViewCorners;
    // The rulers' guide lines bound to the scene, in view pixels of the active view (x1, y1, x2, y2).
    std::function<std::vector<std::array<float, 4>>(CFurnitureTree *)> RulerLeashes;
    // The settings' texture index: the full path of a texture file, or "-1".
    std::function<QString(const QString &name)> FindTexturePath;
    // Main window.
    std::function<void(const QString &)> ShowMessage;
    std::function<void(CFurnitureTree *)> UpdateObjectList;
    // Whether the mesh-editing tool page is the current one: the mouse then belongs to the mesh
    // editor and the selection controller draws nothing over the views; empty: no.
    std::function<bool()> MeshEditingActive;
    std::function<void(std::size_t bytesRead)> ReadProgress;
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
