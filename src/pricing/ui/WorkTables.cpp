/*
 * Builds the editor for a work table's columns and the panel that computes the table and shows it
 * in a grid. Opening the dialog reads the definitions from the table's file into the rows; Ok
 * checks the rows, copies them back and writes the file. The preview owns the dialog and computes
 * from the dialog's settings object, so accepted columns take effect without another read. Row
 * order carries meaning throughout: name and count first, the user's columns next, cost last. Row
 * widgets, stored fields and check results are matched by position alone.
 */
#include "pricing/ui/WorkTables.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "pricing/ui/DataSource.h"
#include "scripting/ScriptEngine.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pricing {

int TTableSettingsFrame::FrameCounter = 0;
int TTableSettingsForm::ColumnCounter = 0;

TColumnSettingsFrame::TColumnSettingsFrame(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(22);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    DeleteBtn = new QToolButton(this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    DeleteBtn->setAutoRaise(true);
    DeleteBtn->setFixedSize(21, 21);
    DeleteBtn->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    ColumnName = new QLineEdit(this);
    ColumnName->setObjectName(QStringLiteral("ColumnName"));
    ColumnName->setFixedWidth(200);
    ColumnType = new QComboBox(this);
    ColumnType->setObjectName(QStringLiteral("ColumnType"));
    // StoreTo writes the index of the chosen item as the column's type and LoadFrom maps the type
    // back to an index, so the order of these two items must not change.
    ColumnType->addItems({QStringLiteral("Число"), QStringLiteral("Скрипт")});
    ColumnType->setCurrentIndex(1);
    ColumnScript = new QLineEdit(this);
    ColumnScript->setObjectName(QStringLiteral("ColumnScript"));
    ColumnScript->setFixedWidth(186);
    ColumnValue = new TFloatEdit(this);
    ColumnValue->setObjectName(QStringLiteral("ColumnValue"));
    // As wide as the script field: one of the two is shown at a time in a user's row, so the fault
    // mark keeps its place when the type changes.
    ColumnValue->setFixedWidth(186);
    ColumnValue->SetSpinWidth(0);
    ColumnValue->WriteMax(100000000);
    ColumnValue->SetIncrement(1);
    ErrorIndikator = new QFrame(this);
    ErrorIndikator->setObjectName(QStringLiteral("ErrorIndikator"));
    ErrorIndikator->setFixedSize(17, 17);
    ErrorIndikator->setAutoFillBackground(true);
    for (QWidget *w : std::initializer_list<QWidget *>{DeleteBtn, ColumnName, ColumnType, ColumnScript, ColumnValue, ErrorIndikator})
        row->addWidget(w);
    row->addStretch();
    SetFault(false);
    connect(DeleteBtn, &QToolButton::clicked, this, &TColumnSettingsFrame::DeleteBtnClick);
    connect(ColumnType, &QComboBox::currentIndexChanged, this, [this] { ColumnTypeChange(); });
    // The type was set before the signal was connected, so the first choice between script and
    // value field has to be made by hand.
    ColumnTypeChange();
}

void TColumnSettingsFrame::DeleteBtnClick()
{
    if (FOnDelete) FOnDelete(this);
}

void TColumnSettingsFrame::ColumnTypeChange()
{
    ColumnScript->setVisible(ColumnType->currentIndex() == 1);
    ColumnValue->setVisible(ColumnType->currentIndex() == 0);
}

void TColumnSettingsFrame::SetLocked(bool locked)
{
    // The fixed rows keep their names; the "Cost" row's script stays editable.
    DeleteBtn->setEnabled(!locked);
    ColumnName->setEnabled(!locked);
}

void TColumnSettingsFrame::StoreTo(FIELDSETTINGS &definition) const
{
    // isHidden tells whether the row itself was hidden, not whether it is on screen. A row in a
    // closed dialog still writes; isVisible would skip it.
    if (isHidden()) return;
    definition.Name = ColumnName->text();
    // Only the member that belongs to the type is written below, the other keeps what the caller
    // had there. Both callers therefore pass freshly made definitions.
    definition.Type = static_cast<uint8_t>(ColumnType->currentIndex());
    if (definition.Type == FIELDSETTINGS::Number) definition.Value = static_cast<float>(ColumnValue->Value());
    else definition.ScriptText = ColumnScript->text();
}

void TColumnSettingsFrame::LoadFrom(const FIELDSETTINGS &definition)
{
    ColumnName->setText(definition.Name);
    ColumnType->setCurrentIndex(definition.Type == FIELDSETTINGS::Number ? 0 : 1);
    if (definition.Type == FIELDSETTINGS::Number) ColumnValue->WriteValue(definition.Value);
    else ColumnScript->setText(definition.ScriptText);
    // The type box signals only a change of index. A script loaded into a new row finds index 1
    // already set, so the fields are switched here without relying on the signal.
    ColumnTypeChange();
}

void TColumnSettingsFrame::SetFault(bool fault)
{
    FFault = fault;
    QPalette p = ErrorIndikator->palette();
    // Without a fault the mark takes the row's own button colour and so blends in, while its space
    // in the row stays taken.
    p.setColor(QPalette::Window, fault ? QColor(Qt::red) : palette().color(QPalette::Button));
    ErrorIndikator->setPalette(p);
}

TTableSettingsFrame::TTableSettingsFrame(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *box = new QWidget(scroll);
    FRows = new QVBoxLayout(box);
    FRows->setContentsMargins(0, 0, 0, 0);
    FRows->setSpacing(1);
    // The stretch stays the last layout item and keeps the rows at the top. Rows are inserted
    // before it, at the same index they have in FColumns.
    FRows->addStretch();
    scroll->setWidget(box);
    outer->addWidget(scroll);
    // Each row goes before the last one, so the order becomes "Name", "Count", "Cost".
    FCostColumn = AddColumn(QStringLiteral("Cost"), true);
    FNameColumn = AddColumn(QStringLiteral("Name"), true);
    FCountColumn = AddColumn(QStringLiteral("Count"), true);
    FCostColumn->ColumnType->setCurrentIndex(1);
    FNameColumn->ColumnType->setCurrentIndex(1);
    FCountColumn->ColumnType->setCurrentIndex(0);
    // The type of a fixed row is set above and then hidden, yet StoreTo still reads it. Setting
    // the types after this loop would leave Count on the script type's fields, as the handler is
    // gone by then.
    for (TColumnSettingsFrame *fixed : {FNameColumn, FCountColumn, FCostColumn}) {
        fixed->ColumnType->hide();
        fixed->ColumnValue->hide();
        fixed->ColumnScript->setVisible(fixed == FCostColumn);
        // The fixed rows keep their controls as set here whatever the type shows.
        disconnect(fixed->ColumnType, nullptr, fixed, nullptr);
    }
}

TTableSettingsFrame::~TTableSettingsFrame() = default;

TColumnSettingsFrame *TTableSettingsFrame::AddColumn(const QString &name, bool locked)
{
    auto *row = new TColumnSettingsFrame(FRows->parentWidget());
    row->FOnDelete = [this](TColumnSettingsFrame *r) { RemoveColumn(r); };
    row->SetLocked(locked);
    row->setObjectName(QStringLiteral("Frame") + QString::number(++FrameCounter));
    row->ColumnName->setText(name);
    // A new row goes before the last one: with Name, Count, Cost the index is 2, giving Name,
    // Count, new, Cost. The index is taken before the insert, which invalidates the iterator.
    const auto at = FColumns.empty() ? FColumns.end() : FColumns.end() - 1;
    const int index = static_cast<int>(at - FColumns.begin());
    FColumns.insert(at, row);
    FRows->insertWidget(index, row);
    row->show();
    return row;
}

// Takes the row out of both the list and the layout, so their indexes keep matching. The widget is
// hidden but not deleted: the call comes from the click of the row's own button, which must
// survive its signal. It remains a child of the scrolled box.
void TTableSettingsFrame::RemoveColumn(TColumnSettingsFrame *row)
{
    row->hide();
    FColumns.erase(std::remove(FColumns.begin(), FColumns.end(), row), FColumns.end());
    FRows->removeWidget(row);
}

// Index 2 is the first user column as long as more than three rows exist. With five rows it is
// removed twice, leaving Name, Count and Cost.
void TTableSettingsFrame::RemoveUserColumns()
{
    while (FColumns.size() > 3) RemoveColumn(FColumns[2]);
}

// Writes one definition per row in the order of FColumns. LoadColumns relies on that order, since
// it recognises the fixed rows by position and not by name.
void TTableSettingsFrame::StoreColumns(CWorkCalculatedSetiings &settings) const
{
    settings.Clear();
    for (const TColumnSettingsFrame *row : FColumns) row->StoreTo(*settings.Add());
}

void TTableSettingsFrame::LoadColumns(const CWorkCalculatedSetiings &settings)
{
    if (settings.Fields.empty()) return;
    RemoveUserColumns();
    // Skips the first two definitions and the last one: of five, those at 2 and 3 become user
    // rows. Each is inserted before Cost, so their order is kept. Three or fewer definitions give
    // no user rows.
    for (std::size_t i = 2; i + 1 < settings.Fields.size(); ++i) AddColumn(QString(), false)->LoadFrom(settings.Fields[i]);
    FCostColumn->ColumnScript->setText(settings.Fields.back().ScriptText);
}

Scripting::TScriptEngine &TTableSettingsFrame::CheckEngine()
{
    if (!WorkCalculatedScript) WorkCalculatedScript = std::make_unique<Scripting::TScriptEngine>();
    return *WorkCalculatedScript;
}

bool TTableSettingsFrame::CheckColumns()
{
    // One definition per row, at the same index, so the row number reported by the check leads
    // straight back to the widget to mark. A negative number means that no row is at fault.
    std::vector<FIELDSETTINGS> rows(FColumns.size());
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        // Marks from an earlier check are cleared on every row first, as the check reports a
        // single row.
        FColumns[i]->SetFault(false);
        FColumns[i]->StoreTo(rows[i]);
    }
    const TColumnsCheck check = CheckWorkColumns(rows, CheckEngine());
    if (check.Row < 0) return true;
    FColumns[static_cast<std::size_t>(check.Row)]->SetFault(true);
    ShowMessage(window(), QMessageBox::Critical, QStringLiteral("Внимание"), check.Message);
    return false;
}

