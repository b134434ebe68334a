#pragma once
// The rules of the program-wide progress window, without the window: when a stage shows it
// (only a stage still running after 1000 ms and then less than half done, unless its flags say
// otherwise), how often it repaints (at most every 200 ms for progress steps), and the elapsed
// and remaining times. The window (mainwindow/ui/ProgressWindow.h) acts on the answers.
#include <cstdint>
#include <functional>

class TProgressState {
public:
    enum : uint32_t {
        ShowObjectPart = 0x01,
        ShowCancel = 0x04,
        ShowPastHalf = 0x08,  // may be shown also when half or more is done
        ShowAtOnce = 0x10,    // may be shown at the first step
        ShowTimes = 0x20,
    };
    enum : int { Shown = 0, Begun = 1, Idle = 2 };
    enum : int { PhaseProgress = 0, PhaseBegin = 1, PhaseEnd = 2 };
    // What a step asks of the window.
    enum : uint32_t { ActShow = 1, ActRefresh = 2, ActHide = 4 };

    uint32_t ObjectCount = 0, ObjectPos = 0, ElementCount = 0, ElementPos = 0;
    bool Cancelled = false;

    // Milliseconds of a monotonic clock; tests set their own.
    std::function<uint64_t()> Clock;

    // Refused (false, nothing changed) unless idle.
    bool Start(uint32_t flags);
    uint32_t Step(int phase);

    int State() const { return FState; }
    uint32_t Flags() const { return FFlags; }
    // Elapsed time since the window was shown, and the estimate of what remains (milliseconds).
    uint64_t PastMs() const { return FPastMs; }
    uint64_t RemainMs() const { return FRemainMs; }

private:
    uint64_t Now() const;

    uint32_t FFlags = 0;
    int FState = Idle;
    uint64_t FBeginTick = 0, FPaintTick = 0, FShowTick = 0;
    uint64_t FPastMs = 0, FRemainMs = 0;
};
