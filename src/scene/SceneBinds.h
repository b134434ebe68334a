#pragma once
// The snapping binds a scene tree drives while objects are dragged: one object stops the
// dragged objects at what they run into, another lays a dragged object against the wall face
// under the cursor. Their owner plugs in through the factory; without one nothing snaps.
#include "geometry/D3DMath.h"

#include <cstdint>
#include <functional>
#include <memory>

class CFurnitureTree;

class ISceneBinds {
public:
    virtual ~ISceneBinds() = default;
    // Axis mask: bit 1 X, bit 2 Y, bit 4 Z (7 free). Unless forced, nothing happens while the
    // tree's bind mode lacks bit 2.
    virtual void Refresh(uint32_t axisMask, bool force) = 0;
    virtual void RefreshMoving(uint32_t axisMask, bool force) = 0;
    virtual D3DVECTOR GetCorrection(int32_t fixedKinds, int32_t movingKinds) = 0;
    virtual bool GetAlignMatrix(D3DMATRIX &out, int32_t fixedKinds, int32_t movingKinds) = 0;
};

// Makes the bind objects of a tree (0 the general one, 1 the wall-placement one).
std::function<std::unique_ptr<ISceneBinds>(CFurnitureTree *, int which)> &SceneBindsFactory();
