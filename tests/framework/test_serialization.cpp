#include "framework/Cp1251.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Serialization/MemoryImage.h"
#include "framework/UndoRedo/UndoRedo.h"

#include <gtest/gtest.h>

using namespace InfoFurniture;

namespace {
QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list) b.append(static_cast<char>(v));
    return b;
}

// A small class with masked groups and a field added in version 4.
struct TSample {
    int32_t A = 0;        // always
    int32_t B = 0;        // mask 0x48
    int32_t C = 0;        // mask 0x08
    QString Name;         // always
    int32_t Late = -1;    // version >= 4
    uint32_t CodeVersion = 4;
    bool CompileTimeMode = false; // the generic field function: the mode fixed at compile time

    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options)
    {
        const auto fields = [&](auto &m) {
            m.Field(A);
            m.Field(B, 0x48);
            m.Field(C, 0x08);
            m.String(Name);
            if (m.Version() >= 4) m.Field(Late);
        };
        if (CompileTimeMode) return MemoryBlock(cursor, mode, options, "S", CodeVersion, fields);
        return MemoryBlock(cursor, mode, options, "S", CodeVersion, [&](TInfoMemory &m) { fields(m); });
    }
    QByteArray Write(uint32_t options)
    {
        QByteArray data(Memory(nullptr, MEMORY_COUNT, options), 0);
        TMemoryCursor c = TMemoryCursor::ForWrite(data);
        EXPECT_EQ(Memory(&c, MEMORY_WRITE, options), static_cast<uint32_t>(data.size()));
        EXPECT_TRUE(c.AtEnd());
        return data;
    }
    void Read(const QByteArray &data, uint32_t options)
    {
        TMemoryCursor c = TMemoryCursor::ForRead(data);
        Memory(&c, MEMORY_READ, options);
        EXPECT_TRUE(c.AtEnd());
    }
};
}

