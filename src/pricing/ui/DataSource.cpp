/*
 * Remembers the grids fed with a model and moves them together when the source is pointed at
 * another one. A grid has to pass through Feed once to follow later switches; grids are held by
 * weak pointers, so a destroyed one is skipped.
 */
#include "pricing/ui/DataSource.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace Pricing {

TDataSource::TDataSource(QAbstractItemModel *dataSet, QObject *parent) : QObject(parent), FDataSet(dataSet) {}

void TDataSource::Feed(QTableView *grid)
{
    FGrids.emplace_back(grid);
    grid->setModel(FDataSet);
}

void TDataSource::SetDataSet(QAbstractItemModel *dataSet)
{
    if (FDataSet == dataSet) return;
    FDataSet = dataSet;
    for (const QPointer<QTableView> &grid : FGrids) {
        if (!grid) continue;
        // A new model starts the header over: the widths and resize modes the grid was given stay.
        QHeaderView *header = grid->horizontalHeader();
        // Read before setModel, while the header still has the old sections. The copy goes by
        // position: columns beyond the shorter of the two models get nothing.
        std::vector<std::pair<int, QHeaderView::ResizeMode>> columns;
        for (int c = 0; c < header->count(); ++c) columns.emplace_back(header->sectionSize(c), header->sectionResizeMode(c));
        grid->setModel(dataSet);
        for (int c = 0; c < header->count() && c < static_cast<int>(columns.size()); ++c) {
            header->setSectionResizeMode(c, columns[static_cast<std::size_t>(c)].second);
            // A stretched section takes its width from the free space, so none is set for it.
            if (columns[static_cast<std::size_t>(c)].second != QHeaderView::Stretch) grid->setColumnWidth(c, columns[static_cast<std::size_t>(c)].first);
        }
    }
    emit DataSetChanged();
}

}
