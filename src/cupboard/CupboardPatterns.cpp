/*
 * Captures a cabinet as a byte image made by its own Serialize, and keeps such images in a list
 * with their names, previews and option masks. Adding a pattern captures it first and lists it
 * afterwards; storing the list writes a count and then lets each pattern handle its own record.
 * The list owns the patterns, while the chosen one is a plain pointer into it, so deleting or
 * reading has to reset that pointer.
 */
#include "cupboard/CupboardPatterns.h"

#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"

#include <QFile>
#include <cstring>

using namespace InfoFurniture;

// Rows are padded to a multiple of 4 bytes, as BMP requires: width 5 takes 15 bytes, stored as 16.
// An 80 x 80 picture has rows of 240, so 19200 bytes of pixels after the 54 of headers. Header
// fields not set here stay zero.
QByteArray TPatternCupboard::BlankBitmap(int width, int height)
{
    const int32_t row = (width * 3 + 3) & ~3, pixels = row * height;
    QByteArray bmp(54 + pixels, '\0');
    char *p = bmp.data();
    // Copied bytewise because offsets such as 2 and 10 are not aligned for a 32-bit write.
    const auto put32 = [&](int at, int32_t v) { std::memcpy(p + at, &v, 4); };
    const auto put16 = [&](int at, int16_t v) { std::memcpy(p + at, &v, 2); };
    p[0] = 'B';
    p[1] = 'M';
    put32(2, 54 + pixels);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    put16(26, 1);
    put16(28, 24);
    put32(34, pixels);
    std::memset(p + 54, 0xFF, static_cast<std::size_t>(pixels));
    return bmp;
}

TPatternCupboard::TPatternCupboard() : FPreview(BlankBitmap(80, 80))
{
    if (Paths::ProgramFolder().isEmpty()) return;
    QFile file;
    if (Paths::OpenRegularFile(file, Paths::Join(QStringLiteral("\\bmp\\noPattern.bmp")))) {
        const QByteArray bytes = file.readAll();
        // A file without the BMP signature leaves the blank preview in place.
        if (bytes.startsWith("BM")) FPreview = bytes;
    }
}

// The first pass only counts the bytes, the second writes them, so both need the same options and
// an unchanged cabinet. FData is replaced after the write, so an exception keeps the earlier
// capture.
void TPatternCupboard::Capture(TCupboard *cupboard, uint32_t options)
{
    QByteArray data(cupboard->Serialize(nullptr, MEMORY_COUNT, options), '\0');
    TMemoryCursor out = TMemoryCursor::ForWrite(data);
    cupboard->Serialize(&out, MEMORY_WRITE, options);
    FData = data;
    FStoredOptions = FApplyOptions = options;
}

uint32_t TPatternCupboard::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TPatternCupboard", 0, [&](TInfoMemory &m) {
        m.Field(FStoredOptions);
        m.Field(FApplyOptions);
        int32_t length = static_cast<int32_t>(FData.size());
        m.Field(length);
        if (m.Reading()) {
            // Checked before the buffer is allocated: a length of 500 with 200 bytes left is
            // refused, as is a negative one.
            if (length < 0 || static_cast<std::size_t>(length) > m.Cursor()->Remaining())
                throw NkDamagedData(TranslateText(QStringLiteral("Данные шаблона шкафа повреждены.")));
            FData = QByteArray(length, '\0');
        }
        // Raw goes either way through the same buffer, so when reading it must already have its
        // full length.
        m.Raw(FData.data(), static_cast<uint32_t>(length));
        m.String(FName);
        m.Bitmap(FPreview);
    });
}

// The list keeps ownership. The returned pointer survives later additions, since growing the
// vector moves only the owning pointers, but not the pattern's deletion.
TPatternCupboard *TPatternsCupboard::Add(TCupboard *cupboard, const QString &name, uint32_t options)
{
    auto pattern = std::make_unique<TPatternCupboard>();
    pattern->FName = name;
    pattern->Capture(cupboard, options);
    FPatterns.push_back(std::move(pattern));
    return FPatterns.back().get();
}

void TPatternsCupboard::Delete(std::size_t index)
{
    NK_CHECK_TEXT(index < FPatterns.size(), "Num < FPatterns.size()");
    if (FChosen == FPatterns[index].get()) FChosen = nullptr;
    FPatterns.erase(FPatterns.begin() + static_cast<std::ptrdiff_t>(index));
}

// A pattern that is not in the list, null included, ends in the failed check.
void TPatternsCupboard::Remove(TPatternCupboard *pattern)
{
    for (std::size_t i = 0; i < FPatterns.size(); ++i)
        if (FPatterns[i].get() == pattern) {
            Delete(i);
            return;
        }
    NK_CHECK_TEXT(false, "false");
}

uint32_t TPatternsCupboard::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return MemoryBlock(cursor, mode, options, "TPatternsCupboard", 0, [&](TInfoMemory &m) {
        int32_t count = static_cast<int32_t>(FPatterns.size());
        m.Field(count);
        if (!m.Reading()) {
            for (auto &p : FPatterns) m.Add(p->Memory(m.Cursor(), m.Mode(), m.Options()));
            return;
        }
        // Read whole before the list changes: a damaged record loses none of the patterns held.
        if (count < 0 || static_cast<std::size_t>(count) > m.Cursor()->Remaining())
            throw NkDamagedData(TranslateText(QStringLiteral("Данные шаблона шкафа повреждены.")));
        std::vector<std::unique_ptr<TPatternCupboard>> read;
        for (int32_t i = 0; i < count; ++i) {
            auto p = std::make_unique<TPatternCupboard>();
            m.Add(p->Memory(m.Cursor(), m.Mode(), m.Options()));
            read.push_back(std::move(p));
        }
        // The chosen pattern belongs to the old list, which the next line destroys.
        FChosen = nullptr;
        FPatterns = std::move(read);
    });
}
