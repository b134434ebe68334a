#pragma once
// Chunk identifiers of the 3D Studio file format that the reader and the writer share.
#include <cstdint>

namespace Chunk3DS {
enum : uint16_t {
    Main = 0x4D4D,
    Editor = 0x3D3D,
    NamedObject = 0x4000,
    TriangleMesh = 0x4100,
    VertexList = 0x4110,
    FaceList = 0x4120,
    FaceMaterial = 0x4130,
    MappingCoords = 0x4140,
    SmoothGroups = 0x4150,
    MaterialEntry = 0xAFFF,
    MaterialName = 0xA000,
    AmbientColour = 0xA010,
    DiffuseColour = 0xA020,
    SpecularColour = 0xA030,
    Shininess = 0xA040,
    Transparency = 0xA050,
    TextureMap1 = 0xA200,
    MapFileName = 0xA300,
    // Sub-chunks of colours and percentages.
    ColourFloat = 0x0010,
    Colour24 = 0x0011,
    LinearColour24 = 0x0012,
    LinearColourFloat = 0x0013,
    PercentInt = 0x0030,
    PercentFloat = 0x0031,
};
constexpr uint32_t HeaderSize = 6;
}
