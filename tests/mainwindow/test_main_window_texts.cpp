// The running window in English and German: every menu, tool bar, page and dialog it holds,
// walked widget by widget after the program's translation pass, shows no Russian text.
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "startup/Translation.h"
#include "startup/ui/NkForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QMenu>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>

namespace {
void AddTree(QTreeWidgetItem *item, QStringList &texts)
{
    for (int c = 0; c < item->columnCount(); ++c) texts << item->text(c) << item->toolTip(c);
    for (int i = 0; i < item->childCount(); ++i) AddTree(item->child(i), texts);
}

// What a user reads on a widget: its title and tips, its caption or items, its actions.
QStringList ShownTexts(QWidget *w)
{
    QStringList texts{w->windowTitle(), w->toolTip(), w->statusTip()};
    if (auto *label = qobject_cast<QLabel *>(w)) texts << label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(w)) texts << button->text();
    else if (auto *group = qobject_cast<QGroupBox *>(w)) texts << group->title();
    else if (auto *edit = qobject_cast<QLineEdit *>(w)) texts << edit->placeholderText();
    else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i) << tabs->tabToolTip(i);
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text() << list->item(i)->toolTip();
    } else if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
        if (tree->headerItem()) AddTree(tree->headerItem(), texts);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) AddTree(tree->topLevelItem(i), texts);
    } else if (auto *table = qobject_cast<QTableWidget *>(w)) {
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->horizontalHeaderItem(c)) texts << table->horizontalHeaderItem(c)->text();
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->verticalHeaderItem(r)) texts << table->verticalHeaderItem(r)->text();
    } else if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
        texts << dialog->nameFilters();
    }
    for (QAction *a : w->actions()) texts << a->text() << a->toolTip() << a->statusTip();
    return texts;
}

// "class name: text" of every Russian text shown by the widgets alive now.
std::set<std::string> RussianTexts()
{
    std::set<std::string> found;
    for (QWidget *w : QApplication::allWidgets())
        for (const QString &text : ShownTexts(w))
            if (HasCyrillic(text))
                found.insert(std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + ": " +
                             text.toStdString());
    return found;
}

// Runs `command`, which opens a modal dialog; the dialog's texts are taken while it is up,
// then it is cancelled.
std::set<std::string> RussianTextsOfModal(const std::function<void()> &command)
{
    std::set<std::string> found;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            found = RussianTexts();
            if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
            else modal->close();
        }
    });
    poll.start(20);
    command();
    return found;
}
}

TEST(MainWindowTexts, EveryMenuToolBarPageAndDialogOfTheRunningWindowIsTranslated)
{
    CreateTranslationCoder();
    for (const int language : {UiEnglish, UiGerman}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(ActivateUiLanguage(language));
        auto form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        // As the program starts: the translation pass over the forms, then the first showing.
        TranslateAllForms();
        form->resize(1100, 760);
        form->show();
        QApplication::processEvents();
        std::set<std::string> found = RussianTexts();
        // Every tool page in turn.
        auto *pages = form->findChild<TToolPages *>(QStringLiteral("ToolPages"));
        ASSERT_TRUE(pages);
        for (const QString &page : pages->PageNames()) {
            pages->ShowToolTab(page);
            QApplication::processEvents();
            found.merge(RussianTexts());
        }
        pages->ShowToolTab(QString());
        // The picture of a view: its save dialog.
        QAction *saveView = form->findChild<QAction *>(QStringLiteral("mmaSaveView"));
        ASSERT_TRUE(saveView);
        found.merge(RussianTextsOfModal([&] { saveView->trigger(); }));
        std::string all;
        for (const std::string &text : found) all += "\n  " + text;
        EXPECT_TRUE(found.empty()) << found.size() << " Russian texts:" << all;
        form.reset();
    }
    // In Russian the picture's file types are Russian too.
    ActivateUiLanguage(UiRussian);
    {
        TSDIAppForm form;
        form.show();
        QStringList filters;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                filters = dialog->nameFilters();
                dialog->reject();
            }
        });
        poll.start(20);
        form.findChild<QAction *>(QStringLiteral("mmaSaveView"))->trigger();
        ASSERT_FALSE(filters.isEmpty());
        EXPECT_TRUE(filters.first().startsWith(QString::fromUtf8("Файл JPG"))) << filters.first().toStdString();
    }
    DestroyTranslationCoder();
}

// Commands and controls are found by name (by the tests, the tool bar's layout, the settings),
// so none of them keeps a form designer's numbered name that says nothing of what it does.
TEST(MainWindowTexts, EveryCommandAndControlOfTheRunningWindowHasANameThatSaysWhatItDoes)
{
    TSDIAppForm form;
    form.SafePromptHook = [] { return TSDIAppForm::SafeNo; };
    form.resize(1100, 760);
    form.show();
    QApplication::processEvents();
    const QRegularExpression numbered(
        QStringLiteral("^(N|SpeedButton|BitBtn|Button|CheckBox|ComboBox|Edit|FloatEdit|CSpinEdit)\\d+$"));
    std::set<std::string> found;
    const auto collect = [&] {
        for (QObject *o : form.findChildren<QObject *>()) {
            auto *action = qobject_cast<QAction *>(o);
            const bool command = action && !action->isSeparator();
            const bool control = qobject_cast<QAbstractButton *>(o) || qobject_cast<QLineEdit *>(o) ||
                                 qobject_cast<QComboBox *>(o) || qobject_cast<QAbstractSpinBox *>(o);
            if ((command || control) && numbered.match(o->objectName()).hasMatch())
                found.insert(std::string(o->metaObject()->className()) + " " + o->objectName().toStdString());
        }
    };
    collect();
    auto *pages = form.findChild<TToolPages *>(QStringLiteral("ToolPages"));
    ASSERT_TRUE(pages);
    for (const QString &page : pages->PageNames()) {
        pages->ShowToolTab(page);
        QApplication::processEvents();
        collect();
    }
    std::string all;
    for (const std::string &name : found) all += "\n  " + name;
    EXPECT_TRUE(found.empty()) << all;
}
