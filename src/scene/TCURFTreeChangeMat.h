#pragma once
// The undo record of a material change of a scene-tree leaf: it keeps the two names of one
// entry of the leaf's material table and swaps them with the current ones on undo and redo.
#include "framework/UndoRedo/TCAUndoRedo.h"

#include <QString>
#include <cstdint>

class CFurnitureNode;

class TCURFTreeChangeMat : public UndoRedo::TCAUndoRedo {
public:
    // Made before the change; the node must be a leaf with content.
    TCURFTreeChangeMat(uint32_t kind, CFurnitureNode *node, int32_t materialIndex);
    uint32_t Kind() const override { return FKind; }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

    const QString &MatName() const { return FMatName; }
    const QString &MatName2() const { return FMatName2; }

private:
    void Swap();

    int32_t FMatIndex;
    uint64_t FNodeID;
    QString FMatName;   // names of any length (no fixed-size fields)
    QString FMatName2;
    uint32_t FKind;
};
