#pragma once
// The options every render reads: the render dialog writes them at each start, the standard
// render (shadows, mirrors, the render window) and the ray tracer read them. The program owns
// one context (RenderSettings()) for its whole run; nothing of it is saved.
#include <array>
#include <cstdint>

struct TRenderContext {
    // Standard render.
    uint8_t RenderType = 0;            // 0 standard, 1 ray tracing
    bool StandardAntialias = true;     // rendered at twice the size and halved
    float ShadowBrightness = 0.25f;    // 0..0.5
    int32_t ShadowSoftness = 1;        // 0..10
    bool BlurShadowsInReflections = false;
    bool DetailedMirrors = true;
    float ReflectionThreshold = 0.2f;
    uint8_t MirrorMode = 0;            // 2: every object reflects (the material editors' previews)
    bool ExtraTriangulation = false;
    int32_t LightingStep = 0;          // 0..6, see LightingStepLength

    // Ray tracer.
    uint8_t SmoothingMode = 0;         // 0 none, 1 raster, 2 bilinear, 3 trilinear
    int32_t Quality = 0;               // 0 full size, 1 half, 2 quarter
    int32_t BufferWidth = 320, BufferHeight = 240;
    bool CastShadows = true;
    bool SmoothShadows = false;
    int32_t RecursionDepth = 2;
    bool VertexNormals = true;
    float LightBrightness = 1.0f;
    bool FogEnabled = false;
    std::array<float, 3> FogColour{0, 0, 0};
    float FogStart = 0, FogEnd = 0, FogNear = 0, FogFar = 0;
    std::array<float, 3> Wavelengths{530, 660, 470};
    int32_t StopRequested = 1;         // 0 while a ray-traced render runs
    uint8_t PreviewLighting = 0;
    double AnimationTime = 0;
    bool SuppressRenderWindow = false;
    bool GreyPicture = false;
    bool BorderPicture = false;
    float RayEpsilon = 0.001f;
    // The seed of the tracer's random sequence (lamps sampled over parallelograms): a value from
    // the time-seeded library generator at each ray-trace start.
    float RandomValue = 0;
};

TRenderContext &RenderSettings();

namespace RenderOptions {
// Shadow brightness of a track bar: (position - minimum) / (maximum - minimum) x 0.5.
float ShadowBrightnessOf(int position, int minimum, int maximum);
// Reflection threshold of the mirror level track bar: 1 - 0.1 x position, 0.01 in place of 0.
float ReflectionThresholdOf(int position);
// The largest edge, in metres, of the extra triangulation at a lighting step (0..6).
float LightingStepLength(int step);
// The traced buffer of a requested size: divided by 1, 2 or 4 by quality, each plus 2 with
// bilinear smoothing.
void TracedBufferSize(int width, int height, int quality, int smoothing, int &bufferWidth, int &bufferHeight);
}
