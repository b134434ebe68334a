// The fitting row's data block and its "Data" blob.
#include "catalogue/FurnitureData.h"

#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"

using namespace InfoFurniture;

namespace Catalogue {

// One body serves counting, writing and reading, so the order of the fields is the stored format.
// A field added by a later version is read only from images that have it; Role otherwise keeps its
// initial -1.
uint32_t TDBRowFurniture::TSegment::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TDBRowFurniture::TSegment", 2, [&](auto &m) {
        m.Field(Figure);
        m.String(Name);
        if (m.Version() >= 1) m.Field(Role);
        // Images below version 2 carry no number, and their segments read as 0 instead of the
        // initial -1.
        if (m.Version() >= 2) m.Field(Number);
        else if (m.Reading()) Number = 0;
    });
}

uint32_t TDBRowFurniture::TCalculation::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TDBRowFurniture::TCalculation", 0, [&](auto &m) {
        m.Field(Count);
        m.String(Name);
    });
}

uint32_t TDBRowFurniture::TParameter::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TDBRowFurniture::TParameter", 1, [&](auto &m) {
        m.Field(Value);
        m.String(Caption);
        // A version 0 image leaves Name empty; FindParameter fills it from the map key.
        if (m.Version() >= 1) m.String(Name);
    });
}

namespace {
// A stored count: never more than the bytes left could hold (a block takes 20 bytes at least).
uint32_t CheckedCount(int32_t count, const TMemoryCursor *cursor, uint32_t smallest)
{
    // Checked before anything is allocated, so a damaged count cannot ask for huge memory. The
    // product is taken in 64 bits and cannot wrap: 10 entries of at least 20 bytes need 200 bytes
    // left.
    if (count < 0 || static_cast<uint64_t>(count) * smallest > cursor->Remaining())
        throw NkDamagedData(QStringLiteral("TDBRowFurniture::TData"));
    return static_cast<uint32_t>(count);
}
}

void TDBRowFurniture::TData::Clear() { *this = TData(); }

uint32_t TDBRowFurniture::TData::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Fields that an older image lacks must end up with their initial values, and old parameters
    // must not mix with the ones read.
    if (mode == MEMORY_READ) Clear();
    return MemoryBlock(cursor, mode, options, "TDBRowFurniture::TData", BlockVersion, [&](TInfoMemory &m) {
        const uint32_t v = m.Version();
        const bool reading = m.Reading();
        m.Field(GuideThickness);
        m.Field(GuideLength);
        m.Field(Word0);
        if (v >= 1) m.Field(Word1);
        if (v >= 2) {
            // When counting or writing, n carries the present size out; when reading, it is
            // overwritten by the stored count and the vector is resized to it. The loop below then
            // works in all three modes, adding each nested block's size to this one's.
            int32_t n = static_cast<int32_t>(Segments.size());
            m.Field(n);
            if (reading) Segments.resize(CheckedCount(n, m.Cursor(), 20));
            for (TSegment &s : Segments) m.Add(s.Memory(m.Cursor(), m.Mode(), 0));
        }
        if (v >= 3) m.Field(LastSegmentNumber);
        if (v >= 4) {
            m.Field(Word2);
            m.Field(RollerOffset);
            m.Field(Word3);
        }
        if (v >= 5) {
            int32_t n = static_cast<int32_t>(Calculations.size());
            m.Field(n);
            if (reading) Calculations.resize(CheckedCount(n, m.Cursor(), 20));
            for (TCalculation &c : Calculations) m.Add(c.Memory(m.Cursor(), m.Mode(), 0));
        }
        if (v >= 6) {
            int32_t n = static_cast<int32_t>(Parameters.size());
            m.Field(n);
            if (reading) {
                // An entry is a key followed by a block, so its least size is above the 20 bytes
                // of a block alone.
                const uint32_t count = CheckedCount(n, m.Cursor(), 25);
                for (uint32_t i = 0; i < count; ++i) {
                    QString key;
                    m.String(key);
                    TParameter p;
                    m.Add(p.Memory(m.Cursor(), m.Mode(), 0));
                    // If a key occurs twice in the image, the later entry replaces the earlier
                    // one.
                    Parameters[key] = p;
                }
            } else {
                for (auto &[key, p] : Parameters) {
                    // Map keys are const, while String takes a variable it can also read into,
                    // hence the copy.
                    QString k = key;
                    m.String(k);
                    m.Add(p.Memory(m.Cursor(), m.Mode(), 0));
                }
            }
        }
    });
}

