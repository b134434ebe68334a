#pragma once
// The program folder: a writable data root that every relative path ("\settings.ini",
// "\Temp\") is joined to. Chosen by --data-dir, else NK3D_HOME, else $XDG_DATA_HOME/nk3d.
#include <QString>
#include <QStringList>

class QFile;

namespace Paths {
// Picks the data root from the command line and environment, creates it and seeds it on
// first start from the installed read-only data folder. Returns the root.
QString InitProgramFolder(const QStringList &arguments);
// The data root the command line and environment choose (not yet created).
QString DataRootOf(const QStringList &arguments);
// Copies the files of `from` that `root` lacks (the first start's seed), leaving the files
// the program never reads from the data root.
void SeedDataFolder(const QString &from, const QString &root);
// Sets the root directly (tests); creates it. An empty folder leaves the program without a root.
void SetProgramFolder(const QString &folder);
// The root, without a trailing separator. Empty before initialisation.
QString ProgramFolder();
// Joins a relative path given with '\' separators ("\Temp\", "Data\Cupboards.info") to the root.
// Raises a broken condition when no root is set.
QString Join(const QString &relative);
// Maps '\' to '/' in a relative path.
QString NativeRelative(const QString &relative);
// Finds `name` (which may contain '\' or '/' separators) under `folder`, comparing every
// path element case-insensitively. Returns the existing path, or the plain join when none exists.
QString FindCaseInsensitive(const QString &folder, const QString &name);
// The read-only data shipped with the program (the installed or source data/ folder).
QString InstalledDataFolder();
// The same for a program that lies in `programFolder` (before the application object exists).
QString InstalledDataFolder(const QString &programFolder);

// A name that can only mean a file of the folder it is looked up in: not empty, no separator,
// no drive, not "." or "..", no NUL.
bool IsBareFileName(const QString &name);
// Opens a regular file (symbolic links followed) for reading. A FIFO, device or folder is refused
// without blocking and without reading from it: false, the file stays closed.
bool OpenRegularFile(QFile &file, const QString &path);
}