TEST(BlockSerialization, OneLetterHeaderIs16Bytes)
{
    QByteArray data(32, 0);
    TMemoryCursor c = TMemoryCursor::ForWrite(data);
    uint32_t version = 2, size = 0x1234;
    EXPECT_EQ(MemoryBlockHeader(nullptr, version, size, "X", MEMORY_COUNT), 16u);
    EXPECT_EQ(MemoryBlockHeader(&c, version, size, "X", MEMORY_WRITE), 16u);
    EXPECT_EQ(data.left(16), Bytes({4, 0, 0, 0, 0x0A, 'X', 0x0A, 0, 0x34, 0x12, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(PeekBlockName(TMemoryCursor::ForRead(data)), QStringLiteral("X"));
}

TEST(BlockSerialization, Texts)
{
    struct Case { QString text; QByteArray image; };
    const Case cases[] = {
        {QString(), Bytes({1, 0, 0, 0, 0})},
        {QStringLiteral("ab"), Bytes({3, 0, 0, 0, 'a', 'b', 0})},
        {QStringLiteral("Дуб"), Bytes({4, 0, 0, 0, 0xC4, 0xF3, 0xE1, 0})},
    };
    for (const Case &c : cases) {
        QString text = c.text;
        EXPECT_EQ(MemoryString(nullptr, text, MEMORY_COUNT), static_cast<uint32_t>(c.image.size()));
        QByteArray data(c.image.size(), 0);
        TMemoryCursor w = TMemoryCursor::ForWrite(data);
        MemoryString(&w, text, MEMORY_WRITE);
        EXPECT_EQ(data, c.image);
        QString back = QStringLiteral("junk");
        TMemoryCursor r = TMemoryCursor::ForRead(data);
        EXPECT_EQ(MemoryString(&r, back, MEMORY_READ), static_cast<uint32_t>(c.image.size()));
        EXPECT_EQ(back, c.text);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(BlockSerialization, MaskedFields)
{
    uint32_t value = 7;
    // A field of size 0 is neither counted, written nor read.
    EXPECT_EQ(MemoryField(nullptr, &value, 0, MEMORY_WRITE, 0, 0, 0), 0u);
    // Mask 3 under options 1 is absent.
    QByteArray data(4, 0);
    TMemoryCursor c = TMemoryCursor::ForWrite(data);
    EXPECT_EQ(MemoryField(&c, &value, 4, MEMORY_WRITE, 1, 1, 3), 0u);
    EXPECT_EQ(c.Offset(), 0u);
    EXPECT_EQ(MemoryField(&c, &value, 4, MEMORY_READ, 1, 1, 3), 0u);
    EXPECT_EQ(value, 7u);
    // Writing with different write and read flags is a broken condition.
    EXPECT_THROW(MemoryField(&c, &value, 4, MEMORY_WRITE, 1, 2, 0), NkBrokenCondition);
}

TEST(BlockSerialization, OptionsWrittenAndWanted)
{
    TSample s;
    s.A = 1;
    s.B = 2;
    s.C = 3;
    s.Name = QStringLiteral("n");
    s.Late = 4;
    const QByteArray full = s.Write(0x48);
    // header 16 + options 4 + A 4 + B 4 + C 4 + text 6 + Late 4
    EXPECT_EQ(full.size(), 42);

    TSample r;
    r.B = -2;
    r.Read(full, 0x08); // wants only 0x08: B is skipped, C is read
    EXPECT_EQ(r.A, 1);
    EXPECT_EQ(r.B, -2);
    EXPECT_EQ(r.C, 3);
    EXPECT_EQ(r.Name, QStringLiteral("n"));
    EXPECT_EQ(r.Late, 4);

    TSample all;
    all.Read(full, 0); // 0 wants what the image holds
    EXPECT_EQ(all.B, 2);

    // Options 1: neither masked field is present.
    EXPECT_EQ(s.Write(1).size(), 34);
}

TEST(BlockSerialization, Versions)
{
    TSample newer;
    newer.CodeVersion = 5;
    newer.Late = 9;
    const QByteArray v5 = newer.Write(0);
    TSample reader; // code version 4
    try {
        reader.Read(v5, 0);
        FAIL();
    } catch (const TBlockVersionError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\nS\n"));
    }

    TSample older;
    older.CodeVersion = 3;
    older.A = 11;
    older.Late = 99; // not written by version 3
    const QByteArray v3 = older.Write(0);
    TSample r;
    r.Read(v3, 0);
    EXPECT_EQ(r.A, 11);
    EXPECT_EQ(r.Late, -1);
}

namespace {
struct TCounter : TBlockInfoMemory {
    TCounter(QString name, int32_t v) : TBlockInfoMemory(std::move(name)), Value(v) {}
    int32_t Value;
    bool Empty = false;
    int32_t Extra = 0; // bytes the reader consumes beyond its block (a sloppy reader)
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        if (Empty) return 0;
        uint32_t n = MemoryBlock(cursor, mode, options, BlockName(), 0, [&](TInfoMemory &m) { m.Field(Value); });
        if (mode == MEMORY_READ && Extra < 0) cursor->SetPos(cursor->Pos() + Extra);
        return n;
    }
};
}

TEST(BlockSerialization, ContainerSkipsUnknownAndEmpty)
{
    TCounter a(QStringLiteral("A"), 1), b(QStringLiteral("B"), 2), e(QStringLiteral("E"), 3);
    e.Empty = true;
    TBlocksInfoMemory writer;
    writer.Register(&a);
    writer.Register(&e);
    writer.Register(&b);
    writer.Register(&a); // same object again: nothing happens
    TCounter other(QStringLiteral("A"), 0);
    EXPECT_THROW(writer.Register(&other), NkBrokenCondition);

    const uint32_t size = writer.Memory(nullptr, MEMORY_COUNT, 0);
    QByteArray data(size, 0);
    TMemoryCursor w = TMemoryCursor::ForWrite(data);
    EXPECT_EQ(writer.Memory(&w, MEMORY_WRITE, 0), size);
    EXPECT_TRUE(w.AtEnd());
    // Two sub-blocks: the empty one is not written at all.
    EXPECT_EQ(*reinterpret_cast<const uint32_t *>(data.constData() + 17 + 15 + 4), 2u);

    // A reader that knows only B skips A by its size; B ends at its stored size even when
    // its reader moves the cursor back.
    TCounter rb(QStringLiteral("B"), 0);
    rb.Extra = -3;
    TBlocksInfoMemory reader;
    reader.Register(&rb);
    TMemoryCursor r = TMemoryCursor::ForRead(data);
    reader.Memory(&r, MEMORY_READ, 0);
    EXPECT_EQ(rb.Value, 2);
    EXPECT_TRUE(r.AtEnd());
}

TEST(BlockSerialization, ContainerKeepsUnknownSubBlocksForRewriting)
{
    TCounter a(QStringLiteral("A"), 1), b(QStringLiteral("B"), 2);
    const std::vector<TBlockInfoMemory *> both{&a, &b};
    QByteArray data(MemorySubBlockContainer(nullptr, MEMORY_COUNT, 0, both), 0);
    TMemoryCursor w = TMemoryCursor::ForWrite(data);
    MemorySubBlockContainer(&w, MEMORY_WRITE, 0, both);

    // A reader that knows only A keeps B's bytes and writes them again unchanged.
    TCounter onlyA(QStringLiteral("A"), 0);
    const std::vector<TBlockInfoMemory *> known{&onlyA};
    TKeptSubBlocks kept;
    TMemoryCursor r = TMemoryCursor::ForRead(data);
    MemorySubBlockContainer(&r, MEMORY_READ, 0, known, &kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].first, QStringLiteral("B"));
    QByteArray again(MemorySubBlockContainer(nullptr, MEMORY_COUNT, 0, known, &kept), 0);
    TMemoryCursor w2 = TMemoryCursor::ForWrite(again);
    MemorySubBlockContainer(&w2, MEMORY_WRITE, 0, known, &kept);
    EXPECT_EQ(again, data);
}

// Sub-blocks are written without being counted first; one that writes nothing leaves no trace,
// wherever it stands, whatever buffer the container is written into.
TEST(BlockSerialization, ContainerImageIsTheSameWithEmptySubBlocksAnywhere)
{
    TCounter a(QStringLiteral("A"), 1), b(QStringLiteral("Стыки"), 2), c(QStringLiteral("TAnchorsInfo"), 3);
    TCounter e1(QStringLiteral("E"), 4), e2(QStringLiteral("TInfoNodeRegime"), 5);
    e1.Empty = e2.Empty = true;
    TKeptSubBlocks kept{{QStringLiteral("Мастер"), QByteArray("hinges", 6)}, {QStringLiteral("Z"), QByteArray()}};
    const QByteArray garbage(1 << 16, '\xEE');
    TMemoryImage image;
    const struct {
        const char *name;
        std::vector<TBlockInfoMemory *> blocks;
        bool withKept;
    } cases[] = {
        {"empty first", {&e1, &a, &b}, false},
        {"empty between", {&a, &e2, &b, &e1, &c}, false},
        {"empty last", {&a, &b, &e2}, false},
        {"all empty", {&e1, &e2}, false},
        {"empty last, kept after", {&a, &e2}, true},
        {"all empty, kept after", {&e2, &e1}, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        TKeptSubBlocks *withKept = k.withKept ? &kept : nullptr;
        std::vector<TBlockInfoMemory *> written;
        for (TBlockInfoMemory *block : k.blocks)
            if (block != &e1 && block != &e2) written.push_back(block);
        // The reference: the same container without its empty sub-blocks, counted, then written.
        QByteArray expected(MemorySubBlockContainer(nullptr, MEMORY_COUNT, 0, written, withKept), 0);
        TMemoryCursor r = TMemoryCursor::ForWrite(expected);
        MemorySubBlockContainer(&r, MEMORY_WRITE, 0, written, withKept);
        ASSERT_TRUE(r.AtEnd());
        EXPECT_EQ(MemorySubBlockContainer(nullptr, MEMORY_COUNT, 0, k.blocks, withKept), uint32_t(expected.size()));

        // An exact buffer: an empty sub-block at the end has no room for a size and name.
        QByteArray exact(expected.size(), '\xEE');
        TMemoryCursor w = TMemoryCursor::ForWrite(exact);
        EXPECT_EQ(MemorySubBlockContainer(&w, MEMORY_WRITE, 0, k.blocks, withKept), uint32_t(expected.size()));
        EXPECT_TRUE(w.AtEnd());
        EXPECT_EQ(exact, expected);

        // A buffer with room to spare, and a growing image over an earlier image's bytes.
        QByteArray roomy = garbage;
        TMemoryCursor wr = TMemoryCursor::ForWrite(roomy);
        EXPECT_EQ(MemorySubBlockContainer(&wr, MEMORY_WRITE, 0, k.blocks, withKept), uint32_t(expected.size()));
        EXPECT_EQ(roomy.left(int(wr.Offset())), expected);
        image.Start().Put(garbage.constData(), std::size_t(garbage.size()));
        TMemoryCursor &g = image.Start();
        EXPECT_EQ(MemorySubBlockContainer(&g, MEMORY_WRITE, 0, k.blocks, withKept), uint32_t(expected.size()));
        EXPECT_EQ(image.View(), expected);
    }
}

TEST(BlockSerialization, DamagedImagesNeverReadOutside)
{
    for (const bool compileTime : {false, true}) {
    SCOPED_TRACE(compileTime ? "mode at compile time" : "mode at run time");
    TSample s;
    s.A = 5;
    s.Name = QStringLiteral("Шкаф-купе");
    const QByteArray good = s.Write(0x48);
    // Every truncation is refused cleanly (the copy is exactly as long, so ASan sees any overrun).
    for (int n = 0; n < good.size(); ++n) {
        const QByteArray cut = good.left(n);
        QByteArray exact(cut.constData(), cut.size());
        TSample r;
        r.CompileTimeMode = compileTime;
        TMemoryCursor c = TMemoryCursor::ForRead(exact);
        EXPECT_THROW(r.Memory(&c, MEMORY_READ, 0), NkDamagedData) << n;
    }
    // Lengths that point past the end.
    struct Patch { int offset; int32_t value; };
    const Patch patches[] = {
        {0, -1}, {0, 1000}, {16 - 8, 3},  // name length, block size smaller than the header
        {8, 100000},                      // block size past the end
        {32, 0}, {32, 5000}, {32, -7},    // the text length
    };
    for (const Patch &p : patches) {
        QByteArray bad = good;
        std::memcpy(bad.data() + p.offset, &p.value, 4);
        TSample r;
        r.CompileTimeMode = compileTime;
        TMemoryCursor c = TMemoryCursor::ForRead(bad);
        EXPECT_THROW(r.Memory(&c, MEMORY_READ, 0), NkDamagedData) << p.offset << " " << p.value;
    }
    }
}

// The generic field function writes the very bytes of the run-time one and reads them back the
// same, over texts on and off the inline codec paths, masks and versions.
TEST(BlockSerialization, CompileTimeModeGivesTheSameImages)
{
    const QString names[] = {
        QString(), QStringLiteral("n"), QStringLiteral("Полка 12"), QStringLiteral("Шкаф-купе двухдверный, бук"),
        QStringLiteral("Panel 1234567890 long ASCII name"), QStringLiteral("Ёлка № 5 — «€»"), QStringLiteral("a中b😀c d e f g h i"),
    };
    for (const QString &name : names)
        for (const uint32_t options : {0x48u, 0x08u, 1u}) {
            SCOPED_TRACE(name.toStdString() + " options " + std::to_string(options));
            TSample runTime;
            runTime.A = 1;
            runTime.B = 2;
            runTime.C = 3;
            runTime.Late = 9;
            runTime.Name = name;
            TSample compileTime = runTime;
            compileTime.CompileTimeMode = true;
            const QByteArray image = runTime.Write(options);
            ASSERT_EQ(compileTime.Write(options), image);
            for (const bool generic : {false, true}) {
                TSample back;
                back.CompileTimeMode = generic;
                back.Name = QStringLiteral("an old text of another length");
                back.Read(image, 0);
                EXPECT_EQ(back.A, 1);
                EXPECT_EQ(back.B, options & 0x40 ? 2 : 0);
                EXPECT_EQ(back.C, options & 0x08 ? 3 : 0);
                EXPECT_EQ(back.Late, 9);
                EXPECT_EQ(back.Name, Cp1251::ToString(Cp1251::FromString(name)));
            }
        }
    // A text ends at its first zero byte, also when the block is read at compile time.
    TSample s;
    s.Name = QStringLiteral("abcdefghijkl");
    QByteArray image = s.Write(0);
    image[24 + 4 + 2] = 0; // header 16, options 4, A 4, the length 4
    for (const bool generic : {false, true}) {
        TSample back;
        back.CompileTimeMode = generic;
        back.Read(image, 0);
        EXPECT_EQ(back.Name, QStringLiteral("ab"));
    }
}

// A save writes into a growing image without counting first: every block's size is filled in as
// it closes, also for blocks that straddle a growth of the image, and the bytes are those of a
// write into a buffer counted to its exact size.
TEST(BlockSerialization, GrowingImageHoldsTheCountedBytes)
{
    std::vector<TSample> samples(60000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i].A = int32_t(i);
        samples[i].B = int32_t(i * 7);
        samples[i].Name = QStringLiteral("Полка ").repeated(int(i % 5)) + QString::number(i);
        samples[i].CompileTimeMode = i % 2;
    }
    QByteArray counted;
    for (TSample &s : samples) counted += s.Write(0x48);
    ASSERT_GT(counted.size(), 2 << 20); // across several growths of the image

    TMemoryImage image;
    for (int pass = 0; pass < 2; ++pass) { // the second pass writes over the first one's memory
        TMemoryCursor &c = image.Start();
        const char *start = image.Data();
        uint32_t total = 0;
        for (TSample &s : samples) total += s.Memory(&c, MEMORY_WRITE, 0x48);
        EXPECT_EQ(image.Data(), start); // grown in place: what was written never moves
        EXPECT_EQ(total, image.Size());
        ASSERT_EQ(image.View(), counted);
    }
    image.Start();
    EXPECT_EQ(image.Size(), 0u);

    // Only the image's own cursor grows it; a copy is bounded like any other cursor.
    TMemoryImage other;
    TMemoryCursor copy = other.Start();
    EXPECT_THROW(samples[0].Memory(&copy, MEMORY_WRITE, 0x48), NkDamagedData);
}

TEST(BlockSerialization, ExtendedAndIdentity)
{
    long double v = 0.7L;
    uint64_t id = 0x1122334455667788ull;
    QByteArray data(32, 0);
    TMemoryCursor w = TMemoryCursor::ForWrite(data);
    EXPECT_EQ(MemoryExtended(&w, v, MEMORY_WRITE), 10u);
    EXPECT_EQ(MemoryIdentity(&w, id, MEMORY_WRITE), 1u); // not busy: only the flag
    UndoRedo::CreateUndoStack(10);
    UndoRedo::BeginAdd(1, QStringLiteral("x"));
    ASSERT_TRUE(UndoRedo::IsUndoBusy());
    EXPECT_EQ(MemoryIdentity(&w, id, MEMORY_WRITE), 9u); // busy: flag and the identifier
    UndoRedo::EndAdd(nullptr);
    UndoRedo::DestroyUndoStack();

    long double back = 0;
    uint64_t first = 5, second = 5;
    bool restored = true;
    TMemoryCursor r = TMemoryCursor::ForRead(data);
    MemoryExtended(&r, back, MEMORY_READ);
    MemoryIdentity(&r, first, MEMORY_READ, &restored);
    EXPECT_FALSE(restored);
    EXPECT_EQ(first, 5u);
    MemoryIdentity(&r, second, MEMORY_READ, &restored);
    EXPECT_TRUE(restored);
    EXPECT_EQ(second, 0x1122334455667788ull);
    EXPECT_EQ(back, 0.7L);
}

TEST(BlockSerialization, BitmapImage)
{
    QByteArray bmp("BM\x06\0\0\0", 6);
    const uint32_t n = MemoryBitmap(nullptr, bmp, MEMORY_COUNT);
    EXPECT_EQ(n, 10u);
    QByteArray data(n, 0);
    TMemoryCursor w = TMemoryCursor::ForWrite(data);
    MemoryBitmap(&w, bmp, MEMORY_WRITE);
    QByteArray back;
    TMemoryCursor r = TMemoryCursor::ForRead(data);
    EXPECT_EQ(MemoryBitmap(&r, back, MEMORY_READ), 10u);
    EXPECT_EQ(back, bmp);
    data[0] = 100; // a count past the end
    TMemoryCursor bad = TMemoryCursor::ForRead(data);
    EXPECT_THROW(MemoryBitmap(&bad, back, MEMORY_READ), NkDamagedData);
}

namespace {
// A block that mixes every kind of step, and code that moves the cursor itself between fields.
struct TEveryStep {
    int32_t Before = 0;
    uint8_t Raw[3] = {};
    long double Extended = 0;
    int32_t Called = 0; // through a callback of a fixed size
    QString Text, Masked;
    QByteArray Bitmap;
    uint64_t Id = 0;
    int32_t ByHand = 0; // read straight from the cursor
    TSample Nested;
    double After = 0;
    bool CompileTimeMode = false;

    static uint32_t Callback(void *object, TMemoryCursor *cursor, int mode)
    {
        return MemoryValue(cursor, static_cast<TEveryStep *>(object)->Called, mode);
    }
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options)
    {
        const auto fields = [&](auto &m) {
            m.Field(Before);
            m.Raw(Raw, sizeof Raw);
            m.Extended(Extended);
            m.Callback(&TEveryStep::Callback, this);
            m.String(Text);
            m.String(Masked, 0x10);
            m.Bitmap(Bitmap);
            m.Identity(Id);
            if (m.Reading()) {
                ByHand = m.Cursor()->template Take<int32_t>();
                m.Add(4);
            } else {
                m.Field(ByHand);
            }
            m.Add(Nested.Memory(m.Cursor(), m.Mode(), m.Options()));
            m.Field(After);
        };
        if (CompileTimeMode) return MemoryBlock(cursor, mode, options, "E", 0, fields);
        return MemoryBlock(cursor, mode, options, "E", 0, [&](TInfoMemory &m) { fields(m); });
    }
};
}

// A read with the mode fixed at compile time keeps the cursor where each step needs it: steps done
// by the cursor's functions, code that takes the cursor between fields, and nested blocks all read
// what was written, and the block ends at its stored size with the next block read right after it.
TEST(BlockSerialization, CompileTimeReadKeepsTheCursorInStepWithEveryKindOfStep)
{
    TEveryStep w;
    w.Before = 7;
    w.Raw[0] = 1, w.Raw[1] = 2, w.Raw[2] = 3;
    w.Extended = 2.5L;
    w.Called = -9;
    w.Text = QStringLiteral("Фасад 600");
    w.Masked = QStringLiteral("skipped unless wanted");
    w.Bitmap = QByteArray("BM\x07\0\0\0x", 7);
    w.Id = 42;
    w.ByHand = 1234;
    w.Nested.A = 5;
    w.Nested.Name = QStringLiteral("вложенный");
    w.After = 0.125;
    TSample next;
    next.A = 77;
    next.Name = QStringLiteral("следующий");

    QByteArray image(int(w.Memory(nullptr, MEMORY_COUNT, 0x10) + next.Memory(nullptr, MEMORY_COUNT, 0)), 0);
    TMemoryCursor c = TMemoryCursor::ForWrite(image);
    const uint32_t blockSize = w.Memory(&c, MEMORY_WRITE, 0x10);
    next.Memory(&c, MEMORY_WRITE, 0);
    ASSERT_TRUE(c.AtEnd());

    struct Case { uint32_t wanted; bool maskedRead; };
    for (const Case k : {Case{0, true}, Case{0x10, true}, Case{0x20, false}}) {
        uint32_t counts[2] = {};
        for (const bool compileTime : {false, true}) {
            SCOPED_TRACE(std::to_string(k.wanted) + (compileTime ? " compile time" : " run time"));
            TEveryStep r;
            r.CompileTimeMode = compileTime;
            r.Nested.CompileTimeMode = compileTime;
            r.Masked = QStringLiteral("kept");
            TMemoryCursor rc = TMemoryCursor::ForRead(image);
            counts[compileTime] = r.Memory(&rc, MEMORY_READ, k.wanted);
            EXPECT_EQ(rc.Offset(), blockSize);
            EXPECT_EQ(r.Before, 7);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(r.Raw), 3), QByteArray("\1\2\3", 3));
            EXPECT_EQ(r.Extended, 2.5L);
            EXPECT_EQ(r.Called, -9);
            EXPECT_EQ(r.Text, w.Text);
            EXPECT_EQ(r.Masked, k.maskedRead ? w.Masked : QStringLiteral("kept"));
            EXPECT_EQ(r.Bitmap, w.Bitmap);
            EXPECT_EQ(r.ByHand, 1234);
            EXPECT_EQ(r.Nested.A, 5);
            EXPECT_EQ(r.Nested.Name, w.Nested.Name);
            EXPECT_EQ(r.After, 0.125);
            TSample back;
            back.CompileTimeMode = compileTime;
            back.Memory(&rc, MEMORY_READ, 0);
            EXPECT_EQ(back.A, 77);
            EXPECT_EQ(back.Name, next.Name);
            EXPECT_TRUE(rc.AtEnd());
        }
        EXPECT_EQ(counts[1], counts[0]);
    }
}

