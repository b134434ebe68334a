#pragma once
// Small routines the ray tracer's primitives and previews share.
#include <memory>

class QImage;
struct TexMap;

// The tracer's own pseudo-random sequence; state is a value in [0, 1), advanced and returned.
float NextRandom(float &state);
// (s·a + (1 − s)·c)·t + (s·b + (1 − s)·d)·(1 − t).
float BilinearBlend(float s, float t, float a, float b, float c, float d);
// The picture's pixels, top row first (0x00RRGGBB); none for a picture without rows.
std::unique_ptr<TexMap> BitmapToPixelRows(const QImage &bitmap);
