// The start window of the main window and its menu switch.
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "engine/MyD3DApp.h"
#include "mainwindow/ui/NewProjectDlg.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/StartDialog.h"
#include "mainwindow/ui/ToolPages.h"
#include "startup/Translation.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

// Builds the start dialog, gives it callbacks that run main window commands, and adds a checkable
// File menu item for the show-at-start setting. Toggling that item writes the setting to
// settings.ini, and ShowStartDialog reads it back before opening anything. WireStartDialog has to
// run first, because ShowStartDialog returns false while FStartDialog is null.
void TSDIAppForm::WireStartDialog()
{
    const QString settings = ProgramFolderFile("settings.ini");
    TStartDialogHost host;
    host.Settings = settings;
    host.NewProject = [this] {
        if (FNewProjectDlg) FNewProjectDlg->CreateBtnClick();
    };
    // The project is created before the view and the tool tab change. A step whose object is null
    // is skipped and the others still run.
    host.NewSketch = [this] {
        if (FNewProjectDlg) FNewProjectDlg->CreateBtnClick();
        if (FD3DApp) FD3DApp->SelectView(2);
        if (FToolPages) FToolPages->ShowToolTab(QStringLiteral("tcSketcher"));
    };
    host.OpenProject = [this] { OpenPrjClick(); };
    host.Help = [this] { OpenHelpPage(QStringLiteral("HELP/NewProject.html")); };
    // Through the window: the save question first, then a normal end.
    host.CloseProgram = [this] { QTimer::singleShot(0, this, &QWidget::close); };
    host.Hidden = [this](bool showAtStart) {
        setEnabled(true);
        // setChecked does not emit triggered, so copying the dialog's choice to the menu mark does
        // not write the settings again.
        if (QAction *item = findChild<QAction *>(QStringLiteral("miNewProject"))) item->setChecked(showAtStart);
    };
    FStartDialog = new TFormNewProject(std::move(host), this);

    if (auto *file = findChild<QMenu *>(QStringLiteral("mmaFile"))) {
        QAction *item = new QAction(NkText("Показывать при запуске"), this);
        item->setObjectName(QStringLiteral("miNewProject"));
        item->setCheckable(true);
        item->setChecked(TFormNewProject::ShowAtStart(settings));
        connect(item, &QAction::triggered, this, [settings](bool on) { TFormNewProject::SetShowAtStart(settings, on); });
        // If mmaExit is not found, insertAction gets null and appends the item at the end of the
        // menu.
        file->insertAction(findChild<QAction *>(QStringLiteral("mmaExit")), item);
    }
}

bool TSDIAppForm::ShowStartDialog()
{
    if (!FStartDialog || !ShowNewProjectDialog || !TFormNewProject::ShowAtStart(ProgramFolderFile("settings.ini")))
        return false;
    // open() returns at once, so true means the dialog was put up, not that the user has chosen.
    FStartDialog->open();
    return true;
}
