#pragma once
// The price dialog's tab "Состав" (`DetailTab`): the filter "Весь проект" or one object, and the
// materials, the panels of the clicked material, the fittings and the accompanying items. The
// whole project shows the merged lists read-only. The dialog does not offer the tab in this
// configuration.
#include "pricing/Composition.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class TFloatEdit;
class QPushButton;
class QTableView;

namespace Pricing {

// One list of the composition as a grid's model. The object's lists (materials, panels,
// fittings) show the rows their filter lets through while they are filtered; the whole
// project's merged lists are read-only.
class TCompositionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // ProjectFurnData: the whole project's fittings as "Проект" lists them (read-only).
    enum TList { MaterialData, MaterialAllDb, PanelData, AllPanelData, FurnitureData, AllFurnData, ComplexFurnData, AllAttsData,
                 ProjectFurnData };
    TCompositionModel(TComposition &composition, TList list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void Reload();
    int ColumnWidth(int column) const;
    // Indexes of the shown rows in the list.
    const std::vector<std::size_t> &Rows() const { return FRows; }

    // The filter is on (the object's lists while one object is chosen).
    bool Filtered = false;
    // The material whose panels the panel list shows; none: the first shown.
    int CurrentMaterial = -1;
    std::function<void()> Changed;

private:
    std::size_t ListSize() const;
    bool FilterRecord(std::size_t row) const;
    std::vector<std::size_t> FRows;
    TComposition &FComposition;
    TList FList;
    const TMaterialLine *Material() const;
};

class TDataSource;
class TPriceTableModel;

class TCompositionTab : public QWidget {
    Q_OBJECT
public:
    // `attsData` is the dialog's list of accompanying items and `attsSource` the source that
    // feeds its grids: the whole project points it at the merged list.
    TCompositionTab(TComposition &composition, TPriceTableModel *attsData, TDataSource *attsSource, QWidget *parent = nullptr);
    // Switches between the whole project and one object; `RecalcTotal` follows.
    void FilterBoxSelect(int entry);
    void MaterialsDBGridCellClick(int row);
    void DelFurnitureBtnClick();
    // "Пересчитать" (hidden): the total again.
    void RecalcBtnClick();
    // "В раскрой", and the materials grid's column and edit events: nothing.
    void ExportToCutterBtnClick() {}
    void MaterialsDBGridColEnter() {}
    void MaterialsDBGridColumnMoved() {}
    void MaterialsDBGridEditChange() {}
    void MaterialsDBGridEditButtonClick() {}
    // The lists changed as a whole.
    void Reload();
    void ShowSummary(double total);
    // The scene keys of the panels the panel list shows, in its order.
    std::vector<int32_t> ShownPanelKeys() const;

    QComboBox *FilterBox;
    QTableView *MaterialsDBGrid, *PanelsDBGrid, *FurnitureDBGrid, *AttsDBGrid;
    QLabel *Summary;
    TFloatEdit *feSummary;  // disabled, never written
    QPushButton *AddFurnBtn, *DelFurnitureBtn, *RecalcBtn, *ExportSkladBtn, *ExportToCutterBtn, *ExportTo4PU;
    QPushButton *AddAttsBtn, *DelAttsBtn, *AddSumButton;
    // The composition's lists and the sources that feed the grids.
    TCompositionModel *MaterialData, *MaterialAllDb, *PanelData, *AllPanelData, *FurnitureData, *AllFurnData, *ComplexFurnData,
        *AllAttsData;
    TDataSource *MaterialsDBSource, *PanelsDBSource, *FurnitureDBSource;
    std::function<void()> RecalcTotal;
    // The filter switched between the whole project and one object.
    std::function<void(bool wholeProject)> FilterChanged;

private:
    TComposition &FComposition;
    TPriceTableModel *FAttsData;
    TDataSource *FAttsSource;
};

}
