/*
 * Passes a texture placement through one field list for counting, writing and reading, so the
 * order of the calls is the stored layout.
 */
#include "scene/TextureState.h"

#include "framework/Serialization/InfoMemory.h"

uint32_t MemoryTextureState(TEXTURESTATE &state, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t &options)
{
    return InfoFurniture::MemoryBlock(cursor, mode, options, "TEXTURESTATE", 2, [&](auto &m) {
        if (m.Reading()) options = m.Options();
        m.Field(state.Angle);
        m.Field(state.TileSizeU);
        m.Field(state.TileSizeV);
        m.Field(state.OffsetV);
        // The 16-bit word travels as an int32; reading keeps the low half, so 0x12345 becomes
        // 0x2345.
        int32_t mapping = state.MappingWord;
        m.Field(mapping);
        if (m.Reading()) state.MappingWord = static_cast<uint16_t>(mapping & 0xFFFF);
        m.Field(state.AxisU);
        m.Field(state.AxisV);
        if (m.Version() >= 1) m.Field(state.SpareFlag);
        // Stored last, apart from OffsetV; a version 1 block leaves the caller's OffsetU as it
        // was.
        if (m.Version() >= 2) m.Field(state.OffsetU);
    });
}

uint32_t MemoryTextureStateOld(TEXTURESTATE &state, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t)
{
    uint32_t n = 0;
    for (float *v : {&state.Angle, &state.TileSizeU, &state.TileSizeV, &state.OffsetU, &state.OffsetV})
        n += InfoFurniture::MemoryValue(cursor, *v, mode);
    return n;
}
