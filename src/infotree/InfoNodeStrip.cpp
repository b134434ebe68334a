// A product reduced to plain meshes for the planner regime, the edge marks of a node's meshes
// and the texts a draft prints for a panel's slot.
#include "framework/Error.h"
#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"

#include <unordered_set>

void TInfoFurnitureNode::StripToMeshes()
{
    std::vector<TInfoFurnitureNode *> leaves;
    CollectNodes(leaves, 0, true, false);
    if (FTree) {
        // The joints of the subtree go first: their figures go with the analysis below.
        const std::unordered_set<const TInfoFurnitureNode *> mine(leaves.begin(), leaves.end());
        auto &joints = FTree->Joints;
        std::vector<TInfoJoint *> kept, doomed;
        for (TInfoJoint *joint : joints)
            (mine.count(joint->FaceNode()) || mine.count(joint->EdgeNode()) ? doomed : kept).push_back(joint);
        joints = std::move(kept);
        for (TInfoJoint *joint : doomed) delete joint;
    }
    for (TInfoFurnitureNode *child : std::vector(FChildren)) child->StripToMeshes();
    NK_CHECK_TEXT((InfoObjs.size() == 1 && InfoObjs.front()) || FIsGroup, "(InfoObjs.size() == 1 && (*InfoObj) ) || FIsGroup");
    for (const auto &record : InfoObjs) record->Clear();
    Planes.clear();
    PlanesPanel.clear();
    PlanesEdge.clear();
    if (FTree) FTree->Notices.NodeStripping.Fire(this);
    DeleteMaster();
}

void TInfoFurnitureNode::SetEdgeVisible(bool visible, int32_t a, int32_t b)
{
    for (const auto &record : InfoObjs) record->SetEdgeMark(visible ? 1 : 0, a, b);
}

bool TInfoFurnitureNode::GetPanelSlotTexts(int32_t slot, QString &first, QString &second) const
{
    if (FIsGroup || FType != TypePanel) return false;
    first = GetMaterialName(slot);
    // An edge of the plate's own material has no band.
    if (slot != 0 && first == GetMaterialName(0)) {
        first = TranslateText(QStringLiteral("Нет кромки"));
        second = TranslateText(QStringLiteral("Кромка"));
    }
    return true;
}
