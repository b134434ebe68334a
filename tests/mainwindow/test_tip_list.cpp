#include "mainwindow/TipList.h"

#include <gtest/gtest.h>

namespace {
// Runs a script of steps over a fresh list: a key to ask for ("" shown as nothing), "!" to click
// the tip away, "off" and "on" for the "Подсказки" switch. Returns which asks showed a tip.
std::string RunSteps(std::initializer_list<const char *> steps)
{
    TTipList tips;
    std::string shown;
    for (const char *step : steps) {
        const std::string s = step;
        if (s == "!") tips.DismissCurrent();
        else if (s == "off") tips.SetEnabled(false);
        else if (s == "on") tips.SetEnabled(true);
        else shown += tips.Take(QString::fromLatin1(step)).isEmpty() ? '-' : '+';
    }
    return shown;
}
}

TEST(TipList, EachTipShowsThreeTimesUnlessClickedAwayOrSwitchedOff)
{
    const struct {
        const char *name;
        std::initializer_list<const char *> steps;
        const char *shown;
    } cases[] = {
        {"three times, not a fourth", {"rotate_camera", "rotate_camera", "rotate_camera", "rotate_camera"}, "+++-"},
        {"clicked away at once", {"wall_mode", "!", "wall_mode"}, "+-"},
        {"tips of other keys count apart", {"add_object", "!", "add_varlenght", "add_object"}, "++-"},
        {"switched off: nothing, counts kept", {"select_hole", "off", "select_hole", "select_hole", "on", "select_hole",
                                                "select_hole", "select_hole"}, "+--++-"},
        {"letter case counts", {"WALL_MODE", "Wall_Mode", "wall_mode"}, "--+"},
        {"unknown key", {"no_such_tip", ""}, "--"},
        // A key that finds nothing leaves the tip on display: the click still uses it up.
        {"click after a miss", {"change_wall_material", "no_such_tip", "!", "change_wall_material"}, "+--"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunSteps(c.steps), c.shown);
    }
}

TEST(TipList, TheSevenTipsAndTheLatinLetterOfTheDimensionTip)
{
    const TTipList tips;
    ASSERT_EQ(tips.Tips().size(), 7u);
    const char *keys[] = {"wall_mode", "select_hole", "create_auto_wallsize", "change_wall_material",
                          "rotate_camera", "add_object", "add_varlenght"};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(tips.Tips()[i].Key, QString::fromLatin1(keys[i]));
    EXPECT_TRUE(tips.Tips()[2].Text.contains(QStringLiteral("ин") + QLatin1Char('c') + QStringLiteral("трумента")));
    EXPECT_EQ(tips.Tips()[0].Text.count(QLatin1Char('\n')), 1);
}
