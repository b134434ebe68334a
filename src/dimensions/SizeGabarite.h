#pragma once
// The overall (linear) dimension: the distance between two bound points of the model, drawn
// with two extension lines, a dimension line with two arrows and the measured value in
// millimetres, in a plane that follows the view.
#include "dimensions/BindPoint.h"
#include "dimensions/SizeMinimum.h"

namespace Dimensions {

class TSizeGabarite : public TSizeMinimum {
public:
    // Variants: 1 single, 2 from a model edge, 3 from a common base, 4 chain.
    TSizeGabarite(TSizeBaze *base, int view, int variant, CFurnitureNode *node);

    bool IsInView(int view) const override { return Shown && TSizeMinimum::IsInView(view); }
    void Update() override;
    void UpdateAgain() override;
    bool StepBack() override;
    void CreateMouseUp(const TDimMouse &m) override;
    void CreateMouseMove(const TDimMouse &m) override;
    void DragHandle(const TDimMouse &m, int handle) override;
    void Paint(QPainter &painter, int view) override;
    // While its line is placed, the first end of the line is marked.
    void BeforePaint(QPainter &painter, int view) override;
    void RefreshAnchors(int view) override;
    void MakeHandles(int view) override;
    void ViewUpdate(int view) override;
    bool SetOrientation(int view, uint8_t orientation) override;
    void Attach(CHierarchyTree *tree, int view) override;
    int32_t StreamSize(int mode) const override;
    void WriteBody(TMemoryCursor &c, int mode) const override;
    void ReadBody(TMemoryCursor &c, int mode) override;

    // Both ends from their bind points (an end keeps its place when its bind fails).
    void RefreshEnds(CHierarchyTree *tree);
    const D3DVECTOR &PlaneNormal() const;

    D3DVECTOR A{}, B{};
    std::unique_ptr<TBindPoint> BindA, BindB;
    uint8_t Orientation = 0; // 0 along the clicks, 2 X, 3 Y, 4 Z
    long double OffsetCos = 0, OffsetSin = 1;
    D3DVECTOR BA{}, BAUnit{}, MeasureDir{}, Measured{};
    std::vector<D3DVECTOR> PlaneNormals;
    int PlaneIndex = 0;
    bool Shown = true;
    long double LengthValue = 0;
    D3DVECTOR OffsetDir{0, 1, 0};
    long double OffsetDistance = 0;
    QString ValueText = QStringLiteral("0");
    uint8_t ReservedByte = 1;
    int Variant;
    bool ChainBegun = false;

private:
    void RebuildOffsetDirection();
    void RecomputeOffsetAngles();
    // The value's text, formatted again only when the length or the base's precision changed:
    // a showing updates every item of the drafts several times over.
    void FormatValue();
    long double FFormattedLength = -1;
    int FFormattedPrecision = -1;
    // What an update reads and writes, as bytes. An update that finds everything as the last one
    // left it, when that one changed none of its inputs, would only repeat it (in extended
    // precision, for each overall size several times at every showing of a drawing): skipped.
    struct TUpdateState {
        D3DVECTOR A, B, Normal, MeasureDir, OffsetDir, BA, BAUnit, Measured;
        unsigned char OffsetCos[10], OffsetSin[10], LengthValue[10];
        uint8_t Orientation;
        bool Visible;
    };
    void KeepUpdateState(TUpdateState &state) const;
    bool MatchesUpdateState(const TUpdateState &state) const;
    TUpdateState FLastUpdate{};
    bool FLastUpdateFixed = false;
    void SetupPlanes(int view);
    void BindEnd(std::unique_ptr<TBindPoint> &bind, D3DVECTOR &end, const TDimMouse &m);
    // The offset from a point in the plane through A; e taken off when asked.
    void OffsetFromMouse(const TDimMouse &m, const D3DVECTOR &from, bool subtractE);
    // Placing the line: in a view along an axis (two more lines, 10 pixels right and below the
    // mouse, offer the screen's directions), in an oblique one (the plane turns with the mouse).
    void OffsetInAxisView(const TDimMouse &m);
    void OffsetInObliqueView(const TDimMouse &m);
    // The offset's distance and direction from a vector, none when it runs along the line.
    void TakeOffset(const D3DVECTOR &offset, bool rebuildWhenAlong);
    double AlongOffset() const;
    void Finish(bool refresh);
    // After the first end: a view along an axis puts the line in that axis's plane (step 2),
    // any other view leaves it to the mouse (step 3).
    void ChooseLinePlane(const TDimMouse &m);
    void FromEdge(const TDimMouse &m);
};

}
