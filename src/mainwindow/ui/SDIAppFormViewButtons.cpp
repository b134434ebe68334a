// The buttons over the drawing panel: the swap button a hovered splitter shows between its two
// views, the panel of view buttons shown from a strip at the panel's top left, and the box
// display of objects.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "mainwindow/ViewSwap.h"
#include "mainwindow/ui/GridBindCommands.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ViewCommands.h"
#include "regimes/ViewRegime.h"
#include "startup/Translation.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

namespace {
// The strip the pointer crosses to bring the view buttons up (transparent: the views show
// through it).
class TViewsStrip : public QWidget {
public:
    TViewsStrip(QWidget *parent, std::function<void()> moved, std::function<void()> left)
        : QWidget(parent), FMoved(std::move(moved)), FLeft(std::move(left))
    {
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent *) override { FMoved(); }
    void leaveEvent(QEvent *) override { FLeft(); }

private:
    std::function<void()> FMoved, FLeft;
};

// The panel of view buttons: it goes 2 s after the pointer left it, and stays while the pointer
// is over it.
class TViewsPanel : public QFrame {
public:
    TViewsPanel(QWidget *parent, QTimer *hide) : QFrame(parent), FHide(hide)
    {
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
    }

protected:
    void enterEvent(QEnterEvent *) override { FHide->stop(); }
    void leaveEvent(QEvent *) override
    {
        if (!FHide->isActive()) FHide->start();
    }

private:
    QTimer *FHide;
};

constexpr int SwapButtonWidth = 52, SwapButtonHeight = 22;
// The strip along the top border of the drawing panel, at its left.
constexpr int StripWidth = 200, StripHeight = 6;
}

void TSDIAppForm::BuildViewButtons()
{
    TimerShowChangeButton = new QTimer(this);
    TimerShowChangeButton->setObjectName(QStringLiteral("TimerShowChangeButton"));
    TimerShowChangeButton->setInterval(500);
    connect(TimerShowChangeButton, &QTimer::timeout, this, &TSDIAppForm::TimerShowChangeButtonTimer);
    TimerChangeFrame = new QTimer(this);
    TimerChangeFrame->setObjectName(QStringLiteral("TimerChangeFrame"));
    TimerChangeFrame->setInterval(2000);
    connect(TimerChangeFrame, &QTimer::timeout, this, &TSDIAppForm::TimerChangeFrameTimer);

    ChangeViewbutton = new QToolButton(FDrawPanel);
    // The views are native windows: what shows over them must be one too.
    ChangeViewbutton->setAttribute(Qt::WA_NativeWindow);
    ChangeViewbutton->setObjectName(QStringLiteral("ChangeViewbutton"));
    ChangeViewbutton->setToolTip(NkText("Смена окон"));
    ChangeViewbutton->setIcon(TMainToolBar::Icon(QStringLiteral("nk-swap-views")));
    ChangeViewbutton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ChangeViewbutton->resize(SwapButtonWidth, SwapButtonHeight);
    ChangeViewbutton->hide();
    connect(ChangeViewbutton, &QToolButton::clicked, this, &TSDIAppForm::ChangeViewbuttonClick);

    ChangeViewsPanel = new TViewsStrip(
        FDrawPanel,
        [this] {
            ViewsPanel->move(ChangeViewsPanel->pos());
            ViewsPanel->show();
            ViewsPanel->raise();
        },
        [this] {
            if (!TimerChangeFrame->isActive()) TimerChangeFrame->start();
        });
    ChangeViewsPanel->setObjectName(QStringLiteral("ChangeViewsPanel"));
    ChangeViewsPanel->setGeometry(0, 0, StripWidth, StripHeight);

    ViewsPanel = new TViewsPanel(FDrawPanel, TimerChangeFrame);
    ViewsPanel->setAttribute(Qt::WA_NativeWindow);
    ViewsPanel->setObjectName(QStringLiteral("ViewsPanel"));
    auto *row = new QHBoxLayout(ViewsPanel);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    const auto run = [this](const char *name) {
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name))) a->trigger();
    };
    // The direction buttons make sure objects snap (the perspective: that they lie against
    // the walls) before the camera turns.
    const struct {
        const char *name, *icon, *hint;
        std::function<void()> click;
    } buttons[] = {
        {"btnViewTop", "nk-view-top", "Вид сверху", [this, run] { FGridBind->PressBindButton(false); run("ByTop"); }},
        {"btnViewFront", "nk-view-front", "Вид спереди", [this, run] { FGridBind->PressBindButton(false); run("ByFront"); }},
        {"btnViewPerspective", "nk-perspective", "Перспектива", [this, run] { FGridBind->PressBindButton(true); run("ByPerspective"); }},
        {"btnViewOrthographic", "nk-orthographic", "Ортография", [this, run] { FGridBind->PressBindButton(false); run("ByOrthographic"); }},
        {"btnViewSolid", "nk-solid", "Заливка", [run] { run("BySolid"); }},
        {"btnViewPlot", "nk-plot", "Чертеж", [run] { run("ByPlot"); }},
        // The 3D planner, then the wireframe.
        {"btnViewWireframe", "nk-view-wireframe", "Каркас", [this, run] {
             SwitchMainRegime(Regime::Regime3DPlanner);
             run("ByWireframe");
         }},
        {"ConturRegimeSB", "nk-planner2d", nullptr, [this] { ConturRegimeSBClick(); }},
        {"ViewMenuButton", "view-list-symbolic", "Опции", [this] {
             // The pop-up opens beside the panel, at its middle height.
             ViewCommands()->OpenPopup(ViewsPanel->x() + ViewsPanel->width(), ViewsPanel->y() + ViewsPanel->height() / 2);
         }},
    };
    for (const auto &b : buttons) {
        auto *a = new QAction(b.hint ? NkText(b.hint) : QString(), this);
        a->setObjectName(QString::fromLatin1(b.name));
        a->setIcon(TMainToolBar::Icon(QString::fromLatin1(b.icon)));
        if (b.hint) a->setToolTip(NkText(b.hint));
        connect(a, &QAction::triggered, this, [this, click = b.click] {
            if (FD3DApp) click();
        });
        auto *button = new QToolButton(ViewsPanel);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setDefaultAction(a);
        button->setAutoRaise(true);
        row->addWidget(button);
    }
    ViewsPanel->adjustSize();
    ViewsPanel->hide();

    // The box display: on the tool bar and in the view menu.
    QAction *cube = FMainToolBar->AddCommand(QStringLiteral("CubeModeBtn"), QStringLiteral("nk-wireframe"),
                                             NkText("Режим каркаса"), [this] { CubeModeBtnClick(); });
    cube->setCheckable(true);
    if (QMenu *view = findChild<QMenu *>(QStringLiteral("mmaView"))) view->addAction(cube);
}

