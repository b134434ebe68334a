/*
 * Edits texture size, offset and rotation for a list of node and material pairs. Each edit reads a
 * pair's present state, changes some fields and stores the whole state back, so the other fields
 * keep their values. Pairs whose top-level object is not selected stay in the list and are skipped
 * for that edit. One render follows the whole pass.
 */
#include "viewtools/TexState.h"

#include "engine/NodeMaterials.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>

namespace ViewTools {

TEXTURESTATE TTexStateEdit::Get(const NODEPART &pair) const { return GetNodeTextureState(App, *Tree, pair.Node, pair.Part); }

bool TTexStateEdit::Selected(const NODEPART &pair) const
{
    // Selection is asked of the top-level object, not of the part; a node without such an object
    // counts as not selected.
    CFurnitureNode *top = Tree->GetTopLevelNode(pair.Node);
    return top && Tree->IsSelected(top);
}

bool TTexStateEdit::AddNodePart(CFurnitureNode *node, int32_t part)
{
    if (!Tree || !node) return false;
    for (const NODEPART &p : Pairs)
        if (p.Node == node && p.Part == part) return true;
    if (Pairs.empty() && Show) Show(GetNodeTextureState(App, *Tree, node, part));
    Pairs.push_back({node, part});
    return true;
}

bool TTexStateEdit::SetField(TTexField field, double value)
{
    if (!Tree || !App) return false;
    for (const NODEPART &p : Pairs) {
        if (!Selected(p)) continue;
        TEXTURESTATE s = Get(p);
        const float v = float(value);
        switch (field) {
        case TTexField::SizeU: s.TileSizeU = v; break;
        case TTexField::SizeV: s.TileSizeV = v; break;
        case TTexField::MoveU: s.OffsetU = v; break;
        case TTexField::MoveV: s.OffsetV = v; break;
        case TTexField::Angle: s.Angle = v; break;
        }
        SetNodeTextureState(App, *Tree, p.Node, p.Part, s);
    }
    App->Render();
    return true;
}

bool TTexStateEdit::FitTexture(double factorU, double factorV)
{
    if (!Tree || !App) return false;
    for (size_t i = 0; i < Pairs.size(); ++i) {
        const NODEPART &p = Pairs[i];
        if (!Selected(p)) continue;
        TEXTURESTATE s = Get(p);
        // The item's sizes; a size the item leaves at 0 is the model's own extent.
        const CFurnitureAbout *about = p.Node->GetAbout();
        const SizeFr &item = about->Item().sizes;
        const D3DVECTOR extent = about->m_vMax - about->m_vMin;
        // Given sizes are in millimetres while the model's extent is in metres, hence the factor
        // 1000. A negative extent counts as 0.
        auto size = [](float given, float own) { return double(given > 0 ? given : std::max(0.0f, own * 1000)); };
        const double d[3] = {size(item.height, extent.y), size(item.width, extent.x), size(item.depth, extent.z)};
        const double largest = std::max({d[0], d[1], d[2]}), smallest = std::min({d[0], d[1], d[2]});
        // Taking the largest and smallest from the sum leaves the middle: 2000, 600 and 400 give
        // 600. Factors of 1 then set U to 2000 and V to 600; a factor of -0.5 halves the present
        // size.
        const double middle = d[0] + d[1] + d[2] - largest - smallest;
        s.TileSizeU = float(factorU > 0 ? largest / factorU : s.TileSizeU * -factorU);
        s.TileSizeV = float(factorV > 0 ? middle / factorV : s.TileSizeV * -factorV);
        if (i == 0 && Show) Show(s);
        SetNodeTextureState(App, *Tree, p.Node, p.Part, s);
    }
    App->Render();
    return true;
}

}
