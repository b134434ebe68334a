/*
 * Answers whether a class, vendor or unit key is still named by some row in memory. Plate and edge
 * materials and their folders share one test through Names, fittings have their own, and the
 * search stops at the first hit.
 */
#include "catalogue/Dictionaries.h"

#include "catalogue/PlateMaterial.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"

namespace Catalogue {

namespace {
template <class Table, class Key> bool AnyRow(const Table *table, Key key)
{
    // A null table counts as one without rows.
    if (table)
        for (const auto *row : table->Rows)
            if (key(*row)) return true;
    return false;
}

// Plate and edge materials and their folders carry a class, a vendor and a unit alike.
template <class Row> bool Names(const Row &row, TDictionary dictionary, int32_t key)
{
    switch (dictionary) {
    case TDictionary::Classes: return row.Class == key;
    case TDictionary::Vendors: return row.Vendor == key;
    case TDictionary::Units: return row.Unit == key;
    }
    return false;
}
}

bool DictionaryKeyUsed(const TCatalogueTables &t, TDictionary d, int32_t key)
{
    const auto names = [d, key](const auto &row) { return Names(row, d, key); };
    if (AnyRow(t.TablePlateMaterials, names) || AnyRow(t.TablePlateDirectory, names) || AnyRow(t.TableEdgeMaterials, names) ||
        AnyRow(t.TableEdgeDirectory, names))
        return true;
    // Fittings keep the vendor in VendorID, so Names does not fit them; a Units key is not looked
    // for among them.
    if (d == TDictionary::Vendors) return AnyRow(t.TableFurnitures, [key](const TDBRowFurniture &r) { return r.VendorID == key; });
    if (d == TDictionary::Classes) return AnyRow(t.TableFurnitures, [key](const TDBRowFurniture &r) { return r.Class == key; });
    return false;
}

}
