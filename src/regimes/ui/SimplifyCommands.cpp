// The main window's scene simplification: the submenu "&Упрощение сцены" with its three modes
// and the settings dialog, and the hidden toggle "Упрощение объектов сцены".
#include "regimes/ui/RegimeCommands.h"

#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "regimes/SceneReduction.h"
#include "regimes/ui/ReduceSettingsForm.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace Regime {

// The modes and the toggle all end in apply, which reads the mode from the checked action rather
// than from the click. A null app adds nothing to the window.
void InstallSimplifyCommands(QMainWindow &window, CMyD3DApp *app)
{
    if (!app)
        return;
    InstallSceneReduction(*app);
    QMenu *view = window.findChild<QMenu *>(QStringLiteral("mmaView"));
    if (!view)
        view = window.menuBar()->addMenu(TranslateText(QStringLiteral("&Вид")));
    QMenu *menu = view->addMenu(TranslateText(QStringLiteral("&Упрощение сцены")));
    menu->setObjectName(QStringLiteral("mmaReduceScene"));
    // The group is exclusive by default, so checking one mode clears the others; apply relies on
    // this when it tests only off and permanent.
    auto *modes = new QActionGroup(menu);
    const auto item = [&](const char *name, const char *text) {
        QAction *a = menu->addAction(TranslateText(QString::fromUtf8(text)));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        modes->addAction(a);
        return a;
    };
    QAction *off = item("mmaReduceSceneDisable", "&Отключено");
    QAction *automatic = item("mmaReduceSceneAuto", "&Автоматическое");
    QAction *permanent = item("mmaReduceSceneEnable", "&Постоянное");
    menu->addSeparator();
    QAction *settings = menu->addAction(TranslateText(QStringLiteral("&Настройки...")));
    settings->setObjectName(QStringLiteral("mmaReduceSceneSetting"));
    // The tool bar's toggle: down is automatic, up is off.
    auto *toggle = new QAction(TranslateText(QStringLiteral("Упрощение объектов сцены")), &window);
    toggle->setObjectName(QStringLiteral("btnReduceScene"));
    toggle->setCheckable(true);
    toggle->setVisible(false);
    window.addAction(toggle);

    // Captured by value because the connections outlive this function. With permanent checked, off
    // is false, so the toggle goes down and the mode is 2; automatic falls through to 1.
    const auto apply = [app, off, permanent, toggle] {
        toggle->setChecked(!off->isChecked());
        app->SimplifyScene(off->isChecked() ? 0 : permanent->isChecked() ? 2 : 1);
        app->Render();
    };
    for (QAction *a : {off, automatic, permanent})
        QObject::connect(a, &QAction::triggered, &window, apply);
    // setChecked emits no triggered, so apply has to be called by hand, and its own setChecked on
    // the toggle does not come back here.
    QObject::connect(toggle, &QAction::triggered, &window, [off, automatic, apply](bool down) {
        (down ? automatic : off)->setChecked(true);
        apply();
    });
    QObject::connect(settings, &QAction::triggered, &window, [&window] { ShowReduceSettings(&window); });
    // The new toggle is unchecked, which already matches off, so the start needs no apply and no
    // render.
    off->setChecked(true);
    app->SimplifyScene(0);
}

}
