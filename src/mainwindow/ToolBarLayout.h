#pragma once
// The main tool bar's flow: a fixed order of buttons and separators placed left to right at
// top 6, each button one unit (29 pixels) wide but a few with widths of their own, separators
// an 8-pixel gap. Positions are worked out in floating point and truncated.
#include <QString>
#include <QStringList>
#include <vector>

constexpr double ToolBarUnit = 29;
constexpr int ToolBarTop = 6;

struct TToolBarItem {
    QString Name;
    bool Separator = false;
    bool Visible = true;
    int Left = 0, Top = 0, Width = 0;
};

// The controls of the bar in their order (the separator "Bevel14" stands in it twice).
const QStringList &ToolBarOrder();
bool IsToolBarSeparator(const QString &name);

// Places the items; a visible separator counts a unit and the gap, then is hidden (so a second
// layout gives it the gap only). A hidden control takes no room: its width rule moves nothing.
// Returns the bar's height.
int LayoutToolBar(std::vector<TToolBarItem> &items);
