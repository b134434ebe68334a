/*
 * Routes presses, moves, releases and wheel turns of the views to the plugged-in tools, and wraps
 * the work in update locks of the main window. A press makes its view active, stores the press
 * point and notes whether something was selected; the release reads these to recognise a click and
 * to decide whether the tool tab closes. Wheel zooming starts an interactive motion that the next
 * move ends. Panel coordinates are derived from the active view, so they must be computed after
 * the active view has been set.
 */
#include "mainwindow/ViewInput.h"

#include "engine/Camera.h"
#include "framework/Translate.h"

#include <cstdlib>
#include <optional>

namespace {
// The mouse mode in which the view's sketcher takes the mouse.
constexpr int SketchMouseMode = 1;
// The event goes by reference, so what a hook changes in it is seen by the tools offered the same
// event later.
bool Offer(const TToolHook &hook, TToolEvent &e) { return hook && hook(e); }
void Give(const TToolAction &action, TToolEvent &e)
{
    if (action) action(e);
}
void Run(const std::function<void()> &f)
{
    if (f) f();
}

// Runs the closing call also when a tool throws.
class TBracket {
public:
    // FClose is stored before the opening call runs. If that call throws, the object was never
    // completed and the closing call does not run.
    TBracket(const std::function<void()> &open, std::function<void()> close) : FClose(std::move(close))
    {
        Run(open);
    }
    // A destructor is noexcept by default, so an exception leaving the closing call would end the
    // program.
    ~TBracket() { Run(FClose); }
    // A copy would run the closing call a second time.
    TBracket(const TBracket &) = delete;
    TBracket &operator=(const TBracket &) = delete;

private:
    std::function<void()> FClose;
};
}

// Adds the corner of the active view, not of the view the event came from: with that corner at
// (400, 300), the point (10, 20) becomes (410, 320). Without the view queries the point stays as
// it is.
TToolEvent TViewInputRouter::ToPanel(const TToolEvent &e) const
{
    TToolEvent p = e;
    if (Host.ViewRect && Host.ActiveView) {
        const RECT r = Host.ViewRect(Host.ActiveView());
        p.X += r.left;
        p.Y += r.top;
    }
    return p;
}

void TViewInputRouter::FollowBindButtons(int active)
{
    // LastActiveView starts at -1, so the first event for a real view number gets past this test
    // and sets the button.
    if (active == LastActiveView) return;
    if (Host.PressBindButton) {
        const QString caption = Host.ViewCaption ? Host.ViewCaption(active) : QString();
        Host.PressBindButton(caption == TranslateText(QStringLiteral("Перспектива")));
    }
    LastActiveView = active;
}

