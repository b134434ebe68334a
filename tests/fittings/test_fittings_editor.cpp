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
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "catalogue/ui/PreviewFrame.h"
#include "scene/FurnitureTree.h"
#include "TestShots.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QToolButton>
#include <utility>

namespace test_fittings_editor {

class FittingsEditor : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Catalogue.path());
        Db->Open();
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
        FittingTablesLink = Fittings::ProvideFittingTables(*form->FurnitureTree(), *Db);
    }
    void TearDown() override
    {
        FittingTablesLink = {};
        TMainWindowTest::TearDown();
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

    // A 3DS model file "oak.3ds" of a 5 cm cube in the fixture's folder.
    QString OakModel()
    {
        const QString file = Models.filePath(QStringLiteral("oak.3ds"));
        Save3DS(BoxBoard(0, 0, 0, 0.05f, 0.05f, 0.05f, 2), file);
        return file;
    }

    QTemporaryDir Catalogue, Models;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
    // The window's scene finds its fittings in Db.
    Events::TLink FittingTablesLink;
    Catalogue::TAFolderBase *Folder = nullptr;
    Catalogue::TDBRowFurniture *Handle = nullptr, *Bare = nullptr;
};

TEST_F(FittingsEditor, TheChosenFittingShowsItsModelAndAFolderOrABareRowShowsNothing)
{
    Fittings::TFormDBFurniture *editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->Pages->isTabVisible(1)); // "Шаблоны" stays hidden
    // An upload to the online catalogue reports to the document's progress window.
    EXPECT_NE(editor->FrameDBFurniture1->FrameABaseTree1->Progress, nullptr);
    EXPECT_EQ(editor->FrameDBFurniture1->FrameABaseTree1->Progress,
              InfoFurniture::ProgressOf(InfoFurniture::FindInfoTree(form->FurnitureTree())));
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

// Counts the steps made in it.
class TStepCount : public InfoFurniture::IInfoProgress {
public:
    bool Begin(uint32_t) override { return true; }
    void Step() override { ++Steps; }
    void End() override {}
    int Steps = 0;
};

// The analysis of a fitting's model shown in the preview steps the document's progress window.
TEST_F(FittingsEditor, TheModelShownInThePreviewStepsTheDocumentsProgress)
{
    TStepCount counted;
    InfoFurniture::IInfoProgress *&part = InfoFurniture::FindInfoTree(form->FurnitureTree())->Parts.Progress;
    InfoFurniture::IInfoProgress *kept = std::exchange(part, &counted);
    Fittings::TFormDBFurniture *editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Fittings::TFrameDBRowFurniture *record = editor->FrameDBFurniture1->FrameDBRowFurniture1;
    editor->FrameDBFurniture1->FrameABaseTree1->SelectRow(Handle);
    QApplication::processEvents();
    ASSERT_EQ(TopCount(record->D3DPreviewFrame1->Tree()), 1);
    EXPECT_GT(counted.Steps, 0);
    // The window goes after the count: it is handed the document's own again.
    record->D3DPreviewFrame1->SetProgress(kept);
    editor->FrameDBFurniture1->FrameABaseTree1->Progress = kept;
    part = kept;
}

