// The fittings catalogue editor in the real main window: "Каталоги" > "Фурнитура" shows the
// chosen fitting's model, makes a fitting from a 3DS file and saves the catalogue on closing.
#include "BoardMeshes.h"
#include "FittingRows.h"
#include "MainWindowTest.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "engine/ui/ViewHost.h"
#include "files3ds/Writer3DS.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/ui/FittingsDBForm.h"
#include "catalogue/ui/PreviewFrame.h"
#include "scene/FurnitureTree.h"
#include "TestShots.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

namespace test_fittings_editor {

class FittingsEditor : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Catalogue.path());
        Db->Open();
        Fittings::FittingCatalogue().Tables = Db.get();
        Folder = Db->TableFoldersFurniture->NewRow(nullptr);
        Folder->SetName(QStringLiteral("Ручки"));
        Folder->Post();
        Handle = AddFittingRow(*Db, QStringLiteral("Ручка"), 1, 0, BoxBoard(0, 0, 0, 0.12f, 0.02f, 0.03f, 2));
        Handle->SetParentIndex(Folder->Index);
        Handle->Post();
        Bare = Db->TableFurnitures->NewRow(Folder);
        Bare->SetName(QStringLiteral("Без модели"));
        Bare->Post();
        OpenWindow(QSize(1400, 900));
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        Fittings::FittingCatalogue().Tables = nullptr;
        Db.reset();
    }
    Fittings::TFormDBFurniture *OpenEditor()
    {
        QAction *command = form->findChild<QAction *>(QStringLiteral("mmaFurnitures"));
        EXPECT_NE(command, nullptr);
        if (!command) return nullptr;
        command->trigger();
        QApplication::processEvents();
        return form->findChild<Fittings::TFormDBFurniture *>();
    }
    static int TopCount(CFurnitureTree *tree)
    {
        int n = 0;
        for (CFurnitureNode *node = tree->GetFirst(); node; node = node->GetNext()) ++n;
        return n;
    }
    // The preview's view as drawn.
    static QImage Shot(Fittings::TFrameDBRowFurniture *record)
    {
        QApplication::processEvents();
        auto *view = record->D3DPreviewFrame1->findChild<C3DViewWidget *>();
        EXPECT_NE(view, nullptr);
        return view ? view->grabFramebuffer() : QImage();
    }
    // Pixels of the preview that differ from its corner (the background).
    static int ModelPixels(const QImage &picture)
    {
        const QRgb background = picture.pixel(1, 1);
        int n = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                if (picture.pixel(x, y) != background) ++n;
        return n;
    }

    QTemporaryDir Catalogue;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
    Catalogue::TAFolderBase *Folder = nullptr;
    Catalogue::TDBRowFurniture *Handle = nullptr, *Bare = nullptr;
};

TEST_F(FittingsEditor, TheChosenFittingShowsItsModelAndAFolderOrABareRowShowsNothing)
{
    Fittings::TFormDBFurniture *editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->Pages->isTabVisible(1)); // "Шаблоны" stays hidden
    Fittings::TFrameDBRowFurniture *record = editor->FrameDBFurniture1->FrameDBRowFurniture1;
    Catalogue::TFrameABaseTree *tree = editor->FrameDBFurniture1->FrameABaseTree1;
    ASSERT_NE(tree->NodeOf(Handle), nullptr);
    // The object menu stands with its two items, opened by no control; the tree's strip has no
    // picture button.
    ASSERT_NE(record->pmCreateObject, nullptr);
    QStringList items;
    for (QAction *a : record->pmCreateObject->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Из сцены"), QStringLiteral("Из файла...")}));
    EXPECT_FALSE(record->pmCreateObject->isVisible());
    for (QToolButton *b : tree->findChildren<QToolButton *>()) EXPECT_NE(b->text(), QStringLiteral("Загрузить картинку"));
    ASSERT_NE(tree->ChangePreviewPictureBtn, nullptr);
    EXPECT_TRUE(tree->ChangePreviewPictureBtn->isHidden());

    tree->SelectRow(Folder);
    QApplication::processEvents();
    EXPECT_EQ(record->Current(), nullptr);
    const int empty = ModelPixels(Shot(record));
    tree->SelectRow(Handle);
    QApplication::processEvents();
    EXPECT_EQ(record->Current(), Handle);
    ASSERT_NE(record->D3DPreviewFrame1->Tree(), nullptr);
    EXPECT_EQ(TopCount(record->D3DPreviewFrame1->Tree()), 1);
    const QImage shown = Shot(record);
    TestShots::Save(shown, QStringLiteral("fittings_editor_view.png"));
    TestShots::Save(editor->grab().toImage(), QStringLiteral("fittings_editor.png"));
    EXPECT_GT(ModelPixels(shown), empty + 200);

    // A fitting without a model shows an empty preview.
    tree->SelectRow(Bare);
    QApplication::processEvents();
    EXPECT_EQ(record->Current(), Bare);
    EXPECT_EQ(TopCount(record->D3DPreviewFrame1->Tree()), 0);
    EXPECT_EQ(ModelPixels(Shot(record)), empty);
}

