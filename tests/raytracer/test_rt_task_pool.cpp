// The build threads' pool: a thread waiting for a group runs the group's queued tasks and those
// the group's tasks start, never an unrelated task queued meanwhile (a long one would hold the
// waiter long after its group is done). On the caller alone, so that the order is fixed.
#include "raytracer/RtTaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

TEST(RtTaskPool, AWaiterRunsItsGroupsTasksAndTheirsButNoUnrelatedTask)
{
    TTaskPool pool(1);
    std::vector<std::string> ran;
    TTaskPool::TGroup awaited, unrelated;
    pool.Start(awaited, [&] {
        ran.push_back("awaited");
        TTaskPool::TGroup inner;
        pool.Start(inner, [&] { ran.push_back("started within"); });
        pool.Wait(inner);
    });
    // Queued last, so the newest: a waiter taking any task would take it first.
    pool.Start(unrelated, [&] { ran.push_back("unrelated"); });
    pool.Wait(awaited);
    EXPECT_EQ(ran, (std::vector<std::string>{"awaited", "started within"}));
    pool.Wait(unrelated);
    EXPECT_EQ(ran.back(), "unrelated");
}

// Many groups on many threads, each task starting and waiting for tasks of its own: every
// task runs once and every wait ends (no waiter stays asleep beside a task it may run).
TEST(RtTaskPool, NestedGroupsOnManyThreadsEachRunEveryTaskOnce)
{
    TTaskPool pool(4);
    std::atomic<int> leaves{0};
    for (int round = 0; round < 20; ++round) {
        pool.Each(8, [&](size_t) {
            TTaskPool::TGroup below;
            for (int k = 0; k < 8; ++k)
                pool.Start(below, [&] { pool.Each(4, [&](size_t) { ++leaves; }); });
            pool.Wait(below);
        });
    }
    EXPECT_EQ(leaves, 20 * 8 * 8 * 4);
}
