#pragma once
// Block serialization: every saved class has one serializer that counts (mode 0), writes
// (mode 1) or reads (mode 2) its image at a cursor and returns the byte count. Objects write
// themselves as named, versioned blocks:
//   int32 n = len(name)+3 | '\n' name '\n' '\0' | uint32 block size | uint32 version | uint32 options | fields
// A masked field is present only when the options word holds every bit of its mask.
#include "framework/Cp1251.h"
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

// The common text image read from `remaining` bytes at `p`: a length within reach whose last
// byte is the only zero. Returns the bytes taken, or 0 when the image needs MemoryString's checks.
[[gnu::always_inline]] inline uint32_t ReadTextInPlace(const unsigned char *p, std::size_t remaining, QString &text)
{
    if (remaining < 5) return 0;
    int32_t n;
    std::memcpy(&n, p, 4);
    if (n >= 1 && static_cast<std::size_t>(n) <= remaining - 4 && p[3 + n] == 0 &&
        Cp1251::DecodeToZero(reinterpret_cast<const char *>(p + 4), n - 1, text))
        return static_cast<uint32_t>(n) + 4;
    return 0;
}

// The text image written into `room` bytes at `p` when it fits and codes inline (ASCII and
// Cyrillic): returns the bytes written, or 0 when the text needs MemoryString's way.
[[gnu::always_inline]] inline uint32_t WriteTextInPlace(unsigned char *p, std::size_t room, const QString &text)
{
    const qsizetype size = text.size();
    if (room < static_cast<std::size_t>(size) + 5) return 0;
    const qsizetype written = Cp1251::Encode(text, reinterpret_cast<char *>(p + 4));
    const int32_t n = static_cast<int32_t>(written) + 1;
    std::memcpy(p, &n, 4);
    p[4 + written] = 0;
    return static_cast<uint32_t>(written) + 5;
}

// A text read or written in place (by the mode) in the `room` bytes at `p`: the bytes taken, or 0
// when the text needs MemoryString's way.
template <int Mode> [[gnu::always_inline]] inline uint32_t TextInPlace(unsigned char *p, std::size_t room, QString &text)
{
    static_assert(Mode == MEMORY_WRITE || Mode == MEMORY_READ);
    if constexpr (Mode == MEMORY_WRITE) return WriteTextInPlace(p, room, text);
    else return ReadTextInPlace(p, room, text);
}

// MemoryString with the mode fixed at compile time and a non-null cursor for writing and reading:
// ASCII and Cyrillic texts are coded inline, anything else through the codec.
template <int Mode> uint32_t MemoryStringOf(TMemoryCursor *cursor, QString &text)
{
    if constexpr (Mode == MEMORY_COUNT) {
        return static_cast<uint32_t>(Cp1251::EncodedLength(text)) + 5;
    } else {
        unsigned char *start = cursor->Pos();
        if (const uint32_t n = TextInPlace<Mode>(start, cursor->Remaining(), text)) {
            cursor->SetPos(start + n);
            return n;
        }
        return MemoryString(cursor, text, Mode);
    }
}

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
// The refusal of an identity flag other than 0 or 1.
[[noreturn, gnu::cold]] void ThrowBadIdentityFlag();

// The stored words of a block header.
struct TBlockHeader {
    uint32_t Size, Version, Options;
    std::size_t Used; // the header's bytes: the framed name's count and text, size, version, options
};
// A sound header in the `remaining` bytes at `start`: the framed name and the three words within
// reach, a version no newer than `codeVersion` and a size that holds the header and stays within
// reach. False when the header needs the checked way, which tells what is wrong with it.
[[gnu::always_inline]] inline bool TakeBlockHeader(const unsigned char *start, std::size_t remaining, uint32_t codeVersion,
                                                   TBlockHeader &header)
{
    if (remaining < 4) return false;
    int32_t n;
    std::memcpy(&n, start, 4);
    if (n < 0 || remaining - 4 < static_cast<std::size_t>(n) + 12) return false;
    // The words are taken one by one: an array on the stack would be stored and loaded again.
    const unsigned char *words = start + 4 + n;
    uint32_t size, version, options;
    std::memcpy(&size, words, 4);
    std::memcpy(&version, words + 4, 4);
    std::memcpy(&options, words + 8, 4);
    const std::size_t used = static_cast<std::size_t>(n) + 16;
    if (version > codeVersion || size < used || size - used > remaining - used) return false;
    header = {size, version, options, used};
    return true;
}