// A stored block size that cuts into the block's own fields or its text, with more image after the
// block: every cut is refused inside the block, as the run-time read refuses it (same message, so
// the same offset), never by reading the bytes that follow; a size past the fields only moves the
// block's end.
TEST(BlockSerialization, StoredSizeShorterThanTheFieldsIsRefusedWithinTheBlock)
{
    TSample s;
    s.A = 3;
    s.B = 4;
    s.Name = QStringLiteral("Столешница");
    const QByteArray block = s.Write(0x48);
    TSample tail;
    tail.Name = QStringLiteral("a block after it");
    const QByteArray after = tail.Write(0x48);
    const auto readError = [&](const QByteArray &image, bool compileTime) {
        TSample r;
        r.CompileTimeMode = compileTime;
        TMemoryCursor c = TMemoryCursor::ForRead(image);
        try {
            r.Memory(&c, MEMORY_READ, 0);
        } catch (const NkDamagedData &e) {
            return e.Message();
        }
        return QStringLiteral("read");
    };
    // Header and options take 20 bytes; every size up to the block's own is cut somewhere inside it.
    for (int32_t size = 20; size < block.size(); ++size) {
        SCOPED_TRACE(size);
        QByteArray image = block + after;
        std::memcpy(image.data() + 8, &size, 4);
        const QString runTime = readError(image, false);
        EXPECT_NE(runTime, QStringLiteral("read"));
        EXPECT_EQ(readError(image, true), runTime);
    }
    // A longer stored size: the fields are read and the block ends where its size says.
    QByteArray padded = block + QByteArray(6, '\x55') + after;
    const int32_t longer = int32_t(block.size()) + 6;
    std::memcpy(padded.data() + 8, &longer, 4);
    for (const bool compileTime : {false, true}) {
        TSample r, next;
        r.CompileTimeMode = next.CompileTimeMode = compileTime;
        TMemoryCursor c = TMemoryCursor::ForRead(padded);
        r.Memory(&c, MEMORY_READ, 0);
        EXPECT_EQ(c.Offset(), std::size_t(longer));
        EXPECT_EQ(r.Name, s.Name);
        EXPECT_EQ(r.Late, s.Late);
        next.Memory(&c, MEMORY_READ, 0);
        EXPECT_EQ(next.Name, tail.Name);
        EXPECT_TRUE(c.AtEnd());
    }
}

