#pragma once
// Joints between panels: a face figure of one information node touching an edge figure of
// another. The information tree's joint list owns them; the joint analysis keeps the list in
// step with the geometry; the node sub-block "Стыки" stores the joints whose edge a node owns.
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoPayloads.h"

#include <cstdint>
#include <vector>

class TInfoFurnitureTree;

class TInfoJoint {
public:
    static constexpr uint16_t KindJoint = 256;

    // Milling data of a joint.
    struct TDataCutter {
        TInfoJoint *FJoint = nullptr;
        bool FIsCutter = false;
        double FDepth = 0;
        double FWidth = 0;
        bool FIsQuarter = false;
        uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    };

    TInfoJoint(TInfoFigure *face, TInfoFigure *edge, uint16_t kind);
    // A joint about to be read for the tree.
    explicit TInfoJoint(TInfoFurnitureTree *tree);
    virtual ~TInfoJoint();
    TInfoJoint(const TInfoJoint &) = delete;
    TInfoJoint &operator=(const TInfoJoint &) = delete;

    virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

    // The figures, bound on first use; none while a side cannot be bound.
    TInfoFigure *GetFace();
    TInfoFigure *GetEdge();
    TInfoFurnitureNode *FaceNode();
    TInfoFurnitureNode *EdgeNode();
    TInfoFurnitureTree *GetTree();
    // Whether the side is bound to a figure without trying to bind it.
    TInfoFigure *BoundFace() const { return FFaceNodeKey == -1 ? FFace : nullptr; }
    TInfoFigure *BoundEdge() const { return FEdgeNodeKey == -1 ? FEdge : nullptr; }
    // The planes and records of the bound sides (none for a side not bound), without visiting
    // the figures again: each record drop asks every joint of the tree.
    const TInfoPlane *BoundFacePlane() const { return OwnersOf(BoundFace(), FFaceOwners).Plane; }
    const TInfoPlane *BoundEdgePlane() const { return OwnersOf(BoundEdge(), FEdgeOwners).Plane; }
    const TInfoObj *BoundFaceRecord() const { return OwnersOf(BoundFace(), FFaceOwners).Record; }
    const TInfoObj *BoundEdgeRecord() const { return OwnersOf(BoundEdge(), FEdgeOwners).Record; }

    // The tree goes first: the joint no longer takes itself out of its index.
    void ForgetIndex(const TInfoFurnitureTree *tree);

    bool UpdateHidesEdge();
    double GetGap();
    D3DVECTOR GetDirection();
    D3DVECTOR GetCrossDirection();
    D3DVECTOR GetStartPoint();
    Geometry2D::TPoint2D GetSize();
    D3DVECTOR GetWorldDirection();
    D3DVECTOR GetWorldCrossDirection();
    D3DVECTOR GetWorldStartPoint();
    // The three above together, as called in that order, for a fraction of their cost.
    void GetWorldPlacement(D3DVECTOR &start, D3DVECTOR &direction, D3DVECTOR &cross);
    // A fitting's placement along the joint: no joint has one of its own (false, nothing filled);
    // the fitting places itself.
    template <class TPlacement> bool GetPlacement(TPlacement &) const { return false; }

    // The cached pair test of one run of the analysis; returns the kind (0: no joint).
    static uint16_t IsJoint(TInfoFigure *face, TInfoFigure *edge, double &overlap, double &distance, int32_t faceClass,
                            int32_t edgeClass);
    static bool CheckJointPair(TInfoFigure *face, TInfoFigure *edge, double &overlap, double &distance,
                               int32_t faceClass, int32_t edgeClass);

    uint16_t FKind = KindJoint;
    bool FReversed = false;
    bool FHidesEdge = false;
    int32_t FEdgeNodeKey = -1, FFaceNodeKey = -1, FEdgeIndex = -1, FFaceIndex = -1;
    TDataCutter FDataCutter;

private:
    TInfoFigure *Bind(int32_t &key, int32_t &index, TInfoFigure *&figure);
    D3DMATRIX EdgeWorld();
    void EdgeMinMax(D3DVECTOR &min, D3DVECTOR &max);
    // The edge's extents don't follow its axes: one chain of getters takes them once.
    struct TEdgeExtents {
        D3DVECTOR Min{}, Max{};
        bool Known = false;
    };
    void EdgeMinMax(TEdgeExtents &extents);
    D3DVECTOR DirectionWith(TEdgeExtents &extents);
    D3DVECTOR CrossDirectionWith(TEdgeExtents &extents);
    D3DVECTOR StartPointWith(TEdgeExtents &extents);