// Context of one block in progress, handed to the field function of MemoryBlock. `M` is
// MEMORY_COUNT, MEMORY_WRITE or MEMORY_READ when the field function is generic (`auto &m`): the
// mode is then fixed at compile time and every field step is a few instructions. A field
// function taking `TInfoMemory &` gets MEMORY_ANY, the mode chosen at run time.
inline constexpr int MEMORY_ANY = -1;
// A class name's length not known at compile time.
inline constexpr std::size_t kAnyLength = std::size_t(-1);

template <int M> class TInfoMemoryOf {
    static_assert(M == MEMORY_ANY || M == MEMORY_COUNT || M == MEMORY_WRITE || M == MEMORY_READ);

public:
    // For code that moves the cursor itself: a read brings it up to date here, and its later
    // fields go through it.
    TMemoryCursor *Cursor()
    {
        if constexpr (M == MEMORY_READ || M == MEMORY_WRITE) Share();
        return FCursor;
    }
    int Mode() const
    {
        if constexpr (M == MEMORY_ANY) return FMode;
        else return M;
    }
    bool Reading() const { return (this->Mode() & MEMORY_READ) != 0; }
    bool Writing() const { return (this->Mode() & MEMORY_WRITE) != 0; }
    // Stored version while reading, the code's version otherwise.
    uint32_t Version() const { return FVersion; }
    uint32_t Options() const { return FOptions; }  // FLAG_WRITE
    uint32_t Wanted() const { return FWanted; }    // FLAG_READ
    // The stored block size while reading.
    uint32_t Size() const { return FSize; }
    uint32_t Count() const { return FResult; }

    // The inner step of every block, kept inline: the same checks as MemoryValue.
    template <class T> [[gnu::always_inline]] void Field(T &value, uint32_t mask = 0)
    {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values are copied byte for byte");
        if (mask != 0 && (FOptions & mask) != mask) return;
        FResult += sizeof(T);
        if constexpr (M == MEMORY_READ) {
            if (!FShared) {
                if (sizeof(T) > static_cast<std::size_t>(FEnd - FPos)) [[unlikely]] {
                    unsigned char *outerEnd = FOuterEnd; // not this object's address: it stays in registers
                    FEnd = PastEnd(FCursor, FPos, FEnd, outerEnd, sizeof(T));
                    FOuterEnd = outerEnd;
                }
                if (mask == 0 || (FWanted & mask) == mask) std::memcpy(&value, FPos, sizeof(T));
                FPos += sizeof(T);
                return;
            }
        }
        if constexpr (M == MEMORY_WRITE) {
            if (!FShared) {
                if (sizeof(T) > static_cast<std::size_t>(FEnd - FPos)) [[unlikely]] FEnd = GrowEnd(FCursor, FPos, sizeof(T));
                std::memcpy(FPos, &value, sizeof(T));
                FPos += sizeof(T);
                return;
            }
        }
        if (Writing()) {
            NK_CHECK_TEXT(FCursor != nullptr, "ToSv != NULL");
            FCursor->Put(&value, sizeof(T));
        } else if (Reading()) {
            NK_CHECK_TEXT(FCursor != nullptr, "ToSv != NULL");
            if (mask == 0 || (FWanted & mask) == mask) FCursor->Get(&value, sizeof(T));
            else FCursor->Skip(sizeof(T));
        }
    }
    // Unmasked fields one after another. A read in place takes them under one bounds check; a
    // run that does not fit is read field by field, which tells where the block ends.
    template <class... T> [[gnu::always_inline]] void Fields(T &...values)
    {
        static_assert((std::is_trivially_copyable_v<T> && ...), "only plain values are copied byte for byte");
        if constexpr (M == MEMORY_READ) {
            constexpr std::size_t total = (sizeof(T) + ...);
            if (!FShared && total <= static_cast<std::size_t>(FEnd - FPos)) {
                const unsigned char *p = FPos;
                ((std::memcpy(&values, p, sizeof(T)), p += sizeof(T)), ...);
                FPos += total;
                FResult += static_cast<uint32_t>(total);
                return;
            }
        }
        if constexpr (M == MEMORY_WRITE) {
            constexpr std::size_t total = (sizeof(T) + ...);
            if (!FShared) {
                if (total > static_cast<std::size_t>(FEnd - FPos)) [[unlikely]] FEnd = GrowEnd(FCursor, FPos, total);
                unsigned char *p = FPos;
                ((std::memcpy(p, &values, sizeof(T)), p += sizeof(T)), ...);
                FPos += total;
                FResult += static_cast<uint32_t>(total);
                return;
            }
        }
        (Field(values), ...);
    }
    // A run of bytes: the same checks as MemoryField, a read in place under one bounds check.
    void Raw(void *value, uint32_t size, uint32_t mask = 0)
    {
        if constexpr (M == MEMORY_READ) {
            if (!FShared) {
                if (size == 0) return;
                NK_CHECK_TEXT(value != nullptr, "FrSv != NULL");
                if (mask != 0 && (FOptions & mask) != mask) return;
                if (size > static_cast<std::size_t>(FEnd - FPos)) [[unlikely]] {
                    unsigned char *outerEnd = FOuterEnd;
                    FEnd = PastEnd(FCursor, FPos, FEnd, outerEnd, size);
                    FOuterEnd = outerEnd;
                }
                if (mask == 0 || (FWanted & mask) == mask) std::memcpy(value, FPos, size);
                FPos += size;
                FResult += size;
                return;
            }
        }
        FResult += ByCursor([&] { return MemoryField(FCursor, value, size, this->Mode(), FOptions, FWanted, mask); });
    }
    void Extended(long double &value, uint32_t mask = 0)
    {
        FResult += ByCursor([&] { return MemoryExtended(FCursor, value, this->Mode(), FOptions, FWanted, mask); });
    }
    void Callback(TMemoryCallback callback, void *object, uint32_t mask = 0)
    {
        FResult += ByCursor(
            [&] { return MemoryCallbackField(FCursor, callback, object, this->Mode(), FOptions, FWanted, mask); });
    }
    // Unmasked: a text is always present.
    void String(QString &text)
    {
        if constexpr (M == MEMORY_READ || M == MEMORY_WRITE) {
            if (!FShared) {
                if (const uint32_t n = TextInPlace<M>(FPos, static_cast<std::size_t>(FEnd - FPos), text)) {
                    FPos += n;
                    FResult += n;
                } else {
                    FResult += ByCursor([&] { return MemoryString(FCursor, text, M); });
                }
                return;
            }
        }
        if constexpr (M == MEMORY_ANY) FResult += MemoryString(FCursor, text, FMode);
        else FResult += MemoryStringOf<M>(FCursor, text);
    }
    // A text inside a masked group: present only when the options hold the mask.
    void String(QString &text, uint32_t mask)
    {
        if (mask != 0 && (FOptions & mask) != mask) return;
        if (Reading() && (FWanted & mask) != mask) {
            QString skipped;
            String(skipped);
            return;
        }
        String(text);
    }
    void Bitmap(QByteArray &bmp)
    {
        FResult += ByCursor([&] { return MemoryBitmap(FCursor, bmp, this->Mode()); });
    }
    bool Identity(uint64_t &id)
    {
        if constexpr (M == MEMORY_READ) {
            // In place: the flag, and the identifier when it is set.
            if (!FShared) {
                uint8_t flag;
                Field(flag);
                if (flag > 1) ThrowBadIdentityFlag();
                if (!flag) return false;
                Field(id);
                return true;
            }
        }
        bool restored = false;
        FResult += ByCursor([&] { return MemoryIdentity(FCursor, id, this->Mode(), &restored); });
        return restored;
    }
    // Adds the count of a nested serializer called with Cursor() and Mode().
    void Add(uint32_t count) { FResult += count; }

    // While reading: the bytes left in the block from the read's position.
    std::size_t Remaining() const
    {
        if constexpr (M == MEMORY_READ || M == MEMORY_WRITE)
            if (!FShared) return static_cast<std::size_t>(FEnd - FPos);
        return FCursor->Remaining();
    }
    // While reading: the read's position in the block.
    const unsigned char *Position() const
    {
        if constexpr (M == MEMORY_READ || M == MEMORY_WRITE)
            if (!FShared) return FPos;
        return FCursor->Pos();
    }
    // While reading: the next n bytes of the block, which the read moves past (bytes past the
    // block's end are damage, as for a field).
    const unsigned char *Take(std::size_t n)
    {
        if constexpr (M == MEMORY_READ) {
            if (!FShared) {
                if (n > static_cast<std::size_t>(FEnd - FPos)) [[unlikely]] {
                    unsigned char *outerEnd = FOuterEnd;
                    FEnd = PastEnd(FCursor, FPos, FEnd, outerEnd, n);
                    FOuterEnd = outerEnd;
                }
                const unsigned char *at = FPos;
                FPos += n;
                return at;
            }
        }
        NK_CHECK_TEXT(FCursor != nullptr, "ToSv != NULL");
        if constexpr (M == MEMORY_WRITE) Share();
        const unsigned char *at = FCursor->Pos();
        FCursor->Skip(n);
        return at;
    }
    // While writing: the next n bytes of the block for the caller to fill, which the write moves
    // past (a growing image grows first, a fixed buffer without room throws). Not counted: the
    // caller adds what it writes. The write keeps its own position, so the fields after it stay
    // a few instructions each (handing the cursor out would send them through it).
    unsigned char *Room(std::size_t n)
    {
        NK_CHECK_TEXT(FCursor != nullptr, "ToSv != NULL");
        if constexpr (M == MEMORY_WRITE) {
            if (!FShared) {
                if (n > static_cast<std::size_t>(FEnd - FPos)) [[unlikely]] FEnd = GrowEnd(FCursor, FPos, n);
                unsigned char *at = FPos;
                FPos += n;
                return at;
            }
        }
        FCursor->Need(n);
        unsigned char *at = FCursor->Pos();
        FCursor->Skip(n);
        return at;
    }

private:
    template <int N, std::size_t L, class F>
    friend uint32_t MemoryBlockRun(TMemoryCursor *, int, uint32_t, std::string_view, uint32_t, F &);
    template <std::size_t L, int N, class F>
    friend uint32_t MemoryInnerBlockRun(TInfoMemoryOf<N> &, uint32_t, std::string_view, uint32_t, F &);
    // A block read inside another from that one's own position: the header is taken by TakeHeader.
    struct TInner {};
    TInfoMemoryOf(TInner, TMemoryCursor *cursor, uint32_t options, uint32_t version)
        : FCursor(cursor), FMode(M), FOptions(options), FWanted(options), FVersion(version), FSize(0)
    {
    }
    // L: the class name's length when it is known at compile time (a literal), else kAnyLength;
    // a known length copies the name in a few moves instead of a call.
    template <std::size_t L>
    [[gnu::always_inline]] TInfoMemoryOf(TMemoryCursor *cursor, int mode, uint32_t options, std::string_view name, uint32_t version,
                  std::integral_constant<std::size_t, L>)
        : FCursor(cursor), FMode(mode), FOptions(options), FWanted(options), FVersion(version), FSize(0)
    {
        if (Reading()) {
            StartRead(name);
            return;
        }
        // int32 n = len + 3, '\n' name '\n' '\0', then size, version and options.
        const uint32_t length = static_cast<uint32_t>(L == kAnyLength ? name.size() : L);
        FResult = length + 19;
        if (!Writing() || !cursor) return;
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
        // The size is filled in by Finish. Stored word by word: a word array built on the stack
        // and copied would be read back before its own stores have landed.
        const uint32_t zero = 0;
        std::memcpy(FSizeAt, &zero, 4);
        std::memcpy(FSizeAt + 4, &version, 4);
        std::memcpy(FSizeAt + 8, &options, 4);
        if constexpr (M == MEMORY_WRITE) {
            // The fields are written from here, the cursor brought up to date when someone needs it.
            FPos = p + FResult;
            FEnd = cursor->End();
            FShared = false;
        } else {
            cursor->Skip(FResult);
        }
    }
    // A whole, sound header within reach is taken with one bounds check; anything else goes
    // the checked way, which tells what is wrong.
    [[gnu::always_inline]] void StartRead(std::string_view name)
    {
        if (FCursor && TakeHeader(FCursor->Pos(), FCursor->Remaining())) {
            if constexpr (M != MEMORY_READ) {
                FCursor->SetPos(FPos);
                FOuterEnd = FCursor->Limit(FSize - static_cast<std::size_t>(FPos - FStart));
                FShared = true;
            }
            return;
        }
        // On a copy: a call that took this object's address would keep every field of it in
        // memory (reloaded after each store into the object being read) for the whole block.
        TInfoMemoryOf checked = *this;
        checked.StartReadChecked(name);
        *this = checked;
        if (FCursor) TakeCursor();
    }
    // A sound header in the `remaining` bytes at `start` is taken: the block's position and end
    // are kept here (the cursor is moved and narrowed to the block only when someone needs it).
    // False, with nothing taken, when the header needs the checked way.
    [[gnu::always_inline]] bool TakeHeader(unsigned char *start, std::size_t remaining)
    {
        FStart = start;
        TBlockHeader header;
        if (!TakeBlockHeader(start, remaining, FVersion, header)) return false;
        FSize = header.Size;
        FVersion = header.Version;
        FOptions = header.Options;
        if (FWanted == 0) FWanted = FOptions;
        FResult = 8 + 4;
        FPos = start + header.Used;
        FEnd = start + header.Size;
        FShared = false;
        return true;
    }
    // A read keeps the position and end here, where the stores into the object being read
    // cannot change them (through the cursor, each field reloaded them after every store).
    void TakeCursor()
    {
        if constexpr (M == MEMORY_READ) {
            FPos = FCursor->Pos();
            FEnd = FCursor->End();
            FShared = false;
        }
    }
    // The cursor at the read's position, narrowed to the block.
    static void Bind(TMemoryCursor *cursor, unsigned char *pos, unsigned char *end, unsigned char *&outerEnd)
    {
        cursor->SetPos(pos);
        if (!outerEnd) outerEnd = cursor->Limit(static_cast<std::size_t>(end - pos));
    }
    void Bind() { Bind(FCursor, FPos, FEnd, FOuterEnd); }
    // A field past the block's end: the narrowed cursor is asked for it and throws (a growing
    // image's own cursor grows); returns the cursor's end.
    [[gnu::noinline, gnu::cold]] static unsigned char *PastEnd(TMemoryCursor *cursor, unsigned char *pos,
                                                             unsigned char *end, unsigned char *&outerEnd, std::size_t n)
    {
        Bind(cursor, pos, end, outerEnd);
        cursor->Need(n);
        return cursor->End();
    }
    // Hands the position to the cursor for good: its holder may move it between fields.
    void Share()
    {
        if (!FShared) {
            if constexpr (M == MEMORY_WRITE) FCursor->SetPos(FPos);
            else Bind();
            FShared = true;
        }
    }
    // A write past the cursor's end: the cursor is asked for `n` more bytes at `pos` (a growing
    // image grows, a fixed buffer throws); returns its new end. The bytes written never move.
    [[gnu::noinline, gnu::cold]] static unsigned char *GrowEnd(TMemoryCursor *cursor, unsigned char *pos, std::size_t n)
    {
        cursor->SetPos(pos);
        cursor->Need(n);
        return cursor->End();
    }
    // A step done by a function of the cursor: the cursor gets the position for it and hands it back.
    template <class Step> uint32_t ByCursor(Step step)
    {
        if constexpr (M == MEMORY_WRITE) {
            if (!FShared) {
                FCursor->SetPos(FPos);
                FShared = true; // a step that throws leaves the cursor where it failed
                const uint32_t n = step();
                FShared = false;
                FPos = FCursor->Pos();
                FEnd = FCursor->End();
                return n;
            }
        }
        if constexpr (M == MEMORY_READ) {
            if (!FShared) {
                Bind();
                FShared = true; // a step that throws leaves the cursor where it failed
                const uint32_t n = step();
                FShared = false;
                FPos = FCursor->Pos();
                FEnd = FCursor->End();
                return n;
            }
        }
        return step();
    }
    void StartReadChecked(std::string_view name);
    [[gnu::always_inline]] void Finish()
    {
        if (Writing() && FSizeAt) {
            if constexpr (M == MEMORY_WRITE)
                if (!FShared) FCursor->SetPos(FPos);
            NK_CHECK_TEXT(FCursor->Pos() == FStart + FResult, "Written == Counted");
            std::memcpy(FSizeAt, &FResult, sizeof FResult);
            FSizeAt = nullptr;
        } else if (Reading() && FOuterEnd) {
            // A block read ends at its stored size, whatever its fields consumed.
            FCursor->SetPos(FStart + FSize);
            FCursor->Unlimit(FOuterEnd);
            FOuterEnd = nullptr;
        } else if (M == MEMORY_READ && !FShared) {
            // Never narrowed: the header was taken in place, and its size checked to stay within
            // the cursor's bounds then.
            FCursor->SetCheckedPos(FStart + FSize);
        }
    }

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
    // A read's own position and end while no one else holds the cursor (FShared false).
    unsigned char *FPos = nullptr;
    unsigned char *FEnd = nullptr;
    bool FShared = true;
};

