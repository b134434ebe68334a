/*
 * Counts, writes or reads the parts of a saved image through a cursor, the mode choosing which of
 * the three a call does. The inline paths of the header fall back to the checked functions here
 * when a text or a block header is not plain and whole, and these raise NkDamagedData with the
 * reason. Texts, pictures, identities and block headers are built on MemoryValue, and the
 * sub-block container on MemoryBlock. The byte count a function returns matters as much as the
 * bytes: a block's stored size comes from it, so counting and writing must agree.
 */
#include "framework/Serialization/InfoMemory.h"

#include "framework/Cp1251.h"
#include "framework/Extended80.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"

namespace InfoFurniture {

void TMemoryCursor::ThrowPastEnd(std::size_t wanted) const
{
    throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: нужно %1 байт, а до конца блока осталось %2 (смещение %3)."))
                            .arg(wanted)
                            .arg(Remaining())
                            .arg(Offset()));
}

namespace {
// A zero mask means an unconditional field. Otherwise every bit of the mask must be set: flags 1
// with mask 3 is absent, flags 3 with mask 3 is present.
bool Present(uint32_t flags, uint32_t mask) { return mask == 0 || (flags & mask) == mask; }

QString Framed(std::string_view name)
{
    return QLatin1Char('\n') + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())) + QLatin1Char('\n');
}
QString Plain(std::string_view name) { return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())); }
}

// The callback is asked for its count first, without a cursor, because that number bounds a read,
// is the distance to skip when the group is not wanted, and is the result. A part in the image
// that the reader does not want still returns its count; only a part missing from the image
// returns 0.
uint32_t MemoryCallbackField(TMemoryCursor *cursor, TMemoryCallback callback, void *object, int mode,
                             uint32_t FLAG_WRITE, uint32_t FLAG_READ, uint32_t mask)
{
    const uint32_t count = callback(object, nullptr, MEMORY_COUNT);
    if (!Present(FLAG_WRITE, mask)) return 0;
    if (mode & MEMORY_WRITE) {
        NK_CHECK_TEXT(cursor != nullptr, "ToSv != NULL");
        callback(object, cursor, mode);
    } else if (mode & MEMORY_READ) {
        NK_CHECK_TEXT(cursor != nullptr, "ToSv != NULL");
        if (Present(FLAG_READ, mask)) {
            // The sub-part may not run past its fixed size.
            TCursorLimit limit(*cursor, count);
            callback(object, cursor, mode);
        } else {
            cursor->Skip(count);
        }
    }
    return count;
}

uint32_t MemoryExtended(TMemoryCursor *cursor, long double &value, int mode, uint32_t FLAG_WRITE,
                        uint32_t FLAG_READ, uint32_t mask)
{
    unsigned char bytes[Extended80::Size];
    // When counting, the buffer stays unfilled, which is harmless because MemoryField does not
    // touch it in that mode.
    if (mode & MEMORY_WRITE) Extended80::Write(value, bytes);
    const bool wanted = Present(FLAG_READ, mask);
    const uint32_t n = MemoryField(cursor, bytes, sizeof bytes, mode, FLAG_WRITE, FLAG_READ, mask);
    // The value changes only when the field was both stored and wanted. In the other cases nothing
    // was read into the buffer, and decoding it would overwrite the value with stray bytes.
    if ((mode & MEMORY_READ) && n && wanted) value = Extended80::Read(bytes);
    return n;
}

