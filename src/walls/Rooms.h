#pragma once
// A room of the plan: outer contour, holes where other rooms lie inside it, name, floor and
// ceiling coverings; and `WPart`, a visible segment of one wall edge, the unit that room
// detection walks.
#include "framework/UndoRedo/Identified.h"
#include "scene/Shkaf.h"
#include "walls/PolyRect.h"

#include <memory>

#include <QString>
#include <vector>

struct WPart {
    int32_t wall = -1;
    int32_t edge = -1;
    int32_t segment = -1;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t level = -1;
};

class CFloor : public UndoRedo::TIdentified<CFloor> {
public:
    static constexpr int32_t Version = 115;

    ElemMat floorElem;
    ElemMat ceilElem;
    WallMaterial floorMaterial;
    WallMaterial ceilMaterial;
    int32_t outlineColor = 0;
    bool selected = false;
    std::vector<FPOINT> contour;
    std::vector<std::vector<FPOINT>> holes;  // not stored: nesting after detection adds them
    uint32_t nodeKey = 0;
    WPart sourcePart;  // unset (-1) for rooms detection did not create
    QString name;
    bool reservedFlag = false;
    int32_t reservedValue = 0;
    int32_t fillStyle = 0;
    bool freeRoom = false;
    float level = 0;
    // Floor pieces of door openings (not stored); face indices count from the first of them.
    std::vector<ObjVertex> extraVertices;
    std::vector<ObjFace> extraFaces;

    CFloor();

    bool IsSameShape(const CFloor &other) const;
    float GetArea() const;
    FPOINT GetLabelPoint() const;
    void GetBounds(FPOINT &min, FPOINT &max) const;
    // The floor and ceiling object ("\rFloor"): floor at `level`, ceiling `height` above it;
    // null for fewer than three contour points or a contour that cannot be triangulated.
    std::unique_ptr<shkaf> BuildMesh(float height) const;
    // Makes inner's contour a hole of this room when inner lies inside it.
    void AddHole(const CFloor &inner);

    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    void Read(InfoFurniture::TMemoryCursor &cursor);
};

float ContourArea(const std::vector<FPOINT> &contour);