TEST_F(FittingsEditor, ANewFittingTakesItsModelFileAndItsNameClosingSavesAndRefreshes)
{
    QTemporaryDir models;
    const QString file = models.path() + QStringLiteral("/oak.3ds");
    Save3DS(BoxBoard(0, 0, 0, 0.05f, 0.05f, 0.05f, 2), file);
    Fittings::TFormDBFurniture *editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Fittings::TFrameDBRowFurniture *record = editor->FrameDBFurniture1->FrameDBRowFurniture1;
    Catalogue::TFrameABaseTree *tree = editor->FrameDBFurniture1->FrameABaseTree1;
    int asked = 0;
    record->ChooseModelFile = [&] {
        ++asked;
        return asked == 3 ? QString() : file; // the third time the user cancels
    };
    std::vector<Catalogue::TDBRowFurniture *> made;
    for (int i = 0; i < 3; ++i) {
        tree->SelectRow(Folder);
        const unsigned before = Db->TableFurnitures->Count();
        tree->NewObjectClick();
        QApplication::processEvents();
        if (Db->TableFurnitures->Count() > before)
            made.push_back(Db->TableFurnitures->At(static_cast<int>(Db->TableFurnitures->Count()) - 1));
        if (i == 1) {
            // The new row is shown with the stored model.
            EXPECT_EQ(record->Current(), made.back());
            EXPECT_EQ(TopCount(record->D3DPreviewFrame1->Tree()), 1);
            TestShots::Save(editor->grab().toImage(), QStringLiteral("fittings_editor_new.png"));
        }
    }
    ASSERT_EQ(made.size(), 2u); // cancelling makes no row
    EXPECT_EQ(made[0]->GetName(), QStringLiteral("oak"));
    EXPECT_EQ(made[1]->GetName(), QStringLiteral("oak_1"));
    EXPECT_EQ(made[0]->ParentIndex, Folder->Index);
    CFurnitureTree scratch(nullptr);
    EXPECT_GE(Fittings::InsertModel(*made[0], &scratch), 0);

    // Closing saves the catalogue, every table of it: another connection finds the new rows.
    auto *vendor = Db->TableVendors->NewRow(nullptr);
    vendor->SetName(QStringLiteral("Фабрика"));  // not written yet
    ASSERT_TRUE(Db->TableVendors->IsModified());
    editor->close();
    QApplication::processEvents();
    EXPECT_FALSE(Db->TableFurnitures->IsModified());
    EXPECT_FALSE(Db->TableVendors->IsModified());
    Catalogue::TCatalogueDatabases reopened(Catalogue.path());
    reopened.Open();
    EXPECT_NE(reopened.TableFurnitures->FindByName(QStringLiteral("oak_1")), nullptr);
    EXPECT_NE(reopened.TableVendors->FindByName(QStringLiteral("Фабрика")), nullptr);
}

}

namespace test_fittings_editor {

// The tree's rename and delete of the shown fitting reach the record frame: a rename shows the
// model again, a delete empties the preview before the row goes; another row changes nothing.
TEST_F(FittingsEditor, RenamingOrDeletingTheShownFittingRefreshesThePreviewAnotherRowLeavesIt)
{
    Fittings::TFormDBFurniture *editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Fittings::TFrameDBRowFurniture *record = editor->FrameDBFurniture1->FrameDBRowFurniture1;
    Catalogue::TFrameABaseTree *tree = editor->FrameDBFurniture1->FrameABaseTree1;
    tree->SelectRow(Handle);
    QApplication::processEvents();
    ASSERT_EQ(record->Current(), Handle);
    ASSERT_EQ(TopCount(record->D3DPreviewFrame1->Tree()), 1);
    const int shows = record->ShowCount();

    ASSERT_TRUE(tree->FOnAfterRename);
    tree->FOnAfterRename(Bare);
    EXPECT_EQ(record->ShowCount(), shows);
    tree->FOnAfterRename(Handle);
    EXPECT_EQ(record->ShowCount(), shows + 1);
    EXPECT_EQ(record->Current(), Handle);
    EXPECT_EQ(TopCount(record->D3DPreviewFrame1->Tree()), 1);

    ASSERT_TRUE(tree->FOnBeforeDelete);
    tree->FOnBeforeDelete(Bare);
    EXPECT_EQ(record->Current(), Handle);
    EXPECT_EQ(TopCount(record->D3DPreviewFrame1->Tree()), 1);
    tree->FOnBeforeDelete(Handle);
    EXPECT_EQ(record->Current(), nullptr);
    EXPECT_EQ(TopCount(record->D3DPreviewFrame1->Tree()), 0);
}

}
