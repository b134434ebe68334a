#pragma once
// Anchorings of placed objects: a product seated in a slot of a base object (an anchor row of
// the catalogue) keeps its place on the base; when the base moves, turns or is scaled, its
// anchored objects follow.
#include "geometry/D3DMath.h"

#include <cstdint>
#include <vector>

class CFurnitureTree;
class CFurnitureNode;

namespace Objects {

class TDBRowAnchor;
class TDBRowObjectProduct;
struct TInsertContext;

class TAnchorsInfo {
public:
    struct TFurnitAnchored {
        int32_t AnchoredKey = 0, BaseKey = 0;
        D3DMATRIX BaseBound = IdentityMatrix(), AnchoredBound = IdentityMatrix();
        bool IsReplace = false, IsInvisible = false, IsCanLeashes = false;
        D3DVECTOR Offset{};
    };

    explicit TAnchorsInfo(CFurnitureTree *tree) : FTree(tree) {}

    // The base of the object (its key), or 0 when it is anchored to nothing.
    int32_t GetAnchorOf(int32_t key) const;
    // The objects anchored to the base, each followed by its own anchored ones when recursive.
    std::vector<int32_t> CollectAnchored(int32_t baseKey, bool recursive) const;
    // Records that the object sits on the base as both stand now.
    TFurnitAnchored &Anchor(CFurnitureNode *base, CFurnitureNode *anchored, const TDBRowAnchor &row);
    void RemoveAnchorings(int32_t key);
    // Moves the objects anchored to the node (and theirs) by the node's change since their
    // binding, through the tree's matrix setter (undo kind 2), and binds them again.
    void FollowAnchor(CFurnitureNode *moved);
    // Puts the product into the base's slot: inserted (InsertToScene), seated with the bottom
    // centre of its box on the slot's origin and offset, and anchored. The new node, or none
    // when the product could not be placed.
    CFurnitureNode *InsertByAnchor(const TDBRowObjectProduct &product, CFurnitureNode *base, const TDBRowAnchor &row,
                                   const TInsertContext &context);
    const std::vector<TFurnitAnchored> &Anchorings() const { return FAnchored; }

private:
    CFurnitureTree *FTree;
    std::vector<TFurnitAnchored> FAnchored;
};

}