int TDBRowFurniture::TData::AddCalculation(const QString &name)
{
    for (std::size_t i = 0; i < Calculations.size(); ++i)
        if (Calculations[i].Name == name) return static_cast<int>(i);
    Calculations.push_back({name, 0});
    return static_cast<int>(Calculations.size()) - 1;
}

bool TDBRowFurniture::TData::DeleteCalculation(int position)
{
    // Position 0 is refused as well: with no stored lines, LoadData puts the fitting's own line
    // there. Of three lines, only 1 and 2 can be deleted.
    if (position <= 0 || position >= static_cast<int>(Calculations.size())) return false;
    Calculations.erase(Calculations.begin() + position);
    return true;
}

TDBRowFurniture::TSegment *TDBRowFurniture::TData::AddSegment()
{
    TSegment s;
    // The counter starts at -1 and is not lowered by a deletion, so a number is not handed out
    // again: after adding 0 and 1 and deleting 1, the next segment gets 2.
    s.Number = ++LastSegmentNumber;
    Segments.push_back(s);
    // The pointer holds only until segments are next added or deleted, since either can move the
    // vector's elements.
    return &Segments.back();
}

bool TDBRowFurniture::TData::DeleteSegment(int position)
{
    if (position < 0 || position >= static_cast<int>(Segments.size())) return false;
    Segments.erase(Segments.begin() + position);
    return true;
}

TDBRowFurniture::TSegment *TDBRowFurniture::TData::FindSegment(int32_t number)
{
    for (TSegment &s : Segments)
        if (s.Number == number) return &s;
    return nullptr;
}

// Adds the parameter when the name is new, so a mere look-up can enlarge the stored block. The
// reference survives later additions, as map entries do not move.
TDBRowFurniture::TParameter &TDBRowFurniture::TData::FindParameter(const QString &name)
{
    TParameter &p = Parameters[name];
    p.Name = name;
    return p;
}

QStringList TDBRowFurniture::TData::GetParameterNames() const
{
    QStringList names;
    for (const auto &entry : Parameters) names << entry.first;
    return names;
}

void TDBRowFurniture::TData::SetParameterCaption(const QString &name, const QString &caption)
{
    FindParameter(name).Caption = caption;
}

void TDBRowFurniture::LoadData(TData &data)
{
    NK_CHECK_TEXT(Find(), "Find()");
    const QByteArray blob = FTable->FieldByName(QStringLiteral("Data")).toByteArray();
    // The blob is read into a separate object, so an error on damaged data leaves the caller's
    // block as it was. With an empty blob the caller's contents are kept, not cleared.
    if (!blob.isEmpty()) {
        TData read;
        TMemoryCursor cursor = TMemoryCursor::ForRead(blob);
        read.Memory(&cursor, MEMORY_READ);
        data = std::move(read);
    }
    const int own = data.AddCalculation(QString());
    // The fitting's own count is set anew on every load, whatever was stored: 0.5 for Type 0 with
    // TypeFurn 3, which GetTypeFurniture reports as tfGuide, and 1 otherwise.
    data.Calculations[static_cast<std::size_t>(own)].Count = (Type == 0 && TypeFurn == 3) ? 0.5 : 1.0;
}

void TDBRowFurniture::SaveData(TData &data)
{
    NK_CHECK_TEXT(Find(), "Find()");
    // The counting pass gives the exact size of the buffer that the writing pass fills, so the
    // data must not change between the two.
    QByteArray blob(static_cast<qsizetype>(data.Memory(nullptr, MEMORY_COUNT)), Qt::Uninitialized);
    TMemoryCursor cursor = TMemoryCursor::ForWrite(blob);
    data.Memory(&cursor, MEMORY_WRITE);
    // Find has positioned the data set on this row's record. Only the "Data" column is set here;
    // the row's other changed columns wait for its own post.
    FTable->Edit();
    FTable->SetFieldByName(QStringLiteral("Data"), blob);
    FTable->Post();
}

}
