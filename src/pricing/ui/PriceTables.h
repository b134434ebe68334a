#pragma once
// The three lists of the price dialog as table models: catalogue objects, long items and
// accompanying items. Every cell can be edited; a count or price is read as typed ("2,5" or
// "2.5"), the line's sum follows at once and `Changed` tells the dialog to total again.
#include "pricing/PriceLists.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace Pricing {

class TPriceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TList { Objects, LongItems, Atts };
    TPriceTableModel(TPriceLists &lists, TList list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The lists changed as a whole (collected, items chosen, a row deleted); the filter is
    // applied again.
    void Reload();
    // Column widths of the dialog's grids, in pixels.
    int ColumnWidth(int column) const;
    TPriceLists &Lists() const { return FLists; }
    // The place in the list of a shown row; the list's size for none.
    std::size_t ListRow(int shown) const;

    // The post rule of an edited row (empty: TPriceLists::Post), and what follows every post.
    std::function<void(TObjectLine &)> ObjectBeforePost;
    std::function<void(TLongLine &)> LongBeforePost;
    std::function<void()> Changed;
    // Which accompanying items show (empty: every one).
    std::function<bool(const TAttLine &)> FilterRecord;

private:
    QString Text(std::size_t row, int column) const;
    std::size_t ListSize() const;
    // The shown accompanying items, as places in the list.
    std::vector<std::size_t> FRows;
    TPriceLists &FLists;
    TList FList;
};

}
