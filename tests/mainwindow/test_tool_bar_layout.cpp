/*
 * Checks how LayoutToolBar places a row of controls from left to right, starting at 1. Items
 * builds the row from names and visibility, the layout writes the positions and widths into it and
 * hides its separators, and Lefts picks out the positions to compare. Because the layout changes
 * its input, a second run over the same row can give other positions.
 */
#include "mainwindow/ToolBarLayout.h"

#include <gtest/gtest.h>

namespace {
// The name decides whether an item is a separator, so the names in the cases matter.
std::vector<TToolBarItem> Items(std::initializer_list<std::pair<const char *, bool>> controls)
{
    std::vector<TToolBarItem> items;
    for (const auto &[name, visible] : controls)
        items.push_back({QString::fromLatin1(name), IsToolBarSeparator(QString::fromLatin1(name)), visible});
    return items;
}
std::vector<int> Lefts(const std::vector<TToolBarItem> &items)
{
    std::vector<int> lefts;
    for (const TToolBarItem &i : items) lefts.push_back(i.Left);
    return lefts;
}
}

TEST(ToolBarLayout, ButtonsSeparatorsAndTheWidthRulesPlaceTheControls)
{
    // Positions add up: a plain button takes 29, giving 1, 30, 59. A visible separator at 30 takes
    // 29 + 8, so the next button stands at 67; a hidden one takes 8, so at 38.
    const struct Case {
        const char *name;
        std::vector<TToolBarItem> items;
        std::vector<int> lefts;
    } cases[] = {
        {"plain buttons", Items({{"NewBtn", true}, {"OpenBtn", true}, {"btnSave", true}}), {1, 30, 59}},
        // A visible separator counts a unit, then the 8-pixel gap.
        {"visible separator", Items({{"NewBtn", true}, {"Bevel16", true}, {"BtnGroup", true}}), {1, 30, 67}},
        {"hidden separator", Items({{"NewBtn", true}, {"Bevel16", false}, {"BtnGroup", true}}), {1, 30, 38}},
        {"order button", Items({{"btnNk3D", true}, {"NewBtn", true}}), {1, 73}},
        {"catalogue button", Items({{"BtnRoomCatalogue", true}, {"Bevel22", false}, {"AnimationSB", true}}),
         {1, 54, 62}},
        // A half-width button: the next one starts 14 pixels after it.
        {"half button", Items({{"BtnRayTracing", true}, {"btnRenderOption", true}, {"Bevel19", false},
                              {"virtualLightBtn", true}}),
         {1, 30, 44, 52}},
        // Hidden, it takes no room and pulls nothing back: no overlap of its neighbours.
        {"hidden half button", Items({{"BtnRayTracing", true}, {"btnRenderOption", false}, {"Bevel19", false},
                                     {"virtualLightBtn", true}}),
         {1, 30, 30, 38}},
        {"hidden animation button", Items({{"AnimationSB", true}, {"AnimationAllSB", false}, {"btnSettingsMaterial", true}}),
         {1, 30, 30}},
        {"separators only", Items({{"NewBtn", false}, {"Bevel2", false}, {"Bevel13", false}, {"OpenBtn", false}}),
         {1, 1, 9, 17}},
    };
    // Copied, since the layout writes into the items and the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayoutToolBar(c.items), 38);
        EXPECT_EQ(Lefts(c.items), c.lefts);
        for (const TToolBarItem &i : c.items) {
            EXPECT_EQ(i.Top, 6);
            if (i.Separator) { EXPECT_FALSE(i.Visible); }
        }
    }
}

TEST(ToolBarLayout, WidthsByNameAndASecondLayoutGivesSeparatorsTheGapOnly)
{
    auto items = Items({{"btnNk3D", true}, {"Bevel2", true}, {"BtnRoomCatalogue", true}, {"AnimationAllSB", false},
                        {"btnRenderOption", true}, {"NewBtn", true}});
    LayoutToolBar(items);
    // Hidden AnimationAllSB still gets its width of 14, though it takes no room in the row.
    const std::vector<int> widths{72, 0, 52, 14, 14, 29};
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].Width, widths[i]) << i;
    const int firstNew = items.back().Left;
    LayoutToolBar(items);
    // The first run hid Bevel2, so the second counts 8 for it instead of 37: NewBtn moves from 177
    // to 148.
    EXPECT_EQ(items.back().Left, firstNew - 29);
    EXPECT_EQ(ToolBarOrder().size(), 50);
    // A name can stand twice in the order, so it does not by itself identify a place.
    EXPECT_EQ(ToolBarOrder().count(QStringLiteral("Bevel14")), 2);
}
