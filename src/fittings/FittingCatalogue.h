#pragma once
// Where placed fittings find their catalogue: the fittings and holes tables of the program's
// catalogue (the main window or a test sets it), the hole rows of a fitting and the insertion
// of a fitting's stored model into a scene tree.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class CFurnitureTree;
struct TModelKey;  // infotree/InfoPayloads.h
namespace Catalogue {
struct TCatalogueTables;
class TDBRowFurniture;
class TDBRowHoleFurniture;
}

namespace Fittings {

struct TFittingCatalogue {
    // None: the program's catalogue.
    Catalogue::TCatalogueTables *Tables = nullptr;
};
TFittingCatalogue &FittingCatalogue();
// The tables set for the fittings, else the program's catalogue (none before it is open).
Catalogue::TCatalogueTables *FittingTables();

// The fitting row of that name, or none (no catalogue: none).
Catalogue::TDBRowFurniture *FindFurnitureRow(const QString &name);
// The hole rows of a fitting in the holes table's order, base holes first.
std::vector<Catalogue::TDBRowHoleFurniture *> FittingHoles(const Catalogue::TDBRowFurniture &row);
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
