#pragma once
// The mouse instruments of a dimension base: offered every mode the base selects, the one that
// accepts gets the mouse before the items. The plain instrument accepts mode 0 only, and only
// when it was not active, so selecting mode 0 tells whether another one was running.
class QPainter;

namespace Dimensions {

class TSizeBaze;
class TSizeMinimum;

class TInstrument {
public:
    explicit TInstrument(TSizeBaze *base) : Base(base) {}
    virtual ~TInstrument() = default;
    TInstrument(const TInstrument &) = delete;
    TInstrument &operator=(const TInstrument &) = delete;

    // The instrument's feedback after the items; Paints says whether there is any.
    virtual void Paint(QPainter &, int) {}
    virtual bool Paints() const { return false; }
    virtual void Reserved() {}
    virtual bool Activate(int mode)
    {
        const bool was = Active;
        Active = mode == 0;
        return mode == 0 && !was;
    }
    // A one-shot instrument's run; the arguments belong to the instrument.
    virtual int Run(int &, int &) { return 0; }
    virtual bool MouseMove(int, int, int) { return false; }
    virtual bool MouseUp(int, int, int, int) { return false; }
    virtual bool MouseDown(int, int, int, int) { return false; }
    // Whether the running instrument works on the item (compared, never read).
    virtual bool Holds(const TSizeMinimum *) const { return false; }

    TSizeBaze *Base;
    bool Active = false;
};

}
