// Saving and opening in the real main window: the save question comes exactly when something
// the user did is unsaved, a failed save says why and keeps the window's name, a read-only
// project is refused and a project opened through a symbolic link is saved into its target.
#include "MainWindowFixture.h"

#include "editing/LightShkaf.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ProjectDocument.h"
#include "mainwindow/ui/SDIAppForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Saving : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        form->SafePromptHook = [this] {
            ++asked;
            return TSDIAppForm::SafeNo;
        };
        OpenSavedObjects(2);
        project = dir.filePath(QStringLiteral("objects.3di"));
    }
    void Change()
    {
        form->FurnitureTree()->SelectAt(0);
        form->DeleteMenuClick();
        ASSERT_TRUE(UndoRedo::CanUndo());
    }
    QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int asked = 0;
    QString project;
};

TEST_F(Saving, TheSaveQuestionComesExactlyWhenAnEditIsUnsaved)
{
    // Only opened: closing asks nothing.
    EXPECT_FALSE(form->HasUnsavedChanges());
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked, 0);
    form->show();

    // An edit asks; once saved, nothing is asked again.
    Change();
    EXPECT_TRUE(form->HasUnsavedChanges());
    form->mmaSaveClick();
    EXPECT_FALSE(form->HasUnsavedChanges());
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked, 0);
    form->show();

    // Undone back to the saved state there is nothing to save; redone there is again.
    Change();
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_FALSE(form->HasUnsavedChanges());
    ASSERT_TRUE(UndoRedo::Redo());
    EXPECT_TRUE(form->HasUnsavedChanges());

    // Opening another file (a damaged one too) asks first, with the edit unsaved.
    const QString damaged = dir.filePath(QStringLiteral("damaged.3di"));
    QByteArray bytes = Bytes(project);
    bytes.truncate(bytes.size() / 2);
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    chosen = damaged;
    form->OpenPrjClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->ProjectFileName(), damaged);
    // The damaged project, only opened, asks nothing at exit.
    EXPECT_FALSE(form->HasUnsavedChanges());
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked, 1);
}

// A save that fails names the system's reason after "Ошибка сохранения файла!", and "Save as"
// keeps the window's name when its file was not written.
TEST_F(Saving, AFailedSaveSaysWhyAndKeepsTheWindowsName)
{
    const QString title = form->windowTitle();
    Project::TSaveCalls &calls = form->Document()->File.Writer.Calls;
    const Project::TSaveCalls system = calls;
    const struct {
        int Error;
        const char *Reason;
    } cases[] = {{ENOSPC, "нет места на диске"}, {EACCES, "нет доступа"}, {EROFS, "файловая система только для чтения"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reason);
        calls.Write = [error = c.Error](int, const void *, size_t) -> ssize_t {
            errno = error;
            return -1;
        };
        messages.clear();
        chosen = dir.filePath(QStringLiteral("elsewhere.3di"));
        form->SaveItemClick();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().startsWith(QString::fromUtf8("Ошибка сохранения файла!\n"))) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().contains(QString::fromUtf8(c.Reason))) << messages.first().toStdString();
        EXPECT_EQ(form->ProjectFileName(), project);
        EXPECT_EQ(form->windowTitle(), title);
        EXPECT_FALSE(QFileInfo::exists(chosen));
    }
    calls = system;
}

// A project file without write permission is refused with the reason, and stays as it was.
TEST_F(Saving, AReadOnlyProjectIsRefusedAndKept)
{
    const QByteArray before = Bytes(project);
    ASSERT_EQ(::chmod(QFile::encodeName(project).constData(), 0444), 0);
    Change();
    messages.clear();
    form->mmaSaveClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QString::fromUtf8("файл только для чтения"))) << messages.first().toStdString();
    EXPECT_EQ(Bytes(project), before);
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral(".bak")));
    EXPECT_TRUE(form->HasUnsavedChanges());
}

