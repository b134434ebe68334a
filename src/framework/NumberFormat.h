#pragma once
// Numbers as users see and type them: ',' is the decimal separator. The C locale is left
// alone, so file parsing elsewhere stays unaffected.
#include <QString>

namespace NumberFormat {
QChar DecimalSeparator();                    // ','
// Shortest text that reads back to the same double ("2,5", "-0,001", "3").
QString FloatToStr(double value);
// Format "0.###…" with up to `decimals` digits after the separator, trailing zeros dropped
// ("0.#####" → FormatFloat(v, 5): 2.123456 gives "2,12346").
QString FormatFloat(double value, int decimals);
// Parses a whole text: optional sign, digits, ',' or '.' as separator, optional exponent.
// Leading and trailing blanks are allowed; anything else makes it fail.
bool TryParseFloat(const QString &text, double &value);
// The number at the start of a text, as the C library's strtod takes it, with ',' or '.' as the
// separator: leading blanks skipped, the rest ignored ("15%" gives 15, "2,5" 2.5); a text
// without a leading number, or one out of range, gives 0.
double LeadingNumber(const QString &text);
}