using TInfoMemory = TInfoMemoryOf<MEMORY_ANY>;
extern template class TInfoMemoryOf<MEMORY_ANY>;
extern template class TInfoMemoryOf<MEMORY_COUNT>;
extern template class TInfoMemoryOf<MEMORY_WRITE>;
extern template class TInfoMemoryOf<MEMORY_READ>;

// Runs a block's field function on the block's context.
template <int M, class F> [[gnu::always_inline]] inline void RunBlockFields(F &fields, TInfoMemoryOf<M> &m)
{
    if constexpr (std::is_trivially_copyable_v<F> && std::is_invocable_v<const F &, TInfoMemoryOf<M> &>) {
        // A copy of the field function: what it holds (the object's address) stays in
        // registers, where a store into the object cannot change it. A const call changes
        // nothing of it, so the copy behaves as the original.
        const F local = fields;
        local(m);
    } else {
        fields(m);
    }
}

template <int M, std::size_t L, class F>
uint32_t MemoryBlockRun(TMemoryCursor *cursor, int mode, uint32_t options, std::string_view name, uint32_t version,
                        F &fields)
{
    TInfoMemoryOf<M> m(cursor, mode, options, name, version, std::integral_constant<std::size_t, L>());
    try {
        RunBlockFields(fields, m);
    } catch (...) {
        if constexpr (M == MEMORY_READ || M == MEMORY_WRITE)
            if (!m.FShared) cursor->SetPos(m.FPos); // where the failing step left it, as through the cursor
        if (m.FOuterEnd) cursor->Unlimit(m.FOuterEnd);
        throw;
    }
    m.Finish();
    return m.FResult;
}

