// A drawer's fittings: the handles on its facade and the runners on the joints between the
// section's sides and the box. The drawer makes, moves and deletes them itself and watches them:
// a runner is not edited, an edited handle frees the handles of the whole group (after asking),
// and a master someone else deletes is dropped.
#include "catalogue/FurnitureData.h"
#include "catalogue/Rows.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/PartHelpers.h"
#include "cupboard/TCupboard.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "framework/Translate.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"

#include <algorithm>
#include <utility>
#include <cmath>

namespace {
// Ties catalogue fittings to the layout of a drawer. PrepareUpdate takes length and side gap from
// the runner's catalogue row, which the layout then uses; SetGuides and UpdateHands place the
// fittings once the boards have nodes, reusing existing masters before making new ones. FFurnHands
// and FFurnGuides hold the masters being watched, and FHandName and FGuideName say what to place
// next time. The drawer suspends its own handlers while it changes or deletes a master, so
// FittingBeforeChange and FittingDestroyed react to changes from elsewhere.
bool Holds(const std::vector<TMasterFurniture *> &list, const TMasterFurniture *m)
{
    // Compares addresses and does not look into the master, so it also serves while one is being
    // destroyed.
    return std::find(list.begin(), list.end(), m) != list.end();
}

// The gap is needed on either side of the box, once per runner; the length also becomes the depth
// of the box.
struct TRunnerData {
    double gap = 0, length = 0;
};
TRunnerData RunnerData(Catalogue::TDBRowFurniture *row)
{
    Catalogue::TDBRowFurniture::TData data;
    row->LoadData(data);
    return {data.GuideThickness, data.GuideLength};
}
}

void TBoxPanel::Unwatch(TMasterFurniture *m)
{
    m->OnBeforeChange.Disconnect(this, &TBoxPanel::FittingBeforeChange);
}

void TBoxPanel::WatchDestroy(TMasterFurniture *m)
{
    m->WatchDestroy(FFittingWatch, [this](TMasterFurniture *gone) { FittingDestroyed(gone); });
}

void TBoxPanel::ReleaseMasters()
{
    for (auto *list : {&FFurnHands, &FFurnGuides})
        for (TMasterFurniture *m : *list) Unwatch(m);
    FFurnHands.clear();
    FFurnGuides.clear();
    FFittingWatch.clear();
}

void TBoxPanel::DestroyDownTo(std::vector<TMasterFurniture *> &list, std::size_t keep)
{
    while (list.size() > keep) {
        TMasterFurniture *m = list.back();
        list.pop_back();
        Unwatch(m);
        TMasterFurniture::Free(m);
    }
}

TMasterFurniture *TBoxPanel::Watch(TMasterFurniture *m)
{
    WatchDestroy(m);
    m->OnBeforeChange.Connect(this, &TBoxPanel::FittingBeforeChange);
    m->OnBeforeChange.SuspendHandler(this, &TBoxPanel::FittingBeforeChange);
    return m;
}

