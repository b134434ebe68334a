#pragma once
// A fitting whose stored binding names a panel node or figure that is not there ("bNode",
// "bFigure"): damaged input, the fitting is dropped and its object kept as a plain object.
#include "framework/Error.h"

namespace Fittings {
class TFittingBindingLost : public NkDamagedData {
public:
    using NkDamagedData::NkDamagedData;
};
}
