/*
 * Runs three small dialogs over data owned elsewhere: the surcharge table, the accompanying-items
 * table and the conventional unit. In the two grids a row number is also the record's index in its
 * table, so handlers check it against the table's count and write the edit straight to the record.
 * Code that fills cells blocks the grid's signals, or its own changes would come back as user
 * edits. The marks of accompanying items live in the grid alone and are gathered from it by
 * Chosen, whereas the surcharge switch is a field of the record.
 */
#include "pricing/ui/PricingForms.h"

#include "catalogue/Tables.h"
#include "controls/ui/MessageBox.h"
#include "framework/IniFile.h"
#include "framework/Translate.h"
#include "pricing/Money.h"
#include "pricing/Specification.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace Pricing {

namespace {

// These texts are compared as well as shown: a cell of the accompanying items counts as marked
// when it equals Used exactly, leading space included.
const QString Used = QStringLiteral(" V");
const QString Unused = QStringLiteral(" X");

QTableWidget *MakeGrid(QWidget *parent, const QList<int> &widths)
{
    auto *grid = new QTableWidget(0, static_cast<int>(widths.size()), parent);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    for (int c = 0; c < widths.size(); ++c) grid->setColumnWidth(c, widths[c]);
    return grid;
}

void SetCell(QTableWidget *grid, int row, int column, const QString &text, bool editable = true)
{
    // The grid takes ownership of the item and deletes the one it replaces, so a cell can be set
    // again freely.
    auto *item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, column, item);
}

QString CellAt(const QTableWidget *grid, int row, int column)
{
    // A cell that was never set has no item and reads as empty text.
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Buttons stacked on the right of a grid.
QVBoxLayout *ButtonColumn(QWidget *form, QTableWidget *grid, std::initializer_list<QPushButton *> buttons)
{
    auto *layout = new QHBoxLayout(form);
    layout->addWidget(grid, 1);
    auto *column = new QVBoxLayout;
    for (QPushButton *b : buttons) {
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        column->addWidget(b);
    }
    column->addStretch();
    layout->addLayout(column);
    return column;
}

// A finished cell edit goes to its row at once.
void ReportEdits(QTableWidget *grid, std::function<void(int, int, const QString &)> onText)
{
    // cellChanged also fires when code sets a cell, hence the QSignalBlocker around such code.
    // With the grid as context object the connection ends together with it.
    QObject::connect(grid, &QTableWidget::cellChanged, grid,
                     [grid, onText = std::move(onText)](int row, int column) { onText(row, column, CellAt(grid, row, column)); });
}

// A grid keeps at least one data row: an empty table shows one blank row.
void SetDataRows(QTableWidget *grid, unsigned count)
{
    // The blank row has no record behind it. At count 0 the handlers' check against the table's
    // count turns row 0 away, so typing or clicking there writes nothing.
    grid->setRowCount(std::max(1, static_cast<int>(count)));
    if (count == 0)
        for (int c = 0; c < grid->columnCount(); ++c) SetCell(grid, 0, c, QString());
}

}

// ---- surcharges

TFormDBAddition::TFormDBAddition(Catalogue::TCatalogueTables &tables, QWidget *parent) : TNkForm(parent), FTables(tables)
{
    setObjectName(QStringLiteral("FormDBAddition"));
    setWindowTitle(QStringLiteral("Надбавки"));
    resize(400, 260);
    sgAdditions = MakeGrid(this, {169, 64, 40});
    sgAdditions->setObjectName(QStringLiteral("sgAdditions"));
    sgAdditions->setHorizontalHeaderLabels(
        {TranslateText(QStringLiteral("Наименование")), TranslateText(QStringLiteral("Процент")), TranslateText(QStringLiteral("Вкл."))});
    AddButton = new QPushButton(QStringLiteral("Добавить"), this);
    DelButton = new QPushButton(QStringLiteral("Удалить"), this);
    SpeedButton1 = new QPushButton(QStringLiteral("Закрыть"), this);
    ButtonColumn(this, sgAdditions, {AddButton, DelButton, SpeedButton1});
    connect(AddButton, &QPushButton::clicked, this, &TFormDBAddition::AddButtonClick);
    connect(DelButton, &QPushButton::clicked, this, &TFormDBAddition::DelButtonClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFormDBAddition::SpeedButton1Click);
    // The grid reports row before column, while the handlers take column before row; the lambdas
    // here and below swap them.
    connect(sgAdditions, &QTableWidget::cellClicked, this, [this](int row, int column) { sgAdditionsSelectCell(column, row); });
    ReportEdits(sgAdditions, [this](int row, int column, const QString &text) { sgAdditionsSetEditText(column, row, text); });
    FillGrid();
    FinishCreate();
}

