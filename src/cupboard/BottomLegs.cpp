// The bottom's legs: four catalogue fittings on the bottom's board, one per corner of its face.
// The bottom keeps them in place until the user edits one (it asks first) or one goes away;
// from then on they are the user's plain fittings.
#include "cupboard/CarcassParts.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/PartHelpers.h"
#include "cupboard/TCupboard.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace {
bool HoldsLeg(const std::vector<TMasterFurniture *> &legs, const TMasterFurniture *master)
{
    return std::find(legs.begin(), legs.end(), master) != legs.end();
}

// Destroys the first leg until `keep` are left; each is out of the list before it goes, so the
// bottom's watch of it ignores it.
void DestroyLegsDownTo(std::vector<TMasterFurniture *> &legs, std::size_t keep)
{
    while (legs.size() > keep) {
        TMasterFurniture *first = legs.front();
        legs.erase(legs.begin());
        TMasterFurniture::Free(first);
    }
}
}

void PartHelpers::RefreshAnalysis(TInfoFurnitureNode *node)
{
    if (!node || !node->GetTree()) return;
    CFurnitureTree *scene = node->GetTree()->SceneTree();
    if (CFurnitureNode *top = scene && node->GetEngineNode() ? scene->GetTopLevelNode(node->GetEngineNode()) : nullptr)
        scene->ApplyMatrix(top, nullptr);
    std::vector<TInfoObj *> records;
    node->CollectObjects(records, true);
    for (TInfoObj *record : records)
        if (!record->Planes.empty() && !record->CheckPlanes()) record->Analyse();
}

void PartHelpers::MarkGrooves(TInfoFurnitureNode *node, bool milled, double width, double depth, bool rabbet)
{
    // The tree's joints with an edge on the node (the node's own list holds those it faces).
    for (TInfoJoint *joint : node->GetTree()->Joints) {
        TInfoFigure *edge = joint->GetEdge();
        if (!edge || edge->Node() != node) continue;
        TInfoJoint::TDataCutter &cutter = joint->FDataCutter;
        cutter.FIsCutter = milled;
        cutter.FDepth = depth;
        cutter.FWidth = width;
        cutter.FIsQuarter = rabbet;
    }
}

TBottomPanel::~TBottomPanel()
{
    for (TMasterFurniture *leg : FFurnLegs) UnwatchLeg(leg);
}

void TBottomPanel::Update3D(TInfoFurnitureNode *parent)
{
    TDependPanel::Update3D(parent);
    UpdateLegs();
}

void TBottomPanel::UpdateLegs()
{
    if (FNode && !FLegFitting.isEmpty()) {
        Catalogue::TDBRowFurniture *row = Fittings::FindFurnitureRow(FTree, FLegFitting);
        if (!row) return;
        PartHelpers::RefreshAnalysis(FNode);
        for (TMasterFurniture *leg : FFurnLegs) leg->OnBeforeChange.SuspendHandler(this, &TBottomPanel::OnLegChanging);
        DestroyLegsDownTo(FFurnLegs, 4);
        while (FFurnLegs.size() < 4) {
            auto *leg = new TMasterFurniture(FTree, row, FNode);
            FFurnLegs.push_back(leg);
            WatchLeg(leg);
            leg->OnBeforeChange.SuspendHandler(this, &TBottomPanel::OnLegChanging);
        }
        // Leg 0 is measured from the near edges, 1 from the far X edge, 2 from the far Y edge,
        // 3 from both far edges.
        FFurnLegs[0]->SetReverseX(false);
        FFurnLegs[0]->SetReverseY(false);
        FFurnLegs[2]->SetReverseX(false);
        FFurnLegs[2]->SetReverseY(true);
        FFurnLegs[3]->SetReverseX(true);
        FFurnLegs[3]->SetReverseY(true);
        FFurnLegs[1]->SetReverseX(true);
        FFurnLegs[1]->SetReverseY(false);
        for (TMasterFurniture *leg : FFurnLegs) {
            leg->SetOffsetY(FLegOffsetY);
            leg->SetOffsetX(FLegOffsetX);
            leg->SetFurniture(row);
            leg->Rebind(false);
        }
        for (TMasterFurniture *leg : FFurnLegs) leg->OnBeforeChange.ResumeHandler(this, &TBottomPanel::OnLegChanging);
    }
    if (FLegFitting.isEmpty()) DestroyLegsDownTo(FFurnLegs, 0);
}

