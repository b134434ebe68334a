#pragma once
// "Выбрать по имени": the document's top-level objects narrowed by a name filter and a tree of
// categories with check boxes; "Выделить" makes the objects chosen in the list the scene's
// selection. Confirmed filter texts form a history of ten in settings.ini.
#include "startup/ui/NkForm.h"

#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TInfoFurnitureTree;

namespace Regime {

class TFormSelectByName : public TNkForm {
    Q_OBJECT
public:
    // `iniPath`: the settings.ini of the history.
    explicit TFormSelectByName(QString iniPath, QWidget *parent = nullptr);

    void SetTree(TInfoFurnitureTree *tree) { FTree = tree; }
    std::function<void()> RequestRender;

    void RefillList();
    void LoadHistory();
    void btnOkClick();
    void btnSortClick();
    void FilterEntered();

    QListWidget *lstObjects;
    QComboBox *cbFilterName;
    QTreeWidget *tvFilter;
    QPushButton *btnOk, *btnCancel, *btnSelectAll, *btnSelectClear, *btnSelectInvert, *btnSort;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void NodeCheckedChange(QTreeWidgetItem *item);
    TInfoFurnitureTree *FTree = nullptr;
    QString FIniPath;
    std::vector<QTreeWidgetItem *> FCategories; // in the order of the categories
};

}
