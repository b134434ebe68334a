#include "RtTaskPool.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <emmintrin.h>

namespace {

// The pool whose thread this is and its queue there (none for a thread outside every pool).
struct TPoolThread {
    const void *pool = nullptr;
    size_t queue = 0;
};
thread_local TPoolThread tPoolThread;
// The group of the task the thread runs (none outside every pool's tasks).
thread_local const TTaskPool::TGroup *tRunningGroup = nullptr;

bool Within(const TTaskPool::TGroup *group, const TTaskPool::TGroup &outer)
{
    for (; group; group = group->parent)
        if (group == &outer)
            return true;
    return false;
}

// Whether ready() came true within a short while on the processor. A thread out of work keeps
// looking for a while before it sleeps: the build queues and waits for tasks many times, and on a
// loaded machine a sleeping thread's wake-up may come milliseconds late. After the first few
// microseconds it offers its processor between looks: spinning on, it would take time from the
// threads (its own pool's among them) whose work it waits for.
template <class F> bool SpinUntil(const F &ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    for (unsigned k = 1;; ++k) {
        if (ready())
            return true;
        if (k % 64 == 0 && std::chrono::steady_clock::now() > until)
            return false;
        if (k > 1024)
            std::this_thread::yield();
        else
            _mm_pause();
    }
}

}  // namespace

TTaskPool::TTaskPool(unsigned threads) : FCount(threads ? threads : std::max(1u, std::thread::hardware_concurrency()))
{
    for (unsigned k = 0; k < FCount; ++k)
        FQueues.push_back(std::make_unique<TQueue>());
}

TTaskPool::~TTaskPool()
{
    {
        std::lock_guard<std::mutex> lock(FSleepMutex);
        FStop = true;
    }
    FWake.notify_all();
    for (std::thread &t : FThreads)
        t.join();
}

void TTaskPool::Launch()
{
    std::call_once(FLaunched, [this] {
        for (unsigned k = 1; k < FCount; ++k)
            FThreads.emplace_back([this, k] {
                tPoolThread = {this, k};
                while (!FStop) {
                    if (RunOne(k) || SpinUntil([this] { return FStop || FQueued > 0; }))
                        continue;
                    std::unique_lock<std::mutex> lock(FSleepMutex);
                    ++FSleepers;
                    FWake.wait(lock, [this] { return FStop || FQueued > 0; });
                    --FSleepers;
                }
            });
    });
}

size_t TTaskPool::OwnQueue() const
{
    return tPoolThread.pool == this ? tPoolThread.queue : 0;
}

void TTaskPool::Push(std::vector<TTask> tasks)
{
    Launch();
    const auto count = int(tasks.size());
    {
        TQueue &q = *FQueues[OwnQueue()];
        std::lock_guard<std::mutex> lock(q.mutex);
        for (TTask &t : tasks)
            q.tasks.push_back(std::move(t));
    }
    // Counted after the push and the sleepers read after the count: a thread going to sleep
    // either sees the task or is woken.
    FQueued += count;
    ++FPushes;
    if (FSleepers > 0) {
        std::lock_guard<std::mutex> lock(FSleepMutex);
        if (count == 1)
            FWake.notify_one();
        else
            FWake.notify_all();
    }
}

void TTaskPool::Start(TGroup &group, std::function<void()> task)
{
    // Set before its first task is queued, while no other thread reads it.
    if (group.pending++ == 0)
        group.parent = tRunningGroup;
    std::vector<TTask> one;
    one.push_back({std::move(task), &group});
    Push(std::move(one));
}

void TTaskPool::Each(size_t count, const std::function<void(size_t)> &fn)
{
    TGroup group;
    group.pending = int(count);
    group.parent = tRunningGroup;
    std::vector<TTask> tasks;
    tasks.reserve(count);
    for (size_t k = 0; k < count; ++k)
        tasks.push_back({[&fn, k] { fn(k); }, &group});
    Push(std::move(tasks));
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
    const size_t own = OwnQueue();
    while (group.pending > 0) {
        // Read before looking: tasks queued after the look end the wait for more.
        const unsigned pushes = FPushes;
        const auto ready = [this, &group, pushes] { return group.pending == 0 || FPushes != pushes; };
        if (RunWithin(own, group) || SpinUntil(ready))
            continue;
        std::unique_lock<std::mutex> lock(FSleepMutex);
        ++FSleepers;
        FWake.wait(lock, ready);
        --FSleepers;
    }
}

bool TTaskPool::Take(size_t own, TTask &task)
{
    {
        TQueue &q = *FQueues[own];
        std::lock_guard<std::mutex> lock(q.mutex);
        if (!q.tasks.empty()) {
            task = std::move(q.tasks.back());
            q.tasks.pop_back();
            return true;
        }
    }
    for (size_t k = 1; k < FQueues.size(); ++k) {
        TQueue &q = *FQueues[(own + k) % FQueues.size()];
        std::lock_guard<std::mutex> lock(q.mutex);
        if (!q.tasks.empty()) {
            task = std::move(q.tasks.front());
            q.tasks.pop_front();
            return true;
        }
    }
    return false;
}

bool TTaskPool::TakeWithin(size_t own, const TGroup &group, TTask &task)
{
    // The own queue's newest first, then the others' oldest.
    for (size_t k = 0; k < FQueues.size(); ++k) {
        TQueue &q = *FQueues[(own + k) % FQueues.size()];
        std::lock_guard<std::mutex> lock(q.mutex);
        const auto within = [&group](const TTask &t) { return Within(t.group, group); };
        if (k == 0) {
            const auto at = std::find_if(q.tasks.rbegin(), q.tasks.rend(), within);
            if (at == q.tasks.rend())
                continue;
            task = std::move(*at);
            q.tasks.erase(std::next(at).base());
            return true;
        }
        const auto at = std::find_if(q.tasks.begin(), q.tasks.end(), within);
        if (at == q.tasks.end())
            continue;
        task = std::move(*at);
        q.tasks.erase(at);
        return true;
    }
    return false;
}

bool TTaskPool::RunOne(size_t own)
{
    if (FQueued <= 0)
        return false;
    TTask task;
    if (!Take(own, task))
        return false;
    Run(task);
    return true;
}

bool TTaskPool::RunWithin(size_t own, const TGroup &group)
{
    if (FQueued <= 0)
        return false;
    TTask task;
    if (!TakeWithin(own, group, task))
        return false;
    Run(task);
    return true;
}

void TTaskPool::Run(TTask &task)
{
    --FQueued;
    TGroup &group = *task.group;
    const TGroup *outer = tRunningGroup;
    tRunningGroup = &group;
    task.run();
    tRunningGroup = outer;
    // The group may end with its last task (its waiter goes on): it is not read after.
    if (--group.pending == 0)
        WakeAll();
}

void TTaskPool::WakeAll()
{
    if (FSleepers > 0) {
        std::lock_guard<std::mutex> lock(FSleepMutex);
        FWake.notify_all();
    }
}