uint32_t MemoryString(TMemoryCursor *cursor, QString &text, int mode)
{
    // A null cursor counts in whatever mode it comes with. The 5 is the length word and the
    // terminating zero.
    if (mode == MEMORY_COUNT || cursor == nullptr) return static_cast<uint32_t>(Cp1251::EncodedLength(text)) + 5;
    if (mode & MEMORY_WRITE) {
        // Encoded straight into the buffer, its length put before it afterwards: a text
        // never has more bytes than characters. Near the end of the buffer it is measured first.
        const std::size_t upper = static_cast<std::size_t>(text.size());
        // -1 means that even the longest possible result fits, so the text need not be measured:
        // 10 characters skip the measuring when 15 bytes are left. Otherwise the exact length is
        // asked of the cursor before a byte is stored.
        const qsizetype length = cursor->Remaining() >= upper + 5 ? -1 : Cp1251::EncodedLength(text);
        if (length >= 0) cursor->Need(5 + static_cast<std::size_t>(length));
        unsigned char *start = cursor->Pos();
        const qsizetype written = Cp1251::Encode(text, reinterpret_cast<char *>(start + 4));
        // The stored length includes the zero byte: "Box" gives n = 4 and takes 4 + 3 + 1 = 8
        // bytes.
        const int32_t n = static_cast<int32_t>(written) + 1;
        std::memcpy(start, &n, 4);
        start[4 + written] = 0;
        cursor->Skip(static_cast<std::size_t>(written) + 5);
        return static_cast<uint32_t>(written) + 5;
    }
    if (mode & MEMORY_READ) {
        const int32_t n = cursor->Take<int32_t>();
        // The smallest valid length is 1, an empty text with its zero. The length word is already
        // taken here, so the reported offset steps 4 back to point at it.
        if (n < 1 || static_cast<std::size_t>(n) > cursor->Remaining())
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверная длина текста (%1) на смещении %2."))
                                    .arg(n)
                                    .arg(cursor->Offset() - 4));
        const char *p = reinterpret_cast<const char *>(cursor->Pos());
        // The text ends at the first zero, but the cursor moves by the full stored length, so the
        // next field is found even when a zero comes early.
        const void *zero = std::memchr(p, 0, static_cast<std::size_t>(n));
        const qsizetype len = zero ? static_cast<const char *>(zero) - p : n;
        Cp1251::Decode(p, len, text); // into the text's own buffer when it has room
        cursor->Skip(static_cast<std::size_t>(n));
        return static_cast<uint32_t>(len) + 5;
    }
    NK_CHECK_TEXT(false, "Mode == 0 || Mode == 1 || Mode == 2");
    return 0;
}

uint32_t MemoryBitmap(TMemoryCursor *cursor, QByteArray &bmpFile, int mode)
{
    uint32_t size = static_cast<uint32_t>(bmpFile.size());
    const uint32_t n = MemoryValue(cursor, size, mode);
    if (mode & MEMORY_WRITE) {
        cursor->Put(bmpFile.constData(), size);
    } else if (mode & MEMORY_READ) {
        // The stored size is checked against the cursor before the array is made, so a damaged
        // size fails here and does not lead to a copy from beyond the data.
        cursor->Need(size);
        bmpFile = QByteArray(reinterpret_cast<const char *>(cursor->Pos()), size);
        cursor->Skip(size);
    }
    return n + size;
}

uint32_t MemoryBlockHeader(TMemoryCursor *cursor, uint32_t &version, uint32_t &size, std::string_view name, int mode)
{
    // A read overwrites `version` with the stored one, so the code's own version is set aside for
    // the comparison at the end.
    const uint32_t codeVersion = version;
    uint32_t result = 0;
    if ((mode & MEMORY_READ) && cursor) {
        const int32_t n = cursor->Take<int32_t>();
        if (n < 0 || static_cast<std::size_t>(n) > cursor->Remaining())
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверный заголовок блока «%1».")).arg(Plain(name)));
        // The stored name is passed over without being compared; `name` serves only the messages
        // here. A caller that has to choose by class looks with PeekBlockName first.
        cursor->Skip(static_cast<std::size_t>(n));
    } else {
        // The framed name as a text: n = len + 3, '\n', name, '\n', '\0'.
        const int32_t n = static_cast<int32_t>(name.size()) + 3;
        if ((mode & MEMORY_WRITE) && cursor) {
            cursor->Need(4 + static_cast<std::size_t>(n));
            cursor->Put(&n, 4);
            cursor->Put("\n", 1);
            cursor->Put(name.data(), name.size());
            cursor->Put("\n", 2); // line feed and the terminating zero
        }
        // For the 17 letters of "TBlocksInfoMemory", n is 20 and the name takes 24 bytes; with
        // size and version that makes 32, which is len + 15. A read leaves the name out and
        // returns 8.
        result += static_cast<uint32_t>(n) + 4;
    }
    result += MemoryValue(cursor, size, mode);
    result += MemoryValue(cursor, version, mode);
    if (version > codeVersion) throw TBlockVersionError(Framed(name));
    return result;
}

