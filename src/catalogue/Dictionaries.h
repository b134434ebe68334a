#pragma once
// The material catalogue's dictionaries (classes, vendors, units) and who uses their keys.
#include <cstdint>

namespace Catalogue {

struct TCatalogueTables;

enum class TDictionary { Classes, Vendors, Units };

// True when a plate or edge material, one of their folders or a fitting names the key: such a
// record is not deleted.
bool DictionaryKeyUsed(const TCatalogueTables &tables, TDictionary dictionary, int32_t key);

}
