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
    // Gives the nearest fixed candidate of the kinds under the ray the kind `mark` for the
    // queries that follow (the wall face under the cursor); false when the ray hits none.
    virtual bool MarkFixed(const D3DVECTOR &, const D3DVECTOR &, int32_t, int32_t) { return false; }
    // The marked candidate takes its kind back.
    virtual void UnmarkFixed() {}
};

// Makes the bind objects of a tree (0 the general one, 1 the wall-placement one).
std::function<std::unique_ptr<ISceneBinds>(CFurnitureTree *, int which)> &SceneBindsFactory();
