/*
 * Shows the lists of a composition in grids and takes edits back into them. Each TCompositionModel
 * keeps the indexes of the records its filter lets through, and reading, editing and deleting go
 * through these indexes to the composition itself. The tab switches the grids between the lists of
 * one object and the merged lists by giving the data sources other models. After a change to the
 * lists Reload must run, since the indexes are not updated by themselves; edits and filter changes
 * end in RecalcTotal.
 */
#include "pricing/ui/CompositionTab.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"
#include "pricing/Specification.h"
#include "pricing/ui/DataSource.h"
#include "pricing/ui/PriceTables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <span>

namespace Pricing {

namespace {

// The title is kept untranslated in UTF-8 and translated when the header asks for it.
struct TCompositionColumn {
    const char *Title;
    int Width;
};
// The column order is relied on elsewhere: data() builds its cells in the same order, and flags()
// and setData() use the numbers 2 and 4 for the count and the price. A column inserted here must
// be carried through all of them.
const TCompositionColumn MaterialColumns[] = {{"Артикул", 68}, {"Наименование", 212}, {"Расход", 96}, {"Ед. изм.", 81}, {"Цена", 91}};
const TCompositionColumn PanelColumns[] = {{"Наименование", 147}, {"Длина", 80}, {"Ширина", 80},
                                           {"Количество", 80},    {"Расход", 80}, {"Ед. изм.", 80}};
const TCompositionColumn FittingColumns[] = {{"Артикул", 71}, {"Наименование", 229}, {"Количество", 80}, {"Ед. изм.", 80}, {"Цена", 80}};
const TCompositionColumn AttColumns[] = {{"Артикул", 71}, {"Наименование", 232}, {"Количество", 80}, {"Ед. изм.", 80}, {"Цена", 80}};

// The four fittings lists share the default. The span views a static array, so it stays valid
// after the return.
std::span<const TCompositionColumn> CompositionColumns(TCompositionModel::TList list)
{
    switch (list) {
    case TCompositionModel::MaterialData:
    case TCompositionModel::MaterialAllDb: return MaterialColumns;
    case TCompositionModel::PanelData:
    case TCompositionModel::AllPanelData: return PanelColumns;
    case TCompositionModel::AllAttsData: return AttColumns;
    default: return FittingColumns;
    }
}

}

TCompositionModel::TCompositionModel(TComposition &composition, TList list, QObject *parent)
    : QAbstractTableModel(parent), FComposition(composition), FList(list)
{
    // Filtered is still false here, so a new model starts with every record of its list.
    Reload();
}

// CurrentMaterial is an index into Materials, not a grid row. The result points into that vector
// and is meant for immediate use; it is null when nothing is chosen and no material passes the
// filter.
const TMaterialLine *TCompositionModel::Material() const
{
    const auto &materials = FComposition.Materials;
    if (CurrentMaterial >= 0 && CurrentMaterial < static_cast<int>(materials.size()))
        return &materials[static_cast<std::size_t>(CurrentMaterial)];
    for (const TMaterialLine &m : materials)
        if (FComposition.MaterialDataFilterRecord(m)) return &m;
    return nullptr;
}

// Has to name the same list for each kind as data() does, because data() uses this size as its
// bound.
std::size_t TCompositionModel::ListSize() const
{
    const TComposition &c = FComposition;
    switch (FList) {
    case MaterialData: return c.Materials.size();
    case MaterialAllDb: return c.MaterialAll.size();
    case PanelData: return c.Panels.size();
    case AllPanelData: return c.AllPanels.size();
    case FurnitureData: return c.Furniture.size();
    case AllFurnData: return c.AllFurn.size();
    case ComplexFurnData: return c.ComplexFurn.size();
    case ProjectFurnData: return c.ProjectFurn.size();
    default: return c.AllAtts.size();
    }
}

// Only the lists of one object have a filter; the other kinds let every record through even while
// Filtered is set.
bool TCompositionModel::FilterRecord(std::size_t r) const
{
    if (!Filtered) return true;
    switch (FList) {
    case MaterialData: return FComposition.MaterialDataFilterRecord(FComposition.Materials[r]);
    // The panels depend on the current material, so PanelData needs a Reload whenever
    // CurrentMaterial changes.
    case PanelData: return FComposition.PanelDataFilterRecord(FComposition.Panels[r], Material());
    case FurnitureData: return FComposition.FurnitureDataFilterRecord(FComposition.Furniture[r]);
    default: return true;
    }
}

// Builds the map from grid rows to records: if records 1 and 3 of four pass, FRows is {1, 3} and
// grid row 1 stands for record 3. The reset tells the views to drop their old indexes.
void TCompositionModel::Reload()
{
    beginResetModel();
    FRows.clear();
    for (std::size_t i = 0, n = ListSize(); i < n; ++i)
        if (FilterRecord(i)) FRows.push_back(i);
    endResetModel();
}

// A cell has no children: the list is flat, so a valid parent gives 0 rows.
int TCompositionModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : static_cast<int>(FRows.size()); }

int TCompositionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(CompositionColumns(FList).size());
}

// The column is not checked here and must lie within columnCount().
int TCompositionModel::ColumnWidth(int column) const { return CompositionColumns(FList)[static_cast<std::size_t>(column)].Width; }

QVariant TCompositionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return TranslateText(QString::fromUtf8(CompositionColumns(FList)[static_cast<std::size_t>(section)].Title));
}

Qt::ItemFlags TCompositionModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The merged lists are read-only; of the materials only the price is typed in.
    if (FList == FurnitureData || (FList == MaterialData && index.column() == 4)) return f | Qt::ItemIsEditable;
    return f;
}

QVariant TCompositionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const std::size_t r = FRows[static_cast<std::size_t>(index.row())];
    // The list may have become shorter since the last Reload; a row left over from before then
    // shows an empty cell.
    if (r >= ListSize()) return {};
    const int c = index.column();
    const TComposition &comp = FComposition;
    switch (FList) {
    case MaterialData:
    case MaterialAllDb: {
        const TMaterialLine &l = FList == MaterialData ? comp.Materials[r] : comp.MaterialAll[r];
        // One entry per column, so the column number picks the cell directly. The numbers are
        // given as text for editing too, which is why setData() parses text.
        const QString cells[] = {l.Article, l.Name, CellText(l.Area), l.Unit, CellText(l.Cost)};
        return cells[c];
    }
    case PanelData:
    case AllPanelData: {
        const TPanelLine &l = FList == PanelData ? comp.Panels[r] : comp.AllPanels[r];
        const QString cells[] = {l.Name, CellText(l.Length), CellText(l.Width), QString::number(l.Count), CellText(l.Area), l.Unit};
        return cells[c];
    }
    case AllAttsData: {
        const TProjectAttLine &l = comp.AllAtts[r];
        const QString cells[] = {l.Article, l.Name, QString::number(l.Count), l.Unit, CellText(l.Cost)};
        return cells[c];
    }
    // The remaining kinds all hold fittings and differ only in the vector they read.
    default: {
        const std::vector<TFittingLine> &list = FList == FurnitureData ? comp.Furniture
                                                : FList == AllFurnData   ? comp.AllFurn
                                                : FList == ProjectFurnData ? comp.ProjectFurn
                                                                           : comp.ComplexFurn;
        const TFittingLine &l = list[r];
        const QString cells[] = {l.Article, l.Name, CellText(l.Count), l.Unit, CellText(l.Cost)};
        return cells[c];
    }
    }
}

// Writes straight into the composition. The flags are asked again, so a call from code cannot
// change a read-only cell either.
bool TCompositionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() || !(flags(index) & Qt::ItemIsEditable)) return false;
    const std::size_t r = FRows[static_cast<std::size_t>(index.row())];
    if (r >= ListSize()) return false;
    const QString text = value.toString();
    const double number = CellNumber(text);
    const int c = index.column();
    if (FList == MaterialData) {
        // Only the price column of the materials passes the flags check, so the column needs no
        // test here.
        FComposition.Materials[r].Cost = number;
    } else {
        TFittingLine &l = FComposition.Furniture[r];
        // The gap at 2 is the count. Columns 2 and 4 are taken by the tests below, so only 0, 1
        // and 3 reach this array.
        QString *texts[] = {&l.Article, &l.Name, nullptr, &l.Unit};
        if (c == 2) l.Count = number;
        else if (c == 4) l.Cost = number;
        else *texts[c] = text;
    }
    // The whole row is announced, not just the edited cell. The rows are not filtered again after
    // an edit.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    if (Changed) Changed();
    return true;
}

