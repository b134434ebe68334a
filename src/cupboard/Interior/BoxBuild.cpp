// How a drawer lays out its boards: its width, depth and facade follow the section through
// dependences; on every rebuild the box is fitted into the drawer's rectangle.
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/InteriorNodes.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/PartHelpers.h"
#include "cupboard/TCupboard.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "scene/SceneServices.h"

#include <algorithm>

using namespace PartHelpers;

// Fits a drawer into its section and sizes its boards. BuildDependences ties the drawer's width
// and depth and its facade to the neighbouring panels; Update3D reads the results, subtracts
// indents, runner gaps and covered borders, and places walls, bottom and facade in the remaining
// box. It also takes the runners off, and AfterUpdate puts them back once the joints between the
// boards have been analysed again, so the two belong together in that order. The boards hang under
// one group node, which GroupNodes creates on the first update that has a tree.
void TBoxPanel::BuildDependences()
{
    TDependPanel *L = FSection->GetLeft(), *R = FSection->GetRight(), *T = FSection->GetTop(), *B = FSection->GetBottom(),
                 *K = FSection->GetBack();
    // Without one of these neighbours no rule is made and nothing is unfixed, so the dimensions
    // keep their values.
    if (!L || !R || !T || !B || !K) return;
    // The drawer's own height and Y offset are missing here on purpose of the rules below, which
    // read them as inputs.
    Unfix({FSize.X, FSize.Z, FOffset.X, FOffset.Z, FFacade->RubricTop.get(), FFacade->RubricBottom.get()});
    TDeps &deps = FCupboard->FDependences;
    // With the left border at 0 and 0.016 thick and the right one at 0.584, the offset becomes
    // 0.016 and the width 0.568.
    deps.Add(*FSize.X)->SetExpression(Diff(S(R->FOffset.X), S(FOffset.X)));
    deps.Add(*FSize.Z)->SetExpression(Diff(S(K->FOffset.Z), S(FOffset.Z)));
    deps.Add(*FOffset.X)->SetExpression(Sum(S(L->FOffset.X), S(L->FSize.X)));
    // The box begins at the back face of the facade, so the depth rule above leaves the facade's
    // thickness out.
    deps.Add(*FOffset.Z)->SetExpression(Sum(S(FFacade->FOffset.Z), S(FFacade->FSize.Z)));
    // The facade reaches from the drawer's top to the section's top, over the top border's
    // edge (or half of it) when it covers it; the same downwards.
    deps.Add(*FFacade->RubricTop)
        ->SetExpression(Diff(Diff(Sum(S(FSection->FOffset.Y), S(FSection->FSize.Y)), S(FOffset.Y)), S(FSize.Y)));
    // AddExpression extends the rule added last, so this has to follow the RubricTop rule
    // directly.
    if (!FFacade->IsInsideTop()) deps.AddExpression(CoveredEdge(T, FFacade->FHalfTop));
    // For a section from 0.1 with height 0.7 and a drawer at 0.3 with height 0.2, this gives 0.2
    // below, and the rule above gives 0.8 - 0.3 - 0.2 = 0.3 on top.
    deps.Add(*FFacade->RubricBottom)->SetExpression(Diff(S(FOffset.Y), S(FSection->FOffset.Y)));
    if (!FFacade->IsInsideBottom()) deps.AddExpression(CoveredEdge(B, FFacade->FHalfBottom));
    // Creates the facade's own rules; the Select calls below then work the gaps into them, so they
    // cannot come earlier.
    FFacade->BuildDependences();
    deps.Select(FFacade->FSize.X);
    deps.SubtractExpression(V(FFacadeGapRight));
    deps.Select(FFacade->FSize.Y);
    deps.SubtractExpression(V(FFacadeGapBottom));
    deps.Select(FFacade->FOffset.X);
    deps.AddExpression(V(FFacadeGapLeft));
    deps.Select(FFacade->FOffset.Y);
    deps.AddExpression(V(FFacadeGapBottom));
}

