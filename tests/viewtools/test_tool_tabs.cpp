// The tool sheet switch and the mouse-mode switch over a recording window: which tools are
// released, which buttons raised, when the panel shows, what the store receives.
#include "viewtools/ToolTabs.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {
using ViewTools::TToolTabs;

// The callbacks from Host() read and write these fields, so a test sets the fields first, makes
// its call, then compares. SetCurrent, ShowPanel and Store add nothing to the log; their effect
// shows only in current, panel, mode and param.
struct TRecordingWindow {
    QString current;
    bool panel = false;
    int mode = 0, param = 0;
    QStringList log;

    // The lambdas capture this, so the window must outlive the TToolTabs built from it and stay at
    // the same address.
    ViewTools::TToolTabHost Host()
    {
        ViewTools::TToolTabHost h;
        h.Current = [this] { return current; };
        h.SetCurrent = [this](const QString &s) { current = s; };
        h.PagesChanged = [this] { log << QStringLiteral("changed"); };
        // The argument is part of the entry: an empty sheet gives "release:", the rotator sheet
        // "release:tcRotator".
        h.ReleaseObjectToolButtons = [this](const QString &s) { log << QStringLiteral("release:") + s; };
        h.PanelVisible = [this] { return panel; };
        h.ShowPanel = [this](bool on) { panel = on; };
        h.HideWallMaterialChooser = [this] { log << QStringLiteral("chooser"); };
        h.RaiseButton = [this](const char *name) { log << QString::fromLatin1(name); };
        h.ReleaseCameraTool = [this] { log << QStringLiteral("camera"); };
        h.Mode = [this] { return mode; };
        h.Param = [this] { return param; };
        h.Store = [this](int m, int p) { mode = m, param = p; };
        return h;
    }
};

TEST(ToolTabs, ShowingNoSheetWithNoneCurrentReleasesOnceAndRaisesTheSheetButtons)
{
    TRecordingWindow w;
    w.panel = true;
    TToolTabs tabs(w.Host());
    tabs.ShowToolTab(QString());
    // One release entry, then 16 buttons at indices 1 to 16. Index 15 is therefore the last but
    // one, and the size check alone covers the entry after it.
    ASSERT_EQ(w.log.size(), 1 + 16);
    EXPECT_EQ(w.log[0], QStringLiteral("release:"));
    EXPECT_EQ(w.log[1], QStringLiteral("BtnRoomWalls"));
    EXPECT_EQ(w.log[15], QStringLiteral("BtnFurnRotator"));
    EXPECT_FALSE(w.log.contains(QStringLiteral("changed")));
    EXPECT_FALSE(w.panel);
    EXPECT_TRUE(tabs.IsToolTabActive(QString()));
}

TEST(ToolTabs, TheCurrentSheetAgainOnlyShowsThePanel)
{
    TRecordingWindow w;
    w.current = ViewTools::tcRulers;
    TToolTabs tabs(w.Host());
    tabs.ShowToolTab(ViewTools::tcRulers);
    // An empty log rules out a release, a page change and a raised button, but not ShowPanel,
    // which is why the panel is checked by itself.
    EXPECT_TRUE(w.log.isEmpty());
    EXPECT_TRUE(w.panel);
}

TEST(ToolTabs, SwitchingSheetsKeepsTheObjectToolsOnlyInModesFourToEight)
{
    // Modes 3 and 9 lie just outside the kept range, so a bound off by one at either end fails.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 18}) {
        TRecordingWindow w;
        w.mode = mode;
        w.current = ViewTools::tcLightCreate;
        TToolTabs tabs(w.Host());
        tabs.ShowToolTab(ViewTools::tcRotator);
        const bool kept = mode >= 4 && mode <= 8;
        // The lists are compared in order: the release comes before the page change and carries
        // the name of the new sheet, not of the one being left.
        const QStringList expected = kept ? QStringList{QStringLiteral("chooser"), QStringLiteral("changed")}
                                          : QStringList{QStringLiteral("chooser"), QStringLiteral("release:tcRotator"),
                                                        QStringLiteral("changed")};
        EXPECT_EQ(w.log, expected) << "mode " << mode;
        EXPECT_EQ(w.current, ViewTools::tcRotator);
        EXPECT_TRUE(w.panel);
    }
}

TEST(ToolTabs, MouseModeRules)
{
    struct Case {
        int from;
        QString sheet;
        int to, param;
        QStringList log;
    } cases[] = {
        // The same mode: only the parameter changes.
        {1, QString(), 1, 6, {}},
        // Leaving the camera mode for an object tool releases the camera and its buttons.
        {3, QString(), 7, 0, {"camera", "BtnZoomArea", "BtnSlide", "BtnRotate", "BtnZoom", "BtnUnknown"}},
        // Leaving it for no tool releases the object tools (which ends the camera tool too).
        {3, ViewTools::tcRulers, 0, 0, {"release:"}},
        {5, QString(), 7, 0, {}},
        {7, QString(), 0, 0, {"release:"}},
        // The furniture designer keeps its tools for the sketch and when an object tool ends.
        {7, ViewTools::tcFurnitureDesigner, 1, 5, {}},
        {7, ViewTools::tcFurnitureDesigner, 0, 0, {}},
        {1, ViewTools::tcFurnitureDesigner, 0, 0, {"release:"}},
        {0, QString(), 13, 0, {"release:"}},
    };
    for (const Case &c : cases) {
        // A fresh window for each case, since SetMouseMode overwrites mode and param through
        // Store.
        TRecordingWindow w;
        w.mode = c.from;
        w.current = c.sheet;
        TToolTabs tabs(w.Host());
        tabs.SetMouseMode(c.to, c.param);
        EXPECT_EQ(w.log, c.log) << c.from << " -> " << c.to;
        // The mode must change even where nothing is logged: from 7 to 0 in the furniture designer
        // releases nothing, yet 0 is read back.
        EXPECT_EQ(tabs.GetMouseMode(), c.to);
        EXPECT_EQ(tabs.GetMouseModeParam(), c.param);
    }
}

TEST(ToolTabs, UnitScaleIsOneMillimetre)
{
    // The L suffix matters: where long double is wider than double, a plain 0.001 is a different
    // value and this exact comparison would fail.
    EXPECT_EQ(ViewTools::GetUnitScale(), 0.001L);
    EXPECT_DOUBLE_EQ(double(2400 * ViewTools::GetUnitScale()), 2.4);
}

}
