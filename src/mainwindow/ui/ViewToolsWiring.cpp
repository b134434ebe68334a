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
#include "viewtools/ui/NavigationFrame.h"
#include "editing/LightShkaf.h"
#include "viewtools/LightSchemes.h"
#include <QMessageBox>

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
// The rulers of the four views; a ruler is active in a view whose screen axes lie along world
// axes.
struct TRulersState {
    std::array<ViewTools::TRulerCanvas, 4> Rulers{ViewTools::TRulerCanvas(0, 0), ViewTools::TRulerCanvas(0, 0),
                                                 ViewTools::TRulerCanvas(0, 0), ViewTools::TRulerCanvas(0, 0)};
    std::array<bool, 4> Aligned{};
    bool Drawn = false;

    // Centre, signed scale and size of the active view's ruler from its camera.
    void UpdateFromCamera(CMyD3DApp &app)
    {
        const int v = app.ActiveView;
        if (v < 0 || v > 3) return;
        ViewTools::TRulerCanvas &r = Rulers[size_t(v)];
        const RECT rect = app.Views[size_t(v)].Rect;
        if (r.Width != rect.Width() || r.Height != rect.Height()) r.SetSize(rect.Width(), rect.Height());
        float ox = 0, oy = 0;
        app.ProjectToScreen(D3DVECTOR{}, ox, oy);
        float d[3][2];
        for (int k = 0; k < 3; ++k) {
            const D3DVECTOR e{k == 0 ? 0.001f : 0, k == 1 ? 0.001f : 0, k == 2 ? 0.001f : 0};
            float x = 0, y = 0;
            app.ProjectToScreen(e, x, y);
            d[k][0] = x - ox;
            d[k][1] = y - oy;
        }
        float scale[2] = {0, 0};
        bool aligned = true;
        for (int s = 0; s < 2; ++s) {
            int best = 0;
            for (int k = 1; k < 3; ++k)
                if (std::fabs(d[k][s]) > std::fabs(d[best][s])) best = k;
            const float m = std::fabs(d[best][s]);
            aligned = aligned && m > 1e-6f && std::fabs(d[best][1 - s]) < 1e-3f * m;
            for (int k = 0; k < 3; ++k)
                if (k != best) aligned = aligned && std::fabs(d[k][s]) < 1e-3f * m;
            scale[s] = d[best][s];
        }
        Aligned[size_t(v)] = aligned;
        if (!aligned) return;
        r.Centre = {ox - float(rect.left), oy - float(rect.top)};
        r.Scale = {scale[0], scale[1]};
        r.UpdateLayout();
    }
    ViewTools::TRulerCanvas *Active(CMyD3DApp &app)
    {
        const int v = app.ActiveView;
        if (!Drawn || v < 0 || v > 3 || !Aligned[size_t(v)]) return nullptr;
        return &Rulers[size_t(v)];
    }
};

struct TGizmoState {
    explicit TGizmoState(CMyD3DApp *app) : View(app), Gizmo(&View, 35, 10) {}
    TAppGizmoView View;
    CAxesController Gizmo;
};
}