TTableSettingsForm::TTableSettingsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TableSettingsForm"));
    setWindowTitle(QStringLiteral("Настройка таблицы"));
    resize(640, 480);
    auto *layout = new QHBoxLayout(this);
    TableSettingsFrame1 = new TTableSettingsFrame(this);
    TableSettingsFrame1->setObjectName(QStringLiteral("TableSettingsFrame1"));
    layout->addWidget(TableSettingsFrame1, 1);
    auto *panel = new QVBoxLayout;
    OkBtn = new QPushButton(QStringLiteral("Ok"), this);
    AddColumnBtn = new QPushButton(QStringLiteral("Добавить"), this);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    // With autoDefault on, Enter typed in a name or script field would press one of these buttons
    // and could close the dialog.
    for (QPushButton *b : {OkBtn, AddColumnBtn, CancelBtn}) b->setAutoDefault(false);
    panel->addWidget(OkBtn);
    panel->addWidget(AddColumnBtn);
    panel->addStretch();
    panel->addWidget(CancelBtn);
    layout->addLayout(panel);
    connect(OkBtn, &QPushButton::clicked, this, &TTableSettingsForm::OkBtnClick);
    connect(AddColumnBtn, &QPushButton::clicked, this, &TTableSettingsForm::AddColumnBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TTableSettingsForm::~TTableSettingsForm() = default;

void TTableSettingsForm::ShowSettings(const QString &name)
{
    // The name must be set before exec, because showing the dialog already loads the file of that
    // name.
    FTableName = name;
    exec();
}

bool TTableSettingsForm::LoadTableSettings()
{
    QString error;
    const bool loaded = LoadWorkTableFile(FTableName, FSettings, &error);
    if (!error.isEmpty()) ShowMessage(this, QMessageBox::Warning, QStringLiteral("Внимание"), error);
    return loaded;
}

bool TTableSettingsForm::SaveTableSettings()
{
    QString error;
    if (SaveWorkTableFile(FTableName, FSettings, &error)) return true;
    ShowMessage(this, QMessageBox::Critical, QStringLiteral("Внимание"), error);
    return false;
}

void TTableSettingsForm::FormShow()
{
    // When nothing could be loaded the rows stay as they are; on the first opening these are the
    // three fixed ones.
    if (LoadTableSettings()) TableSettingsFrame1->LoadColumns(FSettings);
}

void TTableSettingsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Loading then would overwrite edits not yet saved.
    if (!event->spontaneous()) FormShow();
}

