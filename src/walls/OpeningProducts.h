#pragma once
// Openings made from products of the objects catalogue (windows, doors and plain openings in
// folders of their own catalogue types), the list of doors and windows for the room
// explication, and telling an opening's model from furniture in the scene.
#include "walls/WallList.h"

#include <functional>
#include <memory>
#include <vector>

class CFurnitureTree;
class CFurnitureNode;

// The opening kind a catalogue type gives: 1 plain opening (kind 0), 2 window (1), 3 door (2);
// -1 for every other type (not an opening product).
int OpeningKindOfCatalogueType(int catalogueType);

// What the catalogue tells of a product: millimetres; a height above the floor below 0: none.
struct TOpeningProduct {
    QString Name;
    int CatalogueType = 0;
    double Width = 0, Height = 0, HeightAboveFloor = -1;
};

// A new opening of the kind, not yet on a wall, whose model is the product's node (in tree)
// scaled to width along the wall and height up, keeping its depth, with the leaves' material
// names (the list's catalogue gives their looks) and the product name. Null when the sizes are not above 1 cm or the model does not
// suit the kind (the wall list's services show why).
std::unique_ptr<CHole2D> MakeProductOpening(CWallList &list, const CFurnitureTree &tree, CFurnitureNode *node,
                                            const QString &productName, int kind, float width, float height, float sill);

// Materials the render-material catalogue knows get its diffuse colour: catalogue windows and
// doors, whose stored models keep material names only, look the same when read again.
void ApplyCatalogueColours(shkaf &model, const TMaterialCatalogue &materials);

// One line of the doors and windows of the explication: texts of whole millimetres.
struct HoleInfo {
    QString Kind, Height, Thickness, Width, Product;
    int Count = 1;
    bool SameAs(const HoleInfo &other) const;
};
// Windows and doors (plain openings left out) that have a model in the scene, equal lines
// counted together, in the order they first appear.
std::vector<HoleInfo> CollectHoleInfo(const CWallList &list, const std::function<bool(uint32_t nodeKey)> &nodeExists);

// Whether the node, taken up to its top-level object, is the model of one of the openings.
bool IsOpeningModel(const CWallList &list, const CFurnitureTree &tree, CFurnitureNode *node);