void TFormDBAddition::FillGrid(bool keepRows)
{
    // Without this each SetCell would reach sgAdditionsSetEditText and post the record again.
    const QSignalBlocker quiet(sgAdditions);
    const auto *table = FTables.TableAdditions;
    // With keepRows the grid may grow but doesn't shrink: for 3 records a grid of 5 rows stays at
    // 5, for 6 records it is resized to 6. Without it the grid takes the table's length.
    if (!keepRows || sgAdditions->rowCount() < static_cast<int>(table->Count())) SetDataRows(sgAdditions, table->Count());
    for (unsigned i = 0; i < table->Count(); ++i) {
        const Catalogue::TDBRowAddition *row = table->At(static_cast<int>(i));
        const int r = static_cast<int>(i);
        SetCell(sgAdditions, r, 0, row->GetName());
        SetCell(sgAdditions, r, 1, CellText(row->Addition) + QLatin1Char('%'));
        // The switch cell is not editable, as it changes by a click through SwitchRow and not by
        // typing.
        SetCell(sgAdditions, r, 2, row->IsUse ? Used : Unused, false);
    }
}

void TFormDBAddition::showEvent(QShowEvent *event)
{
    // The records may have changed while the form was hidden, so the cells are read again at each
    // showing.
    FillGrid(true);
    TNkForm::showEvent(event);
}

bool TFormDBAddition::sgAdditionsSelectCell(int column, int row)
{
    if (column == 2) SwitchRow(row);
    return true;
}

// Writes the edit to the record but doesn't refill the cell: it keeps the text as typed until the
// next FillGrid formats it and adds the percent sign.
void TFormDBAddition::sgAdditionsSetEditText(int column, int row, const QString &text)
{
    auto *table = FTables.TableAdditions;
    if (row < 0 || row >= static_cast<int>(table->Count())) return;
    Catalogue::TDBRowAddition *r = table->At(row);
    if (column == 0) r->SetName(text);
    else if (column == 1) r->SetAddition(CellNumber(text));
    r->Post();
}

// The record is switched and posted first, then its cell is redrawn from the new value. Rows
// without a record are ignored.
void TFormDBAddition::SwitchRow(int row)
{
    auto *table = FTables.TableAdditions;
    if (row < 0 || row >= static_cast<int>(table->Count())) return;
    Catalogue::TDBRowAddition *r = table->At(row);
    r->SetIsUse(!r->IsUse);
    r->Post();
    // The new mark would otherwise come back as a cell edit and post the record a second time.
    const QSignalBlocker quiet(sgAdditions);
    SetCell(sgAdditions, row, 2, r->IsUse ? Used : Unused, false);
}

void TFormDBAddition::AddButtonClick()
{
    Catalogue::TDBRowAddition *row = FTables.TableAdditions->NewRow(nullptr);
    row->SetName(TranslateText(QStringLiteral("Новая запись")));
    row->SetAddition(0);
    row->SetIsUse(false);
    row->Post();
    // Called without keepRows, so the grid is as long as the table and its last row, selected
    // next, is the table's last record.
    FillGrid();
    sgAdditions->setCurrentCell(sgAdditions->rowCount() - 1, 0);
}

void TFormDBAddition::DelButtonClick()
{
    const int row = sgAdditions->currentRow();
    auto *table = FTables.TableAdditions;
    // The current row is -1 when no cell is current, and 0 on the blank row of an empty table;
    // neither deletes anything.
    if (row >= 0 && row < static_cast<int>(table->Count())) table->DeleteRow(table->At(row));
    table->Save();
    FillGrid();
}

// ---- accompanying items

TFormDBAtts::TFormDBAtts(Catalogue::TCatalogueTables &tables, std::vector<TChosenAtt> rows, QWidget *parent)
    : TNkForm(parent), FTables(tables)
{
    setObjectName(QStringLiteral("FormDBAtts"));
    setWindowTitle(QStringLiteral("Сопутствующие материалы"));
    resize(600, 320);
    sgAtts = MakeGrid(this, {28, 302, 60, 73, 44});
    sgAtts->setObjectName(QStringLiteral("sgAtts"));
    sgAtts->setHorizontalHeaderLabels({QStringLiteral("№"), TranslateText(QStringLiteral("Наименование")),
                                       TranslateText(QStringLiteral("Ед.изм.")), TranslateText(QStringLiteral("Стоимость")),
                                       TranslateText(QStringLiteral("Выбр."))});
    AddButton = new QPushButton(QStringLiteral("Добавить"), this);
    DelButton = new QPushButton(QStringLiteral("Удалить"), this);
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    ButtonColumn(this, sgAtts, {AddButton, DelButton, CloseButton});
    connect(AddButton, &QPushButton::clicked, this, &TFormDBAtts::AddButtonClick);
    connect(DelButton, &QPushButton::clicked, this, &TFormDBAtts::DelButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TFormDBAtts::CloseButtonClick);
    connect(sgAtts, &QTableWidget::cellClicked, this, [this](int row, int column) { sgAttsSelectCell(column, row); });
    ReportEdits(sgAtts, [this](int row, int column, const QString &text) { sgAttsSetEditText(column, row, text); });
    // The edit handler is already connected here; the fill blocks the grid's signals itself.
    FillGrid(rows);
    FinishCreate();
}

