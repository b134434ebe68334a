#pragma once
// Mouse input of the four views. A press, move, release or wheel turn is offered to the tools of
// the program in a fixed order; most tools answer whether they consumed it. The main window
// plugs in the tools that exist (an empty hook is skipped as "not consumed") and the state
// queries; the router keeps the order, the coordinates each tool receives and the small state of
// the views' input (last active view, press point, wheel zoom, lamp click).
//
// Two kinds of coordinates: paint-box coordinates (relative to the pressed view) and panel
// coordinates (paint-box coordinates plus the left and top of the active view in the drawing
// panel). Each tool gets one of them.
#include "engine/EngineMath.h"

#include <QString>
#include <functional>

struct TToolEvent {
    int Button = 0; // 0 left, 1 right, 2 middle
    int Shift = 0;  // SS_* bits of engine/Camera.h
    int X = 0, Y = 0;
};

// A tool's handler; true when it consumed the event.
using TToolHook = std::function<bool(TToolEvent &)>;
using TToolAction = std::function<void(TToolEvent &)>;

// What the router asks of the main window.
struct TViewInputHost {
    std::function<bool()> SceneReady;             // the 3D application exists
    std::function<int()> ActiveView;
    std::function<void(int)> SetActiveView;
    std::function<RECT(int)> ViewRect;            // panel rectangle of a view
    std::function<int()> SelectedCount;           // top-level selection of the scene tree
    std::function<QString(int)> ViewCaption;
    std::function<bool(int view, int x, int y)> OnCaption; // paint-box point on the caption
    std::function<int()> MouseMode;
    std::function<int()> CameraTool;              // 0 when no camera drag tool works
    std::function<bool(const char *tab)> ToolTabOpen;
    std::function<bool()> AnythingSelected;
    std::function<bool()> CrownPlaceActive;
    std::function<bool()> CataloguePending;       // a product pressed in the catalogue waits for a view
    std::function<bool()> DrawPanelFocused;
    std::function<int()> InsertVarLengthState;    // 0 when the long-item form is not picking
    std::function<bool()> ZoomInAllViews;         // "Масштабирование во всех окнах" down

    // Main-window reactions.
    std::function<void(bool perspective)> PressBindButton; // perspective: planes, else lines
    std::function<void(int x, int y)> BeginDrag;            // Ctrl + left with one object selected
    std::function<void()> EndFloorSketch;
    std::function<void()> BeginUpdate, EndUpdate, RequestRender, LimitRenderToActiveView;
    std::function<void()> InfoTreeBeginUpdate, InfoTreeEndUpdate;
    std::function<void()> BeginHideFittings, EndHideFittings;
    std::function<void(int view, uint32_t colour)> DrawViewFrame;
    std::function<void()> FocusDrawPanel;
    std::function<void()> UpdateTransformButton;
    std::function<void()> EndInteractiveMotion, BeginInteractiveMotion;
    std::function<void(int x, int y)> OpenCaptionMenu;      // paint-box point of the click
    std::function<bool()> PlannerRegime;                    // the main view's regime is the 2D planner
    std::function<void()> CloseToolTab;
    std::function<void()> UpdateEditCommands;
    std::function<void(int button, int shift, int panelX, int panelY)> AfterRelease; // mode-button upkeep
    // The wheel: put the worksheet anchor back, run a camera command count times around a zoom
    // centre (0, 0: none), remember the anchor again.
    std::function<void(int command, int count, int centreX, int centreY)> WheelZoom;
};

