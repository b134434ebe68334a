// Records of the scene: the linked array, multi-part objects, leaf contents, catalogue item
// records and description records, with their byte images.
#include "SceneTestUtil.h"

#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "scene/ImageText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <tuple>
#include <utility>

using InfoFurniture::TMemoryCursor;

// ---------------------------------------------------------------- linked array

TEST(MyArray, GrowthCacheAndRemoval)
{
    // An index one past the end makes GetAt append a default element first, so the array grows
    // through a plain assignment. Each step below depends on the count and cached position left by
    // the one before.
    CMyArray<int> a;
    EXPECT_EQ(a.Count(), 0);
    a.GetAt(0) = 7;
    EXPECT_EQ(a.Count(), 1);
    a.Add(8);
    // The result is dropped on purpose: the call is made only because a lookup moves the cache,
    // here to index 1.
    a.GetAt(1);
    EXPECT_EQ(a.CachedIndex(), 1);
    EXPECT_EQ(a.GetAt(5), 0);  // grows to six default elements
    EXPECT_EQ(a.Count(), 6);
    EXPECT_EQ(a.CachedIndex(), 1);  // growth leaves the cache
    // Unlike the growing call above, a lookup inside the array moves the cache to the index asked
    // for, here from 1 to 3.
    a.GetAt(3) = 3;
    EXPECT_EQ(a.CachedIndex(), 3);
    EXPECT_EQ(a.GetAt(2), 0);  // below the cache: from the first node
    // Shrinking from six to four makes 3 the last index, and SetCount's own lookup of that element
    // puts the cache there whatever the read of index 2 left.
    a.SetCount(4);
    EXPECT_EQ(a.CachedIndex(), 3);
    a.SetCount(3);
    EXPECT_EQ(a.CachedIndex(), 2);  // SetCount looks up index 2, the new last
    EXPECT_EQ(a.Remove(42), 3);     // absent: count, nothing changes
    // Index 2 is the tail of three elements. Removing it must make element 1 the tail again, or
    // the next Add would link its element behind a node that is gone.
    a.RemoveAt(2);
    EXPECT_EQ(a.Count(), 2);
    a.Add(9);
    EXPECT_EQ(a.At(2), 9);          // the last node was relinked correctly
    // Emptying the array must also drop the cached position; -1 means that no node is cached.
    a.SetCount(0);
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.CachedIndex(), -1);
    // With a single element the removed node is first and last at once, so both ends have to be
    // reset before Add can start the list anew.
    CMyArray<int> one;
    one.Add(1);
    one.RemoveAt(0);
    EXPECT_EQ(one.Count(), 0);
    one.Add(2);
    EXPECT_EQ(one.At(0), 2);
}

// Writing to one array after copying must not show in the other, both for the copy constructor and
// for assignment over an array that already holds elements.
TEST(MyArray, CopiesAreIndependent)
{
    CMyArray<QString> a;
    a.Add(QStringLiteral("a"));
    a.Add(QStringLiteral("b"));
    CMyArray<QString> b = a;
    b.GetAt(0) = QStringLiteral("x");
    EXPECT_EQ(a.At(0), QStringLiteral("a"));
    EXPECT_EQ(b.At(1), QStringLiteral("b"));
    // The target already has two elements here, so assignment has to replace them, not append to
    // them.
    a = b;
    EXPECT_EQ(a.At(0), QStringLiteral("x"));
}

// ---------------------------------------------------------------- images

namespace {
// Every proper prefix of a valid image is refused as damaged, without touching other memory
// (the tests also run under AddressSanitizer).
template <class Read> void ExpectEveryTruncationRefused(const QByteArray &image, Read read)
{
    // The loop stops before the full size, because the whole image is valid. The callback gets a
    // new cursor each time and should read into a new object, so that no prefix profits from an
    // earlier one.
    for (qsizetype n = 0; n < image.size(); ++n) {
        // Since n is below the size, left copies the bytes into a buffer of their own. An overrun
        // then leaves that allocation instead of quietly reading the rest of the full image.
        const QByteArray prefix = image.left(n);
        auto cursor = TMemoryCursor::ForRead(prefix);
        EXPECT_THROW(read(cursor), NkDamagedData) << "prefix of " << n << " bytes";
    }
}
}

// ---------------------------------------------------------------- texts

TEST(ImageText, ReadsEachTextToItsZeroAndRefusesOneWithoutIt)
{
    // Empty (empty, not null, as the codec gives it), ASCII, Cyrillic, other cp1251 letters,
    // one past the inline decoder's eight bytes; each followed by the next.
    const QByteArray image("\0abc\0\xD8\xEA\xE0\xF4\0\xA8\xB9\x80\0Longer than eight\0", 32);
    // The explicit length above is 1 + 4 + 5 + 4 + 18 = 32, the five texts with their zeros.
    // Without it the constructor would stop at the very first zero.
    auto cursor = TMemoryCursor::ForRead(image);
    const QString empty = SceneImage::ReadText(cursor);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(SceneImage::ReadText(cursor), QStringLiteral("abc"));
    EXPECT_EQ(SceneImage::ReadText(cursor), QStringLiteral("Шкаф"));
    EXPECT_EQ(SceneImage::ReadText(cursor), QString::fromUtf8("Ё№Ђ"));
    EXPECT_EQ(SceneImage::ReadText(cursor), QStringLiteral("Longer than eight"));
    EXPECT_TRUE(cursor.AtEnd());
    for (const QByteArray &bad : {QByteArray(), QByteArray("no end")}) {
        // QByteArray keeps a zero just behind its own bytes. For "no end" that zero lies outside
        // the six bytes of the image and must not be taken for the end of the text.
        auto c = TMemoryCursor::ForRead(bad);
        EXPECT_THROW(SceneImage::ReadText(c), NkDamagedData) << bad.constData();
        // A refused read leaves the cursor at the start of the text, not somewhere inside it.
        EXPECT_EQ(c.Offset(), 0u);
    }
}

