// The 3D view tools in the main window: the axes gizmo over the active view (drawn after the
// scene, taking the press before the scene tree in the object modes), and the navigation frame
// in a dock toggled by "Навигация объекта".
#include "mainwindow/ui/SDIAppForm.h"

#include "controls/ui/MessageBox.h"
#include "editing/EditSteps.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MouseModes.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/Screenshots.h"
#include "engine/ui/ViewHost.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/NewProjectDlg.h"
#include "controls/ui/FloatEdit.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureTree.h"
#include "viewtools/AxesController.h"
#include "viewtools/Navigation.h"
#include "viewtools/ui/CameraSetups.h"
#include "viewtools/ui/LightFrames.h"
#include "viewtools/Layouts.h"
#include "viewtools/RulerCanvas.h"
#include "viewtools/Rulers.h"
#include "viewtools/ToolTabs.h"
#include "viewtools/ui/RotatorFrame.h"
#include "viewtools/ui/RulersFrame.h"
#include "viewtools/ui/TexStateFrame.h"
#include "scene/ImageText.h"
#include "sketcher/ui/ViewSketcher.h"
#include "sketcher/ui/SketchEditor.h"
#include "editing/SceneClipboard.h"
#include "walls/ui/RoomsMode.h"
#include "viewtools/ui/NavigationFrame.h"
#include "editing/LightShkaf.h"
#include "viewtools/LightSchemes.h"
#include <QMessageBox>
#include <QScopeGuard>

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <array>
#include <cmath>
#include <memory>

namespace {
// The sketch mouse mode and its parameters while a guide for a body of revolution is drawn
// (a new body) and after the body was built (edits of the sketch rebuild it).
constexpr int MOUSE_MODE_SKETCH = 1, GuideParam = 5, BodyParam = 6;

// Keeps the gizmo together with the view adapter it draws and hit-tests through. View must stay
// declared before Gizmo: members are built in declaration order and Gizmo receives the address of
// View. For the same reason the object is created in place and shared by pointer; a copy's Gizmo
// would still point at the first object's View.
struct TGizmoState {
    explicit TGizmoState(CMyD3DApp *app) : View(app), Gizmo(&View, 35, 10) {}
    TAppGizmoView View;
    CAxesController Gizmo;
};
}

