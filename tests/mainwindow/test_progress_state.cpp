// When the progress window shows itself, how often it repaints and what time it reports.
#include "mainwindow/ProgressState.h"

#include <gtest/gtest.h>

namespace {
struct Clocked {
    TProgressState p;
    uint64_t now = 100000;
    Clocked() { p.Clock = [this] { return now; }; }
};
}

TEST(ProgressState, ShowsOnlyLongStagesThatAreLessThanHalfDone)
{
    struct Case {
        uint32_t flags;
        uint64_t after;
        uint32_t pos, count;
        bool shown;
    } cases[] = {
        {0x01, 900, 0, 100, false},   // ended within 1000 ms
        {0x01, 1001, 60, 100, false}, // 60 of 100 done
        {0x09, 1001, 60, 100, true},  // shown past half with 0x08
        {0x01, 1001, 0, 0, true},     // 0 / 0 counts as below one half
        {0x01, 1001, 1, 0, false},    // a position over a zero total does not
        {0x11, 0, 0, 10, true},       // at the first step with 0x10
    };
    for (const Case &c : cases) {
        Clocked k;
        ASSERT_TRUE(k.p.Start(c.flags));
        k.p.ObjectCount = c.count;
        k.p.ObjectPos = 0;
        k.p.Step(TProgressState::PhaseBegin);
        k.now += c.after;
        k.p.ObjectPos = c.pos;
        const uint32_t act = k.p.Step(TProgressState::PhaseProgress);
        EXPECT_EQ(bool(act & TProgressState::ActShow), c.shown) << c.flags << " " << c.after;
        EXPECT_EQ(bool(k.p.Step(TProgressState::PhaseEnd) & TProgressState::ActHide), c.shown);
        EXPECT_EQ(k.p.State(), TProgressState::Idle);
    }
}

TEST(ProgressState, BusyWindowRefusesAndRepaintsAtMostEvery200ms)
{
    Clocked k;
    ASSERT_TRUE(k.p.Start(0x21));
    k.p.ObjectCount = 40;
    k.p.Step(TProgressState::PhaseBegin);
    EXPECT_FALSE(k.p.Start(0x01));
    EXPECT_EQ(k.p.Step(TProgressState::PhaseBegin), 0u); // a second stage cannot begin
    k.now += 1500;
    EXPECT_TRUE(k.p.Step(TProgressState::PhaseProgress) & TProgressState::ActShow);
    k.now += 30000;
    k.p.ObjectPos = 10;
    EXPECT_TRUE(k.p.Step(TProgressState::PhaseProgress) & TProgressState::ActRefresh);
    EXPECT_EQ(k.p.PastMs(), 30000u);
    EXPECT_EQ(k.p.RemainMs(), 90000u); // 30 s for 10 of 40: 90 s remain
    k.now += 150;
    EXPECT_EQ(k.p.Step(TProgressState::PhaseProgress), 0u);
    k.now += 60;
    EXPECT_TRUE(k.p.Step(TProgressState::PhaseProgress) & TProgressState::ActRefresh);
    k.p.Cancelled = true;
    EXPECT_TRUE(k.p.Step(TProgressState::PhaseEnd) & TProgressState::ActHide);
    EXPECT_TRUE(k.p.Cancelled); // stays set until the next stage begins
    ASSERT_TRUE(k.p.Start(0x01));
    k.p.Step(TProgressState::PhaseBegin);
    EXPECT_FALSE(k.p.Cancelled);
}
