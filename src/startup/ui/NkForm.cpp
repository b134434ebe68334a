/*
 * Walks a window's widgets and actions and replaces their Russian texts with the translations
 * TranslateText finds. TranslateWidgetTexts does the walk, with TranslateControl recursing through
 * the child widgets; TranslateForm adds a table of finished forms so that the walk is not
 * repeated. TNkForm calls the walk directly and leaves no entry in that table, so a later
 * TranslateForm goes over such a dialog once more. That second pass leaves alone the plain texts
 * that no longer hold a Cyrillic letter.
 */
#include "startup/ui/NkForm.h"

#include "startup/Hints.h"
#include "startup/Translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// True means translated, false means due again after RetranslateForm. The key is a bare address,
// so an entry must go when its form is destroyed, or a new window at the same address would pass
// for translated.
QHash<const QWidget *, bool> &TranslatedForms()
{
    static QHash<const QWidget *, bool> table;
    return table;
}

// A text with a Cyrillic letter is looked up; `always` looks up every text (items, header cells).
template <typename Get, typename Set>
void Look(Get get, Set set, bool always = false)
{
    const QString text = get();
    if (text.isEmpty() || (!always && !HasCyrillic(text))) return;
    const QString translated = TranslateText(text);
    // An unchanged text is not set again, which spares the widget a needless update.
    if (translated != text) set(translated);
}

// Goes depth first through the item's columns and then its children. Unlike header cells, items
// without a Cyrillic letter are not looked up.
void TranslateTree(QTreeWidgetItem *item)
{
    for (int c = 0; c < item->columnCount(); ++c) {
        Look([&] { return item->text(c); }, [&](const QString &t) { item->setText(c, t); });
        Look([&] { return item->toolTip(c); }, [&](const QString &t) { item->setToolTip(c, t); });
    }
    for (int i = 0; i < item->childCount(); ++i) TranslateTree(item->child(i));
}

// A table has no item for a header cell that was never given one, hence the null check.
void TranslateHeaderItem(QTableWidgetItem *item)
{
    if (item) Look([&] { return item->text(); }, [&](const QString &t) { item->setText(t); }, true);
}

void TranslateControl(QWidget *w)
{
    if (!w->property(KeepTextsProperty).toBool()) {
        Look([&] { return w->toolTip(); }, [&](const QString &t) { w->setToolTip(t); });
        // A tool bar's title shows in the window's menu of tool bars, a page's in its dock.
        Look([&] { return w->windowTitle(); }, [&](const QString &t) { w->setWindowTitle(t); });
        if (auto *label = qobject_cast<QLabel *>(w)) {
            Look([&] { return label->text(); }, [&](const QString &t) { label->setText(t); });
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            Look([&] { return button->text(); }, [&](const QString &t) { button->setText(t); });
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // The choice and a typed text stay as they were: a second pass over a form whose
            // combo shows a typed value (a wall's thickness) must not put an item in its place.
            const int selected = combo->currentIndex();
            const QString typed = combo->currentText();
            // Renaming the current item also overwrites the edit field of an editable combo. With
            // "16" typed while item 0 is current, renaming item 0 would show its new text, so "16"
            // is put back below. If the field held the item's own Russian text, that text comes
            // back too and is then translated by the last lookup.
            for (int i = 0; i < combo->count(); ++i)
                Look([&] { return combo->itemText(i); }, [&](const QString &t) { combo->setItemText(i, t); }, true);
            if (combo->currentIndex() != selected) combo->setCurrentIndex(selected);
            if (combo->isEditable()) {
                if (combo->currentText() != typed) combo->setEditText(typed);
                Look([&] { return combo->currentText(); }, [&](const QString &t) { combo->setEditText(t); });
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            Look([&] { return group->title(); }, [&](const QString &t) { group->setTitle(t); });
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                Look([&] { return tabs->tabText(i); }, [&](const QString &t) { tabs->setTabText(i, t); });
                Look([&] { return tabs->tabToolTip(i); }, [&](const QString &t) { tabs->setTabToolTip(i, t); });
            }
        } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            if (QTreeWidgetItem *header = tree->headerItem())
                for (int c = 0; c < header->columnCount(); ++c)
                    Look([&] { return header->text(c); }, [&](const QString &t) { header->setText(c, t); }, true);
            // A tree without the property gives 0 here and has its items translated. The column
            // headers above are translated even with the keep tag.
            if (tree->property(TagProperty).toInt() != KeepTreeTextsTag)
                for (int i = 0; i < tree->topLevelItemCount(); ++i) TranslateTree(tree->topLevelItem(i));
        } else if (auto *table = qobject_cast<QTableWidget *>(w)) {
            for (int c = 0; c < table->columnCount(); ++c) TranslateHeaderItem(table->horizontalHeaderItem(c));
            for (int r = 0; r < table->rowCount(); ++r) TranslateHeaderItem(table->verticalHeaderItem(r));
        }
    }
    // The inner widgets of combo boxes and spin boxes hold no texts of ours.
    if (qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)) return;
    // This stands outside the property check, so children of a widget that keeps its texts are
    // still visited. Child windows are skipped, as they are forms with a pass of their own.
    for (QObject *child : w->children())
        if (auto *cw = qobject_cast<QWidget *>(child); cw && !cw->isWindow()) TranslateControl(cw);
}

}

