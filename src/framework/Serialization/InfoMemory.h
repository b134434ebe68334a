#pragma once
// Block serialization: every saved class has one serializer that counts (mode 0), writes
// (mode 1) or reads (mode 2) its image at a cursor and returns the byte count. Objects write
// themselves as named, versioned blocks:
//   int32 n = len(name)+3 | '\n' name '\n' '\0' | uint32 block size | uint32 version | uint32 options | fields
// A masked field is present only when the options word holds every bit of its mask.
#include "framework/Serialization/MemoryCursor.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace InfoFurniture {

// A stored block is newer than this build understands. The message is the framed class name.
class TBlockVersionError : public NkDamagedData {
public:
    explicit TBlockVersionError(const QString &framedName) : NkDamagedData(framedName) {}
};

// One fixed-size field. FLAG_WRITE: the options word of the image; FLAG_READ: the groups the
// reader wants applied. Returns the field's size when present, else 0.
// Inline: it is the inner step of every serializer.
inline uint32_t MemoryField(TMemoryCursor *cursor, void *value, uint32_t size, int mode, uint32_t FLAG_WRITE,
                            uint32_t FLAG_READ, uint32_t mask)
{
    if (size == 0) return 0;
    if (mode & (MEMORY_WRITE | MEMORY_READ)) {
        NK_CHECK_TEXT(cursor != nullptr, "ToSv != NULL");
        NK_CHECK_TEXT(value != nullptr, "FrSv != NULL");
    }
    if (mask != 0 && (FLAG_WRITE & mask) != mask) return 0;
    if (mode & MEMORY_WRITE) {
        NK_CHECK_TEXT(FLAG_WRITE == FLAG_READ, "FLAG_WRITE == FLAG_READ");
        cursor->Put(value, size);
    } else if (mode & MEMORY_READ) {
        if (mask == 0 || (FLAG_READ & mask) == mask) cursor->Get(value, size);
        else cursor->Skip(size);
    }
    return size;
}

template <class T>
uint32_t MemoryValue(TMemoryCursor *cursor, T &value, int mode, uint32_t FLAG_WRITE = 0, uint32_t FLAG_READ = 0,
                     uint32_t mask = 0)
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are copied byte for byte");
    return MemoryField(cursor, &value, sizeof(T), mode, FLAG_WRITE, FLAG_READ, mask);
}

// A fixed-size sub-part serialized by a callback that itself counts, writes or reads.
using TMemoryCallback = uint32_t (*)(void *object, TMemoryCursor *cursor, int mode);
uint32_t MemoryCallbackField(TMemoryCursor *cursor, TMemoryCallback callback, void *object, int mode,
                             uint32_t FLAG_WRITE, uint32_t FLAG_READ, uint32_t mask);

// An 80-bit extended real (10 bytes), through the portable codec.
uint32_t MemoryExtended(TMemoryCursor *cursor, long double &value, int mode, uint32_t FLAG_WRITE = 0,
                        uint32_t FLAG_READ = 0, uint32_t mask = 0);

// A text: int32 n = bytes+1, the cp1251 bytes, a zero byte. Counts its cp1251 length + 5.
uint32_t MemoryString(TMemoryCursor *cursor, QString &text, int mode);

// A picture: uint32 byte count and the bytes of a complete BMP file image.
uint32_t MemoryBitmap(TMemoryCursor *cursor, QByteArray &bmpFile, int mode);

// The block header. `version` holds the code's version on entry and the stored one after a
// read (a newer stored version raises TBlockVersionError); `size` is written or receives the
// stored block size. Counts len(name)+15 when counting or writing, 8 when reading.
// Class names are plain ASCII.
uint32_t MemoryBlockHeader(TMemoryCursor *cursor, uint32_t &version, uint32_t &size, std::string_view name, int mode);

// The class name of the block starting at `cursor`, without its line feeds; the caller's cursor
// does not move. Empty when the bytes there cannot be a block header.
QString PeekBlockName(TMemoryCursor cursor);

// The identity of an object that undo records find again: a 1-byte flag (set while undo is
// busy) and, when set, the 64-bit identifier. `restored` tells whether a read brought one back.
uint32_t MemoryIdentity(TMemoryCursor *cursor, uint64_t &id, int mode, bool *restored = nullptr);

// Context of one block in progress, handed to the field function of MemoryBlock.
class TInfoMemory {
public:
    TMemoryCursor *Cursor() const { return FCursor; }
    int Mode() const { return FMode; }
    bool Reading() const { return (FMode & MEMORY_READ) != 0; }
    bool Writing() const { return (FMode & MEMORY_WRITE) != 0; }
    // Stored version while reading, the code's version otherwise.
    uint32_t Version() const { return FVersion; }
    uint32_t Options() const { return FOptions; }  // FLAG_WRITE
    uint32_t Wanted() const { return FWanted; }    // FLAG_READ
    // The stored block size while reading.
    uint32_t Size() const { return FSize; }
    uint32_t Count() const { return FResult; }

