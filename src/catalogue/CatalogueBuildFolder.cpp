#include "catalogue/CatalogueDatabases.h"

// Alone in its unit: the build folder's path is compiled in here only.
QString Catalogue::BuiltCatalogueFolder()
{
    return QString::fromUtf8(NK3D_DEFAULT_CATALOGUE);
}