// A block inside the block of `outer`, in its mode and with its options. A read whose position
// no one else holds takes the inner block from that position, with the same checks, and hands
// the outer one the position past it: the cursor is not moved and narrowed for it and back.
template <std::size_t L, int M, class F>
uint32_t MemoryInnerBlockRun(TInfoMemoryOf<M> &outer, uint32_t options, std::string_view name, uint32_t version, F &fields)
{
    if constexpr (M == MEMORY_READ) {
        if (!outer.FShared) {
            TMemoryCursor *cursor = outer.FCursor;
            TInfoMemoryOf<M> m(typename TInfoMemoryOf<M>::TInner{}, cursor, options, version);
            if (!m.TakeHeader(outer.FPos, static_cast<std::size_t>(outer.FEnd - outer.FPos)))
                return outer.ByCursor([&] { return MemoryBlockRun<M, L>(cursor, M, options, name, version, fields); });
            outer.FShared = true; // a failure inside leaves the cursor where it failed
            try {
                RunBlockFields(fields, m);
            } catch (...) {
                if (!m.FShared) cursor->SetPos(m.FPos);
                if (m.FOuterEnd) cursor->Unlimit(m.FOuterEnd);
                throw;
            }
            // The inner block ends at its stored size, whatever its fields consumed.
            if (m.FOuterEnd) cursor->Unlimit(m.FOuterEnd);
            outer.FShared = false;
            outer.FPos = m.FStart + m.FSize;
            return m.FResult;
        }
    }
    if constexpr (M == MEMORY_WRITE)
        return outer.ByCursor([&] { return MemoryBlockRun<M, L>(outer.FCursor, M, options, name, version, fields); });
    return MemoryBlockRun<M, L>(outer.Cursor(), outer.Mode(), options, name, version, fields);
}
// A class name given as a literal.
template <int M, std::size_t N, class F>
uint32_t MemoryInnerBlock(TInfoMemoryOf<M> &outer, const char (&name)[N], uint32_t version, F &fields)
{
    return MemoryInnerBlockRun<N - 1>(outer, outer.Options(), std::string_view(name, N - 1), version, fields);
}
// With options of its own (as the inner block's serializer called with the outer cursor gets them).
template <int M, std::size_t N, class F>
uint32_t MemoryInnerBlock(TInfoMemoryOf<M> &outer, uint32_t options, const char (&name)[N], uint32_t version, F &&fields)
{
    return MemoryInnerBlockRun<N - 1>(outer, options, std::string_view(name, N - 1), version, fields);
}

