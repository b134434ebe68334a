#pragma once
// The base of every catalogue row: one record of one catalogue table held in memory. The row does
// not keep its record current: every database step positions the data set on the row's key
// first (Find). Rows form folder trees through their parent key.
#include "catalogue/DataSet.h"
#include "framework/Serialization/MemoryCursor.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Catalogue {

class TDBATableBase;
class TAFolderBase;

// The first of base, base<separator>1, base<separator>2, ... that no row of the table but `self`
// carries (letter case aside), found through the table's name index.
QString FirstFreeName(const TDBATableBase &table, const QString &base, QStringView separator,
                      const TAFolderBase *self = nullptr);

// One pass over a row class's own columns: read them from the current record, write them into
// it, or describe them for the schema. A row class lists each column once (Describe).
class TColumnIo {
public:
    enum TMode { Read, Write, Schema };
    TColumnIo(TMode mode, TDataSet *table) : Mode(mode), FTable(table) {}
    // An integer column; `nullValue` is what an empty or null value reads as.
    void Int(const char *name, int32_t &member, int32_t nullValue = 0);
    void Float(const char *name, double &member);
    void Bool(const char *name, bool &member);
    void Text(const char *name, QString &member);
    void Blob(const char *name, QByteArray &member);
    const TMode Mode;
    std::vector<CCustomField> Columns;

private:
    int Index(const char *name) { return FTable->LiteralIndexAt(FPlace++, name); }
    TDataSet *FTable;
    std::size_t FPlace = 0;
};

// Constructs a row only to describe its columns.
struct TSchemaOnly {};

// Ends the current operation without a message (a request that makes no sense to a table).
class TSilentAbort : public NkError {
public:
    TSilentAbort() : NkError(QString()) {}
};

class TAFolderBase {
public:
    // The row of the current record of the data set.
    explicit TAFolderBase(TDataSet *table, const QString &keyField = QString());
    // A new row under a parent (none: top of the tree); nothing touches the database yet.
    TAFolderBase(TAFolderBase *parent, TDataSet *table);
    explicit TAFolderBase(TSchemaOnly) {}
    virtual ~TAFolderBase() = default;
    TAFolderBase(const TAFolderBase &) = delete;
    TAFolderBase &operator=(const TAFolderBase &) = delete;

    virtual void SetPriority(int32_t value);
    virtual void SetRowProperties(int32_t value);
    void SetName(const QString &text);
    void SetParentIndex(int32_t value);
    virtual const QString &GetName() const { return Name; }
    virtual void WriteFields();
    virtual void SetDeleted(bool flag);
    virtual void SetFieldValue(const QVariant &value, const QString &column);
    // Copies the other row's record into this row's; false (and nothing written) when either
    // row has no record.
    bool CopyFrom(TAFolderBase *row);
    virtual void ReadFields();
    void MarkCurrent() { IsCurrent = true; }
    // Writes a modified or deleted row (nothing for a clean one) and raises its table's changed
    // event; its own transaction unless a catalogue action holds one on the file.
    void Post();
    virtual bool NameEquals(const QString &text) const { return GetName() == text; }
    virtual bool SameNameAs(const TAFolderBase *row) const { return GetName() == row->GetName(); }
    virtual int GetPreview(QImage &picture);
    virtual int SetPreview(const QImage &) { return 0; }
    // Counts (0), writes (1) or reads (2) the block "TAFolderBase" of the row's record.
    virtual uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
    // Takes back what the last read of the row's block made beside the row (a plate's render
    // material, a texture file stored anew), for a read that is refused after it; `created`: the
    // row was made for the read, and what its making brought goes too. The row itself stays the
    // caller's.
    virtual void TakeBackRead(bool created) {}
    // The row's record as it stands, and that record written back (a refused read's undo);
    // empty, and nothing written, for a row without its record.
    std::vector<QVariant> RecordValues();
    void RestoreRecord(const std::vector<QVariant> &values);
    uint32_t FieldMemory(InfoFurniture::TMemoryCursor *cursor, int mode, int field);
    virtual QString GetCaption() const { return GetName(); }
    // The row class's own columns, beside the parent key, name, priority and properties.
    virtual void Describe(TColumnIo &) {}

