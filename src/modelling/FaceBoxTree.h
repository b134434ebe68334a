#pragma once
// A bounding-box tree over the faces of a mesh, so that a Boolean operation meets each face only
// with the faces near it: the faces whose box overlaps a box, and those whose widened box meets
// a line. Both queries answer in ascending face order, so the work done on the candidates runs
// in the same order as a walk over every face would.
#include "modelling/BoolMesh.h"

#include <cstdint>
#include <vector>

class TFaceBoxTree {
public:
    struct TBox {
        BoolPoint3 lo, hi;
    };
    // One box per face (the index is the face); the line queries widen every box by
    // lineMargin on every side.
    explicit TFaceBoxTree(std::vector<TBox> boxes, double lineMargin = 0);
    // The line queries' boxes widened by another margin (the tree over the boxes stays).
    void WidenForLines(double lineMargin);

    // Faces whose box overlaps the box (touching counts).
    void Overlapping(const TBox &box, std::vector<int32_t> &out) const;
    // Faces whose widened box meets the line through p along d.
    void OnLine(const BoolPoint3 &p, const BoolPoint3 &d, std::vector<int32_t> &out) const;

    // A walk along part of a line for the nearest crossing: the faces whose widened box meets
    // p + s d for from <= s <= to, the boxes nearer to s = 0 first; a box whose nearest |s| lies
    // beyond Reach() is passed over with everything in it. The order of the faces is not
    // ascending: the caller's choice among equals must not depend on it.
    struct TLineVisitor {
        virtual double Reach() const = 0;
        virtual void Face(int32_t face) = 0;

    protected:
        ~TLineVisitor() = default;
    };
    void NearestOnLine(const BoolPoint3 &p, const BoolPoint3 &d, double from, double to, TLineVisitor &visit) const;

private:
    struct TNode {
        TBox Box;
        int32_t Left = -1, Right = -1;  // children, or -1 for a leaf
        int32_t First = 0, Count = 0;   // a leaf's faces in FOrder
    };
    // A box widened for the line queries, in double as the slab test runs.
    struct TWideBox {
        double Lo[3], Hi[3];
    };
    // Two widened boxes axis by axis side by side, so that one slab test meets both: an inner
    // node's children, or two faces of a leaf.
    struct TWidePair {
        double Lo[3][2], Hi[3][2];
    };
    int32_t Build(int32_t first, int32_t count, std::vector<float> &centres);

    std::vector<TBox> FBoxes;
    std::vector<TWideBox> FWideFaces, FWideNodes;
    std::vector<int32_t> FOrder;
    std::vector<TNode> FNodes;
    // By node: an inner node's children's widened boxes; a leaf's faces two by two from
    // FLeafPairs[FPairsAt[node]] (the walk nearest first reads these).
    std::vector<TWidePair> FChildPairs, FLeafPairs;
    std::vector<int32_t> FPairsAt;
};
