#pragma once
// The statistics window's times: elapsed, the estimated total and what remains, from the
// seconds since the start and the share of the work done.
#include <QString>
#include <cstdint>

// Hours (at least two digits), minutes and seconds: 00:03:05, 123:03:05.
QString ClockText(int64_t seconds);

struct TProgressTexts {
    QString Elapsed, Total, Remaining;
    int Percent = 0;
};
// done and total above 0; the total is total x elapsed / done, integer division.
TProgressTexts ProgressTexts(int64_t elapsedSeconds, int64_t total, int64_t done);
