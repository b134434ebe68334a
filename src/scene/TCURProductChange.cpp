/*
 * Exchanges a product's colour and price with the stored pair, so each swap prepares the opposite
 * one.
 */
#include "scene/TCURProductChange.h"

#include "scene/HierarchyTree.h"

#include <utility>

TCURProductChange::TCURProductChange(uint32_t kind, CFurnitureNode *node) : FNodeID(node->ID()), FKind(kind)
{
    FColour = node->GetAbout()->m_Product.colour;
    FPrice = node->GetAbout()->m_Product.price;
    FObjects.push_back(node);
}

void TCURProductChange::Swap()
{
    CFurnitureNode *node = CFurnitureNode::FindNodeById(FNodeID);
    // Thrown before either value is touched, so the record keeps its pair.
    if (!node) throw UndoRedo::TUndoRecordFailure(this);
    PRODUCTDESCRIPTION &d = node->GetAbout()->m_Product;
    std::swap(d.colour, FColour);
    std::swap(d.price, FPrice);
}
