#pragma once
// The items that carry text rather than a measured value: the callout (a leader from a point of
// the model to a knee, a shelf, a text above and one below it) and the free text on a point.
#include "dimensions/BindPoint.h"
#include "dimensions/SizeMinimum.h"

#include <functional>

namespace Dimensions {

// The world's direction of one pixel to the right on the screen at the mouse.
D3DVECTOR ScreenRight(const TSizeBaze &base, const TDimMouse &m);

class TSizeNote : public TSizeMinimum {
public:
    // A segment that wants to know when a callout is placed on it: the callout's leader within
    // 1 mm of the segment calls it with the callout and the entry's index.
    struct TNode {
        D3DVECTOR A{}, B{};
        std::function<void(TSizeNote &, int)> Placed;
    };

    TSizeNote(TSizeBaze *base, int view, CFurnitureNode *node);

    void CreateMouseUp(const TDimMouse &m) override;
    void CreateMouseMove(const TDimMouse &m) override;
    void DragHandle(const TDimMouse &m, int handle) override;
    void Paint(QPainter &painter, int view) override;
    void RefreshAnchors(int view) override;
    void MakeHandles(int view) override;
    void Attach(CHierarchyTree *tree, int view) override;
    int32_t StreamSize(int mode) const override;
    void WriteBody(TMemoryCursor &c, int mode) const override;
    void ReadBody(TMemoryCursor &c, int mode) override;

    D3DVECTOR &Leader() { return Polyline[0]; }
    D3DVECTOR &Knee() { return Polyline[1]; }
    D3DVECTOR PlaneNormal{0, 0, 1};
    D3DVECTOR ShelfDirection{1, 0, 0};
    long double ShelfLength = 0;
    std::unique_ptr<TBindPoint> LeaderBind;

private:
    void BindLeader(const TDimMouse &m);
    void PlaceAtMouse();
    void TestTargets();
};

class TSizeText : public TSizeMinimum {
public:
    TSizeText(TSizeBaze *base, int view, CFurnitureNode *node);

    double HitDistance(int x, int y, int view) override;
    void CreateMouseUp(const TDimMouse &m) override;
    void CreateMouseMove(const TDimMouse &m) override;
    void DragHandle(const TDimMouse &m, int handle) override;
    void Paint(QPainter &painter, int view) override;
    void MakeHandles(int view) override;
    void Attach(CHierarchyTree *tree, int view) override;
    int32_t StreamSize(int mode) const override;
    void WriteBody(TMemoryCursor &c, int mode) const override;
    void ReadBody(TMemoryCursor &c, int mode) override;

    TText3D &Text() { return *Texts.front(); }
    D3DVECTOR &Position() { return Texts.front()->Anchors[0].Point; }
    D3DVECTOR &Reading() { return Texts.front()->Anchors[0].Direction; }
    std::unique_ptr<TBindPoint> PositionBind;
};

// The width of a laid-out text in metres of the current view.
double TextWidthMetres(const TText3D &text, const TDimViews &views);

}
