#pragma once
// An opening cut into a wall: a plain opening, a window, a door or a sliding door, with the
// model that stands in it. The opening owns its model: a copy copies it.
#include "engine/D3DMesh.h"
#include "framework/UndoRedo/Identified.h"
#include "scene/Shkaf.h"
#include "scene/TextureState.h"
#include "walls/PolyRect.h"

#include <memory>

class CWallList;

struct PlanGrip {
    int32_t colour = 255;
    float x = 0, y = 0;
    bool visible = false;
    int32_t halfSize = 2;
    int32_t wall = 0;
    int32_t corner = 0;
    bool hit = false;

    // Within twice the half size around the grip's pixel (right and bottom edges excluded).
    bool HitTest(float x, float y, const WallServices &view) const;
};

class CHole2D : public UndoRedo::TIdentified<CHole2D> {
public:
    static constexpr int32_t Version = 111;

    bool MirrorAlong = false;
    bool MirrorAcross = false;
    float Width = 0;
    CWallList *Owner = nullptr;
    int32_t WallIndex = -1;
    float Offset = 0;
    FPOINT Corners[4]{};
    std::vector<FPOINT> Outline;
    int16_t Kind = 0;
    int32_t ModelPart = 0;
    float FloorHeight = 0;
    int32_t Face1Segment = -1;
    int32_t Face3Segment = -1;
    float ModelAngle = 0;
    int32_t Color = 0;
    std::unique_ptr<shkaf> Model;
    float DoorAngleLeft = 0;
    float DoorAngleRight = 0;
    float Depth = WallUnset;
    FPOINT DragAnchor{WallUnset, WallUnset};
    WallMaterial Material;
    PlanGrip Grips[4];
    int32_t BaseCorner = 0;
    float ModelHeight = 0;
    uint32_t NodeKey = 0;
    // The catalogue product the model came from (empty for our own models). Not part of the
    // stored record, whose layout has no place for it.
    QString ProductName;
    bool Pending = true;
    bool Placing = false;

    CHole2D() = default;
    CHole2D(const CHole2D &other) : UndoRedo::TIdentified<CHole2D>() { *this = other; }
    CHole2D &operator=(CHole2D &&other) { return *this = static_cast<const CHole2D &>(other); }
    CHole2D &operator=(const CHole2D &other);

    // The model as built into the plan: scaled to the wall, turned, mirrored and standing on
    // its storey (the scene node the 3D build inserts is made from it); null without one.
    std::unique_ptr<shkaf> PlacedModel;
    // What the user gave the model's node (materials and texture placement, group by group
    // through its leaves), kept while the node is thrown away and built again. Texture
    // directions are kept in the model's own axes.
    std::vector<MeshMaterialData> SavedMaterials;
    std::vector<TEXTURESTATE> SavedTexStates;
    // Mirror, then the turn about the vertical axis, as the placed model got them.
    D3DMATRIX GetTransform() const;

    float GetHeight() const;
    void SetWallIndex(int index);
    // Takes a copy of the model; false (and the message of `RefusedModelText`) when the model
    // does not fit the kind.
    bool SetModel(const shkaf *model);
    static QString RefusedModelText(int kind);
    void SetMaterial(const WallMaterial &material);

    bool Place(int skipIndex);
    bool TryPlace(int skipIndex);
    void GetOffsetRange(float &lo, float &hi) const;
    float GetBaseOffset() const;
    void SetBaseOffset(float v);
    int Drag(float x, float y);
    // A click on the plan point: 0 when the opening took it (a grip, its own area, or the end
    // of placing a new opening), 1 when not.
    int MouseDown(float x, float y);
    void CutIntoWall();
    // Reveal faces of one face segment of a wall, and the floor strip of an opening at floor level.
    void BuildRevealFaces(std::vector<ObjVertex> &vertices, std::vector<ObjFace> &faces, int wall, int edge, int segment) const;
    void BuildThresholdFaces(std::vector<ObjVertex> &vertices, std::vector<ObjFace> &faces, int &wall, int &face1Segment,
                             int &face3Segment) const;
    bool SnapX(FPOINT p, float &x, float tolerance) const;
    bool SnapY(FPOINT p, float &y, float tolerance) const;
    void GetPlanCorners(FPOINT out[4]) const;


    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    void Read(InfoFurniture::TMemoryCursor &cursor);

private:
    bool PlaceSteps(int skipIndex);
    // Position of base corner c along the wall, as the frame shows it.
    float CornerShift(int c, bool fromEnd) const;
};

// Outline of one part of a mesh in its x-y plane, moved so that its smallest x and y are 0. The
// walk stops after as many steps as the mesh has vertices, closed or not.
std::vector<FPOINT> TraceMeshOutline(const shkaf &object, int part);
