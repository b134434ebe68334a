// The print road's arithmetic: the sheet laid out for print, the panes' picture names and sizes,
// and the common scale of "Выравнивание".
#include "drafts/DraftPrintRoad.h"
#include "drafts/DraftViews.h"
#include "drafts/PaneLayout.h"

#include <gtest/gtest.h>

using namespace Drafts;

namespace test_draft_print_road {

TEST(DraftPrintRoad, ThePrintSheetIsLaidAtAnySizeTheScreenOnlyWithinItsBound)
{
    EXPECT_EQ(PrintSheetHeight(29.0 / 21.0), 1795);
    EXPECT_EQ(PrintSheetHeight(21.0 / 29.0), 941);
    // The drawing panel of a 1300 x 1795 sheet passes the screen's 1,690,000 pixels: a print
    // layout still lays its panes, a screen layout keeps the old ones.
    const TPaneLayout print = LayoutPanes(4, 0, 1300, 1730, false);
    ASSERT_TRUE(print.Laid);
    EXPECT_EQ(print.Views[3], (TPaneRect{651, 866, 1300, 1730}));
    EXPECT_FALSE(LayoutPanes(4, 0, 1300, 1730).Laid);
}

TEST(DraftPrintRoad, PictureNamesAndSizesOfThePanes)
{
    struct TCase {
        int Page, Left, Top, Width, Height;
        const char *Name;
        double PictureWidth, PictureHeight;
    } const cases[] = {
        // The lower right quarter of page 3 of a 600 x 400 panel.
        {3, 300, 200, 300, 200, "3_50_50_50_50.bmp", 384, 256},
        // The whole panel: the longer side 768.
        {1, 0, 0, 600, 400, "1_0_0_100_100.bmp", 768, 512},
        // A tall left half: the height is the longer side; percentages truncate.
        {2, 4, 4, 295, 396, "2_0_1_49_99.bmp", 295 * 384.0 / 396, 384},
    };
    for (const TCase &k : cases) {
        EXPECT_EQ(MakePaneFileName(k.Page, k.Left, k.Top, k.Width, k.Height, 600, 400), QString::fromLatin1(k.Name)) << k.Name;
        const TPictureSize s = PanePictureSize(k.Width, k.Height, (k.Width / 600.0) * (k.Height / 400.0));
        EXPECT_DOUBLE_EQ(s.Width, k.PictureWidth) << k.Name;
        EXPECT_DOUBLE_EQ(s.Height, k.PictureHeight) << k.Name;
    }
    EXPECT_TRUE(MakePaneFileName(1, 0, 0, 10, 10, 0, 400).isEmpty());
}

TEST(DraftViews, AlignmentGivesTheFittedPanesTheCoarsestScale)
{
    // Pixels per millimetre 2, 4, 1 and 8: the common scale is 1 mm per pixel (pane 2's).
    const std::array<double, 4> scales{2, 4, 1, 8};
    const auto all = CommonScaleZooms(scales, 0x0F, 0);
    EXPECT_DOUBLE_EQ(all[0], 0.5);
    EXPECT_DOUBLE_EQ(all[1], 0.25);
    EXPECT_DOUBLE_EQ(all[2], 1);
    EXPECT_DOUBLE_EQ(all[3], 0.125);
    // Pane 2 left out of the fit, pane 3 a perspective: 0.5 mm per pixel, the other two only.
    const auto some = CommonScaleZooms(scales, 0x0B, 0x08);
    EXPECT_DOUBLE_EQ(some[0], 1);
    EXPECT_DOUBLE_EQ(some[1], 0.5);
    EXPECT_DOUBLE_EQ(some[2], 1);
    EXPECT_DOUBLE_EQ(some[3], 1);
    // A pane without a scale changes nothing.
    EXPECT_EQ(CommonScaleZooms({0, 0, 0, 0}, 0x0F, 0), (std::array<double, 4>{1, 1, 1, 1}));
}

}
