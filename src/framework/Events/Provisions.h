#pragma once
// Values provided for a key (a scene) while the link returned lives; a later provision for the
// same key stands in front of an earlier one. Neither the keys nor the values are owned.
#include "framework/Events/TDPEvent.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Events {

template <class TKey, class TValue>
class TProvisions {
public:
    [[nodiscard]] TLink Provide(const TKey &key, TValue &value)
    {
        const uint64_t id = ++FLastId;
        FList.push_back({&key, &value, id});
        // Links made before the provisions go end nothing.
        return TLink([this, id] { std::erase_if(FList, [id](const TEntry &e) { return e.Id == id; }); }, FAlive);
    }
    // The latest value provided for the key that `accepted` takes; none: nullptr.
    template <class TAccepted>
    TValue *Find(const TKey *key, TAccepted accepted) const
    {
        if (!key) return nullptr;
        const auto it = std::find_if(FList.rbegin(), FList.rend(),
                                     [&](const TEntry &e) { return e.Key == key && accepted(*e.Value); });
        return it != FList.rend() ? it->Value : nullptr;
    }
    TValue *Find(const TKey *key) const
    {
        return Find(key, [](const TValue &) { return true; });
    }

private:
    struct TEntry {
        const TKey *Key;
        TValue *Value;
        uint64_t Id;
    };
    std::vector<TEntry> FList;
    uint64_t FLastId = 0;
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

}
