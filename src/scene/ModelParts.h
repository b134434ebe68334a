#pragma once
// Operations on multi-part objects that lamps, openings and wall outlines share: the box
// object of lamp markers, faces with a hidden edge, the fillings of opening models (frame,
// shutters and their accessories, told apart by part names), opening a shutter by an angle,
// and the byte image of the cut-out of an opening (`HoleBlock`).
#include "geometry/Triangulation.h"  // FPOINT
#include "scene/Shkaf.h"

#include <QString>
#include <memory>
#include <vector>

namespace InfoFurniture { class TMemoryCursor; }

// A cube of edge s around (x, y, z): one part named "\n" with 8 vertices and 12 faces whose
// square diagonals are hidden; no material table.
std::unique_ptr<shkaf> MakeBoxObject(float s, float x, float y, float z);
// The texture coordinates the engine's box mapping gives a part under a fresh texture state:
// u along the longest side of its box, v along the middle one, each 0 to 1 across the box. A
// part made with them is drawn as it would be mapped when its mesh is made, and its mesh can
// wait for its first drawing.
void MapBoxTexture(Obj &part);
// a, b, c with every edge visible but the one named (0 ab, 1 bc, 2 ca; other values hide none).
void MakeFace(ObjFace &face, int32_t a, int32_t b, int32_t c, int hiddenEdge);

// Fillings: part names (upper-cased and trimmed) registered as frame, shutter or accessory.
void RegisterFillingNames(const QString &boxName, const QString &shutterName, const QString &accessoryName);
// "BOX", "SHUTTER", "FURNIT" and the interface language's forms of "КОРОБ", "СТВОРКА", "ФУРНИТ".
void RegisterStandardFillingNames();
bool IsBoxPart(const QString &name);
bool IsAccessoryPart(const QString &name);
bool IsShutterPart(const QString &name);  // trailing digits removed first
// The trimmed name without its trailing decimal digits; the digits go to digits.
QString SplitTrailingNumber(const QString &name, QString &digits);
// 0 for a plain opening (kind 0); for kinds 1 to 3 the shutter parts, or -1 without a frame
// part; -1 for other kinds.
int CountShutters(const shkaf *model, int openingKind);
int FindBoxPart(const shkaf *model);
// Turns the n-th shutter (from 1) and the accessories with its digits by the angle about the
// vertical line through the shutter's minimum x.
void OpenShutter(shkaf *model, int n, float angle);

// The cut-out of an opening on a wall edge.
struct HoleBlock {
    int32_t openingId = 0;
    std::vector<FPOINT> points;

    int32_t ImageSize() const { return 8 + 8 * static_cast<int32_t>(points.size()); }
    void WriteImage(InfoFurniture::TMemoryCursor &cursor) const;
    // A count that does not fit the bytes left is damage (NkDamagedData); the block is then
    // left as it was.
    void ReadImage(InfoFurniture::TMemoryCursor &cursor);
};
