#include "TrigTables.h"

#include <cmath>

void TTrigTables::BuildTrigTables()
{
    Sine.clear();
    Cosine.clear();
    Tangent.clear();
    if (!(AngleStep > 0) || !std::isfinite(AngleStep))
        return;
    const double count = std::trunc(2 * 3.14159265358979323846 / AngleStep + 1);
    // A step so small that the tables would not fit in memory gives none.
    if (!(count < 1e8))
        return;
    const size_t n = size_t(count);
    Sine.reserve(n);
    Cosine.reserve(n);
    Tangent.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double a = double(i) * AngleStep;
        Sine.push_back(float(std::sin(a)));
        Cosine.push_back(float(std::cos(a)));
        Tangent.push_back(float(std::tan(a)));
    }
}
