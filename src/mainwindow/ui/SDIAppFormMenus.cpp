// The menus and the tool bar of the main window: their commands, captions, keys and hints.
#include "mainwindow/ui/SDIAppForm.h"

#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "mainwindow/ui/GridBindCommands.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ObjectParamDlg.h"
#include "mainwindow/ui/OrderDialogs.h"
#include "mainwindow/ui/ViewCommands.h"
#include "startup/Translation.h"
#include "startup/ui/NkForm.h"
#include "startup/ui/StartupSequence.h"

#include <QActionGroup>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A menu item named for the window's command lookup, with its keys.
template <typename Slot>
QAction *AddMenuCommand(TSDIAppForm *form, QMenu *menu, const char *name, const QString &caption, Slot slot,
                        const QKeySequence &keys = {})
{
    // The action is returned so that callers can add what few items need, such as a second
    // shortcut or a status tip.
    QAction *a = menu->addAction(caption);
    // The name is the key by which Command and findChild find the action, so renaming an item here
    // breaks those lookups without a compile error.
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) a->setShortcut(keys);
    // Shown only: the window's key filter runs the shortcuts.
    a->setShortcutContext(Qt::WidgetShortcut);
    // The slot may be a method of the window or a lambda. The window is the context in both cases,
    // so the connection ends with it.
    QObject::connect(a, &QAction::triggered, form, slot);
    return a;
}

// A tool bar button named for the window's command lookup, with its icon and hint.
template <typename Slot>
QAction *AddBarCommand(TSDIAppForm *form, TMainToolBar *bar, const char *name, const char *icon, const QString &text,
                       const QString &hint, Slot slot)
{
    // Owned by the window and not by the bar, so the lookup by name finds it among the window's
    // children. The bar knows the button by the same name.
    auto *a = new QAction(text, form);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    QObject::connect(a, &QAction::triggered, form, slot);
    bar->AddButton(a->objectName(), a, QString::fromLatin1(icon));
    return a;
}
}

// The order matters. The edit menu comes before the tool bar, whose edit buttons take their
// captions from its items. The tool bar comes before the view and grid commands, which are given
// the pointer to it. The two updates come last, when the commands they refer to have been made.
void TSDIAppForm::BuildMenus()
{
    BuildFileMenu();
    BuildEditMenu();
    BuildOrderMenu();
    BuildLanguageMenu();
    BuildToolBar();
    FViewCommands = new TViewCommands(*this, FMainToolBar);
    FGridBind = new TGridBindCommands(*this, FMainToolBar);
    BuildDialogCommands();
    UpdateEditCommands();
    UpdateUndoRedoCommands();
}

void TSDIAppForm::BuildFileMenu()
{
    QMenu *file = menuBar()->addMenu(NkText("&Файл"));
    file->setObjectName(QStringLiteral("mmaFile"));
    AddMenuCommand(this, file, "mmaNew", NkText("&Новый проект"), &TSDIAppForm::NewItemClick,
                   QKeySequence(Qt::CTRL | Qt::Key_N));
    AddMenuCommand(this, file, "mmaOpen", NkText("&Открыть проект..."), &TSDIAppForm::OpenPrjClick,
                   QKeySequence(Qt::CTRL | Qt::Key_O));
    AddMenuCommand(this, file, "mmaSave", NkText("&Сохранить проект"), &TSDIAppForm::mmaSaveClick,
                   QKeySequence(Qt::CTRL | Qt::Key_S));
    AddMenuCommand(this, file, "mmaSaveAs", NkText("Сохранить проект &как..."), &TSDIAppForm::SaveItemClick);
    AddMenuCommand(this, file, "ReserveCopyMenu", NkText("Открыть резервную копию"),
                   &TSDIAppForm::ReserveCopyMenuClick);
    file->addSeparator();
    // Leaves through the window's close, so the usual close event runs and can still refuse.
    AddMenuCommand(this, file, "mmaExit", NkText("В&ыход"), &QWidget::close);
}

