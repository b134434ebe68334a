#pragma once
// The twenty catalogue tables and the set that names them.
#include "catalogue/PlateMaterial.h"
#include "catalogue/Rows.h"
#include "catalogue/TableBase.h"

namespace Catalogue {

class TDBTableUnits;
class TDBTableClass;
class TDBTableMaterial;
class TDBTablePlatesMaterial;
class TDBTablePlateMaterialDir;
class TDBTableEdgeMaterial;
class TDBTableEdgeMaterialDir;
class TDBTableWallsMaterial;
class TDBTableWallMaterialDir;
class TDBTableVendors;
class TDBTableTypePanel;
class TDBTableFurniture;
class TDBTableFolderFurniture;
class TDBTablePatternFurniture;
class TDBTableFolderPatternFurniture;
using TDBTableCalcTypes = TATableBase<TDBRowCalcType>;
using TDBTableMatTypes = TATableBase<TDBRowMatType>;
using TDBTableHoleFurniture = TATableBase<TDBRowHoleFurniture>;
using TDBTableAddition = TATableBase<TDBRowAddition>;
using TDBTableAtts = TATableBase<TDBRowAtts>;

// The tables of one catalogue, in creation (and load and save) order.
struct TCatalogueTables {
    TDBTableUnits *TableUnits = nullptr;
    TDBTableClass *TableClasses = nullptr;
    TDBTableMaterial *TableMaterials = nullptr;
    TDBTablePlatesMaterial *TablePlateMaterials = nullptr;
    TDBTablePlateMaterialDir *TablePlateDirectory = nullptr;
    TDBTableEdgeMaterial *TableEdgeMaterials = nullptr;
    TDBTableEdgeMaterialDir *TableEdgeDirectory = nullptr;
    TDBTableWallsMaterial *TableWallMaterials = nullptr;
    TDBTableWallMaterialDir *TableWallDirectory = nullptr;
    TDBTableCalcTypes *TableCalcTypes = nullptr;
    TDBTableMatTypes *TableMatTypes = nullptr;
    TDBTableVendors *TableVendors = nullptr;
    TDBTableTypePanel *TablePanelTypes = nullptr;
    TDBTableFurniture *TableFurnitures = nullptr;
    TDBTableFolderFurniture *TableFoldersFurniture = nullptr;
    TDBTableHoleFurniture *TableHolesFurniture = nullptr;
    TDBTablePatternFurniture *TablePatterns = nullptr;
    TDBTableFolderPatternFurniture *TableFoldersPattern = nullptr;
    TDBTableAddition *TableAdditions = nullptr;
    TDBTableAtts *TableAtts = nullptr;
};

// The tables a read of plates, edges or wall materials may write besides its own: the render
// materials, and the vendors, classes and units a plate block brings.
std::vector<TDBATableBase *> MaterialReadTables(const TCatalogueTables &tables);

// A table that knows the other tables of its catalogue.
template <class Row> class TLinkedTable : public TATableBase<Row> {
public:
    TLinkedTable(TCatalogueTables &tables, TDbConnection &c, const QString &name, const QString &key = QString())
        : TATableBase<Row>(c, name, key), Tables(&tables) {}
    std::vector<TDBATableBase *> TablesReadsWrite() const override { return MaterialReadTables(*Tables); }
    TCatalogueTables *Tables;
};

class TDBTableUnits : public TATableBase<TDBRowUnit> {
public:
    using TATableBase::TATableBase;
};
class TDBTableClass : public TATableBase<TDBRowClass> {
public:
    using TATableBase::TATableBase;
};
class TDBTableVendors : public TATableBase<TDBRowVendor> {
public:
    using TATableBase::TATableBase;
};
class TDBTableMaterial : public TATableBase<TDBRowMaterial> {
public:
    using TATableBase::TATableBase;
};
class TDBTablePlateMaterialDir : public TATableBase<TDBRowPlateMaterialDir> {
public:
    TDBTablePlateMaterialDir(TDbConnection &c, const QString &name) : TATableBase(c, name, QStringLiteral("id"))
    {
        FormatName = QStringLiteral("pmaterials");
    }
};
class TDBTableEdgeMaterialDir : public TATableBase<TDBRowEdgeMaterialDir> {
public:
    TDBTableEdgeMaterialDir(TDbConnection &c, const QString &name) : TATableBase(c, name, QStringLiteral("id"))
    {
        FormatName = QStringLiteral("ematerials");
    }
};
class TDBTableWallMaterialDir : public TATableBase<TDBRowWallMaterialDir> {
public:
    TDBTableWallMaterialDir(TDbConnection &c, const QString &name) : TATableBase(c, name, QStringLiteral("id"))
    {
        FormatName = QStringLiteral("wmaterials");
    }
};

// Plates: a new plate gets a render material of its own and its folder's defaults. Opening a
// file of the old layout (no folder table) moves edges out and builds folders from the paths.
class TDBTablePlatesMaterial : public TLinkedTable<TDBRowPlateMaterial> {
public:
    TDBTablePlatesMaterial(TCatalogueTables &tables, TDbConnection &c, const QString &name, TDbConnection *classes);
    TDBRowPlateMaterial *NewRow(TAFolderBase *parent);
    TAFolderBase *NewRowBase(TAFolderBase *parent) override { return NewRow(parent); }
    TAFolderBase *NewRowForRead(TAFolderBase *parent) override;

private:
    TDBRowPlateMaterial *NewRow(TAFolderBase *parent, bool ownMaterial);
    static void UpgradeOldLayout(TDbConnection &c, TDbConnection *classes);
};

class TDBTableEdgeMaterial : public TLinkedTable<TDBRowEdgeMaterial> {
public:
    TDBTableEdgeMaterial(TCatalogueTables &tables, TDbConnection &c, const QString &name)
        : TLinkedTable(tables, c, name, QStringLiteral("id")) {}
    TDBRowEdgeMaterial *NewRow(TAFolderBase *parent);
    TAFolderBase *NewRowBase(TAFolderBase *parent) override { return NewRow(parent); }
    TDBTableMaterial *MaterialsTable = nullptr;
};

class TDBTableWallsMaterial : public TLinkedTable<TDBRowWallMaterial> {
public:
    using TLinkedTable::TLinkedTable;
    TDBRowWallMaterial *NewRow(TAFolderBase *parent);
    TAFolderBase *NewRowBase(TAFolderBase *parent) override { return NewRow(parent); }
};

// Panel kinds; constructing the table mends two joint masks of older files.
class TDBTableTypePanel : public TATableBase<TDBRowTypePanel> {
public:
    TDBTableTypePanel(TDbConnection &c, const QString &name);
    // The kind whose name occurs in the text (either case); the longest such name wins, the
    // first of equal length. None for an empty text.
    TDBRowTypePanel *FindByNameInText(const QString &text) const;
};

// Fittings. Constructing the table brings an older file's columns up to date first; its load
// leaves the models and data blocks in the file until a row asks for them.
class TDBTableFurniture : public TATableBase<TDBRowFurniture> {
public:
    TDBTableFurniture(TDbConnection &c, const QString &name);
    // Appends the rows of that Type (and TypeFurn, unless negative) in table order.
    void SelectByType(std::vector<TDBRowFurniture *> &rows, int32_t type, int32_t typeFurn) const;
    // Adds "FormatVersion" (5 in every older row) and turns an integer "Cost" into a floating
    // one, keeping every row's price; all in one transaction, so a failure leaves the file as it
    // was. `midway` runs after the old column is gone (tests break the repair there).
    static void RepairSchema(TDbConnection &c, const QString &table, const std::function<void()> &midway = {});
};
class TDBTableFolderFurniture : public TATableBase<TDBRowFolderFurniture> {
public:
    TDBTableFolderFurniture(TDbConnection &c, const QString &name) : TATableBase(c, name)
    {
        FormatName = QStringLiteral("furnitures");
    }
};
class TDBTablePatternFurniture : public TATableBase<TDBRowPatternFurniture> {
public:
    using TATableBase::TATableBase;
    // Appends the loaded rows meant for these panel kinds in table order; a negative kind
    // matches every row.
    void Select(std::vector<TDBRowPatternFurniture *> &rows, int32_t panelEdge, int32_t panelFacial) const;
};
class TDBTableFolderPatternFurniture : public TATableBase<TDBRowFolderPatternFurniture> {
public:
    using TATableBase::TATableBase;
};

}
