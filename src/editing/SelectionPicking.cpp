// Selecting and picking objects of the scene tree by their engine meshes.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "editing/SceneQueries.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "scene/FurnitureTree.h"

using namespace EditSteps;

// Finds the leaf that owns the mesh, then selects or deselects its top-level object. Returns that
// object's position among the top-level nodes, or -1. An index does not prove selection: the
// object may just have been deselected, or kept out by Shift bit 0x04.
int32_t SelectByMesh(CFurnitureTree *tree, _COMPLEXMESH *mesh, const std::vector<int32_t> *elements, bool toggle,
                     bool *added)
{
    if (!TreeApp(tree)) return -1;
    CFurnitureNode *leaf = FindNodeByMesh(*tree, mesh);
    CFurnitureNode *object = tree->GetTopLevelNode(leaf);
    ISelectionController *controller = tree->Controller();
    TPickState &pick = tree->Pick();
    if (object) {
        // This exit comes before the event, so listeners hear nothing of an object that is not
        // standalone.
        if (!tree->IsNodeStandalone(object)) return -1;
        if (tree->IsSelected(object)) {
            if (toggle && !(pick.Shift & 0x01)) {
                tree->Deselect(object);
                if (controller) controller->RemoveFromSelection(object->GetAbout());
            }
        } else if (!(pick.Shift & 0x04)) {
            if (added) *added = true;
            // The pick state keeps the leaf that was hit, while the selection takes the whole
            // object. It is filled before Select is called.
            pick.About = leaf->GetAbout();
            pick.Content = leaf->GetData();
            if (elements) pick.PendingElements = *elements;
            tree->Select(object);
            if (controller && !Uncontrolled(mesh)) controller->AddToSelection(object->GetAbout());
        }
    }
    // Fired with null too, when the mesh belongs to no object.
    tree->OnSelectNode.Fire(tree, object);
    if (!object) return -1;
    int index = 0;
    // Counts along the top-level chain, so that PickObject can turn the number back into a node
    // with GetNodeAt.
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext(), ++index)
        if (n == object) return index;
    return -1;
}

// Makes the hit object the selection. A newly added object replaces what was selected; one that
// was selected already leaves the others as they are; a miss clears everything.
void PickObject(CFurnitureTree *tree, _COMPLEXMESH *mesh, const std::vector<int32_t> *elements)
{
    if (!TreeApp(tree)) return;
    bool added = false;
    // The lock spans the event that SelectByMesh fires itself; the listeners get the final state
    // from the Fire at the end. The catch block unlocks before rethrowing, so an exception cannot
    // leave the event locked.
    tree->OnSelectNode.Lock();
    int32_t i;
    try {
        // Toggling is requested only while the tree's selection is empty, so a pick does not
        // deselect the object it hits.
        i = SelectByMesh(tree, mesh, elements, tree->Selection().empty(), &added);
    } catch (...) {
        tree->OnSelectNode.Unlock();
        throw;
    }
    tree->OnSelectNode.Unlock();
    CFurnitureNode *object = i >= 0 ? tree->GetNodeAt(i) : nullptr;
    ISelectionController *controller = tree->Controller();
    // Read before the clearing below. It is also true for an object that SelectByMesh has just
    // added, which is how that object gets selected again.
    const bool wasSelected = object && tree->IsSelected(object);
    if (i == -1 || added) {
        if (controller) controller->Select(nullptr);
        tree->DeselectAll();
        tree->DeselectOtherLayers();
    }
    if (i != -1 && wasSelected) {
        // SelectByMesh stores the elements only for an object it adds, so one that was selected
        // before gets its new elements here.
        if (elements) tree->Pick().PendingElements = *elements;
        tree->SelectAt(i);
    }
    if (i != -1 && !Uncontrolled(mesh) && controller) controller->AddToSelection(object->GetAbout());
    tree->OnSelectNode.Fire(tree, object);
}

void PickNode(CFurnitureTree *tree, CFurnitureNode *node) { PickObject(tree, FirstLeafMesh(node), nullptr); }

void SelectNodeObject(CFurnitureTree *tree, CFurnitureNode *node)
{
    NK_CHECK_TEXT(node != nullptr, "pNode");
    // Toggling is on: a second call for the same node deselects its object unless Shift bit 0x01
    // is set.
    SelectByMesh(tree, FirstLeafMesh(node), nullptr, true);
}
