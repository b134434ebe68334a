/*
 * Collects the material slots of visible nodes and lists them twice, once per slot and once per
 * distinct name. TextureCandidates picks the nodes, and BuildTextureLists walks their records and
 * sorts the names. The entries hold raw pointers to records owned by the nodes, so they must not
 * outlive them.
 */
#include "nodeframes/TextureLists.h"

#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "nodeframes/NodeNumbers.h"
#include "scene/Shkaf.h"

#include <QStringList>
#include <algorithm>

namespace NodeFrames {

TInfoFurnitureNode *TTextureSlot::Node() const { return Record ? Record->Node() : nullptr; }

// The slot number may come from a later record's mesh but is looked up in the node's first record,
// so a number beyond that record's materials gives null.
TInfoMaterial *TTextureSlot::Material() const
{
    TInfoFurnitureNode *node = Node();
    if (!node || node->InfoObjs.empty() || Slot < 0) return nullptr;
    const TInfoMaterials &taken = node->InfoObjs.front()->Materials;
    return uint32_t(Slot) < taken.Count() ? taken.Get(uint32_t(Slot)) : nullptr;
}

std::vector<TInfoFurnitureNode *> TextureCandidates(TInfoFurnitureNode *node)
{
    std::vector<TInfoFurnitureNode *> out;
    if (!node) return out;
    for (int32_t type : {TInfoFurnitureNode::TypeDecor, TInfoFurnitureNode::TypeElement, TInfoFurnitureNode::TypeFitting})
        node->CollectNodes(out, type, false, false);
    std::erase_if(out, [](TInfoFurnitureNode *n) { return !n->IsStandalone(); });
    return out;
}

TTextureLists BuildTextureLists(const std::vector<TInfoFurnitureNode *> &candidates)
{
    // One walk collects the taken; the two lists are sorted views of it.
    std::vector<TTextureSlot> taken;
    // Runs parallel to taken: index i in both means the same slot, which the sorting and grouping
    // below rely on.
    QStringList names;
    for (TInfoFurnitureNode *node : candidates) {
        if (!node->IsVisible()) continue;
        for (const auto &record : node->InfoObjs) {
            const Obj *mesh = record->GetObj();
            if (!mesh) continue;
            for (int32_t k = 0; k < mesh->materials.Count(); ++k) {
                taken.push_back({record.get(), k});
                names << mesh->materials[k].name;
            }
        }
    }
    TTextureLists lists;
    QStringList distinct;
    std::vector<int> first;  // a slot of each distinct name, in walking order
    for (int i = 0; i < names.size(); ++i)
        if (std::none_of(distinct.begin(), distinct.end(), [&](const QString &d) { return SameName(d, names[i]); })) {
            distinct << names[i];
            first.push_back(i);
        }
    for (int d : SortedOrder(distinct)) lists.Groups.push_back({distinct[d], {}});
    for (int s : SortedOrder(names)) lists.Slots.push_back({names[s], {taken[std::size_t(s)]}});
    // Each group takes its taken in walking order and the spelling of its last slot.
    for (int i = 0; i < names.size(); ++i)
        for (TTextureEntry &group : lists.Groups)
            if (SameName(group.Name, names[i])) {
                // Respelling is harmless to later matches, since SameName already held: "Oak"
                // followed by "OAK" leaves one group named "OAK" with two slots.
                group.Name = names[i];
                group.Slots.push_back(taken[std::size_t(i)]);
                break;
            }
    return lists;
}

}