void TBoxPanel::Update3D(TInfoFurnitureNode *parent)
{
    // The drawer's group is rebuilt through its parts, each with its own mark.
    FChanged = false;
    min = {static_cast<float>(FOffset.X->Value()), static_cast<float>(FOffset.Y->Value())};
    max = {static_cast<float>(FOffset.X->Value() + FSize.X->Value()), static_cast<float>(FOffset.Y->Value() + FSize.Y->Value())};
    // Written back into FSize.Z itself, so the depth rule must have been evaluated anew before
    // each call; otherwise the thickness would be taken off again.
    if (FFacade->IsInset()) FSize.Z->SetAbsValue(FSize.Z->Value() - FFacade->FSize.Z->Value());
    double depth = FSize.Z->Value();
    double height = FSize.Y->Value() - FIndentTop - FIndentBottom;
    // The side gaps make room for the runners: a width of 0.568 with 0.013 on either side leaves
    // 0.542.
    const double width = FSize.X->Value() - FSideGapLeft - FSideGapRight;
    const double x0 = FOffset.X->Value() + FSideGapLeft;
    double y0 = FOffset.Y->Value() + FIndentBottom;
    const double z0 = FFacade->FOffset.Z->Value() + FFacade->FSize.Z->Value();
    TDependPanel *T = FSection->GetTop(), *B = FSection->GetBottom();
    const double tY = T ? T->FSize.Y->Value() : 0.0, bY = B ? B->FSize.Y->Value() : 0.0;

    // The bottom-most and top-most drawers give up what their facades cover of the borders.
    auto *first = static_cast<TBoxPanel *>(FSection->FBoxs.front());
    // Relies on FBoxs being non-empty, ordered from the bottom up and holding TBoxPanel objects.
    // With a single drawer, first and last are the same.
    auto *last = static_cast<TBoxPanel *>(FSection->FBoxs.back());
    const int mode = FSection->FSettingsBoxs->FHeightMode;
    if (mode == 1 || this == first || this == last) {
        double g = first->FSize.Y->Value() - first->FIndentTop - first->FIndentBottom;
        if (!FFacade->IsInset()) g -= bY;
        // A single drawer continues from g, so that it loses both the bottom and the top border.
        double t = first == last ? g : last->FSize.Y->Value() - last->FIndentTop - last->FIndentBottom;
        if (!last->FFacade->IsInsideTop()) t -= tY;
        if (const auto *cover = dynamic_cast<const TCoverPanel *>(T)) {
            // Under a cover with a front offset the top border's thickness is given back, then the
            // front slat is taken off. A clear height of 0.2 with a border of 0.016 and a slat of
            // 0.08 gives 0.2 - 0.016 + 0.016 - 0.08 = 0.12.
            if (cover->FFrontOffset->Value() != 0.0 && !last->FFacade->IsInsideTop()) t += tY;
            if (TDependPanel *slat = FCupboard->FPanels[TCupboard::SlatFront]) t -= slat->FSize.Y->Value();
        }
        if (first == last) g = t;
        if (this == first) {
            height = g;
            // The height already lost bY, so raising the start by the same amount leaves the upper
            // edge where it was.
            if (!FFacade->IsInset()) y0 += bY;
        }
        if (this == last) height = t;
        if (mode == 1) {
            // In mode 1 the drawers share the smaller of the two end heights, each centred in its
            // own space: with 0.2 available and 0.15 shared, the box moves up by 0.025.
            const double m = std::min(g, t);
            y0 += (height - m) * 0.5;
            height = m;
        }
    }
    // Runners go now and come back on the new joints after the update.
    if (FGuideLength > 0.001) {
        // With runners the box is as deep as they are long, not as deep as the section.
        depth = FGuideLength;
        FSize.Z->SetValue(FGuideLength);
        // An empty name deletes the runners but leaves FGuideName, from which AfterUpdate
        // recreates them.
        SetGuides(QString(), false);
    }
    if (FSize.Z->Value() > FSection->FSize.Z->Value()) SetGuides(QString(), false);

    // What a board that is not let in takes from the side walls. A bottom of 0.004 lies under
    // them: in a box 0.15 high they start 0.004 higher and are 0.146 high.
    const double tb = FBottomInset ? 0.0 : FBottomPanel->FSize.Y->Value();
    const double tf = FFrontInset ? 0.0 : FFrontPanel->FSize.Z->Value();
    const double tk = FBackInset ? 0.0 : FBackPanel->FSize.Z->Value();
    const double leftX = FLeftPanel->FSize.X->Value(), rightX = FRightPanel->FSize.X->Value();
    for (TAssignPanel *side : {FLeftPanel.get(), FRightPanel.get()}) {
        side->FOffset.X->SetAbsValue(side == FLeftPanel.get() ? x0 : x0 + width - rightX);
        side->FOffset.Y->SetAbsValue(y0 + tb);
        side->FSize.Y->SetAbsValue(height - tb);
        side->FOffset.Z->SetAbsValue(z0 + tf);
        side->FSize.Z->SetAbsValue(depth - tf - tk);
    }
    // Places the front or back wall. A let-in one runs between the sides: 0.542 with sides of
    // 0.016 leaves 0.51. Its thickness in Z is not touched.
    const auto across = [&](TAssignPanel *wall, bool inset, double z) {
        const double s1 = inset ? leftX : 0.0, s2 = inset ? rightX : 0.0;
        wall->FOffset.X->SetAbsValue(x0 + s1);
        wall->FSize.X->SetAbsValue(width - s1 - s2);
        wall->FOffset.Y->SetAbsValue(y0 + tb);
        wall->FSize.Y->SetAbsValue(height - tb);
        wall->FOffset.Z->SetAbsValue(z);
    };
    across(FBackPanel.get(), FBackInset, z0 + depth - FBackPanel->FSize.Z->Value());
    across(FFrontPanel.get(), FFrontInset, z0);
    TAssignPanel *bottom = FBottomPanel.get();
    if (FBottomInset) {
        // Both thicknesses come off whether or not those walls are let in, because they occupy the
        // same strip of depth either way.
        const double front = FFrontPanel->FSize.Z->Value(), back = FBackPanel->FSize.Z->Value();
        bottom->FOffset.X->SetAbsValue(x0 + leftX);
        bottom->FSize.X->SetAbsValue(width - rightX - leftX);
        bottom->FOffset.Z->SetAbsValue(z0 + front);
        bottom->FSize.Z->SetAbsValue(depth - front - back);
    } else {
        bottom->FOffset.X->SetAbsValue(x0);
        bottom->FSize.X->SetAbsValue(width);
        bottom->FOffset.Z->SetAbsValue(z0);
        bottom->FSize.Z->SetAbsValue(depth);
    }
    bottom->FOffset.Y->SetAbsValue(y0 + FBottomIndent);

    // Null until the group exists. On the first pass the boards are updated without a parent node
    // and grouped further down.
    TInfoFurnitureNode *own = GetNode();
    for (TAssignPanel *wall : {FLeftPanel.get(), FRightPanel.get(), FBackPanel.get(), FFrontPanel.get()}) wall->Update3D(own);
    // A milled bottom reaches into the grooves; a plain one keeps its gaps to the walls.
    const auto grow = [](TDimension *size, TDimension *offset, double by, double at) {
        size->SetAbsValue(size->Value() + by);
        offset->SetAbsValue(offset->Value() + at);
    };
    if (FBottomInset && FMilling) {
        // A groove of 0.008 widens a bottom of 0.51 to 0.526 and moves it 0.008 outwards, so it
        // reaches equally far into both sides.
        grow(bottom->FSize.X, bottom->FOffset.X, 2 * FGrooveDepth, -FGrooveDepth);
        grow(bottom->FSize.Z, bottom->FOffset.Z, 2 * FGrooveDepth, -FGrooveDepth);
    } else {
        // The offset moves by the left gap alone; the size loses both gaps, which opens the right
        // one at the far edge.
        grow(bottom->FSize.X, bottom->FOffset.X, -(FBottomGapLeft + FBottomGapRight), FBottomGapLeft);
        grow(bottom->FSize.Z, bottom->FOffset.Z, -(FBottomGapBack + FBottomGapFront), FBottomGapFront);
    }
    bottom->Update3D(own);
    FFacade->Update3D(own);
    if (!FTree) return;
    if (!GetNode()) GroupNodes();
    if (GetNode() && FNode->GetParent() != parent) FCupboard->ReparentNode(FNode, parent);
    // The boards carry the geometry: the drawer's own group stays at the origin.
    if (GetNode())
        if (CFurnitureNode *engine = FNode->GetEngineNode()) engine->GetAbout()->ResetPlacement();
}

