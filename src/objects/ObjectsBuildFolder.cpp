#include "objects/ObjectDatabases.h"

// Alone in its unit: the build folder's path is compiled in here only.
QString Objects::BuiltObjectsFolder()
{
    return QString::fromUtf8(NK3D_DEFAULT_OBJECTS);
}