// Builds the view tools in dependency order: the tab rules, the gizmo, the navigation dock, then
// the lamp, rotator and modelling tools, then the rulers and the menu commands. The 3D
// application, the furniture tree, the tool pages and the scene tree's pointer handlers have to be
// in place beforehand, because the lambdas capture plain pointers and the gizmo wraps the handlers
// it finds.
void TSDIAppForm::WireViewTools()
{
    CMyD3DApp *app = FD3DApp.get();
    CFurnitureTree *tree = FFurnitureTree;
    WireToolTabRules();
    // The paint and pointer handlers hold this shared pointer and so keep the gizmo alive. The
    // gizmo's own callbacks capture the plain `gizmo` pointer instead; holding the shared one
    // there would make the state own itself and never be freed.
    auto state = std::make_shared<TGizmoState>(app);
    CAxesController *gizmo = &state->Gizmo;
    // Drawn and under the mouse in the object modes, with a controlled object, outside mesh editing.
    auto active = [tree] {
        // The range test relies on the object modes being numbered without a gap from
        // MOUSE_MODE_MOVE to MOUSE_MODE_SCALE. A missing controller, or one of another type, gives
        // a null cast and simply leaves the gizmo inactive.
        const int mode = GetMouseMode();
        CControler *c = dynamic_cast<CControler *>(tree->Controller());
        return mode >= MOUSE_MODE_MOVE && mode <= MOUSE_MODE_SCALE && GetMouseModeParam() == 0 && c && c->Common() &&
               !tree->MeshEditingActive();
    };
    // Elements count from 1 and the callback slots from 0, so element 1 goes to slot 0 and element
    // 10 to slot 9. The number is captured by value, since the loop variable is gone when a drag
    // calls back.
    for (int element = 1; element <= 10; ++element)
        gizmo->OnDrag[size_t(element - 1)] = [tree, element](int button, int shift, int dx, int dy) {
            // A drag reported with button 0 gets the SS_LEFT bit added to its shift state; other
            // buttons pass their state on unchanged.
            OnGizmoPartDrag(tree, element, button, uint8_t(shift | (button == 0 ? SS_LEFT : 0)), float(dx), float(dy));
        };
    // One undo step for the whole drag; its start and end reach the tree's motion listeners in
    // pairs, as a drag of the selection does.
    gizmo->OnDragStart = [tree, gizmo](int, int, int, int x, int y) {
        auto &edit = tree->m_Edit;
        if (CControler *c = dynamic_cast<CControler *>(tree->Controller()); c && c->Common()) {
            // The undo record is taken at the press, before any part has moved, so it holds the
            // state the drag started from. The group is closed at once and the drag steps that
            // follow stay outside it.
            EditSteps::OpenMotionGroup(tree);
            AddControlerUndoRecord(2, c, 31);
            EditSteps::CloseMotionGroup(tree);
        }
        // These fields are set even when there was no controller to record. OnDragEnd always
        // clears TurnRecorded and calls EndMotion, so each start has its matching end.
        edit.MotionOpen = true;
        edit.TurnRecorded = true;
        edit.GripSet = false;
        edit.LastX = float(x);
        edit.LastY = float(y);
        // The angles at the press are kept as the starting values of this drag.
        std::copy(std::begin(gizmo->Angles), std::end(gizmo->Angles), edit.GizmoAngles);
    };
    gizmo->OnDragEnd = [tree](int, int, int, int, int) {
        tree->m_Edit.TurnRecorded = false;
        EditSteps::EndMotion(tree);
    };
    // While the scene drags the selection itself only its frame moves over the saved pictures;
    // the gizmo comes back at the release.
    const auto shown = [state, active, tree] { return active() && !(tree->m_Edit.MotionOpen && !state->Gizmo.Dragging); };
    // `shown` is asked at paint time: with MotionOpen set and the gizmo not dragging it is false,
    // while a drag of the gizmo itself, which also sets MotionOpen, keeps it true. The same test
    // is passed to WholeViewWhile, so both always agree on when the gizmo is on screen.
    app->AddDCPaintHandler(gizmo, nullptr,
                           [state, shown, tree](QPainter &p) {
                               if (!shown()) return;
                               // Synchronised at every paint, because the selection or the camera
                               // may have changed since the last one.
                               ViewTools::SyncGizmo(tree, &state->Gizmo);
                               state->Gizmo.Paint(p);
                           },
                           1, app->WholeViewWhile(shown));

    auto &t = FInput.Tools;
    // The handlers installed so far are copied before they are replaced. The new ones call these
    // copies; calling through the fields of `t` would make them call themselves.
    auto down = t.SceneTreeDown, move = t.SceneTreeMove, up = t.SceneTreeUp;
    t.SceneTreeDown = [state, active, tree, down](TToolEvent &e) {
        CAxesController &g = state->Gizmo;
        if (active()) {
            // The hit test works on the gizmo's current placement, so it has to be brought up to
            // date first.
            ViewTools::SyncGizmo(tree, &g);
            // The plane squares and the cube lie over the object itself: a press there drags the
            // object as usual; the arrows and arcs take it.
            const int hit = g.HitTest(e.X, e.Y);
            // The comparison depends on the numeric order of the Gizmo constants: whatever lies
            // below AxisX goes on to the scene tree, and Cube is excluded by name because it lies
            // above. Renumbering the elements changes which parts can be dragged.
            if (hit >= Gizmo::AxisX && hit != Gizmo::Cube) {
                g.MouseDown(e.Button, e.Shift, e.X, e.Y);
                // Returning here withholds the press from the scene tree, which would otherwise
                // start a drag of its own from the same press.
                return;
            }
        }
        if (down) down(e);
    };
    t.SceneTreeMove = [state, active, tree, app, move](TToolEvent &e) {
        CAxesController &g = state->Gizmo;
        // Tested before `active()`, so a drag that has begun keeps the pointer until its release,
        // even if the mode or the selection changes on the way.
        if (g.Dragging) {
            g.MouseMove(e.Shift, e.X, e.Y);
            return;
        }
        if (active()) {
            const uint8_t before = g.Hot;
            ViewTools::SyncGizmo(tree, &g);
            g.MouseMove(e.Shift, e.X, e.Y);
            // Only a change of the highlighted part costs a redraw. Hovering does not use up the
            // event; it still reaches the scene tree below.
            if (g.Hot != before) app->Render();
        }
        if (move) move(e);
    };
    t.SceneTreeUp = [state, app, up](TToolEvent &e) {
        CAxesController &g = state->Gizmo;
        // Mirrors the move handler: the release goes to whoever took the press, whatever
        // `active()` says by now.
        if (g.Dragging) {
            g.MouseUp(e.Button, e.Shift, e.X, e.Y);
            app->Render();
            return;
        }
        if (up) up(e);
    };

    // The navigation frame and its toggles.
    auto *dock = new QDockWidget(TranslateText(QStringLiteral("Навигация объекта")), this);
    dock->setObjectName(QStringLiteral("NavigationDock"));
    QAction *menuItem = nullptr, *button = nullptr;
    TfrmNavigation::TContext context;
    context.Tree = [tree] { return tree; };
    context.App = [app] { return app; };
    context.Gizmo = [state] { return &state->Gizmo; };
    context.Closed = [dock] { dock->hide(); };
    auto *frame = new TfrmNavigation(context, dock);
    dock->setWidget(frame);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // Hidden before the visibility signal is connected, so the window starts with the dock closed
    // and both toggles unchecked.
    dock->hide();
    QMenu *menu = menuBar()->addMenu(TranslateText(QStringLiteral("Инструменты вида")));
    menu->setObjectName(QStringLiteral("mmViewTools"));
    menuItem = menu->addAction(TranslateText(QStringLiteral("Навигация объекта")));
    menuItem->setObjectName(QStringLiteral("mmaObjNavig"));
    menuItem->setCheckable(true);
    button = menu->addAction(TranslateText(QStringLiteral("Навигатор объектов")));
    button->setObjectName(QStringLiteral("navigatorBtn"));
    button->setCheckable(true);
    // Both actions run one handler, which ignores its own checked flag and goes by the dock. With
    // the dock open, a click on either gives show = false, unchecks both and hides the dock.
    // setChecked emits toggled but not triggered, so the handler does not call itself.
    for (QAction *a : {menuItem, button})
        connect(a, &QAction::triggered, dock, [dock, menuItem, button, frame](bool) {
            const bool show = !dock->isVisible();
            menuItem->setChecked(show);
            button->setChecked(show);
            dock->setVisible(show);
            frame->setVisible(show);
        });
    frame->setVisible(true);
    // (also while the window is destroyed: nothing here may reach the application)
    connect(dock, &QDockWidget::visibilityChanged, menuItem, [dock, menuItem, button](bool) {
        menuItem->setChecked(dock->isVisible());
        button->setChecked(dock->isVisible());
    });

    // WireLampTools has to run before the icon bar is filled below, where its BtnRoomLight action
    // is looked up by name.
    WireLampTools(menu);
    WireRotator(menu);
    WireModelling(menu);

    // The rulers: drawn last over an aligned view; their pointer events come first.
    FRulers = std::make_unique<ViewTools::TRulers>(app, tree);
    // The window owns the rulers through FRulers; the frame and the callbacks below only borrow
    // this pointer.
    ViewTools::TRulers *rulers = FRulers.get();
    auto *rulersFrame = new TFrameRulers(FToolPages);
    FToolPages->AddPage(ViewTools::tcRulers, rulersFrame);
    rulersFrame->SetRulers(rulers);
    TToolPages *pages = FToolPages;
    rulers->ActiveToolTab = [pages] { return pages->GetActiveToolTab(); };
    rulers->ShowToolTab = [pages](const QString &tab) { pages->ShowToolTab(tab); };
    rulers->UpdateFrame = [rulersFrame] { rulersFrame->UpdateFrame(); };
    // The guide lines are appended to a list that other subscribers may also fill, so nothing
    // already in it may be dropped. The subscription is stored in FSceneLinks with the window's
    // other scene links.
    FSceneLinks.push_back(tree->Notices().GuideLinesWanted.Subscribe(
        [rulers](CFurnitureTree &, std::vector<std::array<float, 4>> &lines) {
            const auto mine = rulers->LeashLines();
            lines.insert(lines.end(), mine.begin(), mine.end());
        }));
    // Rooms mode is optional. It receives the guides as plan points, x and z of the scene,
    // computed afresh at each call.
    if (FRooms)
        FRooms->Services().RulerGuides = [rulers] {
            std::vector<FPOINT> points;
            for (const auto &[x, z] : rulers->PlanGuides()) points.push_back(FPOINT{x, z});
            return points;
        };
    QAction *ruler = menu->addAction(TranslateText(QStringLiteral("Линейки")));
    ruler->setObjectName(QStringLiteral("mmaShowRuler"));
    ruler->setCheckable(true);
    // Connected to toggled, not triggered, so checking the action from code shows the rulers just
    // as a click does.
    connect(ruler, &QAction::toggled, this, [rulers, app](bool on) {
        rulers->SetShown(on);
        app->Render();
    });
    // One path for the three pointer events: kind 0 is a press, 1 a move, 2 a release. The result
    // tells the caller whether the rulers took the event; over a view without an active ruler it
    // is false and the event stays untouched.
    auto route = [rulers, app, ruler](TToolEvent &e, int kind) {
        if (!rulers->IsRulerActive(app->ActiveView)) return false;
        ViewTools::TRulerCanvas &r = rulers->CurrentRuler();
        double x = e.X, y = e.Y;
        // The number of guides is compared before and after, because an event the rulers do not
        // claim may still add or remove a guide and then needs a redraw.
        const size_t before = r.Guides.size();
        const bool mine = kind == 0 ? rulers->MouseDown(e.Button, e.Shift, x, y)
                          : kind == 1 ? rulers->MouseMove(e.Shift, x, y)
                                      : rulers->MouseUp(e.Button, e.Shift, x, y);
        // The position is written back even when the rulers did not claim the event, so the tools
        // after them work with the coordinates the rulers left. The cast drops the fraction: 120.7
        // becomes 120.
        e.X = int(x);
        e.Y = int(y);
        if (mine || r.Guides.size() != before) app->Render();
        // The guides of the view, for whoever watches the command.
        ruler->setProperty("GuideCount", int(r.Guides.size()));
        return mine;
    };
    // The icon bar's places of the view tools.
    if (FMainToolBar) {
        // The icon bar gets the same QAction objects as the menu, so the checked state is shared
        // and needs no synchronising.
        FMainToolBar->AddButton(QStringLiteral("navigatorBtn"), button, QStringLiteral("nk-navigator"));
        FMainToolBar->AddButton(QStringLiteral("ShowRulerBtn"), ruler, QStringLiteral("nk-ruler"));
        if (QAction *light = findChild<QAction *>(QStringLiteral("BtnRoomLight")))
            FMainToolBar->AddButton(QStringLiteral("BtnRoomLight"), light, QStringLiteral("nk-light"));
    }
    auto &tools = FInput.Tools;
    tools.RulersDown = [route](TToolEvent &e) { return route(e, 0); };
    tools.RulersMove = [route](TToolEvent &e) { return route(e, 1); };
    tools.RulersUp = [route](TToolEvent &e) { return route(e, 2); };

    QAction *picture = menu->addAction(TranslateText(QStringLiteral("Сохранить вид...")));
    picture->setObjectName(QStringLiteral("mmaSaveView"));
    // ChooseFileHook, when set, takes the place of the file dialog. A cancelled dialog gives an
    // empty name, which SaveViewPicture ignores.
    connect(picture, &QAction::triggered, this, [this] {
        const QString name = ChooseFileHook ? ChooseFileHook(true)
                                            : QFileDialog::getSaveFileName(this, TranslateText(QStringLiteral("Сохранить вид...")),
                                                                           QString(), TranslateText(QStringLiteral("Файл JPG (*.jpg);;Файл BMP (*.bmp);;Файл SVG (*.svg)")));
        SaveViewPicture(name);
    });

    // The texture of the selected objects' first material.
    QAction *texture = menu->addAction(TranslateText(QStringLiteral("Параметры покрытия")));
    texture->setObjectName(QStringLiteral("mmaTexState"));
    auto *texForm = new TTexStateForm(this);
    connect(texture, &QAction::triggered, this, [texForm, tree, app] {
        // The one form is reused, so its list of materials is rebuilt from the selection at each
        // opening. Only part 0 of each node is added; with nothing selected the form opens with an
        // empty list.
        ViewTools::TTexStateEdit &edit = texForm->TexStateFrame1->Edit();
        edit.Tree = tree;
        edit.App = app;
        edit.Pairs.clear();
        for (CFurnitureNode *node : tree->Selection()) edit.AddNodePart(node, 0);
        texForm->show();
        texForm->raise();
    });

    QAction *setup = menu->addAction(TranslateText(QStringLiteral("Настройка...")));
    setup->setObjectName(QStringLiteral("mmaCameraSetups"));
    connect(setup, &QAction::triggered, this, [this] {
        TformCameraSetups dialog(this);
        dialog.SetLayout(FBars.Layout);
        // The preview names the views as the camera menu does.
        const auto fallback = dialog.Caption;
        // The dialog's own caption function was copied first, so the replacement can fall back to
        // it without calling itself.
        dialog.Caption = [this, fallback](ViewTools::TProjection projection) {
            // Indexed by the projection's number, so the order must match TProjection: 0 finds
            // ByPerspective, 3 finds ByLeft. The mnemonic mark is removed from a copy of the text,
            // and the menu item keeps its own.
            const char *names[] = {"ByPerspective", "ByTop", "ByFront", "ByLeft"};
            const QAction *item = findChild<QAction *>(QString::fromLatin1(names[int(projection)]));
            return item ? QString(item->text()).remove(QLatin1Char('&')) : fallback(projection);
        };
        dialog.ApplyLayout = [this](int layout) { ApplyLayoutWithViews(layout); };
        dialog.exec();
    });
}

