#pragma once
// The state of one traced render of the render dialog (RayTraceRun.cpp).
#include "raytracer/RtRender.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One traced render: its scene (freed when the passes end), the passes' buffers (kept for the
// post effects) and the rows the workers finished that the screen has not shown yet.
struct TRayTrace {
    std::unique_ptr<TRtScene> Scene;
    std::unique_ptr<TProgressiveRender> Render;
    std::atomic<bool> Stop{false}, Finished{false};
    std::atomic<int> PassX{1}, PassY{1};
    // The steps of the last finished pass (0: none, or the smoothing rewrites the buffers now):
    // its samples are never written again, so the screen may redraw from them while tracing goes on.
    std::atomic<int> StepX{0}, StepY{0};
    std::mutex Lock;
    std::vector<std::array<int, 3>> DoneRows;  // row, steps of its pass
    std::thread Worker;
    int Width = 0, Height = 0, Quality = 0, Smoothing = 0;
    // The statistics have turned to the smoothing (UI thread).
    bool SmoothingShown = false;

    ~TRayTrace()
    {
        Stop = true;
        if (Worker.joinable())
            Worker.join();
    }
};
