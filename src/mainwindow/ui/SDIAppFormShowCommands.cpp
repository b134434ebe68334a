// Commands of the views' display: transparent walls, the device made afresh, the window
// maximised, the header links at the tool bar's right end, and the switches kept between runs.
#include "mainwindow/ui/SDIAppForm.h"

#include "engine/MyD3DApp.h"
#include "framework/Paths.h"
#include "framework/Settings.h"
#include "framework/Translate.h"
#include "mainwindow/HeaderLinks.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/ui/ColourSchemes.h"
#include "mainwindow/ui/NewProjectDlg.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "startup/Translation.h"
#include "walls/WallList.h"
#include "walls/ui/RoomsMode.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>

namespace {
// A link label opens its hint when clicked; the bar lays the labels out again when resized.
class THeaderLinkEvents : public QObject {
public:
    // Both callbacks are called without a null check, so the caller must supply both.
    THeaderLinkEvents(QObject *parent, std::function<void()> layout, std::function<void(QLabel *)> open)
        : QObject(parent), FLayout(std::move(layout)), FOpen(std::move(open))
    {
    }
    // One filter serves the tool bar and its labels. Resize and show events run the layout and
    // then continue to their widget, while a left release on a label is consumed here. A release
    // on the bar itself fails the QLabel cast and passes on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) FLayout();
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            if (auto *label = qobject_cast<QLabel *>(watched)) {
                FOpen(label);
                return true;
            }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FLayout;
    std::function<void(QLabel *)> FOpen;
};
}

void TSDIAppForm::WireShowCommands()
{
    QMenu *view = findChild<QMenu *>(QStringLiteral("mmaView"));
    // Transparent walls: the menu item holds the mark, the bar button shows it.
    QAction *n72 = new QAction(NkText("Прозрачные стены"), this);
    // The object name is the key by which BtnWallsClick and the saved switches find this action,
    // so it must change in all of them together.
    n72->setObjectName(QStringLiteral("mmaTransparentWalls"));
    n72->setCheckable(true);
    connect(n72, &QAction::triggered, this, [this, n72] {
        // The menu toggled the mark itself; the command toggles it once more from where it was.
        const QSignalBlocker quiet(n72);
        n72->setChecked(!n72->isChecked());
        BtnWallsClick();
    });
    QAction *walls = FMainToolBar->AddCommand(QStringLiteral("BtnWalls"), QStringLiteral("nk-transparent-walls"),
                                              NkText("Прозрачные стены"), [this] { BtnWallsClick(); });
    walls->setCheckable(true);
    QAction *refresh = new QAction(NkText("Обновить"), this);
    refresh->setObjectName(QStringLiteral("mmaRefreshEnvironment"));
    connect(refresh, &QAction::triggered, this, &TSDIAppForm::mmaRefreshEnvironmentClick);
    // The actions belong to the form, so without the menu they still exist and can be found by
    // name.
    if (view) view->addActions({n72, refresh});

    auto *update = new QToolButton(this);
    update->setObjectName(QStringLiteral("btnUpdateEngine"));
    update->setText(NkText("Обновить"));
    update->setToolTip(NkText("Обновить"));
    update->setAutoRaise(true);
    connect(update, &QToolButton::clicked, this, [this] { showMaximized(); });
    statusBar()->addPermanentWidget(update);

    // Owned by the tool bar, as the labels are, so the filter lives as long as the widgets it
    // watches.
    auto *events = new THeaderLinkEvents(FMainToolBar, [this] { LoadHeaderLinks(); }, [this](QLabel *label) {
        // The label's tool tip doubles as the storage of its link: LoadHeaderLinks writes it and
        // the click reads it back here. Any other tool tip text would change what the click opens.
        const QUrl target = HeaderLinkTarget(label->toolTip(), Paths::ProgramFolder());
        if (target.isEmpty()) return;
        if (OpenUrlHook) OpenUrlHook(target);
        else QDesktopServices::openUrl(target);
    });
    // The numbers 1 to 4 form the names that LoadHeaderLinks looks up, and a label stays hidden
    // until that method finds a caption for it.
    for (int n = 1; n <= 4; ++n) {
        auto *label = new QLabel(FMainToolBar);
        label->setObjectName(QStringLiteral("LabelLink_%1").arg(n));
        label->setCursor(Qt::PointingHandCursor);
        label->hide();
        label->installEventFilter(events);
    }
    FMainToolBar->installEventFilter(events);
    LoadHeaderLinks();
}

// Runs at start and again whenever the filter sees a resize or show, reading the settings file
// each time. The first pass sets the texts and collects the widths, the second moves the labels,
// because the places are worked out from all four widths together.
void TSDIAppForm::LoadHeaderLinks()
{
    const THeaderLinks links = ReadHeaderLinks(ProgramFolderFile("settings.ini"));
    std::array<QLabel *, 4> labels{};
    std::array<int, 4> widths{};
    for (int n = 0; n < 4; ++n) {
        QLabel *label = FMainToolBar->findChild<QLabel *>(QStringLiteral("LabelLink_%1").arg(n + 1));
        if (!label) return;
        labels[std::size_t(n)] = label;
        label->setText(links[std::size_t(n)].Caption);
        label->setToolTip(links[std::size_t(n)].Link);
        if (!links[std::size_t(n)].Caption.isEmpty()) label->show();
        // The label must take the size of its new text before its width is read, or the places
        // would be computed from the old caption.
        label->adjustSize();
        widths[std::size_t(n)] = label->width();
    }
    const auto places = HeaderLinkPlaces(widths, FMainToolBar->width(), FMainToolBar->height());
    for (int n = 0; n < 4; ++n) {
        labels[std::size_t(n)]->move(places[std::size_t(n)]);
        // The labels are placed by hand, so they are lifted above the bar's other child widgets.
        labels[std::size_t(n)]->raise();
    }
}

