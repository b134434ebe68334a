#pragma once
// Coverings from the materials catalogue: a decor row made into a covering with the render
// element of its "Color", put on rooms, wall parts or openings as one undo step; and a render
// element given back by the material editor, put on the same targets.
#include "walls/WallCoverings.h"

#include <optional>

class CWallList;
namespace Catalogue {
class TDBRowWallMaterial;
class TDBRowMaterial;
struct TCatalogueTables;
}

// The catalogue keeps the texture turn in radians; coverings keep degrees.
WallMaterial ToWallMaterial(const Catalogue::TDBRowWallMaterial &row);
ElemMat ToElemMat(const Catalogue::TDBRowMaterial &row);

struct DecorChoice {
    WallMaterial material;
    // The render material named by the decor's "Color"; none when the catalogue lacks it (the
    // covered targets then keep their elements).
    std::optional<ElemMat> elem;
};
// The element filled from the render material of that name; false, and the element as it was,
// when the catalogue has none.
bool LoadMaterialByName(const QString &name, ElemMat &elem, const Catalogue::TCatalogueTables *tables);
DecorChoice DecorOf(const Catalogue::TDBRowWallMaterial &row, const Catalogue::TCatalogueTables *tables);

// Every room's floor or ceiling (every visible wall part), or only the selected rooms (the
// selected wall parts).
enum class CoverScope { Everything, Selection };

// One undo step: the covering and its element on the targets. False, and no step, when there
// is nothing to cover.
bool CoverWithDecor(CWallList &list, CoveringKind kind, CoverScope scope, const DecorChoice &choice);
// The reveal covering of every selected opening, one undo step; false when none is selected.
bool CoverOpeningsWithDecor(CWallList &list, const WallMaterial &material);

// The render element the material editor starts from: the first target's.
std::optional<ElemMat> FirstElem(const CWallList &list, CoveringKind kind, CoverScope scope);
// The edited element (its name kept from each target) on every target, one undo step.
bool SetCoveringElem(CWallList &list, CoveringKind kind, CoverScope scope, const ElemMat &edited);
