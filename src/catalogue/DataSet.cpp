/*
 * Gives the catalogue tables record-by-record access to an SQLite file. A connection owns the Qt
 * database handle and the transaction flag, and tells the journal about writes before they happen.
 * A data set keeps one record in FValues, filled by walking a selection with Next or by Locate,
 * and writes it back through Edit or Insert followed by Post. Selections, look-ups and updates run
 * straight on the driver's sqlite3 handle when there is one, with Qt queries as the second way;
 * inserts and deletes use Qt queries. The functions at the end create tables and add missing
 * columns through the same connection.
 */
#include "catalogue/DataSet.h"

#include "catalogue/CatalogueJournal.h"
#include "framework/Error.h"
#include "framework/Translate.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlRecord>
#include <sqlite3.h>

namespace Catalogue {

namespace {
// A connection keeps a pointer to its entry here, so the entries have to last as long as the
// program.
const TSqlDialect kDialects[] = {
    {QStringLiteral("QSQLITE"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
};
// Qt keeps its connections in one list by name, and adding a name again replaces the older
// connection; the counter keeps the names apart.
QAtomicInt gConnectionCounter;
}

// The declared type for a new column. It does not survive a round trip for every type: ftSmallint
// is declared INTEGER and TypeOf reads it back as ftInteger.
QString TSqlDialect::TypeName(TFieldType type) const
{
    switch (type) {
    case ftAutoInc: return KeyType;
    case ftInteger:
    case ftSmallint: return QStringLiteral("INTEGER");
    case ftBoolean: return QStringLiteral("BOOLEAN");
    case ftFloat: return QStringLiteral("FLOAT");
    case ftBlob: return QStringLiteral("BLOB");
    case ftMemo: return QStringLiteral("MEMO");
    case ftDateTime: return QStringLiteral("DATETIME");
    default: return QStringLiteral("TEXT");
    }
}

// Goes by the start of the declared type, so a length does not matter: "varchar(40)" gives
// ftWideString. The key is ftAutoInc whatever its declaration says.
TFieldType TSqlDialect::TypeOf(const QString &declared, bool isKey) const
{
    const QString t = declared.toUpper();
    if (isKey) return ftAutoInc;
    if (t.startsWith(QLatin1String("INT"))) return ftInteger;
    if (t.startsWith(QLatin1String("BOOL")) || t == QLatin1String("BIT")) return ftBoolean;
    if (t.startsWith(QLatin1String("FLOAT")) || t.startsWith(QLatin1String("REAL")) ||
        t.startsWith(QLatin1String("DOUBLE")))
        return ftFloat;
    if (t.startsWith(QLatin1String("BLOB"))) return ftBlob;
    if (t.startsWith(QLatin1String("MEMO"))) return ftMemo;
    if (t.startsWith(QLatin1String("DATE"))) return ftDateTime;
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("VARCHAR")) ||
        t.startsWith(QLatin1String("CHAR")))
        return ftWideString;
    return ftUnknown;
}

// Answers name and declared type in table order. SQLite gives no rows, and no error, for a table
// that does not exist, and TableExists relies on that.
std::vector<std::pair<QString, QString>> TSqlDialect::Columns(QSqlDatabase &db, const QString &table) const
{
    std::vector<std::pair<QString, QString>> columns;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Quoted(table))))
        throw NkError(q.lastError().text());
    while (q.next()) columns.emplace_back(q.value(1).toString(), q.value(2).toString());
    return columns;
}

// Raises for a driver without an entry, so a connection that was made has a dialect.
const TSqlDialect &DialectFor(const QString &driver)
{
    for (const TSqlDialect &d : kDialects)
        if (d.Driver == driver) return d;
    throw NkError(TranslateText("Неизвестный драйвер базы данных: ") + driver);
}

// Makes a name usable inside SQL text, where it cannot be bound as a value. Inner quotes are
// doubled: a"b becomes "a""b".
QString Quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// --- connection ---------------------------------------------------------------------------

TDbConnection::TDbConnection(const QString &fileName, const QString &driver, int busyTimeoutMs)
    : FFileName(fileName), FDialect(&DialectFor(driver))
{
    FName = QStringLiteral("nk3d-catalogue-%1").arg(gConnectionCounter.fetchAndAddOrdered(1));
    FDb = QSqlDatabase::addDatabase(driver, FName);
    FDb.setDatabaseName(fileName);
    // Another program may hold the file for a moment: wait rather than fail.
    FDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!FDb.open()) Fail(FDb.lastError().text());
    // A file that is not a database only shows itself at the first statement.
    QSqlQuery probe(FDb);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) Fail(probe.lastError().text());
    // A write-ahead log keeps a crash from damaging the file and makes single-row posts cheap.
    probe.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // A commit is on the disk before the catalogue's journal lets go of the old state.
    probe.exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

TDbConnection::~TDbConnection()
{
    FDb.close();
    // The handle has to be let go before the name is removed, since Qt takes a connection with a
    // live handle as still in use.
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FName);
}

