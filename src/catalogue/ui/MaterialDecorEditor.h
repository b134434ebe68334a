#pragma once
// The decor material editor: the decors of walls, floors and ceilings ("WallMaterials") and
// their folders, each with a name, a render material and a texture mapping (width, height,
// offsets, angle, stretch).
#include "catalogue/ui/MaterialRowEditor.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class TFloatEdit;

namespace Catalogue {
class TDBRowWallMaterial;
class TDBRowWallMaterialDir;
}
class TMaterialAddProgressDlg;

class TDBRowWallMaterialFrame : public Catalogue::TMaterialRowEditor {
    Q_OBJECT
public:
    explicit TDBRowWallMaterialFrame(QWidget *parent = nullptr);
    Catalogue::TDBRowWallMaterial *Material() const;
    Catalogue::TDBRowWallMaterialDir *FolderRow() const;
    Catalogue::TDBATableBase *FolderTable() const override;
    Catalogue::TDBATableBase *ItemTable() const override;
    // The name field left or Enter: the decor renamed (an empty name is refused) and posted.
    void MaterialNameExit();
    // Enter in the name field: as leaving it.
    void MaterialNameKeyDown(int key);
    void isStretchTextureClick();
    void EnableTextureFields(bool stretched);
    // A change in one of the five texture fields, with a material shown: stored.
    void ChangeTexture();
    // Enter in a texture field stores the row; a key on the stretch box does nothing.
    void feSizeUKeyDown(int key);
    void feSizeVKeyDown(int key);
    void feMoveUKeyDown(int key);
    void feMoveVKeyDown(int key);
    void feAngleKeyDown(int key);
    void isStretchTextureKeyDown(int key);

    QLineEdit *MaterialName;
    TFloatEdit *feSizeU, *feSizeV, *feMoveU, *feMoveV, *feAngle;
    QCheckBox *isStretchTexture;

protected:
    bool IsMaterial(Catalogue::TAFolderBase *row) const override;
    QString RenderName() const override;
    void ClearFields() override;
    void ShowFolderFields() override;
    void ShowMaterialFields() override;
    void StoreFolderFields() override;
    void StoreMaterialFields() override;
    void ApplyToFolder(Catalogue::TAFolderBase *folder, int mask) override;
    void SetFolderMode(bool on) override;
    void ShowName(const QString &name) override;
    void ColourSample(TInfoFurnitureNode *node) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void StoreOnEnter(int key);
};

class TDBWallMaterialFrame : public Catalogue::TMaterialCatalogueFrame {
    Q_OBJECT
public:
    explicit TDBWallMaterialFrame(QWidget *parent = nullptr);
    // "Добавить текстуры...": each picture chosen becomes a decor of the current folder (the
    // folder of the current decor) with a render material of its own textured with it, the
    // picture kept below "\Textures". Pictures that do not read are named in one message at the
    // end and add nothing.
    void AddTexturesClick();
    // A new decor row in the selected folder.
    void FrameABaseTree1NewObjectBtnClick();
    // The pictures to add (a file dialog unless a test sets its own); empty for cancel.
    std::function<QStringList()> ChoosePictures;
    TDBRowWallMaterialFrame *DBRowWallMaterialFrame1;
    TMaterialAddProgressDlg *MaterialAddProgress;

protected:
    Catalogue::TFolderLoad FolderLoad(Catalogue::TCatalogueTables &tables) const override;
};