// Gives the page control's rules the actions that only the window can carry out. It runs before
// any page is added, so the rules are complete by the first switch.
void TSDIAppForm::WireToolTabRules()
{
    ViewTools::TToolTabHost &host = FToolPages->Host();
    host.RaiseButton = [this](const char *name) {
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)); a && a->isChecked()) {
            // The signal is blocked because a button's toggled handler may itself switch pages and
            // mouse mode, as that of BtnRoomLight does, and would re-enter the switch in progress.
            const QSignalBlocker quiet(a);
            a->setChecked(false);
        }
    };
    host.ReleaseCameraTool = [] { SetCameraTool(0); };
    host.ReleaseObjectToolButtons = [this](const QString &sheet) {
        ReleaseObjectToolButtons(sheet);
        // The list is read at the time of the switch, so tools that register later are included.
        // Each entry checks for itself whether its own sheet is the active one, which requires
        // that the sheet being left is still current here.
        for (const auto &end : FToolEnds) end();
    };
}

// Saves the active view at one and a half times its screen size, with the selection, the seams and
// the rulers out of the picture. The seams and rulers come back afterwards; the selection stays
// cleared.
void TSDIAppForm::SaveViewPicture(const QString &fileName)
{
    if (!FD3DApp || fileName.isEmpty()) return;
    const uint32_t view = uint32_t(FD3DApp->ActiveView);
    const RECT r = FD3DApp->Views[view].Rect;
    // The picture shows the objects as built: no selection, the panels' seams hidden (their
    // roots in the product regime meanwhile, then in the view's).
    FFurnitureTree->DeselectAll();
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(FFurnitureTree);
    if (info) info->HideSharedEdges();
    TScreenshotResult result;
    {
        // The inner block sets how long the rulers and seams stay hidden. At its end the guards
        // run in reverse order, outlines first and then rulers, both before a warning is shown and
        // before the final redraw. An early exit from the block restores them too.
        const ViewTools::TRulersHidden rulersHidden(FRulers.get());
        const auto outlines = qScopeGuard([info] {
            if (info) info->ShowOutlineEdges();
        });
        // A view of 801 by 600 gives a picture of 1201 by 900; the fraction is dropped.
        result = SaveScreenshot(*FD3DApp, FDrawPanel->Device(), view, fileName, int(r.Width() * 1.5), int(r.Height() * 1.5), 0xFFFF);
    }
    if (!result.Written)
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Внимание")), result.Error);
    FD3DApp->Render();
}

