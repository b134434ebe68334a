/*
 * Turns the root products of a scene that stand in regime 1 into text labels with a world anchor.
 * PlannerLabels walks the top level and keeps the nodes PlannerLabel accepts; PlannerLabelHeight
 * separately gives the font size for the current zoom.
 */
#include "regimes/PlannerLabels.h"

#include "framework/NumberFormat.h"
#include "infotree/InfoNode.h"
#include "regimes/NodeRegime.h"
#include "regimes/ViewRegime.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <cmath>

using NumberFormat::FloatToStr;

namespace Regime {

bool PlannerLabel(TInfoFurnitureNode *node, TPlannerLabel &label)
{
    TInfoNodeRegime *regime = FindNodeRegime(node);
    if (!regime || regime->GetRegime() != int32_t(Regime2DPlanner)) return false;
    CFurnitureNode *scene = node->GetEngineNode();
    CFurnitureAbout *about = scene ? scene->GetAbout() : nullptr;
    // An inverted x range means the box holds nothing, so there is no centre to label.
    if (!about || about->m_vMin.x > about->m_vMax.x) return false;
    // The box is in the object's own axes: the label goes where the object stands.
    const D3DVECTOR lo = about->m_vMin, hi = about->m_vMax;
    const D3DVECTOR centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    TransformPoint(label.Anchor, node->GetHeightAboveFloor() < 0 ? lo : centre, about->m_mWorld);
    const PRODUCTDESCRIPTION &p = about->m_Product;
    label.Name = p.name;
    label.Full = p.name + QLatin1Char('\n') + FloatToStr(double(p.height)) + QLatin1Char('x') +
                 FloatToStr(double(p.width)) + QLatin1Char('x') + FloatToStr(double(p.depth));
    return true;
}

std::vector<TPlannerLabel> PlannerLabels(CFurnitureTree *tree)
{
    std::vector<TPlannerLabel> labels;
    for (int i = 0; tree && i < tree->Count(); ++i) {
        TPlannerLabel label;
        if (PlannerLabel(GetInfoNode(tree->GetNodeAt(i)), label)) labels.push_back(label);
    }
    return labels;
}

int PlannerLabelHeight(float screenScale)
{
    // The height grows with the square root of the scale: scale 1 gives 51, scale 0.25 gives 25.5,
    // rounded to 26. A negative scale counts as 0.
    return int(std::lround(std::sqrt(std::max(0.0f, screenScale)) * 34 * 1.5));
}

}