void TBoxPanel::GroupNodes()
{
    if (GetNode() || !FTree) return;
    for (TDependPanel *p : Parts()) InteriorNodes::LiftOut(FCupboard, p->GetNode());
    // The walls are picked only to be grouped: the user's selection comes back afterwards,
    // through the transform controller when the scene has one.
    CFurnitureTree *scene = FTree->SceneTree();
    ISelectionController *controller = scene->Controller();
    // False when there is no controller or it declines to save; the selection is then remembered
    // here by key.
    const bool saved = controller && controller->SaveSelection();
    std::vector<int32_t> keys;
    if (!saved)
        for (CFurnitureNode *n : scene->Selection()) keys.push_back(n->GetKey());
    FNode = InteriorNodes::GroupParts(FCupboard, FTree, [this] { for (TDependPanel *p : Parts()) p->SelectNode(); }, nullptr, FName);
    if (saved) {
        controller->RestoreSelection();
        return;
    }
    scene->DeselectAll();
    // Nodes are looked up again by key, not kept as pointers, so one that is gone after the
    // grouping is skipped.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        if (CFurnitureNode *n = scene->FindNodeByKey(*key)) scene->Select(n);
}

void TBoxPanel::UngroupNodes()
{
    if (GetNode() && FTree) InteriorNodes::DissolveGroup(FCupboard, FNode);
    // Cleared even without a tree, so that GroupNodes can build a new group later.
    FNode = nullptr;
}

void TBoxPanel::AfterUpdate()
{
    // The bottom takes part in the joints analysed here, so without its node there is nothing to
    // join and no fitting to place.
    if (!FBottomPanel->GetNode()) return;
    TInfoFurnitureNode *bottom = FBottomPanel->FNode;
    RefreshAnalysis(bottom);
    for (TAssignPanel *wall : {FLeftPanel.get(), FRightPanel.get(), FBackPanel.get(), FFrontPanel.get()})
        if (wall->GetNode()) {
            RefreshAnalysis(wall->FNode);
            InfoJoints::AnalysePairJoints(wall->FNode, bottom);
        }
    // The grooves the let-in bottom sits in belong to its joints with the walls.
    MarkGrooves(bottom, FMilling && FBottomInset, FGrooveWidth, FGrooveDepth, FRabbet);
    for (TDependPanel *p : Parts()) p->UpdateFittings();
    UpdateHands();
    // Comes after the joint analysis, since runners sit on joints. An empty name, as PrepareUpdate
    // leaves it for a runner that is too long, removes what remains.
    SetGuides(FGuideName, true);
}
