// Inserting objects into the scene tree: the parts of an object as leaves, grouped under a
// pending node while placing, and objects read from 3DS models.
#include "editing/SceneEdit.h"

#include "editing/EditSteps.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "files3ds/C3DSLoader.h"
#include "framework/Paths.h"
#include "scene/FurnitureTree.h"

#include <QFile>

using namespace EditSteps;

namespace {
// Turns an object description into scene leaves and leaves them pending while the mouse is in
// place mode, or settled in the tree otherwise. A 3DS file is first loaded into an object, which
// then goes the same way as one passed in directly: both InsertObject forms hand it to
// InsertParts, which builds the leaves, groups them and returns the last mesh and the pending
// node. An earlier pending insert is cancelled before new leaves are made.
struct TInserted {
    _COMPLEXMESH *LastMesh = nullptr;
    CFurnitureNode *Pending = nullptr;
};

// Works on a copy, so fitting the parts to the item leaves the caller's object as it was.
TInserted InsertParts(CFurnitureTree *tree, const shkaf *object, const Furnit *item, uint32_t flags)
{
    TInserted result;
    tree->CancelPendingInsert();
    shkaf copy(*object);
    FitPartsToItem(&copy, item);
    if (tree->Controller()) tree->Controller()->Select(nullptr);
    // Group() takes no node list: the new leaves reach it through the selection. What was selected
    // before must be out of the way until the grouping is done, and is selected again at the end.
    std::vector<CFurnitureNode *> noted(tree->Selection().rbegin(), tree->Selection().rend());
    tree->DeselectAll();
    tree->DeselectOtherLayers();

    CMyD3DApp *app = TreeApp(tree);
    CFurnitureNode *lastLeaf = nullptr;
    int made = 0;
    // NumFurn() is the last index here, not a count: 0 still visits part 0, and 2 visits parts 0,
    // 1 and 2.
    for (int i = 0; i <= copy.NumFurn(); ++i) {
        const Obj &part = copy.parts[std::size_t(i)];
        if (part.vertices.empty() || part.faces.empty()) continue;
        auto *brush = new CFurnitureBrush(shkaf(copy, i));
        brush->m_uFlags = flags;
        if (tree->Engine()) {
            // The mesh gets bits 0 and 2 on top of the caller's flags, while the brush keeps the
            // flags as given. Without an engine no mesh is made and LastMesh stays null.
            brush->m_pMesh = tree->Engine()->AddComplexMesh(*brush->pData, flags | 5);
            result.LastMesh = AsComplexMesh(brush->m_pMesh);
        }
        CDataNode *leaf = tree->AddData(brush);
        CFurnitureAbout *about = leaf->GetAbout();
        if (tree->Engine() && brush->m_pMesh)
            tree->Engine()->SetMeshColour(brush->m_pMesh, about->m_vColour.x, about->m_vColour.y, about->m_vColour.z);
        about->m_bInsert[0] = (flags & 0x40000) != 0;
        about->m_bInsert[1] = (flags & 0x80000) != 0;
        about->m_bInsert[2] = (flags & 0x100000) != 0;
        tree->Pick().PendingElements.reset();
        SizeFr &sizes = about->Item().sizes;
        // Only a size of zero is filled in, from the bounds times 1000: an extent of 0.6 gives
        // 600.
        if (sizes.width == 0) sizes.width = 1000 * (about->m_vMax.x - about->m_vMin.x);
        if (sizes.height == 0) sizes.height = 1000 * (about->m_vMax.y - about->m_vMin.y);
        if (sizes.depth == 0) sizes.depth = 1000 * (about->m_vMax.z - about->m_vMin.z);
        about->m_Product.name = part.name;
        tree->Select(leaf);
        lastLeaf = leaf;
        ++made;
    }
    // A one-part object needs no group, so its leaf itself becomes the pending node. If that part
    // was empty, there is no leaf to set.
    if (copy.NumFurn() < 1) {
        if (lastLeaf) {
            tree->Deselect(lastLeaf);
            tree->SetPendingNode(lastLeaf);
            if (app && result.LastMesh) app->RebindComplexMesh(result.LastMesh, lastLeaf);
        }
    } else if (made > 0) {
        if (item) tree->SetPendingGroupName(item->Name());
        CFurnitureNode *group;
        {
            const CFurnitureTree::TInformationPaused paused(*tree);
            // Several parts may leave just one with geometry; that leaf then stands alone instead
            // of in a group of one.
            group = made > 1 ? tree->Group() : lastLeaf;
            if (made == 1) tree->Deselect(lastLeaf);
        }
        tree->SetPendingNode(group);
    }
    CFurnitureNode *pending = tree->PendingNode();
    if (pending && GetMouseMode() != MOUSE_MODE_PLACE)
        if (ISceneInformation *information = tree->Information()) information->NodeArrived(*tree, pending->GetKey());
    for (CFurnitureNode *node : noted) {
        tree->Select(node);
        if (tree->Controller()) tree->Controller()->AddToSelection(node->GetAbout());
    }
    result.Pending = pending;
    return result;
}
}

