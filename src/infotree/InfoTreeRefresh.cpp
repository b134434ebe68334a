// Tree-wide refreshes: what depends on the placement of objects (joints, fittings, patterns,
// texture states, masters) follows after they moved, turned or changed.
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "infotree/PanelAnalysis.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

void TInfoFurnitureNode::ReapplyEngineMaterials()
{
    if (FIsGroup) {
        for (TInfoFurnitureNode *child : FChildren) child->ReapplyEngineMaterials();
        return;
    }
    CFurnitureBrush *data = FNode && FNode->IsChild() ? FNode->GetData() : nullptr;
    ISceneMesh *mesh = data ? data->m_pMesh : nullptr;
    if (!mesh) return;
    const int groups = std::min(mesh->MaterialCount(), static_cast<int>(GetMaterialCount()));
    for (int slot = 0; slot < groups; ++slot) {
        const TEXTURESTATE state = mesh->TextureState(slot);
        mesh->TextureState(slot) = state;
    }
}

void TInfoFurnitureNode::UpdateDependents()
{
    ReapplyEngineMaterials();
    if (FMaster) FMaster->Update();
    if (FTree) FTree->Notices.NodeChanged.Fire(this, TInfoTreeNotices::ChangedFigures | TInfoTreeNotices::ChangedPlace);
}

namespace {
// What measures the nodes is laid out again; false when nothing is.
bool NodesPlaced(TInfoFurnitureTree *tree) { return tree->Notices.NodesPlaced.Fire(tree); }
void Render(TInfoFurnitureTree *tree)
{
    if (ISceneEngine *engine = tree->GetD3DApp()) engine->RequestRender();
}
}

void TInfoFurnitureTree::UpdateJointsAndFittings(bool selectedOnly)
{
    // Only the nodes the tree itself marked: the scene's selection does not count here.
    for (TInfoFurnitureNode *node : std::vector(Nodes())) {
        if (selectedOnly && !node->FSelected) continue;
        if (Parts.Analysis) Parts.Analysis->AnalyseJoints(*node);
        Notices.NodeChanged.Fire(node, TInfoTreeNotices::ChangedPlace);
    }
    NodesPlaced(this);
}

void TInfoFurnitureTree::UpdateDependents(bool selectedOnly)
{
    for (TInfoFurnitureNode *node : std::vector(Nodes()))
        if (!selectedOnly || node->FSelected || node->IsSelected()) node->UpdateDependents();
    NodesPlaced(this);
}

// The nodes' own move hooks do nothing: only the views are drawn again.
void TInfoFurnitureTree::AfterMove(bool) { Render(this); }

bool TInfoFurnitureTree::UpdateAnchors(bool selectedOnly)
{
    if (Notices.NodeChanged.Count() != 0)
        for (TInfoFurnitureNode *node : std::vector(Nodes()))
            if (!selectedOnly || node->FSelected || node->IsSelected()) Notices.NodeChanged.Fire(node, TInfoTreeNotices::Dragging);
    return NodesPlaced(this);
}

bool TInfoFurnitureTree::AfterMoveEnd(bool)
{
    Render(this);
    return NodesPlaced(this);
}

void TInfoFurnitureNode::HideSharedEdges()
{
    std::vector<TInfoFurnitureNode *> leaves;
    CollectNodes(leaves, 0, true, false);
    for (TInfoFurnitureNode *leaf : leaves) InfoAnalysis::HideSharedEdges(leaf);
}

void TInfoFurnitureNode::ShowOutlineEdges()
{
    std::vector<TInfoFurnitureNode *> leaves;
    CollectNodes(leaves, 0, true, false);
    for (TInfoFurnitureNode *leaf : leaves) InfoAnalysis::ShowOutlineEdges(leaf);
}

namespace {
// The pass runs on each root in the 3D product regime; the root then takes the view's regime,
// not the one it had before. Without view regimes the roots' regimes are left alone.
void OverRootsInProductRegime(TInfoFurnitureTree *tree, void (TInfoFurnitureNode::*pass)())
{
    const IInfoRegimes *regimes = tree->Parts.Regimes;
    const std::optional<int32_t> viewRegime = regimes ? regimes->ViewRegime(*tree) : std::nullopt;
    for (TInfoFurnitureNode *node : std::vector(tree->GetNodes())) {
        if (node->GetParent()) continue;
        // A stored regime of none of the four (0 none .. 3 product) has nothing prepared: the
        // pass runs as it stands, and the value stays for the save.
        const bool switchable = viewRegime && static_cast<uint32_t>(node->GetRegime()) <= 3;
        if (switchable) node->SetRegime(3);
        (node->*pass)();
        if (switchable) node->SetRegime(*viewRegime);
    }
}
}

void TInfoFurnitureTree::HideSharedEdges() { OverRootsInProductRegime(this, &TInfoFurnitureNode::HideSharedEdges); }

void TInfoFurnitureTree::ShowOutlineEdges() { OverRootsInProductRegime(this, &TInfoFurnitureNode::ShowOutlineEdges); }
