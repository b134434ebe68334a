// Edits of placed fittings behind the before-change event, with undo records by identity, and
// the masked image those records keep.
#include "catalogue/Rows.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"

#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>

using namespace InfoFurniture;

bool TMasterFurniture::FireBeforeChange(void *address, bool &flag) { return OnBeforeChange.Fire(this, address, flag); }

void TMasterFurniture::RecordChange(uint32_t kind, TMasterFurniture *master, uint32_t mask)
{
    if (!UndoRedo::IsKindEnabled(kind)) return;
    UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<TMasterFurniture>>(kind, master, mask));
}

void TMasterFurniture::ReplaceFurniture(Catalogue::TDBRowFurniture *row)
{
    if (!row) return;
    // The image of the name brings back the old fitting's object with its key and place.
    if (row->Name != FName) RecordChange(UndoName, this, MaskName);
    SetFurniture(row);
    Rebind(false);
}

void TMasterFurniture::SetOffsetX(const double &x)
{
    if (x == FOffsetX) return;
    bool flag = false;
    if (FireBeforeChange(&FOffsetX, flag)) return;
    RecordChange(UndoOffsetX, this, MaskOffsetX);
    FOffsetX = x;
    if (FOffsetX > 0) {
        D3DVECTOR low, size;
        if (GetFigureExtent(low, size)) FOffsetX = std::max<double>(std::min<double>(FOffsetX, size.x), low.x);
    } else if (FOffsetX < -1.0) {
        FOffsetX = -1.0;
    }
}

void TMasterFurniture::SetOffsetY(const double &y)
{
    if (y == FOffsetY) return;
    bool flag = false;
    if (FireBeforeChange(&FOffsetY, flag)) return;
    RecordChange(UndoOffsetY, this, MaskOffsetY);
    FOffsetY = y;
    if (FOffsetY > 0) {
        D3DVECTOR low, size;
        if ((FKind & 0x31) != 0x31 && GetFigureExtent(low, size))
            FOffsetY = std::max<double>(std::min<double>(FOffsetY, size.y), low.y);
    } else if (FOffsetY < -1.0) {
        FOffsetY = -1.0;
    }
}

void TMasterFurniture::SetRotation(double angle)
{
    constexpr double pi = 3.141592653589793;
    // Halves to the even integer (the default rounding mode).
    angle -= std::nearbyint(angle / (2 * pi)) * 2 * pi;
    if (angle == FRotation) return;
    bool flag = false;
    if (FireBeforeChange(&FRotation, flag)) return;
    RecordChange(UndoRotation, this, MaskRotation);
    FRotation = angle;
}

void TMasterFurniture::SetReverseX(const bool &value)
{
    if (value == FReverseX) return;
    bool flag = false;
    if (FireBeforeChange(&FReverseX, flag)) return;
    // A fraction turned in place is recorded with the flag, so that undo brings both back.
    const bool inPlace = IsFacial() && FOffsetX < 0;
    RecordChange(UndoReverseX, this, inPlace ? MaskReverseX | MaskOffsetX : MaskReverseX);
    FReverseX = value;
    if (!IsFacial()) return;
    if (inPlace) {
        FOffsetX = -(FOffsetX + 1.0);
    } else {
        D3DVECTOR low, size;
        if (GetFigureExtent(low, size)) SetOffsetX(std::fabs(size.x - FOffsetX));
    }
}

void TMasterFurniture::SetReverseY(const bool &value)
{
    bool flag = false;
    if (FireBeforeChange(&FReverseY, flag)) return;
    if (value == FReverseY) return;
    if ((FKind & 9) == 9) {
        RecordChange(UndoReverseY, this, MaskReverseY | MaskOffsetY);
        FOffsetY = -(FOffsetY + 1.0);
        FReverseY = value;
    } else if ((FKind & 0x11) == 0x11) {
        RecordChange(UndoReverseY, this, MaskReverseY);
        FReverseY = value;
    } else if (IsFacial()) {
        const bool inPlace = FOffsetY < 0;
        RecordChange(UndoReverseY, this, inPlace ? MaskReverseY | MaskOffsetY : MaskReverseY);
        if (inPlace) {
            FOffsetY = -(FOffsetY + 1.0);
        } else {
            D3DVECTOR low, size;
            if (GetFigureExtent(low, size)) SetOffsetY(std::fabs(size.y - FOffsetY));
        }
        FReverseY = value;
    }
}

