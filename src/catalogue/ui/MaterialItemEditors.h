#pragma once
// The plate and edge material editors: the decor editor's pattern with the material page of a
// board material (name, class, article, vendor, unit, sizes, waste, price) and their
// dictionaries. Plates have a texture mapping page; edge bands do not.
#include "catalogue/ui/MaterialRowEditor.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TFloatEdit;

namespace Catalogue {

class TDBTableClass;
class TDBTableUnits;
class TDBTableVendors;

class TMaterialItemEditor : public TMaterialRowEditor {
    Q_OBJECT
public:
    QLineEdit *MaterialName, *Artikul;
    QComboBox *Class, *Vendor, *Unit;
    QToolButton *ClassBtn, *VendorBtn, *UnitBtn;
    TFloatEdit *feWastes, *Cost;

    void FillLists();
    void SelectListItems();
    void ClassBtnClick();
    void VendorBtnClick();
    void UnitBtnClick();
    void MaterialNameExit();
    // Enter in the name field: as leaving it.
    void MaterialNameKeyPress(QChar key);
    // Leaving a field or choosing an entry stores what changed in the shown row.
    void ArtikulExit();
    void CostExit();
    void SizeZExit();
    void ClassExit();
    void VendorExit();
    void UnitExit();
    // A key in the lists and the price: plates store the row first, edge bands leave it.
    virtual void ClassKeyDown(int key);
    virtual void VendorKeyDown(int key);
    virtual void UnitKeyDown(int key);
    virtual void CostKeyDown(int key);
    virtual void SizeZKeyDown(int key);
    // Runs a dictionary dialog modally (tests drive it in place).
    std::function<void(QDialog &)> RunDictionary;

protected:
    // The values the material page edits in a row (folders have no article).
    struct TItemValues {
        int32_t *Class = nullptr, *Vendor = nullptr, *Unit = nullptr;
        double *Cost = nullptr, *Wastes = nullptr;
        QString *Artikul = nullptr;
    };
    TMaterialItemEditor(QWidget *parent, const char *name, const TSampleScene &scene, int32_t classType,
                        std::vector<int32_t> unitTypes);
    // A size field of the material page, in millimetres of a metre value, shown unrounded.
    TFloatEdit *AddSize(const char *name, const char *caption, double minimum);
    virtual TItemValues Values(TAFolderBase *row) const = 0;
    // The size fields with their members in the shown row.
    virtual std::vector<std::pair<TFloatEdit *, double *>> Sizes(TAFolderBase *row) const = 0;
    void ClearFields() override;
    void ShowFolderFields() override;
    void ShowMaterialFields() override;
    void StoreFolderFields() override;
    void StoreMaterialFields() override;
    void SetFolderMode(bool on) override;
    void ShowName(const QString &name) override;
    // Keys in the fields go to their handlers.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The mapping page's part of the show and store (plates only).
    virtual void ShowMapping(TAFolderBase *) {}
    virtual void StoreMapping(TAFolderBase *) {}
    QWidget *FMaterialPage;

private:
    void ShowCommon(TAFolderBase *row);
    void StoreCommon(TAFolderBase *row, bool material);
    int32_t FClassType;
    std::vector<int32_t> FUnitTypes;
    int FShownLists[3] = {-1, -1, -1};

protected:
    // The editor's dictionaries, taken with its tables.
    TDBTableClass *FClasses = nullptr;
    TDBTableVendors *FVendors = nullptr;
    TDBTableUnits *FUnits = nullptr;
    void TakeDictionaries();
};

// Plates ("PlateMaterials" and "Directory" of "Plates.mdb").
class TDBRowPlatesMaterialFrame : public TMaterialItemEditor {
    Q_OBJECT
public:
    explicit TDBRowPlatesMaterialFrame(QWidget *parent = nullptr);
    TDBATableBase *FolderTable() const override;
    TDBATableBase *ItemTable() const override;
    void EnableTextureFields(bool stretched);
    // A change in one of the five texture fields, with a material shown: stored.
    void ChangeTexture();
    // Any key in the mapping fields stores the row first.
    void feSizeUKeyDown(int key);
    void feSizeVKeyDown(int key);
    void feMoveUKeyDown(int key);
    void feMoveVKeyDown(int key);
    void feAngleKeyDown(int key);
    void isStretchTextureKeyDown(int key);
    TFloatEdit *SizeZ;
    TFloatEdit *feSizeU, *feSizeV, *feMoveU, *feMoveV, *feAngle;
    QCheckBox *isStretchTexture;

protected:
    bool IsMaterial(TAFolderBase *row) const override;
    QString RenderName() const override;
    TItemValues Values(TAFolderBase *row) const override;
    std::vector<std::pair<TFloatEdit *, double *>> Sizes(TAFolderBase *row) const override;
    void ClearFields() override;
    void ShowMapping(TAFolderBase *row) override;
    void StoreMapping(TAFolderBase *row) override;
    void ApplyToFolder(TAFolderBase *folder, int mask) override;
    void ColourSample(TInfoFurnitureNode *node) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool FShownStretch = false;
};

// Edge bands ("EdgeMaterials" and "EdgeDirectory").
class TDBRowEdgeMaterialFrame : public TMaterialItemEditor {
    Q_OBJECT
public:
    explicit TDBRowEdgeMaterialFrame(QWidget *parent = nullptr);
    TDBATableBase *FolderTable() const override;
    TDBATableBase *ItemTable() const override;
    void SizeYExit();
    // Keys in the lists, the price and the thickness do nothing; Enter in the width (or the
    // waste) stores the row and recolours the sample.
    void ClassKeyDown(int) override {}
    void VendorKeyDown(int) override {}
    void UnitKeyDown(int) override {}
    void CostKeyDown(int) override {}
    void SizeYKeyDown(int) {}
    void SizeZKeyDown(int key) override;
    // A click on the render panel draws its preview again.
    void DBMaterialPreviewFrame1Click();
    TFloatEdit *SizeY, *SizeZ;

protected:
    bool IsMaterial(TAFolderBase *row) const override;
    QString RenderName() const override;
    TItemValues Values(TAFolderBase *row) const override;
    std::vector<std::pair<TFloatEdit *, double *>> Sizes(TAFolderBase *row) const override;
    void ApplyToFolder(TAFolderBase *folder, int mask) override;
    void ColourSample(TInfoFurnitureNode *node) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

class TDBPlatesMaterialFrame : public TMaterialCatalogueFrame {
    Q_OBJECT
public:
    explicit TDBPlatesMaterialFrame(QWidget *parent = nullptr);
    TDBRowPlatesMaterialFrame *DBRowPlatesMaterialFrame1;

protected:
    TFolderLoad FolderLoad(TCatalogueTables &tables) const override { return PlateFolderLoad(tables); }
};

class TDBEdgeMaterialFrame : public TMaterialCatalogueFrame {
    Q_OBJECT
public:
    explicit TDBEdgeMaterialFrame(QWidget *parent = nullptr);
    TDBRowEdgeMaterialFrame *DBRowEdgeMaterialFrame1;

protected:
    TFolderLoad FolderLoad(TCatalogueTables &tables) const override { return EdgeFolderLoad(tables); }
};

}
