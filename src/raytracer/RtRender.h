#pragma once
// The progressive ray-traced render: a coarse grid of pixels first, every later pass at half
// the step, each pixel traced once. A pass's rows go to worker threads; every pixel's trace
// depends on nothing another pixel wrote, so any thread count gives the one-thread picture.
#include "RtKernel.h"
#include "RtPicture.h"

#include <QImage>
#include <atomic>
#include <functional>

struct TRtBackground {
    ColorRGB colour;
    QImage picture;           // shown behind the scene when not null
    bool mixFog = false;      // the background is seen through the far fog
    float fogFarPercent = 0;
    ColorRGB fogColour;
};

// How the background picture lies behind a frame of width x height: scaled to cover it, centred.
struct TBackgroundFit {
    int Width = 0, Height = 0;
    float Scale = 1;
    int OffsetX = 0, OffsetY = 0;
};
TBackgroundFit FitBackground(const TRtBackground &background, int width, int height);
// The background behind pixel (x, y) of the turned frame: the picture's pixel or the colour,
// seen through the far fog when it mixes.
ColorRGB BackgroundColourAt(const TRtBackground &background, const TBackgroundFit &fit, int x, int y);

class TProgressiveRender {
public:
    TProgressiveRender(TRtScene &scene, const TRtView &view, int bufferWidth, int bufferHeight, int recursionDepth);

    // Traces every pass; threads 0 takes the machine's. A scene that samples parallelograms
    // draws from one random sequence and traces on one thread from seed. rowDone is called from
    // the tracing threads after each finished row; passDone on the caller's thread after each
    // pass with its steps. Setting stop ends the render once the rows under way are done.
    void Run(int threads, const std::atomic<bool> &stop, float seed = 0,
             const std::function<void(int row)> &rowDone = {}, const std::function<void(int sx, int sy)> &passDone = {});

    // The camera ray through buffer pixel (x, y).
    Vector3 PixelDirection(int x, int y) const;

    // The trilinear smoothing after the passes: every edge pixel (inside a one-pixel rim) takes
    // the mean of its centre and eight sub-samples at three times the size; a sub-sample whose
    // neighbour on its side of the row is alike the centre reuses the centre, the rest are traced.
    // Rows go to workers, a row's pixels in order (a pixel compares with its smoothed neighbour).
    // Answers the number of edge pixels; a stop leaves the rows under way done.
    int SmoothEdges(int threads, const std::atomic<bool> &stop);

    TRtBackground background;
    TColourBuffers ColourBuffers;
    std::vector<Vector3> HitVectors;
    std::vector<uint64_t> HitIds;
    std::vector<uint8_t> backgroundMask;  // with a background picture: 1 where a ray met the scene
    std::atomic<int> traced{0};
    // The smoothing's edge pixels (-1 until they are counted) and how many are done, for progress.
    std::atomic<int> edgeTotal{-1}, edgesDone{0};
    int passes = 0;

private:
    void TracePixel(TTraceState &ts, int x, int y);
    ColorRGB BackgroundAt(int x, int y) const;

    void ProjectScene(int width, int height);

    TRtScene &FScene;
    TRtView FView;
    int FWidth, FHeight, FDepth;
    Vector3 FEye, FRight, FUp, FCorner;
    float FHalfW = 0, FHalfH = 0;
    TBackgroundFit FFit;
};
