/*
 * Turns a typed line into a command kind and up to two numbers. The first word is compared with
 * the translated keywords, and the words after it are taken in order through one shared position;
 * a word that matches no keyword is tried as a number itself. The kind is set only once the
 * numbers pass, so a rejected line leaves both values alone.
 */
#include "scene/WallCommand.h"

#include "framework/NumberFormat.h"
#include "framework/Translate.h"

QString NextToken(const QString &text, int &position)
{
    const int n = int(text.size());
    while (position < n && text.at(position) == QLatin1Char(' ')) ++position;
    // For "  ab 5" from position 0 the word starts at 2 and the position ends at 4.
    const int start = position;
    while (position < n && text.at(position) != QLatin1Char(' ')) ++position;
    return text.mid(start, position - start).toUpper();
}

namespace {
// A whole word as a number; a missing word reads as 0.
bool ReadNumber(const QString &word, float &value)
{
    if (word.isEmpty()) {
        value = 0;
        return true;
    }
    double d;
    if (!NumberFormat::TryParseFloat(word, d)) return false;
    value = static_cast<float>(d);
    return true;
}

// Both sides are in upper case, as NextToken has already raised the word.
bool Keyword(const QString &word, const QString &russian) { return word == TranslateText(russian).toUpper(); }
}

void ParseWallCommand(const QString &text, int32_t &kind, float &value1, float &value2)
{
    kind = WallCommandNone;
    int position = 0;
    const QString word = NextToken(text, position);
    if (word.isEmpty()) return;
    float a = 0, b = 0;
    // The second word is read only when two are wanted and the first passed; an offset typed with
    // 50 alone gives 50 and 0.
    const auto args = [&](int count) {
        if (!ReadNumber(NextToken(text, position), a)) return false;
        return count < 2 || ReadNumber(NextToken(text, position), b);
    };
    if (Keyword(word, QStringLiteral("ДЛИНА"))) {
        // A missing length reads as 0 and is refused here.
        if (!args(1) || a < 0.001f) return;
        kind = WallCommandLength;
        value1 = a;
    } else if (Keyword(word, QStringLiteral("СМЕЩЕНИЕ"))) {
        if (!args(2)) return;
        kind = WallCommandOffset, value1 = a, value2 = b;
    } else if (Keyword(word, QStringLiteral("ВВЕРХ"))) {
        if (!args(1)) return;
        kind = WallCommandOffset, value1 = 0, value2 = a;
    } else if (Keyword(word, QStringLiteral("ВНИЗ"))) {
        if (!args(1)) return;
        kind = WallCommandOffset, value1 = 0, value2 = -a;
    } else if (Keyword(word, QStringLiteral("ВЛЕВО"))) {
        if (!args(1)) return;
        kind = WallCommandOffset, value1 = -a, value2 = 0;
    } else if (Keyword(word, QStringLiteral("ВПРАВО"))) {
        if (!args(1)) return;
        kind = WallCommandOffset, value1 = a, value2 = 0;
    } else if (Keyword(word, QStringLiteral("ДЛИНАУГОЛ"))) {
        if (!args(2)) return;
        kind = WallCommandLengthAngle, value1 = a, value2 = b;
    } else {
        if (!ReadNumber(word, a) || a <= 0.001f) return;
        kind = WallCommandNumber;
        value1 = a;
    }
}
