// The shape master's own node: made from the generated mesh, and rebuilt in place with its
// material materials kept.
#include "cupboard/Shapes/Masters.h"

#include "cupboard/Shapes/Shapes.h"
#include "editing/SceneEdit.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "scene/Shkaf.h"

#include <memory>

namespace {
TInfoMaterials *ShapeSlots(TInfoFurnitureNode *node)
{
    if (!node || node->IsGroup() || node->GetObjectCount() == 0) return nullptr;
    return &node->GetObject(0)->Materials;
}
}

void TMasterShape::CreateNode()
{
    if (!FShape || !FTree || !FTree->SceneTree()) return;
    // The node that carries this master owns it: a second node would own it twice.
    if (FNode && FNode->GetMaster() == this) return;
    shkaf object;
    BuildMesh(object);
    CFurnitureTree *scene = FTree->SceneTree();
    TInfoFurnitureNode *node = nullptr;
    {
        // New nodes are decor for this insertion, also when it fails.
        const TForcedNodeType decor(FTree, TInfoFurnitureNode::TypeDecor);
        InsertObject(scene, &object, 0);
        // A new leaf goes first in the scene's list; while it waits to be placed nobody has
        // analysed it yet.
        CFurnitureNode *leaf = scene->GetNodeAt(0);
        node = leaf ? FTree->FindNode(leaf->GetKey()) : nullptr;
        if (ISceneInformation *information = scene->Information(); leaf && !node && information) {
            information->NodeArrived(*scene, leaf->GetKey());
            node = FTree->FindNode(leaf->GetKey());
        }
    }
    if (!node) return;
    FNode = node;
    node->SetMaster(std::unique_ptr<TMaster>(this));
    ++ShapeNumber();
    node->SetName(GetDisplayName() + QString::number(ShapeNumber()));
}

void TMasterShape::Rebuild()
{
    if (!FShape) return;
    FShape->Generate();
    SaveDefaults();
    CFurnitureNode *leaf = FNode ? FNode->GetEngineNode() : nullptr;
    CFurnitureBrush *data = leaf && leaf->IsChild() ? leaf->GetData() : nullptr;
    if (!data || !data->pData) {
        // No object to put the mesh into: the shape itself has changed all the same.
        if (FOnChange) FOnChange();
        return;
    }
    shkaf object;
    BuildMesh(object);
    TInfoMaterials *materials = ShapeSlots(FNode);
    const uint32_t count = materials ? materials->Count() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (i < FMaterials.size()) materials->Get(i)->GetMaterialData(FMaterials[i]);
        else {
            TInfoMaterial::TDataMaterial record;
            materials->Get(i)->GetMaterialData(record);
            FMaterials.push_back(record);
        }
    }
    if (data->pData->parts.empty()) data->pData->parts.resize(1);
    data->pData->parts[0] = object.parts[0];
    FNode->FUpdateGeometry = FNode->FUpdateAnalysis = FNode->FUpdateMaterials = true;
    FNode->Update();
    materials = ShapeSlots(FNode);
    const uint32_t after = materials ? materials->Count() : 0;
    for (uint32_t i = 0; i < after && i < FMaterials.size(); ++i) materials->Get(i)->SetMaterialData(FMaterials[i]);
    if (FOnChange) FOnChange();
}
