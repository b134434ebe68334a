#include "nodeframes/NodeNumbers.h"

#include "framework/NumberFormat.h"

#include <QCollator>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace NodeFrames {

double RoundHalfEven(double value)
{
    // rint follows the current rounding mode, which the program never changes from "nearest,
    // ties to even".
    const double r = std::rint(value);
    return r == 0 ? 0.0 : r;  // no "-0"
}

QString WholeMillimetres(double metres)
{
    return NumberFormat::FloatToStr(RoundHalfEven(metres / 0.001));
}

QString TenthMillimetres(double metres)
{
    const double tenths = RoundHalfEven(metres * 10000.0);
    return NumberFormat::FormatFloat(tenths / 10.0, 1);
}

std::vector<int> SortedOrder(const QStringList &names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(names[a], names[b]) < 0; });
    return order;
}

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}
