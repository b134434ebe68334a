/*
 * Writes two kinds of diagnostics below the program folder: a growing log of exceptions, and a
 * numbered dump of allocations not yet released. Exceptions are appended one record at a time,
 * with a single older log kept. Allocations are held in one shared list that callers fill and
 * empty by hand, and the dump reads it without changing it, so a second dump repeats whatever is
 * still tracked.
 */
#include "startup/ErrorLog.h"

#include "framework/Paths.h"
#include "framework/Translate.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace ErrorLog {

QString ExceptionLogPath() { return Paths::Join(QStringLiteral("\\Errors\\Exceptions.log")); }

QString WriteException(const QString &message, const QString &type)
{
    if (Paths::ProgramFolder().isEmpty()) return {};
    const QString path = ExceptionLogPath();
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A missing file has size 0 and passes this test. A log of exactly 1048576 bytes is still
    // appended to; one byte more and it is moved.
    if (QFileInfo(path).size() > 1024 * 1024) {
        const QString old = Paths::Join(QStringLiteral("\\Errors\\Exceptions.old.log"));
        // QFile::rename does not overwrite, so the earlier old log must go first.
        QFile::remove(old);
        QFile::rename(path, old);
    }
    QFile f(path);
    const QString record = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QStringLiteral("  ") +
                           (type.isEmpty() ? QStringLiteral("unknown") : type) + QStringLiteral("\n") + message +
                           QStringLiteral("\n\n");
    // Encoding up front lets the count returned by write be compared in bytes; a Cyrillic letter
    // takes two in UTF-8.
    const QByteArray bytes = record.toUtf8();
    // A full disk shows itself only when the buffer goes out.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size() && f.flush()) return {};
    return TranslateText("Журнал ошибок не записан: ") + QDir::toNativeSeparators(path) + QStringLiteral("\n") + f.errorString();
}

QString TypeName(const std::type_info &type)
{
    int status = 0;
    // The returned buffer is allocated with malloc and must be released with free. On failure it
    // is null, which free accepts, and the raw name is used.
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString result = QString::fromUtf8(status == 0 && name ? name : type.name());
    std::free(name);
    return result;
}
}

namespace {
// The list is built on first use, so it is ready even for a call made during static
// initialisation.
std::vector<TAllocInfo> &Tracked()
{
    static std::vector<TAllocInfo> list;
    return list;
}
}

void TrackAllocation(const void *address, std::size_t size, const QString &file, int line)
{
    Tracked().push_back({address, size, file, line});
}

// Removes just the first record with this address and leaves at once, since erasing invalidates
// the iterator. An unknown address is ignored.
void UntrackAllocation(const void *address)
{
    auto &list = Tracked();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->address == address) {
            list.erase(it);
            return;
        }
}

void ClearTrackedAllocations() { Tracked().clear(); }

QString DumpUnfreed()
{
    const auto &list = Tracked();
    if (list.empty()) return QString();
    QStringList lines;
    std::size_t total = 0;
    for (const TAllocInfo &a : list) {
        QString file = a.file;
        const QString base = QFileInfo(Paths::ProgramFolder()).absolutePath();
        if (!base.isEmpty() && file.startsWith(base + QLatin1Char('/'))) file = file.mid(base.size() + 1);
        const QString line = QString::asprintf("| %-100s|\t%-5d\t|%-8d | \n", file.toLocal8Bit().constData(), a.line, int(a.size));
        lines << line;
        qDebug().noquote() << line;
        total += a.size;
    }
    lines << QStringLiteral("--------------------------------------------------\n")
          << QString::asprintf("Total Unfreed: %d bytes\n", int(total));
    qDebug().noquote() << lines.at(lines.size() - 2) << lines.last();
    QDir().mkpath(Paths::Join(QStringLiteral("\\Errors")));
    QString path;
    // Stops at the first unused number, so earlier dumps are not overwritten.
    for (int n = 0;; ++n) {
        path = Paths::Join(QStringLiteral("\\Errors\\DumpUnfreed%1.log").arg(n));
        if (!QFileInfo::exists(path)) break;
    }
    QFile f(path);
    // By now the lines have already gone to the debug output, so only the file is lost.
    if (!f.open(QIODevice::WriteOnly)) return QString();
    for (const QString &l : lines) f.write((l + QLatin1Char('\n')).toLocal8Bit());
    return path;
}