void TranslateWidgetTexts(QWidget *form)
{
    if (!form) return;
    Look([&] { return form->windowTitle(); }, [&](const QString &t) { form->setWindowTitle(t); });
    for (QObject *child : form->children())
        if (auto *cw = qobject_cast<QWidget *>(child); cw && !cw->isWindow()) TranslateControl(cw);
    // Menus and actions: every action the form holds, menus' titles included (their menu action).
    for (QAction *action : form->findChildren<QAction *>()) {
        // findChildren searches the whole object tree, so actions inside child windows are reached
        // here although their widgets were skipped above.
        if (action->property(KeepTextsProperty).toBool()) continue;
        Look([&] { return action->text(); }, [&](const QString &t) { action->setText(t); });
        // An action without a tooltip of its own returns one made from its text. Translating the
        // text first lets such a tooltip follow it.
        Look([&] { return action->toolTip(); }, [&](const QString &t) { action->setToolTip(t); });
        Look([&] { return action->statusTip(); }, [&](const QString &t) { action->setStatusTip(t); });
    }
}

void TranslateForm(QWidget *form)
{
    if (!form) return;
    auto &table = TranslatedForms();
    const auto it = table.find(form);
    if (it != table.end() && *it) return;
    TranslateWidgetTexts(form);
    // RetranslateForm sets the entry to false instead of removing it, so the form is still found
    // here and the destroyed signal is not connected a second time.
    if (it == table.end())   // a form leaves the table when it is destroyed
        QObject::connect(form, &QObject::destroyed, [form] { TranslatedForms().remove(form); });
    table.insert(form, true);
}

void RetranslateForm(QWidget *form)
{
    if (!form) return;
    auto &table = TranslatedForms();
    if (table.contains(form)) table[form] = false;
    TranslateForm(form);
}

// A form without an entry counts as not translated, even a TNkForm whose texts FinishCreate has
// already replaced.
bool IsFormTranslated(const QWidget *form) { return TranslatedForms().value(form, false); }

// The list includes hidden windows, so they are translated before they are shown.
void TranslateAllForms()
{
    for (QWidget *w : QApplication::topLevelWidgets()) TranslateForm(w);
}

void InstallActiveFormTranslation()
{
    static bool installed = false;
    // Without an application object the flag stays false, so a later call can still install the
    // connection.
    if (installed || !qApp) return;
    installed = true;
    // Focus changes often, but the table makes the repeated calls cheap. The active window is null
    // when the focus leaves the program.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *) {
        if (QWidget *active = QApplication::activeWindow()) TranslateForm(active);
    });
}

void PrepareHintControls(QWidget *)
{
    if (!HintsLibraryLoaded()) return;
}

TNkForm::TNkForm(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void TNkForm::FinishCreate()
{
    if (FCreated) return;
    // Set before the pass, so that a call arriving during it returns at once.
    FCreated = true;
    TranslateWidgetTexts(this);
    PrepareHintControls(this);
}

bool TNkForm::event(QEvent *event)
{
    // Qt sends Polish before a widget is first shown, when the subclass constructor has long
    // finished and its widgets exist. After an explicit FinishCreate this call does nothing.
    if (event->type() == QEvent::Polish) FinishCreate();
    return QDialog::event(event);
}
