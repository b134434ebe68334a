#pragma once
// The pages that hold cabinet parts hear of a part going before it goes, so they let go of it.
#include <functional>

class TDependPanel;

namespace PartWatch {
// One entry per owner; a second Add of the same owner replaces its closure.
void Add(const void *owner, std::function<void(TDependPanel *)> gone);
void Remove(const void *owner);
}
