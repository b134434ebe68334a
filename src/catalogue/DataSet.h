#pragma once
// Our small data set over Qt Sql: one table of one catalogue database file, a selection walked
// record by record, and one current record that is edited, inserted, posted or deleted.
// Identifiers are always quoted and every value is bound; the SQL that differs between database
// servers sits in one dialect table.
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace Catalogue {

// The value types of columns, numbered as the row blocks store them (docs/catalogue-formats.md).
enum TFieldType : uint8_t {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftBoolean = 5,
    ftFloat = 6,
    ftDateTime = 11,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftWideString = 24,
};

// SQL that differs between servers: column type names and the column probe.
struct TSqlDialect {
    QString Driver;
    QString KeyType;  // the key counter column
    QString TypeName(TFieldType type) const;
    // Column names and declared types of a table; empty when the table does not exist.
    std::vector<std::pair<QString, QString>> Columns(QSqlDatabase &db, const QString &table) const;
    TFieldType TypeOf(const QString &declared, bool isKey) const;
};
const TSqlDialect &DialectFor(const QString &driver);

// A database failure's reason in the user's language (SQLite's own text kept in brackets).
QString DatabaseReason(const QString &driverText);

// Quotes an identifier ("Index", "Directory").
QString Quoted(const QString &identifier);

// QVariant::toInt, toDouble and toString, without the look-up of a converter for the values a
// record holds most (nulls, integers as qlonglong within range, floats as double, texts): rows
// read thousands.
inline int32_t HeldInt(const QVariant &v, bool *ok = nullptr)
{
    const bool null = !v.isValid();
    if (null || v.typeId() == QMetaType::LongLong) {
        const qlonglong n = null ? 0 : *static_cast<const qlonglong *>(v.constData());
        if (n >= INT32_MIN && n <= INT32_MAX) {
            if (ok) *ok = !null;
            return int32_t(n);
        }
    }
    return v.toInt(ok);
}
inline double HeldFloat(const QVariant &v)
{
    if (!v.isValid()) return 0;
    return v.typeId() == QMetaType::Double ? *static_cast<const double *>(v.constData()) : v.toDouble();
}
inline QString HeldText(const QVariant &v)
{
    if (!v.isValid()) return {};
    return v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData()) : v.toString();
}

class TCatalogueJournal;

// One database file. The driver comes from settings ("QSQLITE" unless set otherwise).
class TDbConnection {
public:
    // A write waits up to `busyTimeoutMs` for another program's lock before it fails.
    TDbConnection(const QString &fileName, const QString &driver = QStringLiteral("QSQLITE"), int busyTimeoutMs = 5000);
    ~TDbConnection();
    TDbConnection(const TDbConnection &) = delete;
    TDbConnection &operator=(const TDbConnection &) = delete;

    QSqlDatabase &Database() { return FDb; }
    const QString &FileName() const { return FFileName; }
    const TSqlDialect &Dialect() const { return *FDialect; }
    // Runs a statement with bound values; a failure raises an error naming the file.
    QSqlQuery Exec(const QString &sql, const QVariantList &values = {});
    bool TableExists(const QString &table);
    // A write transaction, its lock taken at once (a deferred one that has read cannot wait for
    // another writer: it would fail at once although a busy timeout is set).
    void Begin();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }
    // Called before anything is written: the journal of an open catalogue action keeps the
    // file's state first.
    void BeforeWrite();
    TCatalogueJournal *Journal = nullptr;
    // Raises the error of a failed statement, naming the database file.
    [[noreturn]] void Fail(const QString &driverText) const;

private:
    QString FFileName;
    QString FName;
    QSqlDatabase FDb;
    const TSqlDialect *FDialect;
    bool FInTransaction = false;
};

struct TFieldDef {
    QString Name;
    TFieldType Type = ftUnknown;
    bool ReadOnly = false; // the key counter
};

class TDataSet {
public:
    enum TState { dsBrowse, dsEdit, dsInsert };
    TDataSet(TDbConnection &connection, QString table, QString keyField);

    TDbConnection &Connection() const { return *FConnection; }
    const QString &TableName() const { return FTable; }
    const QString &KeyField() const { return FKeyField; }
    const std::vector<TFieldDef> &Fields() const { return FFields; }
    // Case-insensitive; -1 when the table has no such column.
    int FieldIndex(const QString &name) const;
    // The same for a column name that is a string literal of the program: looked up once per
    // literal (rows read their columns by these for every record).
    int LiteralIndex(const char *name);
    // The same for the column a pass over a row's columns names at that place of the pass: rows
    // list their columns in one order, so the place finds it without a look-up.
    int LiteralIndexAt(std::size_t place, const char *name)
    {
        if (place < FLiteralPlaces.size() && FLiteralPlaces[place].first == name) return FLiteralPlaces[place].second;
        return LiteralIndexFirst(place, name);
    }
    // The same for the column named at that place of a row's pass (the row's own key, name,
    // priority and properties columns); a missing column raises an error.
    int NamedIndexAt(std::size_t place, const QString &name);
    // Re-reads the column list (after a schema change).
    void RefreshFields();

