#pragma once
// Where placed fittings find their catalogue: the fittings and holes tables of the program's
// catalogue, or those provided for their scene (a test's catalogue), the hole rows of a fitting
// and the insertion of a fitting's stored model into a scene tree.
#include "framework/Events/TDPEvent.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class CFurnitureTree;
class TInfoFurnitureTree;
struct TModelKey;  // infotree/InfoPayloads.h
namespace Catalogue {
struct TCatalogueTables;
class TDBRowFurniture;
class TDBRowHoleFurniture;
}

namespace Fittings {

// The fittings of the scene find their rows in these tables (not owned: they outlive the link)
// until the link is dropped; a later provision for the same scene stands in front of an earlier one.
[[nodiscard]] Events::TLink ProvideFittingTables(const CFurnitureTree &scene, Catalogue::TCatalogueTables &tables);
// The tables provided for the scene (of the information tree), else the program's catalogue
// (none before it is open).
Catalogue::TCatalogueTables *FittingTables(const CFurnitureTree *scene);
Catalogue::TCatalogueTables *FittingTables(const TInfoFurnitureTree *tree);

// The fitting row of that name in the tree's tables, or none (no catalogue: none).
Catalogue::TDBRowFurniture *FindFurnitureRow(const TInfoFurnitureTree *tree, const QString &name);
// The hole rows of a fitting in the order of the tables' holes table, base holes first (no
// tables: none).
std::vector<Catalogue::TDBRowHoleFurniture *> FittingHoles(const Catalogue::TCatalogueTables *tables,
                                                           const Catalogue::TDBRowFurniture &row);
// The fitting row's model (these sit here: the model reader and writer are above the catalogue).
// Reads the row's model (SizeModel, Model, FormatVersion of its record) into the tree as new
// top-level objects, names the first after the row and returns its scene key; -1 without a
// model. A model that does not read raises "Ошибка чтения модели" and adds nothing.
// A wanted key that no node holds is given to the model's first node (a fitting brought back).
// analysisKey (when given) receives what names the model for InfoFurniture::AnalyseModelNode:
// its format and bytes (shared, not copied) when the model is one leaf, else nothing (such a model is analysed anew).
int32_t InsertModel(Catalogue::TDBRowFurniture &row, CFurnitureTree *tree, int32_t wantedKey = -1,
                    TModelKey *analysisKey = nullptr);
// Stores the tree's objects as the row's model (format version 6) and posts the record.
void StoreModel(Catalogue::TDBRowFurniture &row, CFurnitureTree *tree);

}