// Builds in dependent order: the models, the sources over them, the grids fed by the sources, and
// last the connections and filters. The composition, `attsData` and `attsSource` belong to the
// caller and must outlive the tab's use of them.
TCompositionTab::TCompositionTab(TComposition &composition, TPriceTableModel *attsData, TDataSource *attsSource, QWidget *parent)
    : QWidget(parent), FComposition(composition), FAttsData(attsData), FAttsSource(attsSource)
{
    setObjectName(QStringLiteral("DetailTab"));
    const auto list = [&](TCompositionModel::TList kind) { return new TCompositionModel(composition, kind, this); };
    MaterialData = list(TCompositionModel::MaterialData);
    MaterialAllDb = list(TCompositionModel::MaterialAllDb);
    PanelData = list(TCompositionModel::PanelData);
    AllPanelData = list(TCompositionModel::AllPanelData);
    FurnitureData = list(TCompositionModel::FurnitureData);
    AllFurnData = list(TCompositionModel::AllFurnData);
    ComplexFurnData = list(TCompositionModel::ComplexFurnData);
    AllAttsData = list(TCompositionModel::AllAttsData);
    MaterialsDBSource = new TDataSource(MaterialData, this);
    PanelsDBSource = new TDataSource(PanelData, this);
    FurnitureDBSource = new TDataSource(FurnitureData, this);
    auto *layout = new QVBoxLayout(this);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Фильтр"), this));
    FilterBox = new QComboBox(this);
    FilterBox->setObjectName(QStringLiteral("FilterBox"));
    for (const TFilterEntry &e : composition.Filters) FilterBox->addItem(TranslateText(e.Text));
    filter->addWidget(FilterBox, 1);
    layout->addLayout(filter);
    const auto grid = [&](const char *name, const char *label, TDataSource *source, std::span<const TCompositionColumn> columns) {
        layout->addWidget(new QLabel(QString::fromUtf8(label), this));
        auto *view = new QTableView(this);
        view->setObjectName(QString::fromLatin1(name));
        // Feeding comes before the widths, since a header has no sections to size until its view
        // has a model.
        source->Feed(view);
        view->verticalHeader()->hide();
        for (std::size_t c = 0; c < columns.size(); ++c) view->setColumnWidth(static_cast<int>(c), columns[c].Width);
        layout->addWidget(view, 1);
        return view;
    };
    MaterialsDBGrid = grid("MaterialsDBGrid", "Материалы", MaterialsDBSource, MaterialColumns);
    PanelsDBGrid = grid("PanelsDBGrid", "Панели", PanelsDBSource, PanelColumns);
    FurnitureDBGrid = grid("FurnitureDBGrid", "Фурнитура", FurnitureDBSource, FittingColumns);
    AttsDBGrid = grid("AttsDBGrid", "Сопутствующие материалы", attsSource, AttColumns);
    auto *foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("Итого:"), this));
    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    foot->addWidget(Summary);
    feSummary = new TFloatEdit(this);
    feSummary->setObjectName(QStringLiteral("feSummary"));
    feSummary->SetSpinWidth(0);
    feSummary->setEnabled(false);
    foot->addWidget(feSummary);
    foot->addStretch();
    AddFurnBtn = new QPushButton(QStringLiteral("Добавить"), this);
    DelFurnitureBtn = new QPushButton(QStringLiteral("Удалить"), this);
    RecalcBtn = new QPushButton(QStringLiteral("Пересчитать"), this);
    ExportSkladBtn = new QPushButton(QStringLiteral("На склад"), this);
    ExportToCutterBtn = new QPushButton(QStringLiteral("В раскрой"), this);
    ExportTo4PU = new QPushButton(QStringLiteral("В ЧПУ"), this);
    AddAttsBtn = new QPushButton(QStringLiteral("Добавить"), this);
    DelAttsBtn = new QPushButton(QStringLiteral("Удалить"), this);
    AddSumButton = new QPushButton(QStringLiteral("Надбавки"), this);
    ExportSkladBtn->setObjectName(QStringLiteral("ExportSkladBtn"));
    for (QPushButton *b : {AddFurnBtn, DelFurnitureBtn, RecalcBtn, ExportSkladBtn, ExportToCutterBtn, ExportTo4PU, AddAttsBtn,
                           DelAttsBtn, AddSumButton}) {
        // In a dialog Qt makes push buttons auto-default, and Enter in a field could then press
        // one of them.
        b->setAutoDefault(false);
        foot->addWidget(b);
    }
    AddFurnBtn->hide();
    RecalcBtn->hide();
    layout->addLayout(foot);
    // `activated` is sent for a choice by the user only; code that changes the box itself has to
    // call FilterBoxSelect.
    connect(FilterBox, &QComboBox::activated, this, &TCompositionTab::FilterBoxSelect);
    connect(MaterialsDBGrid, &QTableView::clicked, this, [this](const QModelIndex &i) { MaterialsDBGridCellClick(i.row()); });
    connect(DelFurnitureBtn, &QPushButton::clicked, this, &TCompositionTab::DelFurnitureBtnClick);
    connect(RecalcBtn, &QPushButton::clicked, this, &TCompositionTab::RecalcBtnClick);
    connect(ExportToCutterBtn, &QPushButton::clicked, this, &TCompositionTab::ExportToCutterBtnClick);
    // These are the two kinds whose flags allow editing. RecalcTotal is looked up at each call, so
    // it can be set after the tab is built.
    for (TCompositionModel *m : {MaterialData, FurnitureData}) m->Changed = [this] { RecalcBtnClick(); };
    // The materials and panels open filtered: the panels list those of the current material.
    MaterialData->Filtered = PanelData->Filtered = true;
    // The models filled themselves unfiltered when they were made; this applies the filters just
    // set.
    Reload();
}

