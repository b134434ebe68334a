#pragma once
// A bounded cursor over a caller-owned byte buffer: every block, chunk and record image is
// counted, written and read through one of these. Reading or writing past the end raises
// NkDamagedData; nothing outside [Begin, End) is ever touched.
#include "framework/Error.h"

#include <QByteArray>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "stored images are little-endian");

namespace InfoFurniture {

// Serializer modes: 0 counts, 1 writes, 2 reads (tested as bits: 1 write, 2 read).
enum : int { MEMORY_COUNT = 0, MEMORY_WRITE = 1, MEMORY_READ = 2 };

class TMemoryImage;

// Walks records of type T stored one after another at any alignment; each is read by a copy.
template <class T> class TRecordIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T *;
    using reference = T;

    TRecordIterator() = default;
    explicit TRecordIterator(const unsigned char *p) : P(p) {}
    T operator*() const
    {
        T v;
        std::memcpy(&v, P, sizeof v);
        return v;
    }
    T operator[](difference_type i) const { return *(*this + i); }
    TRecordIterator &operator++() { P += sizeof(T); return *this; }
    TRecordIterator operator++(int) { TRecordIterator old = *this; ++*this; return old; }
    TRecordIterator &operator--() { P -= sizeof(T); return *this; }
    TRecordIterator operator--(int) { TRecordIterator old = *this; --*this; return old; }
    TRecordIterator &operator+=(difference_type n) { P += n * difference_type(sizeof(T)); return *this; }
    TRecordIterator &operator-=(difference_type n) { P -= n * difference_type(sizeof(T)); return *this; }
    friend TRecordIterator operator+(TRecordIterator i, difference_type n) { return i += n; }
    friend TRecordIterator operator+(difference_type n, TRecordIterator i) { return i += n; }
    friend TRecordIterator operator-(TRecordIterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(TRecordIterator a, TRecordIterator b) { return (a.P - b.P) / difference_type(sizeof(T)); }
    friend bool operator==(TRecordIterator a, TRecordIterator b) { return a.P == b.P; }
    friend auto operator<=>(TRecordIterator a, TRecordIterator b) { return a.P <=> b.P; }

private:
    const unsigned char *P = nullptr;
};

class TMemoryCursor {
public:
    TMemoryCursor() = default;
    TMemoryCursor(void *data, std::size_t size)
        : FBegin(static_cast<unsigned char *>(data)), FPos(FBegin), FEnd(FBegin + size) {}
    // A read-only view: the cursor never writes through it unless asked to write.
    static TMemoryCursor ForRead(const void *data, std::size_t size)
    {
        return TMemoryCursor(const_cast<void *>(data), size);
    }
    static TMemoryCursor ForRead(const QByteArray &bytes) { return ForRead(bytes.constData(), bytes.size()); }
    static TMemoryCursor ForWrite(QByteArray &bytes) { return TMemoryCursor(bytes.data(), bytes.size()); }

    unsigned char *Begin() const { return FBegin; }
    unsigned char *Pos() const { return FPos; }
    unsigned char *End() const { return FEnd; }
    std::size_t Offset() const { return static_cast<std::size_t>(FPos - FBegin); }
    std::size_t Remaining() const { return static_cast<std::size_t>(FEnd - FPos); }
    bool AtEnd() const { return FPos == FEnd; }

    // Throws when fewer than n bytes remain; the cursor of a growing image grows it instead.
    void Need(std::size_t n)
    {
        if (n > Remaining()) [[unlikely]] Extend(n);
    }
    void Skip(std::size_t n)
    {
        Need(n);
        FPos += n;
    }
    void Put(const void *data, std::size_t n)
    {
        Need(n);
        if (n) std::memcpy(FPos, data, n);
        FPos += n;
    }
    void Get(void *data, std::size_t n)
    {
        Need(n);
        if (n) std::memcpy(data, FPos, n);
        FPos += n;
    }
    template <class T> T Take()
    {
        T v;
        Get(&v, sizeof v);
        return v;
    }
    // Replaces `out` with n records copied from the bytes as they are: each record is made once,
    // from its bytes (resizing first would construct every record by default, then overwrite it).
    template <class T> void GetRecords(std::vector<T> &out, std::size_t n)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (n > Remaining() / sizeof(T)) ThrowPastEnd(n * sizeof(T));
        out.assign(TRecordIterator<T>(FPos), TRecordIterator<T>(FPos + n * sizeof(T)));
        FPos += n * sizeof(T);
    }
    // Moves to an absolute offset within the buffer.
    void Seek(std::size_t offset)
    {
        if (offset > static_cast<std::size_t>(FEnd - FBegin)) ThrowPastEnd(offset - Offset());
        FPos = FBegin + offset;
    }
    // Narrows the end to `n` bytes from here (a chunk or block); returns the former end.
    unsigned char *Limit(std::size_t n)
    {
        Need(n);
        unsigned char *old = FEnd;
        FEnd = FPos + n;
        return old;
    }
    void Unlimit(unsigned char *oldEnd) { FEnd = oldEnd; }
    void SetPos(unsigned char *pos)
    {
        if (pos < FBegin || pos > FEnd) ThrowPastEnd(0);
        FPos = pos;
    }
    // A position the caller has already checked to lie within [Begin, End].
    void SetCheckedPos(unsigned char *pos) { FPos = pos; }

    [[noreturn]] void ThrowPastEnd(std::size_t wanted) const;

    // The owned image the bytes lie in, when its owner lets readers keep views of them (a read
    // file); null otherwise. The pointed-to array must outlive the cursor.
    const QByteArray *SharedImage() const { return FShared; }
    void SetSharedImage(const QByteArray *image) { FShared = image; }

private:
    friend class TMemoryImage;
    void Extend(std::size_t n);

    unsigned char *FBegin = nullptr;
    unsigned char *FPos = nullptr;
    unsigned char *FEnd = nullptr;
    TMemoryImage *FImage = nullptr; // set on the cursor of a growing image only
    const QByteArray *FShared = nullptr;
};

// Restores a cursor's end when a bounded read leaves its scope, also on errors.
class TCursorLimit {
public:
    TCursorLimit(TMemoryCursor &cursor, std::size_t n) : FCursor(cursor), FOldEnd(cursor.Limit(n)) {}
    ~TCursorLimit() { FCursor.Unlimit(FOldEnd); }
    TCursorLimit(const TCursorLimit &) = delete;
    TCursorLimit &operator=(const TCursorLimit &) = delete;

private:
    TMemoryCursor &FCursor;
    unsigned char *FOldEnd;
};

}
