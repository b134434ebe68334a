// The drawers of one section as a group: the section's drawer settings copied into each, the
// section's height shared out among them, and the plate material of a drawer's six parts.
#include "cupboard/Interior/BoxPanel.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/PartHelpers.h"
#include "cupboard/TCupboard.h"
#include "infotree/InfoNode.h"

using namespace PartHelpers;

namespace {
// The facade covers the front edge of a bounding part: its height belongs to the drawers.
bool CoversBottom(const TFrontPanel *f) { return !f->IsInsideBottom(); }
bool CoversTop(const TFrontPanel *f) { return !f->IsInsideTop(); }
}

// Builds a new expression over the border's Y size, so the result follows that size when it
// changes. With an edge of 0.016 a half overlay yields 0.008, a full one 0.016.
TExpr *TBoxPanel::CoveredEdge(const TDependPanel *border, bool half)
{
    TExpr *edge = S(border->FSize.Y);
    return half ? Dependences::MakeProduct<double, double>(edge, 0.5) : edge;
}

TExpr *TBoxPanel::MakeMultByInt(int32_t count, TExpr *e)
{
    return new Dependences::TPExpressionMult<double>(e, new Dependences::TPExpressionConst<double, int32_t>(count));
}

// Works in three steps: copies the settings, builds one expression for the height left to the
// drawers without their own, then stacks the drawers by offset. AddExpression and
// SubtractExpression name no target: they extend the dependency last passed to deps.Add, so no
// other Add may come between a dependency and its terms.
void TBoxPanel::ApplyGroupSettings(const std::vector<TDependPanel *> &drawers, TSectionCupboard *section)
{
    // The code below takes drawers.front() and size() - 1, so an empty group has to leave here.
    if (drawers.empty()) return;
    const TSettingsBoxs &s = *section->FSettingsBoxs;
    for (TDependPanel *part : drawers) {
        auto *b = static_cast<TBoxPanel *>(part);
        // A drawer with its own height keeps it; the others are released so that the shared height
        // can drive them. Offsets are released for every drawer, because stacking computes them
        // all.
        b->FSize.Y->FFixed = b->FFixedHeight;
        b->FOffset.Y->FFixed = false;
        b->FFrontInset = s.FFrontInclude;
        b->FBackInset = s.FBackInclude;
        b->FBottomInset = s.FBottomInclude;
        b->SetFacadeInset(s.FIncludeFront);
        b->FLeftPanel->SetPresent(s.FIsLeft);
        b->FRightPanel->SetPresent(s.FIsRight);
        b->FFrontPanel->SetPresent(s.FIsFrontPanel);
        b->FBackPanel->SetPresent(s.FIsBackPanel);
        b->SetFacadePresent(s.FIsFront);
        // In mode 2 each drawer keeps the gaps and indents it already has. Otherwise FIndentFront
        // is read in the order left, right, top, bottom.
        if (s.FHeightMode != 2) {
            b->FSideGapLeft = s.FIndentFront[0];
            b->FSideGapRight = s.FIndentFront[1];
            b->FIndentTop = s.FIndentFront[2];
            b->FIndentBottom = s.FIndentFront[3];
        }
        b->FGuideName = s.FGuides;
        b->FHandName = s.FHands;
        b->FHandCount = s.FCountHands;
        b->FHandGap = s.FGapHands;
        b->FHandHeight = s.FHeightHands;
        b->FMilling = s.FIsCutter;
        b->FGrooveWidth = s.FCutterWidth;
        b->FGrooveDepth = s.FCutterDepth;
        b->FRabbet = s.FCutterIsQuarter;
        b->FGuideHeight = s.FGuideHeight;
        // Passing false means the runners are not put on the joints here. The guide name and
        // height are already copied at this point.
        b->SetGuides(s.FGuides, false);
        b->FBottomIndent = s.FRubricBottom;
        b->FBottomGapRight = s.FGapBottomRight;
        b->FBottomGapLeft = s.FGapBottomLeft;
        b->FBottomGapFront = s.FGapBottomFront;
        b->FBottomGapBack = s.FGapBottomBack;
        b->FFacade->FDepthMode = s.FTypeFront;
    }
    auto *first = static_cast<TBoxPanel *>(drawers.front());
    TDependPanel *top = section->GetTop(), *bottom = section->GetBottom();
    // This dimension holds the total height for the drawers without their own. It is cleared and
    // released first, since its value comes from the expression built below.
    TDimension *q = s.FHeightBoxs.FDimension;
    q->SetAbsValue(0.0);
    q->FFixed = false;
    TDeps &deps = section->FCupboard->FDependences;
    // Total = section height - fixed drawers + covered edges - gaps. Section 0.7, three drawers,
    // one fixed at 0.2, two covered edges of 0.016, top and bottom gaps of 0.002 and 0.003 between
    // drawers: 0.7 - 0.2 + 0.032 - 0.004 - 0.006 = 0.522, so the two free drawers get 0.261 each.
    deps.Add(*q)->SetExpression(S(section->FSize.Y));
    int32_t count = 0;
    for (TDependPanel *part : drawers) {
        if (static_cast<TBoxPanel *>(part)->FFixedHeight) deps.SubtractExpression(S(part->FSize.Y));
        else ++count;
    }
    // The first drawer's facade stands for the group; the loop above gave all facades the same
    // inset.
    const TFrontPanel *facade = first->FFacade;
    if (CoversBottom(facade) && bottom) deps.AddExpression(CoveredEdge(bottom, facade->FHalfBottom));
    // A cover panel with a non-zero front offset adds no height at the top.
    const auto *cover = dynamic_cast<const TCoverPanel *>(top);
    if (CoversTop(facade) && top && !(cover && cover->FFrontOffset->Value() != 0.0))
        deps.AddExpression(CoveredEdge(top, facade->FHalfTop));
    // The gaps between drawers number one less than the drawers, so a single drawer multiplies
    // FGapBetween by 0.
    deps.SubtractExpression(Sum(Sum(S(s.FGapTop), S(s.FGapBottom)),
                                MakeMultByInt(static_cast<int32_t>(drawers.size()) - 1, S(s.FGapBetween))));
    if (count > 0)
        for (TDependPanel *part : drawers)
            if (!static_cast<TBoxPanel *>(part)->FFixedHeight)
                deps.Add(*part->FSize.Y)->SetExpression(Dependences::MakeProduct<double, double>(S(q), 1.0 / count));
    // The lowest drawer goes down by the same edge that was added to the total. Section offset
    // 0.1, bottom gap 0.002 and edge 0.016 put it at 0.086.
    deps.Add(*first->FOffset.Y)->SetExpression(Sum(S(section->FOffset.Y), S(s.FGapBottom)));
    if (CoversBottom(facade) && bottom) deps.SubtractExpression(CoveredEdge(bottom, facade->FHalfBottom));
    for (std::size_t j = 1; j < drawers.size(); ++j) {
        TDependPanel *below = drawers[j - 1];
        // Each drawer rests on the one before it, which is why the list must run bottom to top.
        // With 0.086 and a height of 0.2 below, and a gap of 0.003, the next starts at 0.289.
        deps.Add(*drawers[j]->FOffset.Y)->SetExpression(Sum(Sum(S(below->FOffset.Y), S(below->FSize.Y)), S(s.FGapBetween)));
    }
}

void TBoxPanel::SetPlateMaterial(const QString &name)
{
    // Without nodes nothing happens at all: the class defaults below keep their values too.
    if (!FLeftPanel->GetNode()) return;
    for (TDependPanel *p : Parts()) p->SetPlateMaterial(name);
    TSettings &s = ClassSettings();
    s.PlateMaterial = s.LeftPlate = s.RightPlate = s.BackPlate = s.FrontPlate = s.BottomPlate = s.FacadePlate = name;
}

bool TBoxPanel::GetPlateMaterial(QString &name)
{
    // One material for all six parts, or none.
    name.clear();
    if (!FLeftPanel->GetNode()) return true;
    QString left;
    FLeftPanel->GetPlateMaterial(left);
    for (TDependPanel *p : Parts()) {
        QString own;
        p->GetPlateMaterial(own);
        // One differing part leaves the name empty. The result is true either way, so a caller
        // recognises mixed materials by the empty name.
        if (own != left) return true;
    }
    name = left;
    return true;
}
