// The order in which a view's press, move, release and wheel turn are offered to the tools, the
// coordinates each tool receives and the state the router keeps between them.
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "mainwindow/ViewInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {
// A router whose tools and reactions write their names (and points) into one log.
struct Recorder {
    TViewInputRouter router;
    std::vector<std::string> log;
    int active = 0;
    int mode = 1;
    int cameraTool = 0;
    int selected = 0;
    std::set<std::string> openTabs;
    std::set<std::string> consumers; // tools that answer true

    TToolHook Hook(const char *name)
    {
        return [this, name](TToolEvent &e) {
            log.push_back(std::string(name) + "@" + std::to_string(e.X) + "," + std::to_string(e.Y));
            return consumers.count(name) != 0;
        };
    }
    TToolAction Action(const char *name)
    {
        return [this, name](TToolEvent &e) {
            log.push_back(std::string(name) + "@" + std::to_string(e.X) + "," + std::to_string(e.Y));
        };
    }
    std::function<void()> Note(const char *name)
    {
        return [this, name] { log.push_back(name); };
    }

    Recorder()
    {
        TViewInputHost &h = router.Host;
        h.SceneReady = [] { return true; };
        h.ActiveView = [this] { return active; };
        h.SetActiveView = [this](int v) { active = v; };
        h.ViewRect = [](int v) { return RECT{100 * v + 10, 20, 100 * v + 100, 200}; };
        h.SelectedCount = [this] { return selected; };
        h.AnythingSelected = [this] { return selected > 0; };
        h.ViewCaption = [](int v) { return v == 0 ? QStringLiteral("Перспектива") : QStringLiteral("Сверху"); };
        h.OnCaption = [](int, int x, int y) { return x > 4 && y > 4 && x < 60 && y < 18; };
        h.MouseMode = [this] { return mode; };
        h.CameraTool = [this] { return cameraTool; };
        h.ToolTabOpen = [this](const char *tab) { return openTabs.count(tab) != 0; };
        h.DrawPanelFocused = [] { return true; };
        h.PressBindButton = [this](bool perspective) { log.push_back(perspective ? "bindPlanes" : "bindLines"); };
        h.BeginDrag = [this](int, int) { log.push_back("drag"); };
        h.BeginUpdate = Note("begin");
        h.EndUpdate = Note("end");
        h.RequestRender = Note("render");
        h.LimitRenderToActiveView = Note("activeOnly");
        h.InfoTreeBeginUpdate = Note("infoBegin");
        h.InfoTreeEndUpdate = Note("infoEnd");
        h.BeginHideFittings = Note("hideFittings");
        h.EndHideFittings = Note("showFittings");
        h.DrawViewFrame = [this](int v, uint32_t c) { log.push_back("frame" + std::to_string(v) + (c == 0xFFFFFF ? "w" : "b")); };
        h.CloseToolTab = Note("closeTab");
        h.OpenCaptionMenu = [this](int, int) { log.push_back("captionMenu"); };
        h.WheelZoom = [this](int command, int count, int cx, int cy) {
            log.push_back("zoom" + std::to_string(command) + "x" + std::to_string(count) + "@" + std::to_string(cx) + "," +
                          std::to_string(cy));
        };
        h.BeginInteractiveMotion = Note("motionBegin");
        h.EndInteractiveMotion = Note("motionEnd");

        TViewInputTools &t = router.Tools;
        t.InfoTreesDown = Hook("infoTrees");
        t.RulersDown = [this](TToolEvent &e) {
            log.push_back("rulers");
            e.X += 1000; // a ruler snaps the point: later paint-box tools see the moved point
            return consumers.count("rulers") != 0;
        };
        t.ZoneScalingDown = Hook("zoneScaling");
        t.CupboardDown = Hook("cupboard");
        t.NodeMaterialsDown = Hook("nodeMaterials");
        t.InsertVarLengthDown = Hook("varLength");
        t.AnchorPick = Hook("anchorPick");
        t.CrownPlaceDown = Action("crown");
        t.CameraDown = Action("camera");
        t.WorksheetDown = Action("worksheet");
        t.SceneTreeDown = Action("tree");
        t.LightCreateDown = Hook("lightCreate");
        t.LightPropDown = Hook("lightProp");
        t.WallsDown = Action("walls");
        t.DimensionsDown = Action("dimensions");
        t.SketcherDown = Action("sketcher");

        t.RulersMove = Hook("rulersMove");
        t.NodeMaterialsMove = Hook("nodeMaterialsMove");
        t.CameraMove = Action("cameraMove");
        t.WorksheetMove = Action("worksheetMove");
        t.SceneTreeMove = Action("treeMove");
        t.LightCreateMove = Hook("lightCreateMove");
        t.DragLamps = Action("dragLamps");
        t.SketcherMove = Action("sketcherMove");

        t.RulersUp = Hook("rulersUp");
        t.InfoTreesUp = Hook("infoTreesUp");
        t.NodeMaterialsUp = Hook("nodeMaterialsUp");
        t.CameraUp = Action("cameraUp");
        t.WorksheetUp = Action("worksheetUp");
        t.SceneTreeUp = Action("treeUp");
        t.LightCreateUp = Hook("lightCreateUp");
        t.LightPropUp = Hook("lightPropUp");
        t.SketcherUp = Action("sketcherUp");
        t.AnchorsUp = Action("anchorsUp");
    }
};

