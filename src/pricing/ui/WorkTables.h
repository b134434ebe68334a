#pragma once
// The work tables of the price dialog's tab "Расчет работ": the table editor "Настройка таблицы"
// (`TTableSettingsForm` with its rows `TColumnSettingsFrame`) and the frame that computes and
// shows one table (`TWorkCalculatedPreview`). The dialog does not offer the tab; the frames
// compute the work lines they are given.
#include "pricing/WorkTable.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TFloatEdit;
namespace Scripting { class TScriptEngine; }

namespace Pricing {

// One row of the editor: delete button, name, type, script or value, and the fault mark.
class TColumnSettingsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TColumnSettingsFrame(QWidget *parent = nullptr);
    void ColumnTypeChange();
    void SetLocked(bool locked);
    // Only a shown row writes: name, type and the script or the value of its type.
    void StoreTo(FIELDSETTINGS &definition) const;
    void LoadFrom(const FIELDSETTINGS &definition);
    void SetFault(bool fault);
    bool Fault() const { return FFault; }
    // The delete button: the editor takes the row out (FOnDelete).
    void DeleteBtnClick();

    QToolButton *DeleteBtn;
    QLineEdit *ColumnName;
    QComboBox *ColumnType;
    QLineEdit *ColumnScript;
    TFloatEdit *ColumnValue;
    QFrame *ErrorIndikator;
    std::function<void(TColumnSettingsFrame *)> FOnDelete;

private:
    bool FFault = false;
};

// The rows of the editor: "Name", "Count", the own columns, "Cost".
class TTableSettingsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTableSettingsFrame(QWidget *parent = nullptr);
    ~TTableSettingsFrame() override;
    TColumnSettingsFrame *AddColumn(const QString &name, bool locked);
    void RemoveColumn(TColumnSettingsFrame *row);
    void RemoveUserColumns();
    void StoreColumns(CWorkCalculatedSetiings &settings) const;
    void LoadColumns(const CWorkCalculatedSetiings &settings);
    // Marks the first row at fault and shows why; false then.
    bool CheckColumns();

    std::vector<TColumnSettingsFrame *> FColumns;
    TColumnSettingsFrame *FNameColumn, *FCountColumn, *FCostColumn;
    // Numbers the rows' object names ("Frame1", ...), over all editors of the run.
    static int FrameCounter;

private:
    Scripting::TScriptEngine &CheckEngine();
    QVBoxLayout *FRows;
    // Checks the columns' scripts; made at the first check.
    std::unique_ptr<Scripting::TScriptEngine> WorkCalculatedScript;
};

class TTableSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TTableSettingsForm(QWidget *parent = nullptr);
    ~TTableSettingsForm() override;
    void ShowSettings(const QString &name);
    // Reads the table's file into `FSettings`: false when there is none or it is empty; a damaged
    // one is named in a message and left alone.
    bool LoadTableSettings();
    bool SaveTableSettings();
    void FormShow();
    void OkBtnClick();
    void AddColumnBtnClick();

    TTableSettingsFrame *TableSettingsFrame1;
    QPushButton *OkBtn, *AddColumnBtn, *CancelBtn;
    QString FTableName;
    CWorkCalculatedSetiings FSettings;
    // Numbers the names of new columns ("Column1", ...), over all editors of the run.
    static int ColumnCounter;

protected:
    void showEvent(QShowEvent *event) override;
};

// The computed table as a grid's model.
class TWorkTableModel : public QAbstractTableModel {
public:
    explicit TWorkTableModel(const TWorkTable &table, QObject *parent = nullptr) : QAbstractTableModel(parent), FTable(table) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reload();

private:
    const TWorkTable &FTable;
};

class TWorkCalculatedPreview : public QWidget {
    Q_OBJECT
public:
    TWorkCalculatedPreview(const QString &name, QWidget *parent = nullptr);
    ~TWorkCalculatedPreview() override;
    void SetTableSettingsClick();
    void PreviewResultClick() { ComputeWorkTable(); }
    void ComputeWorkTable();
    float GetCostTotal() const { return FTable.CostTotal(); }

    QLabel *WorkName;
    QToolButton *SetTableSettings, *PreviewResult;
    QTableView *WorkTablePreview;
    // The work lines; the dialog gives none.
    std::vector<CWorkTableData> FLines;
    std::unique_ptr<TTableSettingsForm> FSettingsForm;
    TWorkTable FTable;

    // The computed table as the grid's list, and the source that feeds the grid.
    TWorkTableModel *WorkTableData;
    class TDataSource *WorkTableSource;

private:
    std::unique_ptr<Scripting::TScriptEngine> WorkCalculatedScript;  // made at the first computation
};

}
