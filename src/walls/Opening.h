#pragma once
// An opening cut into a wall: a plain opening, a window, a door or a sliding door, with the
// model that stands in it. The opening owns its model: a copy copies it.
#include "framework/UndoRedo/Identified.h"
#include "scene/Shkaf.h"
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
    bool Pending = true;
    bool Placing = false;

    CHole2D() = default;
    CHole2D(const CHole2D &other) { *this = other; }
    CHole2D &operator=(const CHole2D &other);

    float GetHeight() const;
    void SetModel(std::unique_ptr<shkaf> model) { Model = std::move(model); }

    int32_t GetStreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    void Read(InfoFurniture::TMemoryCursor &cursor);
};
