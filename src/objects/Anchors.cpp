#include "objects/Anchors.h"

#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "engine/SceneDrawing.h"
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTree.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ProductModel.h"
#include "objects/PushAside.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <utility>

using namespace InfoFurniture;

namespace Objects {

namespace {
D3DMATRIX Multiply(const D3DMATRIX &a, const D3DMATRIX &b)
{
    D3DMATRIX q;
    MultiplyMatrix(q, a, b);
    return q;
}

D3DVECTOR RowOffset(const TDBRowAnchor &row)
{
    // Offsets below a millimetre are noise of the editor.
    if (std::abs(row.Offset[0]) > 0.001 || std::abs(row.Offset[1]) > 0.001 || std::abs(row.Offset[2]) > 0.001)
        return D3DVECTOR{float(row.Offset[0]), float(row.Offset[1]), float(row.Offset[2])};
    return D3DVECTOR{};
}

QString ArticleOf(CFurnitureNode *node) { return node && node->HasAbout() ? node->GetAbout()->m_Product.article : QString(); }

// A matrix change of the follower that the open group records only when it wants kind 2.
void PlaceNode(CFurnitureTree *tree, CFurnitureNode *node, const D3DMATRIX &world)
{
    tree->SetNodeMatrix(node, world);
    tree->ApplyMatrix(node, nullptr);
}

// An anchored object dragged without its base is put back in its seat at every step.
bool HeldInSeat(CFurnitureTree *tree, const TAnchorsInfo::TFurnitAnchored &a)
{
    CFurnitureNode *base = tree->FindNodeByKey(a.BaseKey);
    return base && !tree->IsSelected(tree->GetTopLevelNode(base));
}

// The node sub-block "TAnchorsInfo", served by the document's anchorings.
// The sub-block "TAnchorsInfo" of every document's nodes: a node's anchorings are those of the
// document whose scene tree holds it. Registered while a document's anchorings are connected.
class TBlockMemoryAnchors : public TInfoNodeSubBlock {
public:
    TBlockMemoryAnchors() : TInfoNodeSubBlock(QStringLiteral("TAnchorsInfo")) {}
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        TAnchorsInfo *owner = Node ? OwnerOf(Node->GetTree()) : nullptr;
        return owner ? owner->MemoryNodeBlock(cursor, mode, options, Node->GetKey()) : 0;
    }
    void Join(TAnchorsInfo *owner)
    {
        if (Owners.empty()) TInfoFurnitureNode::RegisterSubBlock(this);
        Owners.push_back(owner);
    }
    void Leave(TAnchorsInfo *owner)
    {
        std::erase(Owners, owner);
        if (Owners.empty()) TInfoFurnitureNode::UnregisterSubBlock(this);
    }
    static TBlockMemoryAnchors &Get()
    {
        static TBlockMemoryAnchors block;
        return block;
    }

private:
    TAnchorsInfo *OwnerOf(const TInfoFurnitureTree *tree) const
    {
        const CFurnitureTree *scene = tree ? tree->SceneTree() : nullptr;
        for (TAnchorsInfo *owner : Owners)
            if (owner->Tree() == scene) return owner;
        return nullptr;
    }
    std::vector<TAnchorsInfo *> Owners;
};

// The smallest stored records: the block header of the name, the key and (anchorings) the
// three matrices of version 0.
constexpr std::size_t kMinAnchoredRecord = 19 + 29 + 4 + 3 * 64;
constexpr std::size_t kMinHiddenRecord = 19 + 31 + 4;
}

// ---------------------------------------------------------------- storage