// The check comes first, so faulty rows never reach FSettings or the file. A failed save keeps the
// dialog open with the rows as entered, while FSettings already holds the new columns.
void TTableSettingsForm::OkBtnClick()
{
    if (!TableSettingsFrame1->CheckColumns()) return;
    TableSettingsFrame1->StoreColumns(FSettings);
    if (SaveTableSettings()) accept();
}

void TTableSettingsForm::AddColumnBtnClick()
{
    TableSettingsFrame1->AddColumn(QStringLiteral("Column") + QString::number(++ColumnCounter), false);
}

int TWorkTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children: Qt asks with a valid parent for the rows below a cell, and a flat
    // table has to answer 0.
    return parent.isValid() ? 0 : static_cast<int>(FTable.Records.size());
}

int TWorkTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FTable.Fields.size());
}

QVariant TWorkTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return FTable.Text(static_cast<std::size_t>(index.row()), index.column());
}

QVariant TWorkTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get no text. The section is checked against the current fields, whose
    // number can differ after each computation.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(FTable.Fields.size()))
        return {};
    return FTable.Fields[static_cast<std::size_t>(section)].Name;
}

// The table has already changed when this is called; the reset only makes attached views ask again
// for counts, headers and cells.
void TWorkTableModel::Reload()
{
    beginResetModel();
    endResetModel();
}

