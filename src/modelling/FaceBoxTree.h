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
    // One box per face (the index is the face).
    explicit TFaceBoxTree(std::vector<TBox> boxes);

    // Faces whose box overlaps the box (touching counts).
    void Overlapping(const TBox &box, std::vector<int32_t> &out) const;
    // Faces whose box, widened by margin on every side, meets the line through p along d.
    void OnLine(const BoolPoint3 &p, const BoolPoint3 &d, double margin, std::vector<int32_t> &out) const;

private:
    struct TNode {
        TBox Box;
        int32_t Left = -1, Right = -1;  // children, or -1 for a leaf
        int32_t First = 0, Count = 0;   // a leaf's faces in FOrder
    };
    int32_t Build(int32_t first, int32_t count);

    std::vector<TBox> FBoxes;
    std::vector<int32_t> FOrder;
    std::vector<TNode> FNodes;
};
