// "Каталог материалов" opened over a catalogue made in code: folders from the rows' paths, the
// materials of a folder, and the menus' edits written into the table.
#include "CatalogueFrameApp.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/DataSet.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/MaterialTreeForm.h"
#include "framework/Paths.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Catalogue;

namespace material_tree_form_test {

// Drives TMaterialTreeForm through its handlers and compares the places that must agree: the
// folder tree, the material list and the rows of TableMaterials. SetUp fills a database in a
// temporary folder before the form gets its table. Tests then pick a folder with Open and, where
// needed, a material with Select, call a handler and read the result back. A folder is addressed
// by its full path with the names joined by a newline, so "Дерево\nДуб" is Дуб inside Дерево.
// Questions to the user are replaced through the form's assignable hooks.
class MaterialTreeFormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CatalogueFrameApp();
        Paths::SetProgramFolder(FDir.path());
        // The picture dialog is expected to start here. The folder must exist on disk, because
        // canonicalPath gives an empty string for a missing one and the comparison of the two
        // paths would then prove nothing.
        QDir(FDir.path()).mkpath(QStringLiteral("Textures"));
        FSet = std::make_unique<TCatalogueDatabases>(FDir.filePath(QStringLiteral("catalogue")));
        FSet->Open();
        // Tests rely on this layout: Дуб holds two materials, Камень one, and Дерево none of its
        // own, just the sub-folder.
        Folder(QStringLiteral("Дерево"));
        Folder(QStringLiteral("Дерево\nДуб"));
        Folder(QStringLiteral("Камень"));
        Material(QStringLiteral("Дуб светлый"), QStringLiteral("Дерево\nДуб"));
        Material(QStringLiteral("Дуб тёмный"), QStringLiteral("Дерево\nДуб"));
        Material(QStringLiteral("Гранит"), QStringLiteral("Камень"));
        FForm = std::make_unique<TMaterialTreeForm>();
        // The table is handed over after the rows are posted, so the first tree a test sees is
        // built from the whole set.
        FForm->SetTable(FSet->TableMaterials);
        FForm->show();
    }
    void TearDown() override
    {
        // The form works on a table that belongs to FSet, so it goes first; FSet lives until the
        // fixture is destroyed.
        FForm.reset();
        Paths::SetProgramFolder(QString());
    }
    void Folder(const QString &path)
    {
        TDBRowMaterial *row = FSet->TableMaterials->NewRow(nullptr);
        // A folder is an ordinary row of the same table, told apart by this name; its place in the
        // tree is the path alone. The name is written straight into the field, and the row is
        // marked modified by hand before Post.
        row->Name = QStringLiteral("\n\t");
        row->SetTreeList(path);
        row->IsModified = true;
        row->Post();
    }
    TDBRowMaterial *Material(const QString &name, const QString &path)
    {
        TDBRowMaterial *row = FSet->TableMaterials->NewRow(nullptr);
        row->SetName(name);
        row->SetTreeList(path);
        row->Post();
        return row;
    }
    // Walks the whole tree and returns the first item with that path, or null, which the tests
    // also use to show that a folder is gone.
    QTreeWidgetItem *Node(const QString &path)
    {
        for (QTreeWidgetItemIterator it(FForm->MaterialTree); *it; ++it)
            if (TMaterialTreeForm::NodePath(*it) == path) return *it;
        return nullptr;
    }
    void Open(const QString &path)
    {
        // A failed ASSERT leaves just this helper; the calling test runs on.
        ASSERT_TRUE(Node(path)) << path.toStdString();
        FForm->MaterialTree->setCurrentItem(Node(path));
    }
    // The names come in the list's own order, so comparing with a QStringList checks the sorting
    // too.
    QStringList Shown() const
    {
        QStringList names;
        for (int i = 0; i < FForm->MaterialView->count(); ++i) names << FForm->MaterialView->item(i)->text();
        return names;
    }
    // Leaves exactly one material both selected and current, so it doesn't matter which of the two
    // a handler reads. The name must occur once in the open folder.
    void Select(const QString &name)
    {
        FForm->MaterialView->clearSelection();
        const auto found = FForm->MaterialView->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        found[0]->setSelected(true);
        FForm->MaterialView->setCurrentItem(found[0]);
    }
    // Members are destroyed in reverse order, so the form and the databases are gone before the
    // temporary folder is removed.
    QTemporaryDir FDir;
    std::unique_ptr<TCatalogueDatabases> FSet;
    std::unique_ptr<TMaterialTreeForm> FForm;
};