void TMasterFurniture::SetPlacement(int32_t placement)
{
    bool flag = false;
    if (FireBeforeChange(&FName, flag)) return;
    FPlacement = placement;
    Update();
}

void TMasterFurniture::SetVisible(bool value)
{
    const bool was = FNode ? FNode->IsVisible() : FVisible;
    FVisible = value;
    if (!FNode) return;
    // A fastening fitting (a runner, a dowel) is shown with its panels as a facial one is: left
    // hidden, a drawer's runners never came back after a hide bracket (a click in a view).
    const bool shown = value && (IsFastening() ? PanelsShown() : UpdateVisibility());
    if (FNode->IsVisible() != shown) FNode->SetVisible(shown);
    if (shown && !was) Rebind(false);
}

// ---------------------------------------------------------------- the masked image

namespace FittingEdits {
int32_t NodePlace(const TInfoFurnitureTree *tree, const TInfoFurnitureNode *node)
{
    const auto &nodes = tree->GetNodes();
    const auto found = std::find(nodes.begin(), nodes.end(), node);
    return found == nodes.end() ? -1 : static_cast<int32_t>(found - nodes.begin());
}

// Moves a node to the given place of the tree's list, and its object before the object that
// follows it there.
void PutNodeAt(TInfoFurnitureTree *tree, TInfoFurnitureNode *node, int32_t place)
{
    if (NodePlace(tree, node) == place || !tree->PlaceNode(node, static_cast<std::size_t>(place))) return;
    const auto &nodes = tree->GetNodes();
    CFurnitureTree *scene = tree->SceneTree();
    CFurnitureNode *object = node->GetEngineNode();
    if (!scene || !object) return;
    const auto topLevel = [&](const CFurnitureNode *n) {
        for (CFurnitureNode *p = scene->GetFirst(); p; p = p->GetNext())
            if (p == n) return true;
        return false;
    };
    for (std::size_t i = static_cast<std::size_t>(place) + 1; i < nodes.size(); ++i)
        if (CFurnitureNode *next = nodes[i]->GetEngineNode(); next && topLevel(next)) {
            scene->MoveBefore(object, next);
            return;
        }
}
}
using FittingEdits::NodePlace;
using FittingEdits::PutNodeAt;