uint32_t TAnchorsInfo::TFurnitAnchored::Memory(TMemoryCursor *cursor, int mode, uint32_t options, int32_t nodeKey)
{
    return MemoryBlock(cursor, mode, options, "TAnchorsInfo::TFurnitAnchored", 4, [&](TInfoMemory &m) {
        const uint32_t v = m.Version();
        int32_t key = BaseKey;
        m.Field(key);
        m.Raw(&BaseBound, sizeof BaseBound);
        m.Raw(&AnchoredBound, sizeof AnchoredBound);
        m.Raw(&AnchoredLocal, sizeof AnchoredLocal);
        if (v >= 1) {
            uint8_t replace = IsReplace, invisible = IsInvisible;
            m.Field(replace);
            m.Field(invisible);
            IsReplace = replace != 0;
            IsInvisible = invisible != 0;
        }
        uint8_t leashes = IsCanLeashes;
        if (v >= 4) m.Field(leashes);
        if (v >= 2) {
            uint64_t id = ID();
            // Taken once the whole block is read: the record it names may still be alive.
            if (m.Identity(id) && m.Reading()) ReadId = id;
        }
        if (!m.Reading()) return;
        IsCanLeashes = v >= 4 && leashes != 0;
        CFurnitureTree *tree = Owner ? Owner->Tree() : nullptr;
        const int32_t other = tree ? int32_t(tree->TranslateKey(uint32_t(key))) : key;
        // From version 3 the block belongs to the anchored object, before to the base.
        if (v >= 3) {
            AnchoredKey = nodeKey;
            BaseKey = other;
        } else {
            BaseKey = nodeKey;
            AnchoredKey = other;
        }
    });
}

uint32_t TAnchorsInfo::TFurnitAnchored::MemoryChange(TMemoryCursor *cursor, int mode, uint32_t mask)
{
    if (!(mask & 1)) return 0;
    uint32_t n = MemoryField(cursor, &BaseBound, sizeof BaseBound, mode, 0, 0, 0);
    n += MemoryField(cursor, &AnchoredBound, sizeof AnchoredBound, mode, 0, 0, 0);
    n += MemoryField(cursor, &AnchoredLocal, sizeof AnchoredLocal, mode, 0, 0, 0);
    uint8_t replace = IsReplace, invisible = IsInvisible;
    n += MemoryValue(cursor, replace, mode);
    n += MemoryValue(cursor, invisible, mode);
    if (mode == MEMORY_READ) {
        IsReplace = replace != 0;
        IsInvisible = invisible != 0;
        CFurnitureTree *tree = Owner ? Owner->Tree() : nullptr;
        if (CFurnitureNode *anchored = tree ? tree->FindNodeByKey(AnchoredKey) : nullptr) PlaceNode(tree, anchored, AnchoredBound);
    }
    return n;
}

uint32_t TAnchorsInfo::MemoryNodeBlock(TMemoryCursor *cursor, int mode, uint32_t options, int32_t nodeKey)
{
    const bool reading = mode == MEMORY_READ;
    std::vector<THidden *> hidden;
    std::vector<TFurnitAnchored *> mine;
    if (!reading) {
        for (THidden &h : FHidden)
            if (h.HiderKey == nodeKey) hidden.push_back(&h);
        for (auto &a : FAnchored)
            if (a->AnchoredKey == nodeKey) mine.push_back(a.get());
        if (hidden.empty() && mine.empty()) return 0;
    }
    std::vector<THidden> readHidden;
    std::vector<std::unique_ptr<TFurnitAnchored>> readAnchored;
    const uint32_t n = MemoryBlock(cursor, mode, options, "TAnchorsInfo::TBlockMemoryAnhors", 0, [&](TInfoMemory &m) {
        int32_t count = int32_t(hidden.size());
        m.Field(count);
        if (m.Reading() && (count < 0 || std::size_t(count) > m.Cursor()->Remaining() / kMinHiddenRecord))
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число скрытых объектов привязки.")));
        for (int32_t i = 0; i < count; ++i) {
            THidden h = m.Reading() ? THidden{} : *hidden[std::size_t(i)];
            m.Add(MemoryBlock(m.Cursor(), m.Mode(), m.Options(), "TAnchorsInfo::TFurnitInvisibled", 0, [&](TInfoMemory &r) {
                r.Field(h.HiddenKey);
            }));
            if (m.Reading()) {
                h.HiderKey = nodeKey;
                h.HiddenKey = int32_t(FTree->TranslateKey(uint32_t(h.HiddenKey)));
                readHidden.push_back(h);
            }
        }
        count = int32_t(mine.size());
        m.Field(count);
        if (m.Reading() && (count < 0 || std::size_t(count) > m.Cursor()->Remaining() / kMinAnchoredRecord))
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число привязок.")));
        for (int32_t i = 0; i < count; ++i) {
            if (m.Reading()) {
                auto a = std::make_unique<TFurnitAnchored>();
                a->Owner = this;
                m.Add(a->Memory(m.Cursor(), m.Mode(), m.Options(), nodeKey));
                readAnchored.push_back(std::move(a));
            } else {
                m.Add(mine[std::size_t(i)]->Memory(m.Cursor(), m.Mode(), m.Options(), nodeKey));
            }
        }
    });
    // Nothing of a damaged block reaches the lists: the records join only after the whole read.
    if (reading) {
        FHidden.insert(FHidden.end(), readHidden.begin(), readHidden.end());
        for (auto &a : readAnchored) {
            // An object read again (redo, a reopened project) replaces what it had.
            const int32_t anchored = a->AnchoredKey;
            const uint64_t id = std::exchange(a->ReadId, 0);
            FAnchored.erase(std::remove_if(FAnchored.begin(), FAnchored.end(),
                                           [&](const auto &x) { return x->AnchoredKey == anchored || (id && x->ID() == id); }),
                            FAnchored.end());
            if (id && !TFurnitAnchored::FindById(id)) a->SetID(id);
            FAnchored.push_back(std::move(a));
        }
    }
    return n;
}

