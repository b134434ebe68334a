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

void TCupboardBuilder::PlaceBoards(TCupboard *c)
{
    c->FDependences.Clear();
    for (TDependPanel *p : RuledParts(c)) p->BuildDependences();
    c->FDependences.Evaluate();
    // The pass before the boards: a drawer takes its runner's length and clearances from the
    // catalogue, which its boards are laid out by (a drawer made before any board exists could
    // not take them when its runner was chosen).
    for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->Recalculate();
    // Once grouped, the parts stay under the cabinet's node: a section moves its group under the
    // parent it is given.
    for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->Update3D(c->GetNode());
}

void TCupboardBuilder::Update3D(TCupboard *c)
{
    PlaceBoards(c);
    // The pass after the boards: the fittings on the new joints (a drawer's runners went with its
    // old boards), also those of a drawer added since.
    for (int i = 0; i < TCupboard::dCountStaticPanel; ++i) c->FPanels[i]->UpdateFittings();
}

TCupboard *TCupboardBuilder::Build(const std::function<void(TCupboard *)> &setters)
{
    std::unique_ptr<TCupboard, TCupboard::TFreeAll> made(new TCupboard(FTree));
    TCupboard *c = made.get();
    if (setters) setters(c);
    PlaceBoards(c);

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