TEST_F(MaterialTreeFormFixture, FoldersComeFromThePathsAndAFolderShowsItsMaterials)
{
    // Дерево and Камень are both first-level paths, yet there is one top-level item: they hang
    // under a common root.
    EXPECT_EQ(FForm->MaterialTree->topLevelItemCount(), 1);
    ASSERT_TRUE(Node(QStringLiteral("Дерево\nДуб")));
    EXPECT_EQ(Node(QStringLiteral("Дерево\nДуб"))->text(0), QStringLiteral("Дуб"));
    EXPECT_EQ(Node(QStringLiteral("Дерево\nДуб"))->parent(), Node(QStringLiteral("Дерево")));
    Open(QStringLiteral("Дерево\nДуб"));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Дуб светлый"), QStringLiteral("Дуб тёмный")}));
    EXPECT_EQ(FForm->PreviewImageList.size(), 2u);
    Open(QStringLiteral("Дерево"));
    // The materials of Дуб don't count for its parent: a folder shows those with exactly its own
    // path.
    EXPECT_TRUE(Shown().isEmpty());
    // The sizes of the pictures, and the list's sorting with its tick.
    Open(QStringLiteral("Дерево\nДуб"));
    // In this order the size goes up between the first two clicks and down before the last.
    const std::pair<void (TMaterialTreeForm::*)(), int> sizes[] = {
        {&TMaterialTreeForm::N32x321Click, 32}, {&TMaterialTreeForm::N128x1281Click, 128}, {&TMaterialTreeForm::N64x641Click, 64}};
    for (auto [click, side] : sizes) {
        (FForm.get()->*click)();
        EXPECT_EQ(FForm->FPreviewSize, side);
        EXPECT_EQ(FForm->MaterialView->iconSize(), QSize(side, side));
        // A click remakes the pictures; adding to the old ones would give four here.
        ASSERT_EQ(FForm->PreviewImageList.size(), 2u);
        EXPECT_EQ(FForm->PreviewImageList[0].size(), QSize(side, side));
    }
    // The action is found by its object name, so renaming it in the form breaks this lookup.
    auto *sort = FForm->MaterialViewMenu->findChild<QAction *>(QStringLiteral("SortMaterial"));
    ASSERT_TRUE(sort);
    EXPECT_TRUE(sort->isChecked());
    FForm->SortMaterialClick();
    EXPECT_FALSE(sort->isChecked());
    EXPECT_FALSE(FForm->MaterialView->isSortingEnabled());
    EXPECT_TRUE(FForm->MaterialTable.contains(QStringLiteral("tree_list")));
}