using Log = std::vector<std::string>;
}

TEST(ViewInput, PressOffersTheToolsInOrderWithTheirCoordinates)
{
    Recorder r;
    r.router.LastActiveView = 1;
    r.active = 1;
    // A left press at (30, 40) of view 0: the view becomes active (panel offset 10, 20).
    r.router.Press(0, {0, 0, 30, 40});
    EXPECT_EQ(r.log, (Log{"infoBegin", "hideFittings", "bindPlanes", "begin", "infoTrees@30,40", "rulers",
                          "nodeMaterials@1040,60", "varLength@1040,60", "anchorPick@1040,60", "camera@1040,60",
                          "worksheet@1040,60", "tree@1040,60", "lightCreate@1040,60", "lightProp@1040,60",
                          "sketcher@1030,40", "frame1w", "frame0b", "end", "infoEnd"}));
    EXPECT_EQ(r.active, 0);
    EXPECT_EQ(r.router.LastActiveView, 0);
    EXPECT_EQ(r.router.MouseDownX, 40);
    EXPECT_EQ(r.router.MouseDownY, 60);
    EXPECT_TRUE(r.router.LampClickHandled == false);

    // Same view again, with the zone-scaling frame taking the press: the offering stops there,
    // no bind button, no frames; the cabinet frame is asked only while its tab is open.
    r.log.clear();
    r.consumers = {"zoneScaling"};
    r.router.Press(0, {1, 0, 5, 5});
    EXPECT_EQ(r.log, (Log{"infoBegin", "begin", "infoTrees@5,5", "rulers", "zoneScaling@1005,5", "end", "infoEnd"}));
    r.log.clear();
    r.consumers = {"lightCreate"};
    r.openTabs = {"tcCupboard", "tcLocalDraft"};
    r.mode = 13;
    r.router.Press(0, {0, 0, 5, 5});
    EXPECT_EQ(r.log, (Log{"infoBegin", "hideFittings", "begin", "infoTrees@5,5", "rulers", "zoneScaling@1005,5",
                          "cupboard@1005,5", "nodeMaterials@1015,25", "varLength@1015,25", "anchorPick@1015,25",
                          "camera@1015,25", "worksheet@1015,25", "tree@1015,25", "lightCreate@1015,25", "walls@1015,25",
                          "dimensions@1005,5", "sketcher@1005,5", "end", "infoEnd"}));
    EXPECT_TRUE(r.router.LampClickHandled);
}

