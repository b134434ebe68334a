// A front's hinges and handle. The hinges are a fitting pattern on the joint with the bounding
// part of the hinge side; the handle is one facial fitting on the front's face. The front makes,
// moves and deletes them itself (its own handlers held off meanwhile) and watches the handle: an
// edit made elsewhere (after a Yes when the edit asks) or a deletion ends the front's hold on it.
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/Fronts.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"
#include "framework/Translate.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"

#include <algorithm>
#include <utility>

namespace {
// Gives null for an empty name as well as for an unknown one. UpdateFittings tells the two apart
// afterwards: an unknown name clears the joint, an empty one leaves it alone.
Catalogue::TDBRowPatternFurniture *FindPatternRow(const TInfoFurnitureTree *tree, const QString &name)
{
    Catalogue::TCatalogueTables *tables = Fittings::FittingTables(tree);
    if (name.isEmpty() || !tables || !tables->TablePatterns) return nullptr;
    return tables->TablePatterns->FindByName(name);
}

void RemovePattern(TInfoJoint *joint)
{
    if (TPatternFurnitureBinding *old = TPatternFurnitureBinding::FindByJoint(joint)) {
        old->Clear();
        delete old;
    }
}
}

// A value outside the four sides gives null, which JointsWith accepts and answers with an empty
// list, so callers need no check of their own.
TDependPanel *TFrontPanel::HingeBorder(int32_t side) const
{
    switch (side) {
    case HingeLeft: return BorderLeft;
    case HingeRight: return BorderRight;
    case HingeTop: return BorderTop;
    case HingeBottom: return BorderBottom;
    default: return nullptr;
    }
}

// The pair is asked for in both orders because a joint may be held with either part first. Callers
// take joints.front(), so a joint found with the front as first node wins over one found the other
// way round. The list is empty while either part has no node or the front has no tree.
std::vector<TInfoJoint *> TFrontPanel::JointsWith(const TDependPanel *part) const
{
    std::vector<TInfoJoint *> joints;
    TInfoFurnitureNode *other = part ? part->FNode : nullptr;
    if (!FNode || !other || !FTree) return joints;
    FTree->CollectJointsBetween(joints, FNode, other);
    FTree->CollectJointsBetween(joints, other, FNode);
    return joints;
}

// The pattern on the old side has to go here: UpdateFittings passes an empty name for a side that
// is not the hinge side and so would leave it standing. The hinges on the new side appear with the
// next UpdateFittings.
void TFrontPanel::SetHingeSide(int32_t side)
{
    if (FHingeSide >= HingeLeft && FHingeSide <= HingeBottom) {
        const std::vector<TInfoJoint *> joints = JointsWith(HingeBorder(FHingeSide));
        if (!joints.empty()) RemovePattern(joints.front());
    }
    FHingeSide = side;
}

void TFrontPanel::WatchHandle(TMasterFurniture *master)
{
    FHandle = master;
    // A master stays in FWatched after the front has let go of it, so taking the same one back
    // must not connect the handlers a second time.
    if (std::find(FWatched.begin(), FWatched.end(), master) != FWatched.end()) return;
    master->OnBeforeChange.Connect(this, &TFrontPanel::OnFittingVeto);
    master->WatchDestroy(FWatchLinks, [this](TMasterFurniture *gone) { OnFittingDestroyed(gone); });
    FWatched.push_back(master);
}