// ---------------------------------------------------------------- life

TAnchorsInfo::TAnchorsInfo(CFurnitureTree *tree) : FTree(tree) {}

TAnchorsInfo::~TAnchorsInfo() { Disconnect(); }

void TAnchorsInfo::Connect()
{
    if (FConnected) return;
    FConnected = true;
    TBlockMemoryAnchors::Get().Join(this);
    // The anchorings of an object go with it; the object's own block brings them back when an
    // undo or redo recreates it. A base that goes leaves its anchorings asleep until it comes
    // back (keys are never reused).
    FSceneLinks.push_back(FTree->OnNodeDeleted.Subscribe([this](CFurnitureTree *, CFurnitureNode *node) {
        const int32_t key = node->GetKey();
        FAnchored.erase(std::remove_if(FAnchored.begin(), FAnchored.end(),
                                       [key](const auto &a) { return a->AnchoredKey == key; }),
                        FAnchored.end());
        // What an anchored object of an older document hid comes back with it gone.
        ShowHidden(key);
        if (FHover.Base == node) FHover = {};
    }));
    // A write of the selection takes the objects anchored to a selected base along.
    FSceneLinks.push_back(FTree->Notices().HeldBySelection.SubscribeStopping(
        [this](CFurnitureTree &, CFurnitureNode &node) { return IsRelatedToSelection(&node, 2); }));
    // Snap guides and binds leave out what may not move by itself; a scaled or mirrored
    // selection rebinds its anchorings.
    TSceneNotices &notices = FTree->Notices();
    FSceneLinks.push_back(notices.MayMoveAlone.SubscribeStopping(
        [this](CFurnitureTree &, CFurnitureNode &node) { return !CanMove(node.GetKey()); }));
    FSceneLinks.push_back(notices.SelectionScaled.Subscribe([this](CFurnitureTree &) { RebindSelected(); }));
    // A drag of nothing but anchored objects held in their seats moves nothing: its group
    // records no move from the first step on.
    FSceneLinks.push_back(FTree->OnBeginMotion.Subscribe([this](CFurnitureTree *tree) {
        if (!UndoRedo::IsKindEnabled(2) || tree->Selection().empty()) return;
        for (CFurnitureNode *node : tree->Selection()) {
            const TFurnitAnchored *a = FindAnchoring(tree->GetTopLevelNode(node)->GetKey());
            if (!a || !HeldInSeat(tree, *a)) return;
        }
        UndoRedo::DisableKind(2);
    }));
    // Scene editing tells of every object a move, turn or scale step moved.
    FSceneLinks.push_back(FTree->OnNodeMoved.Subscribe([this](CFurnitureTree *, CFurnitureNode *node) { FollowAnchor(node); }));
}

void TAnchorsInfo::Disconnect()
{
    if (!FConnected) return;
    FConnected = false;
    TBlockMemoryAnchors::Get().Leave(this);
    FSceneLinks.clear();
}

// ---------------------------------------------------------------- queries

int32_t TAnchorsInfo::GetAnchorOf(int32_t key) const
{
    for (const auto &a : FAnchored)
        if (a->AnchoredKey == key) return a->BaseKey;
    return 0;
}

int32_t TAnchorsInfo::GetAnchoredTo(int32_t baseKey) const
{
    for (const auto &a : FAnchored)
        if (a->BaseKey == baseKey) return a->AnchoredKey;
    return 0;
}