TEST(ViewInput, CtrlPressesAndTheCaption)
{
    Recorder r;
    r.router.LastActiveView = 0;
    // Ctrl + left with exactly one object selected starts a drag and nothing else sees the press;
    // with two selected it does not.
    r.selected = 1;
    r.router.Press(0, {0, SS_CTRL, 5, 5});
    EXPECT_EQ(r.log, (Log{"drag"}));
    r.selected = 2;
    r.log.clear();
    r.router.Press(0, {0, SS_CTRL, 5, 5});
    EXPECT_NE(r.log, (Log{"drag"}));
    // Ctrl + right runs only the camera press: no render lock, no selection change.
    r.log.clear();
    r.router.Press(0, {1, SS_CTRL, 5, 5});
    EXPECT_EQ(r.log, (Log{"infoBegin", "infoEnd", "camera@15,25"}));
    // A press on the caption does not reach the scene tree; a click there opens the caption menu
    // except in the 2D planner; a drag that starts on it does not.
    r.log.clear();
    r.selected = 0;
    r.router.Press(0, {0, 0, 10, 10});
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "tree@20,30"), 0);
    r.log.clear();
    r.router.Release(0, {0, 0, 11, 11});
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "captionMenu"), 1);
    r.router.Host.PlannerRegime = [] { return true; };
    r.log.clear();
    r.router.Press(0, {0, 0, 10, 10});
    r.router.Release(0, {0, 0, 11, 11});
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "captionMenu"), 0);
    r.router.Host.PlannerRegime = {};
    r.log.clear();
    r.router.Press(0, {0, 0, 10, 10});
    r.router.Release(0, {0, 0, 40, 11});
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "captionMenu"), 0);
    // Nor, with the wall tool on, the walls: a press on the caption starts no wall there; beside
    // it, it does.
    const auto walls = [&r] {
        return std::count_if(r.log.begin(), r.log.end(), [](const std::string &s) { return s.rfind("walls@", 0) == 0; });
    };
    r.mode = MOUSE_MODE_ROOMS;
    r.router.Tools.RulersDown = {};  // the press stays where it was made
    r.log.clear();
    r.router.Press(0, {0, 0, 10, 10});
    EXPECT_EQ(walls(), 0);
    r.router.Press(0, {0, 0, 70, 10});
    EXPECT_EQ(walls(), 1);
}

TEST(ViewInput, MoveAndReleaseOrder)
{
    Recorder r;
    r.router.LastActiveView = 0;
    r.router.WheelZoomActive = true;
    r.router.Move(0, {0, SS_MIDDLE, 7, 8});
    EXPECT_EQ(r.log, (Log{"begin", "motionEnd", "render", "rulersMove@7,8", "nodeMaterialsMove@17,28",
                          "cameraMove@17,28", "worksheetMove@17,28", "treeMove@17,28", "lightCreateMove@17,28",
                          "dragLamps@17,28", "sketcherMove@7,8", "activeOnly", "render", "end"}));
    EXPECT_FALSE(r.router.WheelZoomActive);

    // Release with a lamp click: the walls, sketcher and anchors are skipped; a left click into
    // empty space closes the tool tab.
    r.log.clear();
    r.router.MouseDownX = 80;
    r.router.MouseDownY = 50;
    r.router.LampClickHandled = true;
    r.router.Release(0, {0, 0, 70, 30});
    EXPECT_EQ(r.log, (Log{"infoBegin", "showFittings", "begin", "render", "render", "rulersUp@70,30", "infoTreesUp@70,30",
                          "nodeMaterialsUp@80,50", "cameraUp@80,50", "worksheetUp@80,50", "treeUp@80,50",
                          "lightCreateUp@80,50", "lightPropUp@80,50", "closeTab", "render", "end", "infoEnd"}));
    // A working camera tool keeps the release from the scene tools; an open draft tab keeps the
    // tool tab open.
    r.log.clear();
    r.cameraTool = CAMERA_ZOOM_AREA;
    r.openTabs = {"tcLocalDraft"};
    r.router.Release(0, {1, 0, 70, 30});
    EXPECT_EQ(r.log, (Log{"infoBegin", "begin", "render", "render", "rulersUp@70,30", "infoTreesUp@70,30",
                          "nodeMaterialsUp@80,50", "cameraUp@80,50", "worksheetUp@80,50", "end", "infoEnd"}));
}

TEST(ViewInput, WheelZoomsTheActiveViewByWholeNotches)
{
    Recorder r;
    struct Case {
        int delta, x, y;
        std::string zoom;
    } cases[] = {
        {240, 50, 60, "zoom2x2@50,60"},   // two notches out, centred at the cursor
        {-120, 50, 60, "zoom1x1@50,60"},  // one notch in
        {119, 50, 60, "zoom2x0@50,60"},   // less than a notch: no command, still a render
        {120, 5, 60, "zoom2x1@0,0"},      // the cursor left of the view: no zoom centre
        {120, 50, 250, "zoom2x1@0,0"},    // below it
    };
    for (const Case &c : cases) {
        r.log.clear();
        EXPECT_TRUE(r.router.Wheel(c.delta, c.x, c.y));
        EXPECT_EQ(r.log[r.log.size() - 3], c.zoom);
        EXPECT_EQ(r.log.back(), "render");
    }
    EXPECT_TRUE(r.router.WheelZoomActive);
    r.router.Host.DrawPanelFocused = [] { return false; };
    r.log.clear();
    EXPECT_FALSE(r.router.Wheel(120, 50, 60));
    EXPECT_TRUE(r.log.empty());
}
