/*
 * Builds and owns the wrappers through which scripts reach scene nodes. BuildScriptScene returns
 * the wrapper already made for a node's key or picks a class for a new one by asking the hooks;
 * Make stores it together with the matrices and vectors its constructor requests. Handles are list
 * places offset by FFirstHandle, which FreeScriptObjects moves past all the handles given out.
 */
#include "pricing/ScriptObjects.h"

#include "editing/LightShkaf.h"
#include "infotree/InfoNode.h"
#include "scene/HierarchyTree.h"

namespace Script {

// Runs inside Make, whose place is already reserved: a first geometry wrapper gets handle 1, its
// matrices 2 and 3, its vectors 4 and 5.
TNode::TNode(TScriptObjects &objects, CFurnitureNode *node)
    : FNode(node), FMatrix1(objects.Make<TMatrix>()), FMatrix2(objects.Make<TMatrix>())
{
}

TLight::TLight(TScriptObjects &objects, CFurnitureNode *node, LightShkaf *lamp)
    : TNode(objects, node), FLamp(lamp), FVector(objects.Make<TVector>())
{
}

void TLight::SetMatrix(const TMatrix *m)
{
    if (!m || !FLamp) return;
    // Elements 12 to 14 are the translation of a row-vector matrix; rotation and scale are ignored
    // for a lamp.
    FLamp->SetPosition(m->M[12], m->M[13], m->M[14], true);
    FLamp->SyncWithNodes(true);
}

TGeometry::TGeometry(TScriptObjects &objects, CFurnitureNode *node)
    : TNode(objects, node), FVector1(objects.Make<TVector>()), FVector2(objects.Make<TVector>())
{
}

void TGeometry::SetMatrix(const TMatrix *m)
{
    TInfoFurnitureNode *info = FNode ? FNode->GetInfoNode() : nullptr;
    if (!m || !info) return;
    D3DMATRIX world;
    for (int i = 0; i < 16; ++i) (&world._11)[i] = m->M[i];
    info->SetMatrix(world);
}

// The node must not be null here, unlike in SetMatrix; BuildScriptScene turns null away first.
TGeometryData::TGeometryData(TScriptObjects &objects, CFurnitureNode *node)
    : TGeometry(objects, node), FInfoNode(node->GetInfoNode())
{
}

// Gives an index, not a reference, because nested Make calls may reallocate the list before Fill.
std::size_t TScriptObjects::Reserve()
{
    FObjects.emplace_back();
    return FObjects.size() - 1;
}

void TScriptObjects::Fill(std::size_t place, std::unique_ptr<TScriptObject> object)
{
    object->FHandle = FFirstHandle + static_cast<int32_t>(place);
    FObjects[place] = std::move(object);
}

TScriptObject *TScriptObjects::Find(int32_t handle) const
{
    if (handle < FFirstHandle) return nullptr;
    const auto place = static_cast<std::size_t>(handle - FFirstHandle);
    return place < FObjects.size() ? FObjects[place].get() : nullptr;
}

void TScriptObjects::FreeScriptObjects()
{
    // Cleared first, as these are bare pointers to objects destroyed below.
    FNodes.clear();
    // Must precede the clearing, which loses the size: after five objects from handle 1 the next
    // is 6, and Find rejects 1 to 5.
    FFirstHandle += static_cast<int32_t>(FObjects.size());
    // In list order; the list owns every object, so none is destroyed twice.
    for (auto &object : FObjects) object.reset();
    FObjects.clear();
}

LightShkaf *TScriptObjects::LampOf(int32_t key) const
{
    if (key == 0) return nullptr;
    if (!FHooks.Lamps) return nullptr;
    for (LightShkaf *lamp : FHooks.Lamps())
        if ((lamp->BodyKey != 0 && lamp->BodyKey == key) || (lamp->TargetKey != 0 && lamp->TargetKey == key)) return lamp;
    return nullptr;
}

bool TScriptObjects::IsInteriorNode(CFurnitureNode *node) const
{
    if (!FHooks.IsInteriorLeaf) return false;
    if (node->GetHead() == node) return FHooks.IsInteriorLeaf(node);
    for (CFurnitureIterator it(node->GetHead()); !it.Done(); it.Next())
        if (FHooks.IsInteriorLeaf(it.GetNode())) return true;
    return false;
}

bool TScriptObjects::IsFittingNode(CFurnitureNode *node) const
{
    const TInfoFurnitureNode *info = node->GetInfoNode();
    return info && FHooks.IsFittingKey && FHooks.IsFittingKey(info->GetKey());
}

// The order of tests decides: a lamp's node is a light even if it would also pass as interior.
// Known wrappers' nodes are dereferenced for their keys, so those nodes must live until
// FreeScriptObjects.
TNode *TScriptObjects::BuildScriptScene(CFurnitureNode *node)
{
    if (!node) return nullptr;
    // Nodes are matched by key: another node object with the same key gets the same wrapper.
    for (TNode *known : FNodes)
        if (known->FNode->GetKey() == node->GetKey()) return known;
    TNode *made;
    if (LightShkaf *lamp = LampOf(node->GetKey())) made = Make<TLight>(*this, node, lamp);
    else if (IsInteriorNode(node)) made = Make<TInterior>(*this, node);
    else if (IsFittingNode(node)) made = Make<TFurniture>(*this, node);
    else if (node->GetHead() == node) made = Make<TGeometryData>(*this, node);
    else made = Make<TGeometry>(*this, node);
    FNodes.push_back(made);
    return made;
}

}