void TFrontPanel::UpdateFittings()
{
    TDependPanel::UpdateFittings();
    // The joints with the four bounding parts are analysed before the hinges are placed, since
    // JointsWith below reads what this finds.
    for (TDependPanel *part : {BorderLeft, BorderRight, BorderTop, BorderBottom}) {
        if (!GetNode() || !part || !part->GetNode()) continue;
        InfoJoints::AnalysePairJoints(FNode, part->FNode);
        InfoJoints::AnalysePairJoints(part->FNode, FNode);
    }
    // Hinges: the pattern on the hinge side; a side named "" keeps what stands there.
    for (int32_t side : {HingeLeft, HingeBottom, HingeRight, HingeTop}) {
        const QString name = side == FHingeSide ? FHingePattern : QString();
        const std::vector<TInfoJoint *> joints = JointsWith(HingeBorder(side));
        if (joints.empty()) continue;
        if (Catalogue::TDBRowPatternFurniture *row = FindPatternRow(FTree, name)) {
            if (TPatternFurnitureBinding *pattern = row->CreatePattern(joints.front())) {
                pattern->Apply();
                // An overlay front hinged on the right is reversed and an inset one is not. The
                // top side is reversed in both cases, left and bottom in neither.
                const bool reverse = side == HingeTop || (side == HingeRight && !FInset);
                pattern->SetReverseYAll(reverse);
            }
        } else if (!name.isEmpty()) {
            // A pattern was named but the catalogue does not have it, so the old hinges are taken
            // off rather than left under a wrong name.
            RemovePattern(joints.front());
        }
    }
    if (GetNode()) {
        // The offsets set below are changes to the handle too. With the handler active they would
        // reach OnFittingVeto, which could ask the user and then drop the handle.
        if (FHandle) FHandle->OnBeforeChange.SuspendHandler(this, &TFrontPanel::OnFittingVeto);
        if (!FHandle) {
            if (Catalogue::TDBRowFurniture *row = Fittings::FindFurnitureRow(FTree, FHandleName)) {
                WatchHandle(new TMasterFurniture(FTree, row, FNode));
                // WatchHandle has just connected the handler, so the suspension above did not
                // cover this new master. It also gives the ResumeHandler at the end its
                // counterpart.
                FHandle->OnBeforeChange.SuspendHandler(this, &TFrontPanel::OnFittingVeto);
                // These are toggles and belong to the moment of creation. Repeated on a later
                // update they would flip the handle back.
                if (FHingeSide == HingeRight) FHandle->SetReverseY(!FHandle->FReverseY);
                if (FHingeSide == HingeBottom) FHandle->SetReverseX(!FHandle->FReverseX);
            }
        }
        if (FHandle) {
            FHandle->SetOffsetX(FHandleX);
            FHandle->SetOffsetY(FHandleY);
        }
        if (!FHasHandle && FHandle) {
            // FHandle and FWatched forget the master before it is freed. The destroy notice then
            // finds nothing to change, the destructor does not touch a dead master, and the resume
            // below is skipped.
            TMasterFurniture *handle = std::exchange(FHandle, nullptr);
            FWatched.erase(std::remove(FWatched.begin(), FWatched.end(), handle), FWatched.end());
            TMasterFurniture::Free(handle);
        }
        if (FHandle) FHandle->OnBeforeChange.ResumeHandler(this, &TFrontPanel::OnFittingVeto);
    }
    TMasterFurniture::UpdateOnNode(FNode, false);
}

// Turns what Serialize left in FHandleKey into a watched master. HandleByName takes the first
// facial fitting on the front's node with the stored name; a key of 0 or more is looked up
// directly. The key is used once and then set to -1. If nothing is found, FHandle stays as it was.
void TFrontPanel::BindNodeEvents()
{
    TDependPanel::BindNodeEvents();
    if (FHandleKey == HandleByName) {
        FHandleKey = -1;
        if (!GetNode()) return;
        std::vector<TMasterFurniture *> facial;
        TMasterFurniture::CollectOnNode(FNode, facial, TMasterFurniture::KindFacial, false, -1);
        for (TMasterFurniture *m : facial)
            if (m->FName == FHandleName) {
                WatchHandle(m);
                break;
            }
    } else if (FHandleKey >= 0) {
        if (TMasterFurniture *m = TMasterFurniture::FindByNodeId(FHandleKey)) WatchHandle(m);
        FHandleKey = -1;
    }
}

// Returning true refuses the change. Masters the front has already released still call in here,
// and the first test lets them pass without a question.
bool TFrontPanel::OnFittingVeto(TMasterFurniture *master, void *, bool &ask)
{
    if (!master || master != FHandle) return false;
    if (ask) {
        const auto &question = CupboardServices(FTree).AskYesCancel;
        const QString text = TranslateText(QStringLiteral("Данная фурнитура принадлежит фасаду шкафа.")) +
                             TranslateText(QStringLiteral("Продолжить? "));
        // Without an AskYesCancel service the change goes ahead as if the user had agreed.
        if (question && !question(text)) return true;
    }
    // The question is settled, so the caller need not ask again. Clearing FHasHandle along with
    // FHandle keeps UpdateFittings from leaving a replacement on the front.
    ask = false;
    FHandle = nullptr;
    FHasHandle = false;
    return false;
}

void TFrontPanel::OnFittingDestroyed(TMasterFurniture *master)
{
    // This comes before the test for the current handle: a released master is still listed, and
    // the front's destructor would call into it after its deletion.
    FWatched.erase(std::remove(FWatched.begin(), FWatched.end(), master), FWatched.end());
    if (master != FHandle) return;
    FHandle = nullptr;
    FHasHandle = false;
}