void TViewInputRouter::Press(int view, TToolEvent e)
{
    if (!Host.SceneReady || !Host.SceneReady()) return;
    const bool left = e.Button == 0;
    // The object drag takes the press before any lock is opened, and the active view and the
    // stored press point stay unchanged.
    if (left && (e.Shift & SS_CTRL) && Host.SelectedCount && Host.SelectedCount() == 1) {
        if (Host.BeginDrag) Host.BeginDrag(e.X, e.Y);
        return;
    }
    // Held in an optional so that the camera branch below can end the lock early; on the other
    // paths it lasts until the function returns.
    std::optional<TBracket> infoTree;
    infoTree.emplace(Host.InfoTreeBeginUpdate, Host.InfoTreeEndUpdate);
    if (left) Run(Host.BeginHideFittings);

    // The old view has to be read before SetActiveView, since both the end of the floor sketch and
    // the frame redraw depend on the difference.
    const int previous = Host.ActiveView ? Host.ActiveView() : 0;
    if (Host.SetActiveView) Host.SetActiveView(view);
    const bool changed = previous != view;
    FollowBindButtons(view);
    if (FloorSketchClicks != 0 && changed) Run(Host.EndFloorSketch);
    // A product pressed in the catalogue and then a click with no move first: the click puts
    // it in as the move would have, then drops it there.
    if (left && Host.CataloguePending && Host.CataloguePending()) {
        TToolEvent hover = e;
        // Without the button bits Move sees a plain hover and does not take it for a camera drag.
        hover.Shift &= ~(SS_LEFT | SS_RIGHT | SS_MIDDLE);
        Move(view, hover);
    }

    // Taken before the rulers can move the point, so Release measures the click distance from
    // where the button really went down.
    const TToolEvent panelPress = ToPanel(e);
    MouseDownX = panelPress.X;
    MouseDownY = panelPress.Y;

    if (e.Button == 1 && (e.Shift & SS_CTRL)) {
        // The info tree lock ends before the camera tool gets the press.
        infoTree.reset();
        TToolEvent p = panelPress;
        Give(Tools.CameraDown, p);
        return; // nothing else sees the press
    }

    // Opened after the info tree lock, so the render lock is also the first to close if a tool
    // throws.
    std::optional<TBracket> render;
    render.emplace(Host.BeginUpdate, Host.EndUpdate);
    // `e` carries paint-box coordinates that the rulers may move.
    bool consumed = Offer(Tools.InfoTreesDown, e) || Offer(Tools.RulersDown, e) ||
                    (!changed && Offer(Tools.ZoneScalingDown, e)) ||
                    (TabOpen("tcCupboard") && Offer(Tools.CupboardDown, e));
    // Converted again because RulersDown may have changed e since panelPress was made.
    TToolEvent p = ToPanel(e);
    // The leading test keeps the short circuit going: once a paint-box tool has consumed the
    // press, these hooks are not called.
    consumed = consumed || Offer(Tools.NodeMaterialsDown, p) || Offer(Tools.InsertVarLengthDown, p) ||
               Offer(Tools.AnchorPick, p);
    if (!consumed) {
        if (Host.CrownPlaceActive && Host.CrownPlaceActive()) Give(Tools.CrownPlaceDown, p);
        Give(Tools.CameraDown, p);
        Give(Tools.WorksheetDown, p);
        // Asked after CameraDown has run, so a camera tool started there already keeps the scene
        // tools out.
        if (!Host.CameraTool || Host.CameraTool() == 0) {
            LampClickHandled = false;
            // Must be read before SceneTreeDown, which may change the selection. Release compares
            // it with the state after the click.
            SelectionAtPress = Host.AnythingSelected && Host.AnythingSelected();
            // The caption is the view menu's: neither a selection nor a wall starts there.
            const bool onCaption = Host.OnCaption && Host.OnCaption(view, e.X, e.Y);
            if (!onCaption) Give(Tools.SceneTreeDown, p);
            // LightPropDown is asked only if LightCreateDown declines. If either consumes the
            // press, Release skips the walls, rotators, sketcher, material, dimension and anchor
            // tools.
            if (Offer(Tools.LightCreateDown, p) || Offer(Tools.LightPropDown, p)) LampClickHandled = true;
            if (!onCaption && Host.MouseMode && Host.MouseMode() == MOUSE_MODE_ROOMS) Give(Tools.WallsDown, p);
            if (TabOpen("tc3DText")) Give(Tools.Font3DDown, p);
            if (TabOpen("tcBoolean")) Give(Tools.BooleanDown, p);
            if (TabOpen("tcLocalDraft")) Give(Tools.DimensionsDown, e);
            Give(Tools.SketcherDown, e);
        }
    }
    if (changed && Host.DrawViewFrame) {
        Host.DrawViewFrame(previous, InactiveFrame);
        Host.DrawViewFrame(view, ActiveFrame);
    }
    Run(Host.FocusDrawPanel);
    // The render lock ends before the transform button follows the selection.
    render.reset();
    Run(Host.UpdateTransformButton);
}