QString DatabaseReason(const QString &driverText)
{
    // SQLite's own texts, in the user's language; the original stays beside it for support.
    static const struct {
        const char *Sqlite;
        const char *Text;
    } reasons[] = {
        {"database is locked", "база данных занята другой программой"},
        {"database or disk is full", "нет места на диске"},
        {"attempt to write a readonly database", "файл базы данных открыт только для чтения"},
        {"file is not a database", "файл не является базой данных"},
        {"database disk image is malformed", "файл базы данных поврежден"},
        {"unable to open database file", "файл базы данных не открывается"},
        {"disk I/O error", "ошибка чтения или записи диска"},
    };
    // The first text found anywhere in the message wins, since the driver may put its own words
    // around SQLite's.
    for (const auto &r : reasons)
        if (driverText.contains(QLatin1String(r.Sqlite), Qt::CaseInsensitive))
            return TranslateText(QString::fromUtf8(r.Text)) + QStringLiteral(" (") + driverText.trimmed() + QLatin1Char(')');
    // The data set's own messages, such as a missing field, also come through here and stay as
    // they are.
    return driverText;
}

void TDbConnection::Fail(const QString &driverText) const
{
    throw NkError(TranslateText("Ошибка базы данных") + QStringLiteral(" \"") +
                  QFileInfo(FFileName).fileName() + QStringLiteral("\":\n") + DatabaseReason(driverText));
}

// Prepares, binds and runs one statement, its values matching the "?" marks in order. A failure is
// raised, so the answered query has run.
QSqlQuery TDbConnection::Exec(const QString &sql, const QVariantList &values)
{
    // The first word decides: "ALTER TABLE ..." gives ALTER and counts as a write, so the journal
    // copies the file's old state before the statement runs.
    const QString verb = sql.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toUpper();
    if (verb != QLatin1String("SELECT") && verb != QLatin1String("PRAGMA")) BeforeWrite();
    QSqlQuery q(FDb);
    if (!q.prepare(sql)) Fail(q.lastError().text());
    for (const QVariant &v : values) q.addBindValue(v);
    if (!q.exec()) Fail(q.lastError().text());
    return q;
}

bool TDbConnection::TableExists(const QString &table)
{
    return !FDialect->Columns(FDb, table).empty();
}

void TDbConnection::BeforeWrite()
{
    // Outside a transaction the write commits at once.
    if (Journal) Journal->BeforeWrite(*this, !FInTransaction);
}

// Transactions do not nest here; a caller that may already be inside one asks InTransaction first,
// as TCatalogueEdit does.
void TDbConnection::Begin()
{
    NK_CHECK(!FInTransaction);
    // The journal has to copy the file before BEGIN, as it refuses a first copy inside a
    // transaction. Nothing is committed yet, so it gets false; Commit reports the change later.
    if (Journal) Journal->BeforeWrite(*this, false);
    QSqlQuery q(FDb);
    // IMMEDIATE takes the write lock now, so another program's lock is met here and not at a write
    // halfway through the action.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) Fail(q.lastError().text());
    FInTransaction = true;
}

void TDbConnection::Commit()
{
    QSqlQuery q(FDb);
    // A failed commit raises with the flag still set, so the caller can see the open transaction
    // and roll it back.
    if (!q.exec(QStringLiteral("COMMIT"))) Fail(q.lastError().text());
    FInTransaction = false;
    if (Journal) Journal->Committed(*this);
}

void TDbConnection::Rollback()
{
    QSqlQuery q(FDb);
    q.exec(QStringLiteral("ROLLBACK"));
    FInTransaction = false;
}

// --- data set -----------------------------------------------------------------------------

TDataSet::TDataSet(TDbConnection &connection, QString table, QString keyField)
    : FConnection(&connection), FTable(std::move(table)), FKeyField(std::move(keyField))
{
    // The data set keeps a plain pointer to the connection, which therefore has to outlive it.
    RefreshFields();
}

// Reads the column list anew and drops all that was built on the old one: indexes, remembered
// places, prepared statements and the current record. A data set sees columns added to its table
// only after this runs.
void TDataSet::RefreshFields()
{
    FImageHeld = false;
    FFields.clear();
    FIndexByUpper.clear();
    FIndexExact.clear();
    FLiteralIndex.clear();
    FLiteralPlaces.clear();
    FNamedPlaces.clear();
    FLocate.reset();
    FUpdate.reset();
    FDirectLocate.reset();
    FDirectUpdates.clear();
    FLastUpdate.reset();
    FLastChanged.clear();
    FInsert.reset();
    FDelete.reset();
    const auto columns = FConnection->Dialect().Columns(FConnection->Database(), FTable);
    if (columns.empty())
        FConnection->Fail(TranslateText("Нет таблицы ") + FTable);
    for (const auto &[name, declared] : columns) {
        // The key is marked read-only, which keeps it out of the UPDATE and INSERT lists and makes
        // SetValue ignore it.
        const bool key = name.compare(FKeyField, Qt::CaseInsensitive) == 0;
        FIndexByUpper.insert(name.toUpper(), static_cast<int>(FFields.size()));
        FIndexExact.insert(name, static_cast<int>(FFields.size()));
        FFields.push_back({name, FConnection->Dialect().TypeOf(declared, key), key});
    }
    FKeyIndex = FieldIndex(FKeyField);
    if (FKeyIndex < 0) FConnection->Fail(TranslateText("Нет ключевого поля ") + FKeyField);
    // FValues runs parallel to FFields: one index serves both, and the statement readers count on
    // the equal length.
    FValues.assign(FFields.size(), QVariant());
    FHasRecord = false;
}