// The cache of one read hands out each text as ReadText gives it, however texts repeat, differ
// in one byte, share a prefix or a length, or push each other out of its table.
TEST(ImageText, TheReadsCacheGivesEveryTextAsReadTextDoes)
{
    // Thirteen hand-made texts come first, and the order matters: the frequent picks below draw
    // from the first twelve, so near twins such as "abc", "abd" and "bbc" keep meeting each other.
    std::vector<QByteArray> pool = {QByteArray(), "a", "ab", "abc", "abd", "bbc", "\xD8\xEA\xE0\xF4", "\xD8\xEA\xE0\xF5",
                                    "\xA8\xB9\x80\x98", "Longer than fifteen bytes", "Longer than fifteen bytez",
                                    QByteArray(300, 'x'), QByteArray(300, 'x') + "y"};
    // 7919 shares no factor with 1000, so the 400 numbers are all different: i = 1 gives 919, i =
    // 2 gives 838. The pool ends up with 413 texts.
    for (int i = 0; i < 400; ++i) pool.push_back("Name " + QByteArray::number(i * 7919 % 1000));
    // A fixed seed, with the raw output of mt19937 reduced by modulo, gives the same image on each
    // run, so a failure can be repeated.
    std::mt19937 random(15);
    QByteArray image;
    // When i is a multiple of three the pick comes from the whole pool; the two picks after it
    // come from the first twelve texts. Repeats and newcomers therefore alternate.
    for (int i = 0; i < 6000; ++i) {
        // Runs of a few texts, as names come object after object, and jumps across the pool.
        const std::size_t pick = i % 3 ? random() % 12 : random() % pool.size();
        image += pool[pick];
        image += '\0';
    }
    // Both cursors walk the same image in step: the plain read sets the expected text, and the
    // cached read must match it in value and in position.
    auto plain = TMemoryCursor::ForRead(image), cached = TMemoryCursor::ForRead(image);
    SceneImage::TTextCache cache;
    while (!plain.AtEnd()) {
        const QString expected = SceneImage::ReadText(plain);
        const QString text = SceneImage::ReadText(cached, &cache);
        // These are ASSERTs because once the two cursors have drifted apart, every later
        // comparison would fail without telling anything new.
        ASSERT_EQ(text, expected) << plain.Offset();
        // QString compares a null and an empty text as equal, so the line above cannot tell them
        // apart and nullness is compared by itself.
        ASSERT_EQ(text.isNull(), expected.isNull());
        ASSERT_EQ(cached.Offset(), plain.Offset());
    }
    // A name read again right after itself comes without a fresh copy.
    const QByteArray twice("Panel\0Panel\0", 12);
    // One cursor reads both copies of the name, in order, since the two declarations in the next
    // statement are evaluated from left to right.
    auto again = TMemoryCursor::ForRead(twice);
    const QString one = SceneImage::ReadText(again, &cache), two = SceneImage::ReadText(again, &cache);
    // Equal pointers mean that both strings share one buffer. Comparing the texts would also pass
    // if the second had been decoded again.
    EXPECT_EQ(one.constData(), two.constData());
    // Damage is refused as ReadText refuses it, the cursor left in place.
    for (const QByteArray &bad : {QByteArray(), QByteArray("abc"), QByteArray("Panel")}) {
        // "Panel" was read through this cache just above, so a matching entry must not hide that
        // the zero is missing this time.
        auto c = TMemoryCursor::ForRead(bad);
        EXPECT_THROW(SceneImage::ReadText(c, &cache), NkDamagedData) << bad.constData();
        EXPECT_EQ(c.Offset(), 0u);
    }
}

// A text read over one that may already hold it ends as ReadText gives it, and keeps its buffer
// only when every character is the same.
TEST(ImageText, ReadingOverAHeldTextGivesWhatReadTextGives)
{
    // Each row gives the text already held, the bytes to read over it, and whether the old buffer
    // must survive. A false promises nothing about the buffer, only about the text. The row with
    // byte 98 shows that it reads as U+FFFD, so a held question mark in that place is a
    // difference.
    const struct { QString held; QByteArray bytes; bool kept; } cases[] = {
        {QString(), QByteArray(), false},
        {QStringLiteral(""), QByteArray(), false},
        {QStringLiteral("x"), QByteArray(), false},
        {QStringLiteral("abc"), "abc", true},
        {QStringLiteral("abd"), "abc", false},
        {QStringLiteral("abc"), "abd", false},
        {QStringLiteral("ab"), "abc", false},
        {QStringLiteral("abcd"), "abc", false},
        {QString(), "abc", false},
        {QStringLiteral("Шкаф 1"), "\xD8\xEA\xE0\xF4 1", true},
        {QStringLiteral("Шкаф 2"), "\xD8\xEA\xE0\xF4 1", false},
        {QStringLiteral("шкаф 1"), "\xD8\xEA\xE0\xF4 1", false},
        {QString::fromUtf8("Ё№Ђ\uFFFD"), "\xA8\xB9\x80\x98", true},
        {QString::fromUtf8("Ё№Ђ?"), "\xA8\xB9\x80\x98", false},
        {QString::fromUtf8("\u00A8"), "\xA8", false},  // the byte's Latin-1 reading is not its cp1251 one
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.constData());
        // The zero is added as a one-byte array, because appending the literal "\0" would append
        // an empty C string. The "next" behind it shows that reading stops at the zero and not at
        // the end of the image.
        const QByteArray image = c.bytes + QByteArray(1, '\0') + "next";
        auto plain = TMemoryCursor::ForRead(image), over = TMemoryCursor::ForRead(image);
        const QString expected = SceneImage::ReadText(plain);
        QString text = c.held;
        // A copied QString shares the buffer of c.held until it is written. Detaching first gives
        // text a buffer of its own, so a changed pointer afterwards can only come from
        // ReadTextInto.
        text.detach();
        const QChar *buffer = text.constData();
        SceneImage::ReadTextInto(over, text);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(text.isNull(), expected.isNull());
        EXPECT_EQ(over.Offset(), plain.Offset());
        // Only the rows that must keep the buffer are checked; for the others either a new or a
        // reused buffer is acceptable.
        if (c.kept) { EXPECT_EQ(text.constData(), buffer); }
    }
    // The second bad image matches the held text in every byte and lacks only the zero, so a
    // comparison that stops at the last character would wrongly accept it.
    QString held = QStringLiteral("keep");
    for (const QByteArray &bad : {QByteArray(), QByteArray("keep")}) {
        auto c = TMemoryCursor::ForRead(bad);
        EXPECT_THROW(SceneImage::ReadTextInto(c, held), NkDamagedData);
        EXPECT_EQ(c.Offset(), 0u);
        EXPECT_EQ(held, QStringLiteral("keep"));
    }
}

// Fixes the byte counts of the smallest objects, so that a change in the layout shows here before
// the round trips are looked at.
TEST(Shkaf, EmptyAndSmallSizes)
{
    shkaf empty;
    EXPECT_EQ(empty.GetStreamSize(), 8);
    const QByteArray bytes = WriteImage([&] { return empty.GetStreamSize(); }, [&](TMemoryCursor &c) { empty.Write(c); });
    // Nothing but two 32-bit fields of -1. The first is the index of the last part, not a count,
    // so -1 stands for no parts.
    EXPECT_EQ(bytes, QByteArray::fromHex("ffffffffffffffff"));

    shkaf one;
    Obj part;
    part.name = QStringLiteral("a");
    part.faces.resize(1);
    part.vertices.resize(3);
    one.parts.push_back(part);
    EXPECT_EQ(one.GetStreamSize(), 150);
    CFurnitureBrush brush(one);
    // 155 is the object's 150 bytes, four bytes of flags and one byte telling whether smoothing
    // groups follow.
    EXPECT_EQ(brush.StreamSize(), 155);
    brush.pData->parts[0].smoothingGroups = std::vector<int32_t>{5};
    // One smoothing group adds one 32-bit number: 155 + 4 = 159.
    EXPECT_EQ(brush.StreamSize(), 159);
}