// The editor opens without its preview's engine and without the open dialog of new fittings:
// the dialog would read its start folder (the last folder any dialog visited, of any size)
// while the editor opens. Each is made when the user reaches it: the preview draws the first
// fitting chosen, and the tree's new-object button shows the dialog, which makes the fitting
// from the chosen file, or nothing when cancelled.
TEST_F(FittingsEditor, ThePreviewAndTheOpenDialogAreMadeWhenTheUserReachesThem)
{
    const QString file = OakModel();
    Fittings::TFormDBFurniture *editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Fittings::TFrameDBRowFurniture *record = editor->FrameDBFurniture1->FrameDBRowFurniture1;
    Catalogue::TFrameABaseTree *tree = editor->FrameDBFurniture1->FrameABaseTree1;
    EXPECT_TRUE(editor->findChildren<QFileDialog *>().isEmpty());
    EXPECT_EQ(record->D3DPreviewFrame1->App(), nullptr);

    tree->SelectRow(Handle);
    ASSERT_NE(record->D3DPreviewFrame1->App(), nullptr);
    EXPECT_GT(ModelPixels(Shot(record)), 200);

    auto *newObject = tree->findChild<QToolButton *>(QStringLiteral("NewObjectBtn"));
    ASSERT_NE(newObject, nullptr);
    // The user's answer in the dialog while it runs: the file chosen, or cancelled.
    const auto answer = [&](bool choose) {
        QStringList filters;
        bool shown = false;
        QTimer::singleShot(0, editor, [&] {
            // The dialog that runs, whichever it is: a test never waits on an unanswered one.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) return;
            shown = dialog->objectName() == QStringLiteral("odLoad3DS") && dialog->fileMode() == QFileDialog::ExistingFile;
            filters = dialog->nameFilters();
            if (!choose) return dialog->reject();
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept(); // the dialog's own accept, as its button runs it
        });
        tree->SelectRow(Folder);
        const unsigned before = Db->TableFurnitures->Count();
        newObject->click();
        QApplication::processEvents();
        EXPECT_TRUE(shown);
        EXPECT_EQ(filters, QStringList{QStringLiteral("3ds (*.3ds)")});
        return Db->TableFurnitures->Count() - before;
    };
    EXPECT_EQ(answer(false), 0u);
    ASSERT_EQ(answer(true), 1u);
    EXPECT_EQ(editor->findChildren<QFileDialog *>().size(), 1); // the one dialog, kept
    Catalogue::TDBRowFurniture *oak = Db->TableFurnitures->FindByName(QStringLiteral("oak"));
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(record->Current(), oak);
    EXPECT_EQ(TopCount(record->D3DPreviewFrame1->Tree()), 1);
}

