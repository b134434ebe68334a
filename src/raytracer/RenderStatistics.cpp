/*
 * Formats seconds as clock text and estimates a render's total time from the share done.
 */
#include "RenderStatistics.h"

QString ClockText(int64_t seconds)
{
    // The sign is set apart first, so -65 gives -00:01:05.
    const bool negative = seconds < 0;
    if (negative)
        seconds = -seconds;
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

TProgressTexts ProgressTexts(int64_t elapsedSeconds, int64_t total, int64_t done)
{
    TProgressTexts t;
    if (done <= 0 || total <= 0)
        return t;
    // 30 s for 25 of 100 gives 120 in total and 90 remaining.
    const int64_t estimate = total * elapsedSeconds / done;
    t.Elapsed = ClockText(elapsedSeconds);
    t.Total = ClockText(estimate);
    t.Remaining = ClockText(estimate - elapsedSeconds);
    t.Percent = int(done * 100 / total);
    return t;
}
