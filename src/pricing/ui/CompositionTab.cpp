#include "pricing/ui/CompositionTab.h"

#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"
#include "pricing/Specification.h"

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

struct TCompositionColumn {
    const char *Title;
    int Width;
};
const TCompositionColumn MaterialColumns[] = {{"Артикул", 68}, {"Наименование", 212}, {"Расход", 96}, {"Ед. изм.", 81}, {"Цена", 91}};
const TCompositionColumn PanelColumns[] = {{"Наименование", 147}, {"Длина", 80}, {"Ширина", 80},
                                           {"Количество", 80},    {"Расход", 80}, {"Ед. изм.", 80}};
const TCompositionColumn FittingColumns[] = {{"Артикул", 71}, {"Наименование", 229}, {"Количество", 80}, {"Ед. изм.", 80}, {"Цена", 80}};
const TCompositionColumn AttColumns[] = {{"Артикул", 71}, {"Наименование", 232}, {"Количество", 80}, {"Ед. изм.", 80}, {"Цена", 80}};

std::span<const TCompositionColumn> CompositionColumns(TCompositionModel::TList list)
{
    switch (list) {
    case TCompositionModel::Materials: return MaterialColumns;
    case TCompositionModel::Panels: return PanelColumns;
    case TCompositionModel::Furniture: return FittingColumns;
    default: return AttColumns;
    }
}

}

TCompositionModel::TCompositionModel(TComposition &composition, std::vector<TAttLine> &atts, TList list, QObject *parent)
    : QAbstractTableModel(parent), FComposition(composition), FAtts(atts), FList(list)
{
    Reload();
}

const TMaterialLine *TCompositionModel::Material() const
{
    const auto &materials = FComposition.Materials;
    if (CurrentMaterial >= 0 && CurrentMaterial < static_cast<int>(materials.size()))
        return &materials[static_cast<std::size_t>(CurrentMaterial)];
    for (const TMaterialLine &m : materials)
        if (FComposition.Shows(m.ObjectID)) return &m;
    return nullptr;
}

void TCompositionModel::Reload()
{
    beginResetModel();
    FRows.clear();
    const bool whole = FComposition.WholeProject();
    const auto take = [&](std::size_t count, const std::function<bool(std::size_t)> &shows) {
        for (std::size_t i = 0; i < count; ++i)
            if (shows(i)) FRows.push_back(i);
    };
    switch (FList) {
    case Materials:
        if (whole) take(FComposition.MaterialAll.size(), [](std::size_t) { return true; });
        else take(FComposition.Materials.size(), [&](std::size_t i) { return FComposition.Shows(FComposition.Materials[i].ObjectID); });
        break;
    case Panels: {
        const TMaterialLine *material = whole ? nullptr : Material();
        take(FComposition.Panels.size(), [&](std::size_t i) {
            const TPanelLine &p = FComposition.Panels[i];
            return whole ? true : FComposition.ShowsPanel(p, material);
        });
        break;
    }
    case Furniture:
        if (whole) take(FComposition.AllFurn.size(), [](std::size_t) { return true; });
        else take(FComposition.Furniture.size(), [&](std::size_t i) { return FComposition.Shows(FComposition.Furniture[i].ObjectID); });
        break;
    default:
        if (whole) take(FComposition.AllAtts.size(), [](std::size_t) { return true; });
        else take(FAtts.size(), [&](std::size_t i) { return FComposition.Shows(FAtts[i].ObjectID); });
        break;
    }
    endResetModel();
}

int TCompositionModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : static_cast<int>(FRows.size()); }

int TCompositionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(CompositionColumns(FList).size());
}

int TCompositionModel::ColumnWidth(int column) const { return CompositionColumns(FList)[static_cast<std::size_t>(column)].Width; }

QVariant TCompositionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return TranslateText(QString::fromUtf8(CompositionColumns(FList)[static_cast<std::size_t>(section)].Title));
}

Qt::ItemFlags TCompositionModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The whole project is read-only; of the materials only the price is typed in.
    if (FComposition.WholeProject() || FList == Panels || (FList == Materials && index.column() != 4)) return f;
    return f | Qt::ItemIsEditable;
}

QVariant TCompositionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const std::size_t r = FRows[static_cast<std::size_t>(index.row())];
    const int c = index.column();
    const bool whole = FComposition.WholeProject();
    switch (FList) {
    case Materials: {
        const TMaterialLine &l = whole ? FComposition.MaterialAll[r] : FComposition.Materials[r];
        const QString cells[] = {l.Article, l.Name, CellText(l.Area), l.Unit, CellText(l.Cost)};
        return cells[c];
    }
    case Panels: {
        const TPanelLine &l = FComposition.Panels[r];
        const QString cells[] = {l.Name, CellText(l.Length), CellText(l.Width), QString::number(l.Count), CellText(l.Area), l.Unit};
        return cells[c];
    }
    case Furniture: {
        const TFittingLine &l = whole ? FComposition.AllFurn[r] : FComposition.Furniture[r];
        const QString cells[] = {l.Article, l.Name, CellText(l.Count), l.Unit, CellText(l.Cost)};
        return cells[c];
    }
    default:
        if (whole) {
            const TProjectAttLine &l = FComposition.AllAtts[r];
            const QString cells[] = {l.Article, l.Name, QString::number(l.Count), l.Unit, CellText(l.Cost)};
            return cells[c];
        }
        const TAttLine &l = FAtts[r];
        const QString cells[] = {l.Article, l.Name, l.Count ? CellText(*l.Count) : QString(), l.Unit, CellText(l.Cost)};
        return cells[c];
    }
}

