#pragma once
// The limits of the scene simplification: the engine reads the frame rate and vertex count,
// the mesh reducer the rest. Process-wide, the built-in defaults until the settings dialog
// reads settings.ini.
#include <cstdint>

struct TReduceSettings {
    int32_t CriticalFrameRate = 10; // frames per second at or below which mode 1 simplifies
    int32_t VertexCount = 16;       // meshes above it are reduced; the target of panels
    double SmallSize = 0.1;         // metres: objects at or below it go to SmallVertexCount
    int32_t SmallVertexCount = 4;
    double DecorFactor = 0.3;       // flatness limit of decor objects, times Spread
    int32_t Spread = 32;            // scale of the reducer's integer costs
    int32_t Preset = 2;             // the dialog's preset list

    bool operator==(const TReduceSettings &) const = default;
};

TReduceSettings &ReduceSettings();