    // The full selection ("*" or a column list), walked with Next until Eof.
    void OpenAll(const QString &fields = QStringLiteral("*"));
    // An empty selection: no current record.
    void OpenEmpty();
    int RecordCount() const { return FCount; }
    bool Eof() const { return !FHasRecord; }
    void Next();
    int RecNo() const { return FRecNo; }
    // Makes the record of that key current; false when there is none.
    bool Locate(int32_t key);

    bool HasRecord() const { return FHasRecord; }
    TState State() const { return FState; }
    int32_t Key() const;
    QVariant Value(int field) const { return FValues[static_cast<std::size_t>(field)]; }
    const QVariant &ValueRef(int field) const { return FValues[static_cast<std::size_t>(field)]; }
    // The value of a column of the current record; a missing column raises an error.
    QVariant FieldByName(const QString &name) const;
    void SetFieldByName(const QString &name, const QVariant &value);
    void SetValue(int field, const QVariant &value);
    // The same for the rows' own column types, without a variant made and compared for a value
    // of the type the field already holds (thousands of rows per action go through these).
    void SetFloatValue(int field, double value);
    void SetIntValue(int field, int32_t value);
    void SetTextValue(int field, const QString &value);

    void Edit();
    void Insert();
    void Post();
    void Cancel();
    void Delete();

    // The values a row writes, held as what its record holds while the row is unchanged: a
    // blank edit the row fills, then held for the record of `key` until the data set is next
    // used for anything else.
    void BeginImage();
    void HoldImage(int32_t key);
    void DropImage(int32_t key);
    // An edit of the record of `key` over the held image in place of reading the record: Post
    // writes only the columns that differ from it, and nothing when the record is gone. False
    // (nothing begun) without an image of that record, or where the driver is not SQLite.
    bool EditImage(int32_t key);
    // After a Post: false when an edit over an image found no record to write.
    bool Updated() const { return FUpdated; }

private:
    int Require(const QString &name) const;
    int LiteralIndexFirst(std::size_t place, const char *name);
    void ReadCurrent();
    // Sets a field that already holds a T; false when it holds another type.
    template <class T> bool SetHeld(int field, const T &value);

    TDbConnection *FConnection;
    QString FTable;
    QString FKeyField;
    int FKeyIndex = -1;
    std::vector<TFieldDef> FFields;
    QHash<QString, int> FIndexByUpper, FIndexExact;
    std::unordered_map<const char *, int> FLiteralIndex;
    std::vector<std::pair<const char *, int>> FLiteralPlaces;
    std::vector<std::pair<QString, int>> FNamedPlaces;
    std::unique_ptr<QSqlQuery> FSelection;
    // The same walk straight over SQLite's own statement where the driver is SQLite (start-up
    // reads every row of twenty tables; the generic layer's conversions cost more than the read).
    struct TDirectSelection;
    std::unique_ptr<TDirectSelection, void (*)(TDirectSelection *)> FDirect{nullptr, nullptr};
    bool OpenDirect(const QString &sql);
    void CloseSelection();
    // Look-ups and updates of one record, kept prepared over SQLite's own statements where the
    // driver is SQLite (a folder's defaults write thousands of records in one action); null
    // where it is not.
    std::unique_ptr<TDirectSelection, void (*)(TDirectSelection *)> FDirectLocate{nullptr, nullptr};
    // An edit writes only the columns it changed: one prepared update per set of changed
    // columns (the set marked '1' per field), as a folder's defaults touch a few columns of
    // thousands of rows.
    QHash<QByteArray, std::shared_ptr<TDirectSelection>> FDirectUpdates;
    // The set of the update before (rows of one action mostly change the same columns).
    QByteArray FChanged, FLastChanged;
    std::shared_ptr<TDirectSelection> FLastUpdate;
    bool FUnread = false;  // the edit is over an image, not over the read record
    bool FImageHeld = false;
    int32_t FImageKey = 0;
    int FSqliteDriver = -1;  // 1: the driver is SQLite's; -1: not asked yet
    bool FUpdated = true;
    sqlite3_stmt *Prepared(std::unique_ptr<TDirectSelection, void (*)(TDirectSelection *)> &slot, const QString &sql);
    bool DirectLocate(int32_t key, bool &found);
    bool DirectUpdate();
    std::vector<QVariant> FValues;
    std::vector<QVariant> FSavedValues; // the record as it was before Edit
    bool FHasRecord = false;
    int FRecNo = -1;
    int FCount = 0;
    TState FState = dsBrowse;
    std::unique_ptr<QSqlQuery> FLocate, FUpdate, FInsert, FDelete;
};

// A column description for schema statements.
struct CCustomField {
    QString Name;
    TFieldType Type = ftInteger;
    int Size = 0;
    QString Default = QStringLiteral("NONE"); // a literal the UPDATE writes, or "NONE"
};

// Schema statements on one connection.
class CQuery {
public:
    explicit CQuery(TDbConnection &connection) : FConnection(&connection) {}
    TDbConnection &Connection() const { return *FConnection; }

private:
    TDbConnection *FConnection;
};

// Adds the column when the table lacks it (and, with the flag, writes its default into every
// record); false when it was there.
bool AddFieldIfMissing(CQuery &query, const QString &table, const CCustomField &field, bool writeDefault);
// Creates the table with its key counter and the columns when it is missing, else adds every
// missing column.
void EnsureTableFields(CQuery &query, const QString &table, const QString &keyField,
                       const std::vector<CCustomField> &fields);

}
