#include "TestPaths.h"
#include "ReadyChild.h"
#include "SaveChild.h"
#include "project/ProjectFile.h"
#include "project/SafeSave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Project;
using InfoFurniture::TMemoryCursor;

namespace {
QByteArray ReadSaved(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A project whose objects are the given bytes.
struct TBytesProject {
    QByteArray Objects;
    TProjectFile File;
    std::vector<QString> Messages;
    TBytesProject()
    {
        File.SetOwner(TAG_OBJECTS, {[this](TMemoryCursor &c) { c.Put(Objects.constData(), size_t(Objects.size())); }, {}});
        File.OnMessage = [this](const QString &m) { Messages.push_back(m); };
    }
};

// "room.3di" saved once with the given objects, in a folder of its own.
struct TSavedRoom {
    QTemporaryDir Dir;
    QString Path = Dir.path() + QStringLiteral("/room.3di");
    TBytesProject Project;
    explicit TSavedRoom(const QByteArray &objects)
    {
        Project.Objects = objects;
        EXPECT_TRUE(Project.File.Save(Path));
    }
};
}

// Each step of the save failing: the previous file and its ".bak" stay byte for byte, nothing
// else is left in the folder, and the user is told.
TEST(SafeSave, AFailingStepLeavesThePreviousFileAndBackup)
{
    // Each failure names the system's reason after the message.
    struct {
        const char *step;
        std::function<void(TSaveCalls &)> breakIt;
        const char *reason = "ошибка ввода-вывода";
    } const cases[] = {
        {"create the temporary", [](TSaveCalls &c) { c.Open = [](const char *, int, mode_t) { return errno = EACCES, -1; }; }, "нет доступа"},
        {"write", [](TSaveCalls &c) { c.Write = [](int, const void *, size_t) -> ssize_t { return errno = ENOSPC, -1; }; },
         "нет места на диске"},
        {"read-only file system", [](TSaveCalls &c) { c.Open = [](const char *, int, mode_t) { return errno = EROFS, -1; }; },
         "файловая система только для чтения"},
        {"write half, then fail",
         [](TSaveCalls &c) {
             auto calls = std::make_shared<int>(0);
             c.Write = [calls](int fd, const void *data, size_t size) -> ssize_t {
                 if ((*calls)++ == 0) return ::write(fd, data, size / 2);
                 return errno = EIO, -1;
             };
         }},
        {"flush", [](TSaveCalls &c) { c.Sync = [](int) { return errno = EIO, -1; }; }},
        {"link", [](TSaveCalls &c) { c.Link = [](const char *, const char *) { return errno = EIO, -1; }; }},
        {"rename", [](TSaveCalls &c) { c.Rename = [](const char *, const char *) { return errno = EIO, -1; }; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        TSavedRoom room("first");
        const QTemporaryDir &dir = room.Dir;
        const QString &path = room.Path;
        TBytesProject &project = room.Project;
        project.Objects = "second";
        ASSERT_TRUE(project.File.Save(path));
        const QByteArray file = ReadSaved(path), bak = ReadSaved(path + QStringLiteral(".bak"));
        ASSERT_TRUE(bak.contains("first"));

        project.Objects = "third";
        c.breakIt(project.File.Writer.Calls);
        EXPECT_FALSE(project.File.Save(path));
        EXPECT_EQ(ReadSaved(path), file);
        EXPECT_EQ(ReadSaved(path + QStringLiteral(".bak")), bak);
        EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral("room.3di"), QStringLiteral("room.3di.bak")}));
        ASSERT_EQ(project.Messages.size(), 1u);
        EXPECT_EQ(project.Messages[0], QStringLiteral("Ошибка сохранения файла!\n") + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                                           QString::fromUtf8(c.reason));

        // The same writer saves again once the step works.
        project.File.Writer.Calls = TSaveCalls::System();
        ASSERT_TRUE(project.File.Save(path));
        EXPECT_TRUE(ReadSaved(path).contains("third"));
        EXPECT_EQ(ReadSaved(path + QStringLiteral(".bak")), file);
    }
}