TEST_F(MaterialTreeFormFixture, MaterialsAreAddedRenamedMovedCopiedAndDeleted)
{
    Open(QStringLiteral("Камень"));
    FForm->AddMaterialClick();
    TDBRowMaterial *added = FSet->TableMaterials->FindByName(QStringLiteral("Новый материал"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->TreeList, QStringLiteral("Камень"));
    // Folder raises this flag before Post; here it is down, so the click leaves no change pending
    // on the new row.
    EXPECT_FALSE(added->IsModified);
    ASSERT_TRUE(FForm->MaterialView->currentItem());
    // Changing the item's text is how an edit in the list ends. The same row takes the new name,
    // so the pointer stays good.
    FForm->MaterialView->currentItem()->setText(QStringLiteral("Мрамор"));
    EXPECT_EQ(added->GetName(), QStringLiteral("Мрамор"));
    EXPECT_FALSE(added->IsModified);

    // Cut here, insert in another folder: moved; copied: a second row with the values.
    Select(QStringLiteral("Гранит"));
    FForm->CutMaterialClick();
    Open(QStringLiteral("Дерево"));
    // The material goes to the folder open at the moment of inserting, not the one it was cut in.
    FForm->InsertMaterialClick();
    EXPECT_EQ(FSet->TableMaterials->FindByName(QStringLiteral("Гранит"))->TreeList, QStringLiteral("Дерево"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Гранит")});
    // Counted after the move, so the one extra row can come from the copy alone.
    const unsigned before = FSet->TableMaterials->Count();
    Select(QStringLiteral("Гранит"));
    FForm->CopyMaterialClick();
    Open(QStringLiteral("Камень"));
    FForm->InsertMaterialClick();
    EXPECT_EQ(FSet->TableMaterials->Count(), before + 1);
    // Мрамор, added earlier, and the copy; the first Гранит is in Дерево by now.
    EXPECT_EQ(Shown().size(), 2);

    // Dragged onto a folder: moved there.
    Open(QStringLiteral("Камень"));
    Select(QStringLiteral("Мрамор"));
    int drags = 0;
    // The hook counts the call in place of a real drag, which would wait for the mouse; the test
    // then plays the drag-over and the drop itself.
    FForm->RunDrag = [&] { ++drags; };
    FForm->MaterialViewStartDrag();
    EXPECT_EQ(drags, 1);
    EXPECT_FALSE(FForm->MaterialTreeDragOver(Node(QStringLiteral("Камень")))); // where it is already
    EXPECT_TRUE(FForm->MaterialTreeDragOver(Node(QStringLiteral("Дерево\nДуб"))));
    FForm->MaterialTreeDragDrop(Node(QStringLiteral("Дерево\nДуб")));
    EXPECT_EQ(added->TreeList, QStringLiteral("Дерево\nДуб"));

    // Deleted from the table and the database.
    Open(QStringLiteral("Дерево\nДуб"));
    Select(QStringLiteral("Мрамор"));
    // The row behind `added` is deleted here, so the pointer is not used below.
    FForm->DeleteMaterialClick();
    EXPECT_EQ(FSet->TableMaterials->FindByName(QStringLiteral("Мрамор")), nullptr);
    EXPECT_FALSE(Shown().contains(QStringLiteral("Мрамор")));
    // The file, read through a connection of its own.
    TDbConnection file(FDir.filePath(QStringLiteral("catalogue/Materials.sqlite")));
    QSqlQuery rows = file.Exec(QStringLiteral("SELECT \"Name\", \"tree_list\" FROM \"Materials\""));
    // Keyed by name, a later row replacing an earlier one; the folder rows share a name and leave
    // a single entry.
    QMap<QString, QString> stored;
    while (rows.next()) stored.insert(rows.value(0).toString(), rows.value(1).toString());
    EXPECT_FALSE(stored.contains(QStringLiteral("Мрамор")));
    EXPECT_EQ(stored.value(QStringLiteral("Гранит")), QStringLiteral("Дерево"));
}

TEST_F(MaterialTreeFormFixture, FoldersAreAddedRenamedWithTheirPathsAndOnlyEmptyOnesDeleted)
{
    Open(QStringLiteral("Камень"));
    // Both clicks below get the same answer, so the second asks for a folder that exists.
    FForm->AskFolderName = [] { return QStringLiteral("Мрамор"); };
    FForm->AddSubMenuClick();
    ASSERT_TRUE(Node(QStringLiteral("Камень\nМрамор")));
    FForm->AddSubMenuClick(); // there already: no second row
    int folders = 0;
    // Counted in the rows because Node stops at the first match and would hide a duplicate.
    for (const TDBRowMaterial *row : FSet->TableMaterials->Rows)
        if (row->GetName() == QStringLiteral("\n\t") && row->TreeList == QStringLiteral("Камень\nМрамор")) ++folders;
    EXPECT_EQ(folders, 1);

    // A folder renamed takes the paths of the folders and materials below it along.
    QTreeWidgetItem *wood = Node(QStringLiteral("Дерево"));
    wood->setText(0, QStringLiteral("Древесина"));
    // Just the renamed part of the path changes: "Дерево\nДуб" becomes "Древесина\nДуб".
    EXPECT_EQ(FSet->TableMaterials->FindByName(QStringLiteral("Дуб светлый"))->TreeList, QStringLiteral("Древесина\nДуб"));
    EXPECT_TRUE(Node(QStringLiteral("Древесина\nДуб")));
    EXPECT_FALSE(Node(QStringLiteral("Дерево")));
    EXPECT_EQ(FSet->TableMaterials->FindByName(QStringLiteral("Гранит"))->TreeList, QStringLiteral("Камень"));

    // A folder with materials or sub-folders stays; an empty one goes.
    for (const char *path : {"Камень", "Древесина"}) {
        // Камень holds a material and a sub-folder; Древесина has no material of its own, so the
        // sub-folder Дуб alone is enough to keep it.
        Open(QString::fromUtf8(path));
        FForm->DeleteSubMenuClick();
        EXPECT_TRUE(Node(QString::fromUtf8(path))) << path;
    }
    Open(QStringLiteral("Камень\nМрамор"));
    FForm->DeleteSubMenuClick();
    EXPECT_FALSE(Node(QStringLiteral("Камень\nМрамор")));
}

// The picture dialog is made when the pictures are first chosen, with the settings it had when
// the window made it at once: the texture folder, several existing files, the two filters.
TEST_F(MaterialTreeFormFixture, ThePictureDialogIsMadeAtItsFirstUseWithItsSettings)
{
    EXPECT_TRUE(FForm->findChildren<QFileDialog *>().isEmpty());
    QPointer<QFileDialog> shown;
    // ChoosePictures waits in the dialog's own event loop. The zero timer fires inside that loop
    // and rejects the dialog, without which the test would hang.
    QTimer::singleShot(0, FForm.get(), [&] {
        shown = FForm->findChild<QFileDialog *>();
        if (shown) shown->reject();
    });
    EXPECT_TRUE(FForm->ChoosePictures().isEmpty());
    // Set only if the timer found the dialog, and still set because the dialog outlives the call.
    ASSERT_TRUE(shown);
    QFileDialog *dialog = FForm->OpenPictureDialog();
    EXPECT_EQ(dialog, shown.data());
    EXPECT_EQ(dialog->parent(), FForm.get());
    EXPECT_EQ(dialog->objectName(), QStringLiteral("OpenPictureDialog"));
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(FDir.filePath(QStringLiteral("Textures"))).canonicalPath());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("All (*.*)"), QStringLiteral("Bitmaps (*.bmp)")}));
    // Asking for the dialog again gave the same one and made no second.
    EXPECT_EQ(FForm->findChildren<QFileDialog *>().size(), 1);
}

TEST_F(MaterialTreeFormFixture, PicturesFillAFolderWithTexturedMaterials)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString file = FDir.filePath(QStringLiteral("Textures/moss.bmp"));
    ASSERT_TRUE(picture.save(file));
    // A picture by its extension but not by its content: it must give no row, while the good file
    // beside it still does.
    const QString broken = FDir.filePath(QStringLiteral("Textures/broken.bmp"));
    QFile damaged(broken);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();
    Open(QStringLiteral("Камень"));
    FForm->ChoosePictures = [&] { return QStringList{file, broken}; };
    FForm->FillFromBmpsClick();
    TDBRowMaterial *moss = FSet->TableMaterials->FindByName(QStringLiteral("moss"));
    ASSERT_TRUE(moss);
    EXPECT_TRUE(moss->IsTexture);
    // The material is named after the file without its extension, and the texture is stored
    // without the folder path.
    EXPECT_EQ(moss->TextureFile, QStringLiteral("moss.bmp"));
    EXPECT_EQ(moss->TreeList, QStringLiteral("Камень"));
    EXPECT_EQ(FSet->TableMaterials->FindByName(QStringLiteral("broken")), nullptr);
    EXPECT_TRUE(Shown().contains(QStringLiteral("moss")));
}

}
