/*
 * Traces a picture in passes from coarse to fine and then refines its edges. The constructor fixes
 * the view plane and sizes the buffers; Run fills colours and hit records, skipping pixels that an
 * earlier pass traced. SmoothEdges comes after Run, since it finds edges in those hit records and
 * averages extra rays into the same colour buffers. In both, workers draw row numbers from an
 * atomic counter and write only to their own row, which is why the buffers need no lock.
 */
#include "RtRender.h"

#include "RtContainer.h"
#include "RtConvert.h"
#include "RtPostEffects.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

TProgressiveRender::TProgressiveRender(TRtScene &scene, const TRtView &view, int bufferWidth, int bufferHeight,
                                       int recursionDepth)
    : FScene(scene), FView(view), FWidth(std::max(bufferWidth, 1)), FHeight(std::max(bufferHeight, 1)), FDepth(recursionDepth)
{
    const Vector3 f = Normalized(view.target - view.eye);
    FUp = Normalized(view.up - Dot(view.up, f) * f);
    FRight = Cross(f, FUp);
    const float a = view.viewPlaneSize * 0.5f;
    // The shorter side gets viewPlaneSize and the longer one grows with the aspect: 300 x 200
    // pixels with size 2 give FHalfW = 1.5 and FHalfH = 1.
    if (FWidth >= FHeight) {
        FHalfW = a * float(FWidth) / float(FHeight);
        FHalfH = a;
    } else {
        FHalfW = a;
        FHalfH = a * float(FHeight) / float(FWidth);
    }
    FEye = view.eye;
    FCorner = view.eye + f - FHalfW * FRight - FHalfH * FUp;
    scene.eye = view.eye;
    scene.target = view.target;
    ColourBuffers.Allocate(FWidth, FHeight);
    // Zero vectors with id 0 compare as alike, so pixels that a stopped Run never reached form no
    // edges among themselves.
    HitVectors.assign(size_t(FWidth) * size_t(FHeight), Vector3{});
    HitIds.assign(size_t(FWidth) * size_t(FHeight), 0);
}

// The ray direction through buffer pixel (x, y), not picture pixel. (0, 0) is FCorner itself, and
// the divisions by full width and height put pixel FWidth / 2 on the view axis when the width is
// even.
Vector3 TProgressiveRender::PixelDirection(int x, int y) const
{
    const Vector3 v = (float(y) / float(FHeight) * 2 * FHalfH) * FUp;
    return Normalized(FCorner + v + (float(x) * (2 * FHalfW / float(FWidth))) * FRight - FEye);
}

TBackgroundFit FitBackground(const TRtBackground &background, int width, int height)
{
    TBackgroundFit fit;
    fit.Width = width;
    fit.Height = height;
    if (background.picture.isNull())
        return fit;
    // The picture covers the whole frame, centred, scaled by the side that needs more.
    const float pw = float(background.picture.width()), ph = float(background.picture.height());
    // The + 1 keeps the last index inside the picture. A 320 x 200 picture in a 640 x 480 frame
    // gets Scale 481 / 200 = 2.405 and offsets 64 and 0; row y = 0 then reads 480 / 2.405 = 199.6,
    // picture row 199, where a scale of 2.4 would give 200.
    fit.Scale = float(width) / pw > float(height) / ph ? float(width + 1) / pw : float(height + 1) / ph;
    fit.OffsetX = int((pw * fit.Scale - float(width) - 1) * 0.5f);
    fit.OffsetY = int((ph * fit.Scale - float(height) - 1) * 0.5f);
    return fit;
}