// Tries the exact spelling first and upper-cases the name only when that misses. Answers -1 for an
// unknown name, where Require raises.
int TDataSet::FieldIndex(const QString &name) const
{
    const auto exact = FIndexExact.constFind(name);
    if (exact != FIndexExact.constEnd()) return exact.value();
    const auto it = FIndexByUpper.constFind(name.toUpper());
    return it == FIndexByUpper.constEnd() ? -1 : it.value();
}

// Remembers the index by literal, so the conversion to QString and the look-up happen once.
// RefreshFields empties the memory because the indexes may shift.
int TDataSet::LiteralIndex(const char *name)
{
    const auto it = FLiteralIndex.find(name);
    if (it != FLiteralIndex.end()) return it->second;
    const int i = Require(QString::fromLatin1(name));
    FLiteralIndex.emplace(name, i);
    return i;
}

// Places fill up in order: a pair is kept only when its place is the next free one, and an
// existing place is not replaced.
int TDataSet::LiteralIndexFirst(std::size_t place, const char *name)
{
    const int i = LiteralIndex(name);
    if (place == FLiteralPlaces.size()) FLiteralPlaces.emplace_back(name, i);
    return i;
}

// For callers that ask for the same names in the same order. At a place holding another name the
// index is still right, since the name is compared first and looked up when it differs.
int TDataSet::NamedIndexAt(std::size_t place, const QString &name)
{
    if (place < FNamedPlaces.size() && FNamedPlaces[place].first == name) return FNamedPlaces[place].second;
    const int i = Require(name);
    if (place == FNamedPlaces.size()) FNamedPlaces.emplace_back(name, i);
    return i;
}

int TDataSet::Require(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0) FConnection->Fail(TranslateText("Нет поля ") + FTable + QLatin1Char('.') + name);
    return i;
}

// Owns one raw SQLite statement. Free is passed as the deleter to the pointers that hold it; it
// accepts null and finalizes the statement before the holder goes.
struct TDataSet::TDirectSelection {
    sqlite3_stmt *Statement = nullptr;
    static void Free(TDirectSelection *s)
    {
        if (s && s->Statement) sqlite3_finalize(s->Statement);
        delete s;
    }
};

namespace {
// The null of a column as the Qt driver gives it: typed by the column's declared type.
QVariant TypedNull(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc: return QVariant(QMetaType::fromType<int>());
    case ftBoolean: return QVariant(QMetaType::fromType<bool>());
    case ftFloat: return QVariant(QMetaType::fromType<double>());
    case ftBlob: return QVariant(QMetaType::fromType<QByteArray>());
    default: return QVariant(QMetaType::fromType<QString>());
    }
}

// Puts the value into the variant in place when it holds that type already (a column mostly
// holds the type it held in the record before); data() also ends a typed null.
template <class T> void PutHeld(QVariant &v, T &&value)
{
    using V = std::decay_t<T>;
    // data() detaches a shared variant first, so writing in place does not reach the copies Edit
    // put into FSavedValues.
    if (v.typeId() == QMetaType::fromType<V>().id()) *static_cast<V *>(v.data()) = std::forward<T>(value);
    else v = QVariant::fromValue(std::forward<T>(value));
}

// The values the Qt driver would give: integers as qlonglong, floats as double; with the
// columns, nulls typed as the driver types them.
void ReadStatementRow(sqlite3_stmt *st, std::vector<QVariant> &values, const std::vector<TFieldDef> *fields = nullptr)
{
    // Reads as many columns as there are values; OpenDirect and DirectLocate compare the two
    // counts beforehand.
    const int n = static_cast<int>(values.size());
    for (int i = 0; i < n; ++i) {
        QVariant &v = values[static_cast<std::size_t>(i)];
        // SQLite types each value, not the column, so a column may give an integer in one record
        // and a float in the next.
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: PutHeld(v, static_cast<qlonglong>(sqlite3_column_int64(st, i))); break;
        case SQLITE_FLOAT: PutHeld(v, sqlite3_column_double(st, i)); break;
        case SQLITE_TEXT:
            PutHeld(v, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
            break;
        case SQLITE_BLOB: {
            // SQLite answers a null pointer for a blob of no bytes, so the length is asked for
            // only when there is data.
            const void *data = sqlite3_column_blob(st, i);
            PutHeld(v, QByteArray(static_cast<const char *>(data), data ? sqlite3_column_bytes(st, i) : 0));
            break;
        }
        default:
            // Without the column list a null becomes an invalid variant; Next reads that way,
            // while DirectLocate passes the columns and gets typed nulls.
            if (fields) v = TypedNull((*fields)[static_cast<std::size_t>(i)].Type);
            else if (v.isValid()) v = QVariant();
            break;
        }
    }
}

