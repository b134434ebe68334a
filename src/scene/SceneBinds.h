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
    // The drag's names for the two queries: the turn the binds want (true when there is one)
    // and the shift they want; `level` is the fixed kinds asked, `flag` the moving ones.
    bool GetSnapMatrix(D3DMATRIX &out, int32_t level, int32_t flag) { return GetAlignMatrix(out, level, flag); }
    void GetSnapShift(D3DVECTOR &out, int32_t level, int32_t flag) { out = GetCorrection(level, flag); }
    // The point where the ray (unit direction) first hits a fixed candidate of the kinds.
    virtual bool RayPickBind(D3DVECTOR &, const D3DVECTOR &, const D3DVECTOR &, int32_t) { return false; }
    // The point where the ray first hits a fixed edge strip, with the strip's plane normal and
    // depth (the grip of a drag started over an edge sits off the strip by a tenth of it).
    virtual bool RayPickBindPlane(D3DVECTOR &, D3DVECTOR &, float &, const D3DVECTOR &, const D3DVECTOR &) { return false; }
    // Gives the nearest fixed candidate of the kinds under the ray the kind `mark` for the
    // queries that follow (the wall face under the cursor), and tells where the ray meets it;
    // false when the ray hits none.
    virtual bool MarkFixed(const D3DVECTOR &, const D3DVECTOR &, int32_t, int32_t, D3DVECTOR * = nullptr) { return false; }
    // The marked candidate takes its kind back.
    virtual void UnmarkFixed() {}
};

// Makes the bind objects of a tree (0 the general one, 1 the wall-placement one).
std::function<std::unique_ptr<ISceneBinds>(CFurnitureTree *, int which)> &SceneBindsFactory();