ColorRGB BackgroundColourAt(const TRtBackground &background, const TBackgroundFit &fit, int x, int y)
{
    ColorRGB c = background.colour;
    if (!background.picture.isNull()) {
        // Subtracting x and y turns the lookup by half a turn, to match the buffers. With the fit
        // of 640 x 480 over 320 x 200, x = 0 reads column 292 and x = 639 column 27.
        const int column = std::clamp(int(float(fit.Width + fit.OffsetX - x) / fit.Scale), 0, background.picture.width() - 1);
        const int row = std::clamp(int(float(fit.Height + fit.OffsetY - y) / fit.Scale), 0, background.picture.height() - 1);
        const QRgb p = background.picture.pixel(column, row);
        c = {float(qRed(p)) / 255, float(qGreen(p)) / 255, float(qBlue(p)) / 255};
    }
    if (background.mixFog) {
        // fogFarPercent is the fog's share: 25 leaves three quarters of the background colour.
        const float k = 1 - background.fogFarPercent / 100;
        c = {k * c.r + (1 - k) * background.fogColour.r, k * c.g + (1 - k) * background.fogColour.g,
             k * c.b + (1 - k) * background.fogColour.b};
    }
    return c;
}

// Relies on FFit, which Run computes before any worker starts.
ColorRGB TProgressiveRender::BackgroundAt(int x, int y) const { return BackgroundColourAt(background, FFit, x, y); }

void TProgressiveRender::TracePixel(TTraceState &ts, int x, int y)
{
    const size_t i = ColourBuffers.Index(x, y);
    ts.CurrentColumn = x;
    ts.CurrentRow = y;
    ts.PixelBackground = BackgroundAt(x, y);
    // The mask is laid out column by column, unlike the row-by-row colour buffers: with a height
    // of 100, pixel (2, 5) is entry 205.
    ts.BackgroundMask = backgroundMask.empty() ? nullptr : &backgroundMask[size_t(y) + size_t(x) * size_t(FHeight)];
    const ChannelIntensities c = TracePrimaryRay(FScene, ts, PixelDirection(x, y), FDepth);
    for (int k = 0; k < 3; ++k) {
        const Vector3 rgb = WavelengthToRgb(FScene.settings.Wavelengths[size_t(k)]);
        const float s = 0.5f * c.c[size_t(k)];
        ColourBuffers.channel[k][i] = {s * rgb.x, s * rgb.y, s * rgb.z};
    }
    // Kept for SmoothEdges, which compares these records between neighbours.
    HitVectors[i] = ts.PixelHit.vector;
    HitIds[i] = ts.PixelHit.id;
}

