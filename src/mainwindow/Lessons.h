#pragma once
// The lessons under the Help menu: the files of a folder with one extension, by sub-folder.
// An entry's caption is its name without the extension, its path the full file name. Symbolic
// links are never followed (a link loop cannot recurse), and a folder without lessons gives no
// entry.
#include <QString>
#include <vector>

struct TLessonEntry {
    QString Caption, Path;
    std::vector<TLessonEntry> Children;  // a folder's lessons; empty for a file
    bool IsFolder = false;
};

// `extension` without the dot, compared case-sensitively; a missing folder gives nothing.
std::vector<TLessonEntry> CollectLessons(const QString &folder, const QString &extension);
// Whether the path may be opened: an existing regular file that is no symbolic link.
bool LessonOpenable(const QString &path);
