/*
 * Lets the user edit three small dictionaries (classes, vendors and units) in a grid and pick an
 * entry for a material row or a caller's variable. The shared base frame builds the grid and
 * buttons, adds and deletes records, and asks the derived frames for the table, a new row and the
 * refill. A grid row carries a pointer to its record in its first cell, which is how edits find
 * what to store. FFilling is on while code writes cells, so those writes are not taken for the
 * user's edits. A frame needs its Setup or SetResultTarget call before use; OK then writes the key
 * of row FSelRow and calls FOnClose.
 */
#include "catalogue/ui/MaterialDictionaries.h"

#include "catalogue/PlateMaterial.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Catalogue {

namespace MaterialDictionaries {
// Item data role of the record pointer. It is set on column 0 alone, and RowAt reads it there.
constexpr int RowRole = Qt::UserRole + 1;

QString DictionaryText(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// The class and unit columns of the rows the dialogs set: plate and edge materials and folders.
struct TDictionaryColumns {
    int32_t *Class = nullptr, *Unit = nullptr;
};
// Tries the four row types in turn. A null row fails every cast and gives two null pointers, so an
// OK handler with no material writes nothing and just closes.
TDictionaryColumns ColumnsOf(TAFolderBase *row)
{
    if (auto *m = dynamic_cast<TDBRowPlateMaterial *>(row)) return {&m->Class, &m->Unit};
    if (auto *m = dynamic_cast<TDBRowEdgeMaterial *>(row)) return {&m->Class, &m->Unit};
    if (auto *f = dynamic_cast<TDBRowPlateMaterialDir *>(row)) return {&f->Class, &f->Unit};
    if (auto *f = dynamic_cast<TDBRowEdgeMaterialDir *>(row)) return {&f->Class, &f->Unit};
    return {};
}

template <class Form, class Frame> Frame *Embed(Form *form, Frame *frame, const QString &caption)
{
    form->setWindowTitle(caption);
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // OK and the Close button both end in FOnClose, so both accept the form. The dialog result
    // therefore does not tell them apart; the stored value does.
    frame->FOnClose = [form] { form->accept(); };
    return frame;
}
}
using MaterialDictionaries::DictionaryText;

// ---- shared ----

TMaterialDictionaryFrame::TMaterialDictionaryFrame(TDictionary kind, TCatalogueTables *tables, const QStringList &titles,
                                                   QWidget *parent)
    : QFrame(parent), FKind(kind), FTables(tables)
{
    auto *layout = new QHBoxLayout(this);
    Grid = new QTableWidget(1, int(titles.size()), this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels(titles);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    layout->addWidget(Grid, 1);
    auto *buttons = new QVBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    AddBtn = new QPushButton(DictionaryText("Добавить"), this);
    DelBtn = new QPushButton(DictionaryText("Удалить"), this);
    CloseBtn = new QPushButton(DictionaryText("Закрыть"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    DelBtn->setObjectName(QStringLiteral("DelBtn"));
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    for (QPushButton *b : {OkBtn, AddBtn, DelBtn, CloseBtn}) buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The lambdas call the methods on this object at click time, so the OK button reaches the
    // derived frame's handler although the connection is made in the base constructor.
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    // The leading :: selects the global function, because the member of the same name hides it.
    // The title is read when a message is shown, by which time Embed has set the form's caption.
    ShowMessage = [this](const QString &text) { ::ShowMessage(this, QMessageBox::Information, window()->windowTitle(), text); };
}

void TMaterialDictionaryFrame::ConnectGrid(std::function<void(int, int)> mouseDown, std::function<void(int, int)> setEditText)
{
    connect(Grid, &QTableWidget::cellPressed, this, std::move(mouseDown));
    connect(Grid, &QTableWidget::cellChanged, this, [this, setEditText = std::move(setEditText)](int row, int column) {
        // Writing an item into the grid fires cellChanged just as typing does. Without this test a
        // refill would store half-filled rows back into their records.
        if (!FFilling) setEditText(row, column);
    });
}

// Null for an index outside the grid, for the blank row of an empty dictionary and for a row
// without a first item. Callers use it to tell records from blanks.
TAFolderBase *TMaterialDictionaryFrame::RowAt(int gridRow) const
{
    const QTableWidgetItem *item = gridRow >= 0 && gridRow < Grid->rowCount() ? Grid->item(gridRow, 0) : nullptr;
    return item ? static_cast<TAFolderBase *>(item->data(MaterialDictionaries::RowRole).value<void *>()) : nullptr;
}

QString TMaterialDictionaryFrame::Cell(int gridRow, int column) const
{
    const QTableWidgetItem *item = Grid->item(gridRow, column);
    return item ? item->text() : QString();
}

// One blank row remains, so an empty dictionary still shows a row. AddBtnClick later reuses it.
void TMaterialDictionaryFrame::ResetGrid()
{
    Grid->clearContents();
    Grid->setRowCount(1);
}

// Grows the grid when needed and gives it ownership of the new items. Callers keep FFilling on
// around this, since setItem fires cellChanged.
void TMaterialDictionaryFrame::SetGridRow(int gridRow, TAFolderBase *row, const QStringList &cells)
{
    if (gridRow >= Grid->rowCount()) Grid->setRowCount(gridRow + 1);
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        if (c == 0) item->setData(MaterialDictionaries::RowRole, QVariant::fromValue<void *>(row));
        Grid->setItem(gridRow, c, item);
    }
}

void TMaterialDictionaryFrame::AddBtnClick()
{
    TAFolderBase *row = NewDictionaryRow();
    if (!row) return;
    FFilling = true;
    // The empty row of an empty dictionary takes the new record.
    const int at = RowAt(Grid->rowCount() - 1) || Grid->rowCount() == 0 ? Grid->rowCount() : Grid->rowCount() - 1;
    QStringList cells(Grid->columnCount(), QString());
    cells[0] = NewRowText();
    SetGridRow(at, row, cells);
    // Turned off before the cell editor opens, so that the text the user types is stored by
    // cellChanged.
    FFilling = false;
    Grid->setCurrentCell(at, 0);
    Grid->editItem(Grid->item(at, 0));
}

void TMaterialDictionaryFrame::DeleteGridRow(int gridRow)
{
    TAFolderBase *row = gridRow < Grid->rowCount() ? RowAt(gridRow) : nullptr;
    if (!row) return;
    // A record whose key is still in use stays, since deleting it would leave catalogue rows
    // pointing to a missing entry.
    if (DictionaryKeyUsed(*FTables, FKind, row->Index)) {
        if (ShowMessage) ShowMessage(DictionaryText("Эта запись используется в каталоге и не может быть удалена."));
        return;
    }
    if (TDBATableBase *table = Table(); table && table->Delete(row)) table->Save();
    // The grid is rebuilt whether or not the delete succeeded. After a delete the old cells would
    // still hold a pointer to the removed record.
    Fill();
}

void TMaterialDictionaryFrame::DelBtnClick()
{
    // The button needs a selection and at least two grid rows, so a single remaining row is not
    // deleted here.
    if (FSelRow < 0 || Grid->rowCount() < 2) return;
    DeleteGridRow(FSelRow);
    FSelRow = Grid->rowCount() >= 1 ? 0 : -1;
}

void TMaterialDictionaryFrame::CloseBtnClick()
{
    if (FOnClose) FOnClose();
}

// ---- classes ----

TClassMaterialFrame::TClassMaterialFrame(TCatalogueTables *tables, QWidget *parent)
    : TMaterialDictionaryFrame(TDictionary::Classes, tables, {DictionaryText("Наименование")}, parent), FClasses(tables->TableClasses)
{
    setObjectName(QStringLiteral("ClassMaterialFrame1"));
    // Replaces the object name Grid set by the base constructor, so lookups by name must use this
    // one.
    Grid->setObjectName(QStringLiteral("ClassTable"));
    ConnectGrid([this](int r, int c) { ClassTableMouseDown(r, c); }, [this](int r, int c) { ClassTableSetEditText(r, c); });
}

TDBATableBase *TClassMaterialFrame::Table() const { return FClasses; }

QString TClassMaterialFrame::NewRowText() const { return DictionaryText("Новый класс"); }

TAFolderBase *TClassMaterialFrame::NewDictionaryRow()
{
    if (!FClasses) return nullptr;
    TDBRowClass *c = FClasses->NewRow(nullptr);
    // A new class takes the type the dialog was set up for; otherwise the filter in Fill would
    // leave it out at the next refill.
    c->SetType(FType);
    if (c->IsModified) c->Post();
    return c;
}

// The type is set before Fill, which filters by it. The first row is preselected, so OK without a
// click takes it. The result counts grid rows and is 1 for an empty dictionary too, because of the
// blank row.
int TClassMaterialFrame::Setup(TAFolderBase *material, int32_t type)
{
    FType = type;
    FMaterial = material;
    Fill();
    FSelRow = 0;
    return Grid->rowCount();
}

void TClassMaterialFrame::Fill()
{
    // This value of FType leaves the grid as it is, with no reset and no filling.
    if (FType == -1985) return;
    FFilling = true;
    ResetGrid();
    int gridRow = 0;
    if (FClasses)
        for (TDBRowClass *r : FClasses->Rows)
            if (r->Type == FType) SetGridRow(gridRow++, r, {r->GetName()});
    FFilling = false;
}

void TClassMaterialFrame::StoreRow(int gridRow)
{
    TAFolderBase *row = RowAt(gridRow);
    if (!row) return;
    row->SetName(Cell(gridRow, 0));
    if (row->IsModified) row->Post();
}

void TClassMaterialFrame::OkBtnClick()
{
    TAFolderBase *row = FSelRow >= 0 ? RowAt(FSelRow) : nullptr;
    // On a blank row OK does nothing and the dialog stays open.
    if (!row) return;
    if (int32_t *column = MaterialDictionaries::ColumnsOf(FMaterial).Class) {
        // The material is marked modified only when the class really changes, but Post is called
        // either way.
        if (*column != row->Index) {
            *column = row->Index;
            FMaterial->IsModified = true;
        }
        FMaterial->Post();
    }
    if (FOnClose) FOnClose();
}

void TClassMaterialFrame::ClassTableMouseDown(int row, int column)
{
    // A press outside the cells keeps the earlier selection, unlike in the vendor and unit grids,
    // which clear it.
    if (column >= 0 && row >= 0) FSelRow = row;
}

void TClassMaterialFrame::ClassTableSetEditText(int row, int) { StoreRow(row); }

// ---- vendors ----

TVendorMaterialFrame::TVendorMaterialFrame(TCatalogueTables *tables, QWidget *parent)
    : TMaterialDictionaryFrame(TDictionary::Vendors, tables, {DictionaryText("Наименование"), DictionaryText("Коментарий")}, parent),
      FVendors(tables->TableVendors)
{
    setObjectName(QStringLiteral("VendorMaterialFrame1"));
    Grid->setObjectName(QStringLiteral("VendorTable"));
    ConnectGrid([this](int r, int c) { VendorTableMouseDown(r, c); }, [this](int r, int c) { VendorTableSetEditText(r, c); });
}

TDBATableBase *TVendorMaterialFrame::Table() const { return FVendors; }

QString TVendorMaterialFrame::NewRowText() const { return DictionaryText("Новый производитель"); }

TAFolderBase *TVendorMaterialFrame::NewDictionaryRow() { return FVendors ? FVendors->NewRow(nullptr) : nullptr; }

// The caller's variable is set to -1 at once and gets a key on OK, so -1 afterwards means that
// nothing was chosen. The pointer is kept, so the variable must live as long as the frame can be
// used.
void TVendorMaterialFrame::SetResultTarget(int32_t *result)
{
    FResult = result;
    if (FResult) *FResult = -1;
    FSelRow = -1;
    Fill();
    FSelRow = 0;
}

void TVendorMaterialFrame::Fill()
{
    FFilling = true;
    ResetGrid();
    int gridRow = 0;
    if (FVendors)
        for (TDBRowVendor *r : FVendors->Rows) SetGridRow(gridRow++, r, {r->GetName(), r->About});
    FFilling = false;
}

void TVendorMaterialFrame::StoreRow(int gridRow)
{
    // The cast holds because Fill and AddBtnClick put nothing but vendor records into this grid.
    auto *row = static_cast<TDBRowVendor *>(RowAt(gridRow));
    if (!row) return;
    row->SetName(Cell(gridRow, 0));
    // Both columns are stored whichever one was edited. Post runs once for the pair, and only if
    // the row is marked modified.
    row->SetAbout(Cell(gridRow, 1));
    if (row->IsModified) row->Post();
}

void TVendorMaterialFrame::OkBtnClick()
{
    TAFolderBase *row = FSelRow >= 0 ? RowAt(FSelRow) : nullptr;
    if (!row) return;
    if (FResult) *FResult = row->Index;
    if (FOnClose) FOnClose();
}

// A press with no valid cell clears the selection, after which OK and Delete do nothing.
void TVendorMaterialFrame::VendorTableMouseDown(int row, int column) { FSelRow = column >= 0 && row >= 0 ? row : -1; }

void TVendorMaterialFrame::VendorTableSetEditText(int row, int) { StoreRow(row); }

// ---- units ----

TUnitMaterialFrame::TUnitMaterialFrame(TCatalogueTables *tables, QWidget *parent)
    : TMaterialDictionaryFrame(TDictionary::Units, tables, {DictionaryText("Наименование"), DictionaryText("Сокращение"), DictionaryText("Тип")}, parent),
      FUnits(tables->TableUnits)
{
    setObjectName(QStringLiteral("UnitMaterialFrame1"));
    Grid->setObjectName(QStringLiteral("UnitTable"));
    // A child of the frame, not of the grid: one combo box is laid over whichever type cell is
    // pressed and hidden the rest of the time.
    CalcTypeCombo = new QComboBox(this);
    CalcTypeCombo->setObjectName(QStringLiteral("CalcTypeCombo"));
    CalcTypeCombo->setEditable(false);
    CalcTypeCombo->hide();
    ConnectGrid([this](int r, int c) { UnitTableMouseDown(r, c); }, [this](int r, int c) { UnitTableSetEditText(r, c); });
    // The activated signal comes from a user's choice, not from setCurrentIndex, so placing the
    // combo over a cell does not store a type.
    connect(CalcTypeCombo, &QComboBox::activated, this, [this] { CalcTypeComboChange(); });
    // The combo has a fixed place in the frame and does not move with the cells. After scrolling
    // it would cover a different row, so it is hidden.
    for (QScrollBar *bar : {Grid->verticalScrollBar(), Grid->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { UnitTableTopLeftChanged(); });
}

TDBATableBase *TUnitMaterialFrame::Table() const { return FUnits; }

QString TUnitMaterialFrame::NewRowText() const { return DictionaryText("Новая единица измерения"); }

TAFolderBase *TUnitMaterialFrame::NewDictionaryRow() { return FUnits ? FUnits->NewRow(nullptr) : nullptr; }

// The types in allowed limit what the combo offers, not which units are listed. As in the class
// frame, the first row is preselected and the result is at least 1.
int TUnitMaterialFrame::Setup(TAFolderBase *material, const std::vector<int32_t> &allowed)
{
    FMaterial = material;
    FSelRow = -1;
    FillCalcTypes(allowed);
    Fill();
    FSelRow = 0;
    return Grid->rowCount();
}

void TUnitMaterialFrame::FillCalcTypes(const std::vector<int32_t> &allowed)
{
    CalcTypeCombo->clear();
    if (FTables->TableCalcTypes)
        for (TDBRowCalcType *t : FTables->TableCalcTypes->Rows)
            if (std::find(allowed.begin(), allowed.end(), t->Index) != allowed.end())
                CalcTypeCombo->addItem(t->GetName(), QVariant::fromValue<void *>(t));
}

void TUnitMaterialFrame::Fill()
{
    FFilling = true;
    ResetGrid();
    CalcTypeCombo->hide();
    // Turns a type key into its name by a linear search. An unknown key, or no type table, gives
    // an empty cell.
    const auto typeName = [this](int32_t key) {
        if (FTables->TableCalcTypes)
            for (const TDBRowCalcType *t : FTables->TableCalcTypes->Rows)
                if (t->Index == key) return t->GetName();
        return QString();
    };
    int gridRow = 0;
    if (FUnits)
        for (TDBRowUnit *r : FUnits->Rows) SetGridRow(gridRow++, r, {r->GetName(), r->ShortName, typeName(r->CalcType)});
    FFilling = false;
}

void TUnitMaterialFrame::StoreRow(int gridRow)
{
    auto *row = static_cast<TDBRowUnit *>(RowAt(gridRow));
    if (!row) return;
    row->SetName(Cell(gridRow, 0));
    row->SetShortName(Cell(gridRow, 1));
    if (FTables->TableCalcTypes)
        for (const TDBRowCalcType *t : FTables->TableCalcTypes->Rows)
            if (t->GetName() == Cell(gridRow, 2)) {
                row->SetCalcType(t->Index);
                break;
            }
    if (row->IsModified) row->Post();
}

void TUnitMaterialFrame::OkBtnClick()
{
    TAFolderBase *row = FSelRow >= 0 ? RowAt(FSelRow) : nullptr;
    if (!row) return;
    // Unlike for a class, the material is marked modified and posted even when it already had this
    // unit.
    if (int32_t *column = MaterialDictionaries::ColumnsOf(FMaterial).Unit) {
        *column = row->Index;
        FMaterial->IsModified = true;
        FMaterial->Post();
    }
    if (FOnClose) FOnClose();
}

void TUnitMaterialFrame::CloseBtnClick()
{
    // The combo is hidden first so that it is not left open over the grid if the frame is shown
    // again.
    CalcTypeCombo->hide();
    TMaterialDictionaryFrame::CloseBtnClick();
}

void TUnitMaterialFrame::UnitTableMouseDown(int row, int column)
{
    // The row being left is stored before FSelRow moves on, because StoreRow needs the old index.
    // Pressing the same row again stores it too.
    if (FSelRow >= 0) StoreRow(FSelRow);
    FSelRow = column >= 0 && row >= 0 ? row : -1;
    if (FSelRow < 0) return;
    // The combo opens over the third column, and only where there is a record; a press on any
    // other cell puts it away.
    if (column == 2 && RowAt(row)) PlaceCalcTypeCombo(row, column);
    else CalcTypeCombo->hide();
}

void TUnitMaterialFrame::PlaceCalcTypeCombo(int row, int column)
{
    CalcTypeCombo->show();
    CalcTypeCombo->raise();
    // The item of the cell's type, or the last one when none has its name.
    const QString shown = Cell(row, column);
    // With three items and no matching name, index 2 is taken. With no items this is -1, which
    // leaves the combo without a current item.
    int at = CalcTypeCombo->count() - 1;
    for (int i = 0; i < CalcTypeCombo->count(); ++i)
        if (CalcTypeCombo->itemText(i) == shown) {
            at = i;
            break;
        }
    CalcTypeCombo->setCurrentIndex(at);
    const QRect cell = Grid->visualRect(Grid->model()->index(row, column));
    // visualRect gives viewport coordinates, while the combo lives in the frame, hence the
    // mapping. A cell of 100 by 20 gets a combo of 101 by 21, shifted by one pixel each way.
    const QPoint topLeft = Grid->viewport()->mapTo(this, cell.topLeft()) + QPoint(1, 1);
    CalcTypeCombo->setGeometry(QRect(topLeft, QSize(cell.width() + 1, cell.height() + 1)));
}

void TUnitMaterialFrame::UnitTableSetEditText(int row, int) { StoreRow(row); }

void TUnitMaterialFrame::UnitTableTopLeftChanged() { CalcTypeCombo->hide(); }

void TUnitMaterialFrame::CalcTypeComboChange()
{
    if (FSelRow < 0 || FSelRow >= Grid->rowCount()) return;
    // Keeps cellChanged from storing the row while the cell text is set. StoreRow is then called
    // once below, when the new name can be read from the cell.
    FFilling = true;
    if (QTableWidgetItem *item = Grid->item(FSelRow, 2)) item->setText(CalcTypeCombo->currentText());
    else Grid->setItem(FSelRow, 2, new QTableWidgetItem(CalcTypeCombo->currentText()));
    FFilling = false;
    StoreRow(FSelRow);
}

// ---- the dialogs ----

TClassMaterialForm::TClassMaterialForm(TCatalogueTables *tables, QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("ClassMaterialForm"));
    // The frame is created with this form as parent, so it is destroyed with it. The tables
    // pointer is merely passed on and must stay valid while the dialog is open.
    ClassMaterialFrame1 = MaterialDictionaries::Embed(this, new TClassMaterialFrame(tables, this), DictionaryText("Класс"));
    FinishCreate();
}

TVendorMaterialForm::TVendorMaterialForm(TCatalogueTables *tables, QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("VendorMaterialForm"));
    VendorMaterialFrame1 = MaterialDictionaries::Embed(this, new TVendorMaterialFrame(tables, this), DictionaryText("Производитель"));
    // Called after Embed, when the frame, layout and caption are in place; the other two dialogs
    // keep the same order.
    FinishCreate();
}

TUnitMaterialForm::TUnitMaterialForm(TCatalogueTables *tables, QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("UnitMaterialForm"));
    // Embedding does not fill the grid. The caller still has to call Setup on the frame with the
    // material and its allowed types.
    UnitMaterialFrame1 = MaterialDictionaries::Embed(this, new TUnitMaterialFrame(tables, this), DictionaryText("Единицы измерения"));
    FinishCreate();
}

}
