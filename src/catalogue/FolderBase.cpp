#include "catalogue/FolderBase.h"

#include "catalogue/CatalogueEdit.h"

#include "catalogue/TableBase.h"
#include "framework/Cp1251.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "startup/ResourceStore.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <vector>

namespace Catalogue {

using namespace InfoFurniture;

// The counter is lowered before it is returned, so the first key is -2, then -3; -1 is not handed
// out. Negative keys tell rows in memory apart until PostRecord puts the record's key in their
// place.
int32_t TAFolderBase::NextTemporaryKey()
{
    static int32_t counter = -1;
    return --counter;
}

// The data set must already stand on the row's record, since key and record number are taken from
// there. The other columns wait for ReadFields.
TAFolderBase::TAFolderBase(TDataSet *table, const QString &keyField) : FTable(table)
{
    if (!keyField.isEmpty()) KeyField = keyField;
    Index = FTable->Key();
    RecNo = FTable->RecNo();
}

// The parent may be unsaved too; ParentIndex then holds its temporary key until PostRecord
// replaces it.
TAFolderBase::TAFolderBase(TAFolderBase *parent, TDataSet *table) : IsModified(true), IsNew(true), FTable(table), Parent(parent)
{
    Index = NextTemporaryKey();
    ParentIndex = parent ? parent->Index : 0;
}

void TAFolderBase::SetPriority(int32_t value) { Change(Priority, value); }
void TAFolderBase::SetRowProperties(int32_t value) { Change(RowProperties, value); }
void TAFolderBase::SetParentIndex(int32_t value) { Change(ParentIndex, value); }

void TAFolderBase::SetName(const QString &text)
{
    if (text == Name) return;
    // The own name counts too: a change of letter case alone gets a suffix.
    Name = Owner && Owner->UniqueNames ? FirstFreeName(*Owner, text, u"_") : text;
    IsModified = true;
    // The table's look-ups by name must see the new name at once, written or not.
    if (Owner) Owner->NoteName(this);
}

// Only marks the row; the record goes with the next Post. Withdrawing the mark leaves IsModified
// set, so that Post writes the row.
void TAFolderBase::SetDeleted(bool flag)
{
    IsModified = true;
    IsDelete = flag;
}

void TAFolderBase::SetFieldValue(const QVariant &value, const QString &column) { Put(column, value); }

void TColumnIo::Int(const char *name, int32_t &member, int32_t nullValue)
{
    if (Mode == Schema) Columns.push_back({QString::fromLatin1(name), ftInteger, 0, QStringLiteral("NONE")});
    else if (Mode == Write) FTable->SetIntValue(Index(name), member);
    else {
        const QVariant &v = FTable->ValueRef(Index(name));
        bool ok = false;
        const int32_t n = HeldInt(v, &ok);
        member = ok ? n : (v.isNull() || v.toString().isEmpty() ? nullValue : n);
    }
}

void TColumnIo::Float(const char *name, double &member)
{
    if (Mode == Schema) Columns.push_back({QString::fromLatin1(name), ftFloat, 0, QStringLiteral("NONE")});
    else if (Mode == Write) FTable->SetFloatValue(Index(name), member);
    else member = HeldFloat(FTable->ValueRef(Index(name)));
}

void TColumnIo::Bool(const char *name, bool &member)
{
    if (Mode == Schema) Columns.push_back({QString::fromLatin1(name), ftBoolean, 0, QStringLiteral("NONE")});
    else if (Mode == Write) FTable->SetIntValue(Index(name), member ? 1 : 0);
    else member = HeldInt(FTable->ValueRef(Index(name))) != 0;
}

void TColumnIo::Text(const char *name, QString &member)
{
    if (Mode == Schema) Columns.push_back({QString::fromLatin1(name), ftWideString, 0, QStringLiteral("NONE")});
    else if (Mode == Write) FTable->SetTextValue(Index(name), member);
    else member = HeldText(FTable->ValueRef(Index(name)));
}

void TColumnIo::Blob(const char *name, QByteArray &member)
{
    if (Mode == Schema) Columns.push_back({QString::fromLatin1(name), ftBlob, 0, QStringLiteral("NONE")});
    else if (Mode == Write) FTable->SetValue(Index(name), member);
    else member = FTable->ValueRef(Index(name)).toByteArray();
}

// Fills the data set's open edit, insert or image from the members; the caller opens it and posts,
// holds or cancels it.
void TAFolderBase::WriteFields()
{
    // Every post writes these: their places are found once.
    FTable->SetIntValue(FTable->NamedIndexAt(0, ParentIndexField), ParentIndex);
    // The place numbers 0 to 3 belong to one column each; NamedIndexAt remembers the column by its
    // place in the pass, so keep order and numbers together.
    FTable->SetTextValue(FTable->NamedIndexAt(1, NameField), Name);
    FTable->SetIntValue(FTable->NamedIndexAt(2, QStringLiteral("Priority")), Priority);
    FTable->SetIntValue(FTable->NamedIndexAt(3, QStringLiteral("RowProperties")), RowProperties);
    TColumnIo io(TColumnIo::Write, FTable);
    Describe(io);
    // A name set on the member goes into the name index with the record.
    if (Owner) Owner->NoteName(this);
}

void TAFolderBase::ReadFields()
{
    // Every read takes these, at the places the writes found them.
    ParentIndex = HeldInt(FTable->ValueRef(FTable->NamedIndexAt(0, ParentIndexField)));
    Name = HeldText(FTable->ValueRef(FTable->NamedIndexAt(1, NameField)));
    Priority = HeldInt(FTable->ValueRef(FTable->NamedIndexAt(2, QStringLiteral("Priority"))));
    RowProperties = HeldInt(FTable->ValueRef(FTable->NamedIndexAt(3, QStringLiteral("RowProperties"))));
    TColumnIo io(TColumnIo::Read, FTable);
    Describe(io);
    if (Owner) Owner->NoteName(this);
}

// Values come in the order of the data set's fields, as RestoreRecord expects them; a row without
// a record gives an empty list.
std::vector<QVariant> TAFolderBase::RecordValues()
{
    std::vector<QVariant> values;
    if (Find())
        for (int i = 0; i < int(FTable->Fields().size()); ++i) values.push_back(FTable->Value(i));
    return values;
}

// Puts values back by position, not by name, so the column order must be the one RecordValues saw.
// An empty list changes nothing.
void TAFolderBase::RestoreRecord(const std::vector<QVariant> &values)
{
    if (values.empty() || !Find()) return;
    FTable->Edit();
    // Both sizes bound the loop: columns beyond the saved values keep what they hold.
    for (int i = 0; i < int(values.size()) && i < int(FTable->Fields().size()); ++i) FTable->SetValue(i, values[std::size_t(i)]);
    FTable->Post();
    ReadFields();
}

// Makes this row's record current and tells whether there is one. The look-up is spared only in
// browse state, when the data set already stands on the key.
bool TAFolderBase::Find()
{
    if (IsNew) return false; // a temporary key has no record
    if (FTable->HasRecord() && FTable->State() == TDataSet::dsBrowse && FTable->Key() == Index) return true;
    if (!FTable->Locate(Index)) return false;
    RecNo = FTable->RecNo();
    return true;
}

void TAFolderBase::Reload()
{
    // A clean row marked current keeps its members this once.
    if (!(!IsModified && !IsDelete && IsCurrent) && Find()) ReadFields();
    IsCurrent = false;
    IsDelete = false;
}

// A clean row costs nothing here, so callers may post freely.
void TAFolderBase::Post()
{
    if (!IsModified && !IsDelete) return;
    // A post of its own is one catalogue action (the row and a parent it posts first, all or
    // nothing); inside an action it joins the action's transaction.
    if (Owner && FTable && !FTable->Connection().InTransaction()) {
        // A new parent's table joins the action because PostRecord posts that parent as well.
        TCatalogueEdit edit({Owner, Parent && Parent->IsNew ? Parent->Owner : nullptr});
        PostRecord();
        edit.Commit();
        return;
    }
    PostRecord();
}

// Inserts, deletes or updates according to the flags. A row both new and deleted has no record, so
// nothing is written and only IsModified is cleared.
void TAFolderBase::PostRecord()
{
    if (IsNew && !IsDelete) {
        // A parent still in memory goes first: the row must name its parent's real key.
        if (Parent && Parent->IsNew) Parent->Post();
        // The constructor copied the parent's temporary key: if the parent was -2 and its insert
        // gave it 17, ParentIndex turns from -2 to 17 here, before WriteFields stores it.
        if (Parent) ParentIndex = Parent->Index;
        FTable->Insert();
        WriteFields();
        FTable->Post();
        ParentIndex = Parent ? Parent->Index : ParentIndex;
        // The data set stands on the inserted record, so its key replaces the temporary one. IsNew
        // must fall with it, or Find would go on refusing the row.
        Index = FTable->Key();
        RecNo = FTable->RecNo();
        IsNew = false;
        if (Owner) Owner->OnChanged.Fire(this);
    } else if (IsDelete && !IsNew) {
        // A record that is already gone counts as deleted and raises nothing.
        if (Find()) FTable->Delete();
    }
    // With a held image the record need not be read: Post compares the members with the image and
    // writes only the columns that differ. If the record has vanished, Updated is false and no
    // listener is told. A row just inserted comes through here too, IsNew being false by now.
    if (!IsDelete && !IsNew && FTable->EditImage(Index)) {
        WriteFields();
        FTable->Post();
        if (FTable->Updated() && Owner) Owner->OnChanged.Fire(this);
    } else if (!IsDelete && Find()) {
        // The ordinary way, taken when there is no image of this key or the driver is not SQLite:
        // the record is located and read first.
        FTable->Edit();
        WriteFields();
        FTable->Post();
        if (Owner) Owner->OnChanged.Fire(this);
    }
    IsModified = false;
}

// Must run before the setters change anything: the image stands for what the record holds, which
// the members match only while the row is clean. Rows that are new, modified or marked deleted are
// passed over and later post the ordinary way.
void TAFolderBase::KeepImage()
{
    if (!FTable || IsNew || IsModified || IsDelete) return;
    FTable->BeginImage();
    try {
        WriteFields();
    } catch (...) {
        // A half-filled image must not stay open as the data set's edit.
        FTable->Cancel();
        throw;
    }
    FTable->HoldImage(Index);
}

void TAFolderBase::DropImage()
{
    if (FTable) FTable->DropImage(Index);
}

// Holds the images for the scope in which the rows are changed and posted; null rows are skipped.
// A data set remembers one image key, so of two rows sharing a data set only the later one keeps
// its image.
TKeptImages::TKeptImages(std::initializer_list<TAFolderBase *> rows)
{
    for (TAFolderBase *row : rows)
        if (row) {
            row->KeepImage();
            FRows.push_back(row);
        }
}

TKeptImages::~TKeptImages()
{
    for (TAFolderBase *row : FRows) row->DropImage();
}

// Copies the record, not the members: unsaved changes of a source that already has a record are
// not carried over. False means that nothing was copied.
bool TAFolderBase::CopyFrom(TAFolderBase *row)
{
    // Both records must exist: a copy into nothing must not write over whatever record the
    // data set happens to hold.
    if (row && row != this && row->IsNew && !row->IsDelete) row->Post();
    // A row still in memory gets the copy as its first record, in one insert.
    const bool insert = row && row != this && IsNew && !IsDelete;
    // The source is found last on purpose: it must be the current record when its values are
    // collected below, even if both rows share a data set.
    if (!row || row == this || !(insert || Find()) || !row->Find()) return false;
    struct TValue {
        QString Name;
        QVariant Value;
    };
    // The values are held apart because finding or inserting the target moves the data set off the
    // source.
    std::vector<TValue> values;
    for (std::size_t i = 0; i < row->FTable->Fields().size(); ++i) {
        const TFieldDef &f = row->FTable->Fields()[i];
        // The read-only key counter is left out, so the target keeps its own key or receives a new
        // one. Names go along because the two tables may order their columns differently.
        if (!f.ReadOnly) values.push_back({f.Name, row->FTable->Value(static_cast<int>(i))});
    }
    if (insert) {
        FTable->Insert();
        try {
            for (const TValue &v : values) SetFieldValue(v.Value, v.Name);
            FTable->Post();
        } catch (...) {
            FTable->Cancel();
            throw;
        }
        Index = FTable->Key();
        IsNew = false;
        IsModified = false;
        ReadFields();
        if (Owner) Owner->OnChanged.Fire(this);
        return true;
    }
    // Reading the source may have moved a shared data set, so the target is located again before
    // the edit.
    if (!Find()) return false;
    FTable->Edit();
    try {
        for (const TValue &v : values) SetFieldValue(v.Value, v.Name);
        // Whatever the setters moved meanwhile, this row's record is the one to post.
        if (!(FTable->State() == TDataSet::dsEdit && FTable->Key() == Index)) {
            FTable->Cancel();
            if (!Find()) return false;
            FTable->Edit();
            for (const TValue &v : values) SetFieldValue(v.Value, v.Name);
        }
        FTable->Post();
    } catch (...) {
        FTable->Cancel();
        throw;
    }
    // The members still hold the values from before the copy and are read anew from the posted
    // record.
    if (Find()) ReadFields();
    return true;
}

// The base row has no picture of its own: 0 tells LoadRowPreview that only the placeholder was
// loaded.
int TAFolderBase::GetPreview(QImage &picture)
{
    LoadUnknownBitmap(picture);
    return 0;
}

// False means no usable picture, and the caller's image is then left as it was; only a missing
// record raises an error.
bool LoadRowPicture(TAFolderBase *row, const char *column, QImage &picture)
{
    if (row->IsNew) return false; // nothing stored yet
    if (!row->Find()) throw NkError(TranslateText("Не найдена строка в базе"));
    const QByteArray bytes = row->FTable->FieldByName(QString::fromLatin1(column)).toByteArray();
    if (bytes.isEmpty()) return false;
    QImage loaded;
    if (!loaded.loadFromData(bytes)) return false;
    picture = loaded;
    return true;
}

// The picture lives in the record, so a new row is posted first. A null image saves no bytes, and
// LoadRowPicture takes the empty column for no picture.
int StoreRowPicture(TAFolderBase *row, const char *column, const QImage &picture)
{
    if (row->IsNew && !row->IsDelete) row->Post();
    if (!row->Find()) throw NkError(TranslateText("Не найдена строка в базе"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    row->FTable->Edit();
    row->FTable->SetFieldByName(QString::fromLatin1(column), bytes);
    row->FTable->Post();
    if (row->Owner) row->Owner->OnChanged.Fire(row);
    return 1;
}

// True only for a picture of the row's own; a null row or an empty preview gets the placeholder
// and false.
bool LoadRowPreview(TAFolderBase *row, QImage &picture)
{
    if (row && row->GetPreview(picture) > 0 && !picture.isNull()) return true;
    LoadUnknownBitmap(picture);
    return false;
}

bool LoadUnknownBitmap(QImage &picture)
{
    QByteArray bytes;
    if (!GResourse::Load("UNKNOW.BMP", bytes)) return false;
    QImage loaded;
    if (!loaded.loadFromData(bytes)) return false;
    picture = loaded;
    return true;
}

// --- row block ----------------------------------------------------------------------------

void RequireBlock(const TMemoryCursor &cursor, const QString &name)
{
    // Memory calls this before it opens the edit, so a block of another kind leaves the record
    // untouched.
    if (PeekBlockName(cursor) != name) throw NkDamagedData(TranslateText("Повреждён блок строки каталога"));
}

// Counts, writes or reads one field as a type byte and its value, and returns the bytes used: an
// integer takes 1 + 4 = 5, a blob of 10 bytes 1 + 4 + 10 = 15.
uint32_t TAFolderBase::FieldMemory(TMemoryCursor *cursor, int mode, int field)
{
    NK_CHECK_TEXT(field >= 0 && field < static_cast<int>(FTable->Fields().size()), "Field");
    const TFieldDef &def = FTable->Fields()[static_cast<std::size_t>(field)];
    uint32_t n = 0;
    uint8_t type = def.Type;
    n += MemoryValue(cursor, type, mode);
    const bool reading = mode & MEMORY_READ;
    // When reading, the type is the block's, not the column's, as the stored bytes follow the type
    // they were written with.
    switch (type) {
    case ftString:
    case ftWideString: {
        QString text = reading ? QString() : FTable->Value(field).toString();
        n += MemoryString(cursor, text, mode);
        if (reading) FTable->SetValue(field, text);
        break;
    }
    case ftInteger: {
        int32_t v = reading ? 0 : FTable->Value(field).toInt();
        n += MemoryValue(cursor, v, mode);
        if (reading) FTable->SetValue(field, v);
        break;
    }
    case ftBoolean: {
        uint8_t v = reading ? 0 : (FTable->Value(field).toInt() != 0 ? 1 : 0);
        n += MemoryValue(cursor, v, mode);
        if (reading) FTable->SetValue(field, v != 0 ? 1 : 0);
        break;
    }
    case ftFloat: {
        // The block keeps floats in four bytes, so a double loses digits on the way: 0.1 comes
        // back as about 0.100000001.
        float v = reading ? 0.f : static_cast<float>(FTable->Value(field).toDouble());
        n += MemoryValue(cursor, v, mode);
        if (reading) FTable->SetValue(field, static_cast<double>(v));
        break;
    }
    case ftBlob: {
        QByteArray bytes = reading ? QByteArray() : FTable->Value(field).toByteArray();
        uint32_t length = static_cast<uint32_t>(bytes.size());
        n += MemoryValue(cursor, length, mode);
        if (reading) {
            // The length comes from the block, so the cursor is asked for that many bytes before
            // they are copied.
            cursor->Need(length);
            bytes = QByteArray(reinterpret_cast<const char *>(cursor->Pos()), static_cast<qsizetype>(length));
            cursor->Skip(length);
            FTable->SetValue(field, bytes);
        } else if (mode & MEMORY_WRITE) {
            cursor->Put(bytes.constData(), length);
        }
        n += length;
        break;
    }
    // Types without a case, ftAutoInc among them, store the type byte alone; reading leaves such a
    // column's value as it was.
    default: break;
    }
    return n;
}

// Works on the open edit and only on the name column. The row passes itself as `self`, which
// SetName does not do.
void TAFolderBase::UniqueStoredName(int field)
{
    if (!Owner || !Owner->UniqueNames) return;
    if (FTable->Fields()[static_cast<std::size_t>(field)].Name.compare(NameField, Qt::CaseInsensitive) != 0) return;
    FTable->SetValue(field, FirstFreeName(*Owner, FTable->Value(field).toString(), u"_", this));
}

QString FirstFreeName(const TDBATableBase &table, const QString &base, QStringView separator, const TAFolderBase *self)
{
    // Suffix 0 stands for a free base: "oak" stays "oak" for 0 and becomes "oak_2" for 2.
    const std::size_t k = table.FirstFreeSuffix(base, separator, self);
    return k == 0 ? base : base + separator.toString() + QString::number(k);
}

// Counts, writes or reads the record as one named block. Reading fills an open edit that is posted
// only after the whole block has been read, so a damaged block leaves the record unchanged.
uint32_t TAFolderBase::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // The block is the row's record: a row still in memory (an import's new row) is written first.
    if (IsNew && !IsDelete) Post();
    NK_CHECK_TEXT(Find(), "Find()");
    const bool reading = mode & MEMORY_READ;
    if (reading) RequireBlock(*cursor, QStringLiteral("TAFolderBase"));
    if (reading) FTable->Edit();
    try {
        const uint32_t n = MemoryBlock(cursor, mode, options, "TAFolderBase", 1, [&](TInfoMemory &m) {
            const auto &fields = FTable->Fields();
            uint32_t count = static_cast<uint32_t>(fields.size());
            m.Field(count);
            // The count is taken from the block, so it is bounded before it drives the loop.
            if (reading && count > 100000) throw NkDamagedData(TranslateText("Повреждён блок строки каталога"));
            for (uint32_t i = 0; i < count; ++i) {
                int field = static_cast<int>(i);
                // From version 1 on each value carries its column name and size, so the table's
                // column order may differ; older blocks go by position alone.
                if (m.Version() >= 1) {
                    QString name = reading ? QString() : fields[i].Name;
                    m.String(name);
                    // A counting pass without a cursor gives the size, which must stand before the
                    // value.
                    uint32_t size = reading ? 0 : FieldMemory(nullptr, MEMORY_COUNT, field);
                    m.Field(size);
                    if (reading) {
                        field = FTable->FieldIndex(name);
                        if (field < 0)
                            throw NkDamagedData(TranslateText("Нет поля ") + FTable->TableName() + QLatin1Char('.') + name);
                        if (size > m.Cursor()->Remaining()) throw NkDamagedData(TranslateText("Повреждён блок строки каталога"));
                        // The value gets a cursor of just its own bytes, so it cannot run into the
                        // next field. The outer cursor then moves on by the stated size, however
                        // much was used, and Add counts those bytes.
                        TMemoryCursor value(m.Cursor()->Pos(), size);
                        FieldMemory(&value, mode, field);
                        m.Cursor()->Skip(size);
                        m.Add(size);
                        UniqueStoredName(field);
                        continue;
                    }
                } else if (reading && field >= static_cast<int>(fields.size())) {
                    throw NkDamagedData(TranslateText("Повреждён блок строки каталога"));
                }
                m.Add(FieldMemory(m.Cursor(), m.Mode(), field));
                if (reading) UniqueStoredName(field);
            }
        });
        if (reading) {
            FTable->Post();
            // The members follow the posted record, and the row stays marked as modified, so a
            // later Post writes it again.
            ReadFields();
            IsModified = true;
        }
        return n;
    } catch (...) {
        // Only reading opened an edit, so only reading has one to cancel.
        if (reading) FTable->Cancel();
        throw;
    }
}

}
