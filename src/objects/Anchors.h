#pragma once
// Anchorings of placed objects: a product seated in a slot of a base object (an anchor row of
// the catalogue) keeps its place on the base; when the base moves, turns or is scaled, its
// anchored objects follow. The anchorings of an object are stored in its information node's
// sub-block "TAnchorsInfo", so the project file and the undo images of the object keep them.
#include "framework/Events/TDPEvent.h"
#include "framework/Serialization/MemoryCursor.h"
#include "framework/UndoRedo/Identified.h"
#include "geometry/D3DMath.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CFurnitureTree;
class CFurnitureNode;
class CMyD3DApp;
class TInfoFurnitureNode;

namespace Objects {

class TDBRowAnchor;
class TDBRowObjectProduct;
class TDBTableAnchors;
struct TInsertContext;

class TAnchorsInfo {
public:
    // One anchoring. Undo records find it again by its identifier.
    struct TFurnitAnchored : UndoRedo::TIdentified<TFurnitAnchored> {
        TAnchorsInfo *Owner = nullptr;
        int32_t AnchoredKey = 0, BaseKey = 0;
        D3DMATRIX BaseBound = IdentityMatrix(), AnchoredBound = IdentityMatrix(), AnchoredLocal = IdentityMatrix();
        bool IsReplace = false, IsInvisible = false, IsCanLeashes = false;
        D3DVECTOR Offset{};
        uint64_t ReadId = 0;  // an identifier a read brought back, taken after the whole block

        // Its stored record (version 4; versions 0 to 4 read). `nodeKey` is the key of the node
        // whose block holds it: the anchored object from version 3, the base before.
        uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options, int32_t nodeKey);
        // What an undo record of a re-seating keeps (mask bit 1): both bindings, the own
        // matrix and two flags; reading puts the anchored object back at its binding.
        uint32_t MemoryChange(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask);
        static uint32_t Memory(TFurnitAnchored *a, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t mask)
        {
            return a->MemoryChange(cursor, mode, mask);
        }
    };
    // An object an anchored object hid; only older documents hold them.
    struct THidden {
        int32_t HiddenKey = 0, HiderKey = 0;
    };

    explicit TAnchorsInfo(CFurnitureTree *tree);
    ~TAnchorsInfo();
    TAnchorsInfo(const TAnchorsInfo &) = delete;
    TAnchorsInfo &operator=(const TAnchorsInfo &) = delete;

    // Joins the document: the sub-block "TAnchorsInfo" of the information nodes is served by
    // this set, the anchorings of a deleted object go with it, and the objects anchored to one
    // that scene editing moved follow it. Left by the destructor.
    void Connect();
    void Disconnect();

    // The base of the object (its key), or 0 when it is anchored to nothing.
    int32_t GetAnchorOf(int32_t key) const;
    // The first object anchored to the base (its key), or 0.
    int32_t GetAnchoredTo(int32_t baseKey) const;
    // The base the object is anchored to, else the object itself.
    int32_t GetBaseOrSelf(int32_t key) const;
    // The objects the object hid are shown again and their records go.
    void ShowHidden(int32_t hiderKey);
    // The objects anchored to the base, each followed by its own anchored ones when recursive.
    std::vector<int32_t> CollectAnchored(int32_t baseKey, bool recursive) const;
    // Records that the object sits on the base as both stand now (replacing an anchoring the
    // object had).
    TFurnitAnchored &Anchor(CFurnitureNode *base, CFurnitureNode *anchored, const TDBRowAnchor &row);
    void RemoveAnchorings(int32_t key);
    // After the node moved, turned or was scaled: its anchored objects that are not selected
    // themselves keep their place on it (matrix changes of undo kind 2), and theirs follow. An
    // anchored object dragged without its base goes back to its seat unless `inner`.
    void FollowAnchor(CFurnitureNode *moved, bool inner = false);
    // Puts the product into the base's slot: inserted (InsertToScene), seated with the bottom
    // centre of its box on the slot's origin and offset, and anchored. The new node, or none
    // when the product could not be placed.
    CFurnitureNode *InsertByAnchor(const TDBRowObjectProduct &product, CFurnitureNode *base, const TDBRowAnchor &row,
                                   const TInsertContext &context);
    // Whether the object may be moved on its own by snapping and binds: an anchored object only
    // when its anchoring allows leashes, and not while the views turn objects (mouse mode 2).
    bool CanMove(int32_t key) const;
    // For a write of the selection only (flags bit 2): whether the unselected object goes along
    // because it is anchored to a selected base; it is then marked anchored.
    bool IsRelatedToSelection(CFurnitureNode *node, uint32_t flags) const;
    // After the selection was scaled or mirrored: the anchorings of its objects, as anchored
    // objects or as bases, are bound where both now stand (undo kind 2 of the open group).
    void RebindSelected();
    // The anchor rows re-slotting looks in (also given by arming).
    void SetAnchorRows(TDBTableAnchors *rows) { FRowsForReslot = rows; }
    // The placement that seats the node's bottom centre (plus the row's offset) on the slot.
    static D3DMATRIX SeatMatrix(CFurnitureNode *node, const TDBRowAnchor &row, const D3DMATRIX &slot);
    // Deletes the objects anchored to the base (other than `seated`) that overlap it.
    void FreeSlot(CFurnitureNode *seated, CFurnitureNode *base);
    // Records the anchoring's state for undo when the open group accepts the kind.
    bool AddUndoAnchoringChange(uint32_t kind, TFurnitAnchored &anchoring, uint32_t mask);