// The view of the event may differ from the active one, because moving the mouse does not by
// itself activate a view.
void TViewInputRouter::Move(int view, TToolEvent e)
{
    if (!Host.SceneReady || !Host.SceneReady()) return;
    // One render for the whole move, the product that the first move puts into the room included.
    TBracket render(Host.BeginUpdate, Host.EndUpdate);
    const int active = Host.ActiveView ? Host.ActiveView() : 0;
    FollowBindButtons(active);
    TToolEvent p = ToPanel(e);
    if (Offer(Tools.CatalogueMoveFirst, p) || (Host.MouseMode && Host.MouseMode() == MOUSE_MODE_PLACE)) {
        // While a product is being placed, the view under the cursor becomes active. The move ends
        // here because p was computed with the corner of the former view; the next move is
        // converted with the right one.
        if (view != active && Host.SetActiveView) {
            Host.SetActiveView(view);
            Run(Host.RequestRender);
            return;
        }
    }
    // Wheel sets this flag on its first turn; the first move that gets this far closes the motion
    // and asks for a render.
    if (WheelZoomActive) {
        Run(Host.EndInteractiveMotion);
        WheelZoomActive = false;
        Run(Host.RequestRender);
    }
    const bool consumed = Offer(Tools.RulersMove, e) || Offer(Tools.InfoTreesMove, e) ||
                          Offer(Tools.ZoneScalingMove, e) || (TabOpen("tcCupboard") && Offer(Tools.CupboardMove, e));
    // Starts afresh from e, which the rulers may have moved; changes that CatalogueMoveFirst made
    // to p are dropped.
    p = ToPanel(e);
    if (!consumed && !Offer(Tools.NodeMaterialsMove, p) && !Offer(Tools.CatalogueMove, p)) {
        Give(Tools.AppMoveHook, p);
        Give(Tools.CameraMove, p);
        Give(Tools.WorksheetMove, p);
        if (!Host.CameraTool || Host.CameraTool() == 0) {
            Give(Tools.SceneTreeMove, p);
            // Lamps are dragged only when the creation of a light does not take the move.
            if (!Offer(Tools.LightCreateMove, p)) Give(Tools.DragLamps, p);
            Give(Tools.WallsMove, p);
            Give(Tools.InsertVarLengthMove, p);
            Give(Tools.AnchorsMove, p);
            if (Host.CrownPlaceActive && Host.CrownPlaceActive()) Give(Tools.CrownPlaceMove, p);
            if (TabOpen("tcLocalDraft")) Give(Tools.DimensionsMove, e);
            if (view == active) Give(Tools.SketcherMove, e);
        }
    }
    // Camera drag feedback renders the active view only, unless zooming in all views.
    const int mode = Host.MouseMode ? Host.MouseMode() : 0;
    const int tool = Host.CameraTool ? Host.CameraTool() : 0;
    // The middle button counts as a camera drag in any mode. The left and right buttons count only
    // in camera mode, and not for the area zoom.
    const bool dragging = (mode == MOUSE_MODE_CAMERA && tool != CAMERA_ZOOM_AREA && (e.Shift & (SS_LEFT | SS_RIGHT))) ||
                          (e.Shift & SS_MIDDLE);
    if (dragging) {
        if (!(Host.ZoomInAllViews && Host.ZoomInAllViews())) Run(Host.LimitRenderToActiveView);
        Run(Host.RequestRender);
    }
}

