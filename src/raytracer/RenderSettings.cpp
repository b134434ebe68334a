/*
 * Owns the shared render context, made at the first call, and turns dialog positions into render
 * values.
 */
#include "raytracer/RenderSettings.h"

#include <algorithm>

TRenderContext &RenderSettings()
{
    static TRenderContext context;
    return context;
}

namespace RenderOptions {

float ShadowBrightnessOf(int position, int minimum, int maximum)
{
    if (maximum <= minimum) return 0;
    // Position 5 of 0..10 gives 0.25.
    return float(position - minimum) / float(maximum - minimum) * 0.5f;
}

float ReflectionThresholdOf(int position)
{
    const float threshold = 1.0f - 0.1f * float(position);
    // Position 10 would give 0.
    return threshold == 0 ? 0.01f : threshold;
}

float LightingStepLength(int step)
{
    static constexpr float lengths[] = {0.1f, 0.05f, 0.02f, 0.01f, 0.005f, 0.002f, 0.001f};
    return lengths[std::clamp(step, 0, 6)];
}

void TracedBufferSize(int width, int height, int quality, int smoothing, int &bufferWidth, int &bufferHeight)
{
    // At quality 2, 640 x 480 becomes 160 x 120, and 162 x 122 with smoothing 2.
    const int divisor = quality == 1 ? 2 : quality == 2 ? 4 : 1;
    bufferWidth = width / divisor;
    bufferHeight = height / divisor;
    if (smoothing == 2) {
        bufferWidth += 2;
        bufferHeight += 2;
    }
}

}