    // The inner step of every block, kept inline: the same checks as MemoryValue.
    template <class T> void Field(T &value, uint32_t mask = 0)
    {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values are copied byte for byte");
        if (mask != 0 && (FOptions & mask) != mask) return;
        FResult += sizeof(T);
        if (FMode & MEMORY_WRITE) {
            NK_CHECK_TEXT(FCursor != nullptr, "ToSv != NULL");
            FCursor->Put(&value, sizeof(T));
        } else if (FMode & MEMORY_READ) {
            NK_CHECK_TEXT(FCursor != nullptr, "ToSv != NULL");
            if (mask == 0 || (FWanted & mask) == mask) FCursor->Get(&value, sizeof(T));
            else FCursor->Skip(sizeof(T));
        }
    }
    void Raw(void *value, uint32_t size, uint32_t mask = 0)
    {
        FResult += MemoryField(FCursor, value, size, FMode, FOptions, FWanted, mask);
    }
    void Extended(long double &value, uint32_t mask = 0)
    {
        FResult += MemoryExtended(FCursor, value, FMode, FOptions, FWanted, mask);
    }
    void Callback(TMemoryCallback callback, void *object, uint32_t mask = 0)
    {
        FResult += MemoryCallbackField(FCursor, callback, object, FMode, FOptions, FWanted, mask);
    }
    // Unmasked: a text is always present.
    void String(QString &text) { FResult += MemoryString(FCursor, text, FMode); }
    // A text inside a masked group: present only when the options hold the mask.
    void String(QString &text, uint32_t mask);
    void Bitmap(QByteArray &bmp) { FResult += MemoryBitmap(FCursor, bmp, FMode); }
    bool Identity(uint64_t &id)
    {
        bool restored = false;
        FResult += MemoryIdentity(FCursor, id, FMode, &restored);
        return restored;
    }
    // Adds the count of a nested serializer called with Cursor() and Mode().
    void Add(uint32_t count) { FResult += count; }

private:
    template <class F>
    friend uint32_t MemoryBlock(TMemoryCursor *, int, uint32_t, std::string_view, uint32_t, F &&);
    TInfoMemory(TMemoryCursor *cursor, int mode, uint32_t options, std::string_view name, uint32_t version)
        : FCursor(cursor), FMode(mode), FOptions(options), FWanted(options), FVersion(version), FSize(0)
    {
        if (mode & MEMORY_READ) {
            StartRead(name);
            return;
        }
        // int32 n = len + 3, '\n' name '\n' '\0', then size, version and options.
        const uint32_t length = static_cast<uint32_t>(name.size());
        FResult = length + 19;
        if (!(mode & MEMORY_WRITE) || !cursor) return;
        cursor->Need(FResult);
        unsigned char *p = cursor->Pos();
        FStart = p;
        const int32_t n = static_cast<int32_t>(length) + 3;
        std::memcpy(p, &n, 4);
        p[4] = '\n';
        std::memcpy(p + 5, name.data(), length);
        p[5 + length] = '\n';
        p[6 + length] = 0;
        FSizeAt = p + 7 + length;
        const uint32_t words[3] = {0, version, options}; // the size is filled in by Finish
        std::memcpy(FSizeAt, words, sizeof words);
        cursor->Skip(FResult);
    }
    void StartRead(std::string_view name);
    void Finish()
    {
        if (FSizeAt) {
            NK_CHECK_TEXT(FCursor->Pos() == FStart + FResult, "Written == Counted");
            std::memcpy(FSizeAt, &FResult, sizeof FResult);
            FSizeAt = nullptr;
        } else if (FOuterEnd) {
            FinishRead();
        }
    }
    void FinishRead();

    TMemoryCursor *FCursor;
    unsigned char *FStart = nullptr;
    unsigned char *FOuterEnd = nullptr;
    unsigned char *FSizeAt = nullptr; // a write's block size, filled in by Finish
    int FMode;
    uint32_t FResult = 0;
    uint32_t FOptions;
    uint32_t FWanted;
    uint32_t FVersion;
    uint32_t FSize;
};

// The serializer of a named block: the header, the options word and the fields that
// `fields(TInfoMemory&)` gives. A write fills in the block size once the fields are written
// (nested blocks are not counted again for it). A read is bounded by the stored block size
// and leaves the cursor at the block's end.
template <class F>
uint32_t MemoryBlock(TMemoryCursor *cursor, int mode, uint32_t options, std::string_view name, uint32_t version,
                     F &&fields)
{
    TInfoMemory m(cursor, mode, options, name, version);
    try {
        fields(m);
    } catch (...) {
        if (m.FOuterEnd) cursor->Unlimit(m.FOuterEnd);
        throw;
    }
    m.Finish();
    return m.FResult;
}

// One named sub-block serializer of a TBlocksInfoMemory container.
class TBlockInfoMemory {
public:
    explicit TBlockInfoMemory(QString name) : Name(std::move(name)), FLatin1(Name.toLatin1()) {}
    virtual ~TBlockInfoMemory() = default;
    virtual uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options) = 0;
    const QString Name;
    // The name as a block class name.
    std::string_view BlockName() const { return {FLatin1.constData(), static_cast<std::size_t>(FLatin1.size())}; }

private:
    QByteArray FLatin1;
};

// Sub-blocks of names no serializer claims, kept as read so that they can be written again.
using TKeptSubBlocks = std::vector<std::pair<QString, QByteArray>>;

// The container block "TBlocksInfoMemory" over a list of sub-block serializers: each one that
// counts more than 0 bytes is written with its size and name; a reader hands every known
// sub-block a cursor bounded by its size and ends it at that size. Unknown sub-blocks are skipped,
// or, when `kept` is given, collected there on reading and written again after the known ones.
uint32_t MemorySubBlockContainer(TMemoryCursor *cursor, int mode, uint32_t options,
                                 const std::vector<TBlockInfoMemory *> &blocks, TKeptSubBlocks *kept = nullptr);

// A registry of sub-block serializers written as one block; a reader skips the sub-blocks
// whose names it does not know. It does not own the serializers.
class TBlocksInfoMemory {
public:
    virtual ~TBlocksInfoMemory() = default;
    // Registering the same object again does nothing; another object under a taken name is a broken condition.
    void Register(TBlockInfoMemory *block);
    TBlockInfoMemory *Find(const QString &name) const;
    virtual uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options);

private:
    std::vector<TBlockInfoMemory *> FBlocks;
};

}
