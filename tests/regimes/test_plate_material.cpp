// The plate-material record's byte image: its exact bytes, what it keeps, and refusals of
// images that run past their block.
#include "framework/Error.h"
#include "infotree/InfoPayloads.h"

#include <gtest/gtest.h>

#include <cstring>

using InfoFurniture::TMemoryCursor;

namespace {
QByteArray Image(const PlateMaterial &record)
{
    QByteArray bytes(qsizetype(PlateMaterialImageSize(record)), '\x55');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(bytes);
    WritePlateMaterial(record, cursor);
    EXPECT_TRUE(cursor.AtEnd());
    return bytes;
}
}

TEST(PlateMaterialImage, EmptyRecordIsSeventySevenBytes)
{
    const QByteArray bytes = Image(PlateMaterial{});
    ASSERT_EQ(bytes.size(), 77);
    QByteArray expected(77, '\0');
    expected[0] = char(111);
    EXPECT_EQ(bytes, expected);
}

TEST(PlateMaterialImage, TextsAndValuesRoundTripAndUnstoredFieldsStay)
{
    PlateMaterial r;
    r.Name = QStringLiteral("ДСП");
    r.Artikul = QStringLiteral("A-1");
    r.UnitName = QStringLiteral("м2");
    r.SizeX = 2.75L;
    r.SizeZ = 0.016L;
    r.Cost = 12.5L;
    r.Stretch = true;
    r.IsFixedSizeX = true;
    r.Texture[4] = 1.5L;
    const QByteArray bytes = Image(r);
    // "ДСП": its length 3 and three bytes, no terminator, right after the version word.
    EXPECT_EQ(bytes.size(), 77 + 3 + 3 + 2);
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("\x03\0\0\0", 4));

    PlateMaterial back;
    back.IsFixedSizeY = true;
    back.Texture[0] = 7;
    auto cursor = TMemoryCursor::ForRead(bytes);
    ReadPlateMaterial(back, cursor);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(back.Name, r.Name);
    EXPECT_EQ(back.Artikul, r.Artikul);
    EXPECT_EQ(back.UnitName, r.UnitName);
    EXPECT_EQ(back.SizeX, r.SizeX);
    EXPECT_EQ(back.SizeZ, r.SizeZ);
    EXPECT_EQ(back.Cost, r.Cost);
    EXPECT_TRUE(back.Stretch);
    // The flags and the texture are not in the image: the reader's own stay.
    EXPECT_FALSE(back.IsFixedSizeX);
    EXPECT_TRUE(back.IsFixedSizeY);
    EXPECT_EQ(back.Texture[0], 7);
    EXPECT_EQ(back.Texture[4], 0);

    // Another version word reads the same way.
    QByteArray other = bytes;
    other[0] = char(7);
    PlateMaterial again;
    auto c2 = TMemoryCursor::ForRead(other);
    ReadPlateMaterial(again, c2);
    EXPECT_EQ(again.Name, r.Name);
}

TEST(PlateMaterialImage, ImagesRunningPastTheirBlockAreRefused)
{
    PlateMaterial r;
    r.Name = QStringLiteral("Name");
    const QByteArray bytes = Image(r);
    // Every shortened image, and a text length past the end or negative.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        PlateMaterial target;
        target.Name = QStringLiteral("kept");
        auto cursor = TMemoryCursor::ForRead(bytes.constData(), std::size_t(n));
        EXPECT_THROW(ReadPlateMaterial(target, cursor), NkDamagedData) << n;
        EXPECT_EQ(target.Name, QStringLiteral("kept")) << n;
        EXPECT_EQ(cursor.Offset(), 0u) << n;
    }
    for (const int32_t length : {1000, -1, INT32_MIN}) {
        QByteArray damaged = bytes;
        std::memcpy(damaged.data() + 4, &length, 4);
        PlateMaterial target;
        auto cursor = TMemoryCursor::ForRead(damaged);
        EXPECT_THROW(ReadPlateMaterial(target, cursor), NkDamagedData) << length;
    }
}
