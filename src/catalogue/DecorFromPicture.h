#pragma once
// A decor made from a picture file: the picture is kept below "\Textures" by its bare name, a
// textured render material and a decor naming it are added to the catalogue.
#include <QString>

namespace Catalogue {

class TDBRowWallMaterial;
struct TCatalogueTables;

// The new decor row (in the root folder, posted). A picture that does not read raises NkError
// "Не удалось прочитать картинку", a texture that cannot be stored raises NkError; neither makes
// a row.
TDBRowWallMaterial *MakeDecorFromPicture(TCatalogueTables &tables, const QString &file);

} // namespace Catalogue