void TProgressiveRender::Run(int threads, const std::atomic<bool> &stop, float seed,
                             const std::function<void(int)> &rowDone, const std::function<void(int, int)> &passDone)
{
    FScene.PrepareForTracing();
    const bool samplesRandom = std::any_of(FScene.PrimitiveList.Items().begin(), FScene.PrimitiveList.Items().end(),
                                           [](const auto &p) { return p->kind == KindParallelogram; });
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one.
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    if (samplesRandom)
        threads = 1;
    // Sized before the workers start, because TracePixel hands out pointers into it that a later
    // resize would break.
    if (!background.picture.isNull())
        backgroundMask.assign(size_t(FWidth) * size_t(FHeight), 0);
    FFit = FitBackground(background, FWidth, FHeight);
    // Each worker's state on cache lines of its own: a ray writes its state many times, and a
    // line shared with a neighbour's state would pass between their cores on every write.
    struct alignas(64) TWorkerState {
        TTraceState ts;
    };
    std::vector<TWorkerState> states(static_cast<size_t>(threads));
    for (TWorkerState &s : states)
        s.ts.RandomValue = seed;
    // The steps halve from pass to pass and are held at 1 until both reach 0: 8 x 6 pixels run
    // with steps 4 x 3, 2 x 1 and 1 x 1. Unless the buffer is a single pixel, the last full pass
    // therefore visits every pixel.
    int sx = FWidth / 2, sy = FHeight / 2;
    while ((sx != 0 || sy != 0) && !stop.load()) {
        sx = std::max(sx, 1);
        sy = std::max(sy, 1);
        std::atomic<int> nextRow{0};
        // Rounded up, so that a partial last step still gets its row: height 6 with step 4 gives
        // rows 0 and 4.
        const int rows = (FHeight + sy - 1) / sy;
        auto work = [&](TTraceState &ts) {
            for (;;) {
                // Asked between rows only, so a row once begun is finished.
                if (stop.load())
                    return;
                const int r = nextRow.fetch_add(1);
                if (r >= rows)
                    return;
                const int y = r * sy;
                int tracedHere = 0;
                // The grids need not nest: width 10 runs with steps 5, 2 and 1, and the second
                // pass misses column 5. That is why each pixel is asked whether it is traced, not
                // inferred from the step.
                for (int x = 0; x < FWidth; x += sx)
                    if (!ColourBuffers.Traced(x, y)) {
                        TracePixel(ts, x, y);
                        ++tracedHere;
                    }
                // Counted once a row: a count shared by every worker is one more line between cores.
                traced.fetch_add(tracedHere, std::memory_order_relaxed);
                // Called on whichever thread traced the row and in no fixed order, so the callback
                // must cope with concurrent calls.
                if (rowDone)
                    rowDone(y);
            }
        };
        if (threads == 1) {
            work(states[0].ts);
        } else {
            std::vector<std::thread> workers;
            for (int t = 1; t < threads; ++t)
                workers.emplace_back(work, std::ref(states[size_t(t)].ts));
            // The calling thread works too, with state 0. After the joins no worker writes any
            // more, so passDone can read the buffers; it is also called for a pass that a stop cut
            // short.
            work(states[0].ts);
            for (std::thread &w : workers)
                w.join();
        }
        ++passes;
        if (passDone)
            passDone(sx, sy);
        sx /= 2;
        sy /= 2;
    }
}

// Gives containers and meshes the screen rectangles of another picture size, then prepares the
// scene again, since those rectangles have changed. Nothing here restores the old size, so after
// SmoothEdges the scene stays projected at three times the buffers' size.
void TProgressiveRender::ProjectScene(int width, int height)
{
    TRenderCamera camera;
    camera.eye = FView.eye;
    camera.lookAt = FView.target;
    camera.viewPlaneSize = FView.viewPlaneSize;
    camera.ViewTransform = ViewTransformOf(FView);
    camera.width = width;
    camera.height = height;
    ProjectContainers(FScene.PrimitiveList, camera);
    for (const auto &p : FScene.PrimitiveList.Items()) {
        if (p->kind == KindContainer) {
            ComputeContainerRect(static_cast<CMyRectangle &>(*p));
        } else if (p->kind == KindPolyMesh) {
            // Loose meshes are projected again too: their rectangles must be of the new size.
            auto &mesh = static_cast<PolyMesh &>(*p);
            mesh.ProjectVertices(camera);
            mesh.UpdateScreenRect();
        }
    }
    FScene.PrepareForTracing();
}

