#include "catalogue/ui/ChooserPlacement.h"

#include "framework/Paths.h"
#include "framework/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Catalogue {

void RestoreChooserPlacement(QWidget *form)
{
    // Without a program folder (a chooser made outside the program) there is no settings file.
    const bool settings = !Paths::ProgramFolder().isEmpty();
    QRect placed = settings ? Settings::RestoreFormPlacement(form->geometry()) : form->geometry();
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (screen) placed.moveLeft(screen->availableGeometry().right() + 1 - placed.width());
    form->setGeometry(placed);
}

void SaveChooserPlacement(const QWidget *form)
{
    if (!Paths::ProgramFolder().isEmpty()) Settings::SaveFormPlacement(form->geometry());
}

} // namespace Catalogue