int32_t TAnchorsInfo::GetBaseOrSelf(int32_t key) const
{
    const int32_t base = GetAnchorOf(key);
    return base ? base : key;
}

void TAnchorsInfo::ShowHidden(int32_t hiderKey)
{
    for (auto it = FHidden.begin(); it != FHidden.end();) {
        if (it->HiderKey != hiderKey) {
            ++it;
            continue;
        }
        if (CFurnitureNode *hidden = FTree->FindNodeByKey(it->HiddenKey))
            if (TInfoFurnitureNode *info = hidden->GetInfoNode()) info->SetVisible(true);
        it = FHidden.erase(it);
    }
}

std::vector<int32_t> TAnchorsInfo::CollectAnchored(int32_t baseKey, bool recursive) const
{
    std::vector<int32_t> out;
    for (const auto &a : FAnchored) {
        if (a->BaseKey != baseKey) continue;
        out.push_back(a->AnchoredKey);
        if (recursive)
            for (const auto &b : FAnchored)
                if (b->BaseKey == a->AnchoredKey) out.push_back(b->AnchoredKey);
    }
    return out;
}

std::vector<const TAnchorsInfo::TFurnitAnchored *> TAnchorsInfo::Anchorings() const
{
    std::vector<const TFurnitAnchored *> out;
    for (const auto &a : FAnchored) out.push_back(a.get());
    return out;
}

TAnchorsInfo::TFurnitAnchored *TAnchorsInfo::FindAnchoring(int32_t anchoredKey)
{
    for (auto &a : FAnchored)
        if (a->AnchoredKey == anchoredKey) return a.get();
    return nullptr;
}

bool TAnchorsInfo::CanMove(int32_t key) const
{
    for (const auto &a : FAnchored)
        if (a->AnchoredKey == key) return a->IsCanLeashes && GetMouseMode() != 2;
    return true;
}

bool TAnchorsInfo::IsRelatedToSelection(CFurnitureNode *node, uint32_t flags) const
{
    // (Finding the object's top walks the scene: a write of the selection asks of every node.)
    if (!(flags & 2) || !node || FAnchored.empty()) return false;
    CFurnitureNode *top = FTree->GetTopLevelNode(node);
    if (!top) return false;
    for (const auto &a : FAnchored) {
        if (a->AnchoredKey != top->GetKey()) continue;
        CFurnitureNode *base = FTree->FindNodeByKey(a->BaseKey);
        if (!base || !FTree->IsSelected(FTree->GetTopLevelNode(base))) continue;
        if (TInfoFurnitureNode *info = top->GetInfoNode()) info->Settings.Flags |= TInfoFurnitureNode::RoleAnchored;
        return true;
    }
    return false;
}

void TAnchorsInfo::RebindSelected()
{
    // Both ends are bound again wherever either end was in the selection: a base scaled or
    // mirrored with (or without) its objects must not carry the change twice at its next move.
    // The open undo group of the scaling keeps the old bindings.
    const auto selected = [this](CFurnitureNode *n) { return n && FTree->IsSelected(FTree->GetTopLevelNode(n)); };
    for (auto &a : FAnchored) {
        CFurnitureNode *anchored = FTree->FindNodeByKey(a->AnchoredKey);
        CFurnitureNode *base = FTree->FindNodeByKey(a->BaseKey);
        if (!anchored || !base || (!selected(anchored) && !selected(base))) continue;
        AddUndoAnchoringChange(2, *a, 1);
        a->AnchoredBound = anchored->GetAbout()->m_mWorld;
        a->AnchoredLocal = anchored->GetAbout()->m_mLocal;
        a->BaseBound = base->GetAbout()->m_mWorld;
    }
}

// ---------------------------------------------------------------- anchoring and following

TAnchorsInfo::TFurnitAnchored &TAnchorsInfo::Anchor(CFurnitureNode *base, CFurnitureNode *anchored, const TDBRowAnchor &row)
{
    const int32_t key = anchored->GetKey();
    FAnchored.erase(std::remove_if(FAnchored.begin(), FAnchored.end(), [key](const auto &a) { return a->AnchoredKey == key; }),
                    FAnchored.end());
    auto a = std::make_unique<TFurnitAnchored>();
    a->Owner = this;
    a->AnchoredKey = key;
    a->BaseKey = base->GetKey();
    a->BaseBound = base->GetAbout()->m_mWorld;
    a->AnchoredBound = anchored->GetAbout()->m_mWorld;
    a->AnchoredLocal = anchored->GetAbout()->m_mLocal;
    a->IsReplace = row.IsReplace;
    a->IsInvisible = row.IsInvisible;
    a->IsCanLeashes = row.IsCanLeashes;
    a->Offset = RowOffset(row);
    if (TInfoFurnitureNode *info = anchored->GetInfoNode()) info->Settings.Flags |= TInfoFurnitureNode::RoleAnchored;
    FAnchored.push_back(std::move(a));
    return *FAnchored.back();
}