TEST_F(FittingsEditor, ANewFittingTakesItsModelFileAndItsNameClosingSavesAndRefreshes)
{
    const QString file = OakModel();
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

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "fittings/ui/FittingSettingsFrame.h"
#include "infotree/InfoNode.h"
#include "raytracer/ui/RenderWindow.h"

namespace test_fittings_editor {

// The two views of the preview: orthographic around the model's centre with planes 0.1 and
// 1000, the oblique one solid with Y up, the top one dashed with Z up; "Рендеринг изображения"
// renders the scene through the render dialog into the 110 x 110 picture the row then keeps.
TEST_F(FittingsEditor, ThePreviewsViewsAndItsRenderedPicture)
{
    Fittings::TFormDBFurniture *editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Fittings::TFrameDBRowFurniture *record = editor->FrameDBFurniture1->FrameDBRowFurniture1;
    editor->FrameDBFurniture1->FrameABaseTree1->SelectRow(Handle);
    QApplication::processEvents();
    Catalogue::TD3DPreviewFrame *preview = record->D3DPreviewFrame1;
    ASSERT_NE(preview->Camera(), nullptr);
    const D3DVECTOR centre = record->PreviewCentre();
    EXPECT_NEAR(centre.x, 0.06f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.01f, 1e-4f);
    EXPECT_NEAR(centre.z, 0.015f, 1e-4f);
    const auto unit = [](D3DVECTOR v) {
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return D3DVECTOR{v.x / l, v.y / l, v.z / l};
    };
    const float s = 1 / std::sqrt(3.0f);
    const struct {
        const char *View;
        std::function<void()> Show;
        D3DVECTOR Dir, Up;
        int RenderMode;
    } views[] = {
        {"top", [&] { record->miViewTopClick(); }, {0, -1, 0}, {0, 0, 1}, 4},
        {"oblique", [&] { record->miViewPerspectiveClick(); }, {-s, -s, s}, {0, 1, 0}, 5},
    };
    for (const auto &v : views) {
        v.Show();
        const CCamera &camera = *preview->Camera();
        EXPECT_EQ(camera.m_iProjection, 1) << v.View;
        EXPECT_FLOAT_EQ(camera.m_fNear, 0.1f) << v.View;
        EXPECT_FLOAT_EQ(camera.m_fFar, 1000.0f) << v.View;
        const D3DVECTOR dir = unit(D3DVECTOR{camera.m_vTarget.x - camera.m_vEye.x, camera.m_vTarget.y - camera.m_vEye.y,
                                               camera.m_vTarget.z - camera.m_vEye.z});
        EXPECT_NEAR(dir.x, v.Dir.x, 1e-4f) << v.View;
        EXPECT_NEAR(dir.y, v.Dir.y, 1e-4f) << v.View;
        EXPECT_NEAR(dir.z, v.Dir.z, 1e-4f) << v.View;
        const D3DVECTOR up = unit(camera.m_vUp);
        EXPECT_NEAR(up.x, v.Up.x, 1e-4f) << v.View;
        EXPECT_NEAR(up.y, v.Up.y, 1e-4f) << v.View;
        EXPECT_NEAR(up.z, v.Up.z, 1e-4f) << v.View;
        EXPECT_EQ(preview->App()->GetViewRenderMode(0), v.RenderMode) << v.View;
    }

    QFile::remove(TRenderDlg::PrintPicturePath());
    record->TraceObject->click();
    QApplication::processEvents();
    QImage written;
    ASSERT_TRUE(written.load(TRenderDlg::PrintPicturePath(), "JPG")) << "the render wrote no picture";
    // The render's own picture, at its size or smoothed at twice it, brought to the row's size.
    ASSERT_TRUE(written.size() == QSize(110, 110) || written.size() == QSize(220, 220)) << written.width();
    const QImage want = written.scaled(110, 110, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    record->BitBtn4->click();
    QImage kept;
    Handle->GetPreview(kept);
    ASSERT_EQ(kept.size(), QSize(110, 110));
    // The row keeps it as a picture file (lossy): the same picture within the codec's error.
    int off = 0, differing = 0;
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 110; ++x) {
            if (std::abs(qGray(kept.pixel(x, y)) - qGray(want.pixel(x, y))) > 40) ++off;
            if (want.pixel(x, y) != want.pixel(0, 0)) ++differing;
        }
    EXPECT_LT(off, 110);
    // The model is in the picture: not all of it is the background.
    EXPECT_GT(differing, 100);
}

// A new fitting's model is analysed as a fitting from its insertion on: it never passes through
// another type first.
TEST_F(FittingsEditor, ANewFittingsModelIsAFittingFromItsInsertion)
{
    QTemporaryDir models;
    const QString file = models.path() + QStringLiteral("/pine.3ds");
    Save3DS(BoxBoard(0, 0, 0, 0.3f, 0.02f, 0.2f, 2), file);
    Fittings::TFormDBFurniture *editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    Fittings::TFrameDBRowFurniture *record = editor->FrameDBFurniture1->FrameDBRowFurniture1;
    Catalogue::TFrameABaseTree *tree = editor->FrameDBFurniture1->FrameABaseTree1;
    record->ChooseModelFile = [&] { return file; };
    tree->SelectRow(Folder);
    TInfoFurnitureTree *preview = InfoFurniture::FindInfoTree(record->D3DPreviewFrame1->Tree());
    ASSERT_NE(preview, nullptr);
    std::vector<int32_t> types;
    Events::TLink typed = preview->Notices.NodePropertyChanged.Subscribe([&](TInfoFurnitureNode *node, uint32_t mask) {
        if (mask & TInfoFurnitureNode::ChangeType) types.push_back(node->GetType());
    });
    tree->NewObjectClick();
    QApplication::processEvents();
    typed.Reset();
    ASSERT_FALSE(types.empty());
    for (int32_t t : types) EXPECT_EQ(t, TInfoFurnitureNode::TypeFitting);
}

}

