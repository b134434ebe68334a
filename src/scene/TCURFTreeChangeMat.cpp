/*
 * Swaps the two names of one material table entry with the stored pair, so the same step serves
 * undo and redo. The leaf is kept by ID and looked up at each swap, and Entry checks the node and
 * index both times.
 */
#include "scene/TCURFTreeChangeMat.h"

#include "scene/EngineLink.h"
#include "scene/HierarchyTree.h"

namespace {
MaterialStruct &Entry(CFurnitureNode *node, int32_t index)
{
    NK_CHECK_TEXT(node != nullptr, "pNode");
    NK_CHECK_TEXT(node->IsChild(), "pNode->IsChild()");
    NK_CHECK_TEXT(node->GetData() != nullptr, "pNode->GetData()");
    auto &table = node->GetData()->pData->materials;
    NK_CHECK_TEXT(index >= 0 && static_cast<std::size_t>(index) < table.size(), "FMatIndex < Count");
    return table[static_cast<std::size_t>(index)];
}
}

TCURFTreeChangeMat::TCURFTreeChangeMat(uint32_t kind, CFurnitureNode *node, int32_t materialIndex)
    : FMatIndex(materialIndex), FNodeID(node ? node->ID() : 0), FKind(kind)
{
    const MaterialStruct &entry = Entry(node, materialIndex);
    FMatName = entry.name;
    FMatName2 = entry.textureName;
    FObjects.push_back(node);
}

void TCURFTreeChangeMat::Swap()
{
    CFurnitureNode *node = CFurnitureNode::FindNodeById(FNodeID);
    MaterialStruct &entry = Entry(node, FMatIndex);
    QString name = entry.name, name2 = entry.textureName;
    entry.name = FMatName;
    entry.textureName = FMatName2;
    // Has to run before the moves below: FMatName still holds the name just put into the entry,
    // and after them the replaced one.
    if (ISceneMesh *mesh = node->GetData()->m_pMesh) mesh->SetMaterialTexture(FMatIndex, FMatName);
    FMatName = std::move(name);
    FMatName2 = std::move(name2);
}