// Applies a window layout and then sets the render mode and camera of each view that belongs to
// it.
void TSDIAppForm::ApplyLayoutWithViews(int layout)
{
    // The call with unit sizes only asks whether the layout exists; an unknown number returns
    // before anything has changed.
    if (!FD3DApp || !ViewTools::LayoutBars(layout, 1, 1, 1)) return;
    FD3DApp->BeginUpdate();
    ApplyLayout(layout);
    for (const ViewTools::TViewSetup &v : ViewTools::LayoutViews(layout)) {
        // The view is made active before its render mode and camera preset are set.
        FD3DApp->SelectView(uint32_t(v.View));
        FD3DApp->SetViewRenderMode(uint32_t(v.View), v.RenderMode);
        // Presets: 0 perspective, 1 top, 2 front, 3 left.
        const int preset[] = {0, 1, 2, 3};
        SetCameraPreset(v.View, preset[int(v.Projection)]);
    }
    // View 0 ends up active, whichever view was active before. The panel is laid out and drawn
    // once, after the update bracket is closed.
    FD3DApp->SelectView(0);
    FD3DApp->EndUpdate();
    DrawPanelResize();
    FD3DApp->Render();
}

// Creates the two lamp sheets, the light mode toggle and the insert commands, and routes the
// pointer events to the sheets. The toggle drives the rest: it opens the sheet, sets the mouse
// mode and shows or hides the lamps.
void TSDIAppForm::WireLampTools(QMenu *menu)
{
    CMyD3DApp *app = FD3DApp.get();
    CFurnitureTree *tree = FFurnitureTree;
    TToolPages *pages = FToolPages;
    // The lamps are reached through FDocument at each call instead of by a stored pointer, so the
    // sheet follows the document the window currently holds.
    auto *properties = new TLightProp([app] { return app; }, [this] { return &FDocument->Lamps; }, pages);
    FLightProp = properties;
    properties->ShowToolTab = [pages](const QString &tab) { pages->ShowToolTab(tab); };
    TLightCreate::TContext context;
    context.App = [app] { return app; };
    context.Tree = [tree] { return tree; };
    // This copies the function, so properties->ShowToolTab must already be set.
    context.ShowToolTab = properties->ShowToolTab;
    // The room as the new-project dialog holds it, else the document's room.
    context.Room = [this] {
        if (FNewProjectDlg && FNewProjectDlg->RoomLength)
            return ViewTools::TRoomSize{FNewProjectDlg->RoomLength->Value(), FNewProjectDlg->RoomWidth->Value(),
                                        FNewProjectDlg->RoomHeight->Value()};
        // The document's order differs from TRoomSize, which takes length, width, height: a stored
        // {4000, 2700, 3000} becomes {4000, 3000, 2700}.
        const auto &r = FDocument->RoomSize; // length, height, width in millimetres
        return ViewTools::TRoomSize{double(r[0]), double(r[2]), double(r[1])};
    };
    context.Ask = [this](const QString &text, bool warning) {
        // With `warning` set there is nothing to decide: the text is shown and the answer is
        // false. Otherwise only Yes counts as agreement, so closing the question refuses.
        if (warning) {
            ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Внимание")), text);
            return false;
        }
        return QMessageBox::question(this, TranslateText(QStringLiteral("Подтверждение")), text) == QMessageBox::Yes;
    };
    context.ShowMessage = [this](const QString &text) {
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Внимание")), text);
    };
    context.SchemesFile = ViewTools::TLightSchemes::DefaultFileName();
    auto *create = new TLightCreate(context, properties, pages);
    FLightCreate = create;
    pages->AddPage(QStringLiteral("tcLightCreate"), create);
    pages->AddPage(QStringLiteral("tcLightProperties"), properties);
    create->LoadSchemes();

    QAction *light = menu->addAction(TranslateText(QStringLiteral("Режим работы со светом")));
    light->setObjectName(QStringLiteral("BtnRoomLight"));
    light->setCheckable(true);
    // Leaving the lamp sheets ends a pending lamp creation.
    FToolEnds.push_back([pages, create] {
        if (pages->IsToolTabActive(ViewTools::tcLightCreate) || pages->IsToolTabActive(ViewTools::tcLightProperties))
            create->ReleaseTools();
    });
    connect(light, &QAction::toggled, this, [this, pages, create, app](bool down) {
        if (down) {
            // The sheet is opened first and the mode set second, because switching sheets can
            // release the mouse mode of the sheet being left.
            pages->ShowToolTab(QStringLiteral("tcLightCreate"));
            pages->SetMouseMode(MOUSE_MODE_LIGHTS, 0);
        } else {
            create->ReleaseTools();
            // Only a lamp sheet is closed here; if another page is already in front, it stays.
            if (pages->IsToolTabActive(QStringLiteral("tcLightCreate")) ||
                pages->IsToolTabActive(QStringLiteral("tcLightProperties")))
                pages->ShowToolTab(QString());
            // The mode to return to depends on the objects button: checked gives the move mode,
            // unchecked or absent gives none.
            QAction *objects = Command("BtnObjects");
            pages->SetMouseMode(objects && objects->isChecked() ? MOUSE_MODE_MOVE : MOUSE_MODE_NONE, 0);
        }
        // The lamps follow the toggle: all are shown on entering the light mode and hidden on
        // leaving it.
        FDocument->Lamps.ShowAll(down);
        app->Render();
    });
    QMenu *insert = menu->addMenu(TranslateText(QStringLiteral("Вставка источников света")));
    const char *names[3] = {"Точечный", "Прожектор", "Направленный"};
    for (int type = 1; type <= 3; ++type) {
        QAction *a = insert->addAction(TranslateText(QString::fromUtf8(names[type - 1])));
        a->setObjectName(QStringLiteral("mmaLight%1").arg(type));
        connect(a, &QAction::triggered, this, [light, create, pages, type] {
            light->setChecked(true);
            // Needed when the light mode was already on: setChecked then emits nothing, and the
            // properties sheet might still be in front.
            pages->ShowToolTab(QStringLiteral("tcLightCreate"));
            QToolButton *b = type == 1 ? create->PointLight : type == 2 ? create->SpotLight : create->DirectLight;
            b->setChecked(true);
            // Called directly, because setChecked on the button does not emit clicked.
            create->ChooseType(type);
        });
    }

    auto &t = FInput.Tools;
    t.LightCreateDown = [create](TToolEvent &e) { return create->MouseDown(e.X, e.Y, e.Button, e.Shift); };
    t.LightCreateUp = [create](TToolEvent &e) { return create->MouseUp(e.X, e.Y, e.Button, e.Shift); };
    t.LightPropDown = [properties](TToolEvent &e) { return properties->MouseDown(e.X, e.Y, e.Button, e.Shift); };
    t.LightPropUp = [properties](TToolEvent &e) { return properties->MouseUp(e.X, e.Y, e.Button, e.Shift); };
    // Unlike the four handlers above it returns nothing, so a move that drags lamps is not
    // reported as taken.
    t.DragLamps = [properties](TToolEvent &e) { properties->DragLamps(e.X, e.Y, e.Shift); };
}

