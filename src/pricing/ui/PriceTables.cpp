/*
 * Shows one of three price lists as an editable table, reading and writing the caller's lists
 * directly without a copy. Objects and long items show row for row, while accompanying items go
 * through a filtered index that Reload builds. Reads and edits alike turn the shown row into a
 * place in the list through ListRow before touching a line. After the lists change from outside,
 * Reload has to be called so that views and index match them again.
 */
#include "pricing/ui/PriceTables.h"

#include "framework/Translate.h"
#include "pricing/Specification.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace Pricing {

namespace {

// The order of these entries is the column numbering that Text, data and setData count on; a moved
// column must be moved there too.
struct TColumn {
    const char *Title;
    int Width;
};
// Objects: article, name, colour, count, price, sum. Long items: article, name, size, price,
// sum (the colour is a hidden column). Accompanying items: article, name, count, unit, price.
const TColumn ObjectColumns[] = {{"Артикул", 115}, {"Наименование", 244}, {"Цвет", 115},
                                 {"Кол-во", 47},   {"Цена", 62},          {"Сумма", 89}};
const TColumn LongColumns[] = {{"Артикул", 115}, {"Наименование", 275}, {"Размер", 60}, {"Цена", 68}, {"Сумма", 80}};
const TColumn AttColumns[] = {{"Артикул", 71}, {"Наименование", 229}, {"Количество", 80}, {"Ед. изм.", 80}, {"Цена", 93}};

std::span<const TColumn> Columns(TPriceTableModel::TList list)
{
    switch (list) {
    case TPriceTableModel::Objects: return ObjectColumns;
    case TPriceTableModel::LongItems: return LongColumns;
    default: return AttColumns;
    }
}

}

TPriceTableModel::TPriceTableModel(TPriceLists &lists, TList list, QObject *parent)
    : QAbstractTableModel(parent), FLists(lists), FList(list)
{
    // No filter can be set yet at this point, so accompanying items start out all shown; a filter
    // set later takes effect at the next Reload.
    Reload();
}

std::size_t TPriceTableModel::ListSize() const
{
    switch (FList) {
    case Objects: return FLists.Objects.size();
    case LongItems: return FLists.LongItems.size();
    default: return FLists.Atts.size();
    }
}

int TPriceTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) return 0;
    // The accompanying items are counted as of the last Reload, the other two lists as they stand
    // now.
    return static_cast<int>(FList == Atts ? FRows.size() : ListSize());
}

// With four accompanying items of which places 1 and 3 pass the filter, FRows is {1, 3}: shown row
// 1 gives 3, and shown row 2 gives 4, the list's size, meaning none.
std::size_t TPriceTableModel::ListRow(int shown) const
{
    const std::size_t size = ListSize();
    if (shown < 0 || shown >= rowCount()) return size;
    const std::size_t r = FList == Atts ? FRows[static_cast<std::size_t>(shown)] : static_cast<std::size_t>(shown);
    // FRows can be older than the list; a place past the end of a shortened list counts as none.
    return r < size ? r : size;
}

int TPriceTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Columns(FList).size());
}

int TPriceTableModel::ColumnWidth(int column) const { return Columns(FList)[static_cast<std::size_t>(column)].Width; }

QVariant TPriceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return TranslateText(QString::fromUtf8(Columns(FList)[static_cast<std::size_t>(section)].Title));
}

Qt::ItemFlags TPriceTableModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Takes a place in the list, not a shown row: the filter has already been undone by ListRow.
QString TPriceTableModel::Text(std::size_t r, int column) const
{
    switch (FList) {
    case Objects: {
        const TObjectLine &l = FLists.Objects[r];
        const QString cells[] = {l.Article, l.Name, l.Color, QString::number(l.Count), CellText(l.Cost), CellText(l.Summa)};
        return cells[column];
    }
    case LongItems: {
        const TLongLine &l = FLists.LongItems[r];
        const QString cells[] = {l.Article, l.Name, CellText(l.Count), CellText(l.Cost), CellText(l.Summa)};
        return cells[column];
    }
    default: {
        const TAttLine &l = FLists.Atts[r];
        // An item without a count shows a blank cell, which differs from a count of 0.
        const QString cells[] = {l.Article, l.Name, l.Count ? CellText(*l.Count) : QString(), l.Unit, CellText(l.Cost)};
        return cells[column];
    }
    }
}

QVariant TPriceTableModel::data(const QModelIndex &index, int role) const
{
    const std::size_t r = ListRow(index.row());
    if (!index.isValid() || r >= ListSize()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return Text(r, index.column());
    if (role == Qt::TextAlignmentRole) {
        // Counts, prices and sums go to the right. In the accompanying items the unit, column 3,
        // stands between two number columns and stays left.
        const bool number = (FList == Objects && index.column() >= 3) || (FList == LongItems && index.column() >= 2) ||
                            (FList == Atts && (index.column() == 2 || index.column() == 4));
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

bool TPriceTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const std::size_t r = ListRow(index.row());
    if (role != Qt::EditRole || !index.isValid() || r >= ListSize()) return false;
    const QString text = value.toString();
    const double number = CellNumber(text);
    const int c = index.column();
    switch (FList) {
    case Objects: {
        TObjectLine &l = FLists.Objects[r];
        // The three text columns are picked by index. A count is rounded to a whole number and
        // held within ±2e9, because converting a double beyond the int32_t range is undefined.
        // Text typed into the sum, column 5, is not stored.
        QString *texts[] = {&l.Article, &l.Name, &l.Color};
        if (c < 3) *texts[c] = text;
        else if (c == 3) l.Count = static_cast<int32_t>(std::clamp(std::nearbyint(number), -2e9, 2e9));
        else if (c == 4) l.Cost = number;
        // The hook replaces the default post rule rather than adding to it.
        if (ObjectBeforePost) ObjectBeforePost(l);
        else TPriceLists::Post(l);
        break;
    }
    case LongItems: {
        TLongLine &l = FLists.LongItems[r];
        if (c == 0) l.Article = text;
        else if (c == 1) l.Name = text;
        else if (c == 2) l.Count = number;
        else if (c == 3) l.Cost = number;
        if (LongBeforePost) LongBeforePost(l);
        else TPriceLists::Post(l);
        break;
    }
    default: {
        TAttLine &l = FLists.Atts[r];
        // A blank count is stored as no count at all, not as 0, and Text shows it blank again.
        if (c == 0) l.Article = text;
        else if (c == 1) l.Name = text;
        else if (c == 2) l.Count = text.trimmed().isEmpty() ? std::nullopt : std::optional<double>(number);
        else if (c == 3) l.Unit = text;
        else if (c == 4) l.Cost = number;
        // The filter is not run again here, so an edited item stays in view until the next Reload,
        // even if it no longer passes.
        break;
    }
    }
    // The whole row is announced, since the post rule may alter cells other than the edited one.
    // Changed runs last, when the line is already complete.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    if (Changed) Changed();
    return true;
}

void TPriceTableModel::Reload()
{
    // FRows is rebuilt between the two reset calls, so that views drop their old indexes and don't
    // ask for rows while the mapping is half built.
    beginResetModel();
    FRows.clear();
    if (FList == Atts)
        for (std::size_t i = 0; i < FLists.Atts.size(); ++i)
            if (!FilterRecord || FilterRecord(FLists.Atts[i])) FRows.push_back(i);
    endResetModel();
}

}