void TBoxPanel::SetGuides(const QString &name, bool place)
{
    if (name.isEmpty()) {
        DestroyDownTo(FFurnGuides, 0);
        return;
    }
    Catalogue::TDBRowFurniture *row = Fittings::FindFurnitureRow(FTree, name);
    if (!row || !FBottomPanel->GetNode()) return;
    const TRunnerData data = RunnerData(row);
    const double depth = FSection->FSize.Z->Value();
    // A runner longer than the section does not fit: nothing changes.
    if (std::fabs(data.length - depth) > 0.001 && depth < data.length) return;
    FGuideLength = data.length;
    FGuideName = name;
    FSideGapLeft = FSideGapRight = data.gap;
    if (!place) return;
    for (TMasterFurniture *m : FFurnGuides) m->OnBeforeChange.SuspendHandler(this, &TBoxPanel::FittingBeforeChange);
    TDependPanel *L = FSection->GetLeft(), *R = FSection->GetRight();
    TInfoFurnitureNode *bottom = FBottomPanel->GetNode(), *left = FLeftPanel->GetNode(), *right = FRightPanel->GetNode();
    TInfoFurnitureNode *ln = L ? L->GetNode() : nullptr, *rn = R ? R->GetNode() : nullptr;
    const std::pair<TInfoFurnitureNode *, TInfoFurnitureNode *> pairs[] = {{ln, bottom}, {rn, bottom}, {ln, left}, {rn, right}};
    for (const auto &[face, edge] : pairs)
        if (face && edge) InfoJoints::AnalysePairJoints(face, edge);
    // The joints of the carriers (the side walls of a let-in bottom, else the bottom) as edges
    // against the section's sides, carrier by carrier in the tree's order. The node's own joint
    // list would miss them: it holds a joint by its face side, and the face is the section's.
    std::vector<TInfoJoint *> joints;
    for (TInfoFurnitureNode *n : FBottomInset ? std::vector<TInfoFurnitureNode *>{left, right} : std::vector<TInfoFurnitureNode *>{bottom})
        for (TInfoJoint *joint : FTree->Joints) {
            TInfoFigure *e = joint->GetEdge(), *f = joint->GetFace();
            if (n && e && f && e->Node() == n && f->Node() && (f->Node() == ln || f->Node() == rn)) joints.push_back(joint);
        }
    std::size_t i = 0;
    for (TInfoJoint *joint : joints) {
        if (i < FFurnGuides.size()) {
            FFurnGuides[i]->SetJoint(joint);
            if (FFurnGuides[i]->FName != name) FFurnGuides[i]->SetFurniture(row);
        } else {
            FFurnGuides.push_back(Watch(new TMasterFurniture(FTree, row, joint)));
        }
        ++i;
    }
    DestroyDownTo(FFurnGuides, i);
    for (TMasterFurniture *m : FFurnGuides) {
        m->SetOffsetY(FGuideHeight);
        m->OnBeforeChange.ResumeHandler(this, &TBoxPanel::FittingBeforeChange);
    }
}

void TBoxPanel::UpdateHands()
{
    if (!FFacade || !FFacade->IsPresent() || !FFacade->GetNode()) return;
    Catalogue::TDBRowFurniture *row = Fittings::FindFurnitureRow(FTree, FHandName);
    if (FHandName.isEmpty() || !row) return;
    for (TMasterFurniture *m : FFurnHands) m->OnBeforeChange.SuspendHandler(this, &TBoxPanel::FittingBeforeChange);
    DestroyDownTo(FFurnHands, static_cast<std::size_t>(std::max(FHandCount, 0)));
    for (TMasterFurniture *m : FFurnHands)
        if (m->FName != FHandName) m->SetFurniture(row);
    while (FFurnHands.size() < static_cast<std::size_t>(std::max(FHandCount, 0)))
        FFurnHands.push_back(Watch(new TMasterFurniture(FTree, row, FFacade->FNode)));
    // Offsets below zero are shares of the facade.
    if (FFurnHands.size() == 2) {
        FFurnHands[0]->SetOffsetX(-0.5);
        FFurnHands[0]->SetOffsetY(-0.1);
        FFurnHands[1]->SetOffsetX(-0.5);
        FFurnHands[1]->SetOffsetY(-0.9);
    } else if (FFurnHands.size() == 1) {
        FFurnHands[0]->SetOffsetX(FHandHeight == 0.0 ? -0.5 : FHandHeight);
        FFurnHands[0]->SetOffsetY(-0.5);
    }
    for (TMasterFurniture *m : FFurnHands) {
        m->FBaseIsCenter = true;
        m->Rebind(true);
        m->OnBeforeChange.ResumeHandler(this, &TBoxPanel::FittingBeforeChange);
    }
}