void TSDIAppForm::SplitterHover(bool horizontal, int index, int x, int y, bool leftHeld)
{
    // A dragged splitter shows nothing.
    if (!FD3DApp || leftHeld || !ChangeViewbutton) return;
    TShownViews shown;
    for (const TViewPane &pane : FBars.Panes()) shown[size_t(pane.View)] = pane.Rect;
    const QFrame *bar = BarWidget(horizontal, index);
    const TViewSwapPair pair = FindViewsBeside(!horizontal, shown, bar->x() + x, bar->y() + y);
    FSwapViewFirst = pair.First;
    FSwapViewSecond = pair.Second;
    if (!pair.Found()) return;
    const TSwapButtonPlace place =
        PlaceSwapButton(!horizontal, horizontal ? bar->y() : bar->x(), *shown[size_t(pair.First)],
                        *shown[size_t(pair.Second)], ChangeViewbutton->width(), ChangeViewbutton->height());
    ChangeViewbutton->move(place.Left, place.Top);
    ChangeViewbutton->setText(pair.Text());
    if (!TimerShowChangeButton->isActive()) TimerShowChangeButton->start();
}

void TSDIAppForm::SplitterLeave()
{
    // The button does not come for a pointer that stayed less than 500 ms.
    if (TimerShowChangeButton) TimerShowChangeButton->stop();
}

void TSDIAppForm::TimerShowChangeButtonTimer()
{
    TimerShowChangeButton->stop();
    ChangeViewbutton->show();
    ChangeViewbutton->raise();
    // The button goes 2 s after it came; a later hover does not put that off.
    if (!TimerChangeFrame->isActive()) TimerChangeFrame->start();
}

void TSDIAppForm::TimerChangeFrameTimer()
{
    TimerChangeFrame->stop();
    ViewsPanel->hide();
    ChangeViewbutton->hide();
    FSwapViewFirst = FSwapViewSecond = -1;
}

void TSDIAppForm::ChangeViewbuttonClick()
{
    if (!FD3DApp || FSwapViewFirst < 0 || FSwapViewSecond < 0) return;
    ChangeViewbutton->hide();
    SwapViews(FSwapViewFirst, FSwapViewSecond);
}

void TSDIAppForm::CubeModeBtnClick()
{
    if (!FD3DApp) return;
    FD3DApp->BoxMode = Command("CubeModeBtn")->isChecked();
}

// The strip lies over the corner of a view, whose native window takes the mouse: the strip
// hears of the pointer through the view's moves.
void TSDIAppForm::HoverViewsStrip(int x, int y)
{
    if (!ChangeViewsPanel) return;
    const bool over = ChangeViewsPanel->isVisible() && ChangeViewsPanel->geometry().contains(x, y);
    if (over) {
        const QPointF local = QPointF(x, y) - ChangeViewsPanel->pos();
        QMouseEvent move(QEvent::MouseMove, local, ChangeViewsPanel->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(ChangeViewsPanel, &move);
    } else if (FOverViewsStrip) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(ChangeViewsPanel, &leave);
    }
    FOverViewsStrip = over;
}