void TAnchorsInfo::RemoveAnchorings(int32_t key)
{
    FAnchored.erase(std::remove_if(FAnchored.begin(), FAnchored.end(),
                                   [key](const auto &a) { return a->AnchoredKey == key || a->BaseKey == key; }),
                    FAnchored.end());
}

void TAnchorsInfo::FollowAnchor(CFurnitureNode *moved, bool inner)
{
    if (!moved) return;
    const int32_t key = moved->GetKey();
    std::vector<CFurnitureNode *> next;
    // Over the anchorings present at entry.
    std::vector<TFurnitAnchored *> present;
    for (auto &a : FAnchored) present.push_back(a.get());
    for (TFurnitAnchored *a : present) {
        if (a->BaseKey == key) {
            CFurnitureNode *anchored = FTree->FindNodeByKey(a->AnchoredKey);
            if (!anchored) continue;
            D3DMATRIX inverse;
            if (InvertMatrix(inverse, a->BaseBound) < 0) continue;
            const D3DMATRIX baseNow = moved->GetAbout()->m_mWorld;
            // The anchored object keeps its place in the base's frame; a selected one moves
            // with the selection and is only bound again.
            if (!FTree->IsSelected(FTree->GetTopLevelNode(anchored)))
                PlaceNode(FTree, anchored, Multiply(Multiply(a->AnchoredBound, inverse), baseNow));
            a->BaseBound = baseNow;
            a->AnchoredBound = anchored->GetAbout()->m_mWorld;
            next.push_back(anchored);
        } else if (a->AnchoredKey == key && !inner) {
            // Dragged without its base: it stays in its seat, and the rest of the drag records
            // no move.
            if (!HeldInSeat(FTree, *a)) continue;
            if (UndoRedo::IsKindEnabled(2)) UndoRedo::DisableKind(2);
            PlaceNode(FTree, moved, a->AnchoredBound);
            // Over another slot of its base the release will move it there.
            FReslotIndex = -1;
            FReslot = {};
            if (const TSlotHit hit = FindReslot(FMouseApp, *a, FMouseX, FMouseY); hit.Base) {
                FReslot = hit;
                FReslotIndex = int(std::find_if(FAnchored.begin(), FAnchored.end(), [a](const auto &x) { return x.get() == a; }) -
                                   FAnchored.begin());
            }
        }
    }
    for (CFurnitureNode *n : next) FollowAnchor(n, true);
}

CFurnitureNode *TAnchorsInfo::InsertByAnchor(const TDBRowObjectProduct &product, CFurnitureNode *base, const TDBRowAnchor &row,
                                             const TInsertContext &context)
{
    const int index = InsertToScene(product, FTree, 0, context);
    if (index < 0) return nullptr;
    CFurnitureNode *node = TopLevelNode(FTree, index);
    CFurnitureAbout *about = node->GetAbout();
    FTree->UpdateNodeBounds(node);
    about->m_vPivot = D3DVECTOR{};
    PlaceNode(FTree, node, SeatMatrix(node, row, Multiply(row.SlotFrame(), base->GetAbout()->m_mWorld)));
    // A slot that replaces takes the objects seated there before away.
    if (row.IsReplace) FreeSlot(node, base);
    Anchor(base, node, row);
    return node;
}

D3DMATRIX TAnchorsInfo::SeatMatrix(CFurnitureNode *node, const TDBRowAnchor &row, const D3DMATRIX &slot)
{
    const CFurnitureAbout *about = node->GetAbout();
    const D3DVECTOR bottom{(about->m_vMin.x + about->m_vMax.x) / 2, about->m_vMin.y, (about->m_vMin.z + about->m_vMax.z) / 2};
    const D3DVECTOR offset = RowOffset(row);
    // Model -> bottom centre at the origin -> offset -> slot in the room.
    return Multiply(TranslationMatrix(D3DVECTOR{-bottom.x + offset.x, -bottom.y + offset.y, -bottom.z + offset.z}), slot);
}

