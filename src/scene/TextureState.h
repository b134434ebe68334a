#pragma once
// The texture placement of one material group and its "TEXTURESTATE" block.
#include "geometry/D3DMath.h"

#include <cstdint>

namespace InfoFurniture { class TMemoryCursor; }

struct TEXTURESTATE {
    float Angle = 0;       // radians
    float TileSizeU = 0;   // world length of one repeat
    float TileSizeV = 0;
    float OffsetU = 0;     // in tiles
    float OffsetV = 0;
    uint8_t SpareFlag = 0;
    uint16_t MappingWord = 0;
    D3DVECTOR AxisU{};
    D3DVECTOR AxisV{};
};

// Counts (0), writes (1) or reads (2) one "TEXTURESTATE" block (version 2); `options` is the
// block's options word (written as given, handed back when read).
uint32_t MemoryTextureState(TEXTURESTATE &state, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t &options);

// The older headerless form: five floats (angle, tile sizes U and V, offsets U and V), 20 bytes;
// the other fields stay as they are. `options` is not stored.
uint32_t MemoryTextureStateOld(TEXTURESTATE &state, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