// The tools in the order they are offered. Comments name the coordinates each one receives.
struct TViewInputTools {
    // Press, offered until one consumes it.
    TToolHook InfoTreesDown;      // paint box
    TToolHook RulersDown;         // paint box, may move the point for later paint-box tools
    TToolHook ZoneScalingDown;    // paint box, only when the active view did not change
    TToolHook CupboardDown;       // paint box, only while the cabinet tab is open
    TToolHook NodeMaterialsDown;  // panel
    TToolHook InsertVarLengthDown;// panel
    TToolHook AnchorPick;         // panel
    // Press, when none consumed it: each is offered, none ends the sequence.
    TToolAction CrownPlaceDown;   // panel, only while the cornice placer is active
    TToolAction CameraDown;       // panel
    TToolAction WorksheetDown;    // panel
    TToolAction SceneTreeDown;    // panel, not on the view caption
    TToolHook LightCreateDown, LightPropDown; // panel
    TToolAction WallsDown;        // panel, mouse mode 13
    TToolAction Font3DDown;       // panel, 3D-text tab
    TToolAction BooleanDown;      // panel, Boolean tab
    TToolAction DimensionsDown;   // paint box, local draft tab
    TToolAction SketcherDown;     // paint box

    // Move.
    TToolHook CatalogueMoveFirst;  // panel: the objects catalogue browser, before the others
    TToolHook RulersMove;          // paint box
    TToolHook InfoTreesMove;       // paint box
    TToolHook ZoneScalingMove;     // paint box
    TToolHook CupboardMove;        // paint box, cabinet tab
    TToolHook NodeMaterialsMove;   // panel
    TToolHook CatalogueMove;       // panel
    TToolAction AppMoveHook;       // panel
    TToolAction CameraMove;        // panel
    TToolAction WorksheetMove;     // panel
    TToolAction SceneTreeMove;     // panel
    TToolHook LightCreateMove;     // panel
    TToolAction DragLamps;         // panel
    TToolAction WallsMove;         // panel
    TToolAction InsertVarLengthMove; // panel
    TToolAction AnchorsMove;       // panel
    TToolAction CrownPlaceMove;    // panel, while active
    TToolAction DimensionsMove;    // paint box, local draft tab
    TToolAction SketcherMove;      // paint box, only in the active view's paint box

    // Release.
    TToolHook RulersUp;            // paint box
    TToolHook InfoTreesUp;         // paint box
    TToolHook ZoneScalingUp;       // paint box
    TToolHook CupboardUp;          // paint box, cabinet tab
    TToolHook NodeMaterialsUp;     // panel
    TToolAction CameraUp;          // panel
    TToolAction WorksheetUp;       // panel
    TToolAction SceneTreeUp;       // panel, left button
    TToolHook LightCreateUp, LightPropUp; // panel
    TToolAction WallsUp;           // panel, room button down
    TToolAction RotatorsUp;        // panel
    TToolAction SketcherUp;        // paint box
    TToolAction ObjectMaterialPick;// panel, modes 4..8 with the object material tab
    TToolAction DimensionsUp;      // paint box, local draft tab
    TToolAction AnchorsUp;         // paint box
    std::function<bool()> RoomButtonDown;

    // Keys, only while the drawing panel has the keyboard focus: the character typed, and the
    // key released with its shift state (SS_* bits). True when consumed.
    std::function<bool(int character)> NodeMaterialsKeyPress;
    std::function<bool(int key, int shift)> NodeMaterialsKeyUp;
};

class TViewInputRouter {
public:
    TViewInputHost Host;
    TViewInputTools Tools;

    // Events of the view `view` in its own (paint-box) coordinates.
    void Press(int view, TToolEvent e);
    void Move(int view, TToolEvent e);
    void Release(int view, TToolEvent e);
    // A wheel turn; the cursor in panel coordinates. Returns true (handled) when the drawing
    // panel has the focus.
    bool Wheel(int delta, int panelX, int panelY);

    int LastActiveView = -1;
    int MouseDownX = 0, MouseDownY = 0; // panel coordinates of the last press
    bool WheelZoomActive = false;
    bool LampClickHandled = false;
    bool SelectionAtPress = false;
    int FloorSketchClicks = 0;

    // Colours of the active-view frame (0x00BBGGRR as the views draw it).
    static constexpr uint32_t InactiveFrame = 0xFFFFFF, ActiveFrame = 0xFF8080;

private:
    void FollowBindButtons(int active);
    TToolEvent ToPanel(const TToolEvent &e) const;
    bool TabOpen(const char *tab) const { return Host.ToolTabOpen && Host.ToolTabOpen(tab); }
};
