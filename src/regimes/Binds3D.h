#pragma once
// Bind candidates of dragged objects: rectangles with a normal and a depth, kept as fixed
// (objects standing still, walls) and moving (the dragged objects). From the pairs that face
// each other the set derives the shift that stops the moving objects at what they ran into,
// the matrix that lays one flat against a wall it crosses, and picking by a ray. It knows
// nothing of objects or views; the scene tree's bind object fills it.
#include "geometry/Ray3D.h"

#include <list>
#include <memory>
#include <vector>

namespace Geometry3D {

class TBind3D {
public:
    enum : int32_t { KindFace = 1, KindEdge = 2, KindWall = 4, KindPicked = 8 };
    D3DVECTOR Normal, U, V;
    float LengthU = 0, LengthV = 0;
    D3DVECTOR Corners[8];
    int32_t Key = 0;
    int32_t Kind = 0;
    TPlane3D Plane;
    float Depth = 0;
    int32_t WallFlag = 0;

    // Signed distance of the point from the plane when its projection lies within the rectangle.
    bool DistanceInside(const D3DVECTOR &p, float &distance) const;
    // Smallest and largest distance of the other candidate's corners that lie over this one.
    bool GetDepthRange(const TBind3D &other, float &smallest, float &largest) const;
    // A (moving) faces B (fixed): opposite normals, overlapping slabs and rectangles.
    static bool IsFacing(const TBind3D &a, const TBind3D &b, float &distance);
    bool HitByRay(const TRay3D &ray, D3DVECTOR &hit) const;
    // The point lies within the rectangle, 0.0005 of tolerance on each side.
    bool Within(const D3DVECTOR &p) const;
};

class TBinds3D {
public:
    enum : int { ListFixed = 1, ListMoving = 2 };
    struct TSBindConnect {
        TBind3D *Fixed = nullptr;
        TBind3D *Moving = nullptr;
        float Distance = 0;
    };

    TBind3D *Add(int list, const D3DVECTOR &first, const D3DVECTOR &second, const D3DVECTOR &normal,
                 const D3DVECTOR &origin, float depth, int32_t kind, int32_t key, int32_t wallFlag);
    // Bit 2 the moving candidates, bit 1 the fixed ones.
    void Clear(int which);
    D3DVECTOR GetCorrection(int32_t fixedMask, int32_t movingMask);
    bool GetAlignMatrix(D3DMATRIX &out, int32_t fixedMask, int32_t movingMask);
    bool PickByRay(D3DVECTOR &hit, TBind3D *&found, const TRay3D &ray, int lists, int32_t kindMask) const;

    const std::vector<std::unique_ptr<TBind3D>> &Fixed() const { return FFixed; }
    const std::vector<std::unique_ptr<TBind3D>> &Moving() const { return FMoving; }
    const std::list<TSBindConnect> &Contacts() const { return FContacts; }
    const std::list<TSBindConnect> &WallCrossings() const { return FWalls; }
    void UpdateConnections(int32_t fixedMask, int32_t movingMask);

private:
    std::vector<std::unique_ptr<TBind3D>> FFixed, FMoving;
    std::list<TSBindConnect> FContacts, FWalls;
    int32_t FFixedMask = 0, FMovingMask = 0;
    bool FValid = false;
};

}
