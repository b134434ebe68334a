// The window's panels as a designer meets them on a 1920 x 1080 screen, in the real main window:
// "Панель объекта" over the lower part of the views or docked below them, its splitter dragged,
// its size kept for the next run; the object tree shown and hidden by the user only, floated
// where the user put it; a first start filling the screen; the English names of the catalogues
// and the texture folders, captions as the windows give them, file dialogs' types read whole,
// the prints' PDF dialog in the project's folder.
#include "DisplayTestMain.h"
#include "MainWindowFixture.h"
#include "editing/SceneEdit.h"
#include "framework/IniFile.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "infotree/ui/InfoTreeFrame.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ToolPages.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "scene/FurnitureTree.h"

#include "startup/Translation.h"
#include "startup/ui/Setups.h"
#include "startup/ui/StartupSequence.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace test_main_window_panels {
// Runs `step` on the modal window up at each turn of the event loop until it answers true
// (while `run`, which opens the first of them, waits).
void WithModals(const std::function<void()> &run, const std::function<bool(QWidget *modal)> &step)
{
    QTimer poll;
    bool done = false;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || done) return;
        // A step that never comes closes what is open: the test fails, it does not hang.
        if (++ticks > 500) modal->close();
        else done = step(modal);
    });
    poll.start(20);
    run();
    poll.stop();
    EXPECT_TRUE(done);
}

// The caption the window system shows for the window (empty where it cannot be read).
QString ShownCaption(QWidget *window)
{
    QApplication::processEvents();
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(5000)) return {};
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = out.indexOf(QLatin1Char('"')), last = out.lastIndexOf(QLatin1Char('"'));
    return first >= 0 && last > first ? out.mid(first + 1, last - first - 1) : QString();
}

// A designer's screen, or the test display's when it is smaller.
QSize ScreenSize() { return QSize(1920, 1080).boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()); }