uint32_t TMasterFurniture::MemoryChange(TMemoryCursor *cursor, int mode, uint32_t mask)
{
    TReindexOnExit reindex{this};
    const bool reading = (mode & MEMORY_READ) != 0;
    uint32_t n = 0;
    const auto flagField = [&](bool &value) {
        uint8_t b = value ? 1 : 0;
        n += MemoryValue(cursor, b, mode);
        if (reading) value = b != 0;
    };
    if (mask & MaskOffsetX) n += MemoryValue(cursor, FOffsetX, mode);
    if (mask & MaskOffsetY) n += MemoryValue(cursor, FOffsetY, mode);
    if (mask & MaskRemoval) n += MemoryValue(cursor, FRemoval, mode);
    if (mask & MaskReverseX) flagField(FReverseX);
    if (mask & MaskReverseY) flagField(FReverseY);
    if (mask & MaskOtherSide) {
        flagField(FOtherSide);
        // Moving to the other side changes the face the fitting stands on: its place among the
        // panel's figures goes with the flag, so that undo puts it back on its face.
        if (mask != MaskAll) {
            TInfoFurnitureNode *panel = FFigures.empty() ? nullptr : FigureNode(FFigures[0]);
            int32_t figure = reading ? -1 : InfoJoints::FigureIndexInNode(panel, panel ? FFigures[0] : nullptr);
            n += MemoryValue(cursor, figure, mode);
            if (reading && panel && figure >= 0)
                if (TInfoFigure *face = InfoJoints::NodeFigureAt(panel, figure)) {
                    FFigures[0] = face;
                    Reindex();
                }
        }
    }
    if (mask & MaskRotation) n += MemoryValue(cursor, FRotation, mode);
    if (mask == MaskAll) {
        uint64_t id = ID();
        n += MemoryValue(cursor, id, mode);
        if (reading) SetID(id);
        // Figures by the full identity of their panel node and their index among its figures.
        struct TRef {
            uint64_t Node = 0;
            int32_t Index = -1;
        };
        std::vector<TRef> refs;
        if (!reading)
            for (TInfoFigure *f : FFigures) {
                TInfoFurnitureNode *node = FigureNode(f);
                NK_CHECK_TEXT(node, "FFigures[Ct]->InfoPlane->InfoObj->InfoNode");
                refs.push_back({node->ID(), InfoJoints::FigureIndexInNode(node, f)});
            }
        uint64_t tree = FTree ? FTree->ID() : ~uint64_t(0);
        n += MemoryValue(cursor, tree, mode);
        n += MemoryValue(cursor, FNodeKey, mode);
        n += MemoryValue(cursor, FKind, mode);
        n += MemoryString(cursor, FName, mode);
        flagField(FVisible);
        // The image lives in memory only: it also keeps the placement, which the undo creator's
        // bare master would otherwise lose (a facial fitting came back as one on a joint).
        n += MemoryValue(cursor, FPlacement, mode);

        int32_t holes = static_cast<int32_t>(FHoles.size());
        n += MemoryValue(cursor, holes, mode);
        if (reading) {
            NK_CHECK_TEXT(holes >= 0 && static_cast<std::size_t>(holes) <= cursor->Remaining(), "FHoles");
            FHoles.clear();
            for (int32_t i = 0; i < holes; ++i) FHoles.push_back(std::make_unique<THoleFurniture>());
        }
        for (auto &h : FHoles) n += h->Memory(cursor, mode, 0);
        int32_t count = static_cast<int32_t>(refs.size());
        n += MemoryValue(cursor, count, mode);
        if (reading) {
            NK_CHECK_TEXT(count >= 0 && static_cast<std::size_t>(count) <= cursor->Remaining(), "FFigures");
            refs.resize(static_cast<std::size_t>(count));
        }
        for (TRef &r : refs) {
            n += MemoryValue(cursor, r.Node, mode);
            n += MemoryValue(cursor, r.Index, mode);
        }
        if (reading) {
            FTree = TInfoFurnitureTree::FindById(tree);
            FNode = nullptr;
            FFigureRefs.clear();
            FFigures.clear();
            for (const TRef &r : refs) {
                TInfoFurnitureNode *node = TInfoFurnitureNode::FindById(r.Node);
                TInfoFigure *figure = node ? InfoJoints::NodeFigureAt(node, r.Index) : nullptr;
                NK_CHECK_TEXT(figure, "FFigures.back()");
                FFigures.push_back(figure);
            }
            // The image keeps no base panel: every binding takes the panel of its first figure.
            FBaseNode = FFigures.empty() ? nullptr : FigureNode(FFigures[0]);
            FBaseNodeKey = -1;
            Reindex();
        }
    }
    if (mask & MaskName) {
        QString name = FName;
        n += MemoryString(cursor, name, mode);
        // The object's key and its place among the tree's nodes go with the name: an object
        // brought back (a replacement or a deletion undone) takes both again.
        int32_t key = FNodeKey, place = FNode && FTree ? NodePlace(FTree, FNode) : -1;
        n += MemoryValue(cursor, key, mode);
        n += MemoryValue(cursor, place, mode);
        if (reading) FKeyWanted = key;
        if (reading) {
            if (mask == MaskAll && FNodeKey >= 0 && FTree) FNode = FTree->FindNode(FNodeKey);
            // A master without an object takes the catalogue's turn in SetFurniture: the turn
            // read with the image stays.
            const double rotation = FRotation;
            if (Catalogue::TDBRowFurniture *row = Fittings::FindFurnitureRow(FTree, name)) SetFurniture(row);
            if (mask & MaskRotation) FRotation = rotation;
            if (place >= 0 && FNode && FTree) PutNodeAt(FTree, FNode, place);
        }
    }
    if (reading) Rebind(false);
    return n;
}
