/*
 * Decides, step by step, what a progress window should do, without touching any window. Start
 * stores the flags while the state is idle; Step then takes a begin, progress or end phase, moves
 * the state from idle through begun to shown and back, and returns the actions as combined bits.
 * The caller sets the object counters beforehand, and all ticks come from Now.
 */
#include "mainwindow/ProgressState.h"

#include <chrono>

uint64_t TProgressState::Now() const
{
    if (Clock) return Clock();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool TProgressState::Start(uint32_t flags)
{
    if (FState != Idle) return false;
    FFlags = flags;
    return true;
}

uint32_t TProgressState::Step(int phase)
{
    if (phase == PhaseBegin && FState != Idle) return 0;
    uint32_t act = 0;
    const uint64_t now = Now();
    if (FState == Begun && ((FFlags & ShowAtOnce) || now - FBeginTick > 1000)) {
        // 0 / 0 counts as below one half, a position over a zero total as not below.
        const bool belowHalf =
            ObjectCount == 0 ? ObjectPos == 0 : double(ObjectPos) / double(ObjectCount) < 0.5;
        if ((FFlags & ShowPastHalf) || belowHalf) {
            FShowTick = now;
            Cancelled = false;
            act |= ActShow;
            // Zero lifts the 200 ms limit below, so the step that shows the window also refreshes
            // it.
            FPaintTick = 0;
            FState = Shown;
        }
    }
    if (phase == PhaseProgress && FPaintTick != 0 && now - FPaintTick < 200) return act;
    FPaintTick = now;
    if (FState == Shown) {
        act |= ActRefresh;
        if (FFlags & ShowTimes) {
            FPastMs = now - FShowTick;
            // 2000 ms at object 25 of 100 leave 2000 / 25 * 75 = 6000 ms; at position 0 the
            // previous estimate stands.
            if (ObjectPos != 0)
                FRemainMs = ObjectPos >= ObjectCount
                                ? 0
                                : uint64_t(double(FPastMs) / ObjectPos * double(ObjectCount - ObjectPos));
        }
    }
    if (phase == PhaseBegin) {
        FState = Begun;
        FBeginTick = now;
        Cancelled = false;
    } else if (phase == PhaseEnd && FState != Idle) {
        if (FState == Shown) act |= ActHide;
        FPaintTick = 0;
        FState = Idle;
    }
    return act;
}