// Connects the sheet for bodies of revolution with the sketcher. StartGuidePick enters the sketch
// mode with GuideParam, the release handler turns the finished contour into a body and switches to
// BodyParam, and from then on each release in the sketch rebuilds that body.
void TSDIAppForm::WireRotator(QMenu *menu)
{
    CMyD3DApp *app = FD3DApp.get();
    CFurnitureTree *tree = FFurnitureTree;
    TToolPages *pages = FToolPages;
    auto *frame = new TfrmRotator(pages);
    pages->AddPage(ViewTools::tcRotator, frame);
    frmRotator1 = frame;
    ViewTools::TRotatorList &bodies = frame->Bodies();
    bodies.Tree = tree;
    bodies.Render = [app] { app->Render(); };
    bodies.ActiveCamera = [app] { return app->GetViewCamera(uint32_t(app->ActiveView)); };
    bodies.MouseModeParam = [] { return GetMouseModeParam(); };
    frame->ShowTab = [pages] { pages->ShowToolTab(ViewTools::tcRotator); };
    // Leaving the sheet outside a guide pick forgets the body being edited.
    FToolEnds.push_back([pages, frame] {
        const int param = GetMouseModeParam();
        // While a guide is drawn or the body's sketch is edited, the sheet may be left without
        // losing the body; under any other parameter it is forgotten.
        if (param != GuideParam && param != BodyParam && pages->IsToolTabActive(ViewTools::tcRotator)) frame->Bodies().Reset();
    });
    // The guide is sketched in the active view with the segment tool.
    frame->StartGuidePick = [this, app, pages] {
        // The mode is set before the sketcher is touched, since the release handler recognises the
        // guide by this parameter.
        pages->SetMouseMode(MOUSE_MODE_SKETCH, GuideParam);
        if (!FSketcher) return;
        const int view = app->ActiveView;
        FSketcher->SetSketchMode(true);
        // A view without a sketch first gets a press at 0, 0, so that ActivateSketch has a sketch
        // to work on.
        if (!FSketcher->FindSketch(view)) FSketcher->Press(view, 0, 0, 0, 0);
        FSketcher->ActivateSketch(view);
        if (QToolButton *segment = FSketcher->Palette()->Button(QStringLiteral("sbSegmentCreation"))) segment->click();
    };
    QAction *button = menu->addAction(TranslateText(QStringLiteral("Тело вращения")));
    button->setObjectName(QStringLiteral("BtnFurnRotator"));
    button->setCheckable(true);
    connect(button, &QAction::triggered, this, [frame, pages](bool down) {
        if (down) {
            frame->EnableParams(false);
            pages->ShowToolTab(ViewTools::tcRotator);
        } else {
            pages->ShowToolTab(QString());
        }
    });

    // The finished sketch is the guide: a new body under the guide parameter, the same body
    // rebuilt under the body parameter.
    auto &t = FInput.Tools;
    auto up = t.SketcherUp;
    // Shared between calls of the handler: it is set when a new body is made and reused under
    // BodyParam, so editing the sketch does not move the axis.
    auto origin = std::make_shared<ViewTools::TGuidePoint>();
    t.SketcherUp = [this, up, frame, origin, pages](TToolEvent &e) {
        // The sketcher handles the release first, so the contour read below already contains its
        // result.
        if (up) up(e);
        const int param = GetMouseModeParam();
        if (GetMouseMode() != MOUSE_MODE_SKETCH || !FSketcher ||
            !((param == GuideParam && frame->butRotate->isChecked()) || param == BodyParam))
            return;
        std::vector<TRIANG2::Point2> points;
        bool closed = false;
        // A guide needs at least two points; with fewer, the mode and any existing body are left
        // as they are.
        if (!FSketcher->GetContour(points, closed) || points.size() < 2) return;
        std::vector<ViewTools::TGuidePoint> guide;
        // The sketch's y becomes the scene's z and y is set to 0: the point (0.2, 1.5) becomes
        // (0.2, 0, 1.5).
        for (const TRIANG2::Point2 &p : points) guide.push_back({p.x, 0, p.y});
        ViewTools::TRotatorList &bodies = frame->Bodies();
        if (param == GuideParam) {
            // The axis passes through the guide's leftmost x and highest y, in whole millimetres.
            float minX = guide[0].x, maxY = guide[0].z;
            for (const auto &g : guide) minX = std::min(minX, g.x), maxY = std::max(maxY, g.z);
            *origin = {};
            // trunc cuts towards zero: 0.2504 becomes 0.25, and -0.2504 becomes -0.25, slightly to
            // the right of the leftmost point.
            origin->x = float(std::trunc(minX * 1000) * 0.001);
            origin->z = float(std::trunc(maxY * 1000) * 0.001);
            // Forgets the body edited so far, so NewBody starts another one. Under BodyParam this
            // is skipped and the same body is rebuilt.
            bodies.Reset();
        }
        bodies.NewBody(guide, closed, *origin);
        // From here on a release counts as an edit of this body, and unchecking butRotate ends the
        // guide pick.
        pages->SetMouseMode(MOUSE_MODE_SKETCH, BodyParam);
        frame->butRotate->setChecked(false);
    };
    // A body picked in the object modes shows its parameters.
    t.RotatorsUp = [frame](TToolEvent &) { frame->Bodies().SyncWithSelection(GetMouseMode(), GetMouseModeParam()); };
    // The bodies travel with the scene clipboard.
    ClipboardSideImages().BodiesOfRevolution = [frame](CFurnitureTree *, InfoFurniture::TMemoryCursor *cursor, int mode) {
        ViewTools::TRotatorList &list = frame->Bodies();
        // Writing puts the whole image at the cursor and then returns ImageSize below, so that
        // size must equal the bytes WriteImage produces. Any mode other than write and read only
        // asks for the size and leaves the cursor alone.
        if (mode == InfoFurniture::MEMORY_WRITE) {
            const QByteArray image = list.WriteImage();
            cursor->Put(image.constData(), size_t(image.size()));
        } else if (mode == InfoFurniture::MEMORY_READ) {
            size_t used = 0;
            // The reader is given the number of bytes left and reports how many it used. A damaged
            // image throws before the cursor moves; otherwise the cursor advances by exactly the
            // used bytes, so the next reader starts in the right place.
            if (!list.ReadImage(reinterpret_cast<const char *>(cursor->Pos()), cursor->Remaining(), used))
                SceneImage::ThrowDamaged("bodies of revolution");
            cursor->Skip(used);
            return uint32_t(used);
        }
        return list.ImageSize();
    };
}
