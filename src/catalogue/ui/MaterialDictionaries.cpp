#include "catalogue/ui/MaterialDictionaries.h"

#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Catalogue {

namespace {
constexpr int RowRole = Qt::UserRole + 1;

QStringList Titles(TDictionary kind)
{
    switch (kind) {
    case TDictionary::Classes: return {TranslateText(QStringLiteral("Наименование"))};
    case TDictionary::Vendors: return {TranslateText(QStringLiteral("Наименование")), TranslateText(QStringLiteral("Коментарий"))};
    case TDictionary::Units:
        return {TranslateText(QStringLiteral("Наименование")), TranslateText(QStringLiteral("Сокращение")),
                TranslateText(QStringLiteral("Тип"))};
    }
    return {};
}

QString Caption(TDictionary kind)
{
    switch (kind) {
    case TDictionary::Classes: return TranslateText(QStringLiteral("Класс"));
    case TDictionary::Vendors: return TranslateText(QStringLiteral("Производитель"));
    case TDictionary::Units: return TranslateText(QStringLiteral("Единицы измерения"));
    }
    return {};
}
}

TMaterialDictionaryForm::TMaterialDictionaryForm(TDictionary kind, TCatalogueTables *tables, QWidget *parent)
    : QDialog(parent), FKind(kind), FTables(tables)
{
    setWindowTitle(Caption(kind));
    auto *layout = new QHBoxLayout(this);
    Grid = new QTableWidget(1, int(Titles(kind).size()), this);
    Grid->setHorizontalHeaderLabels(Titles(kind));
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid, 1);
    auto *buttons = new QVBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    AddBtn = new QPushButton(TranslateText(QStringLiteral("Добавить")), this);
    DelBtn = new QPushButton(TranslateText(QStringLiteral("Удалить")), this);
    CloseBtn = new QPushButton(TranslateText(QStringLiteral("Закрыть")), this);
    for (QPushButton *b : {OkBtn, AddBtn, DelBtn, CloseBtn}) buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(Grid, &QTableWidget::cellPressed, this, [this](int row, int column) { TableMouseDown(row, column); });
    connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int) {
        if (!FFilling) StoreRow(row);
    });
    ShowMessage = [this](const QString &text) { ::ShowMessage(this, QMessageBox::Information, windowTitle(), text); };
}

TAFolderBase *TMaterialDictionaryForm::RowAt(int gridRow) const
{
    const QTableWidgetItem *item = gridRow >= 0 && gridRow < Grid->rowCount() ? Grid->item(gridRow, 0) : nullptr;
    return item ? static_cast<TAFolderBase *>(item->data(RowRole).value<void *>()) : nullptr;
}

QString TMaterialDictionaryForm::CalcTypeName(int32_t key) const
{
    if (FTables->TableCalcTypes)
        for (const TDBRowCalcType *t : FTables->TableCalcTypes->Rows)
            if (t->Index == key) return t->GetName();
    return {};
}

int32_t TMaterialDictionaryForm::CalcTypeKey(const QString &name) const
{
    if (FTables->TableCalcTypes)
        for (const TDBRowCalcType *t : FTables->TableCalcTypes->Rows)
            if (t->GetName() == name) return t->Index;
    return -1;
}

void TMaterialDictionaryForm::SetGridRow(int gridRow, TAFolderBase *row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        if (c == 0) item->setData(RowRole, QVariant::fromValue<void *>(row));
        Grid->setItem(gridRow, c, item);
    }
    if (FKind != TDictionary::Units || !row) return;
    // The calculation type is picked from the allowed ones.
    auto *combo = new QComboBox(Grid);
    if (FTables->TableCalcTypes)
        for (const TDBRowCalcType *t : FTables->TableCalcTypes->Rows)
            if (std::find(FAllowed.begin(), FAllowed.end(), t->Index) != FAllowed.end()) combo->addItem(t->GetName());
    const int at = combo->findText(cells.value(2));
    combo->setCurrentIndex(at >= 0 ? at : combo->count() - 1);
    connect(combo, &QComboBox::textActivated, this, [this, gridRow](const QString &text) {
        Grid->item(gridRow, 2)->setText(text);
        StoreRow(gridRow);
    });
    Grid->setCellWidget(gridRow, 2, combo);
}

void TMaterialDictionaryForm::Fill()
{
    FFilling = true;
    Grid->clearContents();
    Grid->setRowCount(0);
    int gridRow = 0;
    const auto add = [&](TAFolderBase *row, const QStringList &cells) {
        Grid->setRowCount(gridRow + 1);
        SetGridRow(gridRow++, row, cells);
    };
    if (FKind == TDictionary::Classes && FType != -1985 && FTables->TableClasses)
        for (TDBRowClass *r : FTables->TableClasses->Rows)
            if (r->Type == FType) add(r, {r->GetName()});
    if (FKind == TDictionary::Vendors && FTables->TableVendors)
        for (TDBRowVendor *r : FTables->TableVendors->Rows) add(r, {r->GetName(), r->About});
    if (FKind == TDictionary::Units && FTables->TableUnits)
        for (TDBRowUnit *r : FTables->TableUnits->Rows) add(r, {r->GetName(), r->ShortName, CalcTypeName(r->CalcType)});
    if (gridRow == 0) Grid->setRowCount(1); // one empty row without a record
    FFilling = false;
}

