#pragma once
// Numbers as the property pages show them: whole millimetres and tenths, halves to the even
// neighbour, the decimal comma; names sorted as the user's locale sorts them, letter case aside.
#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace NodeFrames {
// Rounded to a whole number, a half going to the even neighbour (0.5 → 0, 1.5 → 2).
double RoundHalfEven(double value);
// Metres as whole millimetres ("16").
QString WholeMillimetres(double metres);
// Metres as millimetres to one decimal with the decimal comma ("0,4", "22").
QString TenthMillimetres(double metres);
// The positions of the names in sorted order (locale-aware, case-insensitive; equal names keep
// their order).
std::vector<int> SortedOrder(const QStringList &names);
// Whether two names are the same letter case aside.
bool SameName(const QString &a, const QString &b);

// Distinct names, letter case aside, in the order first met (spelled as first met).
class TNameGroups {
public:
    // The group of the name, made when new.
    int Add(const QString &name);
    QStringList Names;

private:
    std::unordered_map<QString, int> FIndex;
};
}
