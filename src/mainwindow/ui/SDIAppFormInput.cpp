// The input of the views: the router's host and tools, the drawing panel's mouse and keys, and
// the Ctrl drag of the selected object.
#include "mainwindow/ui/SDIAppForm.h"
#include "walls/ui/RoomsMode.h"

#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/ui/InfoScalingFrame.h"
#include "mainwindow/ui/ViewCommands.h"
#include "mainwindow/EditCommands.h"
#include "objects/ui/ObjectsBrowser.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScopeGuard>

#include <cstdlib>
#include <QApplication>
#include <utility>

bool TSDIAppForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FDrawPanel && event->type() == QEvent::Resize && FD3DApp) {
        FBars.Resize(FDrawPanel->width(), FDrawPanel->height());
        // A resize inside a change renders with it; one of the window's own (the user's drag
        // of its edge, a dock's layout) renders once the resizes are over.
        const bool locked = FD3DApp->UpdateDepth > 0;
        DrawPanelResize(false);
        if (locked) FD3DApp->RenderResized();
        else RenderWhenSettled();
    }
    if (watched == FDrawPanel && event->type() == QEvent::KeyPress && DimensionsTyped(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::KeyPress && FormKeyDown(watched, static_cast<QKeyEvent *>(event))) return true;
    if (watched == FDrawPanel && event->type() == QEvent::KeyPress &&
        DrawPanelKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Mouse events enter through ConnectViewMouse, which turns panel coordinates into those of a view
// and hands them to FInput. FInput asks the window for state through Host and passes the event to
// the camera or the scene through Tools.
void TSDIAppForm::WireInput()
{
    WireInputHost();
    WireInputTools();
    ConnectViewMouse();
}

void TSDIAppForm::WireInputHost()
{
    // The callbacks read the members when they are called, not when they are wired, so a scene
    // made later is picked up. Those that use FD3DApp dereference it without a test and need
    // SceneReady to be true.
    TViewInputHost &h = FInput.Host;
    h.SceneReady = [this] { return FD3DApp != nullptr; };
    h.ActiveView = [this] { return FD3DApp->ActiveView; };
    h.SetActiveView = [this](int view) {
        FD3DApp->SelectView(uint32_t(view));
        if (CCamera *camera = FD3DApp->GetViewCamera(uint32_t(view))) camera->Activate();
    };
    h.ViewRect = [this](int view) { return FD3DApp->Views[size_t(view)].Rect; };
    h.SelectedCount = [this] { return int(FFurnitureTree->Selection().size()); };
    h.AnythingSelected = [this] { return !FFurnitureTree->Selection().empty(); };
    h.ViewCaption = [this](int view) { return FD3DApp->GetViewName(uint32_t(view)); };
    h.OnCaption = [this](int view, int x, int y) {
        const QSize text = QFontMetrics(FDrawPanel->font()).size(0, FD3DApp->GetViewName(uint32_t(view)));
        // Both edges are exclusive. With an inset of 20 and a text of 50 by 14, x from 21 to 69
        // and y from 21 to 33 count as the caption.
        const int at = FD3DApp->CaptionInset(); // below the rulers' bands where they are shown
        return x > at && y > at && x < at + text.width() && y < at + text.height();
    };
    h.MouseMode = [] { return GetMouseMode(); };
    h.CameraTool = [] { return g_iCameraTool; };
    h.ToolTabOpen = [](const char *) { return false; };
    h.DrawPanelFocused = [this] { return FDrawPanel->hasFocus(); };
    h.BeginUpdate = [this] { FD3DApp->BeginUpdate(); };
    h.EndUpdate = [this] { FD3DApp->EndUpdate(); };
    h.RequestRender = [this] { FD3DApp->Render(); };
    h.LimitRenderToActiveView = [this] { FD3DApp->RenderAllViews = false; };
    h.FocusDrawPanel = [this] { FDrawPanel->setFocus(); };
    h.BeginInteractiveMotion = [this] { FD3DApp->BeginInteractiveMotion(); };
    h.EndInteractiveMotion = [this] { FD3DApp->EndInteractiveMotion(); };
    // The focus point goes through globals, so it is set before the steps and zeroed after them;
    // otherwise a later zoom from a button would still use the mouse position. The camera is
    // tested before each step, and a count of zero does nothing.
    h.WheelZoom = [](int command, int count, int cx, int cy) {
        g_ptZoomFocusX = cx;
        g_ptZoomFocusY = cy;
        for (int i = 0; i < count && CCamera::ActiveCamera(); ++i) SetCameraTool(command);
        g_ptZoomFocusX = g_ptZoomFocusY = 0;
    };
    // The point arrives relative to the view and is stored relative to the panel, because
    // ViewDragMove compares it with panel coordinates: x 30 in a view whose left edge is at 400 is
    // kept as 430. The drag starts as pending and belongs to the view that was pressed.
    h.BeginDrag = [this](int x, int y) {
        const RECT r = FD3DApp->Views[size_t(FPressedView)].Rect;
        FViewDrag = {true, false, FPressedView, x + r.left, y + r.top};
    };
    h.OpenCaptionMenu = [this](int x, int y) {
        const RECT r = FD3DApp->Views[size_t(FD3DApp->ActiveView)].Rect;
        FViewCommands->OpenPopup(r.left + x, r.top + y);
    };
    h.AfterRelease = [this](int button, int, int, int) {
        const int mode = GetMouseMode();
        // Only the left button counts, in the modes from select to scale inclusive or in the rooms
        // mode, as these can change what the edit commands may act on.
        if (button == 0 && ((mode >= MOUSE_MODE_SELECT && mode <= MOUSE_MODE_SCALE) || mode == MOUSE_MODE_ROOMS)) UpdateEditCommands();
    };
}

void TSDIAppForm::WireInputTools()
{
    TViewInputTools &t = FInput.Tools;
    t.CameraDown = [](TToolEvent &e) { CameraMouseDown(e.Button, e.Shift, e.X, e.Y); };
    t.CameraMove = [](TToolEvent &e) { CameraMouseMove(e.Shift, e.X, e.Y); };
    t.CameraUp = [](TToolEvent &e) { CameraMouseUp(e.Button, e.Shift, e.X, e.Y); };
    t.SceneTreeDown = [this](TToolEvent &e) { FSceneInput->Press(e); };
    t.SceneTreeMove = [this](TToolEvent &e) { FSceneInput->Move(e); };
    t.SceneTreeUp = [this](TToolEvent &e) { FSceneInput->Release(e); };
    FDrawPanel->SelectionBand = [this](int &x1, int &y1, int &x2, int &y2) {
        return RubberBand(FFurnitureTree, x1, y1, x2, y2);
    };
}

void TSDIAppForm::ConnectViewMouse()
{
    auto viewAt = [this](int x, int y) {
        for (uint32_t i = 0; i < FD3DApp->ViewCount; ++i)
            if (FD3DApp->Views[i].Rect.Contains(x, y)) return int(i);
        return FD3DApp->ActiveView;
    };
    auto local = [this](int view, int x, int y) {
        const RECT r = FD3DApp->Views[size_t(view)].Rect;
        return TToolEvent{0, 0, x - r.left, y - r.top};
    };
    connect(FDrawPanel, &C3DViewHost::ViewMousePress, this, [=, this](int x, int y, int button, int shift) {
        const int view = viewAt(x, y);
        TToolEvent e = local(view, x, y);
        e.Button = button;
        e.Shift = shift;
        FPressedView = view;
        if (FrameInfoScaling1 && FrameInfoScaling1->MouseDownGuard()) return;
        FInput.Press(view, e);
    });
    connect(FDrawPanel, &C3DViewHost::ViewMouseMove, this, [=, this](int x, int y, int shift) {
        HoverViewsStrip(x, y);
        {
            // The objects button's change and the move that follows render once: after an undo
            // the first move over a view both leaves the objects mode and puts in a pressed product.
            FD3DApp->BeginUpdate();
            const auto unlock = qScopeGuard([this] { FD3DApp->EndUpdate(); });
            FollowObjectsButton();
            if (ViewDragMove(x, y) || ScalingMoveGuard(x, y)) return;
            const int view = viewAt(x, y);
            TToolEvent e = local(FD3DApp->ActiveView, x, y);
            e.Shift = shift;
            FInput.Move(view, e);
        }
        FDrawPanel->BandChanged();
    });
    connect(FDrawPanel, &C3DViewHost::ViewMouseRelease, this, [=, this](int x, int y, int button, int shift) {
        if (transformBtn && FrameInfoScaling1) transformBtn->setEnabled(FrameInfoScaling1->CanScale());
        if (FrameInfoScaling1 && FrameInfoScaling1->MouseUpGuard()) return;
        if (!ViewDragRelease(x, y)) {
            TToolEvent e = local(FD3DApp->ActiveView, x, y);
            e.Button = button;
            e.Shift = shift;
            FInput.Release(FD3DApp->ActiveView, e);
        }
        FD3DApp->RenderAllViews = true;
        FDrawPanel->BandChanged();
    });
    connect(FDrawPanel, &C3DViewHost::ViewWheel, this, [this](int x, int y, int delta, int) {
        FDrawPanel->setFocus();
        FInput.Wheel(delta, x, y);
        FD3DApp->RenderAllViews = true;
    });
}

void TSDIAppForm::FollowObjectsButton()
{
    QAction *objects = Command("BtnObjects");
    if (!objects || !FD3DApp) return;
    const int mode = GetMouseMode();
    // setChecked does not emit triggered, so the button only shows the state here and its click
    // handler does not run.
    if (mode == MOUSE_MODE_PLACE && !objects->isChecked()) objects->setChecked(true);
    // Only mode 0: the object tools (turn, scale, the transform page's cut lines) keep their
    // own modes while the button is down.
    else if (mode == MOUSE_MODE_NONE && objects->isChecked()) BtnObjectsClick();
}

// Returns true while a view drag owns the mouse, so the caller leaves the router alone. Pending
// means the button is down but the mouse has hardly moved; started means the press has been handed
// to the router.
bool TSDIAppForm::ViewDragMove(int x, int y)
{
    if (FViewDrag.Pending) {
        // The drag starts when either axis has moved 5 pixels. From 100,100 the point 104,96 still
        // waits, while 105,100 starts it.
        if (std::abs(x - FViewDrag.X) < 5 && std::abs(y - FViewDrag.Y) < 5) return true;
        FViewDrag.Pending = false;
        FViewDrag.Started = true;
        const RECT r = FD3DApp->Views[size_t(FViewDrag.View)].Rect;
        // The delayed press is sent at the current point, not at the one first pressed, as a left
        // button without modifier keys.
        FInput.Press(FViewDrag.View, TToolEvent{0, 0, x - r.left, y - r.top});
        return true;
    }
    if (!FViewDrag.Started) return false;
    // Nothing accepts the drop; only an object being inserted follows the mouse over the active view.
    if (GetMouseMode() == MOUSE_MODE_PLACE && FViewDrag.View == FD3DApp->ActiveView) {
        TToolEvent e{0, 0, x, y};
        FSceneInput->Move(e);
    }
    return true;
}

// Both flags are cleared whatever the outcome, so no drag survives its release. A pending drag
// never sent a press, so it is swallowed without a release; only a started one has something to
// end.
bool TSDIAppForm::ViewDragRelease(int x, int y)
{
    const bool started = std::exchange(FViewDrag.Started, false);
    if (std::exchange(FViewDrag.Pending, false)) return true;
    if (!started) return false;
    // The press the drag handed on is ended, so the tools do not keep a button down (nor the
    // views' saved pictures of a move).
    const RECT r = FD3DApp->Views[size_t(FViewDrag.View)].Rect;
    FInput.Release(FViewDrag.View, TToolEvent{0, 0, x - r.left, y - r.top});
    return true;
}

// Returns true when the key was used. The dimensions are asked first, except for Delete, then the
// rooms mode. What remains is Esc, which only drops the object being placed, and Delete, which
// also runs the delete command.
bool TSDIAppForm::DrawPanelKey(int key)
{
    if (key != Qt::Key_Delete && DimensionsKey(key, QApplication::keyboardModifiers())) return true;
    if (FRooms && FRooms->Key(key)) return true;
    if (!FD3DApp || (key != Qt::Key_Delete && key != Qt::Key_Escape)) return false;
    // FormKeyDown may already have done this for the same key. The mode test in DropPlacing ends
    // the second call when nothing is being placed any more.
    DropPlacing();
    if (key == Qt::Key_Delete) DeleteMenuClick();
    return true;
}

void TSDIAppForm::DropPlacing()
{
    if (!FD3DApp) return;
    // Done before the mode is tested, so an armed catalogue is released even when no object is on
    // the mouse yet.
    DisarmObjectsCatalogue();
    if (GetMouseMode() != MOUSE_MODE_PLACE) return;
    // A product from the catalogue goes with its insertion step, so no step of the history
    // refers to it; another object is deleted as one step of its own.
    if (!FObjectsBrowser || !FObjectsBrowser->TakeBackInsertion()) {
        UndoRedo::BeginAdd(3, TranslateText(QStringLiteral("Удаление объекта")));
        // Closes the undo step when this block is left, also by an exception, so that later
        // changes do not end up inside it.
        const auto close = qScopeGuard([] { UndoRedo::EndAdd(nullptr); });
        FFurnitureTree->CancelPendingInsert();
    }
    // Nothing is left to place: the placing ends, and the next move brings the objects mode back.
    ResetEditState(FFurnitureTree);
    FD3DApp->Render();
}
