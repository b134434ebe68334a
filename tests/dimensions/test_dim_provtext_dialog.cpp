// The prepared texts dialog: a text chosen (also the text "0"), a cancel, folders and texts
// added through its buttons and kept in the library file.
#include "DimFixture.h"
#include "dimensions/ui/ProvTextDialog.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_provtext_dialog {

TEST(DimProvTextDialog, ATextIsChosenEvenZeroACancelIsNotAndNewFoldersAreKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("bazetext.dat");
    {
        TProvText dialog(file);
        EXPECT_TRUE(dialog.LoadMessage.isEmpty());
        dialog.findChild<QToolButton *>(QStringLiteral("btnAddFolder"))->click();
        ASSERT_EQ(dialog.TreeView1->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.TreeView1->topLevelItem(0)->text(0), QStringLiteral("Новая папка"));
        dialog.findChild<QToolButton *>(QStringLiteral("btnAddText"))->click();
        EXPECT_EQ(dialog.NameTextList->item(1, 0)->text(), QStringLiteral("Новый текст"));
        // Typed over in the grid: the text "0" and its explanation.
        dialog.NameTextList->item(1, 0)->setText(QStringLiteral("0"));
        dialog.NameTextList->item(1, 1)->setText(QStringLiteral("zero"));
        dialog.findChild<QToolButton *>(QStringLiteral("btnAddText"))->click();
        ASSERT_EQ(dialog.NameTextList->rowCount(), 3);
        // Chosen with Ok: "0" is a text like any other.
        dialog.RunModal = [&] {
            EXPECT_FALSE(dialog.AddMenu->isEnabled());
            if (qEnvironmentVariableIsSet("NK3D_SHOTS")) dialog.grab().save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/provtext.png"));
            dialog.NameTextList->setCurrentCell(1, 0);
            dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            return dialog.result();
        };
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.ChosenText, QStringLiteral("0"));
        EXPECT_TRUE(dialog.AddMenu->isEnabled());
        // "Отмена": false though a text was selected.
        dialog.RunModal = [&] {
            dialog.NameTextList->setCurrentCell(2, 0);
            dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            return dialog.result();
        };
        EXPECT_FALSE(dialog.Execute());
    }
    // Saved as the dialog went; read again.
    TProvTextLibrary library;
    ASSERT_TRUE(library.Load(file));
    ASSERT_EQ(library.Root.Folders.size(), 1u);
    ASSERT_EQ(library.Root.Folders[0].Texts.size(), 2u);
    EXPECT_EQ(library.Root.Folders[0].Texts[0].Text, QStringLiteral("0"));
    EXPECT_EQ(library.Root.Folders[0].Texts[0].Explanation, QStringLiteral("zero"));
    // A damaged file is named and kept when nothing changes.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x40\0\0\0abc", 7);
    }
    {
        TProvText dialog(file);
        EXPECT_FALSE(dialog.LoadMessage.isEmpty());
        EXPECT_EQ(dialog.TreeView1->topLevelItemCount(), 0);
        EXPECT_FALSE(dialog.NameTextList->isEnabled() && dialog.NameTextList->rowCount() > 2);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x40\0\0\0abc", 7));
}


// A new folder's name is put up for typing at once, a double click on a folder does the same,
// and the typed name renames the folder.
TEST(DimProvTextDialog, ANewFolderAndADoubleClickedOneTakeTheTypedName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("bazetext.dat");
    const auto editing = [](const TProvText &d) {
        const QLineEdit *editor = d.TreeView1->findChild<QLineEdit *>();
        return editor && editor->isVisible();
    };
    {
        TProvText dialog(file);
        dialog.show();
        dialog.findChild<QToolButton *>(QStringLiteral("btnAddFolder"))->click();
        EXPECT_TRUE(editing(dialog));
        QTreeWidgetItem *item = dialog.TreeView1->topLevelItem(0);
        ASSERT_TRUE(item);
        item->setText(0, QStringLiteral("Фасады"));
        EXPECT_EQ(dialog.Library().Root.Folders.front().Name, QStringLiteral("Фасады"));
    }
    TProvText dialog(file);
    dialog.show();
    QTreeWidgetItem *item = dialog.TreeView1->topLevelItem(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(0), QStringLiteral("Фасады"));
    EXPECT_FALSE(editing(dialog));
    dialog.TreeView1DblClick(item);
    EXPECT_TRUE(editing(dialog));
}

// The tree's menu and the grid's menu: their items in order, each doing its command; a folder
// renamed becomes the current one, so the next new text goes into it.
TEST(DimProvTextDialog, TheTreeAndGridMenusRenameAddAndDelete)
{
    QTemporaryDir dir;
    TProvText dialog(dir.filePath("bazetext.dat"));
    dialog.show();
    const auto texts = [](const QWidget *w) {
        QStringList list;
        for (const QAction *a : w->actions()) list << a->text();
        return list;
    };
    EXPECT_EQ(texts(dialog.TreeView1), (QStringList{"Новая папка", "Переименовать папку", "Удалить папку"}));
    EXPECT_EQ(texts(dialog.NameTextList), (QStringList{"Новый  текст", "Удалить текст"}));
    const auto run = [&dialog](const QWidget *owner, int i) { owner->actions().at(i)->trigger(); };
    // (Each new folder's label is typed into and left with Enter.)
    const auto typing = [&dialog]() -> QLineEdit * {
        for (QLineEdit *e : dialog.TreeView1->findChildren<QLineEdit *>())
            if (e->isVisible()) return e;
        return nullptr;
    };
    for (int i = 0; i < 2; ++i) {
        run(dialog.TreeView1, 0);
        ASSERT_TRUE(typing());
        QTest::keyClick(typing(), Qt::Key_Return);
    }
    const auto &folders = dialog.Library().Root.Folders;
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[1].Name, QStringLiteral("Новая папка 1"));
    // The first folder put up for typing from the menu and renamed; the new text goes there.
    QTreeWidgetItem *first = dialog.TreeView1->topLevelItem(0);
    dialog.TreeView1->setCurrentItem(first);
    run(dialog.TreeView1, 1);
    EXPECT_TRUE(typing());
    first->setText(0, QStringLiteral("Полки"));
    EXPECT_EQ(folders[0].Name, QStringLiteral("Полки"));
    run(dialog.NameTextList, 0);
    ASSERT_EQ(folders[0].Texts.size(), 1u);
    EXPECT_EQ(folders[0].Texts[0].Text, QStringLiteral("Новый текст"));
    EXPECT_TRUE(folders[1].Texts.empty());
    dialog.NameTextList->setCurrentCell(1, 0);
    run(dialog.NameTextList, 1);
    EXPECT_TRUE(folders[0].Texts.empty());
    run(dialog.TreeView1, 2);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].Name, QStringLiteral("Новая папка 1"));
}

}
