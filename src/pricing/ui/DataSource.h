#pragma once
// A grid's data source (`TDataSource`): the list model its grids show. Pointing it at another
// list repoints every grid it feeds, keeping their column widths; pointed at none, the grids
// show nothing until it is pointed back (a table is rebuilt so meanwhile).
#include <QObject>
#include <QPointer>
#include <vector>

class QAbstractItemModel;
class QTableView;

namespace Pricing {

class TDataSource : public QObject {
    Q_OBJECT
public:
    TDataSource(QAbstractItemModel *dataSet, QObject *parent);
    QAbstractItemModel *DataSet() const { return FDataSet; }
    void SetDataSet(QAbstractItemModel *dataSet);
    // From now on the grid shows this source's list.
    void Feed(QTableView *grid);

signals:
    // The grids show another list (their selection models are new).
    void DataSetChanged();

private:
    QPointer<QAbstractItemModel> FDataSet;
    std::vector<QPointer<QTableView>> FGrids;
};

}
