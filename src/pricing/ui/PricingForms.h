#pragma once
// The small forms of pricing: "Надбавки" (the surcharges catalogue: name, percent, switch),
// "Сопутствующие материалы" (the accompanying-items catalogue with a selection mark) and
// "Валюта" (the conventional unit's rate and the currency name). A finished cell edit is written
// to its record at once, deletions saved at once; the caller saves the catalogue when a
// form closes. An empty table shows one blank data row.
#include "pricing/PriceLists.h"
#include "pricing/PriceUnit.h"
#include "startup/ui/NkForm.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
namespace Catalogue { struct TCatalogueTables; }

namespace Pricing {

class TFormDBAddition : public TNkForm {
    Q_OBJECT
public:
    explicit TFormDBAddition(Catalogue::TCatalogueTables &tables, QWidget *parent = nullptr);
    // The grid from the table; `keepRows`: rows beyond the table stay (a showing of the form).
    void FillGrid(bool keepRows = false);
    void AddButtonClick();
    void DelButtonClick();
    // A click in column 2 switches the surcharge of that row.
    void SwitchRow(int row);
    // A cell chosen: every one may be; a click in column 2 switches the surcharge.
    bool sgAdditionsSelectCell(int column, int row);
    // A finished cell edit written to its surcharge.
    void sgAdditionsSetEditText(int column, int row, const QString &value);
    void SpeedButton1Click() { accept(); }

    QTableWidget *sgAdditions;
    QPushButton *AddButton, *DelButton, *SpeedButton1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Catalogue::TCatalogueTables &FTables;
};

class TFormDBAtts : public TNkForm {
    Q_OBJECT
public:
    // `rows`: the catalogue's items with the marks of those already in the project.
    TFormDBAtts(Catalogue::TCatalogueTables &tables, std::vector<TChosenAtt> rows, QWidget *parent = nullptr);
    // The catalogue's items as they stand now, with the marks set in the grid.
    std::vector<TChosenAtt> Chosen() const;
    void AddButtonClick();
    void DelButtonClick();
    void ToggleMark(int row);
    // A cell chosen: the number column is refused (false); a click in column 4 toggles the mark.
    bool sgAttsSelectCell(int column, int row);
    // A finished cell edit written to its item.
    void sgAttsSetEditText(int column, int row, const QString &value);
    void CloseButtonClick() { accept(); }

    QTableWidget *sgAtts;
    QPushButton *AddButton, *DelButton, *CloseButton;

private:
    void FillGrid(const std::vector<TChosenAtt> &rows);
    Catalogue::TCatalogueTables &FTables;
};

// "Валюта": "1 у.е. =" the rate, and the currency name. Closing stores both in settings.ini; a
// rate that is no number or not above 0 is refused with a message and the form stays open.
class TPriceUEForm : public TNkForm {
    Q_OBJECT
public:
    TPriceUEForm(TPriceUnit &unit, QString settingsPath, QWidget *parent = nullptr);
    QLineEdit *Edit1, *Edit2;
    QPushButton *BitBtn1;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    TPriceUnit &FUnit;
    QString FSettings;
};

}
