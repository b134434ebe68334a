// The Help menu: our help page, the lessons of the program folder's "Help\Lessons" by sub-folder, and the
// about box.
#include "mainwindow/ui/SDIAppForm.h"

#include "framework/Translate.h"
#include "controls/ui/MessageBox.h"
#include "mainwindow/Lessons.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "startup/ui/SmallDialogs.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {
// Folders recurse into a sub-menu of their own, files become actions. The path and the callback
// are copied into each handler, so the entries may be destroyed once the menu is built. The menu
// is the context object of the connection, which ends with it.
void AddLessons(QMenu *parent, const std::vector<TLessonEntry> &entries, const std::function<void(const QString &)> &open)
{
    for (const TLessonEntry &e : entries) {
        if (e.IsFolder) {
            AddLessons(parent->addMenu(e.Caption), e.Children, open);
            continue;
        }
        QAction *a = parent->addAction(e.Caption);
        a->setToolTip(e.Path);
        QObject::connect(a, &QAction::triggered, parent, [open, path = e.Path] { open(path); });
    }
}
}

void TSDIAppForm::BuildHelpMenu()
{
    QMenu *help = menuBar()->addMenu(TranslateText(QStringLiteral("&Помощь")));
    help->setObjectName(QStringLiteral("mmaHelp"));
    QAction *general = help->addAction(TranslateText(QStringLiteral("&Справка")));
    general->setObjectName(QStringLiteral("mmaGeneralHelp"));
    connect(general, &QAction::triggered, this, &TSDIAppForm::mmaHelpClick);
    QMenu *lessons = help->addMenu(TranslateText(QStringLiteral("Уроки")));
    lessons->setObjectName(QStringLiteral("mmaLessons"));
    // The lessons folder is read once, while the menu is built, so files added later do not show
    // up until the menu is built again.
    AddLessons(lessons, CollectLessons(ProgramFolderFile("Help/Lessons"), QStringLiteral("avi")),
               [this](const QString &path) { LessonMenuClick(path); });
    // With no lessons the entry is hidden. A sub-folder counts as content even when it holds no
    // lesson, as it still adds a sub-menu.
    lessons->menuAction()->setVisible(!lessons->isEmpty());
    QAction *about = help->addAction(TranslateText(QStringLiteral("О &программе")));
    about->setObjectName(QStringLiteral("mmaAbout"));
    connect(about, &QAction::triggered, this, [this] {
        TAboutBox box(this);
        box.ShowModal();
    });
}

void TSDIAppForm::mmaHelpClick() { OpenHelpPage(QStringLiteral("HELP/help.html")); }

// The name is taken relative to the program folder. A page that fails the test ends in a message,
// and nothing is opened.
void TSDIAppForm::OpenHelpPage(const QString &file)
{
    // Our own page; a link in its place is not followed.
    const QFileInfo page(ProgramFolderFile(file.toUtf8().constData()));
    if (!page.isFile() || page.isSymLink()) {
        ShowMessage(this, QMessageBox::Question, TranslateText(QStringLiteral("Ошибка")),
                    TranslateText(QStringLiteral("Не найден файл помощи !")));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(page.absoluteFilePath());
    // A hook that is set replaces the desktop call entirely, here and in LessonMenuClick, so the
    // URL can be taken without starting another program.
    if (OpenUrlHook) OpenUrlHook(url);
    else QDesktopServices::openUrl(url);
}

void TSDIAppForm::LessonMenuClick(const QString &path)
{
    // The path is tested at the click and not when the menu was filled, since the file may have
    // changed in between. A refused path is dropped without a message.
    if (!LessonOpenable(path)) return;
    if (OpenUrlHook) OpenUrlHook(QUrl::fromLocalFile(path));
    else QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
