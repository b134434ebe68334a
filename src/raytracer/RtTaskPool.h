#pragma once
// Threads that run tasks from one queue, kept by their owner from job to job (a scene keeps them
// for its search trees' builds), started when first asked for work. A thread that waits for its
// tasks runs queued ones meanwhile, so that tasks may start tasks and wait for them.
#include <condition_variable>
#include <cstddef>
#include <functional>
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
        int pending = 0;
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
        TGroup *group;
    };
    void Launch();
    void RunOne(std::unique_lock<std::mutex> &lock);
    const unsigned FCount;
    std::once_flag FLaunched;
    std::mutex FMutex;
    std::condition_variable FReady, FDone;
    std::vector<TTask> FTasks;
    std::vector<std::thread> FThreads;
    bool FStop = false;
};