    std::vector<const TFurnitAnchored *> Anchorings() const;
    TFurnitAnchored *FindAnchoring(int32_t anchoredKey);
    const std::vector<THidden> &Hidden() const { return FHidden; }
    CFurnitureTree *Tree() const { return FTree; }

    // The sub-block of one information node (key `nodeKey`): counted, written or read.
    uint32_t MemoryNodeBlock(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options, int32_t nodeKey);

    // -- insertion by anchor with the mouse
    // The slot of `row` on `base` under the view point (x, y): its world frame and box.
    struct TSlotHit {
        CFurnitureNode *Base = nullptr;
        TDBRowAnchor *Row = nullptr;
        D3DMATRIX Frame = IdentityMatrix();
        D3DVECTOR BoxMin{}, BoxMax{};
    };
    // Arms the insertion of the product (a sink, a hob): the next press on a free slot of a
    // base that takes it inserts it there.
    void Arm(TDBRowObjectProduct *product, TDBTableAnchors *rows);
    void Disarm();
    bool Armed() const { return FProduct != nullptr; }
    TDBRowObjectProduct *ArmedProduct() const { return FProduct; }
    // The first slot for the armed product under the point, nearest mesh first; none when the
    // view shows none there.
    TSlotHit FindSlot(CMyD3DApp *app, int x, int y) const;
    // Mouse move: remembers the slot under the cursor for the outline. True when one is.
    bool HoverAnchorSlot(CMyD3DApp *app, int x, int y);
    // Mouse press: inserts the armed product into the slot under the cursor as the undo step
    // "Вставка по привязке" and disarms. False (nothing done) when no slot is there.
    bool PickAnchorSlot(CMyD3DApp *app, int x, int y, const TInsertContext &context);
    // The slot outline under the cursor (none: nothing hovered), or the slot a dragged
    // anchored object is over.
    const TSlotHit *Hovered() const { return FHover.Base ? &FHover : FReslotIndex >= 0 ? &FReslot : nullptr; }

    // -- re-slotting: an anchored object dragged without its base stays in its seat; released
    // over another slot of its base (same pair of articles) it moves there in one undo step
    // "Изменение привязки".
    // The cursor of the view the drag runs in (each move).
    void TrackMouse(CMyD3DApp *app, int x, int y);
    // Mouse release: true when the dragged object was moved to another slot.
    bool ReleaseAnchorSlot(CMyD3DApp *app, int x, int y);
    // Whether the row's slot on the base lies on the ray; the hit takes it when it does.
    static bool SlotOnRay(const D3DVECTOR &origin, const D3DVECTOR &direction, CFurnitureNode *base, TDBRowAnchor *row,
                          TSlotHit &hit);
    // The slots of the anchoring's base for its object's article under the point; the last hit.
    TSlotHit FindReslot(CMyD3DApp *app, const TFurnitAnchored &a, int x, int y) const;

private:
    TFurnitAnchored *ResolveNew();
    CFurnitureTree *FTree;
    std::vector<std::unique_ptr<TFurnitAnchored>> FAnchored;
    std::vector<THidden> FHidden;
    bool FConnected = false;
    TDBRowObjectProduct *FProduct = nullptr;
    TDBTableAnchors *FRows = nullptr;
    TSlotHit FHover;
    CMyD3DApp *FMouseApp = nullptr;
    int FMouseX = 0, FMouseY = 0;
    int FReslotIndex = -1;
    TDBTableAnchors *FRowsForReslot = nullptr;
    TSlotHit FReslot;
    // The subscriptions to the tree's events and notices.
    std::vector<Events::TLink> FSceneLinks;
};

// Whether the line through `origin` along `direction` crosses the box lo..hi placed by `frame`.
bool RayCrossesBox(const D3DVECTOR &origin, const D3DVECTOR &direction, const D3DVECTOR &lo, const D3DVECTOR &hi,
                   const D3DMATRIX &frame);

}