// Binds as the Qt driver does (null texts and byte arrays as NULL); false for a value of
// another kind, which the Qt driver then binds.
bool BindStatementValue(sqlite3_stmt *st, int at, const QVariant &v)
{
    // Positions count from 1. A date-time variant, for example, falls to the default and answers
    // false.
    switch (v.typeId()) {
    case QMetaType::UnknownType: return sqlite3_bind_null(st, at) == SQLITE_OK;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return sqlite3_bind_int64(st, at, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(st, at, v.toDouble()) == SQLITE_OK;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(v.constData());
        if (text.isNull()) return sqlite3_bind_null(st, at) == SQLITE_OK;
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the UTF-8 bytes die when
        // this block ends.
        return sqlite3_bind_text(st, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(v.constData());
        if (bytes.isNull()) return sqlite3_bind_null(st, at) == SQLITE_OK;
        return sqlite3_bind_blob(st, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: return false;
    }
}
}

// Ends the walk in either form and forgets a held image. FValues and FHasRecord are left alone, so
// a caller that leaves the record clears the flag itself.
void TDataSet::CloseSelection()
{
    FImageHeld = false;
    FSelection.reset();
    FDirect.reset();
}

bool TDataSet::OpenDirect(const QString &sql)
{
    // Prepared answers the statement already in the slot without comparing the SQL, so the old one
    // has to go first.
    FDirect.reset();
    sqlite3_stmt *statement = Prepared(FDirect, sql);
    if (!statement) return false;
    // The statement's columns are the data set's (both read "*" in table order).
    if (sqlite3_column_count(statement) != static_cast<int>(FFields.size())) {
        // False sends OpenAll to a Qt query for the same SQL.
        FDirect.reset();
        return false;
    }
    return true;
}

// Starts a walk over the whole table in key order and stands on its first record, or on none when
// the table is empty. An unposted edit is dropped.
void TDataSet::OpenAll(const QString &fields)
{
    Cancel();
    CloseSelection();
    // A forward-only walk does not know its length, so the number of records is counted by a
    // statement of its own.
    QSqlQuery count = FConnection->Exec(QStringLiteral("SELECT count(*) FROM ") + Quoted(FTable));
    FCount = count.next() ? count.value(0).toInt() : 0;
    // Every column in the data set's own order, whatever list the caller selects.
    // Every column in the data set's own order. Blob columns the caller does not list come as
    // NULL: a table's rows read their listed columns only, and a row that needs its blobs
    // locates its own record.
    QString columns = QStringLiteral("*");
    if (fields.trimmed() != QLatin1String("*")) {
        QStringList listed = fields.split(QLatin1Char(','));
        for (QString &f : listed) f = f.trimmed();
        QStringList list;
        bool deferred = false;
        for (const TFieldDef &f : FFields) {
            // NULL holds the skipped blob's place. With columns ID, Name, Picture (a blob) and
            // "ID, Name" asked for, the list is "ID","Name",NULL, so column 2 still belongs to
            // field 2.
            const bool skip = f.Type == ftBlob && !listed.contains(f.Name, Qt::CaseInsensitive);
            deferred = deferred || skip;
            list << (skip ? QStringLiteral("NULL") : Quoted(f.Name));
        }
        if (deferred) columns = list.join(QLatin1Char(','));
    }
    const QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + Quoted(FTable) + QStringLiteral(" ORDER BY ") +
                        Quoted(FKeyField);
    if (!OpenDirect(sql)) {
        auto q = std::make_unique<QSqlQuery>(FConnection->Database());
        q->setForwardOnly(true);
        if (!q->exec(sql)) FConnection->Fail(q->lastError().text());
        FSelection = std::move(q);
    }
    // Next counts up from here, so the first record gets number 0.
    FRecNo = -1;
    Next();
}

// Leaves the data set without a record or selection, so the next Locate reads the file again even
// for the key it stood on.
void TDataSet::OpenEmpty()
{
    Cancel();
    CloseSelection();
    FHasRecord = false;
    FCount = 0;
    FRecNo = -1;
}

// Steps whichever selection is open. At the end the selection is closed, so one more call finds
// none and simply leaves no record.
void TDataSet::Next()
{
    if (FDirect) {
        sqlite3_stmt *st = FDirect->Statement;
        const int step = sqlite3_step(st);
        if (step != SQLITE_ROW) {
            // The text is copied before CloseSelection finalizes the statement through which it is
            // reached.
            const QString error = step == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st)));
            FHasRecord = false;
            CloseSelection();
            if (!error.isEmpty()) FConnection->Fail(error);
            return;
        }
        ++FRecNo;
        ReadStatementRow(st, FValues);
        FHasRecord = true;
        return;
    }
    if (!FSelection) {
        FHasRecord = false;
        return;
    }
    if (FSelection->next()) {
        ++FRecNo;
        ReadCurrent();
    } else {
        FHasRecord = false;
        FSelection.reset();
    }
}

