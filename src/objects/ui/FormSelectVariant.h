#pragma once
// The execution variant dialog: the article's variants as a price grid (types as columns,
// colour pairs as rows) for the group chosen beside it. As a chooser, picking a priced cell
// gives the target objects that variant in one undo step; as a price editor, the grid's prices
// are edited and saved, and the last picked cell's key and price go back to the product.
#include "objects/Variants.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QTableWidget;
class QPushButton;
class CFurnitureTree;

namespace Objects {

class TFormSelectVariant : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectVariant(QWidget *parent = nullptr);

    void SetDatabases(TObjectDatabases *db) { FDb = db; }
    // Chooser (true) or price editor (false).
    void SetSelectMode(bool chooser);
    // Fills the grid for the node's article and selects the key's cell.
    void LoadForObject(CFurnitureNode *node, CFurnitureTree *tree, const QString &key);
    // Fills the grid for an article (the product editor).
    void LoadForArticle(const QString &article, const QString &key);
    void FillPrices();
    QString SelectedGroup() const;
    // The key of a grid cell (column, row from 1).
    QString CellKey(int column, int row) const;
    // Applies a cell as chooser: its variant to the targets in one undo step.
    bool PickCell(int column, int row);
    // The price editor's save: the shown group's prices as the grid holds them, a cell typed
    // into stored and an emptied one removing its variant.
    void SaveClick();
    // The grid as tall as its rows and as wide as its columns' texts (at most the main window
    // and the colour column).
    void FitGrid();
    // The views drawn again after an undo or redo of a variant change.
    void RenderAfterUndo();
    // The main window's width the grid may take (none: the screen's).
    std::function<int()> MainWindowWidth;

    CFurnitureNode *FNode = nullptr;
    CFurnitureTree *FTree = nullptr;
    // The selected top-level objects when no single node is the target.
    std::function<std::vector<CFurnitureNode *>()> SelectedObjects;
    std::function<void()> RequestRender;
    // The chooser's picked cell shown in the object parameters: its price text and its key.
    std::function<void(const QString &price, const QString &key)> ShowPickedCell;
    QString FVariantKey, FVariantPrice;
    TVariantContext Context;

    QTableWidget *sgVariant = nullptr;
    QListWidget *lbVid = nullptr;
    QPushButton *btSave = nullptr, *btClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Fill(const QString &key);
    // The grid's headers of the editor for an article without variants: the distinct names of
    // the whole table (tables of 100 rows or more give none).
    QStringList FallbackHeaders(bool types) const;
    QLabel *lblVid = nullptr;
    bool FSelectMode = true;
    bool FLoading = false;
    TObjectDatabases *FDb = nullptr;
};

}