template <int M, class F>
uint32_t MemoryBlockOf(TMemoryCursor *cursor, int mode, uint32_t options, std::string_view name, uint32_t version,
                       F &fields)
{
    return MemoryBlockRun<M, kAnyLength>(cursor, mode, options, name, version, fields);
}
// A class name given as a literal.
template <int M, std::size_t N, class F>
uint32_t MemoryBlockOf(TMemoryCursor *cursor, int mode, uint32_t options, const char (&name)[N], uint32_t version,
                       F &fields)
{
    return MemoryBlockRun<M, N - 1>(cursor, mode, options, std::string_view(name, N - 1), version, fields);
}

template <std::size_t L, class F>
uint32_t MemoryBlockAs(TMemoryCursor *cursor, int mode, uint32_t options, std::string_view name, uint32_t version,
                       F &fields)
{
    if constexpr (std::is_invocable_v<F &, TInfoMemoryOf<MEMORY_READ> &>) {
        if (cursor && mode == MEMORY_READ) return MemoryBlockRun<MEMORY_READ, L>(cursor, mode, options, name, version, fields);
        if (cursor && mode == MEMORY_WRITE) return MemoryBlockRun<MEMORY_WRITE, L>(cursor, mode, options, name, version, fields);
        if (mode == MEMORY_COUNT) return MemoryBlockRun<MEMORY_COUNT, L>(cursor, mode, options, name, version, fields);
    }
    return MemoryBlockRun<MEMORY_ANY, L>(cursor, mode, options, name, version, fields);
}

// The serializer of a named block: the header, the options word and the fields that
// `fields(m)` gives. A write fills in the block size once the fields are written (nested
// blocks are not counted again for it). A read is bounded by the stored block size and leaves
// the cursor at the block's end. A generic field function runs with the mode fixed at compile
// time; one taking `TInfoMemory &` with the mode chosen at run time.
template <class F>
uint32_t MemoryBlock(TMemoryCursor *cursor, int mode, uint32_t options, std::string_view name, uint32_t version,
                     F &&fields)
{
    return MemoryBlockAs<kAnyLength>(cursor, mode, options, name, version, fields);
}
// A class name given as a literal (every class but the named sub-blocks).
template <std::size_t N, class F>
uint32_t MemoryBlock(TMemoryCursor *cursor, int mode, uint32_t options, const char (&name)[N], uint32_t version,
                     F &&fields)
{
    return MemoryBlockAs<N - 1>(cursor, mode, options, std::string_view(name, N - 1), version, fields);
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
