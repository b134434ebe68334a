#pragma once
// Threads that run tasks, kept by their owner from job to job (a scene keeps them for its search
// trees' builds), started when first asked for work. Each thread queues the tasks it starts on a
// queue of its own and runs the newest of them first; a thread without work of its own takes the
// oldest task of another's queue (the largest, where tasks start tasks). A thread that waits for
// its tasks runs queued ones meanwhile, so that tasks may start tasks and wait for them: only
// those of the group it waits for and the groups they start, so that no unrelated long task
// holds it after its group is done.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TTaskPool {
public:
    // The caller and threads - 1 more (0: one a processor).
    explicit TTaskPool(unsigned threads = 0);
    ~TTaskPool();
    TTaskPool(const TTaskPool &) = delete;
    TTaskPool &operator=(const TTaskPool &) = delete;

    // A group of tasks that someone waits for.
    struct TGroup {
        std::atomic<int> pending{0};
        // The group of the task that started this one's (none outside the pool's tasks).
        const TGroup *parent = nullptr;
    };
    void Start(TGroup &group, std::function<void()> task);
    // fn(k) for every k below count on the pool, queued at once (one wake-up for all); answers
    // when all are done.
    void Each(size_t count, const std::function<void(size_t)> &fn);
    // The same in blocks of at least that many, a few blocks a thread.
    void ForEach(size_t count, size_t block, const std::function<void(size_t)> &fn);
    size_t Threads() const { return FCount; }
    void Wait(TGroup &group);

private:
    struct TTask {
        std::function<void()> run;
        TGroup *group = nullptr;
    };
    // A thread's queue: its newest task at the back, the oldest (taken by others) at the front.
    struct alignas(64) TQueue {
        std::mutex mutex;
        std::deque<TTask> tasks;
    };
    void Launch();
    // The calling thread's queue: a pool thread's own, or the one that threads outside the pool
    // share (the first).
    size_t OwnQueue() const;
    void Push(std::vector<TTask> tasks);
    // One queued task run, the thread's own newest else another's oldest; false when none is queued.
    bool RunOne(size_t own);
    bool Take(size_t own, TTask &task);
    // The same among the tasks of the group and the groups started within it.
    bool RunWithin(size_t own, const TGroup &group);
    bool TakeWithin(size_t own, const TGroup &group, TTask &task);
    void Run(TTask &task);
    void WakeAll();
    const unsigned FCount;
    std::once_flag FLaunched;
    std::vector<std::unique_ptr<TQueue>> FQueues;
    std::atomic<int> FQueued{0}, FSleepers{0};
    std::atomic<unsigned> FPushes{0};  // how many times tasks were queued
    // Where threads without work sleep until a task is queued, a group is done or the pool ends.
    std::mutex FSleepMutex;
    std::condition_variable FWake;
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FThreads;
};
