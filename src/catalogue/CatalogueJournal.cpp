#include "catalogue/CatalogueJournal.h"

#include "catalogue/DataSet.h"
#include "framework/Error.h"
#include "framework/Translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace Catalogue {

namespace {

[[noreturn]] void Fail(const QString &file, const QString &reason)
{
    throw NkError(TranslateText("Ошибка базы данных") + QStringLiteral(" \"") + QFileInfo(file).fileName() +
                  QStringLiteral("\":\n") + reason);
}

void SyncPath(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) Fail(path, QString::fromLocal8Bit(std::strerror(errno)));
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) Fail(path, QString::fromLocal8Bit(std::strerror(error)));
}

// Copies one database into another through SQLite's backup, so a file in write-ahead-log mode
// is read and written whole and consistent. The target's old content is replaced in one write.
void CopyDatabase(const QString &from, const QString &to, const QString &named)
{
    sqlite3 *source = nullptr, *target = nullptr;
    auto close = [&] {
        sqlite3_close(source);
        sqlite3_close(target);
    };
    auto failWith = [&](sqlite3 *db) {
        const QString reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        close();
        Fail(named, reason);
    };
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        failWith(source);
    if (sqlite3_open_v2(QFile::encodeName(to).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        failWith(target);
    sqlite3_busy_timeout(source, 5000);
    sqlite3_busy_timeout(target, 5000);
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) failWith(target);
    // Another program's lock is waited for as long as a connection would, then it fails.
    int rc, waited = 0;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) waited += sqlite3_sleep(10);
    } while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < 5000));
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) failWith(target);
    close();
}

}

TCatalogueJournal::TCatalogueJournal(QString folder) : FFolder(std::move(folder)) {}

QString TCatalogueJournal::RollbackFolder() const { return FFolder + QStringLiteral("/rollback"); }
QString TCatalogueJournal::PendingMark() const { return RollbackFolder() + QStringLiteral("/pending"); }

QStringList TCatalogueJournal::Recover()
{
    QDir rollback(RollbackFolder());
    if (!rollback.exists()) return {};
    QStringList restored;
    if (QFileInfo::exists(PendingMark())) {
        // Only whole copies carry the ".sqlite" name: a copy is renamed to it once it is synced.
        for (const QString &copy : rollback.entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name)) {
            CopyDatabase(rollback.filePath(copy), FFolder + QLatin1Char('/') + copy, copy);
            restored << copy;
        }
        if (!QFile::remove(PendingMark())) Fail(PendingMark(), TranslateText("файл не удаляется"));
        SyncPath(RollbackFolder(), true);
    }
    rollback.removeRecursively();
    return restored;
}

void TCatalogueJournal::Begin()
{
    if (FDepth++ > 0) return;
    FKept.clear();
    FMarked = false;
    // Copies a finished action left behind (a crash after its end) are of no use any more.
    if (QDir(RollbackFolder()).exists() && !QFileInfo::exists(PendingMark())) QDir(RollbackFolder()).removeRecursively();
}

TCatalogueJournal::TKept *TCatalogueJournal::Find(TDbConnection &connection)
{
    for (TKept &k : FKept)
        if (k.Connection == &connection) return &k;
    return nullptr;
}

void TCatalogueJournal::Committed(TDbConnection &connection)
{
    if (TKept *k = Find(connection)) k->Changed = true;
}

void TCatalogueJournal::BeforeWrite(TDbConnection &connection, bool commitsAtOnce)
{
    if (!Active()) return;
    if (TKept *k = Find(connection)) {
        k->Changed = k->Changed || commitsAtOnce;
        return;
    }
    // Inside a transaction the file's old state is no longer what another connection reads.
    NK_CHECK(!connection.InTransaction());
    if (!FMarked) {
        if (!QDir().mkpath(RollbackFolder())) Fail(RollbackFolder(), TranslateText("папка не создается"));
        QFile mark(PendingMark());
        if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail(PendingMark(), mark.errorString());
        mark.close();
        SyncPath(RollbackFolder(), true);
        FMarked = true;
    }
    const QString name = QFileInfo(connection.FileName()).fileName();
    const QString copy = RollbackFolder() + QLatin1Char('/') + name;
    const QString partial = copy + QStringLiteral(".part");
    QFile::remove(partial);
    CopyDatabase(connection.FileName(), partial, name);
    SyncPath(partial, false);
    QFile::remove(partial + QStringLiteral("-wal"));
    QFile::remove(partial + QStringLiteral("-shm"));
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(copy).constData()) != 0)
        Fail(copy, QString::fromLocal8Bit(std::strerror(errno)));
    SyncPath(RollbackFolder(), true);
    FKept.push_back({&connection, commitsAtOnce});
}

void TCatalogueJournal::Finish()
{
    FKept.clear();
    if (FMarked) {
        // The action's end: from here on a crash keeps the new state.
        QFile::remove(PendingMark());
        SyncPath(RollbackFolder(), true);
        QDir(RollbackFolder()).removeRecursively();
    }
    FMarked = false;
}

void TCatalogueJournal::Commit()
{
    NK_CHECK(FDepth > 0);
    if (--FDepth > 0) return;
    Finish();
}

void TCatalogueJournal::Abort()
{
    NK_CHECK(FDepth > 0);
    if (--FDepth > 0) return;
    // Put back what was written; a file that cannot be put back keeps the mark, and the next
    // opening tries again.
    try {
        // A file whose transaction is rolled back holds its old state already.
        for (const TKept &k : FKept) {
            if (k.Connection->InTransaction()) k.Connection->Rollback();
            if (!k.Changed) continue;
            const QString name = QFileInfo(k.Connection->FileName()).fileName();
            CopyDatabase(RollbackFolder() + QLatin1Char('/') + name, k.Connection->FileName(), name);
        }
    } catch (...) {
        FKept.clear();
        FMarked = false;
        throw;
    }
    Finish();
}

TCatalogueAction::TCatalogueAction(TCatalogueJournal *journal) : FJournal(journal)
{
    if (FJournal) FJournal->Begin();
}

TCatalogueAction::~TCatalogueAction()
{
    if (!FJournal || FDone) return;
    try {
        FJournal->Abort();
    } catch (...) {
    }
}

void TCatalogueAction::Abort()
{
    if (FDone) return;
    FDone = true;
    if (FJournal) FJournal->Abort();
}

void TCatalogueAction::Commit()
{
    FDone = true;
    if (FJournal) FJournal->Commit();
}

}
