/*
 * Passes the global change lists of parts and cabinets on to the pages, each known by an owner
 * pointer. The first Add of a kind hooks one listener into the engine's list; later ones only edit
 * the list of owners here. A page must remove itself before it dies, or its closure would still be
 * called.
 */
#include "nodeframes/ui/PartWatch.h"

#include "cupboard/TCupboard.h"
#include "cupboard/TDependPanel.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace PartWatch {

namespace {
// The owner pointer serves only as a key for comparison and is never dereferenced.
template <class... Args>
using TWatchEntry = std::pair<const void *, std::function<void(Args...)>>;

// Each set of argument types gets its own static list, so the part watchers and the cabinet
// watchers never mix.
template <class... Args>
std::vector<TWatchEntry<Args...>> &WatchEntries()
{
    static std::vector<TWatchEntry<Args...>> entries;
    return entries;
}

// Calls every owner still listed when its turn comes: a page may leave while another one hears.
template <class... Args>
void TellWatchers(Args... args)
{
    // The loop runs over a copy because a closure may add or remove entries, which would
    // invalidate iterators of the live list. If A's closure removes B, the check below skips B; an
    // owner added meanwhile is first told at the next change.
    const std::vector<TWatchEntry<Args...>> now = WatchEntries<Args...>();
    for (const TWatchEntry<Args...> &e : now)
        if (std::any_of(WatchEntries<Args...>().begin(), WatchEntries<Args...>().end(),
                        [&](const TWatchEntry<Args...> &l) { return l.first == e.first; }))
            e.second(args...);
}

template <class... Args>
void RemoveWatcher(const void *owner)
{
    std::erase_if(WatchEntries<Args...>(), [owner](const TWatchEntry<Args...> &e) { return e.first == owner; });
}

template <class... Args>
void AddWatcher(const void *owner, std::function<void(Args...)> closure)
{
    // Removing first keeps one entry per owner; a replaced owner moves to the end of the calling
    // order.
    RemoveWatcher<Args...>(owner);
    WatchEntries<Args...>().emplace_back(owner, std::move(closure));
}

template <class... Args>
int WatcherCount(const void *owner)
{
    return int(std::count_if(WatchEntries<Args...>().begin(), WatchEntries<Args...>().end(),
                             [owner](const TWatchEntry<Args...> &e) { return e.first == owner; }));
}
}

void Add(const void *owner, std::function<void(TDependPanel *)> gone)
{
    // The hook is set once and stays after the last Remove, when it finds an empty list. A second
    // hook would tell every watcher twice.
    static bool listening = false;
    if (!listening) {
        TDependPanel::BeforeChangeList().push_back([](TDependPanel *part, int32_t kind) {
            // `kind` is tested as a bit mask, so a destruction reported together with other
            // changes is still passed on.
            if (kind & TDependPanel::ChangeDestroyed) TellWatchers<TDependPanel *>(part);
        });
        listening = true;
    }
    AddWatcher<TDependPanel *>(owner, std::move(gone));
}

void Remove(const void *owner) { RemoveWatcher<TDependPanel *>(owner); }

void AddCupboard(const void *owner, std::function<void(TCupboard *, int32_t)> changed)
{
    static bool listening = false;
    if (!listening) {
        TCupboard::AfterChangeList().push_back([](TCupboard *c, int32_t kind) { TellWatchers<TCupboard *, int32_t>(c, kind); });
        listening = true;
    }
    AddWatcher<TCupboard *, int32_t>(owner, std::move(changed));
}

void RemoveCupboard(const void *owner) { RemoveWatcher<TCupboard *, int32_t>(owner); }

int PartEntries(const void *owner) { return WatcherCount<TDependPanel *>(owner); }
int CupboardEntries(const void *owner) { return WatcherCount<TCupboard *, int32_t>(owner); }
}
