// A dimension text's clipboard payload, checked against bytes written by hand, and a font given
// to the selected characters.
#include "DimFixture.h"

#include "dimensions/Text3D.h"
#include "dimensions/TextPaint.h"

#include <gtest/gtest.h>

using namespace Dimensions;
using namespace DimFixture;

namespace test_dim_text_clip {

// The default format with another style set.
QByteArray StyledFormat(uint8_t style)
{
    QByteArray f = DefaultFormatBytes();
    f[60] = char(style);
    return f;
}

QByteArray RunRecord(const QByteArray &text, uint8_t style)
{
    return Hex("00") + Le<uint32_t>(uint32_t(text.size() + 1)) + text + "\0"_qba + StyledFormat(style);
}

TLogFontPlus Styled(uint8_t style)
{
    TLogFontPlus f;
    f.Style = style;
    return f;
}

// "ab" bold, then "cd" italic.
void FillBoldItalic(TText3D &text)
{
    const TLogFontPlus bold = Styled(TLogFontPlus::Bold), italic = Styled(TLogFontPlus::Italic);
    text.InsertText(QStringLiteral("ab"), 0, &bold);
    text.InsertText(QStringLiteral("cd"), 2, &italic);
}

void Select(TText3D &text, int from, int to)
{
    text.SelAnchor = from;
    text.SelEnd = to;
    text.SelLength = to - from;
}

TEST(DimTextClip, ASelectionIsWrittenAsThePiecesOfTheRunsItTouches)
{
    TText3D text(1, nullptr);
    FillBoldItalic(text);
    struct TCase {
        int From, To;
        QByteArray Bytes;
    } const cases[] = {
        // Beginning at a run boundary: the run ending there gives an empty piece.
        {2, 4, RunRecord("", 1) + RunRecord("cd", 2) + Hex("01")},
        {1, 3, RunRecord("b", 1) + RunRecord("c", 2) + Hex("01")},
        {0, 1, RunRecord("a", 1) + Hex("01")},
    };
    for (const TCase &k : cases) {
        Select(text, k.From, k.To);
        EXPECT_EQ(text.ClipSize(k.From, k.To - k.From), k.Bytes.size()) << k.From;
        EXPECT_EQ(text.CopyPayload().toHex(), k.Bytes.toHex()) << k.From;
    }
    // No selection, nothing to copy.
    text.SelLength = 0;
    EXPECT_TRUE(text.CopyPayload().isEmpty());
}

TEST(DimTextClip, APastedPayloadComesInRunAfterRunBeforeTheCaret)
{
    const QByteArray payload = RunRecord("", 1) + RunRecord("ab", 1) + RunRecord("cd", 2) + Hex("01");
    const QByteArray size = Le<int32_t>(int32_t(payload.size()));
    TText3D text(1, nullptr);
    text.InsertText(QStringLiteral("xy"), 0, nullptr);
    text.Caret = 0;
    ASSERT_TRUE(text.PastePayload(payload, size));
    EXPECT_EQ(text.Text(), QStringLiteral("abcdxy"));
    EXPECT_EQ(text.Caret, 0);
    TLogFontPlus at;
    ASSERT_TRUE(text.FormatAt(2, at));
    EXPECT_EQ(at.Style, TLogFontPlus::Bold);
    ASSERT_TRUE(text.FormatAt(4, at));
    EXPECT_EQ(at.Style, TLogFontPlus::Italic);
    ASSERT_TRUE(text.FormatAt(6, at));
    EXPECT_EQ(at.Style, 0);
    // In place of a selection.
    Select(text, 1, 5);
    ASSERT_TRUE(text.PastePayload(payload, size));
    EXPECT_EQ(text.Text(), QStringLiteral("aabcdy"));
}

TEST(DimTextClip, ADisagreeingSizeOrADamagedPayloadPastesNothing)
{
    const QByteArray payload = RunRecord("ab", 1) + RunRecord("cd", 2) + Hex("01");
    std::vector<std::pair<QByteArray, QByteArray>> bad = {
        {payload, Le<int32_t>(int32_t(payload.size() + 1))},
        {payload, QByteArray()},
        {payload, Hex("0000")},
    };
    // Every cut of the payload, with a size that agrees with the cut.
    for (int n = 1; n < payload.size(); ++n) bad.push_back({payload.left(n), Le<int32_t>(n)});
    for (const auto &[bytes, size] : bad) {
        TText3D text(1, nullptr);
        text.InsertText(QStringLiteral("xy"), 0, nullptr);
        text.Caret = 1;
        EXPECT_FALSE(text.PastePayload(bytes, size)) << bytes.size() << " " << size.toHex().constData();
        EXPECT_EQ(text.Text(), QStringLiteral("xy")) << bytes.size();
    }
}

// A prepared text inserted at the caret while characters are selected replaces them; an empty
// one only takes them away.
TEST(DimTextClip, InsertedTextTakesTheSelectionsPlace)
{
    TText3D text(1, nullptr);
    text.InsertText(QStringLiteral("abcd"), 0, nullptr);
    Select(text, 1, 3);
    text.InsertText(QStringLiteral("X"), 3, nullptr);
    EXPECT_EQ(text.Text(), QStringLiteral("aXd"));
    EXPECT_EQ(text.SelLength, 0);
    Select(text, 0, 1);
    text.InsertText(QString(), 2, nullptr);
    EXPECT_EQ(text.Text(), QStringLiteral("Xd"));
}

TEST(DimTextClip, AFontGoesToTheInputAndTheSelectedCharacters)
{
    EnsureGuiApplication();
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(true);
    font.setItalic(true);
    TLogFontPlus base;
    base.lfCharSet = 204;
    const TLogFontPlus f = FontToLogFontPlus(font, 0x0000FF, base);
    EXPECT_EQ(f.Style, TLogFontPlus::Bold | TLogFontPlus::Italic);
    EXPECT_EQ(f.lfHeight, 12);
    EXPECT_EQ(f.FaceName(), QStringLiteral("Arial"));
    EXPECT_EQ(f.Colour, 0x0000FFu);
    EXPECT_EQ(f.lfCharSet, 204); // the other fields stay
    const QFont back = LogFontPlusToFont(f);
    EXPECT_TRUE(back.bold() && back.italic());
    EXPECT_EQ(back.pointSize(), 12);

    TText3D text(1, nullptr);
    text.InsertText(QStringLiteral("abcd"), 0, nullptr);
    Select(text, 1, 3);
    text.ApplyFont(f);
    EXPECT_EQ(text.Text(), QStringLiteral("abcd"));
    ASSERT_EQ(text.Runs().size(), 3u);
    EXPECT_EQ(text.Runs()[1].Text, QStringLiteral("bc"));
    EXPECT_TRUE(text.Runs()[1].Format.SameFormat(f));
    EXPECT_TRUE(text.GetInputFormat().SameFormat(f));
    // The input format set back to the default.
    text.SetInputFormat(nullptr);
    EXPECT_TRUE(text.GetInputFormat().SameFormat(TLogFontPlus{}));
}

}
