/*
 * Runs queued functions on worker threads, with one mutex guarding the queue, the stop flag and
 * the pending counts of the groups. Queuing raises a group's count under the same lock that
 * publishes its tasks, and Wait helps with the queue until that count is zero. A group has to
 * outlive its tasks, because RunOne lowers the count after the task returns.
 */
#include "RtTaskPool.h"

#include <algorithm>

TTaskPool::TTaskPool(unsigned threads) : FCount(threads ? threads : std::max(1u, std::thread::hardware_concurrency())) {}

TTaskPool::~TTaskPool()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FReady.notify_all();
    for (std::thread &t : FThreads)
        t.join();
}

void TTaskPool::Launch()
{
    std::call_once(FLaunched, [this] {
        // Counting from 1 leaves a place for the waiting caller; a pool of one thread runs its
        // tasks inside Wait.
        for (unsigned k = 1; k < FCount; ++k)
            FThreads.emplace_back([this] {
                std::unique_lock<std::mutex> lock(FMutex);
                for (;;) {
                    FReady.wait(lock, [this] { return FStop || !FTasks.empty(); });
                    // Stopping takes effect only once the queue is empty, so queued tasks still
                    // run.
                    if (FTasks.empty())
                        return;
                    RunOne(lock);
                }
            });
    });
}

void TTaskPool::Start(TGroup &group, std::function<void()> task)
{
    Launch();
    {
        std::lock_guard<std::mutex> lock(FMutex);
        ++group.pending;
        FTasks.push_back({std::move(task), &group});
    }
    FReady.notify_one();
}

void TTaskPool::Each(size_t count, const std::function<void(size_t)> &fn)
{
    Launch();
    TGroup group;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        group.pending = int(count);
        for (size_t k = 0; k < count; ++k)
            FTasks.push_back({[&fn, k] { fn(k); }, &group});
    }
    FReady.notify_all();
    Wait(group);
}

void TTaskPool::ForEach(size_t count, size_t block, const std::function<void(size_t)> &fn)
{
    // With 1000 items, block 10 and 4 threads, the block becomes 63, giving 16 blocks.
    block = std::max(block, (count + 4 * Threads() - 1) / (4 * Threads()));
    Each((count + block - 1) / block, [&](size_t b) {
        for (size_t k = b * block; k < std::min(count, (b + 1) * block); ++k)
            fn(k);
    });
}

void TTaskPool::Wait(TGroup &group)
{
    std::unique_lock<std::mutex> lock(FMutex);
    while (group.pending > 0) {
        if (!FTasks.empty())
            RunOne(lock);
        else
            FDone.wait(lock);
    }
}

// The newest task (the smallest, where tasks start tasks), run outside the lock.
void TTaskPool::RunOne(std::unique_lock<std::mutex> &lock)
{
    TTask task = std::move(FTasks.back());
    FTasks.pop_back();
    // Unlocked so that the task may itself call Start or Wait.
    lock.unlock();
    task.run();
    lock.lock();
    if (--task.group->pending == 0)
        FDone.notify_all();
}