class Panels : public MainWindow {
protected:
    void SetUp() override
    {
        // Every test starts as a first start: nothing kept from another test's window.
        QFile::remove(Settings());
        MainWindow::SetUp();
    }
    static QString Settings() { return Paths::ProgramFolder() + QStringLiteral("/settings.ini"); }
    // The window at the screen's size with two objects, as the program shows it.
    void OpenFullWindow()
    {
        OpenWindow(ScreenSize());
        OpenSavedObjects(2);
        QApplication::processEvents();
    }
    // Closed as the user closes it (its places written), then opened again.
    void Reopen()
    {
        form->close();
        OpenFullWindow();
    }
    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    QDockWidget *NodeDock() { return form->findChild<QDockWidget *>(QStringLiteral("NodeMaterialsDock")); }
    TToolPages *Pages() { return form->findChild<TToolPages *>(); }
    TFrameInfoTree *TreeFrame() { return form->findChild<TFrameInfoTree *>(); }
    QRect Views() const { return {form->DrawPanel()->mapToGlobal(QPoint(0, 0)), form->DrawPanel()->size()}; }
    static QRect Global(const QWidget *w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }
    void Settle()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void PressNodePanelButton()
    {
        QToolButton *button = form->MainToolBar()->Button(QStringLiteral("btnSettingsMaterial"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    // The mouse drags the window's splitter above the bottom dock by `dy` pixels.
    void DragSplitterAbove(QDockWidget *dock, int dy)
    {
        const int x = dock->geometry().center().x();
        const int y = (form->centralWidget()->geometry().bottom() + dock->geometry().top()) / 2;
        const auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, form->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(form.get(), &event);
        };
        send(QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
        // The window moves its separator on a timer after each move.
        for (int step = 1; step <= 4; ++step) {
            send(QEvent::MouseMove, QPoint(x, y + dy * step / 4), Qt::NoButton, Qt::LeftButton);
            Settle();
        }
        send(QEvent::MouseButtonRelease, QPoint(x, y + dy), Qt::LeftButton, Qt::NoButton);
        Settle();
    }
};

TEST_F(Panels, TheObjectPanelLiesOverTheViewsDocksBelowThemAndKeepsItsSize)
{
    OpenFullWindow();
    const QRect views = Views();
    PressNodePanelButton();
    QDockWidget *dock = NodeDock();
    ASSERT_TRUE(dock && dock->isVisible());

    // "Поверх окон" is down at a first start: the panel lies over the lower part of the views,
    // as wide as they are, a third of their height; the menus and the views' upper part stay free.
    ASSERT_TRUE(dock->isFloating());
    const QRect over = dock->geometry();
    EXPECT_EQ(over.left(), views.left());
    EXPECT_EQ(over.width(), views.width());
    EXPECT_EQ(over.bottom(), views.bottom());
    EXPECT_NEAR(over.height(), views.height() / 3, 2);

    // An object chosen shows its pages; the panel stays as it is, its pages scroll in it.
    PickNode(&Tree(), Tree().GetNodeAt(0));
    Settle();
    ASSERT_TRUE(form->NodeMaterials()->Pages->isVisible());
    EXPECT_EQ(dock->geometry(), over);

    // "Поверх окон" up: docked below the views, which keep two thirds of their height.
    QTest::mouseClick(form->NodeMaterials()->StayOnTopBtn, Qt::LeftButton);
    Settle();
    ASSERT_FALSE(dock->isFloating());
    EXPECT_EQ(form->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    EXPECT_NEAR(dock->height(), views.height() / 3, 8);
    EXPECT_GT(form->DrawPanel()->height(), views.height() * 6 / 10);

    // The splitter moves both ways, below the pages' own height too.
    const int docked = dock->height();
    DragSplitterAbove(dock, -80);
    EXPECT_NEAR(dock->height(), docked + 80, 16);
    const int raised = dock->height();
    DragSplitterAbove(dock, 200);
    EXPECT_NEAR(dock->height(), raised - 200, 4);
    const int dragged = dock->height();
    EXPECT_LT(dragged, form->NodeMaterials()->Pages->minimumSizeHint().height());

    // The next run: docked, at the height it was left at.
    Reopen();
    PressNodePanelButton();
    dock = NodeDock();
    ASSERT_TRUE(dock->isVisible());
    EXPECT_FALSE(dock->isFloating());
    EXPECT_FALSE(form->NodeMaterials()->StayOnTopBtn->isChecked());
    EXPECT_NEAR(dock->height(), dragged, 2);

    // Over the views again, where and as large as the user left it.
    QTest::mouseClick(form->NodeMaterials()->StayOnTopBtn, Qt::LeftButton);
    Settle();
    ASSERT_TRUE(dock->isFloating());
    const QRect moved(views.left() + 200, views.top() + 300, 900, 260);
    dock->setGeometry(moved);
    Settle();
    Reopen();
    PressNodePanelButton();
    EXPECT_TRUE(NodeDock()->isFloating());
    EXPECT_EQ(NodeDock()->geometry(), moved);
}

TEST_F(Panels, TheObjectTreeKeepsTheVisibilityAndThePlaceTheUserGaveIt)
{
    OpenFullWindow();
    QAction *command = form->Command("mmaInfoTree");
    const QString tree = QStringLiteral("tcInfoTree");

    // A pick in a view fills no tree that the user has not opened.
    PickNode(&Tree(), Tree().GetNodeAt(0));
    Settle();
    EXPECT_NE(Pages()->GetActiveToolTab(), tree);
    EXPECT_FALSE(command->isChecked());

    // "Вид" > "Дерево объектов": the tree of the selected object, beside views that keep most of
    // the window.
    command->trigger();
    Settle();
    ASSERT_EQ(Pages()->GetActiveToolTab(), tree);
    EXPECT_TRUE(command->isChecked());
    ASSERT_EQ(TreeFrame()->Roots().size(), 1u);
    EXPECT_EQ(TreeFrame()->Roots().front(), GetInfoNode(Tree().GetNodeAt(0)));
    EXPECT_LT(Pages()->width(), form->width() / 4);

    // It follows the selection and stays up without one.
    PickObject(&Tree(), nullptr, nullptr);  // a click on nothing
    Settle();
    EXPECT_EQ(Pages()->GetActiveToolTab(), tree);
    EXPECT_EQ(TreeFrame()->View()->topLevelItemCount(), 0);
    PickNode(&Tree(), Tree().GetNodeAt(1));
    Settle();
    ASSERT_EQ(TreeFrame()->Roots().size(), 1u);
    EXPECT_EQ(TreeFrame()->Roots().front(), GetInfoNode(Tree().GetNodeAt(1)));
    // A selection made while the information tree is being changed shows once the change ends.
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(&Tree());
    info->BeginUpdate();
    PickNode(&Tree(), Tree().GetNodeAt(0));
    EXPECT_EQ(TreeFrame()->Roots().front(), GetInfoNode(Tree().GetNodeAt(1)));
    info->EndUpdate();
    ASSERT_EQ(TreeFrame()->Roots().size(), 1u);
    EXPECT_EQ(TreeFrame()->Roots().front(), GetInfoNode(Tree().GetNodeAt(0)));

    // Closed by its button: unmarked, and a pick does not bring it back.
    Pages()->close();
    Settle();
    EXPECT_TRUE(Pages()->isHidden());
    EXPECT_FALSE(command->isChecked());
    PickObject(&Tree(), nullptr, nullptr);
    PickNode(&Tree(), Tree().GetNodeAt(0));
    Settle();
    EXPECT_NE(Pages()->GetActiveToolTab(), tree);

    // Floated and put aside by the user: it comes back there, this run and the next.
    command->trigger();
    Pages()->setFloating(true);
    const QRect aside(60, 300, 320, 600);
    Pages()->setGeometry(aside);
    Settle();
    command->trigger();
    Settle();
    EXPECT_TRUE(Pages()->isHidden());
    command->trigger();
    Settle();
    EXPECT_TRUE(Pages()->isFloating());
    EXPECT_EQ(Pages()->geometry(), aside);
    Reopen();
    EXPECT_TRUE(form->Command("mmaInfoTree")->isChecked());
    EXPECT_EQ(Pages()->GetActiveToolTab(), tree);
    EXPECT_TRUE(Pages()->isFloating());
    EXPECT_EQ(Pages()->geometry(), aside);
}

TEST_F(Panels, AFirstStartFillsTheScreenALaterOneComesBackWhereItWasLeft)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    form = std::make_unique<TSDIAppForm>();
    form->RestoreWindowPlace();
    form->show();
    Settle();
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->geometry(), screen);

    TIniFile ini(Settings());
    ini.BeginUpdate();
    const std::pair<const char *, int> keys[] = {{"Left", 100}, {"Top", 80}, {"Width", 1000}, {"Height", 700}, {"Maximized", 0}};
    for (const auto &[key, value] : keys) ini.WriteInteger(QStringLiteral("MainForm"), QString::fromLatin1(key), value);
    ASSERT_TRUE(ini.EndUpdate());
    form = std::make_unique<TSDIAppForm>();
    form->RestoreWindowPlace();
    form->show();
    Settle();
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->geometry(), QRect(100, 80, 1000, 700));
}

TEST_F(Panels, TheEnglishInterfaceNamesTheCataloguesAndTheTextureFoldersApart)
{
    const struct {
        bool english;
        const char *menu, *tab;
    } cases[] = {{true, "Catalogues", "Texture folders"}, {false, "Каталоги", "Каталоги"}};
    for (const auto &c : cases) {
        CreateTranslationCoder();
        const auto coder = qScopeGuard([] { DestroyTranslationCoder(); });
        if (c.english) {
            ASSERT_TRUE(ActivateUiLanguage(UiEnglish));
        }
        OpenWindow();
        const auto *menu = form->findChild<QMenu *>(QStringLiteral("mmaCatalogues"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(c.menu));
        // "Настройки" > "Пути к текстурам": the setups dialog's page of texture folders.
        QString tab;
        WithModals([this] { form->Command("mmaTexturePath")->trigger(); },
                   [&tab](QWidget *modal) {
                       auto *setups = qobject_cast<TFSetups *>(modal);
                       if (!setups) return false;
                       tab = setups->PageControl->tabText(0);
                       setups->reject();
                       return true;
                   });
        EXPECT_EQ(tab, QString::fromUtf8(c.tab));
    }
}

TEST_F(Panels, TheWindowSystemShowsTheWindowsOwnCaptions)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "the captions are read from the X server with xprop";
    // Named as the program names itself at start.
    NameApplication();
    EXPECT_EQ(ShownCaption(form.get()), form->windowTitle());
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" - default.3di")));
    QString dialogCaption, shown;
    WithModals([this] { form->Command("mmaTexturePath")->trigger(); },
               [&](QWidget *modal) {
                   if (!modal->isVisible()) return false;
                   dialogCaption = modal->windowTitle();
                   shown = ShownCaption(modal);
                   modal->close();
                   return true;
               });
    EXPECT_EQ(dialogCaption, QStringLiteral("Установки"));
    EXPECT_EQ(shown, dialogCaption);
}