void TDataSet::ReadCurrent()
{
    const int n = static_cast<int>(FFields.size());
    for (int i = 0; i < n; ++i) FValues[static_cast<std::size_t>(i)] = FSelection->value(i);
    FHasRecord = true;
}

// Fills an empty slot or answers the statement it holds, whatever the SQL passed. Null means that
// the driver gives no sqlite3 handle and the caller has to go through Qt; a statement SQLite
// refuses is raised as an error.
sqlite3_stmt *TDataSet::Prepared(std::unique_ptr<TDirectSelection, void (*)(TDirectSelection *)> &slot, const QString &sql)
{
    if (slot) return slot->Statement;
    QSqlDriver *driver = FConnection->Database().driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    // The variant's type name tells whether the pointer inside is an SQLite connection; only then
    // may it be cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!db) return nullptr;
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        FConnection->Fail(error);
    }
    slot = std::unique_ptr<TDirectSelection, void (*)(TDirectSelection *)>(new TDirectSelection{statement}, &TDirectSelection::Free);
    return statement;
}

// The result tells whether this way could be used at all, and `found` whether the key exists. On a
// miss FValues keeps its old content, so Locate has to clear FHasRecord.
bool TDataSet::DirectLocate(int32_t key, bool &found)
{
    sqlite3_stmt *st = Prepared(FDirectLocate, QStringLiteral("SELECT * FROM ") + Quoted(FTable) + QStringLiteral(" WHERE ") +
                                                   Quoted(FKeyField) + QStringLiteral(" = ?"));
    if (!st || sqlite3_column_count(st) != static_cast<int>(FFields.size())) return false;
    sqlite3_bind_int64(st, 1, key);
    const int step = sqlite3_step(st);
    found = step == SQLITE_ROW;
    if (found) ReadStatementRow(st, FValues, &FFields);
    // The error text is taken before the reset. The reset itself matters because a statement left
    // standing on a row keeps its read of the file open.
    const QString error = step == SQLITE_ROW || step == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st)));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!error.isEmpty()) FConnection->Fail(error);
    return true;
}

// Writes only the changed columns. FChanged has one character per field: with four fields of which
// the last two changed it is "0011", and the statement sets those two, bound at 1 and 2, with the
// key at 3. True also means that nothing had to be written; false means that this way cannot be
// used.
bool TDataSet::DirectUpdate()
{
    bool any = false;
    if (FUnread) {
        // An edit over an image has no saved values to compare with, so its marks were set by the
        // setters.
        any = FChanged.contains('1');
    } else {
        FChanged.fill('0', static_cast<qsizetype>(FFields.size()));
        // A field beyond the saved values counts as changed.
        for (std::size_t i = 0; i < FFields.size(); ++i)
            if (!FFields[i].ReadOnly && (i >= FSavedValues.size() || FValues[i] != FSavedValues[i])) {
                FChanged[static_cast<qsizetype>(i)] = '1';
                any = true;
            }
    }
    FUpdated = true;
    if (!any) return true;  // the record holds these values already
    // Rows posted one after another often change the same columns; an equal mask reuses the last
    // statement without a look-up in the map.
    if (!FLastUpdate || FChanged != FLastChanged) {
        std::shared_ptr<TDirectSelection> &kept = FDirectUpdates[FChanged];
        if (!kept) {
            QStringList sets;
            for (std::size_t i = 0; i < FFields.size(); ++i)
                if (FChanged[static_cast<qsizetype>(i)] == '1') sets << Quoted(FFields[i].Name) + QStringLiteral(" = ?");
            std::unique_ptr<TDirectSelection, void (*)(TDirectSelection *)> slot{nullptr, nullptr};
            if (!Prepared(slot, QStringLiteral("UPDATE ") + Quoted(FTable) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                    QStringLiteral(" WHERE ") + Quoted(FKeyField) + QStringLiteral(" = ?"))) {
                // The look-up above has already made an empty entry for this mask; it is taken out
                // again.
                FDirectUpdates.remove(FChanged);
                return false;
            }
            // Shared, because the map and FLastUpdate both hold the statement.
            kept = std::shared_ptr<TDirectSelection>(slot.release(), &TDirectSelection::Free);
        }
        FLastUpdate = kept;
        FLastChanged = FChanged;
    }
    sqlite3_stmt *st = FLastUpdate->Statement;
    int b = 1;
    bool bound = true;
    for (std::size_t i = 0; i < FFields.size() && bound; ++i)
        if (FChanged[static_cast<qsizetype>(i)] == '1') bound = BindStatementValue(st, b++, FValues[i]);
    if (!bound) {
        // Values bound before the refused one are cleared, as the statement stays in the map for
        // later posts.
        sqlite3_clear_bindings(st);
        return false;
    }
    sqlite3_bind_int64(st, b, Key());
    const int step = sqlite3_step(st);
    const QString error = step == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st)));
    // No changed row means that the key is no longer in the table. That raises nothing and shows
    // only in FUpdated.
    FUpdated = step == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(st)) > 0;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!error.isEmpty()) FConnection->Fail(error);
    return true;
}

