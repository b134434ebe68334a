#pragma once
// A list in insertion order whose elements are found and removed by address in constant time:
// the scene's lists of meshes and drawings, which a large scene empties one mesh at a time.
// A removal leaves an empty slot; the slots are closed up (order kept) the next time the list
// is read as a whole, so a run of removals costs one pass. Addresses are only compared, never
// followed: asking about a freed element is safe.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

template <class T> class TIndexedList {
public:
    using Key = const void *;
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = const_iterator;

    // The elements in order, every removal settled.
    const std::vector<T> &Items() const
    {
        Settle();
        return FItems;
    }
    operator const std::vector<T> &() const { return Items(); }
    const_iterator begin() const { return Items().begin(); }
    const_iterator end() const { return Items().end(); }
    auto rbegin() const { return Items().rbegin(); }
    auto rend() const { return Items().rend(); }
    const T &operator[](std::size_t i) const { return Items()[i]; }
    const T &front() const { return Items().front(); }
    const T &back() const { return Items().back(); }
    friend bool operator==(const TIndexedList &a, const std::vector<T> &b) { return a.Items() == b; }
    friend bool operator==(const TIndexedList &a, const TIndexedList &b) { return a.Items() == b.Items(); }
    std::size_t size() const { return FItems.size() - FEmpty; }
    bool empty() const { return size() == 0; }
    bool Contains(Key key) const { return Find(key) != Missing; }

    // An empty element (null) is not taken.
    void push_back(T item)
    {
        const Key key = KeyOf(item);
        if (!key)
            return;
        if (FItems.size() + 1 > FSlots.size() / 2)
            Rehash((FItems.size() + 1) * 4);
        FItems.push_back(std::move(item));
        Insert(key, uint32_t(FItems.size() - 1));
    }
    // Takes the element out (and, for owning elements, destroys it); false when not held.
    bool Remove(Key key)
    {
        const uint32_t at = Find(key);
        if (at == Missing)
            return false;
        Erase(key);
        FItems[at] = T(); // an owned element is destroyed here
        ++FEmpty;
        // Empty slots at the end go at once: emptying from the back needs no settling.
        while (!FItems.empty() && !KeyOf(FItems.back())) {
            FItems.pop_back();
            --FEmpty;
        }
        return true;
    }
    // Replaces the whole list (settled order), indexing it again.
    void Assign(std::vector<T> items)
    {
        FItems = std::move(items);
        FEmpty = 0;
        Reindex();
    }
    // Keeps the elements for which keep(element) holds, in order.
    template <class F> void KeepIf(F keep)
    {
        std::vector<T> kept;
        kept.reserve(size());
        for (T &item : FItems)
            if (KeyOf(item) && keep(item))
                kept.push_back(std::move(item));
        Assign(std::move(kept));
    }
    void clear() { Assign({}); }
    // Puts `item` in the place of the element `old` (destroying that one); false when `old`
    // is not held.
    bool Replace(Key old, T item)
    {
        const uint32_t at = Find(old);
        if (at == Missing)
            return false;
        Erase(old);
        FItems[at] = std::move(item);
        if (const Key key = KeyOf(FItems[at]))
            Insert(key, at);
        else
            ++FEmpty;
        return true;
    }

private:
    static constexpr uint32_t Missing = ~0u;
    struct TSlot {
        Key Address = nullptr;
        uint32_t Position = 0;
    };
    static Key KeyOf(const T &item)
    {
        if constexpr (std::is_pointer_v<T>)
            return item;
        else
            return item.get();
    }
    std::size_t Home(Key key) const
    {
        const auto bits = reinterpret_cast<std::uintptr_t>(key);
        return std::size_t((uint64_t(bits >> 4) * 0x9E3779B97F4A7C15ull) >> 32) & (FSlots.size() - 1);
    }
    uint32_t Find(Key key) const
    {
        if (!key || FSlots.empty())
            return Missing;
        for (std::size_t i = Home(key);; i = (i + 1) & (FSlots.size() - 1)) {
            if (FSlots[i].Address == key)
                return FSlots[i].Position;
            if (!FSlots[i].Address)
                return Missing;
        }
    }
    void Insert(Key key, uint32_t position) const
    {
        std::size_t i = Home(key);
        while (FSlots[i].Address && FSlots[i].Address != key)
            i = (i + 1) & (FSlots.size() - 1);
        FSlots[i] = {key, position};
    }
    // Linear probing: the entries after the erased one move back where their search would
    // otherwise stop early.
    void Erase(Key key)
    {
        const std::size_t mask = FSlots.size() - 1;
        std::size_t hole = Home(key);
        while (FSlots[hole].Address != key)
            hole = (hole + 1) & mask;
        for (std::size_t next = (hole + 1) & mask; FSlots[next].Address; next = (next + 1) & mask) {
            const std::size_t home = Home(FSlots[next].Address);
            // Movable when its home does not lie cyclically within (hole, next].
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                FSlots[hole] = FSlots[next];
                hole = next;
            }
        }
        FSlots[hole] = TSlot();
    }
    void Rehash(std::size_t wanted) const
    {
        std::size_t capacity = 16;
        while (capacity < wanted)
            capacity *= 2;
        FSlots.assign(capacity, TSlot());
        for (uint32_t i = 0; i < FItems.size(); ++i)
            if (const Key key = KeyOf(FItems[i]))
                Insert(key, i);
    }
    void Reindex() const { Rehash(FItems.size() * 4); }
    void Settle() const
    {
        if (!FEmpty)
            return;
        std::size_t out = 0;
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (KeyOf(FItems[i]))
                FItems[out++] = std::move(FItems[i]);
        FItems.resize(out);
        FEmpty = 0;
        Reindex();
    }

    // Settling is no change the owner sees: the const readers settle too.
    mutable std::vector<T> FItems;
    mutable std::vector<TSlot> FSlots;
    mutable std::size_t FEmpty = 0;
};
