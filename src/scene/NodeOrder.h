#pragma once
// Nodes in the order they were added, of which any one can be taken out in constant time: a node
// taken out leaves a hole that the next look at the whole list closes. A dissolve deletes
// thousands of nodes of a list of thousands; a search per node made that quadratic.
#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

template <class Node> class TNodeOrder {
public:
    void push_back(Node *node)
    {
        FAt[node] = FItems.size();
        FItems.push_back(node);
    }
    // Takes the node out wherever it stands (nothing when it is not listed).
    void erase(Node *node)
    {
        const auto at = FAt.find(node);
        if (at == FAt.end()) return;
        FItems[at->second] = nullptr;
        FAt.erase(at);
    }
    void clear()
    {
        FItems.clear();
        FAt.clear();
    }
    // Positions count the holes too, so a position taken before stays valid until the next look.
    std::size_t size() const { return FItems.size(); }
    bool empty() const { return FAt.empty(); }
    // Keeps the first `count` positions.
    void resize(std::size_t count)
    {
        for (std::size_t i = count; i < FItems.size(); ++i)
            if (FItems[i]) FAt.erase(FItems[i]);
        FItems.resize(std::min(count, FItems.size()));
    }
    template <class Pred> void remove_if(Pred pred)
    {
        for (Node *&n : FItems)
            if (n && pred(n)) {
                FAt.erase(n);
                n = nullptr;
            }
    }
    // The listed nodes in order, without holes.
    const std::vector<Node *> &Items() const
    {
        if (FAt.size() != FItems.size()) {
            FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
            for (std::size_t i = 0; i < FItems.size(); ++i) FAt[FItems[i]] = i;
        }
        return FItems;
    }

private:
    mutable std::vector<Node *> FItems;
    mutable std::unordered_map<Node *, std::size_t> FAt;
};