void TViewInputRouter::Release(int view, TToolEvent e)
{
    if (!Host.SceneReady || !Host.SceneReady()) return;
    const bool left = e.Button == 0;
    TBracket infoTree(Host.InfoTreeBeginUpdate, Host.InfoTreeEndUpdate);
    if (left) Run(Host.EndHideFittings);
    // Opened after the info tree lock and therefore closed before it. Both are still held when the
    // transform button is updated at the end, unlike in Press.
    TBracket render(Host.BeginUpdate, Host.EndUpdate);
    Run(Host.RequestRender);
    TToolEvent p = ToPanel(e);
    Run(Host.RequestRender);

    // While the long-item form is picking, no tool hook gets the release, but the selection and
    // click handling further down still runs with the p computed above.
    if (!Host.InsertVarLengthState || Host.InsertVarLengthState() == 0) {
        bool consumed = Offer(Tools.RulersUp, e);
        if (!consumed && Offer(Tools.InfoTreesUp, e)) {
            consumed = true;
        }
        consumed = consumed || Offer(Tools.ZoneScalingUp, e) ||
                   (TabOpen("tcCupboard") && Offer(Tools.CupboardUp, e));
        p = ToPanel(e);
        consumed = consumed || Offer(Tools.NodeMaterialsUp, p);
        if (!consumed) {
            Give(Tools.CameraUp, p);
            Give(Tools.WorksheetUp, p);
            if (!Host.CameraTool || Host.CameraTool() == 0) {
                if (left) Give(Tools.SceneTreeUp, p);
                if (!Offer(Tools.LightCreateUp, p)) Offer(Tools.LightPropUp, p);
                if (!LampClickHandled) {
                    if (Tools.RoomButtonDown && Tools.RoomButtonDown()) Give(Tools.WallsUp, p);
                    Give(Tools.RotatorsUp, p);
                    Give(Tools.SketcherUp, e);
                    const int mode = Host.MouseMode ? Host.MouseMode() : 0;
                    if (mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SCALE && TabOpen("tcObjectMaterial")) Give(Tools.ObjectMaterialPick, p);
                    if (TabOpen("tcLocalDraft")) Give(Tools.DimensionsUp, e);
                    Give(Tools.AnchorsUp, e);
                }
            }
        }
    }
    if (Host.AfterRelease) Host.AfterRelease(e.Button, e.Shift, p.X, p.Y);

    const bool selectedNow = Host.AnythingSelected && Host.AnythingSelected();
    // Stays true only if something was selected at the press and nothing is now, that is, when the
    // selection was lost in between. Then the first open tab of the list below is closed.
    SelectionAtPress = SelectionAtPress && !selectedNow;
    if (SelectionAtPress) {
        for (const char *tab : {"tcRotator", "tcLofter", "tc3DText", "tcCamera", "tcLightProperties"})
            if (TabOpen(tab)) {
                Run(Host.CloseToolTab);
                break;
            }
    }

    // A click: the release within 4 pixels of the press in both directions.
    if (std::abs(p.X - MouseDownX) < 4 && std::abs(p.Y - MouseDownY) < 4 && (e.Button == 0 || e.Button == 1)) {
        if (Host.OnCaption && Host.OnCaption(view, e.X, e.Y)) {
            if (!(Host.PlannerRegime && Host.PlannerRegime()) && Host.OpenCaptionMenu) Host.OpenCaptionMenu(e.X, e.Y);
        } else if (left) {
            // A left click off the caption closes the tool tab unless one of these is open. The
            // light properties tab is in both lists: a plain click keeps it, but losing the
            // selection closes it.
            static const char *const keepTabs[] = {"tcLocalDraft",      "tcSketcher",        "tcFurnitureDesigner",
                                                   "tcCatalogObjectProperties", "tcRoomMaterials", "tcWallsProperties",
                                                   "tcFloorProperties", "tcHoles",           "tcWallsCreate",
                                                   "tcLightProperties", "tcObjectMaterial",  "tcInfoTree"};
            // Placing keeps the sheet, and so does the rotator's while its guide is sketched.
            bool keep = Host.MouseMode && (Host.MouseMode() == MOUSE_MODE_PLACE ||
                                           (Host.MouseMode() == SketchMouseMode && TabOpen("tcRotator")));
            for (const char *tab : keepTabs) keep = keep || TabOpen(tab);
            if (!keep) {
                Run(Host.CloseToolTab);
                Run(Host.RequestRender);
            }
        }
    }
    Run(Host.UpdateTransformButton);
}

bool TViewInputRouter::Wheel(int delta, int panelX, int panelY)
{
    if (!Host.SceneReady || !Host.SceneReady()) return false;
    // With no focus query plugged in, the panel is taken to have the focus.
    if (Host.DrawPanelFocused && !Host.DrawPanelFocused()) return false;
    // A series of turns opens the motion once; it stays open until Move ends it.
    if (!WheelZoomActive) {
        WheelZoomActive = true;
        Run(Host.BeginInteractiveMotion);
    }
    const int command = delta > 0 ? CAMERA_ZOOM_OUT : CAMERA_ZOOM_IN;
    // Whole steps of 120: a delta of -240 runs the zoom-in command twice, while 60 gives a count
    // of 0.
    const int count = std::abs(delta) / 120;
    int cx = 0, cy = 0;
    if (Host.ViewRect && Host.ActiveView) {
        const RECT r = Host.ViewRect(Host.ActiveView());
        // The zoom is centred on the cursor only inside the active view, edges included; elsewhere
        // (0, 0) is passed, meaning no centre.
        if (panelX >= r.left && panelY >= r.top && panelX <= r.right && panelY <= r.bottom) {
            cx = panelX;
            cy = panelY;
        }
    }
    if (Host.WheelZoom) Host.WheelZoom(command, count, cx, cy);
    Run(Host.LimitRenderToActiveView);
    Run(Host.RequestRender);
    return true;
}
