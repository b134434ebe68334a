#include "nodeframes/ui/PartWatch.h"

#include "cupboard/TDependPanel.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace PartWatch {

namespace {
using TEntry = std::pair<const void *, std::function<void(TDependPanel *)>>;
std::vector<TEntry> &Entries()
{
    static std::vector<TEntry> entries;
    return entries;
}
}

void Add(const void *owner, std::function<void(TDependPanel *)> gone)
{
    static bool listening = false;
    if (!listening) {
        TDependPanel::BeforeChangeList().push_back([](TDependPanel *part, int32_t kind) {
            if (!(kind & TDependPanel::ChangeDestroyed)) return;
            // A page may leave while another one hears of the part.
            const std::vector<TEntry> now = Entries();
            for (const TEntry &e : now)
                if (std::any_of(Entries().begin(), Entries().end(), [&](const TEntry &l) { return l.first == e.first; }))
                    e.second(part);
        });
        listening = true;
    }
    Remove(owner);
    Entries().emplace_back(owner, std::move(gone));
}

void Remove(const void *owner) { std::erase_if(Entries(), [owner](const TEntry &e) { return e.first == owner; }); }
}
