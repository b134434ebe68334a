#pragma once
// The dictionary dialogs of the material catalogue: "Класс" (classes of one type), "Производитель"
// (vendors) and "Единицы измерения" (units with their calculation type). A grid of the rows, OK
// to choose one, Add, Delete (refused for a record the catalogue uses) and Close.
#include "catalogue/Dictionaries.h"

#include <QDialog>
#include <functional>
#include <vector>

class QTableWidget;
class QPushButton;

namespace Catalogue {

class TAFolderBase;
struct TCatalogueTables;

class TMaterialDictionaryForm : public QDialog {
    Q_OBJECT
public:
    TMaterialDictionaryForm(TDictionary kind, TCatalogueTables *tables, QWidget *parent = nullptr);

    // Classes of `type` (1 plates, 5 edges); OK hands the chosen key to `choose`. Gives the
    // number of data rows of the grid.
    int Setup(int32_t type, std::function<void(int32_t key)> choose);
    // Units, with the calculation types of `allowed` keys offered.
    int SetupUnits(const std::vector<int32_t> &allowed, std::function<void(int32_t key)> choose);
    // Vendors: `result` is set to -1 now and to the chosen key by OK.
    void SetResultTarget(int32_t *result);

    void Fill();
    void StoreRow(int gridRow);
    void AddBtnClick();
    void DelBtnClick();
    void OkBtnClick();
    void CloseBtnClick();
    // A press on a grid cell chooses its row (a press outside the data rows keeps or clears it).
    void TableMouseDown(int row, int column);

    int SelRow() const { return FSelRow; }
    TAFolderBase *RowAt(int gridRow) const;
    std::function<void(const QString &)> ShowMessage;

    QTableWidget *Grid;
    QPushButton *OkBtn, *AddBtn, *DelBtn, *CloseBtn;

private:
    QString CalcTypeName(int32_t key) const;
    int32_t CalcTypeKey(const QString &name) const;
    void SetGridRow(int gridRow, TAFolderBase *row, const QStringList &cells);

    TDictionary FKind;
    TCatalogueTables *FTables;
    int FSelRow = -1;
    int32_t FType = -1985; // no type given yet: the class grid stays empty
    int32_t *FResult = nullptr;
    std::vector<int32_t> FAllowed;
    std::function<void(int32_t)> FChoose;
    bool FFilling = false;
};

}
