#include "objects/Anchors.h"

#include "objects/ObjectRows.h"
#include "objects/ProductModel.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <cmath>

namespace Objects {

namespace {
D3DMATRIX Multiply(const D3DMATRIX &a, const D3DMATRIX &b)
{
    D3DMATRIX q;
    MultiplyMatrix(q, a, b);
    return q;
}
}

int32_t TAnchorsInfo::GetAnchorOf(int32_t key) const
{
    for (const TFurnitAnchored &a : FAnchored)
        if (a.AnchoredKey == key) return a.BaseKey;
    return 0;
}

std::vector<int32_t> TAnchorsInfo::CollectAnchored(int32_t baseKey, bool recursive) const
{
    std::vector<int32_t> out;
    for (const TFurnitAnchored &a : FAnchored) {
        if (a.BaseKey != baseKey) continue;
        out.push_back(a.AnchoredKey);
        if (recursive)
            for (const TFurnitAnchored &b : FAnchored)
                if (b.BaseKey == a.AnchoredKey) out.push_back(b.AnchoredKey);
    }
    return out;
}

TAnchorsInfo::TFurnitAnchored &TAnchorsInfo::Anchor(CFurnitureNode *base, CFurnitureNode *anchored, const TDBRowAnchor &row)
{
    RemoveAnchorings(anchored->GetKey());
    TFurnitAnchored a;
    a.AnchoredKey = anchored->GetKey();
    a.BaseKey = base->GetKey();
    a.BaseBound = base->GetAbout()->m_mWorld;
    a.AnchoredBound = anchored->GetAbout()->m_mWorld;
    a.IsReplace = row.IsReplace;
    a.IsInvisible = row.IsInvisible;
    a.IsCanLeashes = row.IsCanLeashes;
    // Offsets below a millimetre are noise of the editor.
    if (std::abs(row.Offset[0]) > 0.001 || std::abs(row.Offset[1]) > 0.001 || std::abs(row.Offset[2]) > 0.001)
        a.Offset = D3DVECTOR{float(row.Offset[0]), float(row.Offset[1]), float(row.Offset[2])};
    FAnchored.push_back(a);
    return FAnchored.back();
}

void TAnchorsInfo::RemoveAnchorings(int32_t key)
{
    FAnchored.erase(std::remove_if(FAnchored.begin(), FAnchored.end(),
                                   [key](const TFurnitAnchored &a) { return a.AnchoredKey == key || a.BaseKey == key; }),
                    FAnchored.end());
}

void TAnchorsInfo::FollowAnchor(CFurnitureNode *moved)
{
    if (!moved) return;
    std::vector<CFurnitureNode *> next;
    for (TFurnitAnchored &a : FAnchored) {
        if (a.BaseKey != moved->GetKey()) continue;
        CFurnitureNode *anchored = FTree->FindNodeByKey(a.AnchoredKey);
        if (!anchored) continue;
        D3DMATRIX inverse;
        if (InvertMatrix(inverse, a.BaseBound) < 0) continue;
        const D3DMATRIX baseNow = moved->GetAbout()->m_mWorld;
        // The anchored object keeps its place in the base's frame.
        const D3DMATRIX world = Multiply(Multiply(a.AnchoredBound, inverse), baseNow);
        FTree->SetNodeMatrix(anchored, world);
        FTree->ApplyMatrix(anchored, nullptr);
        a.BaseBound = baseNow;
        a.AnchoredBound = anchored->GetAbout()->m_mWorld;
        next.push_back(anchored);
    }
    for (CFurnitureNode *n : next) FollowAnchor(n);
}

CFurnitureNode *TAnchorsInfo::InsertByAnchor(const TDBRowObjectProduct &product, CFurnitureNode *base, const TDBRowAnchor &row,
                                             const TInsertContext &context)
{
    const int index = InsertToScene(product, FTree, 0, context);
    if (index < 0) return nullptr;
    CFurnitureNode *node = TopLevelNode(FTree, index);
    CFurnitureAbout *about = node->GetAbout();
    FTree->UpdateNodeBounds(node);
    const D3DVECTOR bottom{(about->m_vMin.x + about->m_vMax.x) / 2, about->m_vMin.y, (about->m_vMin.z + about->m_vMax.z) / 2};
    D3DVECTOR offset{};
    if (std::abs(row.Offset[0]) > 0.001 || std::abs(row.Offset[1]) > 0.001 || std::abs(row.Offset[2]) > 0.001)
        offset = D3DVECTOR{float(row.Offset[0]), float(row.Offset[1]), float(row.Offset[2])};
    // Model -> bottom centre at the origin -> offset -> slot frame -> base's world.
    const D3DMATRIX local = Multiply(Multiply(TranslationMatrix(D3DVECTOR{-bottom.x + offset.x, -bottom.y + offset.y,
                                                                          -bottom.z + offset.z}),
                                              row.SlotFrame()),
                                     base->GetAbout()->m_mWorld);
    about->m_vPivot = D3DVECTOR{};
    FTree->SetNodeMatrix(node, local);
    FTree->ApplyMatrix(node, nullptr);
    Anchor(base, node, row);
    return node;
}

}
