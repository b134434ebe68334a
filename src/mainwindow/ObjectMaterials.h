#pragma once
// The materials of the selected objects as the material page shows them: the leaves of the
// selection, the distinct material names of all of them or of one, one material group of one
// leaf, and the changes of material and texture placement on those leaves' engine meshes.
// Leaves are kept by key and looked up in the tree at every use, so a leaf the scene has
// removed since the list was made is never reached.
#include "engine/MyD3DApp.h"
#include "scene/TextureState.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CFurnitureNode;
class CFurnitureTree;

namespace ObjectMaterials {

// What the list and the actions refer to: every leaf, the current leaf, or one material group
// (segment) of the current leaf.
enum class TScope { WholeObject, Element, Segment };

// The list text of a material name: "Не определён" for "-1"; a name opening with a line feed
// holds fields separated by line feeds, of which field 1 is shown, "-1" as "Нет материала"
// and "-2", "-3" as "Нет кромки", each followed by field 3 in brackets.
QString ItemText(const QString &name);
// Removes every repeated text; answers the index of `selected`'s text (-1 when absent).
int RemoveDuplicateItems(QStringList &items, const QString &selected);

class TMaterialElements {
public:
    TMaterialElements(CFurnitureTree *tree, CMyD3DApp *app) : FTree(tree), FApp(app) {}

    // The leaves of the selected objects, leaves of service objects (a name opening with a line
    // feed) left out.
    void Collect();
    void Clear() { FKeys.clear(); }
    // Drops the leaf of that key (the scene is deleting it); true when it was listed.
    bool Forget(int32_t key);
    // Drops the leaves the tree no longer holds; true when one was dropped.
    bool DropRemoved();
    int Count() const { return int(FKeys.size()); }
    // Null when out of range or no longer in the tree.
    CFurnitureNode *At(int i) const;
    // The index of the leaf whose engine mesh this is; -1 for none.
    int IndexOfMesh(const ISceneMesh *mesh) const;

    // The mesh groups (with triangles) of one leaf: its segments, in group order.
    std::vector<int> MeshGroups(int i) const;
    // Their names (repeats kept).
    QStringList GroupNames(int i) const;
    // Every distinct group name, leaf by leaf.
    QStringList DistinctNames() const;
    QStringList DistinctNames(int i) const;

    int CurrentElement = -1;
    int CurrentSegment = -1;

    // The placement (degrees, millimetres, percent) of the first group the scope names with
    // `item` (the segment: the current one); all zero when none.
    TEXTURESTATE Placement(TScope scope, const QString &item) const;
    // Whole object: every group named `item`; element: the first such of the current leaf;
    // segment: the current segment. Renders nothing.
    void SetPlacement(TScope scope, const QString &item, const TEXTURESTATE &placement);
    // The material element under the new name on the groups named `item` (the segment: the
    // current one), which then take the placement. False when the scope reaches nothing.
    bool ChangeMaterial(TScope scope, const QString &item, const ElemMat &element,
                        const TEXTURESTATE &placement);
    // The corners of the current segment's vertices in the leaf's own space and the leaf's
    // world matrix; false without a current segment. CurrentSegment counts the leaf's segments.
    bool SegmentBox(D3DVECTOR &min, D3DVECTOR &max, D3DMATRIX &world) const;

private:
    struct TGroup {
        CFurnitureNode *Leaf;
        int Group;
    };
    // The group takes the element's colours, texture and name, keeping its triangles.
    void Refill(MeshMaterialData &group, const ElemMat &element) const;
    // The groups the scope reaches with that name, or only the first of them.
    std::vector<TGroup> Groups(TScope scope, const QString &item, bool firstOnly) const;
    CFurnitureTree *FTree;
    CMyD3DApp *FApp;
    std::vector<int32_t> FKeys;
};

}
