// The usage tips of the main window: the tip window, the "Подсказки" switch and the actions that
// ask for a tip.
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/TipWindow.h"

#include <QAction>
#include <QCheckBox>

void TSDIAppForm::WireTips()
{
    FTipWindow = new TBackgroundForm(this);
    if (auto *tips = findChild<QCheckBox *>(QStringLiteral("HelpCBx")))
        connect(tips, &QCheckBox::toggled, FTipWindow, &TBackgroundForm::SetTipsEnabled);
    const struct {
        const char *command, *key;
    } askers[] = {{"BtnRoom", "wall_mode"}, {"BtnRotate", "rotate_camera"}};
    for (const auto &a : askers)
        if (auto *action = findChild<QAction *>(QString::fromLatin1(a.command)))
            connect(action, &QAction::toggled, this, [this, key = QString::fromLatin1(a.key)](bool down) {
                if (down) ShowTip(key);
            });
}

void TSDIAppForm::ShowTip(const QString &key)
{
    if (!FTipWindow) return;
    // Under the window's bars: the menu, the tool bars and the icon bar.
    FTipWindow->TopPanelHeight = geometry().top() - frameGeometry().top() + FMainToolBar->mapTo(this, QPoint()).y();
    FTipWindow->ShowTip(key);
}