// The menu item's mark is the state, and the bar button copies it. With the walls opaque, a click
// on the button turns the mark on, passes it to the wall list and rebuilds the 3D walls. Without
// rooms the mark stays put, and the last line returns the button, which the click had toggled, to
// match it.
void TSDIAppForm::BtnWallsClick()
{
    QAction *n72 = Command("mmaTransparentWalls"), *walls = Command("BtnWalls");
    if (FRooms) {
        n72->setChecked(!n72->isChecked());
        FRooms->List().transparentWalls = n72->isChecked();
        FRooms->Rebuild3D();
        if (FD3DApp) FD3DApp->Render();
    }
    const QSignalBlocker quiet(walls);
    walls->setChecked(n72->isChecked());
}

void TSDIAppForm::mmaRefreshEnvironmentClick()
{
    // Nothing to rebuild until the scene has been built.
    if (!FD3DApp) return;
    FD3DApp->RebuildEnvironment();
    DrawPanelResize();
    FD3DApp->Render();
}

namespace {
// The position in this array is the ReduceScene value: 0 disables, 1 is automatic, 2 enables.
// Reordering it would change the meaning of saved settings.
const char *const ReduceItems[] = {"mmaReduceSceneDisable", "mmaReduceSceneAuto", "mmaReduceSceneEnable"};
}

void TSDIAppForm::ApplyWindowSwitches()
{
    // Starts from the present state, which the file's values are then read over.
    TWindowSwitches s = CurrentWindowSwitches();
    ReadWindowSwitches(ProgramFolderFile("settings.ini"), s);
    // Each switch through its own command, so that everything it drives follows.
    const std::pair<const char *, bool> marks[] = {{"mmaBindPlanes", s.AlignWalls}, {"mmaBindLines", s.AlignObjects},
                                                   {"mmaShowGrid", s.Net}, {"mmaShowRuler", s.Ruler},
                                                   {"mmaTransparentWalls", s.WallTransparence}, {"mmaInfoTree", s.InfoTree}};
    // Triggering a checkable action flips it, so one that already matches is skipped: with the
    // grid shown and Net true, a trigger would hide it.
    for (const auto &[name, on] : marks)
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)); a && a->isChecked() != on) a->trigger();
    if (QAction *a = findChild<QAction *>(QString::fromLatin1(ReduceItems[s.ReduceScene])); a && !a->isChecked()) a->trigger();
    if (auto *hints = findChild<QCheckBox *>(QStringLiteral("HelpCBx"))) hints->setChecked(s.Hints);
    if (s.ColourScheme >= 0) ChooseColourScheme(*this, s.ColourScheme);
    // The virtual light through the program settings, whose change event the commands follow.
    Settings::GetSettings()->GlobalLight = s.GlobalLight;
    // The new light value must be stored before this call, since the listeners react to it.
    Settings::NotifySettingsChanged();
    if (FNewProjectDlg) {
        // StartButton is the index here, 0 to 3, and CurrentWindowSwitches saves the template's
        // enum value as that number, so this order must agree with the enum.
        const TRoomTemplate kinds[] = {TRoomTemplate::None, TRoomTemplate::Closed, TRoomTemplate::Corner, TRoomTemplate::ThreeWalls};
        FNewProjectDlg->SetTemplate(kinds[s.StartButton]);
    }
}

// Reads the state back from the commands' marks. A command that is not found yields its fallback,
// either the default of a fresh TWindowSwitches or false.
TWindowSwitches TSDIAppForm::CurrentWindowSwitches() const
{
    TWindowSwitches s;
    const auto marked = [this](const char *name, bool fallback) {
        const QAction *a = findChild<QAction *>(QString::fromLatin1(name));
        return a ? a->isChecked() : fallback;
    };
    s.AlignWalls = marked("mmaBindPlanes", s.AlignWalls);
    s.AlignObjects = marked("mmaBindLines", s.AlignObjects);
    s.Net = marked("mmaShowGrid", s.Net);
    // Before the scene exists the light is the engine's default: off.
    s.GlobalLight = FD3DApp ? FD3DApp->CameraLightOn : false;
    s.Ruler = marked("mmaShowRuler", s.Ruler);
    s.WallTransparence = marked("mmaTransparentWalls", s.WallTransparence);
    // With none of the three marked, ReduceScene keeps its default.
    for (int mode = 0; mode < 3; ++mode)
        if (marked(ReduceItems[mode], false)) s.ReduceScene = mode;
    if (const auto *hints = findChild<QCheckBox *>(QStringLiteral("HelpCBx"))) s.Hints = hints->isChecked();
    s.WireframeMode = marked("CubeModeBtn", false);
    s.InfoTree = marked("mmaInfoTree", false);
    s.ColourScheme = CurrentColourScheme(*this);
    if (FNewProjectDlg) s.StartButton = int(FNewProjectDlg->Template());
    return s;
}
