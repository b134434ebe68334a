#pragma once
// The masters an information node stores with itself (kinds 2 and 8): the shape master, whose
// node is a parametric primitive of the shapes generator, and the variable-length item master.
// `CreateMaster` is the factory the node's reader calls; `InstallMasters` hands it to the
// information tree and releases the masters of groups the scene ungroups, for as long as the
// link it returns.
#include "framework/Events/TDPEvent.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTreeNotices.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class shkaf;
class CFurnitureTree;
namespace Shapes { class TShape; }

namespace Masters {
// Kind 2 a shape master, kind 8 a variable-length master (flag 0), any other kind none.
TMaster *CreateMaster(TInfoFurnitureTree *tree, TInfoFurnitureNode *node, int32_t kind);
// The same as the information trees make them (a tree's `Parts.Masters`).
const IInfoMasters &InfoTreeMasters();
// Ungrouping releases the selected nodes' masters for as long as the link returned.
[[nodiscard]] Events::TLink InstallMasters(CFurnitureTree *tree);
// One part from the shape: its vertices, triangles and one material group "Default" per shape
// group. A triangle naming a vertex outside the list is dropped (and logged).
void BuildShapeMesh(const Shapes::TShape &shape, const QString &name, shkaf &out);
// The file of the shapes' defaults: Settings.ini beside the program, unless a test sets another.
QString &ShapeSettingsPath();
}

// What the node's own mesh says of its size: scale times the extent of its scene box.
D3DVECTOR ScaledNodeExtent(TInfoFurnitureNode *node);

class TMasterKitchenCupboard;
class TMasterVarLength;
// Which variable-length items are bound to which kitchen cabinet; only a destroyed item's
// master changes it (nothing in the program binds one yet).
std::multimap<TMasterKitchenCupboard *, TMasterVarLength *> &KitchenBindings();

class TMasterVarLength : public TMaster {
public:
    static constexpr uint32_t BlockVersion = 0;
    TMasterVarLength(TInfoFurnitureTree *tree, TInfoFurnitureNode *node, int8_t flag) : FTree(tree), FNode(node), FFlag(flag) {}
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Kind() const override { return KindVarLength; }
    D3DVECTOR GetSize() const override { return ScaledNodeExtent(FNode); }
    // Every binding of this item goes.
    void BeforeDestroy() override;
    int8_t Flag() const { return FFlag; }

private:
    TInfoFurnitureTree *FTree;
    TInfoFurnitureNode *FNode;
    int8_t FFlag;
};

class TMasterShape : public TMaster {
public:
    static constexpr uint32_t BlockVersion = 1;
    TMasterShape(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    ~TMasterShape() override;
    TMasterShape(const TMasterShape &) = delete;
    TMasterShape &operator=(const TMasterShape &) = delete;

    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
    int32_t Kind() const override { return KindShape; }
    bool IsShape() const override { return FShape != nullptr; }
    // "Width", "Height", "Depth" take the size; nothing is generated yet.
    void SetSize(const D3DVECTOR &size) override;
    void GetBounds(D3DVECTOR &min, D3DVECTOR &max) const override;
    D3DVECTOR GetSize() const override { return ScaledNodeExtent(FNode); }

    // A new shape of the type (0..4; another type: none), with the stored defaults and a node
    // of its own when `create` is set. False without the generator.
    bool SetType(int32_t type, bool create);
    // The shape's type, -1 without a shape.
    int32_t Type() const;
    QString GetDisplayName() const;
    // The node's mesh: one part named after the shape (BuildShapeMesh).
    void BuildMesh(shkaf &out) const;
    // The defaults of the shape's type from the settings file ("Shapes", 3.0 when missing),
    // then the mesh is generated; and back.
    void LoadDefaults();
    void SaveDefaults();
    // With bit 0 of the options: the names and their values, as in the block; read values are
    // applied and the shape generated again.
    uint32_t MemoryParameters(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

    // A scene object of its own, a decor node carrying this master, named after the shape and
    // the number of shape nodes made so far ("Цилиндр3"). A master without a shape, or already
    // carried by a node, makes none.
    void CreateNode();
    // The mesh generated again from the parameters (written to the defaults) and put into the
    // node's object; every material slot keeps what it had.
    void Rebuild();

    Shapes::TShape *Shape() const { return FShape.get(); }
    TInfoFurnitureNode *Node() const { return FNode; }
    uint64_t Id() const { return FId; }
    std::function<void()> FOnChange;
    // Every live shape master, in the order they were made.
    static const std::vector<TMasterShape *> &AllShapes();
    // How many shape nodes this process has named.
    static int32_t &ShapeNumber();

private:
    uint32_t MemoryNames(InfoFurniture::TMemoryCursor *cursor, int mode);
    TInfoFurnitureTree *FTree;
    TInfoFurnitureNode *FNode;
    uint64_t FId;
    std::unique_ptr<Shapes::TShape> FShape;
    // What a block of a type without a shape held, written back as it came.
    int32_t FKeptType = -1;
    QString FKeptNames;
    std::vector<float> FKeptValues;
    // The states of the node's material slots, remembered over rebuilds.
    std::vector<TInfoMaterial::TDataMaterial> FMaterials;
};
