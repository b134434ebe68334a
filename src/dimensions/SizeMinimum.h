#pragma once
// The common base of the dimension items: the view the item was made in, the node it belongs
// to, its texts, model polyline, arrows and handles, and the item record (style, marker,
// version 0, size 21, view, node key) in front of each type's own part.
#include "dimensions/DimViews.h"
#include "dimensions/Text3D.h"

#include <memory>
#include <vector>

class CFurnitureNode;
class CHierarchyTree;
class QPainter;

namespace Dimensions {

class TSizeBaze;

struct TSizeArrow {
    D3DVECTOR Tip{}, Direction{}, Side{};
};

class TSizeMinimum {
public:
    TSizeMinimum(TSizeBaze *base, int view, CFurnitureNode *node);
    virtual ~TSizeMinimum() = default;
    TSizeMinimum(const TSizeMinimum &) = delete;
    TSizeMinimum &operator=(const TSizeMinimum &) = delete;

    // Distance in pixels from the mouse to the polyline and the handles; -1 when the item is
    // not in that view or has no handles.
    virtual double HitDistance(int x, int y, int view);
    virtual bool IsInView(int view) const;
    virtual void Update() {}
    // What a second Update straight after the last one does, nothing having changed since.
    virtual void UpdateAgain() { Update(); }
    virtual void AttachToTree(CHierarchyTree *tree, int view);
    virtual bool StepBack() { return false; }
    virtual bool StandsForNode(int32_t) const { return false; }

    // The type's own steps: what other programs keep in a table per type (TOperations) is
    // these virtual functions. No type acts on the creation press; its release places.
    virtual void CreateMouseUp(const TDimMouse &) {}
    virtual void CreateMouseDown(const TDimMouse &) {}
    virtual void CreateMouseMove(const TDimMouse &) {}
    virtual void DragHandle(const TDimMouse &, int) {}
    // Before the texts paint: lays the texts on the item.
    virtual void Paint(QPainter &, int) {}
    // Before the lines and texts: what the type draws on the view itself (arcs, fills).
    virtual void BeforePaint(QPainter &, int) {}
    virtual void RefreshAnchors(int) {}
    virtual void MakeHandles(int) {}
    virtual void ViewUpdate(int) {}
    // Before the items' lines: what the item draws of its own in every view (fitting holes).
    virtual void PrePaint(QPainter &, int) {}
    // The keys and presses every item sees after the base.
    virtual void KeyDown(int &, int) {}
    virtual void KeyUp(int &, int) {}
    virtual void MouseDown(int, int, const TDimMouse &) {}
    virtual void MouseUp(int, int, const TDimMouse &) {}
    virtual bool SetOrientation(int, uint8_t) { return false; }
    virtual void Attach(CHierarchyTree *, int) {}
    virtual int32_t StreamSize(int mode) const = 0;
    virtual void WriteBody(TMemoryCursor &c, int mode) const = 0;
    virtual void ReadBody(TMemoryCursor &c, int mode) = 0;

    // The record: 0 when the item is not stored, else the type part plus 21.
    int32_t GetStreamSize(int mode) const;
    void Write(TMemoryCursor &c, int mode) const;
    void Read(TMemoryCursor &c, int mode);
    // Finds the node again by its key (nothing without a tree).
    void FindNode(CHierarchyTree *tree);
    // The paint lock of every text of the item, raised around every render.
    void LockTexts();
    void UnlockTexts();

    int32_t View;
    uint8_t Style = 0;
    TSizeBaze *Base;
    bool Visible = false;
    bool Dirty = false;
    std::vector<TSizeArrow> Arrows;
    std::vector<QPointF> ScreenPoints;
    std::vector<D3DVECTOR> Polyline;
    bool DrawPolyline = true;
    std::vector<std::unique_ptr<TText3D>> Texts;
    std::vector<D3DVECTOR> Handles;
    CFurnitureNode *Node;
    int32_t NodeKey;
    bool RebindPending = false;

protected:
    void SetCounts(int polyline, int handles, int arrows);
    // Whether the item belongs to the base's current node.
    bool OfCurrentNode() const;
};

}