TEST(Shkaf, RoundTripIsByteExactAndTableColoursReset)
{
    shkaf object = MakeObject(0, 0, 0, 1, 2, 3, 4);
    object.parts.push_back(Obj());  // an empty part with an empty name
    // The 99 must not reach the image. The object read back has 0 here and still writes identical
    // bytes, which could not be if the colour were stored.
    object.materials[0].colours[0] = 99;
    object.materials.push_back({QStringLiteral("Сосна"), QString(), {}});
    const QByteArray bytes = WriteImage([&] { return object.GetStreamSize(); }, [&](TMemoryCursor &c) { object.Write(c); });
    shkaf read;
    auto cursor = TMemoryCursor::ForRead(bytes);
    read.Read(cursor);
    EXPECT_TRUE(cursor.AtEnd());
    // NumFurn gives the index of the last part: two parts were written, so it is 1.
    EXPECT_EQ(read.NumFurn(), 1);
    EXPECT_EQ(read.parts[0].materials.At(0).name, QStringLiteral("Дуб"));
    EXPECT_EQ(read.parts[0].faces[3].extra[0], 3);
    // Smoothing groups are not part of the object's own stream; the leaf content around it writes
    // them.
    EXPECT_FALSE(read.parts[0].smoothingGroups.has_value());
    EXPECT_EQ(read.materials[0].colours[0], 0);
    const QByteArray again = WriteImage([&] { return read.GetStreamSize(); }, [&](TMemoryCursor &c) { read.Write(c); });
    EXPECT_EQ(again, bytes);
    // A new object for each prefix, so that nothing left from an earlier attempt can influence the
    // result.
    ExpectEveryTruncationRefused(bytes, [](TMemoryCursor &c) { shkaf s; s.Read(c); });
}

TEST(Shkaf, LongNamesRoundTripAndBadCountsAreRefused)
{
    shkaf object = MakeObject(0, 0, 0, 1, 1, 1);
    object.parts[0].name = QString(600, QChar(u'ж'));                      // past the old 256-byte buffer
    object.parts[0].materials.GetAt(0).textureName = QString(2000, 'x');   // past the old 1024-byte field
    const QByteArray bytes = WriteImage([&] { return object.GetStreamSize(); }, [&](TMemoryCursor &c) { object.Write(c); });
    shkaf read;
    auto cursor = TMemoryCursor::ForRead(bytes);
    read.Read(cursor);
    EXPECT_EQ(read.parts[0].name, object.parts[0].name);
    EXPECT_EQ(read.parts[0].materials.At(0).textureName.size(), 2000);

    struct Case { const char *name; QByteArray image; };
    // The fields are little-endian: the index of the last part, then the part's face count, vertex
    // count and one more number, then its name. "feffffff" is -2, one below the valid -1 of an
    // empty object, and "ffffff7f" asks for 2147483647 faces of an image that has already ended.
    const Case cases[] = {
        {"negative part index", QByteArray::fromHex("feffffff")},
        {"huge face count", QByteArray::fromHex("00000000ffffff7f")},
        {"negative vertex count", QByteArray::fromHex("0000000000000000ffffffff")},
        {"text without zero", QByteArray::fromHex("000000000000000000000000000000006162")},
    };
    for (const Case &c : cases) {
        shkaf s = MakeObject(0, 0, 0, 1, 1, 1);
        auto cur = TMemoryCursor::ForRead(c.image);
        EXPECT_THROW(s.Read(cur), NkDamagedData) << c.name;
        // The target held one part beforehand, and NumFurn counts from zero, so 0 means that this
        // part is still there.
        EXPECT_EQ(s.NumFurn(), 0) << c.name << ": a refused image leaves the object as it was";
    }
}

// ---------------------------------------------------------------- records read in place

namespace {
// Two parts of different sizes and names, so that their arrays fall at different alignments.
shkaf TwoPartObject()
{
    shkaf object = MakeObject(0, 0, 0, 1, 2, 3, 4);
    // Only the part is taken from the second object; its material table is left behind, which is
    // why the names are applied over both parts afterwards.
    object.parts.push_back(MakeObject(5, 6, 7, 8, 9, 10, 3, QStringLiteral("Полка")).parts[0]);
    object.ApplyMaterialNames();
    return object;
}
QByteArray ImageOf(const shkaf &object)
{
    return WriteImage([&] { return object.GetStreamSize(); }, [&](TMemoryCursor &c) { object.Write(c); });
}
// An owned image of `shift` zero bytes and then `bytes`, read from behind the zeros.
shkaf ReadShifted(const QByteArray &image, int shift, bool shared)
{
    auto cursor = TMemoryCursor::ForRead(image);
    cursor.Skip(std::size_t(shift));
    // Knowing the QByteArray that owns the bytes is what allows Read to leave records in the
    // image. Without this call the same bytes are copied out, which the tests use as the
    // counterpart.
    if (shared) cursor.SetSharedImage(&image);
    shkaf object;
    object.Read(cursor);
    EXPECT_TRUE(cursor.AtEnd());
    // Returning the local object moves it or builds it in place. Either way its views survive,
    // while a copy would own its records.
    return object;
}
// The range is half open: a pointer just behind the last byte counts as outside.
bool Within(const void *p, const QByteArray &image)
{
    const auto *c = static_cast<const char *>(p);
    return c >= image.constData() && c < image.constData() + image.size();
}
}

