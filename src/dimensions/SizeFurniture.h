#pragma once
// The fitting item (style 9): a copy of a fitting with its drill holes. The item keeps the
// fitting's model in a tree of its own and inserts it into the base's scene tree as a
// top-level object, placed by its own scales, turns and offsets; the copy is moved by the snap
// search, turned by typed angles, nudged by the arrow keys and copied or mirrored by the
// fitting instruments. Its record: the private tree's image (options 1), the six placement
// vectors, copy key, owner key, hole count and the holes (point, direction).
#include "dimensions/BindSearch.h"
#include "dimensions/SizeMinimum.h"

#include <memory>
#include <optional>

class CFurnitureTree;

namespace Dimensions {

class TSizeFurniture : public TSizeMinimum {
public:
    struct THole {
        D3DVECTOR Point{}, Direction{};
    };
    // Axis locks of every fitting item, held while X, Y or Z is down.
    enum : uint8_t { LockX = 1, LockY = 2, LockZ = 4 };
    static uint8_t AxisLocks;
    // The item the last press selected (its own mouse handling).
    static TSizeFurniture *Hovered;

    TSizeFurniture(TSizeBaze *base, int view, CFurnitureNode *node);
    ~TSizeFurniture() override;

    bool IsInView(int view) const override;
    void AttachToTree(CHierarchyTree *tree, int) override { Rebuild(tree); }
    void Attach(CHierarchyTree *tree, int) override { Rebuild(tree); }
    bool StandsForNode(int32_t key) const override { return Present && key == CopyKey; }
    void PrePaint(QPainter &painter, int view) override;
    void KeyDown(int &key, int shift) override;
    void KeyUp(int &key, int shift) override;
    void MouseDown(int button, int shift, const TDimMouse &m) override;
    void MouseUp(int, int, const TDimMouse &) override { MouseLatch = false; }
    void CreateMouseUp(const TDimMouse &m) override;
    void CreateMouseMove(const TDimMouse &m) override;
    double HitDistance(int, int, int) override { return -1; }
    int32_t StreamSize(int mode) const override;
    void WriteBody(TMemoryCursor &c, int mode) const override;
    void ReadBody(TMemoryCursor &c, int mode) override;

    // The fitting's own model: fill it (and Holes) before the first placement.
    CFurnitureTree &PrivateTree() { return *FPrivate; }
    // The copy in the target tree (looked up by key: the scene may have lost it).
    CFurnitureNode *CopyNode() const;
    CFurnitureTree *TargetTree() const { return FTarget; }

    // Inserts the copy into the tree; a copy that overlaps nothing and whose owner is gone
    // leaves it again.
    void Rebuild(CHierarchyTree *tree);
    void ApplyPlacement();
    // The first step of a move or copy: the base point snaps anywhere, the copy included.
    void PickBasePoint(const TDimMouse &m);
    // Later steps: the copy follows the snap point, never along the line of sight, held to the
    // locked axes.
    void MoveStep(const TDimMouse &m);
    // Rotation B in radians; the base point stays on its spot of the fitting.
    void SetRotation(const D3DVECTOR &angles);
    TWorldHole GetWorldHole(int index) const;
    bool HitTest(const TDimMouse &m) const;
    D3DVECTOR GetCenter() const;
    // The copy placed by a matrix (scale, turn and offset taken from it, a reflection as a
    // negative Y scale): rotation B becomes zero, the drag offset zero.
    void SetPlacementMatrix(const D3DMATRIX &m);
    D3DMATRIX PlacementMatrix() const;
    void SetDragOffset(const D3DVECTOR &v);
    // The drag offset joins the offset (the copy stays where it is).
    void FoldDragOffset();
    // The record part of another fitting item taken over (the copy instruments).
    void TakeRecordPart(const TSizeFurniture &source);

    std::vector<THole> Holes;
    bool Present = false;
    // Metres: the size of the hole marks.
    double HoleMarkSize = 0.005;
    D3DVECTOR ScaleA{1, 1, 1}, Offset{}, RotationA{}, ScaleB{1, 1, 1}, RotationB{}, DragOffset{};
    int32_t CopyKey = -1;
    D3DVECTOR BasePoint{}, LocalBasePoint{};
    int32_t OwnerKey = -1;
    std::unique_ptr<TBindPoint> Bind;
    bool MouseLatch = false;

private:
    bool OwnerPresent(CHierarchyTree *tree) const;
    bool OverlapsOthers() const;
    D3DVECTOR ScreenRight() const;

    CFurnitureTree *FTarget = nullptr;
    std::unique_ptr<CFurnitureTree> FPrivate;
    // The copy key as the record held it: the copy is made again, under a fresh key, by every
    // attach, so the record keeps the key it was read with (a save without an edit writes the
    // bytes it read); none for an item made here.
    std::optional<int32_t> FRecordCopyKey;
    mutable int32_t FTreeSize = 0;
};

// Euler angles (about X, Y, Z; rows E = Rx Ry Rz) of a rotation matrix's upper 3 x 3.
D3DVECTOR AnglesOfRotation(const D3DMATRIX &m);

}
