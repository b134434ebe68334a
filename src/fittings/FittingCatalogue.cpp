// Catalogue access of placed fittings.
#include "fittings/FittingCatalogue.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Tables.h"
#include "framework/Error.h"
#include "framework/Events/Provisions.h"
#include "framework/Translate.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTree.h"
#include "objects/ProductModel.h"
#include "scene/FurnitureTree.h"

#include <algorithm>

namespace Fittings {

namespace {
using TTablesProvisions = Events::TProvisions<CFurnitureTree, Catalogue::TCatalogueTables>;
// The function-local static is built on the first call, so the one registry exists before any
// provision or lookup reaches it, whatever the initialisation order of other files.
TTablesProvisions &TablesProvisions()
{
    static TTablesProvisions provisions;
    return provisions;
}
}

Events::TLink ProvideFittingTables(const CFurnitureTree &scene, Catalogue::TCatalogueTables &tables)
{
    return TablesProvisions().Provide(scene, tables);
}

Catalogue::TCatalogueTables *FittingTables(const CFurnitureTree *scene)
{
    Catalogue::TCatalogueTables *provided = TablesProvisions().Find(scene);
    return provided ? provided : Catalogue::CatalogueDatabases();
}

Catalogue::TCatalogueTables *FittingTables(const TInfoFurnitureTree *tree)
{
    // A missing information tree is looked up as a null scene, so both overloads share one
    // fallback to the program's catalogue.
    return FittingTables(tree ? tree->SceneTree() : nullptr);
}

Catalogue::TDBRowFurniture *FindFurnitureRow(const TInfoFurnitureTree *tree, const QString &name)
{
    Catalogue::TCatalogueTables *tables = FittingTables(tree);
    // An empty name ends here and never reaches the table's search.
    if (!tables || !tables->TableFurnitures || name.isEmpty()) return nullptr;
    return tables->TableFurnitures->FindByName(name);
}

std::vector<Catalogue::TDBRowHoleFurniture *> FittingHoles(const Catalogue::TCatalogueTables *tables,
                                                           const Catalogue::TDBRowFurniture &row)
{
    std::vector<Catalogue::TDBRowHoleFurniture *> holes;
    if (!tables || !tables->TableHolesFurniture) return holes;
    const auto &table = *tables->TableHolesFurniture;
    for (unsigned i = 0; i < table.Count(); ++i) {
        Catalogue::TDBRowHoleFurniture *hole = table.At(static_cast<int>(i));
        // The holes table mixes the holes of all fittings; a hole belongs to this one when its
        // ParentIndex equals the row's Index.
        if (hole->ParentIndex != row.Index) continue;
        // A base hole goes to the front, the others to the back: rows A, B and base C give C, A,
        // B.
        if (hole->IsBase) holes.insert(holes.begin(), hole);
        else holes.push_back(hole);
    }
    return holes;
}

int32_t InsertModel(Catalogue::TDBRowFurniture &row, CFurnitureTree *tree, int32_t wantedKey, TModelKey *analysisKey)
{
    // Cleared before the first early return, so a caller never keeps a stale key after -1.
    if (analysisKey) *analysisKey = {};
    // The fields below come from the table's current record, so the row has to be found first.
    if (!tree || !row.Find()) return -1;
    const int32_t size = row.FTable->FieldByName(QStringLiteral("SizeModel")).toInt();
    const QByteArray model = row.FTable->FieldByName(QStringLiteral("Model")).toByteArray();
    if (size == 0 || model.isEmpty()) return -1;
    const int32_t format = row.FTable->FieldByName(QStringLiteral("FormatVersion")).toInt();
    InfoFurniture::TMemoryCursor cursor = InfoFurniture::TMemoryCursor::ForRead(model);
    // The stored format is clamped before the cast, which would otherwise wrap: 70000 becomes
    // 65535 rather than 4464, and -1 becomes 0.
    const std::vector<CFurnitureNode *> added =
        Objects::ReadModel(tree, cursor, static_cast<uint16_t>(std::clamp(format, 0, 0xFFFF)));
    if (added.empty()) return -1;
    added.front()->GetAbout()->m_Product.name = row.Name;
    // Undo brings a fitting back with its object's old key, so that other records still find it.
    if (wantedKey >= 0 && wantedKey != added.front()->GetKey() && !CFurnitureNode::KeyInUse(wantedKey))
        added.front()->SetKey(wantedKey);
    // The key takes the format as stored, not the clamped value given to the reader.
    if (analysisKey && added.size() == 1 && added.front()->IsChild())
        *analysisKey = {format, model};
    // Read after the possible SetKey, so a granted wanted key is the one returned.
    return added.front()->GetKey();
}

void StoreModel(Catalogue::TDBRowFurniture &row, CFurnitureTree *tree)
{
    NK_CHECK_TEXT(row.Find(), "Find()");
    // The model is serialised before Edit, so an exception while writing it leaves no half-edited
    // record.
    const QByteArray model = Objects::WriteModelStream(tree);
    row.FTable->Edit();
    row.FTable->SetFieldByName(QStringLiteral("Model"), model);
    row.FTable->SetFieldByName(QStringLiteral("SizeModel"), static_cast<int32_t>(model.size()));
    row.FTable->SetFieldByName(QStringLiteral("FormatVersion"), Objects::kModelFormatVersion);
    row.FTable->Post();
    // The row's own copies change only after Post, to match the record just stored.
    row.SizeModel = static_cast<int32_t>(model.size());
    row.FormatVersion = Objects::kModelFormatVersion;
}

}
