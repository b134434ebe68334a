#include "catalogue/ui/ChooserPlacement.h"

#include "framework/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Catalogue {

void RestoreChooserPlacement(QWidget *form)
{
    QRect placed = Settings::RestoreFormPlacement(form->geometry());
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (screen) placed.moveLeft(screen->availableGeometry().right() + 1 - placed.width());
    form->setGeometry(placed);
}

void SaveChooserPlacement(const QWidget *form) { Settings::SaveFormPlacement(form->geometry()); }

} // namespace Catalogue