TEST_F(Panels, TheFileDialogsShowTheirTypesWhole)
{
    // The interface's locale, which names the types.
    const QLocale kept;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto locale = qScopeGuard([kept] { QLocale::setDefault(kept); });
    {
        // Bytes of no known kind: the type "Неизвестно".
        QFile file(dir.filePath(QStringLiteral("kitchen.3di")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x00\x01\x02\x03", 4));
    }
    form->NoteProjectFolder(dir.filePath(QStringLiteral("kitchen.3di")));
    form->ChooseFileHook = nullptr;
    // Qt's own settings (its file dialogs' column widths) as on a machine where no dialog has
    // been opened yet.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("qt-settings")));
    int rows = 0, needed = 0, width = 0;
    WithModals([this] { form->OpenPrjClick(); },
               [&](QWidget *modal) {
                   auto *dialog = qobject_cast<QFileDialog *>(modal);
                   auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
                   if (!view || !view->model()) return false;
                   // Once the folder is read.
                   rows = view->model()->rowCount(view->rootIndex());
                   if (rows < 1) return false;
                   QApplication::processEvents();
                   needed = static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(2);
                   width = view->columnWidth(2);
                   dialog->reject();
                   return true;
               });
    EXPECT_EQ(rows, 1);
    EXPECT_GT(needed, 0);
    EXPECT_GE(width, needed);
}

TEST_F(Panels, ThePrintsPdfDialogStartsInTheProjectsFolder)
{
    OpenSavedObjects(2);
    ASSERT_EQ(QFileInfo(form->ProjectFileName()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QString folder;
    bool asked = false;
    // "Печать" > "Экспликация": the preview, its "Сохранить в PDF...", the dialog cancelled.
    WithModals([this] { form->mmaRoomsClick(); },
               [&](QWidget *modal) {
                   if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                       folder = dialog->directory().absolutePath();
                       dialog->reject();
                       return false;
                   }
                   auto *preview = qobject_cast<QPrintPreviewDialog *>(modal);
                   if (!preview) return false;
                   if (!asked) {
                       asked = true;
                       QAction *pdf = preview->findChild<QAction *>(QStringLiteral("SavePdf"));
                       if (pdf) QTimer::singleShot(0, pdf, &QAction::trigger);
                       return false;
                   }
                   if (folder.isEmpty()) return false;
                   preview->reject();
                   return true;
               });
    EXPECT_EQ(folder, QFileInfo(dir.path()).absoluteFilePath());
}
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
