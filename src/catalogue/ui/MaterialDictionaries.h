#pragma once
// The dictionary dialogs of the material catalogue: "Класс" (classes of one type), "Производитель"
// (vendors) and "Единицы измерения" (units with their calculation type). Each dialog holds one
// frame: a grid of the rows, OK to choose one, Add, Delete (refused for a record the catalogue
// uses) and Close. Grid rows count from 0 (the titles are the grid's header).
#include "catalogue/Dictionaries.h"
#include "startup/ui/NkForm.h"

#include <QFrame>
#include <functional>
#include <vector>

class QComboBox;
class QTableWidget;
class QPushButton;

namespace Catalogue {

class TAFolderBase;
class TDBATableBase;
class TDBTableClass;
class TDBTableUnits;
class TDBTableVendors;
struct TCatalogueTables;

// What the three frames share: the grid, the buttons, the chosen row and the close.
class TMaterialDictionaryFrame : public QFrame {
    Q_OBJECT
public:
    virtual void Fill() = 0;
    virtual void StoreRow(int gridRow) = 0;
    // Removes the row's record from its table and the database, then fills the grid again.
    void DeleteGridRow(int gridRow);
    void AddBtnClick();
    void DelBtnClick();
    virtual void OkBtnClick() = 0;
    virtual void CloseBtnClick();

    int SelRow() const { return FSelRow; }
    TAFolderBase *RowAt(int gridRow) const;
    std::function<void(const QString &)> ShowMessage;
    // Called by Close and after OK; the dialog sets it to its own close.
    std::function<void()> FOnClose;

    QTableWidget *Grid;
    QPushButton *OkBtn, *AddBtn, *DelBtn, *CloseBtn;

protected:
    TMaterialDictionaryFrame(TDictionary kind, TCatalogueTables *tables, const QStringList &titles, QWidget *parent);
    virtual TDBATableBase *Table() const = 0;
    virtual TAFolderBase *NewDictionaryRow() = 0;
    virtual QString NewRowText() const = 0;
    // The grid back to one empty data row.
    void ResetGrid();
    void SetGridRow(int gridRow, TAFolderBase *row, const QStringList &cells);
    QString Cell(int gridRow, int column) const;
    // Connects the grid's press and edit to the frame's own handlers.
    void ConnectGrid(std::function<void(int, int)> mouseDown, std::function<void(int, int)> setEditText);

    TDictionary FKind;
    TCatalogueTables *FTables;
    int FSelRow = -1;
    bool FFilling = false;
};

class TClassMaterialFrame : public TMaterialDictionaryFrame {
    Q_OBJECT
public:
    explicit TClassMaterialFrame(TCatalogueTables *tables, QWidget *parent = nullptr);
    // Classes of `type` (1 plates, 5 edges) for `material` (a plate or edge material or folder),
    // whose class OK sets. Gives the number of data rows of the grid.
    int Setup(TAFolderBase *material, int32_t type);
    void Fill() override;
    void StoreRow(int gridRow) override;
    void OkBtnClick() override;
    // A press on a cell chooses its row; elsewhere the choice stays.
    void ClassTableMouseDown(int row, int column);
    void ClassTableSetEditText(int row, int column);

    TDBTableClass *FClasses;
    int32_t FType = -1985; // no type given yet: the grid stays empty
    TAFolderBase *FMaterial = nullptr;

protected:
    TDBATableBase *Table() const override;
    TAFolderBase *NewDictionaryRow() override;
    QString NewRowText() const override;
};

class TVendorMaterialFrame : public TMaterialDictionaryFrame {
    Q_OBJECT
public:
    explicit TVendorMaterialFrame(TCatalogueTables *tables, QWidget *parent = nullptr);
    // `result` is set to -1 now and to the chosen vendor's key by OK.
    void SetResultTarget(int32_t *result);
    void Fill() override;
    void StoreRow(int gridRow) override;
    void OkBtnClick() override;
    // A press on a cell chooses its row, a press elsewhere none.
    void VendorTableMouseDown(int row, int column);
    void VendorTableSetEditText(int row, int column);

    TDBTableVendors *FVendors;
    int32_t *FResult = nullptr;

protected:
    TDBATableBase *Table() const override;
    TAFolderBase *NewDictionaryRow() override;
    QString NewRowText() const override;
};

class TUnitMaterialFrame : public TMaterialDictionaryFrame {
    Q_OBJECT
public:
    explicit TUnitMaterialFrame(TCatalogueTables *tables, QWidget *parent = nullptr);
    // Units for `material`, whose unit OK sets, with the calculation types of `allowed` offered.
    int Setup(TAFolderBase *material, const std::vector<int32_t> &allowed);
    // The combo's items: the calculation types whose keys are in `allowed`, in table order.
    void FillCalcTypes(const std::vector<int32_t> &allowed);
    void Fill() override;
    void StoreRow(int gridRow) override;
    void OkBtnClick() override;
    void CloseBtnClick() override;
    // Stores the row left, chooses the pressed one and floats the combo over a type cell.
    void UnitTableMouseDown(int row, int column);
    void UnitTableSetEditText(int row, int column);
    // The grid scrolled: the combo no longer sits over its cell.
    void UnitTableTopLeftChanged();
    void CalcTypeComboChange();

    TDBTableUnits *FUnits;
    TAFolderBase *FMaterial = nullptr;
    // Pick-only; floats over the type cell being edited.
    QComboBox *CalcTypeCombo;

protected:
    TDBATableBase *Table() const override;
    TAFolderBase *NewDictionaryRow() override;
    QString NewRowText() const override;

private:
    void PlaceCalcTypeCombo(int row, int column);
};

class TClassMaterialForm : public TNkForm {
    Q_OBJECT
public:
    explicit TClassMaterialForm(TCatalogueTables *tables, QWidget *parent = nullptr);
    int Setup(TAFolderBase *material, int32_t type) { return ClassMaterialFrame1->Setup(material, type); }
    TClassMaterialFrame *ClassMaterialFrame1;
};

class TVendorMaterialForm : public TNkForm {
    Q_OBJECT
public:
    explicit TVendorMaterialForm(TCatalogueTables *tables, QWidget *parent = nullptr);
    void SetResultTarget(int32_t *result) { VendorMaterialFrame1->SetResultTarget(result); }
    TVendorMaterialFrame *VendorMaterialFrame1;
};

class TUnitMaterialForm : public TNkForm {
    Q_OBJECT
public:
    explicit TUnitMaterialForm(TCatalogueTables *tables, QWidget *parent = nullptr);
    int Setup(TAFolderBase *material, const std::vector<int32_t> &allowed)
    {
        return UnitMaterialFrame1->Setup(material, allowed);
    }
    TUnitMaterialFrame *UnitMaterialFrame1;
};

}