int TMaterialDictionaryForm::Setup(int32_t type, std::function<void(int32_t)> choose)
{
    FType = type;
    FChoose = std::move(choose);
    Fill();
    FSelRow = 0;
    return Grid->rowCount();
}

int TMaterialDictionaryForm::SetupUnits(const std::vector<int32_t> &allowed, std::function<void(int32_t)> choose)
{
    FAllowed = allowed;
    FChoose = std::move(choose);
    FSelRow = -1;
    Fill();
    FSelRow = 0;
    return Grid->rowCount();
}

void TMaterialDictionaryForm::SetResultTarget(int32_t *result)
{
    FResult = result;
    if (FResult) *FResult = -1;
    FSelRow = -1;
    Fill();
    FSelRow = 0;
}

void TMaterialDictionaryForm::StoreRow(int gridRow)
{
    TAFolderBase *row = RowAt(gridRow);
    if (!row) return;
    const auto cell = [&](int c) { return Grid->item(gridRow, c) ? Grid->item(gridRow, c)->text() : QString(); };
    row->SetName(cell(0));
    if (auto *vendor = dynamic_cast<TDBRowVendor *>(row); vendor && vendor->About != cell(1)) {
        vendor->About = cell(1);
        vendor->IsModified = true;
    }
    if (auto *unit = dynamic_cast<TDBRowUnit *>(row)) {
        if (unit->ShortName != cell(1)) {
            unit->ShortName = cell(1);
            unit->IsModified = true;
        }
        const int32_t type = CalcTypeKey(cell(2));
        if (type != -1 && unit->CalcType != type) {
            unit->CalcType = type;
            unit->IsModified = true;
        }
    }
    if (row->IsModified) row->Post();
}

void TMaterialDictionaryForm::AddBtnClick()
{
    TAFolderBase *row = nullptr;
    QString text;
    if (FKind == TDictionary::Classes && FTables->TableClasses) {
        TDBRowClass *c = FTables->TableClasses->NewRow(nullptr);
        if (c->Type != FType) {
            c->Type = FType;
            c->IsModified = true;
            c->Post();
        }
        row = c;
        text = TranslateText(QStringLiteral("Новый класс"));
    } else if (FKind == TDictionary::Vendors && FTables->TableVendors) {
        row = FTables->TableVendors->NewRow(nullptr);
        text = TranslateText(QStringLiteral("Новый производитель"));
    } else if (FKind == TDictionary::Units && FTables->TableUnits) {
        row = FTables->TableUnits->NewRow(nullptr);
        text = TranslateText(QStringLiteral("Новая единица измерения"));
    }
    if (!row) return;
    FFilling = true;
    // The empty row of an empty dictionary takes the new record.
    const int at = RowAt(Grid->rowCount() - 1) || Grid->rowCount() == 0 ? Grid->rowCount() : Grid->rowCount() - 1;
    Grid->setRowCount(at + 1);
    QStringList cells(Grid->columnCount(), QString());
    cells[0] = text;
    SetGridRow(at, row, cells);
    FFilling = false;
    Grid->setCurrentCell(at, 0);
    Grid->editItem(Grid->item(at, 0));
}

void TMaterialDictionaryForm::DelBtnClick()
{
    if (FSelRow < 0 || Grid->rowCount() < 2) return;
    TAFolderBase *row = RowAt(FSelRow);
    if (!row) return;
    if (DictionaryKeyUsed(*FTables, FKind, row->Index)) {
        if (ShowMessage) ShowMessage(TranslateText(QStringLiteral("Эта запись используется в каталоге и не может быть удалена.")));
        return;
    }
    TDBATableBase *table = FKind == TDictionary::Classes   ? static_cast<TDBATableBase *>(FTables->TableClasses)
                           : FKind == TDictionary::Vendors ? static_cast<TDBATableBase *>(FTables->TableVendors)
                                                           : static_cast<TDBATableBase *>(FTables->TableUnits);
    if (table->Delete(row)) table->Save();
    Fill();
    FSelRow = Grid->rowCount() >= 1 ? 0 : -1;
}

void TMaterialDictionaryForm::OkBtnClick()
{
    TAFolderBase *row = FSelRow >= 0 ? RowAt(FSelRow) : nullptr;
    if (!row) return;
    if (FKind == TDictionary::Vendors && FResult) *FResult = row->Index;
    if (FKind != TDictionary::Vendors && FChoose) FChoose(row->Index);
    accept();
}

void TMaterialDictionaryForm::CloseBtnClick() { reject(); }

void TMaterialDictionaryForm::TableMouseDown(int row, int column)
{
    if (FKind == TDictionary::Units && FSelRow >= 0) StoreRow(FSelRow);
    if (column >= 0 && row >= 0) FSelRow = row;
    else if (FKind != TDictionary::Classes) FSelRow = -1;
}

}