    bool Find();
    void Reload();
    // Has the data set hold what a clean stored row's record holds, so that the row's next post
    // writes the columns it changed without reading the record first, if nothing else used the
    // data set meanwhile; nothing for another row.
    void KeepImage();
    void DropImage();
    TAFolderBase *AssignFrom(TAFolderBase *row)
    {
        CopyFrom(row);
        return this;
    }

    int32_t Priority = 0;
    int32_t RowProperties = 0;
    QString ParentIndexField = QStringLiteral("ParentIndex");
    QString NameField = QStringLiteral("Name");
    QString KeyField = QStringLiteral("Index");
    TDBATableBase *Owner = nullptr;
    bool IsModified = false;
    bool IsDelete = false;
    bool IsNew = false;
    TDataSet *FTable = nullptr;
    QString Name;
    int32_t Index = 0;
    int32_t ParentIndex = 0;
    bool IsCurrent = false;
    int32_t RecNo = -1;
    TAFolderBase *Parent = nullptr;

    // The next temporary key of new rows: -2, -3, ... (never -1), shared by all row classes.
    static int32_t NextTemporaryKey();

    // Kept by the owner's name index: the name the row is filed under, and its place in the
    // table's order of rows.
    QString FIndexedName;
    QString FFiledName;  // the name as it was when filed
    uint64_t FRowOrder = 0;
    bool FFiled = false;

private:
    // The writes of a post, inside whatever transaction holds the file.
    void PostRecord();

protected:
    // A name read from a block, made unique in a table that demands it ("X", "X_1", ...).
    void UniqueStoredName(int field);
    // Column helpers over the current record of FTable.
    QVariant Column(const QString &name) const { return FTable->FieldByName(name); }
    int32_t IntColumn(const QString &name) const { return Column(name).toInt(); }
    double FloatColumn(const QString &name) const { return Column(name).toDouble(); }
    bool BoolColumn(const QString &name) const { return Column(name).toInt() != 0; }
    QString TextColumn(const QString &name) const { return Column(name).toString(); }
    void Put(const QString &name, const QVariant &value) { FTable->SetFieldByName(name, value); }
    template <class T> void Change(T &member, const T &value)
    {
        if (member != value) {
            member = value;
            IsModified = true;
        }
    }
};

// The columns of a row class, for the schema its table makes.
template <class Row> std::vector<CCustomField> SchemaOf()
{
    Row row{TSchemaOnly{}};
    TColumnIo io(TColumnIo::Schema, nullptr);
    io.Columns.push_back({row.ParentIndexField, ftInteger, 0, QStringLiteral("0")});
    io.Columns.push_back({row.NameField, ftWideString, 0, QStringLiteral("NONE")});
    row.Describe(io);
    return io.Columns;
}

// Rows whose images are held for the posts of one step, dropped when it ends (each row's own
// data set holds one image at a time: one row per table).
class TKeptImages {
public:
    explicit TKeptImages(std::initializer_list<TAFolderBase *> rows);
    ~TKeptImages();
    TKeptImages(const TKeptImages &) = delete;
    TKeptImages &operator=(const TKeptImages &) = delete;

private:
    std::vector<TAFolderBase *> FRows;
};

// Refuses an image whose next block is not the named one.
void RequireBlock(const InfoFurniture::TMemoryCursor &cursor, const QString &name);

// The placeholder picture of rows without one of their own.
bool LoadUnknownBitmap(QImage &picture);
// A picture stored in a blob column of the row's record (PNG); false when the column is empty,
// holds no picture or the row has no record yet. A row whose record is gone raises NkError.
bool LoadRowPicture(TAFolderBase *row, const char *column, QImage &picture);
// The picture into a blob column of the row's record (a row still in memory is written first);
// the table hears of the change.
int StoreRowPicture(TAFolderBase *row, const char *column, const QImage &picture);
// The row's preview picture, true; without a row or its own picture the placeholder, false.
bool LoadRowPreview(TAFolderBase *row, QImage &picture);
// "UNKNOW.BMP" at the given size, or a grey square with a question mark without it.
QImage UnknownPicture(QSize size);

}