void TSDIAppForm::WireViewTools()
{
    CMyD3DApp *app = FD3DApp.get();
    CFurnitureTree *tree = FFurnitureTree.get();
    auto state = std::make_shared<TGizmoState>(app);
    CAxesController *gizmo = &state->Gizmo;
    // Drawn and under the mouse in the object modes, with a controlled object, outside mesh editing.
    // The gizmo works while the navigation frame is open (the frame and the gizmo edit the same
    // placement); otherwise the views' own object drags keep the mouse.
    auto gizmoOn = std::make_shared<bool>(false);
    auto active = [this, tree, gizmoOn] {
        if (!*gizmoOn) return false;
        TToolPages *pages = FToolPages;
        const int mode = GetMouseMode();
        CControler *c = dynamic_cast<CControler *>(tree->Controller());
        return mode >= MOUSE_MODE_MOVE && mode <= MOUSE_MODE_SCALE && GetMouseModeParam() == 0 && c && c->Common() &&
               !(pages && pages->IsToolTabActive(QStringLiteral("tcEditMesh")));
    };
    for (int element = 1; element <= 10; ++element)
        gizmo->OnDrag[size_t(element - 1)] = [tree, element](int button, int shift, int dx, int dy) {
            OnGizmoPartDrag(tree, element, button, uint8_t(shift | (button == 0 ? SS_LEFT : 0)), float(dx), float(dy));
        };
    // One undo step for the whole drag.
    gizmo->OnDragStart = [tree, gizmo](int, int, int, int x, int y) {
        auto &edit = tree->m_Edit;
        if (CControler *c = dynamic_cast<CControler *>(tree->Controller()); c && c->Common()) {
            UndoRedo::BeginAdd(2, TranslateText(QStringLiteral("Смещение объекта")));
            AddControlerUndoRecord(2, c, 31);
            EditSteps::CloseMotionGroup(tree);
        }
        edit.MotionOpen = true;
        edit.TurnRecorded = true;
        edit.GripSet = false;
        edit.LastX = float(x);
        edit.LastY = float(y);
        std::copy(std::begin(gizmo->Angles), std::end(gizmo->Angles), edit.GizmoAngles);
    };
    gizmo->OnDragEnd = [tree](int, int, int, int, int) {
        tree->m_Edit.TurnRecorded = false;
        EditSteps::EndMotion(tree);
    };
    app->AddDCPaintHandler(gizmo, nullptr,
                           [state, active, tree](QPainter &p) {
                               if (!active()) return;
                               ViewTools::SyncGizmo(tree, &state->Gizmo);
                               state->Gizmo.Paint(p);
                           },
                           1);

    auto &t = FInput.Tools;
    auto down = t.SceneTreeDown, move = t.SceneTreeMove, up = t.SceneTreeUp;
    t.SceneTreeDown = [state, active, tree, down](TToolEvent &e) {
        CAxesController &g = state->Gizmo;
        if (active()) {
            ViewTools::SyncGizmo(tree, &g);
            // The plane squares and the cube lie over the object itself: a press there drags the
            // object as usual; the arrows and arcs take it.
            const int hit = g.HitTest(e.X, e.Y);
            if (hit >= Gizmo::AxisX && hit != Gizmo::Cube) {
                g.MouseDown(e.Button, e.Shift, e.X, e.Y);
                return;
            }
        }
        if (down) down(e);
    };
    t.SceneTreeMove = [state, active, tree, app, move](TToolEvent &e) {
        CAxesController &g = state->Gizmo;
        if (g.Dragging) {
            g.MouseMove(e.Shift, e.X, e.Y);
            return;
        }
        if (active()) {
            const uint8_t before = g.Hot;
            ViewTools::SyncGizmo(tree, &g);
            g.MouseMove(e.Shift, e.X, e.Y);
            if (g.Hot != before) app->Render();
        }
        if (move) move(e);
    };
    t.SceneTreeUp = [state, app, up](TToolEvent &e) {
        CAxesController &g = state->Gizmo;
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
    dock->hide();
    QMenu *menu = menuBar()->addMenu(TranslateText(QStringLiteral("Инструменты вида")));
    menu->setObjectName(QStringLiteral("mmViewTools"));
    menuItem = menu->addAction(TranslateText(QStringLiteral("Навигация объекта")));
    menuItem->setObjectName(QStringLiteral("mmaObjNavig"));
    menuItem->setCheckable(true);
    button = menu->addAction(TranslateText(QStringLiteral("Навигатор объектов")));
    button->setObjectName(QStringLiteral("navigatorBtn"));
    button->setCheckable(true);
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
    connect(dock, &QDockWidget::visibilityChanged, menuItem, [dock, menuItem, button, gizmoOn](bool) {
        *gizmoOn = dock->isVisible();
        menuItem->setChecked(dock->isVisible());
        button->setChecked(dock->isVisible());
    });

    WireLampTools(menu);

    // The rulers: drawn last over an aligned view; their pointer events come first.
    auto rulers = std::make_shared<TRulersState>();
    app->AddCanvasPaintHandler(rulers.get(), nullptr,
                               [rulers, app](QPainter &p) {
                                   if (!rulers->Drawn || app->Capturing) return;
                                   rulers->UpdateFromCamera(*app);
                                   if (ViewTools::TRulerCanvas *r = rulers->Active(*app)) {
                                       r->Valid = false;
                                       r->Paint(p);
                                   }
                               },
                               1);
    QAction *ruler = menu->addAction(TranslateText(QStringLiteral("Линейки")));
    ruler->setObjectName(QStringLiteral("mmaShowRuler"));
    ruler->setCheckable(true);
    connect(ruler, &QAction::toggled, this, [rulers, app](bool on) {
        rulers->Drawn = on;
        app->Render();
    });
    auto route = [rulers, app, ruler](TToolEvent &e, int kind) {
        ViewTools::TRulerCanvas *r = rulers->Active(*app);
        if (!r) return false;
        double x = e.X, y = e.Y;
        const bool ctrl = e.Shift & SS_CTRL;
        const size_t before = r->Guides.size();
        const bool mine = kind == 0 ? r->MouseDown(e.Button, ctrl, x, y)
                          : kind == 1 ? r->MouseMove(ctrl, x, y)
                                      : r->MouseUp(e.Button, ctrl, x, y);
        e.X = int(x);
        e.Y = int(y);
        if (mine || r->Guides.size() != before) app->Render();
        // The guides of the view, for whoever watches the command.
        ruler->setProperty("GuideCount", int(r->Guides.size()));
        return mine;
    };
    // The icon bar's places of the view tools.
    if (FMainToolBar) {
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
    connect(picture, &QAction::triggered, this, [this] {
        const QString name = ChooseFileHook ? ChooseFileHook(true)
                                            : QFileDialog::getSaveFileName(this, TranslateText(QStringLiteral("Сохранить вид...")),
                                                                           QString(), QStringLiteral("JPG file (*.jpg);;BMP file (*.bmp)"));
        SaveViewPicture(name);
    });

    QAction *setup = menu->addAction(TranslateText(QStringLiteral("Настройка...")));
    setup->setObjectName(QStringLiteral("mmaCameraSetups"));
    connect(setup, &QAction::triggered, this, [this] {
        TformCameraSetups dialog(this);
        dialog.SetLayout(FBars.Layout);
        dialog.ApplyLayout = [this](int layout) { ApplyLayoutWithViews(layout); };
        dialog.exec();
    });
}

void TSDIAppForm::SaveViewPicture(const QString &fileName)
{
    if (!FD3DApp || fileName.isEmpty()) return;
    const uint32_t view = uint32_t(FD3DApp->ActiveView);
    const RECT r = FD3DApp->Views[view].Rect;
    const TScreenshotResult result = SaveScreenshot(*FD3DApp, FDrawPanel->Device(), view, fileName,
                                                    int(r.Width() * 1.5), int(r.Height() * 1.5), 0xFFFF);
    if (!result.Written)
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Внимание")), result.Error);
    FD3DApp->Render();
}

void TSDIAppForm::ApplyLayoutWithViews(int layout)
{
    if (!FD3DApp || !ViewTools::LayoutBars(layout, 1, 1, 1)) return;
    FD3DApp->BeginUpdate();
    ApplyLayout(layout);
    for (const ViewTools::TViewSetup &v : ViewTools::LayoutViews(layout)) {
        FD3DApp->SelectView(uint32_t(v.View));
        FD3DApp->SetViewRenderMode(uint32_t(v.View), v.RenderMode);
        // Presets: 0 perspective, 1 top, 2 front, 3 left.
        const int preset[] = {0, 1, 2, 3};
        SetCameraPreset(v.View, preset[int(v.Projection)]);
    }
    FD3DApp->SelectView(0);
    FD3DApp->EndUpdate();
    DrawPanelResize();
    FD3DApp->Render();
}

void TSDIAppForm::WireLampTools(QMenu *menu)
{
    CMyD3DApp *app = FD3DApp.get();
    CFurnitureTree *tree = FFurnitureTree.get();
    TToolPages *pages = FToolPages;
    auto *properties = new TLightProp([app] { return app; }, pages);
    properties->ShowToolTab = [pages](const QString &tab) { pages->ShowToolTab(tab); };
    TLightCreate::TContext context;
    context.App = [app] { return app; };
    context.Tree = [tree] { return tree; };
    context.ShowToolTab = properties->ShowToolTab;
    // The room as the new-project dialog holds it, else the document's room.
    context.Room = [this] {
        if (FNewProjectDlg && FNewProjectDlg->RoomLength)
            return ViewTools::TRoomSize{FNewProjectDlg->RoomLength->Value(), FNewProjectDlg->RoomWidth->Value(),
                                        FNewProjectDlg->RoomHeight->Value()};
        const auto &r = FDocument->RoomSize; // length, height, width in millimetres
        return ViewTools::TRoomSize{double(r[0]), double(r[2]), double(r[1])};
    };
    context.Ask = [this](const QString &text, bool warning) {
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
    pages->AddPage(QStringLiteral("tcLightCreate"), create);
    pages->AddPage(QStringLiteral("tcLightProperties"), properties);
    create->LoadSchemes();

    QAction *light = menu->addAction(TranslateText(QStringLiteral("Режим работы со светом")));
    light->setObjectName(QStringLiteral("BtnRoomLight"));
    light->setCheckable(true);
    connect(light, &QAction::toggled, this, [this, pages, create, app](bool down) {
        if (down) {
            pages->ShowToolTab(QStringLiteral("tcLightCreate"));
            SetMouseMode(MOUSE_MODE_LIGHTS, 0);
        } else {
            create->ReleaseTools();
            if (pages->IsToolTabActive(QStringLiteral("tcLightCreate")) ||
                pages->IsToolTabActive(QStringLiteral("tcLightProperties")))
                pages->ShowToolTab(QString());
            QAction *objects = Command("BtnObjects");
            SetMouseMode(objects && objects->isChecked() ? MOUSE_MODE_MOVE : MOUSE_MODE_NONE, 0);
        }
        LightShkaf::ShowAllLamps(down);
        app->Render();
    });
    QMenu *insert = menu->addMenu(TranslateText(QStringLiteral("Вставка источников света")));
    const char *names[3] = {"Точечный", "Прожектор", "Направленный"};
    for (int type = 1; type <= 3; ++type) {
        QAction *a = insert->addAction(TranslateText(QString::fromUtf8(names[type - 1])));
        a->setObjectName(QStringLiteral("mmaLight%1").arg(type));
        connect(a, &QAction::triggered, this, [light, create, pages, type] {
            light->setChecked(true);
            pages->ShowToolTab(QStringLiteral("tcLightCreate"));
            QToolButton *b = type == 1 ? create->PointLight : type == 2 ? create->SpotLight : create->DirectLight;
            b->setChecked(true);
            create->ChooseType(type);
        });
    }

    auto &t = FInput.Tools;
    t.LightCreateDown = [create](TToolEvent &e) { return create->MouseDown(e.X, e.Y, e.Button, e.Shift); };
    t.LightCreateUp = [create](TToolEvent &e) { return create->MouseUp(e.X, e.Y, e.Button, e.Shift); };
    t.LightPropDown = [properties](TToolEvent &e) { return properties->MouseDown(e.X, e.Y, e.Button, e.Shift); };
    t.LightPropUp = [properties](TToolEvent &e) { return properties->MouseUp(e.X, e.Y, e.Button, e.Shift); };
    t.DragLamps = [properties](TToolEvent &e) { properties->DragLamps(e.X, e.Y, e.Shift); };
}
