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
    // One sort key per name: comparing keys is cheaper than collating the texts at every step.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(std::size_t(names.size()));
    // Keys of the lower-cased names: not every collation backend lets a key ignore letter case.
    for (const QString &name : names) keys.push_back(collator.sortKey(name.toLower()));
    std::vector<int> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0;
    });
    return order;
}

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

int TNameGroups::Add(const QString &name)
{
    const auto [it, fresh] = FIndex.try_emplace(name.toCaseFolded(), int(Names.size()));
    if (fresh) Names << name;
    return it->second;
}

}