namespace {
// An outer block with an inner block between two fields. The inner block holds a run of fields, an identity,
// a text and, when `HandStep`, a value its reader takes from the cursor itself (the inner block
// then hands its position to the cursor and takes it back). Read one of three ways: both blocks
// with the mode chosen at run time (each field on its own, through the cursor), or with the mode
// fixed at compile time and the inner block through the cursor or from the outer position.
enum class TInnerWay { RunTime, ThroughCursor, FromOuterPosition };
struct TOuter {
    int32_t Before = 0, A = 0, ByHand = 0;
    uint64_t Id = 0;
    bool Restored = false;
    int16_t Short = 0;
    float Pair[2] = {0, 0};
    QString Name;
    double After = 0;
    bool HandStep = false;
    TInnerWay Way = TInnerWay::RunTime;

    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options)
    {
        const auto inner = [&](auto &b) {
            b.Fields(A, Short, Pair);
            Restored = b.Identity(Id);
            b.String(Name);
            if (!HandStep) return;
            if (b.Reading()) {
                ByHand = b.Cursor()->template Take<int32_t>();
                b.Add(4);
            } else {
                b.Field(ByHand);
            }
        };
        const auto fields = [&](auto &m) {
            m.Field(Before);
            if (Way == TInnerWay::FromOuterPosition) m.Add(MemoryInnerBlock(m, "Inner", 2, inner));
            else if (Way == TInnerWay::ThroughCursor) m.Add(MemoryBlock(m.Cursor(), m.Mode(), m.Options(), "Inner", 2, inner));
            else m.Add(MemoryBlock(m.Cursor(), m.Mode(), m.Options(), "Inner", 2, [&](TInfoMemory &b) { inner(b); }));
            m.Field(After);
        };
        if (Way == TInnerWay::RunTime) return MemoryBlock(cursor, mode, options, "Outer", 0, [&](TInfoMemory &m) { fields(m); });
        return MemoryBlock(cursor, mode, options, "Outer", 0, fields);
    }
};
}

