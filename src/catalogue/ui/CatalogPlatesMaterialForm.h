#pragma once
// "Редактирование каталога материалов": the decor materials of the catalogue (folders and
// items of "WallMaterials") with an editor of one decor's name and texture placement. The plate
// and edge pages are kept hidden. Closing after a change saves the catalogue and puts the
// catalogue's present values on every material slot of the document's visible objects.
#include "startup/ui/NkForm.h"

#include <cstdint>
#include <functional>

class CFurnitureTree;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
namespace InfoFurniture { class IInfoProgress; }
class TInfoFurnitureTree;

namespace Catalogue {
class TAFolderBase;
class TCatalogueDatabases;
class TDBRowWallMaterial;
class TFrameABaseTree;
}

// The editor of one decor material: name, texture sizes in millimetres, offsets in percent of
// the texture, angle in degrees and the stretch switch. A folder is not edited here (the tree
// renames it). Enter or leaving a field stores the row; an empty name is refused.
class TDBRowWallMaterialFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDBRowWallMaterialFrame(QWidget *parent = nullptr);
    void SetRow(Catalogue::TAFolderBase *row);
    Catalogue::TDBRowWallMaterial *Material() const { return FMaterial; }
    // Writes the placement fields into the shown decor and posts it.
    void StoreRow();
    void MaterialNameExit();
    bool FChanged = false;

    QLineEdit *MaterialName;
    QSpinBox *feSizeU, *feSizeV, *feMoveU, *feMoveV, *feAngle;
    QCheckBox *isStretchTexture;
    QLabel *ColorName;

private:
    bool FBusy = false;
    Catalogue::TDBRowWallMaterial *FMaterial = nullptr;
};

class TDBWallMaterialFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDBWallMaterialFrame(QWidget *parent = nullptr);
    void SetTables(Catalogue::TCatalogueDatabases *db);
    // "Добавить текстуры...": each picture chosen becomes a decor of the current folder (the
    // folder of the current decor) with a render material of its own textured with it, the
    // picture kept below "\Textures". Pictures that do not read are named in one message at the
    // end and add nothing.
    void AddTexturesClick();
    // The pictures to add (a file dialog unless a test sets its own); empty for cancel.
    std::function<QStringList()> ChoosePictures;
    Catalogue::TFrameABaseTree *FrameABaseTree1;
    TDBRowWallMaterialFrame *DBRowWallMaterialFrame1;
    class TMaterialAddProgressDlg *MaterialAddProgress;

private:
    Catalogue::TCatalogueDatabases *FDb = nullptr;
};

class TDBCatalogPlatesMaterialForm : public TNkForm {
    Q_OBJECT
public:
    explicit TDBCatalogPlatesMaterialForm(QWidget *parent = nullptr);
    // The catalogue the form shows from its next showing on (none: an empty tree).
    void SetDatabases(Catalogue::TCatalogueDatabases *db);
    void SetSceneTree(CFurnitureTree *tree) { FSceneTree = tree; }

    QTabWidget *PageControl1;
    TDBWallMaterialFrame *DBWallMaterialFrame1;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    Catalogue::TCatalogueDatabases *FDb = nullptr;
    CFurnitureTree *FSceneTree = nullptr;
};

// Sets every material slot of the visible leaves of the tree to its own material again, so that
// each takes the catalogue's present render material, texture and placement; reported through
// the progress (when given) as "Переналожение материалов". Returns the number of slots set.
// A cancelled progress throws out of here, the slots done so far keeping their new state.
int ReapplyCatalogueMaterials(TInfoFurnitureTree *tree, InfoFurniture::IInfoProgress *progress);
