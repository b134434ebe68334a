#pragma once
// Replacing a file so that it exists and is complete at every moment: the new content goes to a
// temporary file beside the target, is flushed to disk, the previous version is kept as
// "<name>.bak" through a hard link (a copy where the file system has none), and one rename puts
// the new file in place; the folder is synced after it. A crash at any point leaves either the
// old or the new file under the name, never a half one; temporaries a crash left behind carry
// our own naming and are removed by the next save of that file.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace Project {

// The system calls of a save, replaceable so tests can make each step fail. Each returns what
// its POSIX namesake returns and leaves errno set on failure.
struct TSaveCalls {
    std::function<ssize_t(int fd, const void *data, size_t size)> Write;
    std::function<int(int fd)> Sync;
    std::function<int(const char *from, const char *to)> Link;
    std::function<int(const char *from, const char *to)> Rename;
    std::function<int(const char *path, int flags, mode_t mode)> Open;
    static TSaveCalls System();
};

class TSafeFileWriter {
public:
    enum class TResult { Saved, Failed, TargetIsFolder };

    TSaveCalls Calls = TSaveCalls::System();

    // Writes `image` as `fileName`, keeping the previous version as "<fileName>.bak". On any
    // failure the previous file and ".bak" are as they were and no temporary is left. A name
    // that is a symbolic link writes the file it points to (the link stays); a file without
    // write permission is refused, not replaced.
    TResult Write(const QString &fileName, const QByteArray &image);
    // Why the last write failed (for the log; users get a translated message).
    const QString &LastError() const { return FError; }
    // The same for the user: the system's reason in the user's language ("нет места на
    // диске", "нет доступа", ...).
    const QString &Reason() const { return FReason; }
    // The system's reason of an errno value, for the user.
    static QString UserReason(int error);

    // Temporaries of `fileName` this writer names: "." + file name + ".nk3d-" + six characters.
    static bool IsTemporaryOf(const QString &fileName, const QString &candidate);
    // Puts a second name on the file (a hard link, or a copy where links are not possible),
    // never replacing an existing `to`. False with errno-like reason in `error` otherwise.
    bool KeepCopy(const QString &from, const QString &to, QString *error = nullptr, int *code = nullptr);

private:
    bool Fail(const QString &text, const QString &reason);
    int CreateTemporary(const QString &folder, const QString &fileName, QString &path);
    QString FError;
    QString FReason;
};

// The name under which a recovered project's damaged original is kept: "<base>.damaged.3di".
QString DamagedOriginalName(const QString &fileName);

}
