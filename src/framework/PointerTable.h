#pragma once
// A table from 64-bit keys to objects (never null) in one flat array: open addressing with
// linear probing, removal by shifting the entries after the hole back. No heap block per entry,
// and a removal touches the entry's slot and the few after it. For the process-wide registries
// that every scene object enters when made and leaves when freed: a scene of thousands of
// objects is made and emptied at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

template <class T> class TPointerTable {
public:
    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    bool contains(uint64_t key) const { return find(key) != nullptr; }

    // The object of the key, or null.
    T *find(uint64_t key) const
    {
        if (!FSlots) return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & FMask) {
            const TSlot &slot = FSlots[i];
            if (!slot.Object) return nullptr;
            if (slot.Key == key) return slot.Object;
        }
    }

    // Sets the key's object (null is not an object: nothing happens).
    void assign(uint64_t key, T *object)
    {
        if (!object) return;
        if (!FSlots || (FCount + 1) * 2 > FMask + 1) Grow();
        std::size_t i = Home(key);
        for (; FSlots[i].Object; i = (i + 1) & FMask)
            if (FSlots[i].Key == key) {
                FSlots[i].Object = object;
                return;
            }
        FSlots[i] = {key, object};
        ++FCount;
    }

    // Removes the key when it names `object`; false when it does not.
    bool erase(uint64_t key, const T *object)
    {
        if (!FSlots) return false;
        std::size_t hole = Home(key);
        for (;; hole = (hole + 1) & FMask) {
            if (!FSlots[hole].Object) return false;
            if (FSlots[hole].Key == key) break;
        }
        if (FSlots[hole].Object != object) return false;
        // An entry after the hole moves into it unless its home lies cyclically in (hole, next]:
        // its search would otherwise stop at the hole.
        for (std::size_t next = (hole + 1) & FMask; FSlots[next].Object; next = (next + 1) & FMask) {
            const std::size_t home = Home(FSlots[next].Key);
            if (((next - home) & FMask) >= ((next - hole) & FMask)) {
                FSlots[hole] = FSlots[next];
                hole = next;
            }
        }
        FSlots[hole] = TSlot{};
        --FCount;
        return true;
    }

private:
    struct TSlot {
        uint64_t Key = 0;
        T *Object = nullptr;  // null: a free slot
    };

    std::size_t Home(uint64_t key) const
    {
        // Keys are counted up, and objects made together (a record's material slots) take
        // neighbouring keys: eight neighbours share a home block of eight slots (two cache lines),
        // the blocks spread over the table by the multiplication, so that no long runs of taken
        // slots form and a burst of new objects does not touch a cache line each.
        const uint64_t block = ((key >> 3) * 0x9E3779B97F4A7C15ull) >> 32;
        return std::size_t((block << 3) | (key & 7)) & FMask;
    }
    void Grow()
    {
        const std::size_t oldSize = FSlots ? FMask + 1 : 0;
        const std::size_t size = oldSize ? oldSize * 2 : 64;
        std::unique_ptr<TSlot[]> old = std::exchange(FSlots, std::make_unique<TSlot[]>(size));
        FMask = size - 1;
        for (std::size_t j = 0; j < oldSize; ++j)
            if (old[j].Object) {
                std::size_t i = Home(old[j].Key);
                while (FSlots[i].Object) i = (i + 1) & FMask;
                FSlots[i] = old[j];
            }
    }

    std::unique_ptr<TSlot[]> FSlots;
    std::size_t FMask = 0;
    std::size_t FCount = 0;
};