void TBoxPanel::PrepareUpdate()
{
    Catalogue::TDBRowFurniture *row = FGuideName.isEmpty() ? nullptr : Fittings::FindFurnitureRow(FTree, FGuideName);
    if (!row) return;
    const TRunnerData data = RunnerData(row);
    FGuideLength = data.length;
    const double depth = FSize.Z->Value();
    if (std::fabs(data.length - depth) > 0.001 && depth < data.length) {
        // Too long for the drawer: dropped, the length the largest whole 0.05 within the depth.
        FGuideName.clear();
        FGuideLength = std::floor(depth / 0.05 + 1e-9) * 0.05;
        FSideGapLeft = FSideGapRight = 0.0;
        return;
    }
    FSideGapLeft = FSideGapRight = data.gap;
}

bool TBoxPanel::FittingBeforeChange(TMasterFurniture *master, void *, bool &ask)
{
    if (Holds(FFurnHands, master)) {
        if (ask) {
            const auto &question = CupboardServices(FTree).AskYesCancel;
            if (question && !question(TranslateText(QStringLiteral("Данная фурнитура принадлежит группе ящиков шкафа. Продолжить?"))))
                return true;
        }
        ask = false;
        // Every drawer of the group lets its handles go; they stay on the facades as free fittings.
        for (TDependPanel *part : FSection->FBoxs) {
            auto *b = static_cast<TBoxPanel *>(part);
            for (TMasterFurniture *m : b->FFurnHands) b->Unwatch(m);
            b->FFurnHands.clear();
            b->FHandName.clear();
        }
        FSection->FSettingsBoxs->FHands.clear();
        return false;
    }
    if (Holds(FFurnGuides, master)) {
        if (ask)
            if (const auto &tell = CupboardServices(FTree).Tell)
                tell(TranslateText(QStringLiteral("Данная фурнитура принадлежит шкафу. Редактирование невозможно")));
        return true;
    }
    return false;
}

void TBoxPanel::FittingDestroyed(TMasterFurniture *master)
{
    const bool keepNames = FCupboard->FRebuildSideNodes;
    if (Holds(FFurnHands, master)) {
        for (TMasterFurniture *m : FFurnHands) Unwatch(m);
        FFurnHands.clear();
        if (!keepNames) {
            FHandName.clear();
            FSection->FSettingsBoxs->FHands.clear();
        }
    } else if (Holds(FFurnGuides, master)) {
        for (TMasterFurniture *m : FFurnGuides) Unwatch(m);
        FFurnGuides.clear();
        if (!keepNames) {
            FGuideName.clear();
            FSection->FSettingsBoxs->FGuides.clear();
        }
    }
}

void TBoxPanel::BindNodeEvents()
{
    for (TDependPanel *p : Parts()) p->BindNodeEvents();
    if (GetNode()) {
        FNode->Settings.Flags |= 2 | 16 | 32;
        FNode->Settings.Owner = this;
    }
    // Masters by the keys read, or, from a block older than its keys, by what lies on the nodes.
    const auto bind = [this](std::vector<TMasterFurniture *> &list, std::vector<int32_t> &keys, int32_t kind,
                             std::initializer_list<TDependPanel *> onNodes, const char *empty) {
        if (keys.empty()) return;
        if (keys.size() == 1 && keys.front() == FindOnNodes) {
            for (TDependPanel *p : onNodes)
                if (p && p->GetNode()) TMasterFurniture::CollectOnNode(p->FNode, list, kind, false, -1);
        } else {
            NK_CHECK_TEXT(list.empty(), empty);
            for (int32_t key : keys)
                if (TMasterFurniture *m = TMasterFurniture::FindByNodeId(key)) list.push_back(m);
        }
        for (TMasterFurniture *m : list) {
            WatchDestroy(m);
            m->OnBeforeChange.Connect(this, &TBoxPanel::FittingBeforeChange);
        }
        keys.clear();
    };
    bind(FFurnHands, FHandKeys, TMasterFurniture::KindFacial, {FFacade}, "FFurnHands.size() == 0");
    bind(FFurnGuides, FGuideKeys, TMasterFurniture::KindRunner, {FBottomPanel.get(), FLeftPanel.get(), FRightPanel.get()},
         "FFurnGuides.size() == 0");
}
