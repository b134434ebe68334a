// How typed and inserted text joins the runs of a dimension text: a run of the same format
// takes it, merging looks only at the run that follows the position, another format splits a
// run, and the size field is never split or typed into; deleting any of its characters drops
// the whole field.
#include "DimFixture.h"

#include "dimensions/Text3D.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_text_runs {

TLogFontPlus RunFormat(uint8_t style)
{
    TLogFontPlus f;
    f.Style = style;
    return f;
}

// The runs as "text:format": B bold, I italic, F a field, P plain.
QString Described(const TText3D &text)
{
    QStringList out;
    for (const TTextFormatFont &r : text.Runs()) {
        const QChar kind = r.Format.IsField()                       ? QLatin1Char('F')
                           : (r.Format.Style & TLogFontPlus::Bold)   ? QLatin1Char('B')
                           : (r.Format.Style & TLogFontPlus::Italic) ? QLatin1Char('I')
                                                                     : QLatin1Char('P');
        out << r.Text + QLatin1Char(':') + kind;
    }
    return out.join(QLatin1Char(' '));
}

// "ab" bold, "cd" italic, the field "600", "ef" bold.
void FillRuns(TText3D &text)
{
    const TLogFontPlus bold = RunFormat(TLogFontPlus::Bold), italic = RunFormat(TLogFontPlus::Italic);
    text.InsertText(QStringLiteral("ab"), 0, &bold);
    text.InsertText(QStringLiteral("cd"), 2, &italic);
    text.InsertField(QStringLiteral("600"), 4, QStringLiteral("Size"));
    text.InsertText(QStringLiteral("ef"), 7, &bold);
}

TEST(DimTextRuns, TypedTextJoinsTheRunThatFollowsOrSplitsOneOfAnotherFormat)
{
    {
        TText3D text(1, nullptr);
        FillRuns(text);
        ASSERT_EQ(Described(text), QStringLiteral("ab:B cd:I 600:F ef:B"));
    }
    struct TCase {
        int Position;
        uint8_t Style;
        const char *Expected;
    } cases[] = {
        {9, TLogFontPlus::Bold, "ab:B cd:I 600:F efX:B"},          // at the end, same format: joined
        {9, TLogFontPlus::Italic, "ab:B cd:I 600:F ef:B X:I"},     // at the end, another: a run of its own
        {1, TLogFontPlus::Bold, "aXb:B cd:I 600:F ef:B"},          // inside a run of the same format
        {1, TLogFontPlus::Italic, "a:B X:I b:B cd:I 600:F ef:B"},  // inside another: the run is split
        {5, TLogFontPlus::Bold, "ab:B cd:I 600:F ef:B"},           // inside the field: nothing
        {6, 0, "ab:B cd:I 600:F ef:B"},                            // nor anywhere else inside it
        {2, TLogFontPlus::Italic, "ab:B Xcd:I 600:F ef:B"},        // at a run's end: the next run takes it
        {2, TLogFontPlus::Bold, "ab:B X:B cd:I 600:F ef:B"},       // only the next run is looked at
        {4, TLogFontPlus::Italic, "ab:B cd:I X:I 600:F ef:B"},     // before the field: never joined to it
        {7, TLogFontPlus::Bold, "ab:B cd:I 600:F Xef:B"},          // after the field: the next run
        {0, TLogFontPlus::Bold, "Xab:B cd:I 600:F ef:B"},          // at the start, same format
        {0, TLogFontPlus::Italic, "X:I ab:B cd:I 600:F ef:B"},     // at the start, another
    };
    for (const TCase &c : cases) {
        TText3D text(1, nullptr);
        FillRuns(text);
        const TLogFontPlus format = RunFormat(c.Style);
        text.InsertText(QStringLiteral("X"), c.Position, &format);
        EXPECT_EQ(Described(text), QString::fromLatin1(c.Expected)) << c.Position << " " << int(c.Style);
        QString joined;
        for (const TTextFormatFont &r : text.Runs()) joined += r.Text;
        EXPECT_EQ(text.Text(), joined);
        EXPECT_EQ(text.GetLength(), int(joined.size()));
    }
}

TEST(DimTextRuns, DeletingAnyCharacterOfTheFieldDropsTheWholeField)
{
    struct TCase {
        int Position, Count;
        const char *Expected;
    } cases[] = {
        {4, 1, "ab:B cd:I ef:B"}, {5, 1, "ab:B cd:I ef:B"}, {6, 1, "ab:B cd:I ef:B"},
        {3, 3, "ab:B c:I ef:B"},  {6, 2, "ab:B cd:I f:B"},  {1, 1, "a:B cd:I 600:F ef:B"},
        {-1, 1, "ab:B cd:I 600:F ef:B"}, {8, 2, "ab:B cd:I 600:F ef:B"},
    };
    for (const TCase &c : cases) {
        TText3D text(1, nullptr);
        FillRuns(text);
        text.DeleteText(c.Position, c.Count);
        EXPECT_EQ(Described(text), QString::fromLatin1(c.Expected)) << c.Position << " " << c.Count;
    }
}

}
