#pragma once
// A fitting row of a test catalogue: its model stored from a scene of one object and one base
// hole at the model's origin, drilled along -z.
#include "catalogue/Tables.h"
#include "fittings/FittingCatalogue.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

inline Catalogue::TDBRowFurniture *AddFittingRow(Catalogue::TCatalogueTables &db, const QString &name, int32_t type,
                                                 int32_t typeFurn, shkaf model)
{
    auto *row = db.TableFurnitures->NewRow(nullptr);
    row->SetName(name);
    row->Type = type;
    row->TypeFurn = typeFurn;
    row->IsModified = true;
    row->Post();
    CFurnitureTree scene(nullptr);
    CDataNode *leaf = scene.AddData(new CFurnitureBrush(std::move(model)));
    leaf->GetAbout()->m_Product.name = name;
    Fittings::StoreModel(*row, &scene);
    auto *hole = db.TableHolesFurniture->NewRow(nullptr);
    hole->ParentIndex = row->Index;
    hole->Vector[2] = -1;
    hole->Diameter = 0.005;
    hole->Length = 0.01;
    hole->IsBase = true;
    hole->IsModified = true;
    hole->Post();
    return row;
}