// Replaces each edge pixel's colour by the mean of a 3 x 3 grid of subpixels and returns the
// number of edge pixels found, even when a stop leaves some undone; edgesDone tells how many were
// finished.
int TProgressiveRender::SmoothEdges(int threads, const std::atomic<bool> &stop)
{
    if (stop.load() || !ColourBuffers.Exists())
        return 0;
    const std::vector<uint16_t> edges = FindEdgePixels(HitVectors, HitIds, FWidth, FHeight);
    const int total = CountEdgePixels(edges);
    edgesDone = 0;
    edgeTotal = total;
    // Must come before the workers start, as it changes the scene that they all read.
    ProjectScene(3 * FWidth, 3 * FHeight);
    // The background picture's scale and offsets for the tripled size.
    const int w3 = 3 * FWidth, h3 = 3 * FHeight;
    const TBackgroundFit fit3 = FitBackground(background, w3, h3);
    auto backgroundAt = [&](int j, int z) { return BackgroundColourAt(background, fit3, j, z); };
    Vector3 rgb[3];
    for (int k = 0; k < 3; ++k)
        rgb[k] = WavelengthToRgb(FScene.settings.Wavelengths[size_t(k)]);
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // Sampled lamps draw from one random sequence: one thread.
    if (std::any_of(FScene.PrimitiveList.Items().begin(), FScene.PrimitiveList.Items().end(),
                    [](const auto &p) { return p->kind == KindParallelogram; }))
        threads = 1;
    std::atomic<int> nextRow{1};
    auto work = [&] {
        TTraceState ts;
        for (;;) {
            if (stop.load())
                return;
            const int row = nextRow.fetch_add(1);
            if (row > FHeight - 2)
                return;
            for (int i = 1; i <= FWidth - 2; ++i) {
                // The map is in picture coordinates, so the buffer pixel (i, row) is looked up
                // half a turn round.
                if (!edges[size_t(FHeight - 1 - row) * size_t(FWidth) + size_t(FWidth - 1 - i)])
                    continue;
                const size_t at = ColourBuffers.Index(i, row);
                // Copied first, because the pixel's own entry becomes the running sum of the nine
                // samples.
                const ColorRGB centre[3] = {ColourBuffers.channel[0][at], ColourBuffers.channel[1][at], ColourBuffers.channel[2][at]};
                for (int z = 3 * row - 1; z <= 3 * row + 1; ++z)
                    for (int j = 3 * i - 1; j <= 3 * i + 1; ++j) {
                        // Subpixel (3i, 3 row) of the tripled frame has the same ray as pixel (i,
                        // row), so its colour is already in the sum.
                        if (j == 3 * i && z == 3 * row)
                            continue;
                        // j = 3i - 1 leads to column i - 1 and j = 3i + 1 to column i + 1, in the
                        // same row for all three values of z. Where that neighbour is alike, the
                        // centre colour stands in for the subpixel and a ray is saved.
                        const size_t side = ColourBuffers.Index(j - 2 * i, row);
                        const ColorRGB near[3] = {ColourBuffers.channel[0][side], ColourBuffers.channel[1][side], ColourBuffers.channel[2][side]};
                        if (SamplesAlike(centre, near)) {
                            for (int k = 0; k < 3; ++k) {
                                ColorRGB &b = ColourBuffers.channel[k][at];
                                b = {b.r + centre[k].r, b.g + centre[k].g, b.b + centre[k].b};
                            }
                            continue;
                        }
                        ts.CurrentColumn = j;
                        ts.CurrentRow = z;
                        ts.PixelBackground = backgroundAt(j, z);
                        // The mask has one entry per buffer pixel and none for subpixels.
                        ts.BackgroundMask = nullptr;
                        const Vector3 v = (float(z) / float(h3) * 2 * FHalfH) * FUp;
                        const Vector3 d = Normalized(FCorner + v + (float(j) * (2 * FHalfW / float(w3))) * FRight - FEye);
                        const ChannelIntensities c = TracePrimaryRay(FScene, ts, d, FDepth);
                        for (int k = 0; k < 3; ++k) {
                            const float s = 0.5f * c.c[size_t(k)];
                            ColorRGB &b = ColourBuffers.channel[k][at];
                            b = {b.r + s * rgb[k].x, b.g + s * rgb[k].y, b.b + s * rgb[k].z};
                        }
                    }
                for (int k = 0; k < 3; ++k) {
                    // The centre and eight subpixels make nine samples: a centre of 0.9 with four
                    // alike and four black subpixels ends at 4.5 / 9 = 0.5. As a stop is asked
                    // only between rows, no entry is left as an undivided sum.
                    ColorRGB &b = ColourBuffers.channel[k][at];
                    b = {b.r * (1.0f / 9), b.g * (1.0f / 9), b.b * (1.0f / 9)};
                }
                edgesDone.fetch_add(1, std::memory_order_relaxed);
            }
        }
    };
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(work);
        work();
        for (std::thread &w : workers)
            w.join();
    }
    return total;
}
