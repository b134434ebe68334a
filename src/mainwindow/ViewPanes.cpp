/*
 * Holds the bars that divide the drawing panel and derives the view panes from them. PlaceLayout
 * sets the bars, their counts and the panel size that the other methods rely on; Resize and
 * DragSplitter then move bars, and Panes works out the rectangles from their current places. The
 * bars at index HorzCount and VertCount are the bottom and right edges, and the splitters lie
 * between index 0 and these. Partial bars must keep meeting the splitter they end at, or Panes
 * would no longer find the cells.
 */
#include "mainwindow/ViewPanes.h"

#include "viewtools/Layouts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int T = TViewPaneBars::BarThickness;

// Scales a bar coordinate, carrying the lost fraction of a pixel in the tag.
int ScaleCarrying(int position, float ratio, int &tag)
{
    const float p = float(position) * ratio;
    int whole = int(p);
    // The tag counts millionths of a pixel: 101 * 0.5 gives 50 and adds 500000. Another lost half
    // brings it to 1000000, so one pixel is given back and the tag returns to 0. This keeps
    // repeated resizing from creeping towards the top left.
    tag += int((p - float(int(p))) * 1000000.0f);
    if (tag > 999999) {
        tag -= 1000000;
        ++whole;
    }
    return whole;
}
}

bool TViewPaneBars::PlaceLayout(int layout, int w, int h)
{
    const auto bars = ViewTools::LayoutBars(layout, w, h, T);
    // An unknown layout leaves the former bars and sizes untouched.
    if (!bars) return false;
    PanelWidth = w;
    PanelHeight = h;
    Layout = layout;
    HorzCount = bars->Rows;
    VertCount = bars->Columns;
    for (size_t i = 0; i < 4; ++i) {
        const ViewTools::TLayoutBar &hb = bars->Horz[i], &vb = bars->Vert[i];
        Horz[i] = {hb.Left, hb.Top, hb.Length, T, 0, hb.Visible};
        Vert[i] = {vb.Left, vb.Top, T, vb.Length, 0, vb.Visible};
    }
    return true;
}

// Tries each cell between neighbouring bars, row by row, and numbers the ones that exist in that
// order, up to four.
std::vector<TViewPane> TViewPaneBars::Panes() const
{
    std::vector<TViewPane> panes;
    for (int j = 0; j < HorzCount && panes.size() < 4; ++j) {
        const TViewBar &hb = Horz[size_t(j)], &hn = Horz[size_t(j + 1)];
        for (int i = 0; i < VertCount && panes.size() < 4; ++i) {
            const TViewBar &v = Vert[size_t(i)], &vn = Vert[size_t(i + 1)];
            // The upper bar must span the cell's width and the left bar its height. With a
            // horizontal splitter only in the right half, the lower left cell fails because that
            // splitter starts too far right.
            const bool exists = hb.Left <= v.Right() && vn.Left - 1 <= hb.Right() && v.Top <= hb.Bottom() &&
                                hn.Top - 1 <= v.Bottom();
            if (!exists) continue;
            RECT r;
            r.left = v.Right();
            r.top = hb.Bottom();
            r.right = (std::abs(vn.Bottom() - hn.Top) < 10 || std::abs(vn.Top - hb.Top) < 10) ? vn.Left - 1
                                                                                                : hb.Right() - 1;
            // The lower bar bounds the pane only if it ends at the right bar or starts at the left
            // one, within 10 pixels. Otherwise the pane runs on to the end of its left bar, as the
            // left pane does in the example above. The right side is found the same way.
            r.bottom = (std::abs(hn.Right() - vn.Left) < 10 || std::abs(hn.Left - v.Left) < 10) ? hn.Top - 1
                                                                                               : v.Bottom() - 1;
            panes.push_back({int(panes.size()), r});
        }
    }
    return panes;
}

void TViewPaneBars::Resize(int newWidth, int newHeight)
{
    if (newWidth == PanelWidth && newHeight == PanelHeight) return;
    // There is no old size to scale from, and the ratios would divide by zero.
    if (PanelWidth <= 0 || PanelHeight <= 0) {
        PlaceLayout(Layout, newWidth, newHeight);
        return;
    }
    const float rx = float(newWidth) / float(PanelWidth), ry = float(newHeight) / float(PanelHeight);
    // Computed from the old position, since the vertical bars are fitted before the horizontal
    // ones are scaled.
    const int splitTop = int(ry * float(Horz[1].Top));
    for (int i = 0; i < VertCount; ++i) {
        TViewBar &b = Vert[size_t(i)];
        b.Left = ScaleCarrying(b.Left, rx, b.Tag);
        // A bar is full height, hangs below the horizontal splitter or stands above it. When a
        // height of 600 grows to 900 with the splitter at 300, splitTop is 450: the lower bar gets
        // Top 450 and Height 450, the upper one Height 450.
        if (b.Height == PanelHeight) {
            b.Height = newHeight;
        } else if (b.Top != 0) {
            b.Top = splitTop;
            b.Height = newHeight - splitTop;
        } else {
            b.Height = splitTop;
        }
    }
    // The edge bar is pinned to the panel rather than scaled, so no rounding gap opens there.
    TViewBar &right = Vert[size_t(VertCount)];
    right.Left = newWidth - right.Width;
    right.Height = newHeight;

    // Read after the loop above, so it includes any pixel carried over.
    const int splitLeft = Vert[1].Left;
    for (int j = 0; j < HorzCount; ++j) {
        TViewBar &b = Horz[size_t(j)];
        b.Top = ScaleCarrying(b.Top, ry, b.Tag);
        if (b.Width == PanelWidth) {
            b.Width = newWidth;
        } else if (b.Left != 0) {
            b.Left = splitLeft;
            b.Width = newWidth - splitLeft;
        } else {
            b.Width = splitLeft;
        }
    }
    TViewBar &bottom = Horz[size_t(HorzCount)];
    bottom.Top = newHeight - bottom.Height;
    bottom.Width = newWidth;
    // Stored last, because the full-length tests above compare with the old size.
    PanelWidth = newWidth;
    PanelHeight = newHeight;
}

