#pragma once
// The undo record of a scene object's product colour and price (an execution variant picked,
// a price written back from the price dialog): made before the change, it swaps the two values
// with the current ones on undo and redo.
#include "framework/UndoRedo/TCAUndoRedo.h"

#include <QString>
#include <cstdint>

class CFurnitureNode;

class TCURProductChange : public UndoRedo::TCAUndoRedo {
public:
    TCURProductChange(uint32_t kind, CFurnitureNode *node);
    uint32_t Kind() const override { return FKind; }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }

private:
    void Swap();
    uint64_t FNodeID;
    QString FColour;
    long double FPrice;
    uint32_t FKind;
};
