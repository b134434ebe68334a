#pragma once
// The render events of a dimension base: its texts stay locked while a view of its application
// renders, so the caret never draws into a canvas being painted.
#include "engine/EngineEvents.h"

namespace Dimensions {

class TSizeBaze;

class TTextLock : public EE_BeforeRendering {
public:
    explicit TTextLock(TSizeBaze &base) : FBase(base) {}
    void Fire() override;

private:
    TSizeBaze &FBase;
};

class TTextUnLock : public EE_AfterRendering {
public:
    explicit TTextUnLock(TSizeBaze &base) : FBase(base) {}
    void Fire() override;

private:
    TSizeBaze &FBase;
};

}