void TCompositionTab::RecalcBtnClick()
{
    // Without a handler the request is dropped.
    if (RecalcTotal) RecalcTotal();
}

// The composition selects first, because WholeProject() and the filters are asked about the new
// choice. The panels grid has no list to switch to: it stays on PanelData, which shows all its
// records while unfiltered.
void TCompositionTab::FilterBoxSelect(int entry)
{
    FComposition.Select(entry, FAttsData->Lists().Atts);
    const bool whole = FComposition.WholeProject();
    // The whole project: the merged lists, read-only; one object: its own lists filtered.
    for (TCompositionModel *m : {MaterialData, PanelData, FurnitureData}) m->Filtered = !whole;
    MaterialsDBSource->SetDataSet(whole ? static_cast<QAbstractItemModel *>(MaterialAllDb) : MaterialData);
    FurnitureDBSource->SetDataSet(whole ? static_cast<QAbstractItemModel *>(AllFurnData) : FurnitureData);
    // The branches are models of different classes, so the cast gives the conditional their common
    // base.
    FAttsSource->SetDataSet(whole ? static_cast<QAbstractItemModel *>(AllAttsData) : FAttsData);
    for (QPushButton *b : {DelFurnitureBtn, AddFurnBtn, DelAttsBtn, AddAttsBtn}) b->setEnabled(!whole);
    // An index kept from the previous choice could point at a material of another object; -1 falls
    // back to the first one shown.
    PanelData->CurrentMaterial = -1;
    Reload();
    // The listener learns of the switch before the total is computed.
    if (FilterChanged) FilterChanged(whole);
    if (RecalcTotal) RecalcTotal();
}

void TCompositionTab::MaterialsDBGridCellClick(int row)
{
    // The panels follow the clicked material; the panel filter ends on either way. On the merged
    // list the clicked row stands for the object's materials of its name.
    const QAbstractItemModel *shown = MaterialsDBGrid->model();
    if (row >= 0 && row < shown->rowCount()) {
        // The model the grid holds tells which list was clicked, and so which row map applies.
        if (shown == MaterialData) {
            // Translated through the row map: with rows {1, 3} a click on row 1 chooses material
            // 3.
            PanelData->CurrentMaterial = static_cast<int>(MaterialData->Rows()[static_cast<std::size_t>(row)]);
        } else {
            // The merged list has its own indexes, so the material is found by name. The first
            // match is taken; without one the current material stays as it was.
            const QString &name = FComposition.MaterialAll[MaterialAllDb->Rows()[static_cast<std::size_t>(row)]].Name;
            for (std::size_t i = 0; i < FComposition.Materials.size(); ++i)
                if (FComposition.Materials[i].Name == name) {
                    PanelData->CurrentMaterial = static_cast<int>(i);
                    break;
                }
        }
    }
    // Set for the whole project as well, so a click narrows the panels there until the next filter
    // choice lifts it.
    PanelData->Filtered = true;
    PanelData->Reload();
}

void TCompositionTab::DelFurnitureBtnClick()
{
    // The grid then shows the merged list, whose rows do not index Furniture.
    if (FComposition.WholeProject()) return;
    const QModelIndex current = FurnitureDBGrid->currentIndex();
    if (!current.isValid() || current.row() >= FurnitureData->rowCount()) return;
    const std::size_t row = FurnitureData->Rows()[static_cast<std::size_t>(current.row())];
    if (row < FComposition.Furniture.size()) FComposition.Furniture.erase(FComposition.Furniture.begin() + static_cast<std::ptrdiff_t>(row));
    // Erasing moves the later records down by one: with rows {0, 2, 3}, removing record 2 makes
    // the old record 3 the new 2, so the map has to be rebuilt before it is used again.
    FurnitureData->Reload();
    RecalcBtnClick();
}

// Lists not on display are reloaded too, so a grid switched to one of them finds a current row
// map.
void TCompositionTab::Reload()
{
    for (TCompositionModel *m : {MaterialData, MaterialAllDb, PanelData, AllPanelData, FurnitureData, AllFurnData, ComplexFurnData, AllAttsData})
        m->Reload();
    FAttsData->Reload();
}

void TCompositionTab::ShowSummary(double total) { Summary->setText(CellText(total)); }

// Follows the panel filter, so only panels of the current material are returned while it is on.
// The indexes are used unchecked: PanelData must have been reloaded since the panels last changed.
std::vector<int32_t> TCompositionTab::ShownPanelKeys() const
{
    std::vector<int32_t> keys;
    for (const std::size_t r : PanelData->Rows()) keys.push_back(FComposition.Panels[r].Id);
    return keys;
}

}
