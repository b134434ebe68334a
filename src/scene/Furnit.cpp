/*
 * Merges catalogue item records and turns them into bytes and back. Merging runs down the nesting,
 * from the record to its sizes, their attributes and the compositions of those, and adds up
 * entries of the same kind. GetStreamSize, Write and Read describe one layout, so a field changed
 * in one has to change in all three. The product name lies outside the record behind a pointer,
 * which assignment and reading write through and do not move.
 */
#include "scene/Furnit.h"

#include "scene/ImageText.h"

using namespace SceneImage;

TSostavOfMaterial TSostavOfMaterial::Combine(const TSostavOfMaterial &a, const TSostavOfMaterial &b)
{
    TSostavOfMaterial result = a;
    result.count = a.count + b.count;
    result.amount = a.amount + b.amount;
    return result;
}

namespace {
// Merges each element of extras into the first element of the same kind among the first
// `original` elements of result, or appends it (appended ones are not searched again).
template <class T>
void MergeInto(CMyArray<T> &result, int32_t original, const CMyArray<T> &extras)
{
    // Only the original elements are searched. With result {A, B} and extras {A, C, C}, A is
    // merged into the first element and both Cs are appended, giving {A, B, C, C}.
    for (const T &extra : extras) {
        bool merged = false;
        for (int32_t i = 0; i < original && !merged; ++i) {
            T &mine = result.GetAt(i);
            if (T::SameKind(mine, extra)) {
                mine = T::Combine(mine, extra);
                merged = true;
            }
        }
        if (!merged) result.Add(extra);
    }
}
}

TAtribut TAtribut::Combine(const TAtribut &a, const TAtribut &b)
{
    TAtribut result = a;
    result.amount = a.amount + b.amount;
    MergeInto(result.compositions, a.compositions.Count(), b.compositions);
    return result;
}

// Takes the larger of each dimension, not the sum: heights 720 and 0 give 720, so a size left at 0
// yields to a positive one.
SizeFr SizeFr::Combine(const SizeFr &first, const SizeFr &second)
{
    SizeFr result;
    result.height = first.height > second.height ? first.height : second.height;
    result.width = first.width > second.width ? first.width : second.width;
    result.depth = first.depth > second.depth ? first.depth : second.depth;
    result.attributes = first.attributes;
    MergeInto(result.attributes, first.attributes.Count(), second.attributes);
    return result;
}

// Records without an owner share this one text, so assigning to or reading into one of them
// changes the name the others show.
QString &Furnit::SharedName()
{
    static QString name;
    return name;
}

// Copies the text of the name into this record's own target and keeps the pointer, unlike the copy
// constructor, which takes over the pointer.
Furnit &Furnit::operator=(const Furnit &other)
{
    if (this == &other) return *this;
    values = other.values;
    modelFile = other.modelFile;
    secondText = other.secondText;
    *FName = *other.FName;
    xOffset = other.xOffset;
    zOffset = other.zOffset;
    elevation = other.elevation;
    rotation = other.rotation;
    sizes = other.sizes;
    extraRecords = other.extraRecords;
    flag = other.flag;
    return *this;
}

// Only sizes and flag are merged. The model file, placement, values and extra records stay at
// their defaults, and the name pointer is that of a record without owner.
Furnit Furnit::Combine(const Furnit &first, const Furnit &second)
{
    Furnit result;
    result.sizes = SizeFr::Combine(first.sizes, second.sizes);
    result.flag = first.flag || second.flag;
    return result;
}

int32_t Furnit::GetStreamSize() const
{
    // The three -1 cancel against 75, leaving 72 fixed bytes: 36 for values, 12 for offsets and
    // elevation, 4 for rotation, 12 for sizes and 4 for each of the two counts. The sum is 64 bits
    // wide so that the check below sees the true total before it is narrowed.
    int64_t size = 75 + TextSize(modelFile) - 1 + TextSize(secondText) - 1 + TextSize(*FName) - 1 +
                   int64_t(ExtraRecordSize) * ExtraCount();
    for (const TAtribut &a : sizes.attributes) {
        // Likewise 16 - 4 = 12 bytes for the amount and the count, and 30 - 2 = 28 below for three
        // doubles and a count.
        size += 16 + TextSize(a.firstText) + TextSize(a.secondText) + TextSize(a.thirdText) + TextSize(a.fourthText) - 4;
        for (const TSostavOfMaterial &c : a.compositions) size += 30 + TextSize(c.name) + TextSize(c.note) - 2;
    }
    NK_CHECK_TEXT(size <= INT32_MAX, "size <= INT32_MAX");
    return static_cast<int32_t>(size);
}