// A null object only cancels the pending insert. The result is the mesh of the last part that had
// geometry.
_COMPLEXMESH *InsertObject(CFurnitureTree *tree, const shkaf *object, uint32_t flags)
{
    if (!object) {
        tree->CancelPendingInsert();
        return nullptr;
    }
    const TInserted inserted = InsertParts(tree, object, nullptr, flags);
    if (GetMouseMode() != MOUSE_MODE_PLACE) tree->SetPendingNode(nullptr);
    return inserted.LastMesh;
}

// A null result does not mean failure: outside place mode, or without an item, the object is
// inserted and null is still returned.
CFurnitureNode *InsertObject(CFurnitureTree *tree, const shkaf *object, Furnit *item, uint32_t flags)
{
    if (!item) {
        InsertObject(tree, object, flags);
        return nullptr;
    }
    if (!object) {
        tree->CancelPendingInsert();
        return nullptr;
    }
    const TInserted inserted = InsertParts(tree, object, item, flags);
    CFurnitureNode *pending = inserted.Pending;
    if (pending) {
        CFurnitureAbout *about = pending->GetAbout();
        // The node's own name has to survive the assignment of the whole item.
        QString name = about->m_Product.name;
        about->Item() = *item;
        about->m_Product.name = name;
        PushDownAttributes(pending);
        // A reference into the caller's item, so sizes filled in below are seen by the caller too.
        // With 600, 0 and 400 only the height is measured.
        SizeFr &sizes = item->sizes;
        if (sizes.width == 0 || sizes.height == 0 || sizes.depth == 0) {
            tree->UpdateNodeBounds(pending);
            if (sizes.width == 0) sizes.width = 1000 * (about->m_vMax.x - about->m_vMin.x);
            if (sizes.height == 0) sizes.height = 1000 * (about->m_vMax.y - about->m_vMin.y);
            if (sizes.depth == 0) sizes.depth = 1000 * (about->m_vMax.z - about->m_vMin.z);
        }
        about->Item().sizes = sizes;
        tree->AddUndoNodeCreated(1, pending, CFurnitureTree::WholeNode);
    }
    if (GetMouseMode() != MOUSE_MODE_PLACE) tree->SetPendingNode(nullptr);
    // The node can be null here, when no part had geometry; handlers have to expect that.
    tree->OnInsertNode.Fire(tree, pending);
    return GetMouseMode() == MOUSE_MODE_PLACE ? pending : nullptr;
}

// True means the file was loaded, not that a leaf was made. Even when it returns false, the
// controller's selection and the pending insert are already gone.
bool InsertFrom3DS(CFurnitureTree *tree, Furnit *item, uint32_t flags)
{
    if (tree->Controller()) tree->Controller()->Select(nullptr);
    tree->CancelPendingInsert();
    if (!item) return false;
    // The path is a QString: no fixed buffer limits its length.
    QString path = item->modelFile;
    // Old projects name their models relative to the program folder, mostly without a leading
    // separator.
    if (!QFile::exists(path))
        path = Paths::ProgramFolder().isEmpty() ? Paths::NativeRelative(path) : Paths::Join(path);
    C3DSLoader loader;
    if (tree->SceneHost()) loader.ShowMessage = [tree](const QString &text) { tree->TellUser(text); };
    if (loader.Load(path) != 1) return false;
    InsertObject(tree, loader.Result(), item, flags);
    return true;
}