TEST(SafeSave, KeepsPermissionsRemovesStaleTemporariesAndRefusesAFolder)
{
    TSavedRoom room("private");
    const QTemporaryDir &dir = room.Dir;
    const QString &path = room.Path;
    TBytesProject &project = room.Project;
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    // What killed saves left, and files that only look alike.
    for (const char *name : {".room.3di.nk3d-a1B2c3", ".room.3di.nk3d-zzzzzz", ".room.3di.nk3d-long123", ".other.3di.nk3d-a1B2c3",
                             "room.3di.nk3d-a1B2c3"})
        WriteFile(dir.path() + QLatin1Char('/') + QLatin1String(name), "left");
    project.Objects = "still private";
    ASSERT_TRUE(project.File.Save(path));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral(".other.3di.nk3d-a1B2c3"), QStringLiteral(".room.3di.nk3d-long123"),
                                                QStringLiteral("room.3di"), QStringLiteral("room.3di.bak"),
                                                QStringLiteral("room.3di.nk3d-a1B2c3")}));

    // A folder under the name: refused with its own message, the folder left alone.
    const QString folder = dir.path() + QStringLiteral("/folder.3di");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    EXPECT_FALSE(project.File.Save(folder));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".bak")));
    EXPECT_EQ(project.Messages.back(), QStringLiteral("Проект не сохранен: под этим именем уже есть папка."));
}

TEST(SafeSave, CopiesWhereTheFileSystemHasNoHardLinks)
{
    TSavedRoom room("first");
    const QTemporaryDir &dir = room.Dir;
    const QString &path = room.Path;
    TBytesProject &project = room.Project;
    const QByteArray first = ReadSaved(path);
    project.File.Writer.Calls.Link = [](const char *, const char *) { return errno = EPERM, -1; };
    project.Objects = "second";
    ASSERT_TRUE(project.File.Save(path));
    EXPECT_EQ(ReadSaved(path + QStringLiteral(".bak")), first);
    EXPECT_TRUE(ReadSaved(path).contains("second"));
    EXPECT_EQ(Entries(dir.path()).size(), 2);

    // The damaged original of a recovered project gets its own name once and is never replaced.
    const QString damaged = DamagedOriginalName(path);
    EXPECT_EQ(damaged, dir.path() + QStringLiteral("/room.damaged.3di"));
    EXPECT_TRUE(project.File.Writer.KeepCopy(path, damaged));
    EXPECT_EQ(ReadSaved(damaged), ReadSaved(path));
    EXPECT_FALSE(project.File.Writer.KeepCopy(path + QStringLiteral(".bak"), damaged));
    EXPECT_EQ(ReadSaved(damaged), ReadSaved(path));
}

// A child saving a project of 300 objects is killed at random moments: the name always holds a
// complete project, old or new, and the next save clears what the kills left behind.
TEST(SafeSave, KilledWhileSavingLeavesACompleteOldOrNewProject)
{
    constexpr int objects = 300, kills = 120;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/room.3di");
    TBytesProject project;
    project.Objects = SaveChild::Objects(objects, 0);
    // Kills fall anywhere in about three saves' time after the child starts saving.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(project.File.Save(path));
    ASSERT_TRUE(project.File.Save(path));
    const int window = std::max<int>(2000, int(clock.nsecsElapsed() / 1000) * 3 / 2);
    const QByteArray nativePath = QFile::encodeName(path);
    long long last = 0;
    int changed = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const pid_t child = StartReadyChild(TestPaths::Beside("project_save_child").constData(), {nativePath, QByteArray::number(objects), QByteArray::number(last)});
        ASSERT_NE(child, 0) << "kill " << kill << ": the child did not save";
        if (kill % 10 == 9) {
            // Now and then the child finishes a save first, so the kills also meet new files.
            QElapsedTimer wait;
            wait.start();
            while (SaveChild::Generation(ReadSaved(path), objects) == last && wait.elapsed() < 5000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(window)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const long long generation = SaveChild::Generation(ReadSaved(path), objects);
        ASSERT_GE(generation, last) << "kill " << kill << ": the project is not complete";
        changed += generation != last;
        last = generation;
        const QString bak = path + QStringLiteral(".bak");
        if (QFileInfo::exists(bak)) { ASSERT_GE(SaveChild::Generation(ReadSaved(bak), objects), 0) << "kill " << kill; }
    }
    EXPECT_GT(changed, 0); // the child got to finish saves between the kills
    project.Objects = SaveChild::Objects(objects, uint32_t(last + 1));
    ASSERT_TRUE(project.File.Save(path));
    EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral("room.3di"), QStringLiteral("room.3di.bak")}));
}
