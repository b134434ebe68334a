/*
 * Matches each fitting registered for a scene's info tree with the top-level object it belongs to
 * and with its catalogue row. TopObjects first walks the scene tree into a map from node key to
 * top object, so that PlacedFittings needs one or two lookups per fitting instead of a climb
 * through parents. A scene without an info tree gives an empty list.
 */
#include "fittings/PlacedFittings.h"

#include "catalogue/Rows.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureTree.h"

#include <unordered_map>
#include <utility>

namespace Fittings {

namespace {
struct TTopObject {
    int32_t Place = 0, Key = 0;
};

// The top-level object of every node of the tree, by the node's key.
std::unordered_map<int32_t, TTopObject> TopObjects(CFurnitureTree &tree)
{
    std::unordered_map<int32_t, TTopObject> top;
    std::vector<CFurnitureNode *> pending;
    for (int place = 0; place < tree.Count(); ++place) {
        CFurnitureNode *root = tree.GetNodeAt(place);
        pending.assign(1, root);
        while (!pending.empty()) {
            CFurnitureNode *node = pending.back();
            pending.pop_back();
            top[node->GetKey()] = {place, root->GetKey()};
            // A node for which IsChild() holds is entered in the map itself, but its GetChild() is
            // not followed.
            if (!node->IsChild())
                for (CFurnitureNode *child = node->GetChild(); child; child = child->GetNext()) pending.push_back(child);
        }
    }
    return top;
}
}

std::vector<Pricing::TPlacedFitting> PlacedFittings(CFurnitureTree &tree)
{
    std::vector<Pricing::TPlacedFitting> placed;
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(&tree);
    if (!info) return placed;
    const std::unordered_map<int32_t, TTopObject> top = TopObjects(tree);
    for (TMasterFurniture *m : TMasterFurniture::Masters()) {
        if (m->FTree != info) continue;
        // The object of the board it sits on; a fitting on no board, its own object's.
        const TInfoFurnitureNode *base = m->GetBaseNode();
        // A board whose key is not in the map gives end() just as no board does, so both cases
        // fall through to the fitting's own node key.
        auto at = base ? top.find(base->GetKey()) : top.end();
        if (at == top.end()) at = top.find(m->FNodeKey);
        if (at == top.end()) continue;
        const Catalogue::TDBRowFurniture *row = FindFurnitureRow(info, m->FName);
        placed.push_back({at->second.Place, at->second.Key, row ? row->Artikul : QString(), m->FName, row ? row->Cost : 0.0});
    }
    return placed;
}

}