void Furnit::Write(InfoFurniture::TMemoryCursor &cursor) const
{
    cursor.Put(values.data(), sizeof values);
    WriteText(cursor, modelFile);
    WriteText(cursor, secondText);
    WriteText(cursor, *FName);
    Put(cursor, xOffset);
    Put(cursor, zOffset);
    Put(cursor, elevation);
    Put(cursor, rotation);
    Put(cursor, sizes.height);
    Put(cursor, sizes.width);
    Put(cursor, sizes.depth);
    Put<int32_t>(cursor, sizes.AttributeCount());
    for (const TAtribut &a : sizes.attributes) {
        WriteText(cursor, a.firstText);
        WriteText(cursor, a.secondText);
        Put(cursor, a.amount);
        WriteText(cursor, a.thirdText);
        WriteText(cursor, a.fourthText);
        Put<int32_t>(cursor, a.CompositionCount());
        for (const TSostavOfMaterial &c : a.compositions) {
            WriteText(cursor, c.name);
            Put(cursor, c.firstNumber);
            Put(cursor, c.secondNumber);
            Put(cursor, c.count);
            Put(cursor, c.amount);
            WriteText(cursor, c.note);
        }
    }
    Put<int32_t>(cursor, ExtraCount());
    for (const ExtraRecord &r : extraRecords) cursor.Put(r.data(), r.size());
}

void Furnit::Read(InfoFurniture::TMemoryCursor &cursor)
{
    // Read into a scratch record so that a damaged image changes nothing.
    Furnit read;
    cursor.Get(read.values.data(), sizeof read.values);
    read.modelFile = ReadText(cursor);
    read.secondText = ReadText(cursor);
    // Kept in a local: the scratch record's name pointer leads to the shared text, which a failed
    // read must not change.
    QString name = ReadText(cursor);
    read.xOffset = Get<float>(cursor);
    read.zOffset = Get<float>(cursor);
    read.elevation = Get<float>(cursor);
    read.rotation = Get<int32_t>(cursor);
    read.sizes.height = Get<float>(cursor);
    read.sizes.width = Get<float>(cursor);
    read.sizes.depth = Get<float>(cursor);
    // The 16, and the 30 below, are the per-element constants of GetStreamSize and have to follow
    // a change of the layout there.
    read.sizes.attributes.SetCount(ReadCount(cursor, 16, "attribute count"));
    for (TAtribut &a : read.sizes.attributes) {
        a.firstText = ReadText(cursor);
        a.secondText = ReadText(cursor);
        a.amount = Get<double>(cursor);
        a.thirdText = ReadText(cursor);
        a.fourthText = ReadText(cursor);
        a.compositions.SetCount(ReadCount(cursor, 30, "composition count"));
        for (TSostavOfMaterial &c : a.compositions) {
            c.name = ReadText(cursor);
            c.firstNumber = Get<double>(cursor);
            c.secondNumber = Get<double>(cursor);
            c.count = Get<int32_t>(cursor);
            c.amount = Get<double>(cursor);
            c.note = ReadText(cursor);
        }
    }
    read.extraRecords.resize(static_cast<std::size_t>(ReadCount(cursor, ExtraRecordSize, "extra record count")));
    for (ExtraRecord &r : read.extraRecords) cursor.Get(r.data(), r.size());

    // Reading is complete here, so only now do the members change. The flag is not in the image
    // and keeps its value.
    values = read.values;
    modelFile = std::move(read.modelFile);
    secondText = std::move(read.secondText);
    *FName = std::move(name);
    xOffset = read.xOffset;
    zOffset = read.zOffset;
    elevation = read.elevation;
    rotation = read.rotation;
    sizes = std::move(read.sizes);
    extraRecords = std::move(read.extraRecords);
}
