/*
 * Replaces a file through a temporary neighbour and renames. Write resolves links, refuses
 * unsuitable targets, clears stale temporaries, fills and syncs a new one, gives the previous file
 * a second name, and then renames twice: new file into place, second name to ".bak". The order
 * matters: until the first rename the target is untouched, so a failure before it only has to
 * remove temporaries. Failures pass through Fail, which keeps one text for the log and one for the
 * user. Steps that report through errno have it copied before another call can change it.
 */
#include "project/SafeSave.h"

#include "framework/Translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSafeSave, "nk3d.project.save")

namespace Project {

namespace {
// Shared by the code that makes temporary names and the code that recognises them; a change here
// leaves temporaries with the former mark unrecognised.
const QString kTemporaryMark = QStringLiteral(".nk3d-");
constexpr int kSuffixLength = 6;

QByteArray Native(const QString &path) { return QFile::encodeName(path); }

QString RandomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < kSuffixLength; ++i)
        out += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return out;
}

// The name lies in the target's own folder because rename cannot cross file systems. For "a.3di"
// in "/p" it looks like "/p/.a.3di.nk3d-Xy12Zq".
QString TemporaryName(const QString &folder, const QString &fileName)
{
    return folder + QStringLiteral("/.") + fileName + kTemporaryMark + RandomSuffix();
}

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A file system without hard links answers with one of these; anything else is a real failure.
bool LinksUnsupported(int error)
{
    // EMLINK means the file has reached its limit of links; a copy helps there as well.
    return error == EPERM || error == EXDEV || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK ||
           error == ENOSYS;
}

// A rename lasts through a power loss only once the folder itself is synced. Failure is not passed
// on, since the new file is already in place by then.
void SyncFolder(const QString &folder)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) != 0) qCWarning(lcSafeSave) << "folder not synced:" << folder << SystemError(errno);
    ::close(fd);
}
}

