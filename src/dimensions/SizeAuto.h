#pragma once
// Overall dimensions placed in one go along the world axes that do not point at the viewer:
// the outermost points of the objects (or the room's walls), the holes and wall outline points
// between them in groups, a chain between neighbouring groups and one overall dimension over
// the whole extent on a second row.
#include "dimensions/BindPoint.h"
#include "dimensions/Instrument.h"
#include "geometry/D3DMath.h"

#include <QString>
#include <vector>

class CFurnitureNode;
class CWallList;

namespace Dimensions {

class TSizeBaze;

// A drill hole the draft window hands over: its start, direction, depth and the views it shows in.
struct TAutoHole {
    D3DVECTOR Start{}, Direction{};
    double Depth = 0;
    bool Visible[4] = {true, true, true, true};
    double Diameter = 0;
};

class TIStateGabarite : public TInstrument {
public:
    struct TDataBind {
        D3DVECTOR Point{};
        int32_t NodeKey = -1, Part = 0, Vertex = 0;
    };
    struct TDPointSize {
        std::vector<TDataBind> Points;
        double Value = 0;
    };
    enum : int { BitX = 1, BitY = 2, BitZ = 4, BitWalls = 8 };

    explicit TIStateGabarite(TSizeBaze *base) : TInstrument(base), FBase(base) {}
    bool Activate(int mode) override
    {
        Active = mode == 4;
        return Active;
    }
    // Nothing placed when skip is set (false); bits choose the axes and the walls.
    bool Run(uint8_t skip, int bits);
    int Run(int &skip, int &bits) override { return Run(uint8_t(skip), bits) ? 1 : 0; }

    std::vector<TAutoHole> Holes;
    // The room's walls for the walls bit (none: nothing placed in that mode).
    CWallList *Walls = nullptr;
    D3DVECTOR BoxMax{}, BoxMin{}, Extent{}, O{}, ViewDirection{};
    uint8_t Orientation = 2;
    double Tolerance = 0.0005;

private:
    void MakeChainSizes(const D3DVECTOR &d, const D3DVECTOR &origin, D3DVECTOR side, int bits);
    void CollectExtremes(CFurnitureNode *node, const D3DVECTOR &d, const D3DVECTOR &origin, TDPointSize &min, TDPointSize &max);
    void MergePoint(std::vector<TDPointSize> &groups, const TDataBind &point, double p) const;
    void CreateOverallSize(const TDPointSize &a, const TDPointSize &b, const D3DVECTOR &side, const D3DVECTOR &d, int level);

    TSizeBaze *FBase;
};

// Callouts on the holes of a draft: one per group of equal diameter and depth (within 0.5 mm)
// at its first hole, reading diameter x count x depth.
class TIStateNoteHoles : public TInstrument {
public:
    explicit TIStateNoteHoles(TSizeBaze *base) : TInstrument(base), FBase(base) {}
    bool Activate(int mode) override
    {
        Active = mode == 5;
        return Active;
    }
    bool Run(uint8_t skip);
    int Run(int &skip, int &) override { return Run(uint8_t(skip)) ? 1 : 0; }
    // The callout at P: its knee three diameters up and to the right on the view.
    void MakeHoleNote(const D3DVECTOR &p, double diameter, const QString &upper, const QString &lower);

    std::vector<TAutoHole> Holes;
    double Tolerance = 0.0005;

private:
    TSizeBaze *FBase;
};

}
