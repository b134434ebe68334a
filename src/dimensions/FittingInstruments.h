#pragma once
// The instruments of the selected fitting item: move it from a base point (mode 1), stamp
// copies of it (mode 2) and make a mirrored copy across the plane through a line drawn on the
// view and the line of sight (mode 3).
#include "dimensions/BindSearch.h"
#include "dimensions/Instrument.h"

#include <memory>

namespace Dimensions {

class TSizeFurniture;

class TIMovingFurniture : public TInstrument {
public:
    using TInstrument::TInstrument;
    bool Activate(int mode) override;
    bool MouseMove(int shift, int x, int y) override;
    bool MouseUp(int button, int shift, int x, int y) override;
    bool MouseDown(int, int, int, int) override { return true; }
    bool Holds(const TSizeMinimum *item) const override;

    TSizeFurniture *Item = nullptr;
    int Step = 0;
};

class TICopyFurniture : public TInstrument {
public:
    using TInstrument::TInstrument;
    bool Activate(int mode) override;
    bool MouseMove(int shift, int x, int y) override;
    bool MouseUp(int button, int shift, int x, int y) override;
    bool MouseDown(int, int, int, int) override { return true; }
    bool Holds(const TSizeMinimum *item) const override;

    TSizeFurniture *Source = nullptr, *Copy = nullptr;
    int Step = 0;
};

class TIRepulseFurniture : public TInstrument {
public:
    using TInstrument::TInstrument;
    bool Activate(int mode) override;
    void Paint(QPainter &painter, int view) override;
    bool Paints() const override;
    bool MouseMove(int shift, int x, int y) override;
    bool MouseUp(int button, int shift, int x, int y) override;
    bool MouseDown(int, int, int, int) override { return true; }
    bool Holds(const TSizeMinimum *item) const override;

    TSizeFurniture *Source = nullptr, *Copy = nullptr;
    int Step = 0;
    std::unique_ptr<TBindPoint> Bind;
    // The mirror line: its first point and the vector from the snapped point to it.
    D3DVECTOR P0{}, D{};
};

// A fitting item of the base made from the source's record part, at the source's base point.
TSizeFurniture *CopyFittingItem(TSizeBaze &base, const TSizeFurniture &source);

}