// An inner block read from its outer block's own position takes the decisions of the read that
// hands the outer position to the cursor first, and a run of fields read under one bounds check
// and an identity read in place those of the steps through the cursor: over every truncation, every changed byte and every
// shorter stored size of an image (a block after it included), the same values, the same count,
// the same message and the cursor at the same place, whether the read ends well or not.
TEST(BlockSerialization, InnerBlockReadFromTheOuterPositionDecidesAsThroughTheCursor)
{
    for (const bool handStep : {false, true})
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(handStep ? "the inner block takes the cursor" : "fields only");
        SCOPED_TRACE(busy ? "written with its identity" : "written without identity");
        TOuter w;
        w.Id = 0x0102030405060708ull;
        w.Before = -3;
        w.A = 0x01020304;
        w.Short = -2;
        w.Pair[0] = 0.5f;
        w.Pair[1] = -8.0f;
        w.Name = QStringLiteral("Кромка");
        w.ByHand = 99;
        w.After = 2.75;
        w.HandStep = handStep;
        TSample next;
        next.A = 11;
        next.Name = QStringLiteral("после");
        if (busy) {
            UndoRedo::CreateUndoStack(10);
            UndoRedo::BeginAdd(1, QStringLiteral("x"));
        }
        QByteArray image(int(w.Memory(nullptr, MEMORY_COUNT, 0) + next.Memory(nullptr, MEMORY_COUNT, 0)), 0);
        TMemoryCursor c = TMemoryCursor::ForWrite(image);
        w.Memory(&c, MEMORY_WRITE, 0);
        next.Memory(&c, MEMORY_WRITE, 0);
        if (busy) {
            UndoRedo::EndAdd(nullptr);
            UndoRedo::DestroyUndoStack();
        }
        ASSERT_TRUE(c.AtEnd());

        // What a read of the outer block and the block after it ends with, as text.
        const auto outcome = [&](const QByteArray &bytes, TInnerWay way) {
            TOuter r;
            r.HandStep = handStep;
            r.Way = way;
            TSample after;
            TMemoryCursor rc = TMemoryCursor::ForRead(bytes);
            QString result;
            try {
                const uint32_t count = r.Memory(&rc, MEMORY_READ, 0);
                result = QStringLiteral("read %1 at %2: %3 %4 %5 %6 %7 %8 %9 ")
                             .arg(count)
                             .arg(rc.Offset())
                             .arg(r.Before)
                             .arg(r.A)
                             .arg(r.Name)
                             .arg(r.ByHand)
                             .arg(r.After)
                             .arg(r.Short)
                             .arg(QStringLiteral("%1/%2 %3 %4").arg(r.Pair[0]).arg(r.Pair[1]).arg(r.Id).arg(r.Restored));
                after.Memory(&rc, MEMORY_READ, 0);
                result += QStringLiteral("then %1 %2 at %3").arg(after.A).arg(after.Name).arg(rc.Offset());
            } catch (const NkError &e) {
                result += QStringLiteral(" failed at %1: %2").arg(rc.Offset()).arg(e.Message());
            }
            return result.toStdString();
        };
        // The same with the inner block's stored size (and so the outer one's) 5 bytes past its
        // fields: the outer block's field after it is read at the inner block's stored end. The
        // outer header is 24 bytes and its first field 4; the inner size is the word at 40.
        QByteArray padded = image;
        const auto word = [&](int at) {
            uint32_t v;
            std::memcpy(&v, padded.constData() + at, 4);
            return v;
        };
        const auto setWord = [&](int at, uint32_t v) { std::memcpy(padded.data() + at, &v, 4); };
        const uint32_t innerEnd = 28 + word(40);
        setWord(40, word(40) + 5);
        setWord(12, word(12) + 5);
        padded.insert(innerEnd, QByteArray(5, '\x7F'));

        const auto same = [&](const QByteArray &bytes, const std::string &what) {
            const std::string inner = outcome(bytes, TInnerWay::FromOuterPosition);
            EXPECT_EQ(inner, outcome(bytes, TInnerWay::ThroughCursor)) << what;
            EXPECT_EQ(inner, outcome(bytes, TInnerWay::RunTime)) << what;
        };
        for (const QByteArray &sound : {image, padded}) {
            const std::string read = outcome(sound, TInnerWay::FromOuterPosition);
            const std::string identity = busy ? " 72623859790382856 1" : " 0 0";
            EXPECT_NE(read.find(": -3 16909060 Кромка " + std::string(handStep ? "99" : "0") + " 2.75 -2 0.5/-8" + identity +
                                " then 11 после"),
                      std::string::npos)
                << read;
            same(sound, "sound");
            for (qsizetype n = 0; n < sound.size(); ++n) {
                const QByteArray cut = sound.left(n);
                same(QByteArray(cut.constData(), cut.size()), "cut to " + std::to_string(n));
            }
            for (qsizetype i = 0; i < sound.size(); ++i) {
                QByteArray changed = sound;
                changed[i] = static_cast<char>(changed[i] ^ 0x5A);
                same(changed, "byte " + std::to_string(i) + " changed");
            }
            // Every stored size of either block up to its own, which cuts into its fields.
            for (const int at : {12, 40}) {
                uint32_t stored;
                std::memcpy(&stored, sound.constData() + at, 4);
                for (uint32_t size = 0; size <= stored; ++size) {
                    QByteArray cut = sound;
                    std::memcpy(cut.data() + at, &size, 4);
                    same(cut, "size at " + std::to_string(at) + " " + std::to_string(size));
                }
            }
        }
    }
}
