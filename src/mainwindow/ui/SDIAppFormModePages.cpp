// The mode pages of the main window: the planner, constructor and editor buttons each bring
// their page of tool buttons to the front of the mode column; the planner page holds the work
// modes and, below them, the page of the mode that is down (rooms, visual, objects).
// Pages and buttons whose tools this program does not have yet are not shown.
#include "mainwindow/ui/SDIAppForm.h"

#include "editing/LightShkaf.h"
#include "engine/MyD3DApp.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ToolPages.h"
#include "startup/Translation.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A page of the mode column: a column of buttons for existing commands.
QWidget *AddPage(QStackedWidget *stack, const char *name)
{
    auto *page = new QWidget(stack);
    page->setObjectName(QString::fromLatin1(name));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addStretch();
    stack->addWidget(page);
    return page;
}

// A button of `action` on a page; an action without a picture takes `icon` (an icon-only
// column has no room for captions).
void AddButton(QWidget *page, QAction *action, const char *icon = nullptr)
{
    if (!action) return;
    if (action->icon().isNull() && icon) action->setIcon(TMainToolBar::Icon(QString::fromLatin1(icon)));
    auto *button = new QToolButton(page);
    button->setObjectName(action->objectName());
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setVisible(action->isVisible());
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    column->insertWidget(column->count() - 1, button);
}
}

void TSDIAppForm::BuildModePages()
{
    QToolBar *bar = new QToolBar(NkText("Режимы работы"), this);
    bar->setObjectName(QStringLiteral("plToolbars"));
    addToolBar(Qt::LeftToolBarArea, bar);

    auto *modes = new QActionGroup(this);
    modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    QMenu *view = findChild<QMenu *>(QStringLiteral("mmaView"));
    if (view) view->addSeparator();
    const struct {
        const char *name, *icon, *hint;
        void (TSDIAppForm::*click)();
    } modeButtons[] = {{"BtnPlanerMode", "nk-planner3d", "Планировщик", &TSDIAppForm::BtnPlanerModeClick},
                       {"BtnConstructorMode", "nk-constructor3d", "Конструктор", &TSDIAppForm::BtnConstructorModeClick},
                       {"BtnEditorMode", "nk-curve", "Редактор", &TSDIAppForm::BtnEditorModeClick}};
    for (const auto &m : modeButtons) {
        auto *a = new QAction(TMainToolBar::Icon(QString::fromLatin1(m.icon)), NkText(m.hint), this);
        a->setObjectName(QString::fromLatin1(m.name));
        a->setToolTip(NkText(m.hint));
        a->setCheckable(true);
        modes->addAction(a);
        connect(a, &QAction::triggered, this, m.click);
        bar->addAction(a);
        if (view) view->addAction(a);
    }
    bar->addSeparator();

    // The visual mode: nothing to edit, the lamps out of sight.
    auto *visual = new QAction(TMainToolBar::Icon(QStringLiteral("camera-photo-symbolic")), NkText("Визуализация"), this);
    visual->setObjectName(QStringLiteral("BtnVisual"));
    visual->setCheckable(true);
    connect(visual, &QAction::triggered, this, &TSDIAppForm::BtnVisualClick);
    if (view) view->addAction(visual);

    ModePages = new QStackedWidget(bar);
    ModePages->setObjectName(QStringLiteral("ModePages"));
    AddPage(ModePages, "");
    QWidget *planer = AddPage(ModePages, "tcPlaner");
    QWidget *constructor = AddPage(ModePages, "tcConstructor");
    QWidget *editor = AddPage(ModePages, "tcEditor");
    const std::pair<const char *, const char *> workModes[] = {
        {"BtnRoom", "nk-room"}, {"BtnObjects", "nk-objects"}, {"BtnRoomLight", "nk-light"},
        {"BtnObjOffset", "nk-object-move"}, {"BtnVisual", "camera-photo-symbolic"}};
    for (const auto &[name, icon] : workModes) AddButton(planer, findChild<QAction *>(QString::fromLatin1(name)), icon);
    PlanerPages = new QStackedWidget(planer);
    PlanerPages->setObjectName(QStringLiteral("PlanerPages"));
    AddPage(PlanerPages, "");
    QWidget *room = AddPage(PlanerPages, "tcRoom");
    AddPage(PlanerPages, "tcVisual");
    QWidget *objects = AddPage(PlanerPages, "tcObjects");
    const std::pair<const char *, const char *> roomTools[] = {
        {"BtnRoomWalls", "nk-wall"}, {"BtnRoomWindows", "nk-window"}, {"BtnRoomDoors", "nk-door"}, {"BtnRoomHoles", "nk-opening"}};
    for (const auto &[name, icon] : roomTools) AddButton(room, findChild<QAction *>(QString::fromLatin1(name)), icon);
    for (const char *name : {"BtnObjRotate", "BtnObjZoom", "BtnObjMat"})
        AddButton(objects, findChild<QAction *>(QString::fromLatin1(name)));
    auto *planerColumn = static_cast<QVBoxLayout *>(planer->layout());
    planerColumn->insertWidget(planerColumn->count() - 1, PlanerPages);
    // The editor's tools: bodies of revolution; primitives, 3D text and lofting come later.
    AddButton(editor, findChild<QAction *>(QStringLiteral("BtnFurnRotator")), "object-rotate-left-symbolic");
    AddButton(editor, findChild<QAction *>(QStringLiteral("BtnFurnText3d")), "font-select-symbolic");
    AddButton(editor, findChild<QAction *>(QStringLiteral("BtnAproximate")), "nk-curve");
    // The constructor's tools (panels, joints, edges, containers, fronts, fittings) come with
    // the cabinets: its page has nothing to show.
    Q_UNUSED(constructor);
    Command("BtnConstructorMode")->setVisible(false);
    ModePages->setCurrentIndex(0);
    PlanerPages->setCurrentIndex(0);
    bar->addWidget(ModePages);

    // The planner page follows the work mode that is down.
    const std::pair<const char *, const char *> pages[] = {{"BtnRoom", "tcRoom"}, {"BtnObjects", "tcObjects"}, {"BtnVisual", "tcVisual"}};
    for (const auto &[name, page] : pages)
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)))
            connect(a, &QAction::toggled, this, [this, page = QString::fromLatin1(page)](bool down) {
                if (down) SetPlanerPage(page);
                else if (PlanerPage() == page) SetPlanerPage(QString());
            });
    if (QAction *light = findChild<QAction *>(QStringLiteral("BtnRoomLight")))
        connect(light, &QAction::toggled, this, [this](bool down) {
            if (down) SetPlanerPage(QString());
        });
    // The visual mode and the other work modes exclude each other.
    for (const char *name : {"BtnObjOffset", "BtnRoom", "BtnRoomLight", "BtnObjects"})
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)))
            connect(a, &QAction::toggled, visual, [visual](bool down) {
                if (down) visual->setChecked(false);
            });
    connect(visual, &QAction::toggled, this, [this](bool down) {
        if (!down && PlanerPage() == QLatin1String("tcVisual")) SetPlanerPage(QString());
    });
}