// Opens FValues for a row to write its fields into without reading the record. HoldImage ends this
// and names the key; EditImage can then start an edit from those values, which saves a Locate. For
// that, the values written have to equal what the file holds.
void TDataSet::BeginImage()
{
    Cancel();
    CloseSelection();
    // Columns the row does not write keep what they hold: they are the same in the image and in
    // the edit over it, so they are never written.
    FHasRecord = false;
    FState = dsEdit;
}

// Returns to browsing without Cancel, which would overwrite the image with the saved values.
void TDataSet::HoldImage(int32_t key)
{
    FState = dsBrowse;
    FHasRecord = false;
    // The driver is asked once: below zero means not asked yet, then 1 for SQLite and 0 for any
    // other.
    if (FSqliteDriver < 0) {
        QSqlDriver *driver = FConnection->Database().driver();
        const QVariant handle = driver ? driver->handle() : QVariant();
        FSqliteDriver = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? 1 : 0;
    }
    // Without the raw handle no image is held, because Post has no second way to write one.
    // EditImage then answers false.
    if (FKeyIndex < 0 || FSqliteDriver != 1) return;
    // Put in directly, since SetValue ignores the read-only key; the later update takes its key
    // from here.
    FValues[static_cast<std::size_t>(FKeyIndex)] = key;
    FImageHeld = true;
    FImageKey = key;
}

// For a key whose record no longer matches the image. An image of another key stays.
void TDataSet::DropImage(int32_t key)
{
    if (FImageHeld && FImageKey == key) FImageHeld = false;
}

// Answers false, changing nothing, when no image of this key is held or an edit is open. Otherwise
// the image is used up by this edit.
bool TDataSet::EditImage(int32_t key)
{
    if (!FImageHeld || FImageKey != key || FState != dsBrowse) return false;
    FImageHeld = false;
    FChanged.fill('0', static_cast<qsizetype>(FFields.size()));
    // No record was read, but Key answers the image's key only while this flag is set.
    FHasRecord = true;
    FState = dsEdit;
    FUnread = true;
    return true;
}

// Makes the record with this key current, dropping an unposted edit first. Answers false, with no
// record, when the key is missing.
bool TDataSet::Locate(int32_t key)
{
    Cancel();
    // The record already held is not read again; OpenEmpty is the way to force a reading.
    if (FHasRecord && Key() == key) return true;
    // Moving to another record ends a walk: Next afterwards finds no selection and leaves no
    // record.
    CloseSelection();
    if (bool found = false; DirectLocate(key, found)) {
        FHasRecord = found;
        return found;
    }
    if (!FLocate) {
        FLocate = std::make_unique<QSqlQuery>(FConnection->Database());
        if (!FLocate->prepare(QStringLiteral("SELECT * FROM ") + Quoted(FTable) + QStringLiteral(" WHERE ") +
                              Quoted(FKeyField) + QStringLiteral(" = ?")))
            FConnection->Fail(FLocate->lastError().text());
    }
    FLocate->bindValue(0, key);
    if (!FLocate->exec()) FConnection->Fail(FLocate->lastError().text());
    if (!FLocate->next()) {
        FHasRecord = false;
        return false;
    }
    for (std::size_t i = 0; i < FFields.size(); ++i) FValues[i] = FLocate->value(static_cast<int>(i));
    // Releases the result so the kept query does not hold its read open until the next Locate.
    FLocate->finish();
    FHasRecord = true;
    return true;
}

// -1 means no record. An edit over an image counts as having one.
int32_t TDataSet::Key() const
{
    return FHasRecord || FState == dsInsert ? HeldInt(FValues[static_cast<std::size_t>(FKeyIndex)]) : -1;
}

QVariant TDataSet::FieldByName(const QString &name) const
{
    return FValues[static_cast<std::size_t>(Require(name))];
}

void TDataSet::SetFieldByName(const QString &name, const QVariant &value) { SetValue(Require(name), value); }