TEST(RecordsInPlace, ReadInPlaceEqualsReadByCopyAtEveryOffset)
{
    shkaf object = TwoPartObject();
    // Enough vertices for the four-lane bounds, every member distinct, a negative zero among them.
    Obj &wide = object.parts[1];
    for (int i = 0; i < 13; ++i) {
        const float f = float(i);
        // At i = 7 the expression 7 - f would give a positive zero, so the negative one is written
        // by hand. Only a comparison of bytes, as below, can tell the two apart.
        wide.vertices.push_back({f * 0.5f - 3, i == 7 ? -0.0f : 7 - f, f * f * 0.125f, f / 13, 1 - f / 13, 0.25f * f, -f, 1 + f});
    }
    const QByteArray bytes = ImageOf(object);
    std::set<std::uintptr_t> offsets; // of the viewed arrays modulo 4: all four must come up
    // Each shift moves every array by one byte. As the buffers themselves start equally aligned,
    // an array at remainder 1 is met at 1, 2, 3 and 0 over the four rounds.
    for (int shift = 0; shift < 4; ++shift) {
        const QByteArray image = QByteArray(shift, '\0') + bytes;
        const shkaf inPlace = ReadShifted(image, shift, true), copied = ReadShifted(image, shift, false);
        EXPECT_EQ(ImageOf(inPlace), bytes) << shift;
        EXPECT_EQ(ImageOf(copied), bytes) << shift;
        ASSERT_EQ(inPlace.parts.size(), object.parts.size());
        for (std::size_t p = 0; p < inPlace.parts.size(); ++p) {
            const Obj &part = inPlace.parts[p], &source = object.parts[p];
            // Every array stays in the image, wherever it lies.
            for (const void *data : {static_cast<const void *>(part.faces.data()), static_cast<const void *>(part.vertices.data())}) {
                EXPECT_TRUE(Within(data, image)) << shift;
                offsets.insert(reinterpret_cast<std::uintptr_t>(data) % 4);
            }
            EXPECT_TRUE(part.faces.IsView() && part.vertices.IsView()) << shift;
            EXPECT_FALSE(copied.parts[p].faces.IsView() || copied.parts[p].vertices.IsView());
            // Members read where they lie give the values written.
            ASSERT_EQ(part.VertexCount(), source.VertexCount());
            ASSERT_EQ(part.FaceCount(), source.FaceCount());
            for (std::size_t i = 0; i < part.vertices.size(); ++i) {
                const ObjVertex &a = part.vertices[i], &b = source.vertices[i];
                // The members are copied out into local arrays first, because the records may lie
                // at addresses that are not aligned for a float. The bytes are then compared, so
                // the sign of a zero counts.
                const float got[] = {a.x, a.y, a.z, a.u, a.v, a.nx, a.ny, a.nz}, want[] = {b.x, b.y, b.z, b.u, b.v, b.nx, b.ny, b.nz};
                EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << shift << " vertex " << i;
            }
            for (std::size_t i = 0; i < part.faces.size(); ++i) {
                const ObjFace &a = part.faces[i], &b = source.faces[i];
                // The conversions read each number out by value, so the tuples hold ordinary
                // integers and keep no reference to a member that may be unaligned.
                EXPECT_EQ(std::tuple(int32_t(a.a), int32_t(a.b), int32_t(a.c), a.visibleAB, a.visibleBC, a.visibleCA,
                                     int32_t(a.extra[0]), int32_t(a.extra[1]), int32_t(a.extra[2]), int32_t(a.last)),
                          std::tuple(int32_t(b.a), int32_t(b.b), int32_t(b.c), b.visibleAB, b.visibleBC, b.visibleCA,
                                     int32_t(b.extra[0]), int32_t(b.extra[1]), int32_t(b.extra[2]), int32_t(b.last)))
                    << shift << " face " << i;
            }
            D3DVECTOR lo, hi, lo2, hi2;
            // The bounds are worked out once from records in the image and once from the source's
            // own arrays. Alignment must not change even a bit of the result.
            part.GetBounds(lo, hi);
            source.GetBounds(lo2, hi2);
            EXPECT_EQ(std::memcmp(&lo, &lo2, sizeof lo), 0) << shift;
            EXPECT_EQ(std::memcmp(&hi, &hi2, sizeof hi), 0) << shift;
        }
    }
    EXPECT_EQ(offsets.size(), 4u) << "the shifts must put arrays at every offset";
}

TEST(RecordsInPlace, AChangeCopiesTheRecordsAndLeavesTheImageAndOtherObjectsAlone)
{
    const QByteArray bytes = ImageOf(TwoPartObject());
    for (int shift = 0; shift < 4; ++shift) {
        const QByteArray image = QByteArray(shift, '\0') + bytes;
        // Plain copying would share the image's buffer, and a stray write through a view would
        // then alter both sides of the comparison and go unnoticed.
        const QByteArray before(image.constData(), image.size()); // a copy of the bytes themselves
        shkaf changed = ReadShifted(image, shift, true), other = ReadShifted(image, shift, true);
        // The state is noted instead of assumed: what matters below is that changes to the first
        // object leave the second one's arrays as they were, view or not.
        const std::vector<bool> views = {other.parts[0].faces.IsView(), other.parts[0].vertices.IsView(),
                                         other.parts[1].faces.IsView(), other.parts[1].vertices.IsView()};

        changed.parts[0].vertices[1].x = 42; // a write through an element
        EXPECT_EQ(changed.parts[0].vertices[1].x, 42);
        // Reading through a const object takes the access that does not copy, so this checks the
        // array itself after the write and not a copy made by the check.
        EXPECT_EQ(std::as_const(changed).parts[0].vertices[1].x, 42);
        changed.parts[1].faces.push_back(ObjFace()); // growth
        changed.MoveTo(1, 2, 3, 1);                  // every vertex of one mesh
        changed.ReverseFaces();
        EXPECT_EQ(image, before) << shift;
        EXPECT_EQ(ImageOf(other), bytes) << shift;
        EXPECT_EQ((std::vector<bool>{other.parts[0].faces.IsView(), other.parts[0].vertices.IsView(),
                                     other.parts[1].faces.IsView(), other.parts[1].vertices.IsView()}),
                  views);
        // Between them the four changes reach all four arrays: the element write took the vertices
        // of part 0, push_back the faces of part 1, MoveTo the vertices of part 1, and
        // ReverseFaces the faces that were left.
        for (const Obj &part : changed.parts) {
            EXPECT_FALSE(part.faces.IsView());
            EXPECT_FALSE(part.vertices.IsView());
        }
        // Three faces from the image and the one pushed.
        EXPECT_EQ(changed.parts[1].FaceCount(), 4);

        // A copy owns its records; a move takes the view along.
        const shkaf copy = other;
        EXPECT_FALSE(copy.parts[0].vertices.IsView() || copy.parts[1].vertices.IsView());
        EXPECT_EQ(ImageOf(copy), bytes);
        shkaf moved = std::move(other);
        EXPECT_EQ(moved.parts[1].vertices.IsView(), bool(views[3]));
        EXPECT_EQ(ImageOf(moved), bytes);
        // Assigning its own records to a viewing array keeps them.
        moved.parts[0].faces = moved.parts[0].faces;
        // Both iterators point into the array's own view, so assign has to take the values before
        // it lets that view go. The const access keeps the call from being handed writable
        // iterators.
        moved.parts[1].vertices.assign(std::as_const(moved.parts[1].vertices).begin(), std::as_const(moved.parts[1].vertices).end());
        EXPECT_EQ(ImageOf(moved), bytes);
        EXPECT_EQ(image, before);
    }
}

TEST(RecordsInPlace, TheImageLivesAsLongAsAViewAndRawBuffersAreNeverViewed)
{
    const QByteArray bytes = ImageOf(TwoPartObject());
    bool anyView = false;
    for (int shift = 0; shift < 4; ++shift) {
        shkaf read;
        {
            // The image lives only in this block, so from its end on the views alone can keep the
            // bytes alive.
            QByteArray image = QByteArray(shift, '\0') + bytes;
            read = ReadShifted(image, shift, true);
            image.fill('\xff'); // the owner writes: it gets bytes of its own, the views keep theirs
        } // the owner is gone
        for (const Obj &part : read.parts) anyView = anyView || part.faces.IsView() || part.vertices.IsView();
        EXPECT_EQ(ImageOf(read), bytes) << shift;

        // A buffer the image does not own could go before the object: it is copied out.
        std::vector<char> buffer(std::size_t(shift) + std::size_t(bytes.size()));
        // The vector starts zeroed, so its first shift bytes already are the padding that
        // ReadShifted skips.
        std::memcpy(buffer.data() + shift, bytes.constData(), std::size_t(bytes.size()));
        const QByteArray raw = QByteArray::fromRawData(buffer.data(), qsizetype(buffer.size()));
        shkaf fromRaw = ReadShifted(raw, shift, true);
        // The bytes are overwritten before they are freed, so a pointer left in the object shows
        // up as wrong data even without a sanitizer.
        std::fill(buffer.begin(), buffer.end(), '\xff');
        buffer = {};
        for (const Obj &part : fromRaw.parts) EXPECT_FALSE(part.faces.IsView() || part.vertices.IsView());
        EXPECT_EQ(ImageOf(fromRaw), bytes);
    }
    // Without at least one real view the checks on lifetime above would pass while testing
    // nothing.
    EXPECT_TRUE(anyView);
    // Every proper prefix of an image is still refused when the records may stay in it.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        const QByteArray prefix = bytes.left(n);
        auto cursor = TMemoryCursor::ForRead(prefix);
        // A record left in place is not copied while reading, so a count that runs past the prefix
        // has to be found from the sizes and not from a copy that fails.
        cursor.SetSharedImage(&prefix);
        shkaf s;
        EXPECT_THROW(s.Read(cursor), NkDamagedData) << "prefix of " << n << " bytes";
    }
}

