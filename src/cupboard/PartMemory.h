#pragma once
// Small steps shared by the part blocks: a dimension as a fixed-size field under a mask, a byte
// flag, and the same without a block for undo snapshots.
#include "cupboard/Dimensions/DimensionGroups.h"
#include "framework/Serialization/InfoMemory.h"

namespace PartMemory {

inline uint32_t DimensionCallback(void *object, InfoFurniture::TMemoryCursor *cursor, int mode)
{
    return static_cast<uint32_t>(static_cast<TDimension *>(object)->Serialize(cursor, mode));
}

inline void Dimension(InfoFurniture::TInfoMemory &m, TDimension *d, uint32_t mask = 0)
{
    m.Callback(&DimensionCallback, d, mask);
}

// A bool stored as one byte; the value changes only when the byte was read.
inline void Flag(InfoFurniture::TInfoMemory &m, bool &value, uint32_t mask = 0)
{
    uint8_t b = value ? 1 : 0;
    m.Field(b, mask);
    value = b != 0;
}

// Undo snapshots: plain values at the cursor.
template <class T> int32_t Value(InfoFurniture::TMemoryCursor *cursor, int mode, T &value)
{
    return static_cast<int32_t>(InfoFurniture::MemoryValue(cursor, value, mode));
}
inline int32_t Flag(InfoFurniture::TMemoryCursor *cursor, int mode, bool &value)
{
    uint8_t b = value ? 1 : 0;
    const int32_t n = Value(cursor, mode, b);
    value = b != 0;
    return n;
}
inline int32_t Text(InfoFurniture::TMemoryCursor *cursor, int mode, QString &text)
{
    return static_cast<int32_t>(InfoFurniture::MemoryString(cursor, text, mode));
}

}
