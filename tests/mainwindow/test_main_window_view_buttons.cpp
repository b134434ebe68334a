// The buttons over the drawing panel of the real main window, driven by mouse events: the swap
// button a hovered splitter brings between its two views (after 500 ms, for 2 s), the panel of
// view buttons brought up by the strip at the panel's top left, and the catalogue aliases.
#include "MainWindowFixture.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "mainwindow/ui/GridBindCommands.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ViewCommands.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "regimes/ViewRegime.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace test_main_window_view_buttons {
class ViewButtons : public MainWindow {
protected:
    CMyD3DApp &App() { return *form->D3DApp(); }
    // A move over a bar of the drawing panel (its own pixels), with or without the left button.
    void HoverBar(bool horizontal, int index, QPoint at, bool leftHeld = false)
    {
        QFrame *bar = form->BarWidget(horizontal, index);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), bar->mapToGlobal(QPointF(at)), Qt::NoButton,
                         leftHeld ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    void LeaveBar(bool horizontal, int index)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(form->BarWidget(horizontal, index), &leave);
    }
    // The window as a picture in $NK3D_SCREENSHOTS, when set.
    void Screenshot(const QString &name)
    {
        QApplication::processEvents();
        const QByteArray folder = qgetenv("NK3D_SCREENSHOTS");
        if (!folder.isEmpty()) GrabWithViews(form.get()).save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name);
    }
    // Point `y` on the vertical splitter between view 0 and the views on its right.
    QPoint OnSplitter(int y) { return {1, y}; }
};

TEST_F(ViewButtons, AHoveredSplitterShowsTheSwapButtonWhichSwapsItsViews)
{
    QToolButton *swap = form->ChangeViewbutton;
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->toolTip(), QStringLiteral("Смена окон"));
    QFrame *splitter = form->BarWidget(false, 1);
    ASSERT_TRUE(splitter->isVisible());

    // Dragging the splitter shows nothing; a border has a view on one side only.
    HoverBar(false, 1, OnSplitter(50), true);
    EXPECT_EQ(form->SwapViewFirst(), -1);
    EXPECT_FALSE(form->TimerShowChangeButton->isActive());
    HoverBar(false, 0, {1, 50});
    EXPECT_EQ(form->SwapViewFirst(), -1);
    EXPECT_EQ(form->SwapViewSecond(), 0);
    EXPECT_FALSE(form->TimerShowChangeButton->isActive());

    // A pointer that leaves within 500 ms brings no button.
    HoverBar(false, 1, OnSplitter(50));
    EXPECT_TRUE(form->TimerShowChangeButton->isActive());
    LeaveBar(false, 1);
    QTest::qWait(700);
    EXPECT_FALSE(swap->isVisible());

    // Staying brings it, centred on the splitter beside the lower of views 0 and 1.
    HoverBar(false, 1, OnSplitter(50));
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return swap->isVisible(); }, 3000));
    EXPECT_GE(shown.elapsed(), 400);
    EXPECT_EQ(swap->text(), QStringLiteral("0:1"));
    // It goes two seconds after it came.
    EXPECT_TRUE(form->TimerChangeFrame->isActive());
    EXPECT_EQ(form->TimerChangeFrame->interval(), 2000);
    Screenshot(QStringLiteral("swap-button.png"));
    EXPECT_EQ(swap->x(), splitter->x() - swap->width() / 2);
    EXPECT_LT(swap->geometry().center().y(), form->BarWidget(true, 1)->y()) << "beside view 1, above view 2";

    const QString name0 = App().GetViewName(0), name1 = App().GetViewName(1);
    CCamera *camera0 = App().GetViewCamera(0), *camera1 = App().GetViewCamera(1);
    const int mode0 = App().GetViewRenderMode(0), mode1 = App().GetViewRenderMode(1);
    ASSERT_NE(name0, name1);
    QTest::mouseClick(swap, Qt::LeftButton);
    EXPECT_FALSE(swap->isVisible());
    EXPECT_EQ(App().GetViewName(0), name1);
    EXPECT_EQ(App().GetViewName(1), name0);
    EXPECT_EQ(App().GetViewCamera(0), camera1);
    EXPECT_EQ(App().GetViewCamera(1), camera0);
    EXPECT_EQ(App().GetViewRenderMode(0), mode1);
    EXPECT_EQ(App().GetViewRenderMode(1), mode0);

    // Then the pair is forgotten: the command does nothing any more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SwapViewFirst() == -1; }, 4000));
    EXPECT_EQ(form->SwapViewSecond(), -1);
    form->ChangeViewbuttonClick();
    EXPECT_EQ(App().GetViewName(0), name1);
}