TEST(RecordsInPlace, AValueTakenFromTheArraysOwnViewSurvivesTheCopyThatFreesTheImage)
{
    // The array is the image's last viewer: its first write frees the image, so a value that
    // refers into it must be taken before (the sanitizer build reports the use after free).
    const QByteArray bytes = ImageOf(TwoPartObject());
    using TOperation = std::function<void(TRecordArray<ObjVertex> &, const ObjVertex &)>;
    // All four operations leave the given value in the last place, so back() can check each of
    // them: two add one element, resize adds three copies and assign leaves five.
    const std::pair<const char *, TOperation> operations[] = {
        {"push_back", [](auto &a, const ObjVertex &v) { a.push_back(v); }},
        {"emplace_back", [](auto &a, const ObjVertex &v) { a.emplace_back(v); }},
        {"resize", [](auto &a, const ObjVertex &v) { a.resize(a.size() + 3, v); }},
        {"assign", [](auto &a, const ObjVertex &v) { a.assign(5, v); }},
    };
    for (const auto &[name, operation] : operations) {
        TRecordArray<ObjVertex> vertices;
        {
            // Sharing the buffer with bytes would keep the memory alive after this block, and a
            // use after free could not show.
            const QByteArray image(bytes.constData(), bytes.size()); // bytes of its own
            shkaf read = ReadShifted(image, 0, true);
            vertices = std::move(read.parts[0].vertices);
        } // the image's owner and the object's other arrays are gone
        ASSERT_TRUE(vertices.IsView()) << name;
        // Taken by value before the operation, because the memory behind the view may be gone
        // afterwards.
        const ObjVertex expected = std::as_const(vertices)[1];
        // The argument refers into the image that the same call is about to release. The const
        // access matters: a writable one would copy the records first and leave nothing to test.
        operation(vertices, std::as_const(vertices)[1]);
        ASSERT_FALSE(vertices.IsView()) << name;
        EXPECT_EQ(std::memcmp(&vertices.back(), &expected, sizeof expected), 0) << name;
    }
}

TEST(Shkaf, MaterialNamesAndBounds)
{
    shkaf object = MakeObject(0, 0, 0, 1, 1, 1);
    // Both parts use the same material name, but the second gets another texture. The table must
    // end with one entry for the name, holding the texture of the first part.
    object.parts.push_back(object.parts[0]);
    object.parts[1].materials.GetAt(0).textureName = QStringLiteral("other.jpg");
    object.ApplyMaterialNames();
    ASSERT_EQ(object.materials.size(), 1u);
    EXPECT_EQ(object.materials[0].textureName, QStringLiteral("oak.jpg"));
    object.parts.push_back(Obj());
    float box[6];
    object.GetPartBounds(2, box);
    // A part without vertices gives an inverted box, lower bounds at 1000000 and upper at
    // -1000000, so that merging it with any ordinary box leaves that one unchanged.
    EXPECT_EQ(box[0], 1000000.0f);
    EXPECT_EQ(box[5], -1000000.0f);
}

// The same bytes are read as three generations. An older one stops earlier and leaves the rest
// unread, so the offset shows exactly which fields it knows.
TEST(LeafContent, GenerationsOfTheStream)
{
    CFurnitureBrush brush(MakeObject(0, 0, 0, 1, 1, 1, 3));
    brush.m_uFlags = 0x40008;
    brush.pData->parts[0].smoothingGroups = std::vector<int32_t>{1, 2, 3};
    const QByteArray bytes = WriteImage([&] { return brush.StreamSize(); }, [&](TMemoryCursor &c) { brush.Write(c); });
    const int objectSize = brush.pData->GetStreamSize();
    struct Case { uint32_t generation; int consumed; uint32_t flags; bool smoothing; };
    // Generation 2 has the object alone, 3 adds four bytes of flags, and 4 adds the presence byte
    // and the groups, here 3 * 4 = 12 bytes.
    const Case cases[] = {
        {2, objectSize, 0x77, false},
        {3, objectSize + 4, 0x40008, false},
        {4, objectSize + 4 + 1 + 12, 0x40008, true},
    };
    for (const Case &c : cases) {
        CFurnitureBrush read;
        // A value that is not in the image: generation 2 must leave it untouched, the later ones
        // must replace it.
        read.m_uFlags = 0x77;
        auto cursor = TMemoryCursor::ForRead(bytes);
        // The generation sits in the top byte of the version word, hence the shift by 24.
        read.Read(cursor, c.generation << 24);
        EXPECT_EQ(int(cursor.Offset()), c.consumed) << c.generation;
        EXPECT_EQ(read.m_uFlags, c.flags) << c.generation;
        EXPECT_EQ(read.pData->parts[0].smoothingGroups.has_value(), c.smoothing) << c.generation;
    }
    // Only generation 4 needs every byte of the image; read as generation 2, a prefix that ends
    // after the object would be valid.
    ExpectEveryTruncationRefused(bytes, [](TMemoryCursor &c) { CFurnitureBrush b; b.Read(c, 4u << 24); });
}

// The copy constructor and assignment differ on purpose here: both keep the mesh pointer, but only
// assignment carries the flags over.
TEST(LeafContent, CopyKeepsMeshAndDropsFlags)
{
    FakeMesh mesh(0x8, 1);
    CFurnitureBrush brush;
    // The brushes hold the address of the mesh, so it is declared before them and outlives them.
    brush.m_pMesh = &mesh;
    brush.m_uFlags = 5;
    CFurnitureBrush copy(brush);
    EXPECT_EQ(copy.m_pMesh, &mesh);
    EXPECT_EQ(copy.m_uFlags, 0u);
    copy = brush;
    EXPECT_EQ(copy.m_uFlags, 5u);
    CFurnitureAbout about;
    mesh.Lo = {0, 0, 0};
    mesh.Hi = {2, 2, 2};
    brush.UpdateAbout(about);
    EXPECT_EQ(about.m_vMin.x, about.m_vMax.x);  // insert flag 0x8 collapses the box
    EXPECT_EQ(about.m_bKind, CFurnitureAbout::KindOrdinary);
}

// ---------------------------------------------------------------- catalogue item records

namespace {
TAtribut Attribute(const QString &kind, double amount, const QString &second = QStringLiteral("x"))
{
    TAtribut a;
    a.firstText = kind;
    a.secondText = second;
    a.amount = amount;
    return a;
}
}

