#pragma once
// The pages that hold cabinet parts hear of a part going before it goes, so they let go of it;
// the pages that follow cabinets hear of a cabinet's changes.
#include <cstdint>
#include <functional>

class TCupboard;
class TDependPanel;

namespace PartWatch {
// One entry per owner; a second Add of the same owner replaces its closure.
void Add(const void *owner, std::function<void(TDependPanel *)> gone);
void Remove(const void *owner);
// The cabinets' list: told of every change of a cabinet, with its kind.
void AddCupboard(const void *owner, std::function<void(TCupboard *, int32_t kind)> changed);
void RemoveCupboard(const void *owner);
// How many entries `owner` has in each list.
int PartEntries(const void *owner);
int CupboardEntries(const void *owner);
}