// The cursor is taken by value, so moving it here leaves the caller's in place. A framed name has
// at least 3 bytes (two line feeds and the zero), so a smaller n cannot start a block.
QString PeekBlockName(TMemoryCursor cursor)
{
    if (cursor.Remaining() < 4) return {};
    const int32_t n = cursor.Take<int32_t>();
    if (n < 3 || static_cast<std::size_t>(n) > cursor.Remaining()) return {};
    const char *p = reinterpret_cast<const char *>(cursor.Pos());
    const void *zero = std::memchr(p, 0, static_cast<std::size_t>(n));
    qsizetype len = zero ? static_cast<const char *>(zero) - p : n;
    QString name = Cp1251::ToString(p, len);
    if (name.startsWith(QLatin1Char('\n'))) name.remove(0, 1);
    if (name.endsWith(QLatin1Char('\n'))) name.chop(1);
    return name;
}

void ThrowBadIdentityFlag()
{
    throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверный признак идентификатора.")));
}

uint32_t MemoryIdentity(TMemoryCursor *cursor, uint64_t &id, int mode, bool *restored)
{
    // For counting and writing, the undo state decides whether the identifier is stored (9 bytes)
    // or not (1 byte), so it must not change between a count and the write that relies on it. A
    // read replaces the flag with the stored one and leaves `id` alone when that is 0.
    uint8_t flag = UndoRedo::IsUndoBusy() ? 1 : 0;
    uint32_t n = MemoryValue(cursor, flag, mode);
    if ((mode & MEMORY_READ) && flag > 1) ThrowBadIdentityFlag();
    if (restored) *restored = false;
    if (flag) {
        uint64_t stored = id;
        n += MemoryValue(cursor, stored, mode);
        if (mode & MEMORY_READ) {
            id = stored;
            if (restored) *restored = true;
        }
    }
    return n;
}

template <int M> void TInfoMemoryOf<M>::StartReadChecked(std::string_view name)
{
    FResult += MemoryBlockHeader(FCursor, FVersion, FSize, name, this->Mode());
    FResult += MemoryValue(FCursor, FOptions, this->Mode());
    if (FWanted == 0) FWanted = FOptions; // a caller that passes 0 wants what the image holds
    if (FCursor) {
        // Measured from FStart, which TakeHeader set before it refused the header, so the framed
        // name is included although FResult leaves it out.
        const std::size_t used = static_cast<std::size_t>(FCursor->Pos() - FStart);
        // The order of the two tests matters: with a size below `used`, the unsigned subtraction
        // would wrap to a huge number.
        if (FSize < used || FSize - used > FCursor->Remaining())
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: размер блока «%1» (%2) выходит за его границы."))
                                    .arg(Plain(name))
                                    .arg(FSize));
        // Limit hands back the previous end, which Finish or the error path gives to Unlimit.
        FOuterEnd = FCursor->Limit(FSize - used);
    }
}

// The header declares these instantiations extern, and StartReadChecked is defined only here, so
// each mode needs its line.
template class TInfoMemoryOf<MEMORY_ANY>;
template class TInfoMemoryOf<MEMORY_COUNT>;
template class TInfoMemoryOf<MEMORY_WRITE>;
template class TInfoMemoryOf<MEMORY_READ>;

void TBlocksInfoMemory::Register(TBlockInfoMemory *block)
{
    for (TBlockInfoMemory *b : FBlocks) {
        if (b == block) return;
        // The same object has already returned above, so an equal name here belongs to another
        // object and the check fails.
        if (b->Name == block->Name) NK_CHECK_TEXT(b == block, "bBlock == Block");
    }
    FBlocks.push_back(block);
}

TBlockInfoMemory *TBlocksInfoMemory::Find(const QString &name) const
{
    for (TBlockInfoMemory *b : FBlocks)
        if (b->Name == name) return b;
    return nullptr;
}

uint32_t TBlocksInfoMemory::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Without a kept list, sub-blocks of unknown names are skipped on reading and so are absent
    // from the next write.
    return MemorySubBlockContainer(cursor, mode, options, FBlocks);
}