TEST(Furnit, CombineSizesAttributesAndCompositions)
{
    SizeFr a, b;
    a.height = 1000; a.width = 500; a.depth = 600;
    b.height = 800; b.width = 700; b.depth = 600;
    a.attributes.Add(Attribute(QStringLiteral("петли"), 2));
    b.attributes.Add(Attribute(QStringLiteral("петли"), 3));
    b.attributes.Add(Attribute(QStringLiteral("ручки"), 1));
    b.attributes.Add(Attribute(QStringLiteral("ручки"), 1));  // both from b: stay apart
    // Sizes take the larger value on each axis and are not added: 1000 against 800 gives 1000, 500
    // against 700 gives 700.
    const SizeFr c = SizeFr::Combine(a, b);
    EXPECT_EQ(c.height, 1000);
    EXPECT_EQ(c.width, 700);
    EXPECT_EQ(c.depth, 600);
    ASSERT_EQ(c.AttributeCount(), 3);
    // The two records named alike, one from each side, merge into 2 + 3 = 5. With the two that
    // stay apart this makes three.
    EXPECT_EQ(c.attributes.At(0).amount, 5);

    TAtribut x = Attribute(QStringLiteral("k"), 1), y = Attribute(QStringLiteral("k"), 1);
    TSostavOfMaterial s;
    s.name = QStringLiteral("ДСП");
    s.count = 2;
    s.amount = 1.5;
    s.note = QStringLiteral("first");
    x.compositions.Add(s);
    s.note = QStringLiteral("second");
    y.compositions.Add(s);
    const TAtribut z = TAtribut::Combine(x, y);
    ASSERT_EQ(z.CompositionCount(), 1);
    // Compositions of the same name add up, 2 + 2 = 4 pieces and 1.5 + 1.5 = 3.0, while the note
    // stays that of the first operand.
    EXPECT_EQ(z.compositions.At(0).count, 4);
    EXPECT_EQ(z.compositions.At(0).amount, 3.0);
    EXPECT_EQ(z.compositions.At(0).note, QStringLiteral("first"));

    Furnit f1, f2;
    f1.flag = false;
    f1.modelFile = QStringLiteral("a.3ds");
    f1.xOffset = 5;
    f1.extraRecords.resize(1);
    // None of the values set on f1 reaches the result; the combined record has its own flag, no
    // model, no offset and no extra records.
    const Furnit f = Furnit::Combine(f1, f2);
    EXPECT_TRUE(f.flag);
    EXPECT_TRUE(f.modelFile.isEmpty());
    EXPECT_EQ(f.xOffset, 0);
    EXPECT_EQ(f.ExtraCount(), 0);
}

TEST(Furnit, RoundTripThroughTheOwnersName)
{
    PRODUCTDESCRIPTION owner;
    owner.name = QStringLiteral("Шкаф");
    Furnit record;
    // The record keeps only a pointer to the name. It has to be set before the record is written
    // or read, and the name must outlive that use.
    record.SetNamePointer(&owner.name);
    record.values[8] = 42;
    record.modelFile = QStringLiteral("models\\шкаф.3ds");
    record.rotation = -90;
    record.sizes.height = 2100;
    TAtribut a = Attribute(QStringLiteral("ручка"), 2.5, QStringLiteral("-1"));
    TSostavOfMaterial s;
    s.name = QStringLiteral("сталь");
    a.compositions.Add(s);
    record.sizes.attributes.Add(a);
    record.extraRecords.resize(2);
    record.extraRecords[1][555] = 7;
    const QByteArray bytes = WriteImage([&] { return record.GetStreamSize(); }, [&](TMemoryCursor &c) { record.Write(c); });
    // The text terms are character counts, one byte per letter in cp1251: 15 for the model file, 4
    // for the name, 5 and 2 for the attribute, 5 for the composition. The two extra records take
    // 556 each, and index 555 above is the last of one.
    EXPECT_EQ(bytes.size(), 75 + 15 + 4 + 556 * 2 + 16 + 5 + 2 + 30 + 5);

    PRODUCTDESCRIPTION other;
    Furnit read;
    read.SetNamePointer(&other.name);
    auto cursor = TMemoryCursor::ForRead(bytes);
    read.Read(cursor);
    // The name read from the image lands in the description that the pointer names, not in the
    // record.
    EXPECT_EQ(other.name, QStringLiteral("Шкаф"));
    EXPECT_EQ(read.sizes.attributes.At(0).compositions.At(0).name, QStringLiteral("сталь"));
    EXPECT_EQ(read.extraRecords[1][555], 7);
    const QByteArray again = WriteImage([&] { return read.GetStreamSize(); }, [&](TMemoryCursor &c) { read.Write(c); });
    EXPECT_EQ(again, bytes);
    ExpectEveryTruncationRefused(bytes, [](TMemoryCursor &c) {
        QString name;
        Furnit f;
        f.SetNamePointer(&name);
        f.Read(c);
    });
}

// ---------------------------------------------------------------- descriptions