QString TSDIAppForm::ModePage() const { return ModePages ? ModePages->currentWidget()->objectName() : QString(); }
QString TSDIAppForm::PlanerPage() const { return PlanerPages ? PlanerPages->currentWidget()->objectName() : QString(); }

void TSDIAppForm::SetModePage(const QString &name)
{
    for (int i = 0; i < ModePages->count(); ++i)
        if (ModePages->widget(i)->objectName() == name) ModePages->setCurrentIndex(i);
}

void TSDIAppForm::SetPlanerPage(const QString &name)
{
    for (int i = 0; i < PlanerPages->count(); ++i)
        if (PlanerPages->widget(i)->objectName() == name) PlanerPages->setCurrentIndex(i);
}

void TSDIAppForm::CloseToolPage()
{
    // Asking for no page while none is shown would release the object tools.
    if (!FToolPages->GetActiveToolTab().isEmpty()) FToolPages->ShowToolTab(QString());
}

void TSDIAppForm::RaiseButtons(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)); a && a->isChecked()) a->setChecked(false);
}

void TSDIAppForm::RaiseModesForCameraTool(bool keepAnimation)
{
    RaiseButtons({"BtnObjects", "BtnRoom", "BtnRoomLight"});
    if (!keepAnimation) RaiseButtons({"AnimationSB"});
    FDocument->Lamps.ShowAll(false);
    SetPlanerPage(QString());
}

void TSDIAppForm::ReleaseWorkModes(std::initializer_list<const char *> names)
{
    // Each through its own command, so that the mouse mode and the lamps follow (the rooms and
    // lights modes follow their buttons' state).
    for (const char *name : names) {
        QAction *a = findChild<QAction *>(QString::fromLatin1(name));
        if (!a || !a->isChecked()) continue;
        a->setChecked(false);
        if (a == Command("BtnObjects")) BtnObjectsClick();
        else if (a == Command("BtnObjOffset")) BtnObjOffsetClick();
    }
}

void TSDIAppForm::ModeSwitchClick(const char *button, const char *page, std::initializer_list<const char *> tools)
{
    if (!FD3DApp) return;
    const TRenderOnce once(FD3DApp.get());
    if (Command(button)->isChecked()) {
        ReleaseWorkModes(tools);
        SetModePage(QString::fromLatin1(page));
    } else {
        SetModePage(QString());
    }
    CloseToolPage();
}

void TSDIAppForm::BtnPlanerModeClick()
{
    ModeSwitchClick("BtnPlanerMode", "tcPlaner", {"BtnRoom", "BtnVisual", "BtnObjects", "AnimationSB"});
}

void TSDIAppForm::BtnConstructorModeClick()
{
    ModeSwitchClick("BtnConstructorMode", "tcConstructor",
                    {"BtnFurnPanels", "BtnJoint", "BtnEdge", "BtnContainer", "BtnFacade", "BtnFixture"});
}

void TSDIAppForm::BtnEditorModeClick()
{
    // The editors' pages close below.
    ModeSwitchClick("BtnEditorMode", "tcEditor", {"BtnFurnPrimitives", "BtnFurnText3d", "BtnFurnRotator", "BtnFurnLofter"});
}

void TSDIAppForm::BtnVisualClick()
{
    if (!FD3DApp) return;
    const TRenderOnce once(FD3DApp.get());
    if (Command("BtnVisual")->isChecked()) {
        ReleaseWorkModes({"BtnRoomLight", "BtnObjOffset", "BtnRoom", "BtnObjects"});
        FDocument->Lamps.ShowAll(false);
        SetPlanerPage(QStringLiteral("tcVisual"));
    } else {
        SetPlanerPage(QString());
    }
    CloseToolPage();
    FD3DApp->Render();
}
