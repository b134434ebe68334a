#pragma once
// Items filed under the information nodes they stand on, beside an "unresolved" list that every
// search asks: the fittings by panel and the patterns by edge panel.
#include "infotree/InfoNode.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

template <class T> struct TNodeIndex {
    // Nodes and their lists side by side (the walk with parents reads one flat array); the slot
    // map finds a node's place.
    std::unordered_map<const TInfoFurnitureNode *, std::size_t> Slot;
    std::vector<const TInfoFurnitureNode *> Nodes;
    std::vector<std::vector<T *>> Lists;
    std::vector<T *> Unresolved;

    // A null node files the item as unresolved.
    void Add(const TInfoFurnitureNode *node, T *item)
    {
        if (!node) {
            Unresolved.push_back(item);
            return;
        }
        const auto [at, made] = Slot.try_emplace(node, Nodes.size());
        if (made) {
            Nodes.push_back(node);
            Lists.emplace_back();
        }
        Lists[at->second].push_back(item);
    }
    void Remove(const TInfoFurnitureNode *node, T *item)
    {
        std::vector<T *> *list = &Unresolved;
        std::size_t slot = 0;
        if (node) {
            const auto at = Slot.find(node);
            if (at == Slot.end()) return;
            slot = at->second;
            list = &Lists[slot];
        }
        list->erase(std::remove(list->begin(), list->end(), item), list->end());
        if (!node || !list->empty()) return;
        // An emptied node gives its slot to the last one.
        const std::size_t last = Nodes.size() - 1;
        if (slot != last) {
            Nodes[slot] = Nodes[last];
            Lists[slot] = std::move(Lists[last]);
            Slot[Nodes[slot]] = slot;
        }
        Nodes.pop_back();
        Lists.pop_back();
        Slot.erase(node);
    }
    std::vector<T *> Listed(const TInfoFurnitureNode *node) const
    {
        const auto at = Slot.find(node);
        return at == Slot.end() ? std::vector<T *>{} : Lists[at->second];
    }
    // The unresolved items and those of the node (with parents, of every node whose parent chain
    // reaches it), once each, ordered by `before`.
    template <class Before> std::vector<T *> Candidates(const TInfoFurnitureNode *node, bool searchParents, Before before) const
    {
        std::vector<T *> out = Unresolved;
        if (node && !searchParents) {
            if (const auto at = Slot.find(node); at != Slot.end()) out.insert(out.end(), Lists[at->second].begin(), Lists[at->second].end());
        } else if (node) {
            for (std::size_t i = 0; i < Nodes.size(); ++i)
                if (node->IsInSubtree(Nodes[i])) out.insert(out.end(), Lists[i].begin(), Lists[i].end());
        }
        std::sort(out.begin(), out.end(), before);
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
};