void TAnchorsInfo::FreeSlot(CFurnitureNode *seated, CFurnitureNode *base)
{
    const int32_t baseKey = base->GetKey();
    for (bool again = true; again;) {
        again = false;
        for (auto &a : FAnchored) {
            if (a->BaseKey != baseKey || a->AnchoredKey == seated->GetKey()) continue;
            CFurnitureNode *other = FTree->FindNodeByKey(a->AnchoredKey);
            if (!other || !NodesOverlap(other, seated, nullptr)) continue;
            // Deleting it takes its anchoring out of the list: the walk starts again.
            FTree->DeleteNode(other);
            FAnchored.erase(std::remove_if(FAnchored.begin(), FAnchored.end(),
                                           [key = a->AnchoredKey](const auto &x) { return x->AnchoredKey == key; }),
                            FAnchored.end());
            again = true;
            break;
        }
    }
}

bool TAnchorsInfo::AddUndoAnchoringChange(uint32_t kind, TFurnitAnchored &anchoring, uint32_t mask)
{
    if (!UndoRedo::IsKindEnabled(kind)) return false;
    return UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<TFurnitAnchored>>(kind, &anchoring, mask));
}

// ---------------------------------------------------------------- insertion with the mouse

bool RayCrossesBox(const D3DVECTOR &origin, const D3DVECTOR &direction, const D3DVECTOR &lo, const D3DVECTOR &hi,
                   const D3DMATRIX &frame)
{
    // Into the box's frame, then the whole line against the box.
    D3DMATRIX inverse;
    if (InvertMatrix(inverse, frame) < 0) return false;
    D3DVECTOR o{}, p{};
    TransformPoint(o, origin, inverse);
    TransformPoint(p, D3DVECTOR{origin.x + direction.x, origin.y + direction.y, origin.z + direction.z}, inverse);
    double t0 = -std::numeric_limits<double>::infinity(), t1 = std::numeric_limits<double>::infinity();
    return ClipLineToBox(o, D3DVECTOR{p.x - o.x, p.y - o.y, p.z - o.z}, lo, hi, 0, t0, t1);
}

void TAnchorsInfo::Arm(TDBRowObjectProduct *product, TDBTableAnchors *rows)
{
    FProduct = product;
    FRows = rows;
    FRowsForReslot = rows;
    FHover = {};
}

void TAnchorsInfo::Disarm()
{
    FProduct = nullptr;
    FHover = {};
}

TAnchorsInfo::TSlotHit TAnchorsInfo::FindSlot(CMyD3DApp *app, int x, int y) const
{
    TSlotHit hit;
    if (!app || !FProduct || !FRows) return hit;
    D3DVECTOR origin{}, direction{};
    const CCamera *camera = CCamera::ActiveCamera();
    app->Unproject(float(x), float(y), origin, direction, camera && camera->m_iProjection == 1);
    const QString article = FProduct->Article;
    std::vector<CFurnitureNode *> seen;
    for (uint32_t n = 0;; ++n) {
        _COMPLEXMESH *mesh = n == 0 ? app->PickMesh(x, y) : app->PickNthMesh(x, y, n);
        if (!mesh) break;
        CFurnitureNode *object = FTree->GetTopLevelNode(FindNodeByMesh(*FTree, mesh));
        if (!object || std::find(seen.begin(), seen.end(), object) != seen.end()) continue;
        seen.push_back(object);
        const QString baseArticle = ArticleOf(object);
        if (baseArticle.isEmpty()) continue;
        for (TDBRowAnchor *row : FRows->SlotsFor(baseArticle, article))
            if (SlotOnRay(origin, direction, object, row, hit)) return hit;
    }
    return hit;
}

bool TAnchorsInfo::SlotOnRay(const D3DVECTOR &origin, const D3DVECTOR &direction, CFurnitureNode *base, TDBRowAnchor *row,
                             TSlotHit &hit)
{
    const D3DMATRIX frame = Multiply(row->SlotFrame(), base->GetAbout()->m_mWorld);
    D3DVECTOR lo{}, hi{};
    row->SlotBox(lo, hi);
    if (!RayCrossesBox(origin, direction, lo, hi, frame)) return false;
    hit = TSlotHit{base, row, frame, lo, hi};
    return true;
}