double TBottomPanel::GetLegsHeight()
{
    UpdateLegs();
    if (FFurnLegs.empty()) return 0.0;
    TMasterFurniture *leg = FFurnLegs.front();
    TInfoFurnitureNode *node = nullptr;
    try {
        node = leg->GetNode();
    } catch (const NkError &) {
        return 0.0; // a leg without its object
    }
    D3DVECTOR x, y, z, o;
    if (!node || !leg->GetTargetFrame(x, y, z, o)) return 0.0;
    D3DVECTOR min, max;
    node->GetBounds(min, max, o, x, y, z, true, nullptr, true);
    return std::fabs(max.z);
}

void TBottomPanel::ReleaseLegs()
{
    for (TMasterFurniture *leg : FFurnLegs) UnwatchLeg(leg);
    FFurnLegs.clear();
    FLegWatch.clear();
    FLegFitting.clear();
}

bool TBottomPanel::OnLegChanging(TMasterFurniture *master, void *, bool &ask)
{
    if (!HoldsLeg(FFurnLegs, master)) return false;
    if (ask) {
        const QString text = TranslateText(QStringLiteral("Данная фурнитура принадлежит дну шкафа.")) +
                             TranslateText(QStringLiteral("Продолжить? "));
        const auto &question = CupboardServices(FTree).AskYesCancel;
        if (question && !question(text)) return true;
    }
    ask = false; // the later subscribers do not ask again
    ReleaseLegs();
    return false;
}

void TBottomPanel::WatchLeg(TMasterFurniture *leg)
{
    leg->OnBeforeChange.Connect(this, &TBottomPanel::OnLegChanging);
    leg->WatchDestroy(FLegWatch, [this](TMasterFurniture *gone) { OnMasterDestroyed(gone); });
}

void TBottomPanel::UnwatchLeg(TMasterFurniture *leg)
{
    leg->OnBeforeChange.Disconnect(this, &TBottomPanel::OnLegChanging);
}

void TBottomPanel::OnMasterDestroyed(TMasterFurniture *master)
{
    if (HoldsLeg(FFurnLegs, master)) ReleaseLegs();
}

void TBottomPanel::BindNodeEvents()
{
    TDependPanel::BindNodeEvents();
    if (!FLegKeys.empty()) {
        if (FLegKeys.size() == 1 && FLegKeys.front() == OldLegsKey) {
            // An older file kept no keys: the legs are the facial fittings of the leg fitting's
            // name on the bottom; other facial fittings there go.
            for (TMasterFurniture *leg : FFurnLegs) UnwatchLeg(leg);
            FFurnLegs.clear();
            std::vector<TMasterFurniture *> found;
            if (GetNode()) TMasterFurniture::CollectOnNode(FNode, found, TMasterFurniture::KindFacial, false, -1);
            for (TMasterFurniture *m : found) {
                if (!(m->FKind & TMasterFurniture::KindFacial)) continue;
                if (m->FName != FLegFitting) TMasterFurniture::Free(m);
                else FFurnLegs.push_back(m);
            }
        } else {
            NK_CHECK_TEXT(FFurnLegs.empty(), "FFurnLegs.size() == 0");
            for (int32_t key : FLegKeys)
                if (TMasterFurniture *m = TMasterFurniture::FindByNodeId(key)) FFurnLegs.push_back(m);
        }
        for (TMasterFurniture *leg : FFurnLegs) WatchLeg(leg);
    }
    FLegKeys.clear();
}
