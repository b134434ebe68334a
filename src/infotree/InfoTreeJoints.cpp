// The information tree's joints between panels, and the planes a node's read has checked.
#include "infotree/InfoTree.h"
#include "infotree/InfoJoint.h"

#include <cstring>
#include <type_traits>

using namespace InfoFurniture;

// ---------------------------------------------------------------- joints

void TInfoFurnitureTree::ClearJoints()
{
    // The tree owns its joints, so they are deleted here; emptying the list afterwards leaves no
    // dangling pointers in it.
    for (TInfoJoint *joint : Joints) delete joint;
    Joints.clear();
}

// The sides are not interchangeable: a joint with face A and edge B is not found by asking for
// face B and edge A.
TInfoJoint *TInfoFurnitureTree::FindJoint(TInfoFigure *face, TInfoFigure *edge) const
{
    for (TInfoJoint *joint : Joints)
        if (joint->GetFace() == face && joint->GetEdge() == edge) return joint;
    return nullptr;
}

// Either side may match, and a figure with several joints yields the earliest in list order.
TInfoJoint *TInfoFurnitureTree::FindJointOfFigure(TInfoFigure *figure) const
{
    for (TInfoJoint *joint : Joints)
        if (joint->GetFace() == figure || joint->GetEdge() == figure) return joint;
    return nullptr;
}

// The result points into the index itself, so it must not be kept across changes to that index.
// Null means the record has no entry.
const std::vector<TInfoJoint *> *TInfoFurnitureTree::JointsOnRecord(const TInfoObj *record) const
{
    const auto found = FJointsOfRecord.find(record);
    return found == FJointsOfRecord.end() ? nullptr : &found->second;
}

// The reference is to storage the tree reuses: outside a write pass the next call overwrites it,
// within one it lasts until the index is rebuilt.
const std::vector<TInfoJoint *> &TInfoFurnitureTree::JointsWithEdgeOn(const TInfoFurnitureNode *node)
{
    static const std::vector<TInfoJoint *> none;
    if (FWritePass == 0) {
        // A node written on its own: one look over the joints.
        FEdgeScan.clear();
        for (TInfoJoint *joint : Joints)
            if (TInfoFigure *edge = joint->GetEdge(); edge && edge->Node() == node) FEdgeScan.push_back(joint);
        return FEdgeScan;
    }
    // With FWritePass 5 and FEdgeIndexPass 4 the index is rebuilt and stamped 5, so later nodes of
    // pass 5 only look themselves up. Joints added or deleted in between would not be noticed.
    if (FEdgeIndexPass != FWritePass) {
        // Every node of the tree asks in one pass: the joints are sorted out by node once.
        FJointsByEdgeNode.clear();
        // The edge's record as the joint remembers it: one object visited instead of three.
        for (TInfoJoint *joint : Joints)
            if (joint->GetEdge()) FJointsByEdgeNode[joint->BoundEdgeRecord()->Node()].push_back(joint);
        FEdgeIndexPass = FWritePass;
    }
    const auto found = FJointsByEdgeNode.find(node);
    return found == FJointsByEdgeNode.end() ? none : found->second;
}

// Appends to `out` without clearing it. Both sides must match, so a null owner yields nothing, and
// joints running the other way need a second call with the owners swapped.
void TInfoFurnitureTree::CollectJointsBetween(std::vector<TInfoJoint *> &out, TInfoFurnitureNode *faceOwner,
                                              TInfoFurnitureNode *edgeOwner) const
{
    for (TInfoJoint *joint : Joints) {
        TInfoFurnitureNode *face = joint->FaceNode(), *edge = joint->EdgeNode();
        if (faceOwner && faceOwner->IsInSubtree(face) && edgeOwner && edgeOwner->IsInSubtree(edge)) out.push_back(joint);
    }
}

// ---------------------------------------------------------------- planes checked during a node's read

namespace {
template <class T> void KeepBytes(std::vector<unsigned char> &kept, const TRecordArray<T> &values)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const auto *bytes = reinterpret_cast<const unsigned char *>(values.data());
    kept.assign(bytes, bytes + values.size() * sizeof(T));
}
template <class T> bool SameBytes(const std::vector<unsigned char> &kept, const TRecordArray<T> &values)
{
    // Sizes are compared first, so memcmp never reads past the shorter array; the empty test keeps
    // null data pointers away from it.
    return kept.size() == values.size() * sizeof(T) &&
           (kept.empty() || std::memcmp(kept.data(), values.data(), kept.size()) == 0);
}
}

void TInfoFurnitureTree::NoteCheckedPlanes(const TInfoObj *record)
{
    const Obj *mesh = record ? record->GetObj() : nullptr;
    // There is one slot: noting another record replaces the last, and a record without a mesh
    // empties it.
    FCheckedRecord = mesh ? record : nullptr;
    if (!mesh) return;
    FCheckedWorld = record->WorldMatrix();
    KeepBytes(FCheckedVertices, mesh->vertices);
    KeepBytes(FCheckedFaces, mesh->faces);
}

bool TInfoFurnitureTree::CheckedPlanesStillHold(const TInfoObj *record) const
{
    if (!record || record != FCheckedRecord) return false;
    const Obj *mesh = record->GetObj();
    if (!mesh) return false;
    const D3DMATRIX world = record->WorldMatrix();
    // The comparison is bitwise, so even 0.0 turned into -0.0 counts as a change. The small matrix
    // goes first, sparing the longer arrays when the object moved.
    return std::memcmp(&world, &FCheckedWorld, sizeof world) == 0 && SameBytes(FCheckedVertices, mesh->vertices) &&
           SameBytes(FCheckedFaces, mesh->faces);
}

void TInfoFurnitureTree::ForgetCheckedPlanes(const TInfoObj *record)
{
    // Clearing the pointer is enough, since CheckedPlanesStillHold tests it before the kept bytes.
    // Null forgets whichever record is held.
    if (!record || record == FCheckedRecord) FCheckedRecord = nullptr;
}