uint32_t MemorySubBlockContainer(TMemoryCursor *cursor, int mode, uint32_t options,
                                 const std::vector<TBlockInfoMemory *> &blocks, TKeptSubBlocks *kept)
{
    const auto find = [&](const QString &name) -> TBlockInfoMemory * {
        for (TBlockInfoMemory *b : blocks)
            if (b->Name == name) return b;
        return nullptr;
    };
    // The kept sub-blocks of owners this build lacks, after the known ones; returns their number.
    const auto keptBlocks = [&](TInfoMemory &m) {
        uint32_t n = 0;
        if (kept)
            for (const auto &k : *kept) {
                // Once a serializer claims the name, its own sub-block is written and the kept
                // bytes are left out, so the name is not stored twice.
                if (find(k.first)) continue;
                uint32_t size = static_cast<uint32_t>(k.second.size());
                QString name = k.first;
                m.Field(size);
                m.String(name);
                if (m.Writing()) cursor->Put(k.second.constData(), size);
                m.Add(size);
                ++n;
            }
        return n;
    };
    // The parameter is TInfoMemory, not `auto`, on purpose: in that form each field goes straight
    // through the cursor, so `m` and `cursor` can be mixed freely. With a mode fixed at compile
    // time, `m` would hold its own position and `cursor` would lag behind.
    return MemoryBlock(cursor, mode, options, "TBlocksInfoMemory", 0, [&](TInfoMemory &m) {
        if (m.Writing()) {
            // Each sub-block written at once, its size and the number of sub-blocks filled in
            // afterwards; one that writes nothing is taken back. Where its size and name might not
            // fit, it is counted first, as before.
            unsigned char *countAt = cursor->Pos();
            uint32_t count = 0;
            m.Field(count);
            for (TBlockInfoMemory *b : blocks) {
                QString name = b->Name;
                // An upper bound, as cp1251 needs at most one byte per character: a name of 4
                // characters asks for 13 bytes.
                const std::size_t header = 4 + 5 + static_cast<std::size_t>(name.size());
                uint32_t size = 0;
                if (cursor->Remaining() >= header) {
                    unsigned char *sizeAt = cursor->Pos();
                    cursor->Put(&size, 4);
                    const uint32_t nameBytes = MemoryString(cursor, name, MEMORY_WRITE);
                    unsigned char *start = cursor->Pos();
                    size = b->Memory(cursor, mode, options);
                    NK_CHECK_TEXT(cursor->Pos() == start + size, "Written == Counted");
                    if (size == 0) {
                        // Going back to the size word drops the size and the name together.
                        // Nothing was added to `m` yet, so its count still matches the cursor.
                        cursor->SetPos(sizeAt);
                        continue;
                    }
                    std::memcpy(sizeAt, &size, 4);
                    // These bytes went past `m`, so they are added by hand; Finish compares the
                    // total with the cursor's position.
                    m.Add(4 + nameBytes + size);
                } else {
                    if ((size = b->Memory(nullptr, MEMORY_COUNT, options)) == 0) continue;
                    m.Field(size);
                    m.String(name);
                    unsigned char *start = cursor->Pos();
                    b->Memory(cursor, mode, options);
                    NK_CHECK_TEXT(cursor->Pos() == start + size, "Written == Counted");
                    // Size and name were counted by `m` itself here, so only the payload is added.
                    m.Add(size);
                }
                ++count;
            }
            count += keptBlocks(m);
            std::memcpy(countAt, &count, 4);
            return;
        }
        if (!m.Reading()) {
            // Counting: each sub-block that counts more than 0 bytes is stored.
            uint32_t count = 0;
            // Only the 4 bytes of this word matter when counting, so its value stays 0.
            m.Field(count);
            for (TBlockInfoMemory *b : blocks) {
                uint32_t size = b->Memory(nullptr, MEMORY_COUNT, options);
                if (size == 0) continue;
                QString name = b->Name;
                m.Field(size);
                m.String(name);
                m.Add(size);
            }
            keptBlocks(m);
            return;
        }
        // A second read into the same list replaces the earlier sub-blocks.
        if (kept) kept->clear();
        uint32_t count = 0;
        m.Field(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t size = 0;
            QString name;
            m.Field(size);
            m.String(name);
            cursor->Need(size);
            unsigned char *payload = cursor->Pos();
            if (TBlockInfoMemory *b = find(name)) {
                TCursorLimit limit(*cursor, size);
                m.Add(b->Memory(cursor, mode, options));
            } else if (kept) {
                // The bytes are copied, so the list does not depend on the image staying in
                // memory.
                kept->emplace_back(name, QByteArray(reinterpret_cast<const char *>(payload), size));
            }
            // A known sub-block ends exactly at its stored size; an unknown one is skipped by it.
            cursor->SetPos(payload);
            cursor->Skip(size);
            m.Add(size);
        }
    });
}

}
