// The work modes of the real main window under a display: the object tools by their tool bar
// buttons, the tool pages releasing them, the side panels excluding each other, the insert
// menu, the delete command beside a focused edit, the grid and the binding of moved objects,
// the mode pages of the mode column.
#include "DocumentFixture.h"
#include "MainWindowFixture.h"
#include "engine/Camera.h"
#include "engine/Grid.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "engine/MouseModes.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "mainwindow/ui/GridBindCommands.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ViewCommands.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolBar>
#include <QTest>
#include <QToolButton>

#include <array>

#include <gtest/gtest.h>

namespace test_main_window_modes {
class WorkModes : public MainWindow {
protected:
    QAction *Action(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // The window active and the widget focused (a loaded machine may take a while).
    bool FocusOn(QWidget *w)
    {
        QElapsedTimer t;
        t.start();
        while (QApplication::focusWidget() != w && t.elapsed() < 10000) {
            if (!form->isActiveWindow()) form->activateWindow();
            w->setFocus();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return QApplication::focusWidget() == w;
    }
    TToolPages *Pages() { return form->findChild<TToolPages *>(QStringLiteral("ToolPages")); }
    void ClickBar(const char *name)
    {
        QToolButton *b = form->MainToolBar()->Button(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Two objects from a saved document, the first one selected.
    void OpenTwoObjects()
    {
        OpenSavedObjects(2);
        CFurnitureTree &tree = *form->FurnitureTree();
        tree.Select(tree.GetFirst());
        form->UpdateEditCommands();
    }
};

TEST_F(WorkModes, ObjectToolButtonsSetTheirMouseModeOneAtATime)
{
    ClickBar("BtnObjOffset");
    EXPECT_TRUE(Action("BtnObjOffset")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
    ClickBar("BtnObjRotate");
    EXPECT_FALSE(Action("BtnObjOffset")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_ROTATE);
    ClickBar("BtnObjOffset");
    EXPECT_FALSE(Action("BtnObjRotate")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);

    // Raising the move tool leaves no mode and no selection.
    OpenTwoObjects();
    ASSERT_FALSE(form->FurnitureTree()->Selection().empty());
    Action("BtnObjOffset")->setChecked(true);
    ClickBar("BtnObjOffset");
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_NONE);
    EXPECT_TRUE(form->FurnitureTree()->Selection().empty());
}

TEST_F(WorkModes, APageChangeReleasesTheObjectToolsOutsideTheirOwnModes)
{
    TToolPages *pages = Pages();
    ASSERT_TRUE(pages);
    // In the turn mode the tool outlives the page change.
    ClickBar("BtnObjRotate");
    pages->ShowToolTab(QStringLiteral("tcInfoTree"));
    EXPECT_TRUE(Action("BtnObjRotate")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_ROTATE);
    // Out of the object modes, the next change raises it.
    SetMouseMode(MOUSE_MODE_NONE, 0);
    pages->ShowToolTab(QStringLiteral("tcInfoScaling"));
    EXPECT_FALSE(Action("BtnObjRotate")->isChecked());

    // No page: the pages' tool buttons go up without running their commands.
    int ran = 0;
    QAction *walls = Action("BtnRoomWalls");
    ASSERT_TRUE(walls);
    walls->setEnabled(true);
    walls->setChecked(true);
    QObject::connect(walls, &QAction::toggled, [&ran] { ++ran; });
    pages->ShowToolTab(QString());
    EXPECT_FALSE(walls->isChecked());
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(pages->GetActiveToolTab(), QString());
}

TEST_F(WorkModes, PagesOfEditorsTheProgramHasNotAreRefusedBeforeAnythingChanges)
{
    TToolPages *pages = Pages();
    pages->ShowToolTab(QStringLiteral("tcInfoTree"));
    for (const char *forbidden : {"tcEditMesh", "tcFurnitureDesigner", "tcEdgebanding", "tcFixturebanding", "24"}) {
        EXPECT_THROW(pages->ShowToolTab(QString::fromLatin1(forbidden)), NkBrokenCondition) << forbidden;
        EXPECT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcInfoTree")) << forbidden;
    }
}

TEST_F(WorkModes, TheCatalogueBrowserAndTheNavigationFrameExcludeEachOther)
{
    QAction *catalogue = Action("BtnRoomCatalogue"), *navigation = Action("mmaObjNavig");
    auto *navigationDock = form->findChild<QDockWidget *>(QStringLiteral("NavigationDock"));
    auto *catalogueDock = form->findChild<QDockWidget *>(QStringLiteral("ObjectsCatalogueDock"));
    ASSERT_TRUE(catalogue && navigation && navigationDock && catalogueDock);
    ClickBar("BtnRoomCatalogue");
    ASSERT_TRUE(catalogueDock->isVisible());
    navigation->trigger();
    EXPECT_TRUE(navigationDock->isVisible());
    EXPECT_FALSE(catalogue->isChecked());
    EXPECT_FALSE(catalogueDock->isVisible());
    ClickBar("BtnRoomCatalogue");
    EXPECT_TRUE(catalogueDock->isVisible());
    EXPECT_FALSE(navigationDock->isVisible());
    EXPECT_FALSE(navigation->isChecked());
}

TEST_F(WorkModes, InsertObjectEntersTheObjectsMode)
{
    Action("BtnObjects")->setChecked(false);
    form->BtnObjectsClick();
    ASSERT_EQ(GetMouseMode(), MOUSE_MODE_NONE);
    Action("mmaObjectInsert")->trigger();
    EXPECT_TRUE(Action("BtnObjects")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
}

TEST_F(WorkModes, DeleteIsTheFocusedEditsKeyAndOtherwiseClosesTheToolPage)
{
    OpenTwoObjects();
    TToolPages *pages = Pages();
    pages->ShowToolTab(QStringLiteral("tcInfoTree"));
    auto *edit = new QLineEdit(QStringLiteral("600"), form.get());
    edit->show();
    edit->setCursorPosition(0);
    ASSERT_TRUE(FocusOn(edit));
    ASSERT_TRUE(Action("mmaDelete")->isEnabled());
    Action("mmaDelete")->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("00"));
    EXPECT_EQ(form->FurnitureTree()->Count(), 2);
    EXPECT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcInfoTree"));

    // From the views: the object goes, and with it the page.
    ASSERT_TRUE(FocusOn(form->DrawPanel()));
    Action("mmaDelete")->trigger();
    EXPECT_EQ(form->FurnitureTree()->Count(), 1);
    EXPECT_EQ(pages->GetActiveToolTab(), QString());

    // The lights mode keeps its page.
    Action("BtnRoomLight")->setChecked(true);
    ASSERT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcLightCreate"));
    CFurnitureTree &tree = *form->FurnitureTree();
    tree.Select(tree.GetFirst());
    form->UpdateEditCommands();
    Action("mmaDelete")->trigger();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcLightCreate"));
}

TEST_F(WorkModes, GridAndRulersGoWithSnappingAndTheWallAlignmentTakesThemAway)
{
    TGridBindCommands *binds = form->GridBind();
    const uint32_t &flags = form->FurnitureTree()->m_Edit.BindFlags;
    QAction *grid = Action("mmaShowGrid"), *ruler = Action("mmaShowRuler");
    ASSERT_TRUE(binds && grid && ruler);
    // The start: aligning to the walls, no grid.
    EXPECT_EQ(binds->BindMode(), 2);
    EXPECT_TRUE(Action("BindPlanesBtn")->isChecked());
    EXPECT_FALSE(grid->isChecked());
    EXPECT_FALSE(GridVisible);
    EXPECT_EQ(flags, 2u);

    grid->trigger();
    EXPECT_TRUE(GridVisible);
    EXPECT_EQ(binds->BindMode(), 1);
    EXPECT_TRUE(Action("BindLinesBtn")->isChecked() && Action("mmaBindLines")->isChecked());
    EXPECT_FALSE(Action("BindPlanesBtn")->isChecked() || Action("mmaBindPlanes")->isChecked());
    EXPECT_EQ(flags, 1u);
    ruler->trigger();
    ASSERT_TRUE(ruler->isChecked());

    // The wall alignment by its button: grid and rulers go.
    ClickBar("BindPlanesBtn");
    EXPECT_EQ(binds->BindMode(), 2);
    EXPECT_FALSE(grid->isChecked());
    EXPECT_FALSE(GridVisible);
    EXPECT_FALSE(ruler->isChecked());
    EXPECT_EQ(flags, 2u);

    // Each bind button turns its own binding on and off.
    const struct {
        const char *button;
        int mode;
    } clicks[] = {{"BindPlanesBtn", 0}, {"BindLinesBtn", 1}, {"BindLinesBtn", 0}, {"BindPlanesBtn", 2},
                  {"BindLinesBtn", 1}};
    for (const auto &c : clicks) {
        ClickBar(c.button);
        EXPECT_EQ(binds->BindMode(), c.mode) << c.button;
        EXPECT_EQ(Action("BindLinesBtn")->isChecked(), c.mode == 1) << c.button;
        EXPECT_EQ(Action("BindPlanesBtn")->isChecked(), c.mode == 2) << c.button;
    }

    // A press in another view: the perspective aligns to the walls, the others snap.
    form->Input().Host.PressBindButton(true);
    EXPECT_EQ(binds->BindMode(), 2);
    form->Input().Host.PressBindButton(false);
    EXPECT_EQ(binds->BindMode(), 1);
    form->Input().Host.PressBindButton(false);
    EXPECT_EQ(binds->BindMode(), 1);
}

TEST_F(WorkModes, DirectionPresetsLayTheGridInThePlaneTheViewFaces)
{
    const struct {
        TViewDirection direction;
        int plane;
    } presets[] = {{TViewDirection::Front, 0}, {TViewDirection::Left, 2}, {TViewDirection::Top, 1}};
    const size_t view = size_t(form->D3DApp()->ActiveView);
    ASSERT_LT(view, Grids().size());
    for (const auto &p : presets) {
        form->ViewCommands()->Direction(p.direction);
        EXPECT_EQ(Grids()[view]->Plane, p.plane) << DirectionCaption(p.direction);
    }
    form->ViewCommands()->Direction(TViewDirection::Front);
    form->ViewCommands()->Projection(true);
    EXPECT_EQ(Grids()[view]->Plane, 1);
}

TEST_F(WorkModes, ARightClickOnShowAllFitsEveryViewTheLeftOneOnlyTheActive)
{
    OpenTwoObjects();
    CMyD3DApp &app = *form->D3DApp();
    form->ApplyLayoutWithViews(4);  // four views
    QApplication::processEvents();
    ASSERT_EQ(app.ViewCount, 4u);
    // Every view's camera far away from the objects.
    auto pushAway = [&] {
        for (uint32_t v = 0; v < 4; ++v) {
            CCamera *c = form->ViewCamera(int(v));
            c->SetViewAndProjection(c->m_iProjection, c->m_vTarget + 40 * (c->m_vEye - c->m_vTarget), c->m_vTarget,
                                    c->m_vUp, 0.1f, 1000);
        }
    };
    // Each camera's placement and zoom.
    auto distances = [&] {
        std::vector<std::array<float, 7>> d;
        for (int v = 0; v < 4; ++v) {
            const CCamera *c = form->ViewCamera(v);
            d.push_back({c->m_vEye.x, c->m_vEye.y, c->m_vEye.z, c->m_vTarget.x, c->m_vTarget.y, c->m_vTarget.z, c->m_fFOV});
        }
        return d;
    };
    app.SelectView(1);
    pushAway();
    const auto far = distances();
    QToolButton *all = form->MainToolBar()->Button(QStringLiteral("BtnAlignAll"));
    ASSERT_TRUE(all);
    QTest::mouseClick(all, Qt::LeftButton);
    auto after = distances();
    for (int v = 0; v < 4; ++v) EXPECT_EQ(after[size_t(v)] != far[size_t(v)], v == 1) << v;

    pushAway();
    const auto again = distances();
    QTest::mouseClick(all, Qt::RightButton);
    after = distances();
    for (int v = 0; v < 4; ++v) EXPECT_NE(after[size_t(v)], again[size_t(v)]) << v;
    EXPECT_EQ(app.ActiveView, 1);
}

class ModePages : public WorkModes {
protected:
    // A button of the mode column: the mode switches on the column, the others on its pages.
    QToolButton *ModeButton(const char *name)
    {
        auto *column = form->findChild<QToolBar *>(QStringLiteral("plToolbars"));
        if (!column) return nullptr;
        if (QAction *a = Action(name); a && column->widgetForAction(a))
            return qobject_cast<QToolButton *>(column->widgetForAction(a));
        return form->ModePages->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    void ClickMode(const char *name)
    {
        QToolButton *b = ModeButton(name);
        ASSERT_TRUE(b) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(ModePages, ThePlannerPageHoldsTheWorkModesAndShowsThePageOfTheOneThatIsDown)
{
    ASSERT_TRUE(form->ModePages && form->PlanerPages);
    ASSERT_TRUE(Action("BtnObjects")->isChecked());  // every project starts in the objects mode
    EXPECT_EQ(form->ModePage(), QString());
    ClickMode("BtnPlanerMode");
    EXPECT_EQ(form->ModePage(), QStringLiteral("tcPlaner"));
    // The page starts with every work mode up, through their commands.
    EXPECT_FALSE(Action("BtnObjects")->isChecked());
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_NONE);
    EXPECT_EQ(form->PlanerPage(), QString());

    struct Step {
        const char *button;
        const char *page;   // the planner page afterwards
        int mouseMode;
        const char *up;     // a work mode that is up afterwards
    } steps[] = {
        {"BtnRoom", "tcRoom", MOUSE_MODE_ROOMS, "BtnObjects"},
        {"BtnObjects", "tcObjects", MOUSE_MODE_MOVE, "BtnRoom"},
        {"BtnVisual", "tcVisual", MOUSE_MODE_NONE, "BtnObjects"},
        {"BtnRoomLight", "", MOUSE_MODE_LIGHTS, "BtnVisual"},
        {"BtnVisual", "tcVisual", MOUSE_MODE_NONE, "BtnRoomLight"},
        {"BtnVisual", "", MOUSE_MODE_NONE, "BtnVisual"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.button);
        ClickMode(s.button);
        EXPECT_EQ(form->PlanerPage(), QString::fromLatin1(s.page));
        EXPECT_EQ(GetMouseMode(), s.mouseMode);
        EXPECT_FALSE(Action(s.up)->isChecked());
    }
    // The rooms page offers the room tools, the objects page the object tools.
    ClickMode("BtnRoom");
    for (const char *name : {"BtnRoomWalls", "BtnRoomWindows", "BtnRoomDoors", "BtnRoomHoles"})
        EXPECT_TRUE(form->PlanerPages->currentWidget()->findChild<QToolButton *>(QString::fromLatin1(name))) << name;
    ClickMode("BtnObjects");
    EXPECT_TRUE(form->PlanerPages->currentWidget()->findChild<QToolButton *>(QStringLiteral("BtnObjRotate")));

    ClickMode("BtnPlanerMode");
    EXPECT_EQ(form->ModePage(), QString());
}

TEST_F(ModePages, TheModeSwitchesExcludeEachOtherAndCloseTheToolPage)
{
    // The constructor's tools come with the cabinets: its switch is not offered yet.
    EXPECT_FALSE(Action("BtnConstructorMode")->isVisible());
    ClickMode("BtnEditorMode");
    EXPECT_EQ(form->ModePage(), QStringLiteral("tcEditor"));
    ClickMode("BtnFurnRotator");
    ASSERT_EQ(Pages()->GetActiveToolTab(), QStringLiteral("tcRotator"));
    // Another mode page: the editor's switch goes up and the tool page closes.
    ClickMode("BtnPlanerMode");
    EXPECT_FALSE(Action("BtnEditorMode")->isChecked());
    EXPECT_EQ(form->ModePage(), QStringLiteral("tcPlaner"));
    EXPECT_EQ(Pages()->GetActiveToolTab(), QString());
    // Back to the editor: its tools start up.
    ClickMode("BtnEditorMode");
    ClickMode("BtnFurnRotator");
    ASSERT_TRUE(Action("BtnFurnRotator")->isChecked());
    Action("BtnEditorMode")->setChecked(false);
    ClickMode("BtnEditorMode");
    EXPECT_FALSE(Action("BtnFurnRotator")->isChecked());
    EXPECT_EQ(Pages()->GetActiveToolTab(), QString());
    EXPECT_EQ(form->ModePage(), QStringLiteral("tcEditor"));
}

TEST_F(WorkModes, TheInsertItemsEnterTheRoomsModeWithTheirTool)
{
    ASSERT_TRUE(form->Rooms());
    struct Case {
        const char *item;
        bool walls;  // the wall tool stays down; an opening's button goes up once it is placed
    } cases[] = {{"mmaWallInsert", true},  {"mmaWindowInsert", false},    {"mmaMorvaCreateWalls", true},
                 {"mmaDoorInsert", false}, {"mmaHoleInsert", false}, {"mmaMorvaCreateOpen", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // From the objects mode each time.
        if (!Action("BtnObjects")->isChecked()) Action("BtnObjects")->trigger();
        ASSERT_TRUE(Action("BtnObjects")->isChecked());
        ASSERT_FALSE(Action("BtnRoom")->isChecked());
        QAction *item = Action(c.item);
        ASSERT_TRUE(item);
        item->trigger();
        EXPECT_TRUE(Action("BtnRoom")->isChecked());
        EXPECT_FALSE(Action("BtnObjects")->isChecked());
        EXPECT_EQ(GetMouseMode(), MOUSE_MODE_ROOMS);
        EXPECT_EQ(Action("BtnRoomWalls")->isChecked(), c.walls);
    }
}

} // namespace test_main_window_modes
