#pragma once
// The smoothing tool's view of the scene: the mesh parts of the selected objects with their
// vertex flags, and the undo record that puts parts back as they were before a run.
#include "framework/UndoRedo/TCAUndoRedo.h"
#include "modelling/Smoothing.h"
#include "scene/Shkaf.h"

#include <cstdint>
#include <vector>

class CFurnitureNode;
class CFurnitureTree;
class Obj;

struct TSmoothingParts {
    std::vector<CFurnitureNode *> Leaves;  // the leaf of each mesh
    std::vector<Obj *> Meshes;             // the scene's own parts, changed in place
    std::vector<VertexFlags> Flags;        // one flag per vertex, all set
};

// Whether every mesh is still the part of its leaf (found by its identity, not its pointer).
bool SmoothingPartsAlive(const TSmoothingParts &parts, const std::vector<uint64_t> &leafIds);

// Every part of every selected top-level object, a group's leaves depth first; nothing when no
// object is selected or none has parts. No element selection exists: every vertex takes part.
TSmoothingParts CollectSmoothingParts(CFurnitureTree &tree);

// Holds, for each mesh of a run, its leaf, its part index and the part's other state; undo and
// redo exchange that state with the scene's.
class TCURMeshParts : public UndoRedo::TCAUndoRedo {
public:
    static constexpr uint32_t UndoKind = 60;
    // The parts before the run (the run's backups, in the order of the meshes).
    TCURMeshParts(const TSmoothingParts &parts, std::vector<Obj> before);
    uint32_t Kind() const override { return UndoKind; }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    // The leaves the last undo or redo changed, for the caller to rebuild their meshes.
    std::vector<CFurnitureNode *> Leaves() const;

private:
    void Swap();
    struct TEntry {
        uint64_t Node;
        int32_t Part;
    };
    std::vector<TEntry> FEntries;
    std::vector<Obj> FParts;
};
