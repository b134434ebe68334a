#pragma once
// The swap button over a splitter: which two views lie on either side of the point the mouse
// hovers, and where the button stands between them. Panel pixels throughout.
#include "engine/EngineMath.h"

#include <QString>
#include <array>
#include <optional>

struct TViewSwapPair {
    int First = -1, Second = -1;
    bool Found() const { return First >= 0 && Second >= 0; }
    // "first:second" in decimal, -1 for a side without a view ("0:1", "-1:2").
    QString Text() const { return QString::number(First) + QLatin1Char(':') + QString::number(Second); }
};

// The shown views' rectangles by view number (none: the view is not shown).
using TShownViews = std::array<std::optional<RECT>, 4>;

// Across a vertical splitter (`vertical`) the probes are 10 pixels left and right of (x, y),
// across a horizontal one 10 pixels above and below. A probe belongs to a view whose rectangle
// holds it strictly inside; a later view holding it too wins.
TViewSwapPair FindViewsBeside(bool vertical, const TShownViews &views, int x, int y);

// The button's top left corner (`width` × `height`): across a vertical splitter at `splitter`
// (its left) the button is centred on it and stands at the middle height of the lower of the
// two views (the second when they are equally high); across a horizontal one likewise with
// the narrower view.
struct TSwapButtonPlace {
    int Left = 0, Top = 0;
};
TSwapButtonPlace PlaceSwapButton(bool vertical, int splitter, const RECT &first, const RECT &second, int width,
                                 int height);
