/*
 * Keeps each element in its own heap node, so a reference to it stays valid while the array grows
 * or other elements are removed. Indexed access goes through Walk, which starts at the remembered
 * node when that lies before the wanted index and at the first node otherwise. Growth appends
 * nodes at the tail, and Add is growth by one followed by an assignment. The array owns its nodes:
 * a copy duplicates them and a move hands them over. Code that deletes or gives away nodes must
 * not leave the cache pointing at one of them.
 */
#pragma once
// CMyArray: a singly linked list addressed by index. The array remembers the node and index
// it reached last, so a loop over ascending indexes walks the list once.
#include "framework/Error.h"

#include <cstdint>
#include <utility>

template <class T>
class CMyArray {
public:
    struct ARRAYNODE {
        // Value-initialised, so the slots made by growth hold 0 for numbers and null for pointers.
        T Element{};
        ARRAYNODE *Next = nullptr;
        ARRAYNODE() = default;
        explicit ARRAYNODE(const T &value) : Element(value) {}
    };

    CMyArray() = default;
    CMyArray(const CMyArray &other) { CopyFrom(other); }
    CMyArray(CMyArray &&other) noexcept { Steal(other); }
    CMyArray &operator=(const CMyArray &other)
    {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    CMyArray &operator=(CMyArray &&other) noexcept
    {
        if (this != &other) {
            Clear();
            Steal(other);
        }
        return *this;
    }
    ~CMyArray() { Clear(); }

    int32_t Count() const { return FCount; }
    bool Empty() const { return FCount == 0; }

    // The element at index; an index at or past the count grows the array to index + 1.
    T &GetAt(int32_t index)
    {
        NK_CHECK_TEXT(index >= 0, "index >= 0");
        // An empty cache has index -1, which no checked index equals, so a null FCache is not read
        // here.
        if (index == FCacheIndex) return FCache->Element;
        // With 2 elements, GetAt(5) makes the indexes 2 to 5 and returns the last one.
        if (index >= FCount) {
            SetCount(index + 1);
            return FLast->Element;
        }
        return Walk(index)->Element;
    }
    // The element at an index below the count, without growth.
    const T &At(int32_t index) const
    {
        NK_CHECK_TEXT(index >= 0 && index < FCount, "index < Count");
        if (index == FCacheIndex) return FCache->Element;
        // The cache is mutable, so even this const read moves it; threads that read one array at
        // the same time need a lock.
        return Walk(index)->Element;
    }
    T &operator[](int32_t index) { return GetAt(index); }
    const T &operator[](int32_t index) const { return At(index); }

    void SetCount(int32_t count)
    {
        NK_CHECK_TEXT(count >= 0, "count >= 0");
        if (count == 0) {
            Clear();
            return;
        }
        if (count < FCount) {
            // Walk leaves the cache on the new last node, so it cannot point into the tail deleted
            // next.
            ARRAYNODE *last = Walk(count - 1);
            DeleteFrom(last->Next);
            last->Next = nullptr;
            FLast = last;
        } else {
            for (int32_t i = FCount; i < count; ++i) Append(new ARRAYNODE());
        }
        if (FCacheIndex >= count) ResetCache();
        FCount = count;
    }

    void Clear()
    {
        DeleteFrom(FFirst);
        FFirst = FLast = nullptr;
        FCount = 0;
        ResetCache();
    }

    T &Add(const T &value)
    {
        T &slot = GetAt(FCount);
        slot = value;
        return slot;
    }

    void RemoveAt(int32_t index)
    {
        NK_CHECK_TEXT(index >= 0 && index < FCount, "index < Count");
        ARRAYNODE *removed;
        if (index == 0) {
            removed = FFirst;
            FFirst = removed->Next;
            if (removed == FLast) FLast = nullptr;
        } else {
            // For index 3 the loop takes two steps, to node 2, whose Next is the node to unlink.
            ARRAYNODE *before = FFirst;
            for (int32_t i = 0; i < index - 1; ++i) before = before->Next;
            removed = before->Next;
            before->Next = removed->Next;
            if (removed == FLast) FLast = before;
        }
        delete removed;
        // Later elements move down by one, so the remembered index could name the wrong node or
        // the deleted one.
        ResetCache();
        --FCount;
    }

    // Removes the first element equal to value; returns its index, or the count when absent.
    int32_t Remove(const T &value)
    {
        int32_t index = 0;
        for (ARRAYNODE *n = FFirst; n; n = n->Next, ++index) {
            if (n->Element == value) {
                // RemoveAt deletes n, so the loop has to end here, before n->Next is read.
                RemoveAt(index);
                return index;
            }
        }
        return FCount;
    }

    // Forward iteration in index order (does not touch the cache).
    template <class N, class E>
    class Iterator {
    public:
        explicit Iterator(N *node) : FNode(node) {}
        E &operator*() const { return FNode->Element; }
        E *operator->() const { return &FNode->Element; }
        Iterator &operator++()
        {
            FNode = FNode->Next;
            return *this;
        }
        bool operator==(const Iterator &other) const { return FNode == other.FNode; }

    private:
        N *FNode;
    };
    using iterator = Iterator<ARRAYNODE, T>;
    using const_iterator = Iterator<const ARRAYNODE, const T>;
    iterator begin() { return iterator(FFirst); }
    iterator end() { return iterator(nullptr); }
    const_iterator begin() const { return const_iterator(FFirst); }
    const_iterator end() const { return const_iterator(nullptr); }

    // Cache state, for tests of the remembered position.
    int32_t CachedIndex() const { return FCacheIndex; }

private:
    // Needs an index below the count, or it runs off the tail. With the cache at 5, index 7 takes
    // two steps from there; index 3 starts at the first node and takes three, since the links lead
    // forward only.
    ARRAYNODE *Walk(int32_t index) const
    {
        ARRAYNODE *node = FFirst;
        int32_t steps = index;
        if (FCacheIndex != -1 && FCacheIndex < index) {
            node = FCache;
            steps = index - FCacheIndex;
        }
        while (steps-- > 0) node = node->Next;
        FCache = node;
        FCacheIndex = index;
        return node;
    }
    void Append(ARRAYNODE *node)
    {
        if (FLast) FLast->Next = node;
        else FFirst = node;
        FLast = node;
    }
    static void DeleteFrom(ARRAYNODE *node)
    {
        while (node) {
            ARRAYNODE *next = node->Next;
            delete node;
            node = next;
        }
    }
    void ResetCache() const
    {
        FCache = nullptr;
        FCacheIndex = -1;
    }
    // Expects an empty array: the copies go behind whatever is linked, while the count is taken
    // over unchanged.
    void CopyFrom(const CMyArray &other)
    {
        for (const ARRAYNODE *n = other.FFirst; n; n = n->Next) Append(new ARRAYNODE(n->Element));
        FCount = other.FCount;
    }
    // Overwrites the links without freeing anything, so move assignment clears first. The source
    // is left as a usable empty array.
    void Steal(CMyArray &other)
    {
        FFirst = std::exchange(other.FFirst, nullptr);
        FLast = std::exchange(other.FLast, nullptr);
        FCount = std::exchange(other.FCount, 0);
        other.ResetCache();
    }

    ARRAYNODE *FFirst = nullptr;
    ARRAYNODE *FLast = nullptr;
    mutable ARRAYNODE *FCache = nullptr;
    int32_t FCount = 0;
    mutable int32_t FCacheIndex = -1;
};
