#pragma once
// The coverings of new walls, floors and ceilings as the new-project dialog keeps them: their
// decor names in settings.ini [NewProject] (WallTexture, FloorTexture, CeilTexture; a missing
// CeilTexture takes the floor's), and a decor of the catalogue made the default of one kind.
#include <QString>

namespace Catalogue {
class TDBRowWallMaterial;
struct TCatalogueTables;
}

enum class TDefaultCovering { Wall, Floor, Ceil };

struct TDefaultMaterialNames {
    QString Wall, Floor, Ceil;
};

TDefaultMaterialNames ReadDefaultMaterialNames(const QString &settings);
// The names of the present defaults; false when the file could not be written.
bool WriteDefaultMaterialNames(const QString &settings);

// The decor becomes the default covering of that kind, and its render material, when the
// catalogue has it, the default element. Nothing without a row.
void ApplyDefaultChoice(TDefaultCovering kind, const Catalogue::TDBRowWallMaterial *row, const Catalogue::TCatalogueTables *tables);
// The names of the settings looked up among the decors; a name the catalogue lacks leaves its
// default as it is.
void LoadDefaultMaterials(const QString &settings, Catalogue::TCatalogueTables *tables);
// The present default's decor name.
QString DefaultMaterialName(TDefaultCovering kind);
