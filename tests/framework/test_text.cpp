#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/Extended80.h"
#include "framework/NumberFormat.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

TEST(Cp1251, RoundTripsEveryByte)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b) all.append(static_cast<char>(b));
    const QString text = Cp1251::ToString(all);
    // 0x98 has no character in cp1251: it reads as U+FFFD and is written back as it was.
    EXPECT_EQ(text[0x98 - 1], QChar(0xFFFD));
    EXPECT_EQ(Cp1251::FromString(text), all);
}

TEST(Cp1251, CyrillicAndUnmappable)
{
    EXPECT_EQ(Cp1251::FromString(QStringLiteral("Шкаф №1")), QByteArray("\xD8\xEA\xE0\xF4 \xB9" "1"));
    EXPECT_EQ(Cp1251::ToString(QByteArray("\xC0\xFF\xA8")), QStringLiteral("АяЁ"));
    // Characters cp1251 cannot hold become one '?' each, also outside the BMP.
    EXPECT_EQ(Cp1251::FromString(QStringLiteral("a中b😀c")), QByteArray("a?b?c"));
    EXPECT_EQ(Cp1251::EncodedLength(QStringLiteral("a中b😀c")), 5);
}

namespace {
// Texts of 1 to 19 bytes around the codec's block of eight (Cyrillic with ASCII every third
// byte), each byte value at each place: f(bytes, place, value).
template <class F> void ForEachByteInTexts(F f)
{
    for (int length = 1; length <= 19; ++length)
        for (int at = 0; at < length; ++at)
            for (int b = 0; b < 256; ++b) {
                QByteArray bytes(length, '\xE0');
                for (int i = 0; i < length; i += 3) bytes[i] = 'z';
                bytes[at] = static_cast<char>(b);
                f(bytes, at, b);
            }
}
}

// The inline codec paths (eight at a time, then one by one) agree with the whole codec for
// every kind of character at every place of texts of every length around the block size.
TEST(Cp1251, InlinePathsAgreeWithTheWholeCodec)
{
    const QString odd[] = {QStringLiteral("a"), QStringLiteral("Ж"), QStringLiteral("я"), QStringLiteral("Ё"),
                           QStringLiteral("€"), QStringLiteral("中"), QStringLiteral("😀"), QString(QChar(0xD800)),
                           QString(QChar(0x040F)), QString(QChar(0x0450)), QString(QChar(0x7F)), QString(QChar(0x80))};
    for (int length = 0; length <= 19; ++length)
        for (int at = 0; at < std::max(length, 1); ++at)
            for (const QString &c : odd) {
                QString text;
                for (int i = 0; i < length; ++i) text += i == at ? c : (i % 3 ? QStringLiteral("б") : QStringLiteral("k"));
                SCOPED_TRACE(text.toStdString());
                QByteArray fast(text.size() + 1, 'x'), whole(text.size() + 1, 'x');
                const qsizetype n = Cp1251::Encode(text, fast.data());
                ASSERT_EQ(n, Cp1251::EncodeSlow(text, whole.data()));
                EXPECT_EQ(fast.left(n), whole.left(n));
                EXPECT_EQ(Cp1251::EncodedLength(text), Cp1251::EncodedLengthSlow(text));
            }
    ForEachByteInTexts([](const QByteArray &bytes, int at, int b) {
        const int length = int(bytes.size());
        QString out = QStringLiteral("left over");
        const bool whole = Cp1251::DecodeToZero(bytes.constData(), length, out);
        ASSERT_EQ(whole, b != 0) << length << " " << at;
        if (whole) { EXPECT_EQ(out, Cp1251::ToString(bytes)) << length << " " << at << " " << b; }
    });
}

// A decode writes into the text's own buffer only when no other text shares it: a copy taken
// before keeps its characters, and an unshared text of the same length keeps its buffer.
TEST(Cp1251, DecodeReusesOnlyAnUnsharedBuffer)
{
    for (const QByteArray &bytes : {QByteArray("Shelf 123"), QByteArray("\xCF\xEE\xEB\xEA\xE0 12"), QByteArray("abc")}) {
        const QString expected = Cp1251::ToString(bytes);
        QString own = QString(QStringLiteral("x")).repeated(int(bytes.size()));
        own.detach();
        const QChar *buffer = own.constData();
        ASSERT_TRUE(Cp1251::DecodeToZero(bytes.constData(), bytes.size(), own));
        EXPECT_EQ(own, expected);
        EXPECT_EQ(own.constData(), buffer);

        QString shared = QString(QStringLiteral("y")).repeated(int(bytes.size()));
        const QString copy = shared;
        ASSERT_TRUE(Cp1251::DecodeToZero(bytes.constData(), bytes.size(), shared));
        EXPECT_EQ(shared, expected);
        EXPECT_EQ(copy, QString(QStringLiteral("y")).repeated(int(bytes.size())));
    }
}

// A decode into a shared text that already holds the decoded characters keeps it as it is; a
// shared text that differs in one character, by any other reading of that byte, gets the decoded
// characters in a buffer of its own; a zero byte is refused whatever the text holds.
TEST(Cp1251, ASharedTextOfTheDecodedCharactersIsKept)
{
    ForEachByteInTexts([](const QByteArray &bytes, int at, int b) {
        SCOPED_TRACE(std::to_string(bytes.size()) + " " + std::to_string(at) + " " + std::to_string(b));
        const QString decoded = Cp1251::ToString(bytes);
        // As Latin-1, as the Cyrillic letters' offset, as the decoded character, as a zero.
        const char16_t readings[] = {char16_t(b), char16_t(b + (0x0410 - 0xC0)), decoded[at].unicode(), 0};
        for (const char16_t reading : readings) {
            QString held = decoded;
            held[at] = QChar(reading);
            const QString copy = held; // shares its buffer
            const QString before = held;
            const bool read = Cp1251::DecodeToZero(bytes.constData(), bytes.size(), held);
            ASSERT_EQ(read, b != 0);
            EXPECT_EQ(copy, before);
            if (!read) continue;
            EXPECT_EQ(held, decoded);
            EXPECT_EQ(held.constData() == copy.constData(), before == decoded);
        }
    });
}

