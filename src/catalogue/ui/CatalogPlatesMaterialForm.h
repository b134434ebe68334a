#pragma once
// "Редактирование каталога материалов": the decor materials of the catalogue (folders and
// items of "WallMaterials") with the decor editor. The plate and edge pages are kept hidden.
// Closing after a change saves the catalogue and puts the catalogue's present values on every
// material slot of the document's visible objects; a save that fails puts nothing, a Cancel in
// the progress says "Отмена действия" and leaves the slots not yet reached as they were.
#include "catalogue/ui/MaterialDecorEditor.h"
#include "startup/ui/NkForm.h"

#include <cstdint>
#include <functional>
#include <vector>

class CFurnitureTree;
class QTabWidget;
namespace InfoFurniture { class IInfoProgress; }
class TInfoFurnitureTree;

namespace Catalogue {
class TCatalogueDatabases;
class TDBEdgeMaterialFrame;
class TDBPlatesMaterialFrame;
}

class TDBCatalogPlatesMaterialForm : public TNkForm {
    Q_OBJECT
public:
    explicit TDBCatalogPlatesMaterialForm(QWidget *parent = nullptr);
    // The catalogue the form shows from its next showing on (none: an empty tree).
    void SetDatabases(Catalogue::TCatalogueDatabases *db);
    void SetSceneTree(CFurnitureTree *tree) { FSceneTree = tree; }

    // Runs the decor tree's "Новый обьект": a new decor in the chosen folder.
    void FrameABaseTree1NewObjectBtnClick();

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;  // plates and edges hidden, decors shown
    Catalogue::TDBPlatesMaterialFrame *DBPlatesMaterialFrame1;
    Catalogue::TDBEdgeMaterialFrame *DBEdgeMaterialFrame1;
    TDBWallMaterialFrame *DBWallMaterialFrame1;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    std::vector<Catalogue::TMaterialRowEditor *> Editors() const;
    Catalogue::TCatalogueDatabases *FDb = nullptr;
    CFurnitureTree *FSceneTree = nullptr;
};

// Sets every material slot of the visible leaves of the tree to its own material again, so that
// each takes the catalogue's present render material, texture and placement; reported through
// the progress (when given) as "Переналожение материалов". Returns the number of slots set.
// A cancelled progress throws out of here, the slots done so far keeping their new state.
int ReapplyCatalogueMaterials(TInfoFurnitureTree *tree, InfoFurniture::IInfoProgress *progress);