TSaveCalls TSaveCalls::System()
{
    TSaveCalls c;
    c.Write = [](int fd, const void *data, size_t size) { return ::write(fd, data, size); };
    c.Sync = [](int fd) { return ::fsync(fd); };
    c.Link = [](const char *from, const char *to) { return ::link(from, to); };
    c.Rename = [](const char *from, const char *to) { return ::rename(from, to); };
    c.Open = [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    return c;
}

QString DamagedOriginalName(const QString &fileName)
{
    // "Plan.3DI" becomes "Plan.damaged.3di"; a name without the extension just gets the ending
    // added.
    QString base = fileName;
    if (base.endsWith(QStringLiteral(".3di"), Qt::CaseInsensitive)) base.chop(4);
    return base + QStringLiteral(".damaged.3di");
}

bool TSafeFileWriter::IsTemporaryOf(const QString &fileName, const QString &candidate)
{
    const QString prefix = QLatin1Char('.') + QFileInfo(fileName).fileName() + kTemporaryMark;
    // The exact length keeps out longer names that merely share the prefix: for "a.3di" the prefix
    // has 12 characters, so only names of 18 match.
    return candidate.size() == prefix.size() + kSuffixLength && candidate.startsWith(prefix);
}

QString TSafeFileWriter::UserReason(int error)
{
    switch (error) {
    case ENOSPC: return TranslateText(QStringLiteral("нет места на диске"));
    case EDQUOT: return TranslateText(QStringLiteral("превышена дисковая квота"));
    case EACCES:
    case EPERM: return TranslateText(QStringLiteral("нет доступа"));
    case EROFS: return TranslateText(QStringLiteral("файловая система только для чтения"));
    case EIO: return TranslateText(QStringLiteral("ошибка ввода-вывода"));
    default: return SystemError(error);
    }
}

bool TSafeFileWriter::Fail(const QString &text, const QString &reason)
{
    FError = text;
    FReason = reason;
    qCWarning(lcSafeSave) << text;
    return false;
}

int TSafeFileWriter::CreateTemporary(const QString &folder, const QString &fileName, QString &path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = TemporaryName(folder, fileName);
        const int fd = Calls.Open(Native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try with a new suffix; other errors return at
        // once with errno intact for the caller.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

namespace {
// Writes the whole buffer and flushes it to disk; false with errno set.
bool WriteAll(const TSaveCalls &calls, int fd, const char *data, size_t size)
{
    // One call may take only part of the data: if 4 of 10 bytes go out, the next round starts at
    // the fifth with 6 left. An empty buffer skips the loop and is still synced.
    while (size > 0) {
        const ssize_t n = calls.Write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno and could repeat forever, so it is turned into
            // an I/O error.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return calls.Sync(fd) == 0;
}
}

bool TSafeFileWriter::KeepCopy(const QString &from, const QString &to, QString *error, int *code)
{
    const auto failWith = [&](int e, const QString &text) {
        if (error) *error = text;
        if (code) *code = e;
        return false;
    };
    const QByteArray source = Native(from), target = Native(to);
    // Link fails with EEXIST when the second name is taken. That is not among the errors leading
    // to a copy, so the existing file stays; O_EXCL below gives the copy the same rule.
    if (Calls.Link(source.constData(), target.constData()) == 0) return true;
    const int linkError = errno;
    if (!LinksUnsupported(linkError)) return failWith(linkError, SystemError(linkError));
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return failWith(EIO, in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return failWith(EIO, in.errorString());
    const int fd = Calls.Open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        return failWith(e, SystemError(e));
    }
    struct stat st {};
    if (::stat(source.constData(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    const bool written = WriteAll(Calls, fd, bytes.constData(), size_t(bytes.size()));
    const int writeError = errno;
    // Close stands first in the condition so that the descriptor is released after a failed write
    // too; the write's errno was saved above because close may overwrite it.
    if (::close(fd) != 0 || !written) {
        const int e = written ? errno : writeError;
        ::unlink(target.constData());
        return failWith(e, SystemError(e));
    }
    return true;
}

TSafeFileWriter::TResult TSafeFileWriter::Write(const QString &fileName, const QByteArray &image)
{
    FError.clear();
    FReason.clear();
    // A link is saved through: the file it names gets the new content, the link stays a link.
    QFileInfo info(fileName);
    // The limit of 40 steps ends a chain of links that runs in a circle. Folder, name and target
    // come from the resolved file, so the temporaries and the ".bak" lie beside it, not beside the
    // link.
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth) info = QFileInfo(info.symLinkTarget());
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    const QString target = info.absoluteFilePath();
    const QByteArray targetNative = Native(target);

    struct stat old {};
    const bool exists = ::stat(targetNative.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        Fail(target + QStringLiteral(" is a folder"), {});
        return TResult::TargetIsFolder;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        Fail(target + QStringLiteral(" is not a regular file"), TranslateText(QStringLiteral("это не обычный файл")));
        return TResult::Failed;
    }
    // A read-only file is the user's word that it must not change (also for an owner the system
    // would let through).
    if (exists && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(targetNative.constData(), W_OK) != 0)) {
        Fail(target + QStringLiteral(" is read-only"), TranslateText(QStringLiteral("файл только для чтения")));
        return TResult::Failed;
    }

    // What an interrupted save of this file left behind.
    const QStringList stale = QDir(folder).entryList({QLatin1Char('.') + name + kTemporaryMark + QLatin1Char('*')},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &s : stale)
        if (IsTemporaryOf(name, s)) QFile::remove(folder + QLatin1Char('/') + s);

    QString temporary;
    const int fd = CreateTemporary(folder, name, temporary);
    if (fd < 0) {
        const int error = errno;
        Fail(QStringLiteral("cannot create a temporary file in ") + folder + QStringLiteral(": ") + SystemError(error),
             UserReason(error));
        return TResult::Failed;
    }
    const QByteArray temporaryNative = Native(temporary);
    // The new file keeps who may read the old one.
    if (exists) ::fchmod(fd, old.st_mode & 07777);
    const bool written = WriteAll(Calls, fd, image.constData(), size_t(image.size()));
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporaryNative.constData());
        const int error = written ? errno : writeError;
        Fail(QStringLiteral("cannot write ") + temporary + QStringLiteral(": ") + SystemError(error), UserReason(error));
        return TResult::Failed;
    }

    // The previous version gets a second name first; it becomes the ".bak" only after the new
    // file is in place, so a failed rename leaves the old ".bak" too.
    QString keptOld;
    if (exists) {
        QString error;
        int code = EIO;
        bool kept = false;
        for (int attempt = 0; attempt < 100 && !kept; ++attempt) {
            keptOld = TemporaryName(folder, name);
            kept = KeepCopy(target, keptOld, &error, &code);
            // A file under that name means a collision, worth a new suffix. If none is there, the
            // failure has another cause and repeating would not help; KeepCopy has already
            // unlinked its own unfinished copy.
            if (!kept && !QFile::exists(keptOld)) break;
        }
        if (!kept) {
            ::unlink(temporaryNative.constData());
            Fail(QStringLiteral("cannot keep the previous version of ") + target + QStringLiteral(": ") + error, UserReason(code));
            return TResult::Failed;
        }
    }
    const QByteArray keptNative = Native(keptOld);
    // Rename swaps the name in one step; the old content lives on under keptOld, which is empty
    // when there was no previous file.
    if (Calls.Rename(temporaryNative.constData(), targetNative.constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporaryNative.constData());
        // Removes just the second name; the previous file still stands under its own.
        if (exists) ::unlink(keptNative.constData());
        Fail(QStringLiteral("cannot rename to ") + target + QStringLiteral(": ") + SystemError(renameError), UserReason(renameError));
        return TResult::Failed;
    }
    if (exists && Calls.Rename(keptNative.constData(), Native(target + QStringLiteral(".bak")).constData()) != 0) {
        // The save itself is done; only the safety copy is missing.
        qCWarning(lcSafeSave) << "previous version not kept as .bak:" << SystemError(errno);
        ::unlink(keptNative.constData());
    }
    // Comes after both renames so that one sync covers the new file and the ".bak".
    SyncFolder(folder);
    return TResult::Saved;
}

}