bool TViewPaneBars::DragSplitter(bool horizontal, int k, int dx, int dy)
{
    if (horizontal) {
        // The outer edges cannot be dragged, only the splitters at index 1 and 2 that the layout
        // has.
        if (k < 1 || k > 2 || k >= HorzCount) return false;
        TViewBar &bar = Horz[size_t(k)];
        // Keeps the margin to both neighbours; if they are too close for that, the limit from the
        // next bar wins.
        bar.Top = std::min(std::max(bar.Top + dy, Horz[size_t(k - 1)].Top + SplitterMargin),
                           Horz[size_t(k + 1)].Top - SplitterMargin);
        // Partial vertical bars follow the splitter they meet, while those of full height stay as
        // they are.
        for (int i = 1; i < VertCount; ++i) {
            TViewBar &v = Vert[size_t(i)];
            if (v.Top != 0) {
                v.Top = bar.Top;
                v.Height = PanelHeight - bar.Top;
            } else if (v.Height != PanelHeight) {
                v.Height = bar.Top;
            }
        }
        return true;
    }
    if (k < 1 || k > 2 || k >= VertCount) return false;
    TViewBar &bar = Vert[size_t(k)];
    bar.Left = std::min(std::max(bar.Left + dx, Vert[size_t(k - 1)].Left + SplitterMargin),
                        Vert[size_t(k + 1)].Left - SplitterMargin);
    for (int j = 1; j < HorzCount; ++j) {
        TViewBar &h = Horz[size_t(j)];
        if (h.Left != 0) {
            h.Left = bar.Left;
            h.Width = PanelWidth - bar.Left;
        } else if (h.Width != PanelWidth) {
            h.Width = bar.Left;
        }
    }
    return true;
}

// Looks up two pane numbers for the splitter k at a point. In layout 4 the vertical splitter gives
// 0 and 1 above the horizontal one, and 2 and 3 below it. A splitter the layout lacks gives no
// pair.
std::optional<std::pair<int, int>> TViewPaneBars::SwapPair(bool horizontal, int k, int x, int y) const
{
    using P = std::pair<int, int>;
    const bool a = horizontal ? x < Vert[1].Left : y < Horz[1].Top;
    // Read only for layouts 9 to 12, where the position along the bar can select among three
    // pairs: before the first crossing splitter, after the second, or between them.
    const bool b = horizontal ? x > Vert[2].Left : y > Horz[2].Top;
    const int L = Layout;
    if (!horizontal && k == 1 && VertCount > 1) {
        switch (L) {
        case 2: case 7: case 11: return P{0, 1};
        case 4: return a ? P{0, 1} : P{2, 3};
        case 5: return a ? P{1, 0} : P{1, 2};
        case 6: return a ? P{0, 1} : P{0, 2};
        case 8: case 12: return P{1, 2};
        case 9: return a ? P{1, 0} : b ? P{1, 3} : P{1, 2};
        case 10: return a ? P{0, 1} : b ? P{0, 3} : P{0, 2};
        }
    } else if (!horizontal && k == 2 && VertCount > 2) {
        if (L == 11) return P{1, 2};
        if (L == 12) return P{2, 3};
    } else if (horizontal && k == 1 && HorzCount > 1) {
        switch (L) {
        case 3: return P{0, 1};
        case 4: return a ? P{0, 2} : P{1, 3};
        case 5: case 9: return P{0, 2};
        case 6: case 10: return P{1, 2};
        case 7: return a ? P{2, 0} : P{2, 1};
        case 8: return a ? P{0, 1} : P{0, 2};
        case 11: return a ? P{3, 0} : b ? P{3, 2} : P{3, 1};
        case 12: return a ? P{0, 1} : b ? P{0, 3} : P{0, 2};
        }
    } else if (horizontal && k == 2 && HorzCount > 2) {
        if (L == 9 || L == 10) return P{2, 3};
    }
    return std::nullopt;
}
