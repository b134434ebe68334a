/*
 * Turns a node's measured box into a size caption in whole millimetres, and derives from type,
 * role flags and regime which controls are enabled. NodeSizeCaption takes the box and world matrix
 * from the engine object, SizeMillimetres measures the turned edges, and SizeCaption formats them.
 * SummaryEnables is independent of this path.
 */
#include "nodeframes/SummaryModel.h"

#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "nodeframes/NodeNumbers.h"
#include "scene/FurnitureAbout.h"
#include "scene/HierarchyTree.h"

#include <cmath>

namespace NodeFrames {

std::array<int, 3> SizeMillimetres(const D3DVECTOR &extent, const D3DMATRIX &world)
{
    // Each extent is turned as a separate edge vector, so a rotation leaves its length unchanged
    // while a scale in the matrix shows in the result: 0.6 under a scale of 2 gives 1200.
    const D3DVECTOR axes[3] = {{extent.x, 0, 0}, {0, extent.y, 0}, {0, 0, extent.z}};
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const D3DVECTOR &a = axes[i];
        // Row vectors: the direction times the upper 3 x 3 of the matrix.
        const double x = double(a.x) * world._11 + double(a.y) * world._21 + double(a.z) * world._31;
        const double y = double(a.x) * world._12 + double(a.y) * world._22 + double(a.z) * world._32;
        const double z = double(a.x) * world._13 + double(a.y) * world._23 + double(a.z) * world._33;
        const double length = std::sqrt(x * x + y * y + z * z);
        // Lengths of empty or unmeasured boxes stay within int.
        const double mm = std::min(RoundHalfEven(std::fabs(length / 0.001)), 2.0e9);
        // NaN passes through std::min and becomes 0 here; infinity has already been capped at
        // 2.0e9.
        out[std::size_t(i)] = std::isfinite(mm) ? int(mm) : 0;
    }
    return out;
}

QString SizeCaption(const std::array<int, 3> &size)
{
    return TranslateText(QStringLiteral("Объект (")) + QString::number(size[0]) + QLatin1Char('x') +
           QString::number(size[1]) + QLatin1Char('x') + QString::number(size[2]) + QLatin1Char(')');
}

QString NodeSizeCaption(const TInfoFurnitureNode &node)
{
    CFurnitureNode *engine = node.GetEngineNode();
    if (!engine || !engine->GetAbout()) return SizeCaption({0, 0, 0});
    const CFurnitureAbout &about = *engine->GetAbout();
    D3DVECTOR extent{about.m_vMax.x - about.m_vMin.x, about.m_vMax.y - about.m_vMin.y, about.m_vMax.z - about.m_vMin.z};
    // A box never measured has its minimum above its maximum.
    if (!(extent.x >= 0 && extent.y >= 0 && extent.z >= 0)) extent = {0, 0, 0};
    return SizeCaption(SizeMillimetres(extent, about.m_mWorld));
}

TSummaryEnables SummaryEnables(int32_t type, bool isGroup, int32_t roleFlags, bool plannerRegime)
{
    TSummaryEnables e;
    const bool part = type == TInfoFurnitureNode::TypeElement;
    // Editable must be set first, since the four flags below build on it. An editable group that
    // is not an element gets Decor and Composite, but neither Panel nor Part.
    e.Editable = (roleFlags & TInfoFurnitureNode::RoleFixedType) == 0 && !plannerRegime;
    e.Panel = !isGroup && !part && e.Editable;
    e.Decor = !part && e.Editable;
    e.Composite = isGroup && !part && e.Editable;
    e.Part = part && e.Editable;
    e.Replace = (roleFlags & TInfoFurnitureNode::RoleNoReplace) == 0 && !plannerRegime;
    e.PanelKinds = (roleFlags & TInfoFurnitureNode::RoleFixedKind) == 0;
    return e;
}

}