void TSDIAppForm::BuildEditMenu()
{
    QMenu *edit = menuBar()->addMenu(NkText("&Правка"));
    edit->setObjectName(QStringLiteral("mmaEdit"));
    AddMenuCommand(this, edit, "mmaUndo", NkText("&Отменить"), &TSDIAppForm::UndoMenuClick,
                   QKeySequence(Qt::CTRL | Qt::Key_Z));
    AddMenuCommand(this, edit, "mmaRedo", NkText("&Повторить"), &TSDIAppForm::RedoMenuClick,
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    // Two key sequences need setShortcuts after the item is made. The first is the primary one,
    // which the menu shows, so Shift+Del appears and not Ctrl+X. The widget context set by
    // AddMenuCommand stays in force for both.
    AddMenuCommand(this, edit, "mmaCut", NkText("&Вырезать"), &TSDIAppForm::CutMenuClick)
        ->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_X)});
    AddMenuCommand(this, edit, "mmaCopy", NkText("&Копировать"), &TSDIAppForm::CopyClick,
                   QKeySequence(Qt::CTRL | Qt::Key_C));
    AddMenuCommand(this, edit, "mmaInsert", NkText("В&ставить"), &TSDIAppForm::PasteClick,
                   QKeySequence(Qt::CTRL | Qt::Key_V));
    // Delete reaches the command through the drawing panel's keys, so that it stays a key of
    // the edits of tool frames.
    AddMenuCommand(this, edit, "mmaDelete", NkText("&Удалить"), &TSDIAppForm::DeleteMenuClick);
    edit->addSeparator();
    AddMenuCommand(this, edit, "mmaGroup", NkText("С&группировать"), &TSDIAppForm::BtnGroupClick,
                   QKeySequence(Qt::CTRL | Qt::Key_G));
    AddMenuCommand(this, edit, "mmaUngroup", NkText("&Разгруппировать"), &TSDIAppForm::BtnUngroupClick,
                   QKeySequence(Qt::CTRL | Qt::Key_U));
    edit->addSeparator();
    AddMenuCommand(this, edit, "mmaObjPropert", NkText("Свойства объекта..."), [this] {
        // The scene is read at the click and bound anew each time, so the dialog works on the
        // present one even if the scene was replaced since it was last shown.
        FObjectParamDlg->Bind(FD3DApp.get(), FFurnitureTree);
        FObjectParamDlg->show();
    });
}

void TSDIAppForm::BuildOrderMenu()
{
    QMenu *order = menuBar()->addMenu(NkText("&Заказ"));
    order->setObjectName(QStringLiteral("mmaOrder"));
    // This pair and the separator after them are the first three entries, and BuildOrderPopup
    // leaves them out: the pair by name, the separator by its index 2. Anything inserted before
    // the separator needs a change there too.
    AddMenuCommand(this, order, "mmaMorvaNew", NkText("Новый проект..."), &TSDIAppForm::NewItemClick);
    AddMenuCommand(this, order, "mmaMorvaOpen", NkText("Открыть проект..."), &TSDIAppForm::OpenPrjClick);
    order->addSeparator();
    AddMenuCommand(this, order, "mmaInfoOrder", NkText("Информация о заказе"), &TSDIAppForm::ShowOrderDialog);
    // The dialogs are reached through the members at the click, so they need not exist yet when
    // the menu is built.
    AddMenuCommand(this, order, "mmaInfoSalon", NkText("Информация о салоне"), [this] { FAddressInfoForm->ShowModal(); });
    AddMenuCommand(this, order, "mmaLogo", NkText("Логотип"), [this] { FLogoDlg->ShowModal(); });
    // Pricing.
    order->addSeparator();
    AddMenuCommand(this, order, "mmaPrintReports", NkText("Спецификация"), &TSDIAppForm::mmaPrintReportsClick);
    AddMenuCommand(this, order, "mmaItemsList", NkText("&Список объектов"), &TSDIAppForm::mmaItemsListClick)
        ->setStatusTip(NkText("Печать списка изделий проекта"));
    AddMenuCommand(this, order, "mmaAdditions", NkText("Надбавки"), &TSDIAppForm::mmaAdditionsClick);
    AddMenuCommand(this, order, "mmaOrderTitle", NkText("Титульный лист"), &TSDIAppForm::mmaOrderTitleClick);
}

// The popup does not copy the order menu but borrows its actions each time it opens. Items added
// to that menu later, or disabled there, therefore show up here without further work.
QMenu *TSDIAppForm::BuildOrderPopup()
{
    // The file commands, then what the order menu of the menu bar holds when it drops, then the exit.
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("menuZakaz"));
    AddMenuCommand(this, popup, "NewProjectZM", NkText("Новый проект"), &TSDIAppForm::NewItemClick);
    AddMenuCommand(this, popup, "OpenPrjZM", NkText("Открыть проект ..."), &TSDIAppForm::OpenPrjClick);
    AddMenuCommand(this, popup, "SavePrjZM", NkText("Сохранить проект"), &TSDIAppForm::mmaSaveClick);
    AddMenuCommand(this, popup, "SaveAsPrjZM", NkText("Сохранить проект как ..."), &TSDIAppForm::SaveItemClick);
    // The two separators mark the place of the borrowed items: whatever stands between them is
    // replaced at each opening, and what stands outside stays.
    QAction *orderItems = popup->addSeparator();
    QAction *exitSeparator = popup->addSeparator();
    AddMenuCommand(this, popup, "ZakazExit", NkText("Выход"), &QWidget::close);
    connect(popup, &QMenu::aboutToShow, this, [this, popup, orderItems, exitSeparator] {
        const QList<QAction *> all = popup->actions();
        // Takes out what the last opening put in. Four commands stand at 0 to 3 and the first
        // separator at 4, so eight borrowed items are at 5 to 12 and the second separator at 13.
        // On the first opening the separators are neighbours and nothing is removed. removeAction
        // only detaches the actions, which still belong to the order menu. The list is a copy, so
        // the indexes hold during the loop.
        for (qsizetype i = all.indexOf(orderItems) + 1; i < all.indexOf(exitSeparator); ++i) popup->removeAction(all[i]);
        if (QMenu *order = findChild<QMenu *>(QStringLiteral("mmaOrder"))) {
            const QList<QAction *> items = order->actions();
            // The menu bar's own file pair is not repeated.
            for (QAction *a : items)
                if (a->objectName() != QLatin1String("mmaMorvaNew") && a->objectName() != QLatin1String("mmaMorvaOpen") &&
                    !(a->isSeparator() && a == items.value(2)))
                    popup->insertAction(exitSeparator, a);
        }
    });
    return popup;
}

