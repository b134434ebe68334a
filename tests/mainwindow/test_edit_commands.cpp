// The main window's edit commands over a scene tree without a display, and the lookup of the
// models of legacy projects.
#include "DocumentFixture.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/EditCommands.h"
#include "mainwindow/LegacyProject.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_edit_commands {
class EditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UndoRedo::CreateUndoStack(100);
        scene.AddObjects(3);
    }
    void TearDown() override { UndoRedo::DestroyUndoStack(); }
    CFurnitureTree &Tree() { return *scene.Tree; }
    TDocumentScene scene;
};

TEST_F(EditCommandsTest, GroupLeavesOutObjectsThatRefuseItAndUndoes)
{
    for (int i = 0; i < 3; ++i) Tree().SelectAt(i);
    Tree().GetNodeAt(0)->GetAbout()->m_bInsert[1] = 1; // inserted as "never grouped"
    EditCommands::GroupSelected(&Tree());
    EXPECT_EQ(Tree().Count(), 2);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Группировка объектов"));
    EXPECT_EQ(EditCommands::UndoCaption(), QStringLiteral("Отменить: Группировка объектов"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Tree().Count(), 3);
    EXPECT_EQ(EditCommands::RedoCaption(), QStringLiteral("Повторить: Группировка объектов"));

    // Nothing to group: no undo step.
    Tree().DeselectAll();
    ASSERT_TRUE(UndoRedo::Redo());
    UndoRedo::ClearUndo();
    EditCommands::GroupSelected(&Tree());
    EXPECT_FALSE(UndoRedo::CanUndo());
    EXPECT_EQ(EditCommands::UndoCaption(), QStringLiteral("Отменить: "));
}

TEST_F(EditCommandsTest, DeleteIsOneUndoStepAndLeavesModeFourForFive)
{
    Tree().SelectAt(0);
    Tree().SelectAt(2);
    SetMouseMode(4, 3);
    EditCommands::DeleteSelected(&Tree());
    EXPECT_EQ(Tree().Count(), 1);
    EXPECT_EQ(GetMouseMode(), 5);
    EXPECT_EQ(GetMouseModeParam(), 0);
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Удаление объекта"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Tree().Count(), 3);
    EXPECT_FALSE(UndoRedo::CanUndo());
    SetMouseMode(0, 0);
}

TEST_F(EditCommandsTest, CopyNeedsInformationNodesAndASelection)
{
    EXPECT_FALSE(EditCommands::CanCopySelection(&Tree())); // nothing selected
    Tree().SelectAt(0);
    EXPECT_FALSE(EditCommands::CanCopySelection(&Tree())); // no information tree
}

TEST(LegacyModels, FoundAsNamedInTheRememberedFolderOrBesideTheProject)
{
    QTemporaryDir project, other;
    ASSERT_TRUE(QDir(project.path()).mkpath(QStringLiteral("Models/Kitchen")));
    QFile model(project.filePath(QStringLiteral("Models/Kitchen/Table.3ds")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.close();

    QString folder = other.path();
    // Windows names in another letter case and with '\' are found beside the project, whose
    // folder is then remembered.
    const QString found = FindLegacyModel(QStringLiteral("models\\KITCHEN\\table.3DS"), folder, project.path());
    EXPECT_EQ(found, model.fileName());
    EXPECT_EQ(folder, project.path());
    // The remembered folder serves later projects elsewhere.
    EXPECT_EQ(FindLegacyModel(QStringLiteral("models\\kitchen\\table.3ds"), folder, other.path()), model.fileName());
    // A name that is a file is used as it is; a missing one stays as read.
    EXPECT_EQ(FindLegacyModel(model.fileName(), folder, QString()), model.fileName());
    EXPECT_EQ(FindLegacyModel(QStringLiteral("models\\none.3ds"), folder, other.path()), QStringLiteral("models\\none.3ds"));
    EXPECT_EQ(folder, project.path());
    // A folder is no model.
    EXPECT_EQ(FindLegacyModel(QStringLiteral("Models"), folder, project.path()), QStringLiteral("Models"));
}

TEST(LegacyModels, AMissingModelIsLookedForInTheFoldersTheUserChoosesUntilOneHoldsIt)
{
    QTemporaryDir install, empty, project;
    ASSERT_TRUE(QDir(install.path()).mkpath(QStringLiteral("Models")));
    QFile model(install.filePath(QStringLiteral("Models/Chair.3ds")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.close();
    const QString name = QStringLiteral("models\\chair.3DS");
    const struct {
        QStringList answers;  // the chooser's answers in turn; empty: cancelled
        QString found, folder;
        int asked;
    } cases[] = {
        {{install.path()}, model.fileName(), install.path(), 1},
        {{empty.path(), install.path()}, model.fileName(), install.path(), 2},
        {{empty.path(), QString()}, name, project.path(), 2},
        {{QString()}, name, project.path(), 1},
    };
    for (const auto &c : cases) {
        QString folder = project.path();
        QStringList starts;
        int asked = 0;
        const QString found = FindLegacyModel(name, folder, project.path(), [&](const QString &start) {
            starts << start;
            return asked < c.answers.size() ? c.answers[asked++] : QString();
        });
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(starts.value(0), project.path());  // the chooser opens at the remembered folder
    }
    // A model found without asking asks nothing.
    QString folder = install.path();
    EXPECT_EQ(FindLegacyModel(name, folder, QString(), [](const QString &) -> QString {
                  ADD_FAILURE() << "asked";
                  return {};
              }),
              model.fileName());
}

} // namespace test_edit_commands