// A project opened through a symbolic link is saved into the file the link names; the link
// stays a link.
TEST_F(Saving, SavingThroughALinkWritesItsTarget)
{
    const QString link = dir.filePath(QStringLiteral("link.3di"));
    ASSERT_EQ(::symlink("objects.3di", QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(form->OpenProject(link));
    const QByteArray before = Bytes(project);
    Change();
    form->mmaSaveClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_NE(Bytes(project), before);
    EXPECT_EQ(Bytes(link), Bytes(project));
    EXPECT_TRUE(QFileInfo::exists(project + QStringLiteral(".bak")));
}

// A file cut inside its objects opens every object read whole before the cut and names what
// was lost; the damaged original is kept aside by the first save.
TEST_F(Saving, AProjectCutInsideItsObjectsOpensTheWholeOnes)
{
    TDocumentScene scene;
    scene.Populate();
    const QString good = dir.filePath(QStringLiteral("good.3di"));
    ASSERT_TRUE(scene.Doc->Save(good));
    const QByteArray bytes = Bytes(good);
    const qsizetype tag = bytes.indexOf("OBJECTS.");
    ASSERT_GT(tag, 0);
    uint32_t length = 0;
    std::memcpy(&length, bytes.constData() + tag + 8, 4);
    const qsizetype payload = tag + 12;
    const struct {
        qsizetype At;
        int Objects;
    } cuts[] = {{payload + qsizetype(length) - 10, 2}, {payload + 40, 0}};
    for (const auto &c : cuts) {
        SCOPED_TRACE(c.Objects);
        const QString cut = dir.filePath(QStringLiteral("cut%1.3di").arg(c.Objects));
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(c.At));
        f.close();
        messages.clear();
        EXPECT_FALSE(form->OpenProject(cut));
        EXPECT_EQ(form->FurnitureTree()->Count(), c.Objects);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("Проект содержит поврежденные объекты!"))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromUtf8("объекты"))) << messages[0].toStdString();
        form->mmaSaveClick();
        EXPECT_EQ(Bytes(dir.filePath(QStringLiteral("cut%1.damaged.3di").arg(c.Objects))), bytes.left(c.At));
    }
}


// One damaged object inside a whole objects chunk: the objects before it open, and so do the
// parts after the objects that refer only to what was read (the lamp and its markers, the
// cameras); the message names the objects as lost.
TEST_F(Saving, ADamagedObjectKeepsTheObjectsBeforeItAndTheLaterParts)
{
    AddSpotLamp();
    const int count = form->FurnitureTree()->Count();
    // The last object in the file is an ordinary one, not a marker.
    CFurnitureNode *last = form->FurnitureTree()->GetNodeAt(count - 1);
    ASSERT_FALSE(last->GetAbout()->m_Product.name.startsWith(QChar(10)));
    const QString good = dir.filePath(QStringLiteral("lamp.3di"));
    ASSERT_TRUE(form->SaveProjectFile(good));
    QByteArray bytes = Bytes(good);
    const qsizetype objects = bytes.indexOf("OBJECTS.") + 12, walls = bytes.indexOf("WALLDSC.");
    ASSERT_GT(walls, objects);
    // The last node's extension, after its end marker, claims a version this reader refuses.
    const qsizetype marker = bytes.lastIndexOf(QByteArray::fromHex("674523f1"), walls);
    int32_t version = 0;
    std::memcpy(&version, bytes.constData() + marker + 4, 4);
    ASSERT_EQ(version, 2);
    version = 3;
    std::memcpy(bytes.data() + marker + 4, &version, 4);
    const QString damaged = dir.filePath(QStringLiteral("damaged.3di"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    messages.clear();
    EXPECT_FALSE(form->OpenProject(damaged));
    EXPECT_EQ(form->FurnitureTree()->Count(), count - 1);
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    EXPECT_NE(form->FurnitureTree()->FindNodeByKey(form->Document()->Lamps[0]->GetBodyKey()), nullptr);
    const QString *said = nullptr;
    for (const QString &m : messages)
        if (m.startsWith(QString::fromUtf8("Проект содержит поврежденные объекты!"))) said = &m;
    ASSERT_TRUE(said) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said->contains(QString::fromUtf8("объекты"))) << said->toStdString();
    for (const char *kept : {"светильники", "камеры видов", "видимость объектов", "расположение и названия видов"})
        EXPECT_FALSE(said->contains(QString::fromUtf8(kept))) << kept << ": " << said->toStdString();
}

}