TEST(FurnitureAbout, NewDescriptionAndIdentity)
{
    CFurnitureAbout about;
    // A new description has an inverted box, lower corner above the upper, so it cannot be taken
    // for a box of zero size.
    EXPECT_GT(about.m_vMin.x, about.m_vMax.x);
    EXPECT_EQ(about.m_vScale.y, 1);
    // Only the range of the colour is fixed: the strongest channel lies between 0.5 and 1 and the
    // weakest is zero.
    const float hi = std::max({about.m_vColour.x, about.m_vColour.y, about.m_vColour.z});
    const float lo = std::min({about.m_vColour.x, about.m_vColour.y, about.m_vColour.z});
    EXPECT_GE(hi, 0.5f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(CFurnitureAbout::FindById(about.ID()), &about);

    about.AnimFrames = 3;
    CFurnitureAbout copy(about);
    EXPECT_NE(copy.ID(), about.ID());
    EXPECT_EQ(copy.AnimAtFinish, 1);
    // The copy's item must point at the copy's own product name. A pointer carried over from the
    // source would dangle once the source is gone.
    EXPECT_EQ(&copy.Item().Name(), &copy.m_Product.name);
    CFurnitureAbout target;
    const uint64_t id = target.ID();
    about.m_vPosition = {1, 2, 3};
    target = about;
    // Assignment takes the placement but not the identity, so FindById keeps finding the same
    // object. The frame count of 3 is not carried over either.
    EXPECT_EQ(target.ID(), id);
    EXPECT_EQ(target.AnimFrames, 0);
    EXPECT_EQ(target.m_vPosition.z, 3);
}

TEST(FurnitureAbout, PlacementToMatrix)
{
    const float halfPi = std::numbers::pi_v<float> / 2;
    struct Case { D3DVECTOR position, angles, pivot, scale, point, expected; };
    // The point is taken relative to the pivot, scaled, turned, and moved by pivot and position.
    // In the second row it lies on the pivot, so the turn leaves it there and only the position
    // adds, giving (2, 0, 0). In the third, (2,1,1) less (1,1,1) is (1,0,0), doubled and moved
    // back to (3,1,1).
    const Case cases[] = {
        {{1, 0, 0}, {0, halfPi, 0}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {1, 0, -1}},
        {{1, 0, 0}, {0, halfPi, 0}, {1, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {2, 1, 1}, {3, 1, 1}},
        {{0, 0, 0}, {halfPi, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, halfPi}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        CFurnitureAbout about;
        about.m_vPosition = c.position;
        about.m_vAngles = c.angles;
        about.m_vPivot = c.pivot;
        about.m_vScale = c.scale;
        // Setting the fields does not change the matrix; it is worked out only by this call.
        about.UpdateMatrix();
        D3DVECTOR out;
        ASSERT_EQ(TransformPoint(out, c.point, about.m_mLocal), S_OK);
        // A float cannot hold half of pi exactly, so its cosine is a tiny number instead of zero
        // and the results need a tolerance.
        EXPECT_NEAR(out.x, c.expected.x, 1e-5);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5);
    }
}

namespace {
// The local matrix worked out with the long-double sine and cosine of every angle.
D3DMATRIX LocalBySines(const CFurnitureAbout &a)
{
    // The sine is taken in long double and rounded to float once, which fixes the bits that the
    // class must match.
    const auto sine = [](float v) { return static_cast<float>(std::sin(static_cast<long double>(v))); };
    const auto cosine = [](float v) { return static_cast<float>(std::cos(static_cast<long double>(v))); };
    const float sx = sine(a.m_vAngles.x), cx = cosine(a.m_vAngles.x);
    const float sy = sine(a.m_vAngles.y), cy = cosine(a.m_vAngles.y);
    const float sz = sine(a.m_vAngles.z), cz = cosine(a.m_vAngles.z);
    // Each cast rounds a product to float before the next operation. Without them extra precision
    // in between could change the last bit of an element.
    const float e[3][3] = {
        {cy * cz, cy * sz, -sy},
        {float(float(cz * sy) * sx) - float(sz * cx), float(float(sz * sy) * sx) + float(cz * cx), cy * sx},
        {float(float(cz * sy) * cx) + float(sz * sx), float(float(sz * sy) * cx) - float(cz * sx), cy * cx}};
    const float scale[3] = {a.m_vScale.x, a.m_vScale.y, a.m_vScale.z};
    float m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The sum starts at a positive zero, so three products of negative zero still add up
            // to a positive one. The comparison of bytes would notice any other start.
            float s = 0;
            for (int k = 0; k < 3; ++k) s += float(scale[i] * e[i][k]) * a.m_mRotation(k, j);
            m[i][j] = s;
        }
    D3DMATRIX local;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) local(i, j) = m[i][j];
        local(i, 3) = 0;
    }
    const float pivot[3] = {a.m_vPivot.x, a.m_vPivot.y, a.m_vPivot.z};
    const float position[3] = {a.m_vPosition.x, a.m_vPosition.y, a.m_vPosition.z};
    // The translation makes the pivot land on position + pivot whatever the scale and turn,
    // because its own image through the matrix is subtracted.
    for (int j = 0; j < 3; ++j)
        local(3, j) = position[j] + pivot[j] - (pivot[0] * m[0][j] + pivot[1] * m[1][j] + pivot[2] * m[2][j]);
    local._44 = 1;
    return local;
}
}

// Unturned axes are the common case and are worked out without their sines: every matrix must
// keep the bits the sines give, zeros of both signs included (the sine keeps the zero's sign).
TEST(FurnitureAbout, MatrixKeepsTheBitsOfTheSinesOnEveryAngle)
{
    // Besides zeros of both signs there are values close to them, down to the smallest subnormal.
    // Their sine is not zero, so a shortcut for unturned axes must not catch them. Infinities and
    // NaN have to end as NaN.
    const float special[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-38f, -1e-30f, 1e-7f, 0.5f, -1.0f,
                             std::numbers::pi_v<float>, -std::numbers::pi_v<float> / 2, 6.2831855f, 1e6f, -3e38f,
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pick(0, int(std::size(special)) - 1);
    std::uniform_real_distribution<float> any(-10, 10);
    // The mode runs from 0 to 9: five in ten give a listed value, three a number between -10 and
    // 10, and two any 32-bit pattern read as a float.
    const auto angle = [&](int mode) {
        // Mostly zeros and special values, the rest any angle or any bit pattern.
        if (mode < 5) return special[pick(random)];
        if (mode < 8) return any(random);
        const uint32_t bits = random();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    CFurnitureAbout about;
    for (int round = 0; round < 200000; ++round) {
        about.m_vAngles = {angle(int(random() % 10)), angle(int(random() % 10)), angle(int(random() % 10))};
        // Odd rounds mix random placement with negative zeros. The rotation has ones on its
        // diagonal, with negative zeros beside them when round % 4 is 1 and random values when it
        // is 3.
        if (round % 2) {
            about.m_vScale = {any(random), any(random), -0.0f};
            about.m_vPivot = {any(random), 0, -0.0f};
            about.m_vPosition = {any(random), -0.0f, 0};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) about.m_mRotation(i, j) = (i == j) ? 1 : round % 4 == 1 ? -0.0f : any(random);
        } else {
            // Even rounds use the default placement. The angles are drawn again after the reset,
            // so that it cannot leave its own values in place of the random ones.
            about.ResetPlacement();
            about.m_vAngles = {angle(int(random() % 10)), angle(int(random() % 10)), angle(int(random() % 10))};
        }
        about.UpdateMatrix();
        const D3DMATRIX expected = LocalBySines(about);
        // Same bits; a NaN only as a NaN (its sign follows the order of operands the compiler chose).
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const float got = about.m_mLocal(i, j), want = expected(i, j);
                if (std::isnan(want)) {
                    ASSERT_TRUE(std::isnan(got)) << i << j << " round " << round;
                } else {
                    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                        << "element " << i << j << " " << got << " " << want << " angles " << about.m_vAngles.x << " "
                        << about.m_vAngles.y << " " << about.m_vAngles.z << " round " << round;
                }
            }
    }
}

// Two unit boxes, the second moved by 2 along x, span 0 to 3. The pivot of the result is the
// middle of that span, 1.5, and 0.5 on an axis where both boxes agree.
TEST(FurnitureAbout, CombineBoxesAndProducts)
{
    CFurnitureAbout a, b;
    a.m_vMin = b.m_vMin = {0, 0, 0};
    a.m_vMax = b.m_vMax = {1, 1, 1};
    b.m_vPosition = {2, 0, 0};
    a.m_bKind = CFurnitureAbout::KindService | CFurnitureAbout::KindFlipped;
    b.m_bKind = CFurnitureAbout::KindOrdinary;
    a.m_Product.price = 10;
    b.m_Product.price = 5;
    a.m_Product.article = QStringLiteral("A-1");
    b.m_bInsert[1] = 1;
    const auto c = CFurnitureAbout::Combine(a, b);
    EXPECT_EQ(c->m_vMin.x, 0);
    EXPECT_EQ(c->m_vMax.x, 3);
    EXPECT_EQ(c->m_vPivot.x, 1.5f);
    EXPECT_EQ(c->m_vPivot.z, 0.5f);
    EXPECT_EQ(c->m_bKind, 0x3);
    EXPECT_EQ(double(c->m_Product.price), 15.0);
    EXPECT_EQ(c->m_Product.article, QStringLiteral("A-1"));
    EXPECT_EQ(c->m_bInsert[1], 1);
    EXPECT_EQ(c->m_bInsert[0], 0);

    PRODUCTDESCRIPTION p, q;
    p.price = 1;
    // Prices are compared with a tolerance: a difference of 0.000001 still counts as equal, one of
    // 0.0001 does not.
    q.price = 1.000001L;
    EXPECT_TRUE(p == q);
    q.price = 1.0001L;
    EXPECT_FALSE(p == q);
    // This makes the prices equal again, so the article alone decides the last comparison.
    q = p;
    q.article = QStringLiteral("x");
    EXPECT_FALSE(p == q);
}

