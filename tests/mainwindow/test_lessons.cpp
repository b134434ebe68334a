// The lessons of the Help menu: files of one extension by sub-folder, symbolic links never
// followed.
#include "mainwindow/Lessons.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Creates an empty file. Its folder must already exist, since QFile creates none; hence each
// mkpath before the files inside. The function returns void because ASSERT_TRUE needs that, and a
// failure leaves only this function, not the calling test.
void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}

TEST(Lessons, FilesOfTheExtensionBySubFolderWithoutFollowingLinks)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    Touch(root.filePath(QStringLiteral("Начало.avi")));
    Touch(root.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("Кухни")));
    Touch(root.filePath(QStringLiteral("Кухни/Стены.avi")));
    Touch(root.filePath(QStringLiteral("Кухни/Upper.AVI"))); // the extension is compared exactly
    // A folder without lessons gets no entry of its own.
    ASSERT_TRUE(root.mkpath(QStringLiteral("Пусто")));
    // A link loop and a linked lesson: neither is followed.
    ASSERT_TRUE(QFile::link(dir.path(), root.filePath(QStringLiteral("Кухни/loop"))));
    // The first argument is the existing file, the second the link to create.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("Начало.avi")), root.filePath(QStringLiteral("link.avi"))));

    const std::vector<TLessonEntry> lessons = CollectLessons(dir.path(), QStringLiteral("avi"));
    // Two entries remain at the top: readme.txt has another extension, "Пусто" is empty and
    // link.avi is a link. ASSERT stops the test before the indexing below could run past the end.
    ASSERT_EQ(lessons.size(), 2u);
    EXPECT_EQ(lessons[0].Caption, QStringLiteral("Кухни"));
    ASSERT_TRUE(lessons[0].IsFolder);
    // Neither Upper.AVI nor the loop is among the children.
    ASSERT_EQ(lessons[0].Children.size(), 1u);
    EXPECT_EQ(lessons[0].Children[0].Caption, QStringLiteral("Стены"));
    EXPECT_EQ(lessons[1].Caption, QStringLiteral("Начало"));
    EXPECT_EQ(lessons[1].Path, root.filePath(QStringLiteral("Начало.avi")));

    // Opening has its own check on the path: a plain file passes, a link or a folder does not.
    EXPECT_TRUE(LessonOpenable(lessons[1].Path));
    EXPECT_FALSE(LessonOpenable(root.filePath(QStringLiteral("link.avi"))));
    EXPECT_FALSE(LessonOpenable(root.filePath(QStringLiteral("Кухни"))));
    // A missing root folder gives an empty list, not an error.
    EXPECT_TRUE(CollectLessons(root.filePath(QStringLiteral("нет")), QStringLiteral("avi")).empty());
}