    // A figure's plane and record, remembered for the figure they were taken from (a figure
    // never changes its plane, nor a plane its record, and joints go before their figures).
    struct TOwners {
        const TInfoFigure *Figure = nullptr;
        const TInfoPlane *Plane = nullptr;
        const TInfoObj *Record = nullptr;
    };
    static const TOwners &OwnersOf(const TInfoFigure *figure, TOwners &known)
    {
        static const TOwners none;
        if (!figure) return none;
        if (known.Figure != figure) known = {figure, figure->FInfoPlane, figure->FInfoPlane->FInfoObj};
        return known;
    }

    // Where each side (0 face, 1 edge) is listed in its tree's joints by record, from the
    // moment it is bound until the joint goes or the side is read over.
    struct TIndexed {
        TInfoFurnitureTree *Tree = nullptr;
        const TInfoObj *Record = nullptr;
    };
    void Index(int side, const TInfoFigure *figure);
    void Unindex(int side);

    TInfoFigure *FFace = nullptr;
    TInfoFigure *FEdge = nullptr;
    TInfoFurnitureTree *FTree = nullptr;
    mutable TOwners FFaceOwners, FEdgeOwners;
    TIndexed FIndexed[2];
};

namespace InfoJoints {
// Joint classes of panel kinds: bits of the catalogue's joint type.
enum : int32_t { ClassDefault = 3, ClassGap = 0x6, ClassReach = 0xA, ClassFaceAsEdge = 0x10, ClassPartial = 0x20 };
// The nodes of node type 7 take part with their figures that generate joints.
constexpr int32_t TypeJointFigures = 7;

// Every figure of the node, in record, plane and figure order (hidden nodes included).
std::vector<TInfoFigure *> NodeFigures(TInfoFurnitureNode *node, int planeKind = 0);
int32_t FigureIndexInNode(TInfoFurnitureNode *node, const TInfoFigure *figure);
// The figure at that position of NodeFigures(node); none beyond them.
TInfoFigure *NodeFigureAt(TInfoFurnitureNode *node, int32_t index);
// The joint class of the node's panel kind (3 when the catalogue has none).
int32_t JointClass(TInfoFurnitureNode *node);

// How the joint analysis meets faces with edges and chooses among the candidates. Plain: every
// face against every edge, and a scan over all remaining candidates per joint; the pruned
// search finds the same joints in the same order, which the tests check against the plain one.
enum class TJointSearch { Pruned, Plain };
void AnalyseJoints(const std::vector<TInfoFurnitureNode *> &nodes, TJointSearch search = TJointSearch::Pruned);
void AnalyseNodeJoints(TInfoFurnitureNode *node);
void AnalysePairJoints(TInfoFurnitureNode *faceNode, TInfoFurnitureNode *edgeNode);
// Forgets the pair tests of the last search (figures may have moved or gone since).
void ForgetPairTests();

// Destroys the joints bound to a figure of the node (the node goes away).
void DeleteNodeJoints(TInfoFurnitureNode *node);
// Destroys the joints bound to a figure of the record or plane (its figures are rebuilt).
void DropJointsOnRecord(const TInfoObj *record);
void DropJointsOnPlane(const TInfoPlane *plane);
void ClearTreeJoints(TInfoFurnitureTree *tree);
// Binds every joint and destroys those that cannot be bound; true when any was destroyed.
bool RemoveUnboundJoints(TInfoFurnitureTree *tree);

// The node sub-block "Стыки" holding the joints whose edge the node owns.
class TBlockMemoryJoint : public TInfoNodeSubBlock {
public:
    TBlockMemoryJoint();
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options) override;
};
}