namespace {
// Fills a description with values from many groups of fields, most of them unlike those around
// them, so that a field skipped or read from the wrong place shows in the round trips.
CFurnitureAbout FilledAbout()
{
    CFurnitureAbout about;
    about.m_vMin = {-1, 0, -2};
    about.m_vMax = {1, 2, 2};
    about.m_vPosition = {0.5f, 0, 3};
    about.m_vAngles = {0, 1.25f, 0};
    about.m_vPivot = {0, 0, 0.25f};
    about.AnimStart._41 = 7;
    about.AnimFrames = 12;
    about.m_fSpread = 0.1f;
    about.m_bWorldValid = 1;
    about.m_mRotation._12 = 0.5f;
    about.m_Product.name = QStringLiteral("Тумба");
    about.m_Product.article = QStringLiteral("Т-40");
    about.m_Product.colour = QStringLiteral("венге");
    about.m_Product.height = 720.125L;
    // 1999.99 has no exact binary form, so passing it through a narrower type than long double
    // would change it where long double is wider.
    about.m_Product.price = 1999.99L;
    about.m_Product.catalogueType = 3;
    about.m_bKind = 2;
    about.Item().modelFile = QStringLiteral("t.3ds");
    return about;
}
}

TEST(FurnitureAbout, RecordRoundTripVersion16)
{
    const CFurnitureAbout about = FilledAbout();
    // The terms 5, 4 and 5 are the letters of the name, the article and the colour; 331 covers the
    // rest of the record after the item.
    EXPECT_EQ(about.RecordSize(), about.Item().GetStreamSize() + 5 + 4 + 5 + 331);
    const QByteArray bytes = WriteImage([&] { return about.RecordSize(); }, [&](TMemoryCursor &c) { about.WriteRecord(c); });
    CFurnitureAbout read;
    auto cursor = TMemoryCursor::ForRead(bytes);
    // The record version sits in the upper half of the word. The last argument is the document's
    // version, and 0 there does not count as old: the animation rows are read.
    read.ReadRecord(cursor, 16u << 16, 0);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(read.m_Product, about.m_Product);
    // The comparison of whole products above allows a tolerance in the price; this one demands the
    // same value.
    EXPECT_EQ(read.m_Product.price, about.m_Product.price);  // the 80-bit form keeps every digit
    EXPECT_EQ(read.AnimFrames, 12);
    EXPECT_EQ(read.m_mRotation._12, 0.5f);
    const QByteArray again = WriteImage([&] { return read.RecordSize(); }, [&](TMemoryCursor &c) { read.WriteRecord(c); });
    EXPECT_EQ(again, bytes);
    ExpectEveryTruncationRefused(bytes, [](TMemoryCursor &c) { CFurnitureAbout a; a.ReadRecord(c, 16u << 16, 0); });

    // A document before version 6 has no animation rows.
    CFurnitureAbout empty;
    const QByteArray plain = WriteImage([&] { return empty.RecordSize(); }, [&](TMemoryCursor &c) { empty.WriteRecord(c); });
    QByteArray old = plain;
    // The 132 bytes of animation rows start 84 bytes behind the item record. Cutting them out of a
    // current record gives the older layout.
    old.remove(empty.Item().GetStreamSize() + 84, 132);
    CFurnitureAbout fromOld;
    auto oldCursor = TMemoryCursor::ForRead(old);
    fromOld.ReadRecord(oldCursor, 16u << 16, 5);
    // Reaching the end exactly shows that the reader left out those 132 bytes and nothing else.
    EXPECT_TRUE(oldCursor.AtEnd());
}

TEST(FurnitureAbout, Version12RecordReadsWithDefaults)
{
    // The version-12 layout: everything up to and including the rotation matrix.
    CFurnitureAbout about = FilledAbout();
    about.m_Product.name.clear();  // that layout's item record carries no product name
    const QByteArray full = WriteImage([&] { return about.RecordSize(); }, [&](TMemoryCursor &c) { about.WriteRecord(c); });
    // The sum follows the layout: item record, 84 bytes, 132 of animation rows, 5 more, and 64 for
    // the rotation matrix. Version 12 is thus a plain prefix of the current record.
    const int v12Size = about.Item().GetStreamSize() + 84 + 132 + 5 + 64;
    const QByteArray v12 = full.left(v12Size);
    CFurnitureAbout read;
    auto cursor = TMemoryCursor::ForRead(v12);
    read.ReadRecord(cursor, 12u << 16, 0);
    EXPECT_TRUE(cursor.AtEnd());
    // Fields behind the end of this layout must come out as defaults, although the record they
    // were written from had them filled.
    EXPECT_TRUE(read.m_Product.name.isEmpty());
    EXPECT_TRUE(read.m_Product.article.isEmpty());
    EXPECT_TRUE(read.m_Product.colour.isEmpty());
    EXPECT_EQ(double(read.m_Product.price), 0.0);
    EXPECT_EQ(read.m_bKind, 0);
    // The matrix is the last thing in the layout, so a right value here shows that everything
    // before it was read at its proper width.
    EXPECT_EQ(read.m_mRotation._12, 0.5f);
    EXPECT_EQ(read.m_vPosition.z, 3);

    // Version 11 had 12 bytes more before the rotation matrix; newer versions are refused.
    QByteArray v11 = full.left(v12Size - 64);
    // The 12 filler bytes take the place of the 64 that were cut, and the image ends with them;
    // the check for the end shows that the reader takes exactly this many.
    v11.append(QByteArray(12, '\x55'));
    CFurnitureAbout read11;
    auto c11 = TMemoryCursor::ForRead(v11);
    read11.ReadRecord(c11, 11u << 16, 0);
    EXPECT_TRUE(c11.AtEnd());
    // The image is complete, so the refusal can come only from the version number.
    auto c17 = TMemoryCursor::ForRead(full);
    EXPECT_THROW(read11.ReadRecord(c17, 17u << 16, 0), NkDamagedData);
}

TEST(FurnitureAbout, SerializePartsSelectsGroups)
{
    CFurnitureAbout about = FilledAbout();
    // With a null pointer and MEMORY_COUNT nothing is written and only the size is returned. The
    // mask selects which groups of fields are counted.
    EXPECT_EQ(about.SerializeParts(nullptr, InfoFurniture::MEMORY_COUNT, 0x1f), 112u);
    EXPECT_EQ(about.SerializeParts(nullptr, InfoFurniture::MEMORY_COUNT, 0x200), 5u + 5u);
}
