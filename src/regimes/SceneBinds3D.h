#pragma once
// The bind object of a scene tree: the objects of the tree and the walls of the document as
// bind candidates, fixed (standing still) and moving (selected), and the queries of a drag.
#include "regimes/Binds3D.h"
#include "scene/SceneBinds.h"

#include <functional>
#include <vector>

class CFurnitureNode;

namespace Regime {

// One wall in plan: end points (x, z), the stored half thickness and the height.
struct TBindWall {
    float X1 = 0, Z1 = 0, X2 = 0, Z2 = 0, HalfThickness = 0, Height = 0;
};

class TCBindsFurnitureTree : public ISceneBinds {
public:
    explicit TCBindsFurnitureTree(CFurnitureTree *tree) : FTree(tree) {}
    void Refresh(uint32_t axisMask, bool force) override;
    void RefreshMoving(uint32_t axisMask, bool force) override;
    void RefreshFixed(uint32_t axisMask, bool force);
    D3DVECTOR GetCorrection(int32_t fixedKinds, int32_t movingKinds) override;
    bool GetAlignMatrix(D3DMATRIX &out, int32_t fixedKinds, int32_t movingKinds) override;
    bool PickFixed(D3DVECTOR &hit, Geometry3D::TBind3D *&found, const D3DVECTOR &direction, const D3DVECTOR &origin, int32_t kinds);
    bool PickMoving(D3DVECTOR &hit, Geometry3D::TBind3D *&found, const D3DVECTOR &direction, const D3DVECTOR &origin, int32_t kinds);
    bool RayPickBind(D3DVECTOR &point, const D3DVECTOR &direction, const D3DVECTOR &origin, int32_t kinds) override;
    bool RayPickBind(D3DVECTOR &point, Geometry3D::TBind3D *&found, const D3DVECTOR &direction, const D3DVECTOR &origin,
                     int32_t kinds);
    bool RayPickBindPlane(D3DVECTOR &point, D3DVECTOR &normal, float &offset, const D3DVECTOR &direction,
                          const D3DVECTOR &origin) override;
    bool MarkFixed(const D3DVECTOR &origin, const D3DVECTOR &direction, int32_t kinds, int32_t mark,
                   D3DVECTOR *point = nullptr) override;
    void UnmarkFixed() override;

    // The candidates of one node; `snapReach` bounds the depth of the edge strips.
    void AddNodeBinds(CFurnitureNode *node, int list, uint32_t axisMask, uint8_t sideCode, float snapReach);
    void AddWallBinds(const TBindWall &wall, uint32_t axisMask);
    Geometry3D::TBinds3D Binds;

    // The walls of the tree's document (none until the rooms plug in).
    static std::function<std::vector<TBindWall>(CFurnitureTree *)> &WallsOf();
    // World length of 40 pixels at the active camera: 40 / (pixels per millimetre x 1000).
    static float SnapReach(float pixelsPerMillimetre);

private:
    bool Active(bool force) const;
    bool Takes(CFurnitureNode *node) const;
    CFurnitureTree *FTree;
    Geometry3D::TBind3D *FMarked = nullptr;
    int32_t FMarkedKind = 0;
};

// Plugs the bind objects into every scene tree.
void InstallSceneBinds();

}
