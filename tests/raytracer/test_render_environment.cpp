// The AMBIENT payload against bytes laid out by hand.
#include "framework/Error.h"
#include "raytracer/RenderEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>

using InfoFurniture::TMemoryCursor;

namespace render_environment_test {

// Compares TRenderEnvironment with payloads spelled out in hexadecimal, in both directions:
// ReadInto feeds bytes in, Written gets them back. The payload is a run of four-byte little-endian
// words, 40 bytes in all, with the picture name's bytes inserted after the third word, which holds
// their count. The tests cover the defaults, exact round trips, refused damaged input and the
// colour order.
QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

// The buffer is filled with 0x55, so a byte Write leaves out shows up in the comparison, and AtEnd
// proves that Size and Write agree on the length.
QByteArray Written(const TRenderEnvironment &env)
{
    QByteArray out(env.Size(), '\x55');
    TMemoryCursor c = TMemoryCursor::ForWrite(out);
    env.Write(c);
    EXPECT_TRUE(c.AtEnd());
    return out;
}

void ReadInto(TRenderEnvironment &env, const QByteArray &bytes)
{
    TMemoryCursor c = TMemoryCursor::ForRead(bytes);
    env.Read(c, uint32_t(bytes.size()));
    EXPECT_TRUE(c.AtEnd());
}

// colour, picture flag, N, fog flag, fog colour, start 0, end 500, near 30, far 100, blend.
const char *DefaultPayload = "ffffff00" "00000000" "00000000" "00000000" "ffffff00" "00000000" "0000fa43"
                             "0000f041" "0000c842" "00000000";

TEST(RenderEnvironment, NewProjectDefaultsWriteTheFortyBytesOfTheTable)
{
    TRenderEnvironment env;
    // Set beforehand to show that the defaults clear it: the second word of the expected payload
    // is 0.
    env.PictureFlag = 1;
    env.SetNewProjectDefaults(0xFFFFFF);
    EXPECT_EQ(Written(env).toHex(), Hex(DefaultPayload).toHex());
    // The stored 30 and 100 are percentages: 30 / 100 gives 0.3 and 100 / 100 gives 1.
    EXPECT_FLOAT_EQ(env.FogNearValue(), 0.3f);
    EXPECT_FLOAT_EQ(env.FogFarValue(), 1.0f);
}

TEST(RenderEnvironment, PictureNameOfTwentyFourBytesAndFogAreReadFromHandBuiltBytes)
{
    // "C:\Textures\Sky\fon.bmp" + one byte: 24 characters.
    const QByteArray name = "C:\\Textures\\Sky\\fonX.bmp";
    ASSERT_EQ(name.size(), 24);
    // 0x18 is the name's length, 24, with no terminating zero, so the fog flag starts at byte 12 +
    // 24 = 36.
    QByteArray bytes = Hex("80402000" "01000000" "18000000") + name +
                       Hex("01000000" "10203000" "0000a040" "00004842" "00002041" "00009042" "01000000");
    TRenderEnvironment env;
    ReadInto(env, bytes);
    // The bytes 80 40 20 00 are read lowest first, which puts red, 0x80, in the low byte.
    EXPECT_EQ(env.BackColour, 0x00204080u);
    EXPECT_TRUE(env.HasPicture());
    EXPECT_EQ(env.PictureName, QString::fromLatin1(name));
    // The name is cut at the backslash, whatever separator the host system uses.
    EXPECT_EQ(env.PictureFileName(), QStringLiteral("fonX.bmp"));
    EXPECT_TRUE(env.FogOn());
    EXPECT_EQ(env.FogColour, 0x00302010u);
    EXPECT_FLOAT_EQ(env.FogStart, 5.0f);
    EXPECT_FLOAT_EQ(env.FogEnd, 50.0f);
    EXPECT_FLOAT_EQ(env.FogNear, 10.0f);
    EXPECT_FLOAT_EQ(env.FogFar, 72.0f);
    EXPECT_TRUE(env.FogMixesBackground());
    const auto fog = env.FogColourValue();
    EXPECT_FLOAT_EQ(fog[0], 16 / 255.0f);
    EXPECT_FLOAT_EQ(fog[2], 48 / 255.0f);
    // Written again unchanged; a change builds the payload from the fields.
    EXPECT_EQ(Written(env).toHex(), bytes.toHex());
    env.FogFlag = 0;
    env.Touch();
    QByteArray changed = bytes;
    // Byte 36 is the low byte of the fog flag, the only byte that may differ.
    changed[36] = 0;
    EXPECT_EQ(Written(env).toHex(), changed.toHex());
}

TEST(RenderEnvironment, OddFlagsAndTheColoursTopByteSurvive)
{
    QByteArray bytes = Hex("11223344" "02000000" "00000000" "05000000" "aabbccdd" "00000000" "0000fa43"
                           "0000f041" "0000c842" "07000000");
    TRenderEnvironment env;
    // The flags 2, 5 and 7 are neither 0 nor 1: anything but 0 counts as on, yet the exact number
    // must be kept.
    ReadInto(env, bytes);
    EXPECT_TRUE(env.HasPicture());
    EXPECT_TRUE(env.FogOn());
    env.Touch(); // even rebuilt from the fields the words stay
    EXPECT_EQ(Written(env).toHex(), bytes.toHex());
}

TEST(RenderEnvironment, ANameOfBytesNoTextHoldsIsWrittenBackAsRead)
{
    // 0x98 stands for no character in code page 1251.
    const QByteArray bytes = Hex("ffffff00" "01000000" "05000000") + QByteArray("a\x98" "z.jp") +
                             Hex("00000000" "ffffff00" "00000000" "0000fa43" "0000f041" "0000c842" "00000000");
    TRenderEnvironment env;
    ReadInto(env, bytes);
    // Touch is not called here, so the name must come back as the bytes that were read.
    EXPECT_EQ(Written(env).toHex(), bytes.toHex());
}

TEST(RenderEnvironment, EveryTruncationAndABadLengthAreRefusedLeavingTheValues)
{
    const QByteArray good = Hex("11223344" "00000000" "03000000") + QByteArray("abc") +
                            Hex("00000000" "aabbccdd" "00000000" "0000fa43" "0000f041" "0000c842" "00000000");
    // Tries every shorter prefix of the 43 bytes, the empty one included.
    for (int cut = 0; cut < good.size(); ++cut) {
        TRenderEnvironment env;
        env.BackColour = 0x123456;
        const QByteArray part = good.left(cut);
        TMemoryCursor c = TMemoryCursor::ForRead(part);
        EXPECT_THROW(env.Read(c, uint32_t(part.size())), NkDamagedData) << cut;
        EXPECT_EQ(env.BackColour, 0x123456u);
        // Comparing with a fresh object catches any field a failed Read might have changed, not
        // just the colour.
        EXPECT_EQ(Written(env).toHex(), [] {
            TRenderEnvironment fresh;
            fresh.BackColour = 0x123456;
            return Written(fresh).toHex();
        }());
    }
    // The counts are all ones, only the top bit, and 4. The last takes one byte too many for the
    // three-letter name, leaving 27 of the 28 bytes that must follow.
    for (const char *n : {"ffffffff", "00000080", "04000000"}) {
        QByteArray bad = good;
        // Offset 8 is the name's length, after the colour and the picture flag.
        bad.replace(8, 4, Hex(n));
        TRenderEnvironment env;
        TMemoryCursor c = TMemoryCursor::ForRead(bad);
        EXPECT_THROW(env.Read(c, uint32_t(bad.size())), NkDamagedData) << n;
    }
    // A length that claims more than the cursor holds.
    TRenderEnvironment env;
    TMemoryCursor c = TMemoryCursor::ForRead(good);
    EXPECT_THROW(env.Read(c, uint32_t(good.size() + 1)), NkDamagedData);
}

TEST(RenderEnvironment, WindowsColoursSwapRedAndBlueForTheViews)
{
    EXPECT_EQ(ColorRefToRgb(0x00332211), 0x00112233u);
    // The top byte, 0xFF here, is dropped and does not reach the result.
    EXPECT_EQ(ColorRefToRgb(0xFF0000FF), 0x00FF0000u);
    EXPECT_EQ(RgbToColorRef(0x00112233), 0x00332211u);
}

}