void TSDIAppForm::ShowOrderDialog()
{
    // Without a document there is no order to show or to write back to.
    if (!FDocument) return;
    // The dialog works on what it is given here, and the document changes only after it closes,
    // when the whole order is replaced by the dialog's content.
    FSalonInfoDlg->SalonInfoFrm1->SetInfo(FDocument->Order);
    FSalonInfoDlg->ShowModal();
    // Either button keeps what was typed.
    FDocument->Order = FSalonInfoDlg->SalonInfoFrm1->Info();
}

void TSDIAppForm::BuildLanguageMenu()
{
    QMenu *language = menuBar()->addMenu(NkText("&Язык"));
    // An action group is exclusive by default, so checking one language unchecks the other.
    auto *group = new QActionGroup(this);
    const struct {
        const char *name;
        QString caption;
        int number;
    } languages[] = {{"mmaRussian", NkText("&Русский"), UiRussian},
                     {"mmaDeutch", NkText("&Немецкий"), UiGerman},
                     {"mmaEnglish", NkText("&Английский"), UiEnglish}};
    for (const auto &item : languages) {
        QAction *a = language->addAction(item.caption);
        a->setObjectName(QString::fromLatin1(item.name));
        a->setCheckable(true);
        group->addAction(a);
        // Copied out of the table because the table is local to this function, while the handler
        // runs long after it has returned.
        const int number = item.number;
        connect(a, &QAction::triggered, this, [this, number] {
            // A flag that was not written changes nothing at the next start: no promise then.
            if (!WriteLanguageFlag(number)) {
                ShowMessage(this, QMessageBox::Warning, ApplicationTitle(),
                            TranslateText("Не удалось записать выбор языка."));
                return;
            }
            ShowMessage(this, QMessageBox::Information, ApplicationTitle(),
                        TranslateText("Язык будет изменён при следующем запуске программы."));
        });
    }
}

void TSDIAppForm::BuildToolBar()
{
    // Under the menu bar, over the drawing panel.
    FMainToolBar = new TMainToolBar(centralWidget());
    // The cast is not checked at run time, so the central widget must have a vertical box layout.
    // Index 0 puts the bar above whatever the layout already holds.
    static_cast<QVBoxLayout *>(centralWidget()->layout())->insertWidget(0, FMainToolBar);
    // "Заказ" drops the order menu.
    auto *order = new QAction(NkText("Заказ"), this);
    order->setObjectName(QStringLiteral("btnNk3D"));
    order->setToolTip(NkText("Заказ"));
    // The popup is still without its order items at this point; they are filled in when it opens,
    // so the order menu may change after the bar is built.
    order->setMenu(BuildOrderPopup());
    FMainToolBar->AddButton(order->objectName(), order, QStringLiteral("nk-order"));
    TMainToolBar *bar = FMainToolBar;
    AddBarCommand(this, bar, "NewBtn", "document-new-symbolic", NkText("Новый"), NkText("Новый проект Ctrl+N"),
                  &TSDIAppForm::NewItemClick);
    AddBarCommand(this, bar, "OpenBtn", "document-open-symbolic", NkText("Открыть"), NkText("Открыть проект Ctrl+O"),
                  &TSDIAppForm::OpenPrjClick);
    AddBarCommand(this, bar, "btnSave", "document-save-symbolic", NkText("Запись"), NkText("Запись проекта Ctrl+S"),
                  &TSDIAppForm::mmaSaveClick);
    // The place of this call sets the place of the edit buttons in the bar, after the file buttons
    // and before the mode switches. The edit menu must already exist.
    BuildEditButtons();
    // The objects mode and the object tools: switches.
    auto modeButton = [&](const char *name, const char *icon, const QString &hint, auto slot) {
        AddBarCommand(this, bar, name, icon, hint, hint, slot)->setCheckable(true);
    };
    modeButton("BtnObjects", "nk-objects", NkText("Режим работы с объектами"), &TSDIAppForm::BtnObjectsClick);
    modeButton("BtnObjOffset", "nk-object-move", NkText("Перемещение объектов"), &TSDIAppForm::BtnObjOffsetClick);
    modeButton("BtnObjRotate", "object-rotate-right-symbolic", NkText("Вращение объектов"),
               &TSDIAppForm::BtnObjRotateClick);
    modeButton("BtnObjZoom", "nk-object-scale", NkText("Масштабирование объектов"), &TSDIAppForm::BtnObjZoomClick);
    AddBarCommand(this, bar, "BtnObjMat", "nk-material", NkText("Редактирование материалов"),
                  NkText("Редактирование материалов"), &TSDIAppForm::BtnObjMatClick);
    AddBarCommand(this, bar, "BtnZoomWindow", "view-fullscreen-symbolic", NkText("Развернуть окно"),
                  NkText("Развернуть окно Alt+W"), &TSDIAppForm::BtnZoomWindowClick)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_W));
    // AddBarCommand does not set the context as AddMenuCommand does, so it is set here. With the
    // default context Qt could trigger the action for Alt+W itself, besides the key filter that
    // already runs the command.
    Command("BtnZoomWindow")->setShortcutContext(Qt::WidgetShortcut);
}