TEST(Extended80, KnownImagesAndRoundTrip)
{
    struct Case { long double v; unsigned char bytes[10]; };
    const Case cases[] = {
        {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
        {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {-2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {0.5L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}},
        {3.0L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}},
    };
    for (const Case &c : cases) {
        unsigned char out[10];
        Extended80::Write(c.v, out);
        EXPECT_EQ(0, std::memcmp(out, c.bytes, 10)) << static_cast<double>(c.v);
        EXPECT_EQ(Extended80::Read(c.bytes), c.v);
    }
    for (long double v : {0.7L, -1e-300L, 123456.789L, 1e4000L, -3.3621031431120935063e-4932L,
                          std::numeric_limits<long double>::denorm_min(),
                          std::numeric_limits<long double>::max()}) {
        unsigned char out[10];
        Extended80::Write(v, out);
        EXPECT_EQ(Extended80::Read(out), v) << static_cast<double>(v);
    }
    unsigned char inf[10];
    Extended80::Write(std::numeric_limits<long double>::infinity(), inf);
    EXPECT_TRUE(std::isinf(Extended80::Read(inf)));
    Extended80::Write(std::numeric_limits<long double>::quiet_NaN(), inf);
    EXPECT_TRUE(std::isnan(Extended80::Read(inf)));
}

// Every kind of stored image reads as the portable rule gives it: normals, zeros of both signs,
// denormals, pseudo-denormals, unnormals (no integer bit), infinities and NaNs.
TEST(Extended80, ReadsEveryKindOfImageByTheRule)
{
    const auto byRule = [](const unsigned char *b) {
        uint64_t m = 0;
        for (int i = 0; i < 8; ++i) m |= static_cast<uint64_t>(b[i]) << (8 * i);
        const unsigned se = b[8] | (b[9] << 8);
        const int e = static_cast<int>(se & 0x7FFF);
        long double v = e == 0x7FFF ? ((m << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                                      : std::numeric_limits<long double>::quiet_NaN())
                                    : std::ldexp(static_cast<long double>(m), (e == 0 ? 1 : e) - 16383 - 63);
        return (se & 0x8000) ? -v : v;
    };
    std::mt19937_64 random(80);
    for (int i = 0; i < 200000; ++i) {
        uint64_t m = random();
        unsigned e = static_cast<unsigned>(random() % 0x7FFF) + 1;
        switch (i % 8) {
        case 0: m |= 1ull << 63; break;                  // normal
        case 1: m &= ~(1ull << 63); break;               // unnormal, or denormal below
        case 2: e = 0; break;
        case 3: e = 0; m = 0; break;
        case 4: e = 0x7FFF; break;
        case 5: e = 0x7FFF; m = (i & 16) ? 1ull << 63 : 0; break;
        case 6: e = (i & 16) ? 1 : 0x7FFE; m |= 1ull << 63; break; // the ends of the normal range
        default: m = (i & 16) ? 1ull << 63 : ~0ull; break;
        }
        unsigned char b[10];
        for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(m >> (8 * k));
        const unsigned se = e | ((i & 32) ? 0x8000u : 0u);
        b[8] = static_cast<unsigned char>(se & 0xFF);
        b[9] = static_cast<unsigned char>(se >> 8);
        const long double want = byRule(b), got = Extended80::Read(b);
        if (std::isnan(want)) {
            ASSERT_TRUE(std::isnan(got)) << i;
        } else {
            ASSERT_TRUE(got == want && std::signbit(got) == std::signbit(want)) << i << " exponent " << e;
        }
    }
}

TEST(NumberFormat, FormatsWithComma)
{
    EXPECT_EQ(NumberFormat::FormatFloat(2.123456, 5), QStringLiteral("2,12346"));
    EXPECT_EQ(NumberFormat::FormatFloat(3.0, 5), QStringLiteral("3"));
    EXPECT_EQ(NumberFormat::FormatFloat(-0.000001, 5), QStringLiteral("0"));
    EXPECT_EQ(NumberFormat::FloatToStr(2.5), QStringLiteral("2,5"));
}

TEST(NumberFormat, ParsesWholeTextOnly)
{
    struct Case { const char *text; bool ok; double value; };
    const Case cases[] = {
        {"2,5", true, 2.5}, {"2.5", true, 2.5}, {" -1,25 ", true, -1.25}, {"1e3", true, 1000},
        {"2,5x", false, 0}, {"", false, 0}, {"inf", false, 0}, {"1,2,3", false, 0}, {"nan", false, 0},
    };
    for (const Case &c : cases) {
        double v = 0;
        EXPECT_EQ(NumberFormat::TryParseFloat(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(Error, BrokenConditionText)
{
    try {
        NK_CHECK(1 + 1 == 3);
        FAIL();
    } catch (const NkBrokenCondition &e) {
        const QString text = e.Message();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка. \n   Условие : 1 + 1 == 3\n   Файл : tests\\framework\\test_text.cpp\n   Строка : ")))
            << e.what();
        EXPECT_TRUE(text.contains(QStringLiteral("\n   Дата : ")));
    }
}