// Raises while browsing, so a value cannot be put into a record that Post would not write. Setting
// a read-only field is ignored without an error.
void TDataSet::SetValue(int field, const QVariant &value)
{
    NK_CHECK_TEXT(FState != dsBrowse, "State() != dsBrowse");
    if (FFields[static_cast<std::size_t>(field)].ReadOnly) return;
    QVariant &kept = FValues[static_cast<std::size_t>(field)];
    if (FUnread) {
        // An edit over an image notes what it changes as it goes (no copy of the image).
        if (kept == value) return;
        FChanged[field] = '1';
    }
    kept = value;
}

// A short cut that writes without building a variant. True means the field is dealt with, also
// when it held the value already; false sends the caller to SetValue.
template <class T> bool TDataSet::SetHeld(int field, const T &value)
{
    QVariant &kept = FValues[static_cast<std::size_t>(field)];
    // Only a field that holds a T already, outside browsing and not read-only: the rest go
    // through the variant (which also raises the error of a set while browsing).
    if (kept.metaType() != QMetaType::fromType<T>() || FState == dsBrowse || FFields[static_cast<std::size_t>(field)].ReadOnly)
        return false;
    if (*static_cast<const T *>(kept.constData()) == value) return true;
    // Marks are needed only over an image; an ordinary edit is compared with FSavedValues when it
    // is posted.
    if (FUnread) FChanged[field] = '1';
    *static_cast<T *>(kept.data()) = value;
    return true;
}

void TDataSet::SetFloatValue(int field, double value)
{
    if (!SetHeld(field, value)) SetValue(field, QVariant(value));
}

// A whole number read from the file is held as qlonglong, so its first set goes through SetValue
// and leaves an int. Variants compare numbers across these types: 5 set over a read 5 is not seen
// as a change.
void TDataSet::SetIntValue(int field, int32_t value)
{
    if (!SetHeld(field, int(value))) SetValue(field, QVariant(value));
}

void TDataSet::SetTextValue(int field, const QString &value)
{
    if (!SetHeld(field, value)) SetValue(field, QVariant(value));
}

void TDataSet::Edit()
{
    NK_CHECK_TEXT(FHasRecord, "HasRecord()");
    // A second Edit before Post keeps the first copy, so Cancel still goes back to the record as
    // it was read.
    if (FState != dsEdit) FSavedValues = FValues;
    FState = dsEdit;
}

// Starts from untyped empty values and ends any walk. There is no key until Post gets one from the
// database.
void TDataSet::Insert()
{
    CloseSelection();
    FValues.assign(FFields.size(), QVariant());
    FHasRecord = false;
    FState = dsInsert;
}

void TDataSet::Cancel()
{
    // A new record has no earlier state to go back to.
    if (FState == dsInsert) FHasRecord = false;
    // An edit that is not posted leaves the record as it was.
    if (FState == dsEdit && !FUnread) FValues = FSavedValues;
    // An image is not the record: none is current.
    if (FUnread) FHasRecord = false;
    FUnread = false;
    FImageHeld = false;
    FState = dsBrowse;
}