TEST_F(ViewButtons, TheStripBringsTheViewButtonsWhichTurnTheActiveView)
{
    ASSERT_TRUE(form->ChangeViewsPanel && form->ViewsPanel);
    EXPECT_FALSE(form->ViewsPanel->isVisible());
    // The strip lies over a view, whose window takes the pointer: a move over the view
    // within the strip brings the buttons.
    Send(QEvent::MouseMove, form->ChangeViewsPanel->pos() + QPoint(5, 2), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(form->ViewsPanel->isVisible());
    EXPECT_EQ(form->ViewsPanel->pos(), form->ChangeViewsPanel->pos());
    Screenshot(QStringLiteral("view-buttons.png"));

    const auto button = [&](const char *name) {
        auto *b = form->ViewsPanel->findChild<QToolButton *>(QString::fromLatin1(name));
        EXPECT_TRUE(b) << name;
        return b;
    };
    App().SelectView(0);
    const struct Case {
        const char *button, *tip;
        int bindMode;   // the binding afterwards (-1: unchanged)
        int renderMode; // of the active view afterwards (-1: unchanged)
    } cases[] = {
        {"btnViewTop", "Вид сверху", 1, -1},
        {"btnViewPerspective", "Перспектива", 2, -1},
        {"btnViewFront", "Вид спереди", 1, -1},
        {"btnViewOrthographic", "Ортография", 1, -1},
        {"btnViewPlot", "Чертеж", -1, 3},
        {"btnViewSolid", "Заливка", -1, 0},
        {"btnViewWireframe", "Каркас", -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        QToolButton *b = button(c.button);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.tip));
        QTest::mouseClick(b, Qt::LeftButton);
        if (c.bindMode >= 0) {
            EXPECT_EQ(form->GridBind()->BindMode(), c.bindMode);
        }
        if (c.renderMode >= 0) {
            EXPECT_EQ(App().GetViewRenderMode(uint32_t(App().ActiveView)), c.renderMode);
        }
    }
    EXPECT_EQ(App().GetViewName(0), QStringLiteral("Ортография"));
    // "Каркас" is the 3D planner's wireframe; the contour button the 2D planner.
    EXPECT_EQ(Regime::GetRegime(form->D3DApp())->GetRegime(), Regime::Regime3DPlanner);
    QTest::mouseClick(button("ConturRegimeSB"), Qt::LeftButton);
    EXPECT_EQ(Regime::GetRegime(form->D3DApp())->GetRegime(), Regime::Regime2DPlanner);

    // "Опции" opens the views' pop-up beside the panel.
    QToolButton *options = button("ViewMenuButton");
    ASSERT_TRUE(options);
    EXPECT_EQ(options->toolTip(), QStringLiteral("Опции"));
    QTest::mouseClick(options, Qt::LeftButton);
    QMenu *popup = form->ViewCommands()->PopupCamera();
    EXPECT_TRUE(popup->isVisible());
    const QPoint beside = form->DrawPanel()->mapToGlobal(
        QPoint(form->ViewsPanel->geometry().right() + 1, form->ViewsPanel->y() + form->ViewsPanel->height() / 2));
    EXPECT_LE((popup->pos() - beside).manhattanLength(), 2);
    popup->close();

    // The panel goes 2 s after the pointer left it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->ViewsPanel, &leave);
    EXPECT_TRUE(form->TimerChangeFrame->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ViewsPanel->isVisible(); }, 4000));
}

TEST_F(ViewButtons, TheCatalogueItemsOpenTheObjectsCatalogueEditor)
{
    for (const char *name : {"mmaObjectCatalogue", "R1"}) {
        SCOPED_TRACE(name);
        QAction *item = form->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_TRUE(item);
        item->trigger();
        QWidget *editor = nullptr;
        for (QWidget *w : form->findChildren<QWidget *>())
            if (w->inherits("Objects::TObjectsDBForm") && w->isVisible()) editor = w;
        ASSERT_TRUE(editor);
        editor->close();
    }
}

// The order menus: the menu bar's "Заказ" starts with a new project and opening one; the pop-up
// of the tool bar's "Заказ" has the file commands, the order menu's items and the exit.
TEST_F(ViewButtons, OrderMenusCarryTheFileCommands)
{
    const std::pair<const char *, const char *> items[] = {
        {"mmaMorvaNew", "Новый проект..."},       {"mmaMorvaOpen", "Открыть проект..."},
        {"NewProjectZM", "Новый проект"},         {"OpenPrjZM", "Открыть проект ..."},
        {"SavePrjZM", "Сохранить проект"},        {"SaveAsPrjZM", "Сохранить проект как ..."},
        {"ZakazExit", "Выход"}};
    for (const auto &[name, caption] : items) {
        QAction *a = form->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), QString::fromUtf8(caption)) << name;
    }
    auto *popup = form->findChild<QMenu *>(QStringLiteral("menuZakaz"));
    ASSERT_NE(popup, nullptr);
    QToolButton *order = form->findChild<QToolButton *>(QStringLiteral("btnNk3D"));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->defaultAction()->menu(), popup);
    emit popup->aboutToShow();
    QStringList names;
    for (QAction *a : popup->actions())
        if (!a->isSeparator()) names << a->objectName();
    EXPECT_EQ(names.first(), QStringLiteral("NewProjectZM"));
    EXPECT_EQ(names.last(), QStringLiteral("ZakazExit"));
    EXPECT_TRUE(names.contains(QStringLiteral("mmaInfoOrder")));
    EXPECT_TRUE(names.contains(QStringLiteral("mmaMorvaCreateWalls")));
    EXPECT_FALSE(names.contains(QStringLiteral("mmaMorvaNew")));
    // Shown twice, the items are not doubled.
    emit popup->aboutToShow();
    int infos = 0;
    for (QAction *a : popup->actions()) infos += a->objectName() == QLatin1String("mmaInfoOrder");
    EXPECT_EQ(infos, 1);
    // The pop-up's new project is the File menu's: the move tool goes, the mouse mode is 0.
    ASSERT_EQ(GetMouseMode(), MOUSE_MODE_MOVE);
    form->findChild<QAction *>(QStringLiteral("NewProjectZM"))->trigger();
    EXPECT_EQ(GetMouseMode(), MOUSE_MODE_NONE);
}

} // namespace test_main_window_view_buttons
