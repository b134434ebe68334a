/*
 * Decides where the program's data lives and turns relative names into paths there.
 * InitProgramFolder picks the root, creates it and copies in the installed files it lacks; the
 * root is then kept in one global that Join reads, so a root must be set before Join is called.
 * The remaining functions work on names and paths passed to them: they accept backslashes, match
 * names regardless of case, test for plain file names and open only regular files.
 */
#include "framework/Paths.h"

#include "framework/Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef NK3D_SOURCE_DATA
#define NK3D_SOURCE_DATA ""
#endif

namespace {
// Empty until a root is set; otherwise an absolute, cleaned path.
QString gProgramFolder;

// Folders of the data folder that the program never reads from the data root: the icons are
// compiled in and the catalogue's tables are built into databases of their own. Copying them
// cost a synced file each at the first start.
bool BuildInputOnly(const QString &relative)
{
    // Only the first path component counts, so "icons/a.png" is skipped but "maps/icons/a.png" is
    // copied.
    const QString top = relative.section(QLatin1Char('/'), 0, 0);
    return top == QLatin1String("icons") || top == QLatin1String("catalogue");
}

// Files already present are never overwritten, so changes made in the data root survive later
// starts. A file deleted there comes back at the next seeding.
void CopyTreeIfMissing(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString relative = QDir(from).relativeFilePath(src);
        if (BuildInputOnly(relative)) continue;
        const QString dst = to + QLatin1Char('/') + relative;
        // QFile::copy creates no folders, so they are made here, and empty ones are carried over
        // too.
        if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else if (!QFileInfo::exists(dst))
            QFile::copy(src, dst);
    }
}
}

namespace Paths {

QString InstalledDataFolder()
{
    // applicationDirPath() needs an application object; without one the empty folder name selects
    // the source data.
    return InstalledDataFolder(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QString InstalledDataFolder(const QString &programFolder)
{
    // Installed layout: <prefix>/bin/nk3d and <prefix>/share/nk3d; a build tree uses the source data/.
    if (!programFolder.isEmpty()) {
        // For a program in "/usr/bin" this cleans to "/usr/share/nk3d".
        const QString installed = programFolder + QStringLiteral("/../share/nk3d");
        if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed);
    }
    return QString::fromUtf8(NK3D_SOURCE_DATA);
}

void SetProgramFolder(const QString &folder)
{
    if (folder.isEmpty()) {
        gProgramFolder.clear();
        return;
    }
    // A relative folder is resolved against the working directory now, so a later change of
    // directory doesn't move the root.
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    QDir().mkpath(f);
    gProgramFolder = f;
}

// The command line goes first, with the last option given winning, then NK3D_HOME, then
// XDG_DATA_HOME and finally the home folder. An option with an empty value falls through to the
// environment, and a final "--data-dir" with nothing after it is ignored.
QString DataRootOf(const QStringList &arguments)
{
    QString root;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QStringLiteral("--data-dir") && i + 1 < arguments.size()) root = arguments.at(i + 1);
        else if (a.startsWith(QStringLiteral("--data-dir="))) root = a.mid(11);
    }
    if (root.isEmpty()) root = qEnvironmentVariable("NK3D_HOME");
    if (root.isEmpty()) {
        QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
        if (xdg.isEmpty()) xdg = QDir::homePath() + QStringLiteral("/.local/share");
        root = xdg + QStringLiteral("/nk3d");
    }
    return root;
}

void SeedDataFolder(const QString &from, const QString &root)
{
    if (!from.isEmpty() && QFileInfo(from).isDir()) CopyTreeIfMissing(from, root);
}

QString InitProgramFolder(const QStringList &arguments)
{
    // Setting the root comes first because the copy takes its target from the cleaned global.
    SetProgramFolder(DataRootOf(arguments));
    SeedDataFolder(InstalledDataFolder(), gProgramFolder);
    return gProgramFolder;
}

QString ProgramFolder() { return gProgramFolder; }

QString NativeRelative(const QString &relative)
{
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r;
}

QString Join(const QString &relative)
{
    // Without a root every relative path would land at the file system's root ("/Temp").
    NK_CHECK(!gProgramFolder.isEmpty());
    QString r = NativeRelative(relative);
    // "Temp\a.txt" and "/Temp/a.txt" both end up as "/Temp/a.txt" under the root.
    if (!r.startsWith(QLatin1Char('/'))) r.prepend(QLatin1Char('/'));
    return gProgramFolder + r;
}

// Resolves the name one component at a time. An exact match is preferred, so where "Map" and "map"
// both exist the requested spelling wins; otherwise the folder is listed and the first match
// ignoring case is used.
QString FindCaseInsensitive(const QString &folder, const QString &name)
{
    const QStringList parts = NativeRelative(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = folder;
    for (const QString &part : parts) {
        const QString exact = current + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        QString found;
        const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString &e : entries)
            if (e.compare(part, Qt::CaseInsensitive) == 0) { found = e; break; }
        // When a component has no match, the result is the requested name under folder as the
        // caller spelled it, with '/' as separator.
        if (found.isEmpty()) return folder + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        current += QLatin1Char('/') + found;
    }
    return current;
}

bool IsBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
    // Both slashes count as separators whatever the platform, and ':' rules out drive prefixes as
    // in "C:a.txt".
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.isNull()) return false;
    return true;
}

bool OpenRegularFile(QFile &file, const QString &path)
{
    // QChar() is the null character, at which the C string passed to open() would end, so a
    // different, shorter name would be opened.
    if (path.isEmpty() || path.contains(QChar())) return false;
    // Opened without blocking first: a FIFO with no writer would hold the open forever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Checks the descriptor rather than the path, so the answer concerns the very file that was
    // opened. A directory can be opened read-only too and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    // From a successful open on, the QFile owns the descriptor and closes it; on failure it still
    // belongs to this function.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

}
