/*
 * Finds the two views on either side of a splitter point and works out where the swap button
 * between them stands; a probe that hits no view leaves -1 in the pair.
 */
#include "mainwindow/ViewSwap.h"

namespace {
int ViewAt(const TShownViews &views, int x, int y)
{
    int found = -1;
    for (int i = 0; i < 4; ++i)
        if (const auto &r = views[size_t(i)]; r && x > r->left && x < r->right && y > r->top && y < r->bottom)
            found = i;
    return found;
}
}

TViewSwapPair FindViewsBeside(bool vertical, const TShownViews &views, int x, int y)
{
    TViewSwapPair pair;
    // For x = 402 the probes look at 392 and 412, far enough apart to step over a thin bar.
    pair.First = vertical ? ViewAt(views, x - 10, y) : ViewAt(views, x, y - 10);
    pair.Second = vertical ? ViewAt(views, x + 10, y) : ViewAt(views, x, y + 10);
    return pair;
}

TSwapButtonPlace PlaceSwapButton(bool vertical, int splitter, const RECT &first, const RECT &second, int width,
                                 int height)
{
    TSwapButtonPlace place;
    if (vertical) {
        const RECT &lower = first.Height() < second.Height() ? first : second;
        place.Left = splitter - width / 2;
        // A lower view with top 100 and height 200 and a button 16 high give 100 + 100 - 8 = 192.
        place.Top = lower.top + lower.Height() / 2 - height / 2;
    } else {
        const RECT &narrower = first.Width() < second.Width() ? first : second;
        place.Top = splitter - height / 2;
        place.Left = narrower.left + narrower.Width() / 2 - width / 2;
    }
    return place;
}
