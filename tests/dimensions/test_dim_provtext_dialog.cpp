// The prepared texts dialog: a text chosen (also the text "0"), a cancel, folders and texts
// added through its buttons and kept in the library file.
#include "DimFixture.h"
#include "dimensions/ui/ProvTextDialog.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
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
        dialog.findChild<QToolButton *>(QStringLiteral("N7"))->click();
        ASSERT_EQ(dialog.TreeView1->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.TreeView1->topLevelItem(0)->text(0), QStringLiteral("Новая папка"));
        dialog.findChild<QToolButton *>(QStringLiteral("N8"))->click();
        EXPECT_EQ(dialog.NameTextList->item(1, 0)->text(), QStringLiteral("Новый текст"));
        // Typed over in the grid: the text "0" and its explanation.
        dialog.NameTextList->item(1, 0)->setText(QStringLiteral("0"));
        dialog.NameTextList->item(1, 1)->setText(QStringLiteral("zero"));
        dialog.findChild<QToolButton *>(QStringLiteral("N8"))->click();
        ASSERT_EQ(dialog.NameTextList->rowCount(), 3);
        // Chosen with Ok: "0" is a text like any other.
        dialog.RunModal = [&] {
            EXPECT_FALSE(dialog.AddMenu->isEnabled());
            if (qEnvironmentVariableIsSet("NK3D_SHOTS")) dialog.grab().save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/provtext.png"));
            dialog.NameTextList->setCurrentCell(1, 0);
            dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
            return dialog.result();
        };
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.ChosenText, QStringLiteral("0"));
        EXPECT_TRUE(dialog.AddMenu->isEnabled());
        // "Отмена": false though a text was selected.
        dialog.RunModal = [&] {
            dialog.NameTextList->setCurrentCell(2, 0);
            dialog.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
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
        dialog.findChild<QToolButton *>(QStringLiteral("N7"))->click();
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

}
