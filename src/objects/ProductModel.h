#pragma once
// A product's stored model in a scene: reading the model stream into a scene tree, and putting a
// product into a room (description, variant, pivot, placement) as one node-created record of
// the caller's undo group.
#include "framework/Serialization/MemoryCursor.h"
#include "geometry/D3DMath.h"

#include <QByteArray>
#include <functional>
#include <vector>

class CFurnitureTree;
class CFurnitureNode;
class TInfoFurnitureNode;

namespace Objects {

class TDBRowObjectProduct;
class TAnchorsInfo;

constexpr uint16_t kModelMagic = 0xAAAA;
constexpr uint16_t kModelVersion = 5;
// The format version of the description records that WriteModelStream writes (the project
// file's current one); products stored before the column existed hold version 5.
constexpr int32_t kModelFormatVersion = 6;

// Reads a model stream into the tree: the layered form (magic, version 0..5: objects, lamps,
// information tree) or a legacy single leaf. The nodes it added (top level, first read
// first). A stream failing part-way leaves nothing of it in the tree and raises "Ошибка чтения
// модели"; the information trees are resumed on every exit.
std::vector<CFurnitureNode *> ReadModel(CFurnitureTree *tree, InfoFurniture::TMemoryCursor &cursor, uint16_t formatVersion);

// The version-5 stream of the tree's top-level nodes (the whole tree), lamps and information.
QByteArray WriteModelStream(CFurnitureTree *tree);

// What the room around an insertion offers.
struct TInsertContext {
    float WallHeight = 2.8f; // metres; the top of objects hung under the ceiling
    // The document's anchorings (none: nothing is anchored): an anchored object is not the
    // product's own, and the objects anchored to it are brought to the view's regime with it.
    const TAnchorsInfo *Anchors = nullptr;
    // Applies the product's variant key to the new object (none: the key is only recorded).
    std::function<void(CFurnitureNode *, const TDBRowObjectProduct &)> ApplyVariant;
    // Widens the object's world box by the fittings it carries and leaves them not shown
    // (none: the object's own box).
    std::function<void(TInfoFurnitureNode *, D3DVECTOR &lo, D3DVECTOR &hi)> MeasureFittings;
};

// The up-axis code of an object whose local matrix is `local`: which of its own axes (+x 2,
// -x 3, +y 4, -y 5, +z 0, -z 1) points along the world's Z axis within cos 0.99; `kept` when none.
uint8_t UpAxisCode(const D3DMATRIX &local, uint8_t kept);

// Puts the product into the tree: the index of its object among the top-level nodes, -1 when
// the row has no record or no model, or the model added no object. mode 0 places it in the
// room, 1 centres its box on the origin on the floor.
int InsertToScene(const TDBRowObjectProduct &row, CFurnitureTree *tree, int mode, const TInsertContext &context = {});

// The node at a top-level index (none when out of range).
CFurnitureNode *TopLevelNode(CFurnitureTree *tree, int index);

}