void TAnchorsInfo::TrackMouse(CMyD3DApp *app, int x, int y)
{
    FMouseApp = app;
    FMouseX = x;
    FMouseY = y;
}

TAnchorsInfo::TSlotHit TAnchorsInfo::FindReslot(CMyD3DApp *app, const TFurnitAnchored &a, int x, int y) const
{
    TSlotHit hit;
    CFurnitureNode *base = FTree->FindNodeByKey(a.BaseKey), *anchored = FTree->FindNodeByKey(a.AnchoredKey);
    if (!app || !FRowsForReslot || !base || !anchored) return hit;
    D3DVECTOR origin{}, direction{};
    const CCamera *camera = CCamera::ActiveCamera();
    app->Unproject(float(x), float(y), origin, direction, camera && camera->m_iProjection == 1);
    // Every slot of the pair is tried: the last one hit wins.
    for (TDBRowAnchor *row : FRowsForReslot->SlotsFor(ArticleOf(base), ArticleOf(anchored))) SlotOnRay(origin, direction, base, row, hit);
    return hit;
}

bool TAnchorsInfo::ReleaseAnchorSlot(CMyD3DApp *app, int x, int y)
{
    TrackMouse(app, x, y);
    const int index = std::exchange(FReslotIndex, -1);
    FReslot = {};
    if (index < 0 || std::size_t(index) >= FAnchored.size()) return false;
    TFurnitAnchored *a = FAnchored[std::size_t(index)].get();
    const TSlotHit hit = FindReslot(app, *a, x, y);
    CFurnitureNode *anchored = FTree->FindNodeByKey(a->AnchoredKey);
    if (!hit.Base || !anchored) return false;
    const int32_t key = a->AnchoredKey;
    UndoRedo::BeginAdd(50, TranslateText(QStringLiteral("Изменение привязки")));
    const auto render = [app](UndoRedo::TCAUndoRedo *) {
        if (app) app->Render();
    };
    try {
        const D3DMATRIX seat = SeatMatrix(anchored, *hit.Row, hit.Frame);
        PlaceNode(FTree, anchored, seat);
        if (a->IsReplace) {
            UndoRedo::EnableKind(3);
            FreeSlot(anchored, hit.Base);
        }
        if (TFurnitAnchored *still = FindAnchoring(key)) {
            // The record keeps the old seat: its undo puts the object back there.
            AddUndoAnchoringChange(50, *still, 1);
            still->AnchoredBound = anchored->GetAbout()->m_mWorld;
            still->AnchoredLocal = anchored->GetAbout()->m_mLocal;
            still->BaseBound = hit.Base->GetAbout()->m_mWorld;
            if (hit.Row->IsInvisible) TrimLongItems(*this);
            FollowAnchor(anchored, true);
        }
    } catch (...) {
        UndoRedo::EndAddWithHooks(render, render);
        throw;
    }
    UndoRedo::EndAddWithHooks(render, render);
    if (app) app->Render();
    return true;
}

bool TAnchorsInfo::HoverAnchorSlot(CMyD3DApp *app, int x, int y)
{
    TrackMouse(app, x, y);
    FHover = Armed() ? FindSlot(app, x, y) : TSlotHit{};
    return FHover.Base != nullptr;
}

bool TAnchorsInfo::PickAnchorSlot(CMyD3DApp *app, int x, int y, const TInsertContext &context)
{
    if (!Armed()) return false;
    const TSlotHit hit = FindSlot(app, x, y);
    if (!hit.Base) return false;
    TDBRowObjectProduct *product = FProduct;
    Disarm();
    // The insertion records the new object's creation (kind 1); its image at undo time holds
    // the anchoring, so a redo seats it again.
    UndoRedo::BeginAdd(1, TranslateText(QStringLiteral("Вставка по привязке")));
    UndoRedo::EnableKind(3); // a slot that replaces deletes what sat there
    const auto render = [app](UndoRedo::TCAUndoRedo *) { app->Render(); };
    try {
        if (InsertByAnchor(*product, hit.Base, *hit.Row, context)) TrimLongItems(*this);
    } catch (...) {
        UndoRedo::EndAddWithHooks(render, render);
        throw;
    }
    UndoRedo::EndAddWithHooks(render, render);
    app->Render();
    return true;
}

}
