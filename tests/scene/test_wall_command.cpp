// The typed wall commands: keywords, bare numbers, both decimal separators, and lines that are
// no command.
#include "scene/WallCommand.h"

#include <gtest/gtest.h>

TEST(WallCommand, TypedLines)
{
    struct TCase {
        const char *line;
        int32_t kind;
        float v1, v2;
    };
    // Kind 0 marks a line that is no command, and both values are then 0. A command keeps one kind
    // whatever its direction: ВНИЗ 300 and ВЛЕВО 50 share kind 3 and differ in the axis filled and
    // the sign, giving (0, -300) and (-50, 0).
    const TCase cases[] = {
        {"длина 2500", 2, 2500, 0},
        {"  ВВЕРХ   300", 3, 0, 300},
        {"ВНИЗ 300", 3, 0, -300},
        {"ВЛЕВО 50", 3, -50, 0},
        {"ВПРАВО 50", 3, 50, 0},
        {"СМЕЩЕНИЕ 100 -200", 3, 100, -200},
        {"СМЕЩЕНИЕ 100", 3, 100, 0},
        {"ДЛИНАУГОЛ 3000 45", 4, 3000, 45},
        {"ДЛИНАУГОЛ 3000,5 22.5 more words", 4, 3000.5f, 22.5f},
        {"ДЛИНА 0", 0, 0, 0},
        {"ДЛИНА", 0, 0, 0},
        {"1500", 10, 1500, 0},
        {"0.0005", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"2,5", 10, 2.5f, 0},
        {"2.5", 10, 2.5f, 0},
        {"1e3", 10, 1000, 0},
        {"2,5abc", 0, 0, 0},
        {"ДЛИНА 12x", 0, 0, 0},
        {"ВВЕРХ 1,2,3", 0, 0, 0},
        {"", 0, 0, 0},
        {"    ", 0, 0, 0},
    };
    for (const TCase &c : cases) {
        // No row expects -1, so a parser that returned without setting the kind would fail here.
        int32_t kind = -1;
        float v1 = 0, v2 = 0;
        ParseWallCommand(QString::fromUtf8(c.line), kind, v1, v2);
        EXPECT_EQ(kind, c.kind) << c.line;
        EXPECT_FLOAT_EQ(v1, c.v1) << c.line;
        EXPECT_FLOAT_EQ(v2, c.v2) << c.line;
    }
}

TEST(WallCommand, NextTokenSkipsBlanksAndUpperCases)
{
    const QString text = QStringLiteral("  ab  вгд");
    // Two blanks and two letters put the position at 4 after the first token. The third call
    // starts at the end of the text and gives an empty string.
    int position = 0;
    EXPECT_EQ(NextToken(text, position), QStringLiteral("AB"));
    EXPECT_EQ(position, 4);
    EXPECT_EQ(NextToken(text, position), QStringLiteral("ВГД"));
    EXPECT_EQ(NextToken(text, position), QString());
}
