#pragma once
// The twelve view layouts: where the split bars of the drawing panel go and how each view is
// set up (render mode, projection). Views are configured in the listed order; view 0 comes last
// and stays the active view.
#include <array>
#include <optional>
#include <vector>

namespace ViewTools {

struct TLayoutBar {
    int Left = 0, Top = 0;
    int Length = 0; // width of a horizontal bar, height of a vertical one
    bool Visible = true;
};

struct TLayoutBars {
    int Rows = 1, Columns = 1;
    std::array<TLayoutBar, 4> Horz, Vert; // BevelH1..H4, BevelV1..V4
};

enum class TProjection { Perspective, Top, Front, Left };

struct TViewSetup {
    int View = 0;
    int RenderMode = 0; // 0 solid, 1 wireframe
    TProjection Projection = TProjection::Perspective;
};

// Layouts 1 to 12 over a panel of Wp x Hp pixels with bars `bar` pixels thick; none otherwise.
std::optional<TLayoutBars> LayoutBars(int layout, int width, int height, int bar);
std::vector<TViewSetup> LayoutViews(int layout);
// A pane of the layout preview: its rectangle, where its caption stands and which view it
// shows (by projection).
struct TPreviewPane {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int CaptionX = 0, CaptionY = 0;
    TProjection Projection = TProjection::Perspective;
};
// The panes of layout 1 to 12 in a preview box of width x height pixels: a margin of 4 pixels
// and a gap of 4 between panes; none for other numbers.
std::vector<TPreviewPane> LayoutPreview(int layout, int width, int height);

// A stored layout number: outside 1 to 12 it is 1.
inline int StoredLayout(int n) { return n >= 1 && n <= 12 ? n : 1; }

}
