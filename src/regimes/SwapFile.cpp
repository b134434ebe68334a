/*
 * Parks byte arrays in a temporary file and hands them back once. Nothing in the file names a
 * buffer, so the writing and the reading call must list the same buffers in the same order. A
 * non-empty FName is the sign that a complete file is waiting; reading it or destroying the object
 * gives it up.
 */
#include "regimes/SwapFile.h"

#include "framework/Error.h"
#include "startup/TempFiles.h"

#include <QFile>
#include <QLoggingCategory>
#include <cstring>

Q_LOGGING_CATEGORY(lcSwap, "nk3d.regimes.swap")

namespace Regime {

bool TSwapFile::Write(std::initializer_list<const QByteArray *> buffers)
{
    QString name = FName;
    try {
        // A name left from an earlier write is used again, so that file is overwritten and no
        // second one stays behind.
        if (name.isEmpty()) name = TempFiles::MakeTempFileName(QStringLiteral("regime"));
    } catch (const NkError &e) {
        qCWarning(lcSwap) << "no swap file:" << e.Message();
        return false;
    }
    QFile file(name);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QByteArray *b : buffers) {
        if (!ok) break;
        const int32_t size = static_cast<int32_t>(b->size());
        ok = file.write(reinterpret_cast<const char *>(&size), 4) == 4 && file.write(*b) == b->size();
    }
    ok = ok && file.flush();
    file.close();
    // Closing can fail too, so the error is asked once more after it.
    if (!ok || file.error() != QFileDevice::NoError) {
        qCWarning(lcSwap) << "swap file not written:" << name << file.errorString();
        QFile::remove(name);
        FName.clear();
        return false;
    }
    FName = name;
    return true;
}

bool TSwapFile::Read(std::initializer_list<QByteArray *> buffers)
{
    for (QByteArray *b : buffers) b->clear();
    if (FName.isEmpty()) return false;
    QFile file(FName);
    bool ok = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = ok ? file.readAll() : QByteArray();
    // Asked before the close, because a successful close resets the error.
    ok = ok && file.error() == QFileDevice::NoError;
    file.close();
    // The file goes before its content is judged, so a damaged one is not tried twice.
    Remove();
    qsizetype at = 0;
    for (QByteArray *b : buffers) {
        if (!ok) break;
        int32_t size = -1;
        // With fewer than four bytes left, size stays -1 and the check below fails. Buffers of 3
        // and 0 bytes make 11 bytes, and `at` moves 4, 7, 11.
        if (bytes.size() - at >= 4) std::memcpy(&size, bytes.constData() + at, 4);
        at += 4;
        ok = size >= 0 && size <= bytes.size() - at;
        if (ok) {
            *b = bytes.mid(at, size);
            at += size;
        }
    }
    // Bytes left over mean that the file was written from another list of buffers.
    ok = ok && at == bytes.size();
    if (!ok) {
        qCWarning(lcSwap) << "swap file damaged";
        for (QByteArray *b : buffers) b->clear();
    }
    return ok;
}

void TSwapFile::Remove()
{
    if (FName.isEmpty()) return;
    QFile::remove(FName);
    FName.clear();
}

}
