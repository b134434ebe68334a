// The main window under a display: four views, New, Save, Save as and Open on real files, and a
// file that cannot be read keeping the previous document and name.
#include "DocumentFixture.h"
#include "controls/ui/MessageBox.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"

#include <QApplication>
#include <QFrame>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            messages << text;
            return int(QMessageBox::Ok);
        });
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->ChooseFileHook = [this](bool) { return chosen; };
        form->resize(1000, 700);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        SetMessageHook({});
    }
    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
    QString chosen;
    QTemporaryDir dir;
};
}

TEST_F(MainWindow, ShowsFourViewsAndSwapsThemBesideASplitter)
{
    ASSERT_TRUE(form->D3DApp());
    EXPECT_EQ(form->D3DApp()->ViewCount, 4u);
    EXPECT_EQ(form->Bars().Panes().size(), 4u);
    CCamera *top = form->ViewCamera(2);
    const QString caption2 = form->D3DApp()->GetViewName(2);
    form->SplitterReleased(true, 1, 1, 10, 2); // layout 4, left of the vertical splitter: views 0 and 2
    EXPECT_EQ(form->ViewCamera(0), top);
    EXPECT_EQ(form->D3DApp()->GetViewName(0), caption2);
    const int before = form->Bars().Vert[1].Left;
    form->SplitterReleased(false, 1, 0, 40, 0);
    EXPECT_EQ(form->Bars().Vert[1].Left, before + 40);
    EXPECT_EQ(form->D3DApp()->Views[0].Rect.right, before + 39);
    form->ApplyLayout(6);
    EXPECT_EQ(form->D3DApp()->ViewCount, 3u);
}

TEST_F(MainWindow, SavedProjectOpensWithTheSameObjectsCamerasAndCaptions)
{
    // Objects come from a project written by the document model.
    TDocumentScene scene;
    scene.Populate();
    const QString source = dir.filePath(QStringLiteral("source.3di"));
    ASSERT_TRUE(scene.Doc->Save(source));
    ASSERT_TRUE(form->OpenProject(source));
    EXPECT_EQ(form->FurnitureTree()->Count(), 3);
    EXPECT_EQ(form->ProjectFileName(), source);
    EXPECT_EQ(form->Bars().Layout, 6);

    // Save as under a new name: a preview picture is made; then New, then Open again.
    chosen = dir.filePath(QStringLiteral("saved.3di"));
    form->SaveItemClick();
    EXPECT_EQ(form->ProjectFileName(), chosen);
    Project::TProjectPreview preview;
    ASSERT_TRUE(Project::ReadProjectPreview(chosen, preview));
    EXPECT_FALSE(preview.Picture.isEmpty());
    EXPECT_EQ(preview.Order.OrderName, QStringLiteral("Кухня"));
    const D3DVECTOR eye = form->ViewCamera(2)->m_vEye;
    const QString caption = form->D3DApp()->GetViewName(1);

    form->NewItemClick();
    EXPECT_EQ(form->FurnitureTree()->Count(), 0);
    EXPECT_EQ(form->ProjectFileName(), form->DefaultProjectName());
    form->OpenPrjClick();
    EXPECT_EQ(form->FurnitureTree()->Count(), 3);
    EXPECT_FLOAT_EQ(form->ViewCamera(2)->m_vEye.x, eye.x);
    EXPECT_EQ(form->D3DApp()->GetViewName(1), caption);

    // Save (not as) writes without a dialog and keeps the previous file as ".bak".
    chosen.clear();
    form->mmaSaveClick();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.3di.bak"))));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindow, FileThatCannotBeReadKeepsThePreviousDocumentAndName)
{
    TDocumentScene scene;
    scene.Populate();
    const QString good = dir.filePath(QStringLiteral("good.3di"));
    ASSERT_TRUE(scene.Doc->Save(good));
    ASSERT_TRUE(form->OpenProject(good));

    const QString wrong = dir.filePath(QStringLiteral("wrong.3di"));
    QFile file(wrong);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project at all");
    file.close();
    const QString cut = dir.filePath(QStringLiteral("cut.3di"));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(bytes.left(bytes.size() / 2));
    cutFile.close();

    for (const QString &bad : {wrong, cut, dir.filePath(QStringLiteral("missing.3di")), dir.filePath(QStringLiteral("bad.txt"))}) {
        if (bad.endsWith(QStringLiteral(".txt"))) {
            QFile legacy(bad);
            ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
            legacy.write("INFORMATION a b\n");
        }
        messages.clear();
        EXPECT_FALSE(form->OpenProject(bad)) << bad.toStdString();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(form->ProjectFileName(), good);
        EXPECT_EQ(form->FurnitureTree()->Count(), 3);
    }
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS(); // listing needs no display
    PrepareOpenGLViews();
    QApplication application(argc, argv);
    UndoRedo::CreateUndoStack(100);
    // Relative paths of the program need a data root of their own.
    QTemporaryDir root;
    Paths::SetProgramFolder(root.path());
    return RUN_ALL_TESTS();
}
