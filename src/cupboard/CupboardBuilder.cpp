#include "cupboard/CupboardBuilder.h"

#include "cupboard/TCupboard.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"

#include <memory>

namespace {
// Parts with rules: the fourteen carcass and interior slots, then the borders.
std::vector<TDependPanel *> RuledParts(TCupboard *c)
{
    std::vector<TDependPanel *> parts;
    for (int i = 0; i < TCupboard::SlotCount; ++i)
        if (c->FPanels[i]) parts.push_back(c->FPanels[i]);
    return parts;
}
}

void TCupboardBuilder::Update3D(TCupboard *c)
{
    c->FDependences.Clear();
    for (TDependPanel *p : RuledParts(c)) p->BuildDependences();
    c->FDependences.Evaluate();
    // Once grouped, the parts stay under the cabinet's node: a section moves its group under the
    // parent it is given.
    for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->Update3D(c->GetNode());
}

TCupboard *TCupboardBuilder::Build(const std::function<void(TCupboard *)> &setters)
{
    auto made = std::make_unique<TCupboard>(FTree);
    TCupboard *c = made.get();
    if (setters) setters(c);
    Update3D(c);

    // The boards under one group node: the cabinet's node.
    CFurnitureTree *scene = FTree->SceneTree();
    scene->DeselectAll();
    std::vector<TInfoFurnitureNode *> boards;
    for (TDependPanel *p : TDependPanel::Parts())
        if (p->FCupboard == c && p->FNode && !p->FNode->GetParent()) boards.push_back(p->FNode);
    for (TInfoFurnitureNode *n : boards)
        if (n->GetEngineNode()) scene->Select(n->GetEngineNode());
    if (CRootNode *group = scene->Group()) {
        c->FGroupID = group->GetKey();
        c->FNode = FTree->FindNode(c->FGroupID);
    }
    c->BindNodes();
    for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->UpdateFittings();
    return made.release();
}