// Writes the open edit or insert and returns to browsing; while browsing it does nothing. A
// statement that fails raises before the state changes, so the values stay in hand for Cancel.
void TDataSet::Post()
{
    if (FState == dsBrowse) return;
    // Has to come before any statement, as the journal copies the file's old state here.
    FConnection->BeforeWrite();
    QSqlDatabase &db = FConnection->Database();
    FUpdated = true;
    if (FState == dsEdit && FUnread) {
        // Never the full update below: an image holds only the columns its row writes.
        const bool written = DirectUpdate();
        FUnread = false;
        FState = dsBrowse;
        FHasRecord = false;
        NK_CHECK_TEXT(written, "DirectUpdate()");
        return;
    }
    // Also true when no column changed. On false, such as for a value it cannot bind, the full
    // update below writes the record.
    if (FState == dsEdit && DirectUpdate()) {
        FState = dsBrowse;
        return;
    }
    if (FState == dsEdit) {
        // Sets every writable column, so a single prepared statement serves all records.
        if (!FUpdate) {
            QStringList sets;
            for (const TFieldDef &f : FFields)
                if (!f.ReadOnly) sets << Quoted(f.Name) + QStringLiteral(" = ?");
            FUpdate = std::make_unique<QSqlQuery>(db);
            if (!FUpdate->prepare(QStringLiteral("UPDATE ") + Quoted(FTable) + QStringLiteral(" SET ") +
                                  sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + Quoted(FKeyField) +
                                  QStringLiteral(" = ?")))
                FConnection->Fail(FUpdate->lastError().text());
        }
        // Qt counts positions from 0. The loop skips the same read-only fields as the SET list
        // did, so values and marks stay in step; the key takes the last mark.
        int b = 0;
        for (std::size_t i = 0; i < FFields.size(); ++i)
            if (!FFields[i].ReadOnly) FUpdate->bindValue(b++, FValues[i]);
        FUpdate->bindValue(b, Key());
        if (!FUpdate->exec()) FConnection->Fail(FUpdate->lastError().text());
        FState = dsBrowse;
        return;
    }
    if (!FInsert) {
        QStringList names, marks;
        for (const TFieldDef &f : FFields)
            if (!f.ReadOnly) {
                names << Quoted(f.Name);
                marks << QStringLiteral("?");
            }
        FInsert = std::make_unique<QSqlQuery>(db);
        // The server gives the key back (also on servers without a last-insert call).
        if (!FInsert->prepare(QStringLiteral("INSERT INTO ") + Quoted(FTable) + QStringLiteral(" (") +
                              names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                              marks.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING ") + Quoted(FKeyField)))
            FConnection->Fail(FInsert->lastError().text());
    }
    int b = 0;
    for (std::size_t i = 0; i < FFields.size(); ++i)
        if (!FFields[i].ReadOnly) FInsert->bindValue(b++, FValues[i]);
    // RETURNING makes the insert answer a row, so next() is needed to reach the new key.
    if (!FInsert->exec() || !FInsert->next()) FConnection->Fail(FInsert->lastError().text());
    FValues[static_cast<std::size_t>(FKeyIndex)] = FInsert->value(0).toInt();
    // The statement still stands on the returned row; finishing it lets the write complete and the
    // query be used again.
    FInsert->finish();
    FState = dsBrowse;
    FHasRecord = true;
    // The new record has no number in a walk, as Insert closed the selection.
    FRecNo = -1;
}

// Deletes the current record by its key and leaves none current. The values stay in FValues, but
// Key answers -1 from here on.
void TDataSet::Delete()
{
    NK_CHECK_TEXT(FHasRecord, "HasRecord()");
    FConnection->BeforeWrite();
    if (!FDelete) {
        FDelete = std::make_unique<QSqlQuery>(FConnection->Database());
        if (!FDelete->prepare(QStringLiteral("DELETE FROM ") + Quoted(FTable) + QStringLiteral(" WHERE ") +
                              Quoted(FKeyField) + QStringLiteral(" = ?")))
            FConnection->Fail(FDelete->lastError().text());
    }
    FDelete->bindValue(0, Key());
    if (!FDelete->exec()) FConnection->Fail(FDelete->lastError().text());
    FState = dsBrowse;
    FHasRecord = false;
}

// --- schema -------------------------------------------------------------------------------

bool AddFieldIfMissing(CQuery &query, const QString &table, const CCustomField &field, bool writeDefault)
{
    // Answers true only when the column was added. The name is compared without regard to case, as
    // SQLite does.
    TDbConnection &c = query.Connection();
    for (const auto &column : c.Dialect().Columns(c.Database(), table))
        if (column.first.compare(field.Name, Qt::CaseInsensitive) == 0) return false;
    // Going through Exec lets the journal copy the file before its structure changes.
    c.Exec(QStringLiteral("ALTER TABLE ") + Quoted(table) + QStringLiteral(" ADD COLUMN ") + Quoted(field.Name) +
           QLatin1Char(' ') + c.Dialect().TypeName(field.Type));
    // Existing rows hold NULL in the new column until this fills them. The text "NONE" stands for
    // no default.
    if (writeDefault && field.Default != QLatin1String("NONE")) {
        QVariant value = field.Default;
        // The default comes as text and is turned into a number first, so "12" for an integer
        // column is stored as 12.
        if (field.Type == ftInteger || field.Type == ftBoolean) value = field.Default.toLongLong();
        else if (field.Type == ftFloat) value = field.Default.toDouble();
        c.Exec(QStringLiteral("UPDATE ") + Quoted(table) + QStringLiteral(" SET ") + Quoted(field.Name) +
                   QStringLiteral(" = ?"),
               {value});
    }
    return true;
}

void EnsureTableFields(CQuery &query, const QString &table, const QString &keyField,
                       const std::vector<CCustomField> &fields)
{
    // Makes the table when it is missing, else adds the columns it lacks. Existing columns keep
    // their type and content, and none is dropped.
    TDbConnection &c = query.Connection();
    if (!c.TableExists(table)) {
        // The key column comes first, and the others follow in the order of the list. Defaults are
        // not written here, since a new table has no rows to fill.
        QStringList columns{Quoted(keyField) + QLatin1Char(' ') + c.Dialect().KeyType};
        for (const CCustomField &f : fields) columns << Quoted(f.Name) + QLatin1Char(' ') + c.Dialect().TypeName(f.Type);
        c.Exec(QStringLiteral("CREATE TABLE ") + Quoted(table) + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
               QLatin1Char(')'));
        return;
    }
    // One probe for the whole list: only the missing columns are added.
    QSet<QString> present;
    // Upper-cased on both sides, so a column that differs only in case is not added again.
    for (const auto &column : c.Dialect().Columns(c.Database(), table)) present.insert(column.first.toUpper());
    for (const CCustomField &f : fields)
        if (!present.contains(f.Name.toUpper())) AddFieldIfMissing(query, table, f, f.Default != QLatin1String("NONE"));
}

}
