// The main window's shortcuts: one key filter over every widget of the window runs the rows of
// the key table; menus and buttons only show the keys.
#include "mainwindow/ui/SDIAppForm.h"

#include "mainwindow/KeyTable.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "mainwindow/ui/ToolPages.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

// Tells whether plain keys belong to typing. QPlainTextEdit is named apart because it does not
// derive from QTextEdit, and a combo box counts only while its text can be edited. A null widget,
// as when nothing has the focus, gives false.
bool IsTextEditWidget(const QWidget *w)
{
    if (!w) return false;
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
        qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(w);
    return combo && combo->isEditable();
}

void TSDIAppForm::InstallKeyFilter() { qApp->installEventFilter(this); }

bool TSDIAppForm::FormKeyDown(QObject *receiver, QKeyEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(receiver);
    // The filter hears the keys of the whole application, so those of dialogs and other windows
    // are turned away here. Repeats are too: holding Ctrl+V pastes once.
    if (!widget || widget->window() != this || event->isAutoRepeat()) return false;
    // The test is made on the widget with the focus, not on the receiver, because an unhandled key
    // travels up to parents that are no text fields themselves.
    const std::vector<TKeyCommand> run =
        KeyTableCommands(event->key(), event->modifiers(), IsTextEditWidget(QApplication::focusWidget()));
    for (TKeyCommand command : run) RunKeyCommand(command);
    // The curve editor's page keeps its Esc and Delete.
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete) && FToolPages &&
        !FToolPages->IsToolTabActive(QStringLiteral("tcSketcher")))
        DropPlacing();
    // Dropping the placed object does not count as using the key. Without a row in the table, Esc
    // and Delete go on to the panel or the focused widget.
    return !run.empty();
}

void TSDIAppForm::TriggerIfShown(const char *name)
{
    // Commands whose feature is not built yet have no action; a disabled one does nothing.
    if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)); a && a->isEnabled()) a->trigger();
}

// Commands run through TriggerIfShown obey the enabled state of their action, and a checkable one
// flips as if clicked. The methods called directly do not look at any action, so disabling a menu
// item does not stop its key.
void TSDIAppForm::RunKeyCommand(TKeyCommand command)
{
    switch (command) {
    case TKeyCommand::RayTracing: TriggerIfShown("BtnRayTracing"); break;
    case TKeyCommand::Copy: CopyClick(); break;
    case TKeyCommand::Paste: PasteClick(); break;
    case TKeyCommand::Cut: CutMenuClick(); break;
    case TKeyCommand::Save: mmaSaveClick(); break;
    case TKeyCommand::New: NewItemClick(); break;
    case TKeyCommand::Open: OpenPrjClick(); break;
    case TKeyCommand::ToggleRotate: TriggerIfShown("BtnRotate"); break;
    case TKeyCommand::ToggleSlide: TriggerIfShown("BtnSlide"); break;
    case TKeyCommand::Undo: UndoMenuClick(); break;
    case TKeyCommand::Redo: RedoMenuClick(); break;
    case TKeyCommand::ZoomWindow: BtnZoomWindowClick(); break;
    case TKeyCommand::ToggleZoom: TriggerIfShown("BtnZoom"); break;
    case TKeyCommand::AlignAll: TriggerIfShown("BtnAlignAll"); break;
    case TKeyCommand::ToggleZoomArea: TriggerIfShown("BtnZoomArea"); break;
    case TKeyCommand::Group: BtnGroupClick(); break;
    case TKeyCommand::Ungroup: BtnUngroupClick(); break;
    }
}
