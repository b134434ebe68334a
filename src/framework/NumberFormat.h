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
}
