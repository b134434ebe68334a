/*
 * Builds a tree of a folder's matching files by calling itself for each sub-folder, and tells
 * whether a path can be opened. Files and folders come mixed, in one order by name.
 */
#include "mainwindow/Lessons.h"

#include <QDir>
#include <QFileInfo>

std::vector<TLessonEntry> CollectLessons(const QString &folder, const QString &extension)
{
    std::vector<TLessonEntry> entries;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return entries;
    const QString suffix = QLatin1Char('.') + extension;
    const QFileInfoList list =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : list) {
        // Tested first because isDir and isFile look through a link at its target.
        if (info.isSymLink()) continue;
        if (info.isDir()) {
            TLessonEntry sub{info.fileName(), info.absoluteFilePath(), CollectLessons(info.absoluteFilePath(), extension),
                             true};
            if (!sub.Children.empty()) entries.push_back(std::move(sub));
        } else if (info.isFile() && info.fileName().endsWith(suffix, Qt::CaseSensitive) &&
                   info.fileName().size() > suffix.size()) {
            // With the suffix ".txt", "a.txt" gets the caption "a"; a file named just ".txt" is
            // skipped.
            entries.push_back({info.fileName().chopped(suffix.size()), info.absoluteFilePath(), {}, false});
        }
    }
    return entries;
}

bool LessonOpenable(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isSymLink();
}