bool TCompositionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() || !(flags(index) & Qt::ItemIsEditable)) return false;
    const std::size_t r = FRows[static_cast<std::size_t>(index.row())];
    const QString text = value.toString();
    const double number = CellNumber(text);
    const int c = index.column();
    if (FList == Materials) {
        FComposition.Materials[r].Cost = number;
    } else if (FList == Furniture) {
        TFittingLine &l = FComposition.Furniture[r];
        QString *texts[] = {&l.Article, &l.Name, nullptr, &l.Unit};
        if (c == 2) l.Count = number;
        else if (c == 4) l.Cost = number;
        else *texts[c] = text;
    } else {
        TAttLine &l = FAtts[r];
        QString *texts[] = {&l.Article, &l.Name, nullptr, &l.Unit};
        if (c == 2) l.Count = text.trimmed().isEmpty() ? std::nullopt : std::optional<double>(number);
        else if (c == 4) l.Cost = number;
        else *texts[c] = text;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    if (Changed) Changed();
    return true;
}

TCompositionTab::TCompositionTab(TComposition &composition, std::vector<TAttLine> &atts, QWidget *parent)
    : QWidget(parent), FComposition(composition), FAtts(atts)
{
    setObjectName(QStringLiteral("DetailTab"));
    FMaterials = new TCompositionModel(composition, atts, TCompositionModel::Materials, this);
    FPanels = new TCompositionModel(composition, atts, TCompositionModel::Panels, this);
    FFurniture = new TCompositionModel(composition, atts, TCompositionModel::Furniture, this);
    FAttsModel = new TCompositionModel(composition, atts, TCompositionModel::Atts, this);
    auto *layout = new QVBoxLayout(this);
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Фильтр"), this));
    FilterBox = new QComboBox(this);
    FilterBox->setObjectName(QStringLiteral("FilterBox"));
    for (const TFilterEntry &e : composition.Filters) FilterBox->addItem(TranslateText(e.Text));
    filter->addWidget(FilterBox, 1);
    layout->addLayout(filter);
    const auto grid = [&](const char *name, const char *label, TCompositionModel *model) {
        layout->addWidget(new QLabel(QString::fromUtf8(label), this));
        auto *view = new QTableView(this);
        view->setObjectName(QString::fromLatin1(name));
        view->setModel(model);
        view->verticalHeader()->hide();
        for (int c = 0; c < model->columnCount(); ++c) view->setColumnWidth(c, model->ColumnWidth(c));
        layout->addWidget(view, 1);
        return view;
    };
    MaterialsDBGrid = grid("MaterialsDBGrid", "Материалы", FMaterials);
    PanelsDBGrid = grid("PanelsDBGrid", "Панели", FPanels);
    FurnitureDBGrid = grid("FurnitureDBGrid", "Фурнитура", FFurniture);
    AttsDBGrid = grid("AttsDBGrid", "Сопутствующие материалы", FAttsModel);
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
        b->setAutoDefault(false);
        foot->addWidget(b);
    }
    AddFurnBtn->hide();
    RecalcBtn->hide();
    layout->addLayout(foot);
    connect(FilterBox, &QComboBox::activated, this, &TCompositionTab::FilterBoxSelect);
    connect(MaterialsDBGrid, &QTableView::clicked, this, [this](const QModelIndex &i) { MaterialsDBGridCellClick(i.row()); });
    connect(DelFurnitureBtn, &QPushButton::clicked, this, &TCompositionTab::DelFurnitureBtnClick);
    connect(RecalcBtn, &QPushButton::clicked, this, [this] {
        if (RecalcTotal) RecalcTotal();
    });
    for (TCompositionModel *m : {FMaterials, FFurniture, FAttsModel})
        m->Changed = [this] {
            if (RecalcTotal) RecalcTotal();
        };
}

void TCompositionTab::FilterBoxSelect(int entry)
{
    FComposition.Select(entry, FAtts);
    const bool whole = FComposition.WholeProject();
    for (QPushButton *b : {DelFurnitureBtn, AddFurnBtn, DelAttsBtn, AddAttsBtn}) b->setEnabled(!whole);
    FPanels->CurrentMaterial = -1;
    Reload();
    if (FilterChanged) FilterChanged(whole);
    if (RecalcTotal) RecalcTotal();
}

void TCompositionTab::MaterialsDBGridCellClick(int row)
{
    // The panels follow the clicked material (an object's own materials only).
    if (FComposition.WholeProject() || row < 0) return;
    int shown = -1;
    for (std::size_t i = 0; i < FComposition.Materials.size(); ++i)
        if (FComposition.Shows(FComposition.Materials[i].ObjectID) && ++shown == row) {
            FPanels->CurrentMaterial = static_cast<int>(i);
            break;
        }
    FPanels->Reload();
}

void TCompositionTab::DelFurnitureBtnClick()
{
    if (FComposition.WholeProject()) return;
    const QModelIndex current = FurnitureDBGrid->currentIndex();
    if (!current.isValid()) return;
    int shown = -1;
    for (std::size_t i = 0; i < FComposition.Furniture.size(); ++i)
        if (FComposition.Shows(FComposition.Furniture[i].ObjectID) && ++shown == current.row()) {
            FComposition.Furniture.erase(FComposition.Furniture.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    FFurniture->Reload();
    if (RecalcTotal) RecalcTotal();
}

void TCompositionTab::Reload()
{
    for (TCompositionModel *m : {FMaterials, FPanels, FFurniture, FAttsModel}) m->Reload();
}

void TCompositionTab::ShowSummary(double total) { Summary->setText(CellText(total)); }

QAbstractItemModel *TCompositionTab::AttsSource() const { return FAttsModel; }

std::vector<int32_t> TCompositionTab::ShownPanelKeys() const
{
    std::vector<int32_t> keys;
    for (const std::size_t r : FPanels->Rows()) keys.push_back(FComposition.Panels[r].Id);
    return keys;
}

}