TWorkCalculatedPreview::TWorkCalculatedPreview(const QString &name, QWidget *parent) : QWidget(parent)
{
    // The object name doubles as the table's name: both the editor and the computation pass it on
    // to find the file, so renaming the widget switches to another table.
    setObjectName(name);
    setMinimumHeight(213);
    resize(656, 213);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WorkName = new QLabel(this);
    QFont bold = WorkName->font();
    bold.setBold(true);
    WorkName->setFont(bold);
    layout->addWidget(WorkName);
    auto *body = new QHBoxLayout;
    WorkTablePreview = new QTableView(this);
    WorkTablePreview->setObjectName(QStringLiteral("WorkTablePreview"));
    WorkTablePreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model keeps a reference to FTable and no copy, so results must be written into this same
    // object and then announced with Reload.
    WorkTableData = new TWorkTableModel(FTable, this);
    WorkTableSource = new TDataSource(WorkTableData, this);
    WorkTableSource->Feed(WorkTablePreview);
    body->addWidget(WorkTablePreview, 1);
    auto *panel = new QVBoxLayout;
    SetTableSettings = new QToolButton(this);
    SetTableSettings->setObjectName(QStringLiteral("SetTableSettings"));
    SetTableSettings->setText(QStringLiteral("Настроить таблицу ..."));
    SetTableSettings->setToolTip(QStringLiteral("Настроить количество полей данных"));
    PreviewResult = new QToolButton(this);
    PreviewResult->setObjectName(QStringLiteral("PreviewResult"));
    PreviewResult->setText(QStringLiteral("Просмотр результата"));
    PreviewResult->setToolTip(QStringLiteral("Предварительный просмотр"));
    for (QToolButton *b : {SetTableSettings, PreviewResult}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        panel->addWidget(b);
    }
    panel->addStretch();
    body->addLayout(panel);
    layout->addLayout(body);
    FSettingsForm = std::make_unique<TTableSettingsForm>();
    connect(SetTableSettings, &QToolButton::clicked, this, &TWorkCalculatedPreview::SetTableSettingsClick);
    connect(PreviewResult, &QToolButton::clicked, this, &TWorkCalculatedPreview::PreviewResultClick);
}

TWorkCalculatedPreview::~TWorkCalculatedPreview() = default;

void TWorkCalculatedPreview::SetTableSettingsClick()
{
    FSettingsForm->ShowSettings(objectName());
}

void TWorkCalculatedPreview::ComputeWorkTable()
{
    // Without lines the previous table and its display stay untouched, and neither the file nor a
    // script engine is needed.
    if (FLines.empty()) return;
    // Definitions not yet read by the editor come from the table's file.
    if (FSettingsForm->FSettings.Fields.empty()) {
        FSettingsForm->FTableName = objectName();
        FSettingsForm->LoadTableSettings();
    }
    if (!WorkCalculatedScript) WorkCalculatedScript = std::make_unique<Scripting::TScriptEngine>();
    // The grid is off its table while the table is made anew.
    WorkTableSource->SetDataSet(nullptr);
    // The namespace is required: inside the class the bare name finds this method, which hides the
    // free function.
    Pricing::ComputeWorkTable(FLines, FSettingsForm->FSettings, *WorkCalculatedScript, FTable, [this](const QString &error) {
        ShowMessage(this, QMessageBox::Warning, QString(), error);
    });
    // Reset before the grid gets the model back, so that it starts from the new row and column
    // counts.
    WorkTableData->Reload();
    WorkTableSource->SetDataSet(WorkTableData);
}

}
