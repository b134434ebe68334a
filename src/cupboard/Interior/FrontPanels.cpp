// The front set: makes and deletes fronts, follows deleted partitions, groups the fronts' boards
// and stores the fronts that are not drawer fronts.
#include "cupboard/Interior/Fronts.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/Interior/InteriorNodes.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/PartHelpers.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cstring>

using namespace InfoFurniture;

namespace {
constexpr uint32_t BorderDeletedTag = 1;

// Builds the identity under which Subscribe connected its functor, from the same tag and owner.
// Disconnect finds the subscription by it, so the two must stay in step.
Events::TIdentity BorderDeletedIdentity(const void *owner)
{
    Events::TIdentity id;
    std::memcpy(id.Code.data(), &BorderDeletedTag, sizeof BorderDeletedTag);
    id.Object = owner;
    return id;
}
}

TFrontPanels::TFrontPanels(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : TDependPanel(cupboard, sizes, tree)
{
    FName = TranslateText(QStringLiteral("Фасады"));
    SetPresent(Defaults().Front.Presence);
}

TDependPanel::TSettings *TFrontPanels::GetClassSettings() { return &Defaults().Front; }

// Gaps go before fronts because they hold bare pointers to them. The lists are emptied as well, so
// a late call into the set finds nothing that has been deleted.
TFrontPanels::~TFrontPanels()
{
    Unsubscribe();
    for (TGapFronts *g : FGaps) delete g;
    FGaps.clear();
    ClearMGaps();
    for (TFrontPanel *f : FFronts) delete f;
    FFronts.clear();
    if (!FTree) return;
    // After a read both nodes are known by key only.
    GetNode();
    GetElementNode();
    TPartRemoval *removal = Removal();
    if (!removal) return;
    if (FNode && !removal->Whole() && removal->HoldsOnly(FNode, FElementNode)) {
        // Only the element is left: the group is dissolved and the element goes.
        removal->Dissolve(FNode, FElementNode);
        // Both pointers are cleared so that the DropElement step below does not run on nodes that
        // have just been dissolved.
        FNode = nullptr;
        FElementNode = nullptr;
    }
    // The group still holds something else, so it stays and just the element is taken out, unless
    // the removal keeps everything.
    if (FNode && GetElementNode() && !removal->KeepsAll()) removal->DropElement(FNode, FElementNode);
}

// Can be called repeatedly: it does nothing once connected, and without a root section it leaves
// the flag clear so that a later call can try again.
void TFrontPanels::Subscribe()
{
    TSectionCupboard *root = Interior::RootSection(FCupboard);
    if (FSubscribed || !root) return;
    root->FOnDeleteBorder.Connect(new Events::TPEvent<TDependPanel *>::TPrEventFunctor(
        this, BorderDeletedTag, [this](TDependPanel *part) { return OnBorderDeleted(part); }));
    FSubscribed = true;
}

void TFrontPanels::Unsubscribe()
{
    // The root section goes first when the cabinet is deleted: its slot is empty by then.
    if (TSectionCupboard *root = Interior::RootSection(FCupboard); root && FSubscribed)
        root->FOnDeleteBorder.Disconnect(BorderDeletedIdentity(this));
    FSubscribed = false;
}

// Works on a copy of the list, so the callback may add or remove fronts. It must not delete one
// that is still to be visited, because the copy would then hold a dead pointer.
void TFrontPanels::ForFronts(const std::function<void(TFrontPanel *)> &f, bool drawerFronts)
{
    for (TFrontPanel *front : std::vector<TFrontPanel *>(FFronts))
        if (drawerFronts || !front->IsDrawerFront()) f(front);
}

TFrontPanel *TFrontPanels::AddFront(TSectionCupboard *section)
{
    NK_CHECK_TEXT(section, "Section");
    auto front = std::make_unique<TFrontPanel>(FCupboard, FSizes, this, FTree);
    front->ApplySettings();
    const bool corner = FCupboard->FIsAngle;
    // In a corner cabinet the front spans between the two outer sides whatever the section's own
    // left and right are. Top and bottom come from the section in both cases.
    front->BorderLeft = corner ? FCupboard->FPanels[TCupboard::SideLeft] : section->GetLeft();
    front->BorderRight = corner ? FCupboard->FPanels[TCupboard::SideRight] : section->GetRight();
    front->BorderTop = section->GetTop();
    front->BorderBottom = section->GetBottom();
    for (TDimension *d : {front->RubricLeft.get(), front->RubricRight.get(), front->RubricTop.get(), front->RubricBottom.get()})
        d->SetAbsValue(0.0);
    NK_CHECK_TEXT(front->RubricLeft->Value() >= 0, "result->RubricLeft->Size >= 0");
    NK_CHECK_TEXT(front->RubricRight->Value() >= 0, "result->RubricRight->Size >= 0");
    NK_CHECK_TEXT(front->RubricTop->Value() >= 0, "result->RubricTop->Size >= 0");
    NK_CHECK_TEXT(front->RubricBottom->Value() >= 0, "result->RubricBottom->Size >= 0");
    front->ApplySettings();
    front->SetPresent(true);
    // From here FFronts holds the front and the set deletes it; the caller gets a pointer it does
    // not own. No gaps are made yet, as that happens in the RebuildGaps of the next Update3D.
    FFronts.push_back(front.get());
    return front.release();
}

// The gaps that name the front are deleted first, since a later read through Low() or High() would
// reach a deleted front. The front itself must be in the list.
void TFrontPanels::DeleteFront(TFrontPanel *front)
{
    NK_CHECK_TEXT(front, "Front");
    const TPartRemovalScope removal(FCupboard);
    for (auto it = FGaps.begin(); it != FGaps.end();) {
        if (!(*it)->Names(front)) {
            ++it;
            continue;
        }
        delete *it;
        it = FGaps.erase(it);
    }
    const auto at = std::find(FFronts.begin(), FFronts.end(), front);
    NK_CHECK_TEXT(at != FFronts.end(), "FALSE");
    // Taken out of the list before the delete, so nothing that runs during destruction can find it
    // there.
    FFronts.erase(at);
    delete front;
}

bool TFrontPanels::HasFront(const TDependPanel *p) const { return std::find(FFronts.begin(), FFronts.end(), p) != FFronts.end(); }

// Deletes the fronts bounded by the vanishing part, drawer fronts excepted. Each deletion changes
// FFronts and ends the walk, and the outer loop starts again until a pass finds none.
// DeleteFrontRecorded must therefore take the front out of the list, or the loop would not end.
bool TFrontPanels::OnBorderDeleted(TDependPanel *part)
{
    for (bool found = true; found;) {
        found = false;
        for (TFrontPanel *f : FFronts)
            if (!f->IsDrawerFront() && f->HasBorder(part)) {
                DeleteFrontRecorded(f);
                found = true;
                break;
            }
    }
    return false;
}

TInfoFurnitureNode *TFrontPanels::GetElementNode() { return InteriorNodes::ByKey(FTree, FElementNode, FElementNodeKey); }

void TFrontPanels::SetElementNode(TInfoFurnitureNode *node)
{
    FElementNode = node;
    // The pointer now identifies the element, so a key left from an earlier read must not be used
    // any more.
    FElementNodeKey = -1;
}

void TFrontPanels::SetPresent(bool present)
{
    TDependPanel::SetPresent(present);
    ForFronts([present](TFrontPanel *f) { f->SetPresent(present); }, true);
    // The element is hidden even when the fronts are shown.
    if (GetElementNode()) FElementNode->SetVisible(false);
}

bool TFrontPanels::OnNodeMaterialChanged(TInfoFurnitureNode *node, const QString &name, bool edge, bool &handled)
{
    ForFronts([&](TFrontPanel *f) { f->OnNodeMaterialChanged(node, name, edge, handled); }, true);
    return true;
}

void TFrontPanels::BindNodeEvents()
{
    ForFronts([](TFrontPanel *f) { f->BindNodeEvents(); });
    if (!GetNode()) return;
    FNode->Settings.Flags |= 0x2 | 0x10 | 0x20;
    FNode->Settings.Owner = this;
}

void TFrontPanels::Recalculate()
{
    // Fronts come before gaps, because a gap works out its span from the offsets and sizes of its
    // two fronts.
    ForFronts([](TFrontPanel *f) { f->Recalculate(); });
    for (TGapFronts *g : std::vector<TGapFronts *>(FGaps)) g->Recalculate();
}

void TFrontPanels::Update3D(TInfoFurnitureNode *parent)
{
    // Until there is a group node, each update tries to subscribe; Subscribe itself guards against
    // connecting twice.
    if (!GetNode()) Subscribe();
    // The gap list has to match the present fronts before any gap is updated, as a gap's box is
    // computed from the two fronts it names.
    RebuildGaps();
    TInfoFurnitureNode *group = GetNode();
    for (TGapFronts *g : FGaps) g->Update3D(group);
    ClearMGaps();
    for (TMGapFronts *g : FMGaps) g->Update3D(group);
    ForFronts([group](TFrontPanel *f) { f->Update3D(group); });
    if (!FTree) return;
    // The element is made once, with an empty contour, and has to exist before GroupNodes, which
    // hands it over to be grouped with the fronts.
    if (!GetElementNode()) {
        std::vector<D3DVECTOR> contour;
        SetElementNode(InteriorNodes::MakeElementNode(FTree, contour, TranslateText(QStringLiteral("Элемент для фасадов"))));
    }
    if (GetNode()) FCupboard->ReparentNode(FElementNode, FNode);
    else GroupNodes();
    // The node is asked for again because GroupNodes above may just have created it.
    if (GetNode() && FNode->GetParent() != parent) FCupboard->ReparentNode(FNode, parent);
    if (!GetNode() || !FNode->GetEngineNode()) return;
    InteriorNodes::ResetGroupRecord(FCupboard, FNode);
    // With no fronts the group's bounds are set to zero, so none are left over from fronts deleted
    // earlier.
    if (FFronts.empty()) {
        CFurnitureAbout *about = FNode->GetEngineNode()->GetAbout();
        about->m_vMin = about->m_vMax = {0, 0, 0};
    }
}

void TFrontPanels::UpdateFittings()
{
    ForFronts([](TFrontPanel *f) { f->UpdateFittings(); });
}

void TFrontPanels::BuildDependences()
{
    using namespace PartHelpers;
    FOffset.Z->FFixed = false;
    FSize.Z->SetAbsValue(0.0);
    // The set is as deep as the overlay front that reaches furthest forward. Thickness 0.016 with
    // bases of 0 and 0.005 gives reaches of 0.016 and 0.011, so the depth is 0.016. Inset fronts
    // do not count, and a negative reach leaves the starting 0 in place.
    for (TFrontPanel *f : FFronts) {
        if (f->IsInset()) continue;
        const double reach = f->FSize.Z->Value() - f->GetDepthBase();
        if (reach > FSize.Z->Value()) FSize.Z->SetAbsValue(reach);
    }
    // The set begins its own depth ahead of the cabinet's front border and follows that border
    // when it moves.
    FCupboard->FDependences.Add(*FOffset.Z)
        ->SetExpression(Diff(S(FCupboard->FPanels[TCupboard::BorderFront]->FOffset.Z), S(FSize.Z)));
    ForFronts([](TFrontPanel *f) { f->BuildDependences(); });
}

void TFrontPanels::SelectNode()
{
    if (GetNode() && FNode->GetEngineNode()) FTree->SceneTree()->Select(FNode->GetEngineNode());
    else ForFronts([](TFrontPanel *f) { f->SelectNode(); }, true);
}

// Does nothing when a group already exists. The callback selects the fronts one by one, drawer
// fronts too, since SelectNode of the set could not select a group that is still to be made.
void TFrontPanels::GroupNodes()
{
    if (GetNode() || !FTree) return;
    FNode = InteriorNodes::GroupParts(FCupboard, FTree, [this] { ForFronts([](TFrontPanel *f) { f->SelectNode(); }, true); },
                                      GetElementNode(), FName);
}

int32_t TFrontPanels::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TFrontPanels", BlockVersion, [&](TInfoMemory &m) {
        m.Add(TDependPanel::Serialize(m.Cursor(), m.Mode(), m.Options()));
        int32_t count = 0;
        // Counts by the same test that the writing loop uses. If the two differed, the count would
        // not match the blocks that follow and a later read would go wrong.
        for (TFrontPanel *f : FFronts) count += f->IsDrawerFront() ? 0 : 1;
        m.Field(count);
        if (reading) {
            // Not negative, and no more fronts than bytes remain for (a block header is 20 at least).
            if (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining() / 20)
                throw NkDamagedData(QStringLiteral("CtFronts: %1").arg(count));
            // The old fronts go through DeleteFront so that their gaps go with them. The loop
            // needs a copy because DeleteFront erases from FFronts; drawer fronts stay, as this
            // block does not hold them.
            for (TFrontPanel *f : std::vector<TFrontPanel *>(FFronts))
                if (!f->IsDrawerFront()) DeleteFront(f);
            for (int32_t i = 0; i < count; ++i) {
                // The front is read while the unique_ptr still owns it. If damaged data throws, it
                // is freed and never enters the list.
                auto front = std::make_unique<TFrontPanel>(FCupboard, FSizes, this, FTree);
                m.Add(front->Serialize(m.Cursor(), m.Mode(), m.Options()));
                FFronts.push_back(front.release());
            }
        } else {
            for (TFrontPanel *f : FFronts)
                if (!f->IsDrawerFront()) m.Add(f->Serialize(m.Cursor(), m.Mode(), m.Options()));
        }
        if (m.Version() >= 1) {
            int32_t key = -1;
            // GetElementNode comes first so that an element known just by its key is resolved
            // before FElementNodeKey is reset below.
            if (!reading && GetElementNode()) key = FElementNode->GetKey();
            m.Field(key);
            FElementNodeKey = -1;
            if (reading) {
                // The pointer from before the read is dropped. GetElementNode finds the node later
                // from the translated key, and -1 means there is none.
                FElementNode = nullptr;
                if (key != -1) FElementNodeKey = static_cast<int32_t>(FTree->SceneTree()->TranslateKey(static_cast<uint32_t>(key)));
            }
        }
        // The block does not store the gaps. They are derived from the fronts, so this has to wait
        // until the last front has been read.
        if (reading) RebuildGaps();
    }));
}

// The group's node belongs to the set itself; any other node is offered to the fronts in list
// order, and the first that claims it answers.
TDependPanel *TFrontPanels::FindPartOfNode(TInfoFurnitureNode *node)
{
    if (node && GetNode() == node) return this;
    for (TFrontPanel *f : FFronts)
        if (TDependPanel *p = f->FindPartOfNode(node)) return p;
    return nullptr;
}

bool TFrontPanels::ContainsNodeKey(int32_t key)
{
    // The element belongs to the set too, so its key counts even though it is not a front.
    if (GetElementNode() && FElementNode->GetKey() == key) return true;
    if (GetNode() && FNode->GetKey() == key) return true;
    for (TFrontPanel *f : FFronts)
        if (f->ContainsNodeKey(key)) return true;
    return false;
}
