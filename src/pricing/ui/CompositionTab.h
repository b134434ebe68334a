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

class TCompositionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TList { Materials, Panels, Furniture, Atts };
    TCompositionModel(TComposition &composition, std::vector<TAttLine> &atts, TList list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void Reload();
    int ColumnWidth(int column) const;
    // Indexes of the shown rows in the list the filter takes.
    const std::vector<std::size_t> &Rows() const { return FRows; }

    // The material whose panels the panel list shows; none: the first shown.
    int CurrentMaterial = -1;
    std::function<void()> Changed;

private:
    // Indexes of the shown rows in the list the filter takes.
    std::vector<std::size_t> FRows;
    TComposition &FComposition;
    std::vector<TAttLine> &FAtts;
    TList FList;
    const TMaterialLine *Material() const;
};

class TCompositionTab : public QWidget {
    Q_OBJECT
public:
    TCompositionTab(TComposition &composition, std::vector<TAttLine> &atts, QWidget *parent = nullptr);
    // Switches between the whole project and one object; `RecalcTotal` follows.
    void FilterBoxSelect(int entry);
    void MaterialsDBGridCellClick(int row);
    void DelFurnitureBtnClick();
    // The lists changed as a whole.
    void Reload();
    void ShowSummary(double total);
    // The accompanying items as the filter shows them: the merged list for the whole project.
    QAbstractItemModel *AttsSource() const;
    // The scene keys of the panels the panel list shows, in its order.
    std::vector<int32_t> ShownPanelKeys() const;

    QComboBox *FilterBox;
    QTableView *MaterialsDBGrid, *PanelsDBGrid, *FurnitureDBGrid, *AttsDBGrid;
    QLabel *Summary;
    TFloatEdit *feSummary;  // disabled, never written
    QPushButton *AddFurnBtn, *DelFurnitureBtn, *RecalcBtn, *ExportSkladBtn, *ExportToCutterBtn, *ExportTo4PU;
    QPushButton *AddAttsBtn, *DelAttsBtn, *AddSumButton;
    std::function<void()> RecalcTotal;
    // The filter switched between the whole project and one object.
    std::function<void(bool wholeProject)> FilterChanged;

private:
    TComposition &FComposition;
    std::vector<TAttLine> &FAtts;
    TCompositionModel *FMaterials, *FPanels, *FFurniture, *FAttsModel;
};

}