// The rows have to come in the order of the catalogue table, because later edits, marks and
// deletions use the grid row as the index of the record.
void TFormDBAtts::FillGrid(const std::vector<TChosenAtt> &rows)
{
    const QSignalBlocker quiet(sgAtts);
    SetDataRows(sgAtts, static_cast<unsigned>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        SetCell(sgAtts, r, 0, QString::number(r + 1), false);
        SetCell(sgAtts, r, 1, rows[i].Name);
        SetCell(sgAtts, r, 2, rows[i].Unit);
        // The rounding is for show: the record keeps its exact cost unless this cell is edited.
        SetCell(sgAtts, r, 3, CellText(RoundMoney(rows[i].Cost)));
        SetCell(sgAtts, r, 4, rows[i].Ticked ? Used : QString(), false);
    }
}

// Name, unit and cost come from the catalogue, the mark from the grid row of the same index. A row
// missing from the grid reads as unmarked.
std::vector<TChosenAtt> TFormDBAtts::Chosen() const
{
    std::vector<TChosenAtt> rows = CatalogueAtts(FTables);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].Ticked = CellAt(sgAtts, static_cast<int>(i), 4) == Used;
    return rows;
}

void TFormDBAtts::ToggleMark(int row)
{
    if (row < 0 || row >= static_cast<int>(FTables.TableAtts->Count())) return;
    const QSignalBlocker quiet(sgAtts);
    // Clearing writes a single space where FillGrid writes an empty text; both differ from Used,
    // so both mean unmarked.
    SetCell(sgAtts, row, 4, CellAt(sgAtts, row, 4) == Used ? QStringLiteral(" ") : Used, false);
}

bool TFormDBAtts::sgAttsSelectCell(int column, int row)
{
    // Nothing is toggled for the number column. The click connection drops the result; it matters
    // to a direct caller.
    if (column == 0) return false;
    if (column == 4) ToggleMark(row);
    return true;
}

void TFormDBAtts::sgAttsSetEditText(int column, int row, const QString &text)
{
    auto *table = FTables.TableAtts;
    if (row < 0 || row >= static_cast<int>(table->Count())) return;
    Catalogue::TDBRowAtts *r = table->At(row);
    if (column == 1) r->SetName(text);
    else if (column == 2) r->SetUnit(text);
    else if (column == 3) r->SetCost(CellNumber(text));
    r->Post();
}

void TFormDBAtts::AddButtonClick()
{
    // The marks are gathered before the record is added. Afterwards the catalogue would already
    // hold the new item, and the push_back below would list it twice.
    std::vector<TChosenAtt> rows = Chosen();
    Catalogue::TDBRowAtts *row = FTables.TableAtts->NewRow(nullptr);
    row->SetName(TranslateText(QStringLiteral("Новая запись")));
    row->SetCost(0);
    row->SetUnit(QString());
    row->Post();
    // The new item joins the end unmarked, and the marks set so far survive the refill.
    rows.push_back({row->GetName(), row->Unit, row->Cost, false});
    FillGrid(rows);
    sgAtts->setCurrentCell(sgAtts->rowCount() - 1, 1);
}

void TFormDBAtts::DelButtonClick()
{
    const int row = sgAtts->currentRow();
    auto *table = FTables.TableAtts;
    // With no item chosen nothing is saved or refilled, so the marks stay as they are.
    if (row < 0 || row >= static_cast<int>(table->Count())) return;
    table->DeleteRow(table->At(row));
    table->Save();
    // A deletion clears every mark.
    FillGrid(CatalogueAtts(FTables));
}

// ---- currency

TPriceUEForm::TPriceUEForm(TPriceUnit &unit, QString settingsPath, QWidget *parent)
    : TNkForm(parent), FUnit(unit), FSettings(std::move(settingsPath))
{
    setObjectName(QStringLiteral("PriceUEForm"));
    setWindowTitle(QStringLiteral("Валюта"));
    auto *layout = new QFormLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("edRate"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("edCurrency"));
    layout->addRow(new QLabel(QStringLiteral("1 у.е. ="), this), Edit1);
    layout->addRow(QString(), Edit2);
    BitBtn1 = new QPushButton(QStringLiteral("Закрыть"), this);
    BitBtn1->setObjectName(QStringLiteral("btnClose"));
    layout->addRow(BitBtn1);
    // accept ends in done, where the values are stored.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    FinishCreate();
}

void TPriceUEForm::showEvent(QShowEvent *event)
{
    // The fields are filled at each showing, so they start from the unit's present values and not
    // from text left by an earlier one.
    Edit1->setText(FUnit.RateText());
    Edit2->setText(FUnit.Currency);
    TNkForm::showEvent(event);
}

// QDialog sends both accept and reject through done, so leaving with Esc stores the fields just as
// the button does.
void TPriceUEForm::done(int result)
{
    TIniFile ini(FSettings);
    QString error;
    if (!FUnit.Store(ini, Edit1->text(), Edit2->text(), &error)) {
        ShowMessage(this, QMessageBox::Warning, windowTitle(), error);
        // Returning before TNkForm::done is what keeps the form open, with the typed text still in
        // its fields.
        return;
    }
    TNkForm::done(result);
}

}