void TSDIAppForm::BuildEditButtons()
{
    // The edit buttons: the menu item's caption without its accelerator, the hint as given
    // (undo and redo take theirs from the stack). Both are translated here, from the menu's
    // entry: the bare word may have another sense elsewhere ("Отменить" is a dialog's Cancel).
    auto editButton = [&](const char *name, const char *icon, const char *menuItem, const QString &hint, auto slot) {
        // The menu item is looked up without a test, so a name that is not in the edit menu
        // crashes here. The text is translated first and the ampersand removed afterwards, as a
        // translation may have its own at another letter: "&Отменить" becomes "Отменить".
        AddBarCommand(this, FMainToolBar, name, icon, TranslateText(Command(menuItem)->text()).remove(QLatin1Char('&')),
                      hint.isEmpty() ? hint : TranslateText(hint), slot)
            ->setProperty(KeepTextsProperty, true);
    };
    // The empty hint is passed on untranslated. The hints of undo and redo name the step at hand,
    // so a fixed text would soon be out of date.
    editButton("BtnUndo", "edit-undo-symbolic", "mmaUndo", QString(), &TSDIAppForm::UndoMenuClick);
    editButton("BtnRedo", "edit-redo-symbolic", "mmaRedo", QString(), &TSDIAppForm::RedoMenuClick);
    editButton("BtnCut", "edit-cut-symbolic", "mmaCut", NkText("Вырезать Ctrl+X"), &TSDIAppForm::CutMenuClick);
    // The button is made but not shown. Cutting stays available from the menu and by its keys,
    // which call the method directly and do not need this action to be visible.
    Command("BtnCut")->setVisible(false);
    editButton("BtnCopy", "edit-copy-symbolic", "mmaCopy", NkText("Копировать Ctrl+C"), &TSDIAppForm::CopyClick);
    editButton("BtnPaste", "edit-paste-symbolic", "mmaInsert", NkText("Вставить Ctrl+V"), &TSDIAppForm::PasteClick);
    editButton("BtnDelete", "edit-delete-symbolic", "mmaDelete", NkText("Удалить Del"), &TSDIAppForm::DeleteMenuClick);
    editButton("BtnGroup", "nk-group", "mmaGroup", NkText("Группировать выделенные объекты"), &TSDIAppForm::BtnGroupClick);
    editButton("BtnUngroup", "nk-ungroup", "mmaUngroup", NkText("Разгруппировать выделенные объекты"),
               &TSDIAppForm::BtnUngroupClick);
}

// Runs after the scene's windows have been made, as their actions do not exist while BuildToolBar
// runs. The bar needs to be there already.
void TSDIAppForm::AdoptToolBarCommands()
{
    // Commands of the scene's windows, made with the scene, take their places in the bar.
    const struct {
        // The place in the bar and the action have separate names, because they can differ: the
        // place sketcherBtn is taken by the action mmaSketcher.
        const char *place, *action, *icon;
    } adopted[] = {{"transformBtn", "transformBtn", "nk-transform"},
                   {"sketcherBtn", "mmaSketcher", "nk-curve"}};
    // An action that is not found is passed over, so its place simply gets no button. The action
    // keeps its owner, and its own text, state and handler serve the button.
    for (const auto &a : adopted)
        if (auto *action = findChild<QAction *>(QString::fromLatin1(a.action)))
            FMainToolBar->AddButton(QString::fromLatin1(a.place), action, QString::fromLatin1(a.icon));
}
