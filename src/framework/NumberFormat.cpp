/*
 * Converts doubles to text and back without depending on the system locale. Output is produced
 * with '.' and has the separator swapped in last; input is turned to '.' before the C locale
 * parses it. TryParseFloat judges the whole text and reports failure, while LeadingNumber takes
 * what it can from the front and falls back to 0.
 */
#include "framework/NumberFormat.h"

#include <QLocale>
#include <cmath>

namespace NumberFormat {

QChar DecimalSeparator() { return QLatin1Char(','); }

QString FloatToStr(double value)
{
    // Large or tiny values switch to exponent form, such as "1e+20", which TryParseFloat accepts.
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1Char('.'), DecimalSeparator());
    return s;
}

QString FormatFloat(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    // Without this test, 100 with no decimals would lose its own zeros. With three decimals 2.5
    // goes from "2.500" to "2.5", and 3 from "3.000" to "3." and then "3".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // Must follow the trimming: -0.001 with two decimals is "-0.00" first and becomes "-0" only
    // then.
    if (s == QStringLiteral("-0")) s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), DecimalSeparator());
    return s;
}

bool TryParseFloat(const QString &text, double &value)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Only digits, one separator, sign and exponent: QString::toDouble alone accepts more (inf, nan).
    for (QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // The filter above checks characters, not their order, so "1-2" is refused only here. On
    // failure value stays untouched.
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}

double LeadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    QString t;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) t += text[i++];
    bool digits = false, separator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            t += c;
            digits = true;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !separator) {
            t += QLatin1Char('.');
            separator = true;
        } else break;
    }
    if (!digits) return 0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QString e = QStringLiteral("e");
        if (j < text.size() && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))) e += text[j++];
        // Marks where exponent digits would begin, after any sign; if none follow, as in "5e+",
        // the collected exponent is dropped and the result is 5.
        const qsizetype start = j;
        while (j < text.size() && text[j] >= QLatin1Char('0') && text[j] <= QLatin1Char('9')) e += text[j++];
        if (j > start) t += e;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0;
}

}
