#include "RtRender.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

TProgressiveRender::TProgressiveRender(TRtScene &scene, const TRtView &view, int bufferWidth, int bufferHeight,
                                       int recursionDepth)
    : FScene(scene), FWidth(std::max(bufferWidth, 1)), FHeight(std::max(bufferHeight, 1)), FDepth(recursionDepth)
{
    const Vector3 f = Normalized(view.target - view.eye);
    FUp = Normalized(view.up - Dot(view.up, f) * f);
    FRight = Cross(f, FUp);
    const float a = view.viewPlaneSize * 0.5f;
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
    buffers.Allocate(FWidth, FHeight);
    hitVectors.assign(size_t(FWidth) * size_t(FHeight), Vector3{});
    hitIds.assign(size_t(FWidth) * size_t(FHeight), 0);
}

Vector3 TProgressiveRender::PixelDirection(int x, int y) const
{
    const Vector3 v = (float(y) / float(FHeight) * 2 * FHalfH) * FUp;
    return Normalized(FCorner + v + (float(x) * (2 * FHalfW / float(FWidth))) * FRight - FEye);
}

ColorRGB TProgressiveRender::BackgroundAt(int x, int y) const
{
    ColorRGB c = background.colour;
    if (!background.picture.isNull()) {
        const int column = std::clamp(int((float(FWidth + FOffsetX - x)) / FScale), 0, background.picture.width() - 1);
        const int row = std::clamp(int((float(FHeight + FOffsetY - y)) / FScale), 0, background.picture.height() - 1);
        const QRgb p = background.picture.pixel(column, row);
        c = {float(qRed(p)) / 255, float(qGreen(p)) / 255, float(qBlue(p)) / 255};
    }
    if (background.mixFog) {
        const float k = 1 - background.fogFarPercent / 100;
        c = {k * c.r + (1 - k) * background.fogColour.r, k * c.g + (1 - k) * background.fogColour.g,
             k * c.b + (1 - k) * background.fogColour.b};
    }
    return c;
}

void TProgressiveRender::TracePixel(TTraceState &ts, int x, int y)
{
    const size_t i = buffers.Index(x, y);
    ts.CurrentColumn = x;
    ts.CurrentRow = y;
    ts.PixelBackground = BackgroundAt(x, y);
    ts.BackgroundMask = backgroundMask.empty() ? nullptr : &backgroundMask[size_t(y) + size_t(x) * size_t(FHeight)];
    const ChannelIntensities c = TracePrimaryRay(FScene, ts, PixelDirection(x, y), FDepth);
    for (int k = 0; k < 3; ++k) {
        const Vector3 rgb = WavelengthToRgb(FScene.settings.Wavelengths[size_t(k)]);
        const float s = 0.5f * c.c[size_t(k)];
        buffers.channel[k][i] = {s * rgb.x, s * rgb.y, s * rgb.z};
    }
    hitVectors[i] = ts.PixelHitVector;
    hitIds[i] = ts.PixelHitId;
    traced.fetch_add(1, std::memory_order_relaxed);
}

void TProgressiveRender::Run(int threads, const std::atomic<bool> &stop, float seed,
                             const std::function<void(int)> &rowDone, const std::function<void(int, int)> &passDone)
{
    FScene.PrepareForTracing();
    const bool samplesRandom = std::any_of(FScene.primitives.Items().begin(), FScene.primitives.Items().end(),
                                           [](const auto &p) { return p->kind == KindParallelogram; });
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    if (samplesRandom)
        threads = 1;
    if (!background.picture.isNull()) {
        backgroundMask.assign(size_t(FWidth) * size_t(FHeight), 0);
        const float pw = float(background.picture.width()), ph = float(background.picture.height());
        FScale = float(FWidth) / pw > float(FHeight) / ph ? float(FWidth + 1) / pw : float(FHeight + 1) / ph;
        FOffsetX = int((pw * FScale - float(FWidth) - 1) * 0.5f);
        FOffsetY = int((ph * FScale - float(FHeight) - 1) * 0.5f);
    }
    std::vector<TTraceState> states(static_cast<size_t>(threads));
    for (TTraceState &ts : states)
        ts.RandomValue = seed;
    int sx = FWidth / 2, sy = FHeight / 2;
    while ((sx != 0 || sy != 0) && !stop.load()) {
        sx = std::max(sx, 1);
        sy = std::max(sy, 1);
        std::atomic<int> nextRow{0};
        const int rows = (FHeight + sy - 1) / sy;
        auto work = [&](TTraceState &ts) {
            for (;;) {
                if (stop.load())
                    return;
                const int r = nextRow.fetch_add(1);
                if (r >= rows)
                    return;
                const int y = r * sy;
                for (int x = 0; x < FWidth; x += sx)
                    if (!buffers.Traced(x, y))
                        TracePixel(ts, x, y);
                if (rowDone)
                    rowDone(y);
            }
        };
        if (threads == 1) {
            work(states[0]);
        } else {
            std::vector<std::thread> workers;
            for (int t = 1; t < threads; ++t)
                workers.emplace_back(work, std::ref(states[size_t(t)]));
            work(states[0]);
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
