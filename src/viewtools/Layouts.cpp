/*
 * Holds the geometry and view settings of the numbered layouts as pure functions without shared
 * state. LayoutBars places the split bars in the real panel, LayoutViews gives the settings for
 * its views, and LayoutPreview computes the rectangles of a small picture of the layout. All three
 * switch on the same number, so a new layout needs a case in each as well as a wider range test in
 * LayoutBars. An unknown number yields no value or an empty list.
 */
#include "viewtools/Layouts.h"

namespace ViewTools {

std::optional<TLayoutBars> LayoutBars(int layout, int w, int h, int t)
{
    if (layout < 1 || layout > 12) return std::nullopt;
    TLayoutBars b;
    b.Rows = 3;
    b.Columns = 3;
    // Each bar starts at the top left corner with full length, and bar 0 keeps that place in every
    // layout, since the cases fill bars from index 1 on.
    for (TLayoutBar &x : b.Horz) x = {0, 0, w, true};
    for (TLayoutBar &x : b.Vert) x = {0, 0, h, true};
    // The fourth bars are needed just with three rows or three columns; those cases switch them on
    // again through the default visible = true of the helpers below.
    b.Horz[3].Visible = b.Vert[3].Visible = false;
    // The closing bars lie inside the panel, one thickness before its edge: with h = 600 and t = 4
    // the bottom bar starts at 596. Split bars start on the split coordinate itself.
    const int bottom = h - t, right = w - t;
    auto horz = [&](int i, int left, int top, int width, bool visible = true) { b.Horz[size_t(i)] = {left, top, width, visible}; };
    auto vert = [&](int i, int left, int top, int height, bool visible = true) { b.Vert[size_t(i)] = {left, top, height, visible}; };
    const int hw = w / 2, hh = h / 2;
    switch (layout) {
    case 1:
        b.Rows = 1, b.Columns = 1;
        horz(1, 0, bottom, w), horz(2, 0, 0, w, false);
        vert(1, right, 0, h), vert(2, 0, 0, h, false);
        break;
    case 2:
        b.Rows = 1, b.Columns = 2;
        horz(1, 0, bottom, w), horz(2, 0, 0, w, false);
        vert(1, hw, 0, h), vert(2, right, 0, h);
        break;
    case 3:
        b.Rows = 2, b.Columns = 1;
        horz(1, 0, hh, w), horz(2, 0, bottom, w);
        vert(1, right, 0, h), vert(2, 0, 0, h, false);
        break;
    case 4:
        b.Rows = 2, b.Columns = 2;
        horz(1, 0, hh, w), horz(2, 0, bottom, w);
        vert(1, hw, 0, h), vert(2, right, 0, h);
        break;
    case 5:
        b.Rows = 2, b.Columns = 2;
        // The horizontal bar ends at the vertical split, which leaves the right column as one
        // undivided pane.
        horz(1, 0, hh, hw), horz(2, 0, bottom, w);
        vert(1, hw, 0, h), vert(2, right, 0, h);
        break;
    case 6: {
        b.Rows = 2, b.Columns = 2;
        // The product is truncated, not rounded: a width of 1000 gives 666.
        const int twoThirds = int(static_cast<long double>(w) * 0.66666666666666666667L);
        horz(1, twoThirds, hh, twoThirds), horz(2, 0, bottom, twoThirds);
        vert(1, twoThirds, 0, h), vert(2, right, 0, h);
        break;
    }
    case 7:
        b.Rows = 2, b.Columns = 2;
        horz(1, 0, hh, w), horz(2, 0, bottom, w);
        // The vertical bar covers the upper half here and the lower half in layout 8, so the other
        // half stays a single full-width pane.
        vert(1, hw, 0, hh), vert(2, right, 0, h);
        break;
    case 8:
        b.Rows = 2, b.Columns = 2;
        horz(1, 0, hh, w), horz(2, 0, bottom, w);
        vert(1, hw, hh, hh), vert(2, right, 0, h);
        break;
    case 9:
        b.Rows = 3, b.Columns = 2;
        horz(1, 0, h / 3, w / 3), horz(2, 0, 2 * h / 3, w / 3), horz(3, 0, bottom, w);
        vert(1, w / 3, 0, h), vert(2, right, 0, h);
        break;
    case 10:
        b.Rows = 3, b.Columns = 2;
        // 2 * (w / 3) truncates before doubling and 2 * w / 3 after it, so they can differ by a
        // pixel: w = 500 gives 332 for the row bars and 333 for the vertical bar. Layout 12 has
        // the same pair of forms over the height.
        horz(1, 2 * (w / 3), h / 3, w / 3), horz(2, 2 * (w / 3), 2 * h / 3, w / 3), horz(3, 0, bottom, w);
        vert(1, 2 * w / 3, 0, h), vert(2, right, 0, h);
        break;
    case 11:
        b.Rows = 2, b.Columns = 3;
        horz(1, 0, h / 3, w), horz(2, 0, bottom, w);
        vert(1, w / 3, 0, h / 3), vert(2, 2 * w / 3, 0, h / 3), vert(3, right, 0, h);
        break;
    case 12:
        b.Rows = 2, b.Columns = 3;
        horz(1, 0, 2 * h / 3, w), horz(2, 0, bottom, w);
        vert(1, w / 3, 2 * (h / 3), h / 3), vert(2, 2 * w / 3, 2 * (h / 3), h / 3), vert(3, right, 0, h);
        break;
    }
    return b;
}

// Each entry is view number, render mode, projection, listed from the highest view down to 0.
// Perspective views are solid and the others wireframe. View 0 is Top in layouts 2 to 5, 7, 9 and
// 11, and Perspective in the rest.
std::vector<TViewSetup> LayoutViews(int layout)
{
    using P = TProjection;
    switch (layout) {
    case 1: return {{0, 0, P::Perspective}};
    case 2:
    case 3: return {{1, 0, P::Perspective}, {0, 1, P::Top}};
    case 4: return {{3, 0, P::Perspective}, {2, 1, P::Left}, {1, 1, P::Front}, {0, 1, P::Top}};
    case 5: return {{2, 1, P::Front}, {1, 0, P::Perspective}, {0, 1, P::Top}};
    case 6: return {{2, 1, P::Top}, {1, 1, P::Front}, {0, 0, P::Perspective}};
    case 7: return {{2, 0, P::Perspective}, {1, 1, P::Front}, {0, 1, P::Top}};
    case 8: return {{2, 1, P::Front}, {1, 1, P::Top}, {0, 0, P::Perspective}};
    case 9: return {{3, 1, P::Left}, {2, 1, P::Front}, {1, 0, P::Perspective}, {0, 1, P::Top}};
    case 10: return {{3, 1, P::Left}, {2, 1, P::Front}, {1, 1, P::Top}, {0, 0, P::Perspective}};
    case 11: return {{3, 0, P::Perspective}, {2, 1, P::Left}, {1, 1, P::Front}, {0, 1, P::Top}};
    case 12: return {{3, 1, P::Left}, {2, 1, P::Front}, {1, 1, P::Top}, {0, 0, P::Perspective}};
    default: return {};
    }
}

namespace {
// A pane between edges given as split coordinates; 0 and the box size are the box's own edges.
TPreviewPane Pane(double x0, double x1, double y0, double y1, int w, int h, TProjection p)
{
    // An outer edge gets the whole 4-pixel margin, while a split gives 2 pixels to the pane on
    // each side, which together form the gap. In a box 200 wide split at 100 the panes run from 4
    // to 98 and from 102 to 196. The exact comparisons work because callers pass 0 and the full
    // size unchanged for outer edges.
    auto begin = [](double e) { return e == 0 ? 4 : int(e + 2); };
    auto end = [](double e, int full) { return e == full ? full - 4 : int(e - 2); };
    auto caption = [](double e) { return e == 0 ? 8 : int(e + 8); };
    return {begin(x0), begin(y0), end(x1, w), end(y1, h), caption(x0), caption(y0), p};
}
}

// The panes run in reading order of the picture, not by view number: layout 5 lists Top, Front,
// Perspective, whereas LayoutViews makes Perspective view 1 and Front view 2. Match panes to views
// by projection, not by index.
std::vector<TPreviewPane> LayoutPreview(int layout, int w, int h)
{
    using P = TProjection;
    // The halves are divided as integers before they become doubles, so a width of 201 splits at
    // 100.
    const double W = w, H = h, w2 = w / 2, h2 = h / 2;
    // Thirds across a split direction in single precision, integer thirds across the other.
    const double w3 = double(float(w) * 0.33333334f), w23 = double(float(w) * 0.6666666567f);
    const double h3 = double(float(h) * 0.33333334f), h23 = double(float(h) * 0.6666666567f);
    const double wi3 = w / 3, wi23 = 2 * w / 3, hi3 = h / 3, hi23 = 2 * h / 3;
    auto pane = [&](double x0, double x1, double y0, double y1, P p) { return Pane(x0, x1, y0, y1, w, h, p); };
    switch (layout) {
    case 1: return {pane(0, W, 0, H, P::Perspective)};
    case 2: return {pane(0, w2, 0, H, P::Top), pane(w2, W, 0, H, P::Perspective)};
    case 3: return {pane(0, W, 0, h2, P::Top), pane(0, W, h2, H, P::Perspective)};
    case 4:
        return {pane(0, w2, 0, h2, P::Top), pane(w2, W, 0, h2, P::Front), pane(0, w2, h2, H, P::Left),
                pane(w2, W, h2, H, P::Perspective)};
    case 5: return {pane(0, w2, 0, h2, P::Top), pane(0, w2, h2, H, P::Front), pane(w2, W, 0, H, P::Perspective)};
    case 6: return {pane(0, w2, 0, H, P::Perspective), pane(w2, W, 0, h2, P::Top), pane(w2, W, h2, H, P::Front)};
    case 7: return {pane(0, w2, 0, h2, P::Top), pane(w2, W, 0, h2, P::Front), pane(0, W, h2, H, P::Perspective)};
    case 8: return {pane(0, W, 0, h2, P::Perspective), pane(0, w2, h2, H, P::Top), pane(w2, W, h2, H, P::Front)};
    case 9:
        return {pane(0, w3, 0, hi3, P::Top), pane(0, w3, hi3, hi23, P::Front), pane(0, w3, hi23, H, P::Left),
                pane(w3, W, 0, H, P::Perspective)};
    case 10:
        return {pane(0, w23, 0, H, P::Perspective), pane(w23, W, 0, hi3, P::Top), pane(w23, W, hi3, hi23, P::Front),
                pane(w23, W, hi23, H, P::Left)};
    case 11:
        return {pane(0, wi3, 0, h3, P::Top), pane(wi3, wi23, 0, h3, P::Front), pane(wi23, W, 0, h3, P::Left),
                pane(0, W, h3, H, P::Perspective)};
    case 12:
        return {pane(0, W, 0, h23, P::Perspective), pane(0, wi3, h23, H, P::Top), pane(wi3, wi23, h23, H, P::Front),
                pane(wi23, W, h23, H, P::Left)};
    default: return {};
    }
}

}
