/*
 * Collects rectangles that a dragged selection can snap to and answers the queries made during the
 * drag. A refresh sorts the top-level nodes by selection into a moving and a fixed list, and walls
 * join the fixed one. Corrections, alignment and ray picks then work on the lists as last
 * refreshed, so they must be rebuilt when the selection, the positions or the movement axes
 * change. Marking temporarily replaces the kind of one fixed candidate, and the object keeps a
 * pointer to it until it is unmarked or the fixed list is rebuilt.
 */
#include "regimes/SceneBinds3D.h"

#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "infotree/InfoNode.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <cmath>

using namespace Geometry3D;

namespace Regime {

namespace {
// A face takes part only when its normal lies in the plane of movement.
bool Passes(const D3DVECTOR &n, uint32_t mask)
{
    // Bits 1, 2 and 4 allow x, y and z. With mask 5 a normal of (0, 1, 0) is refused, while (0.7,
    // 0, 0.7) passes; with mask 1 the latter fails because of its z part.
    if (!(mask & 1) && std::fabs(n.x) > 0.0001f) return false;
    if (!(mask & 2) && std::fabs(n.y) > 0.0001f) return false;
    if (!(mask & 4) && std::fabs(n.z) > 0.0001f) return false;
    return true;
}
D3DVECTOR Neg(const D3DVECTOR &v) { return Scale3D(v, -1); }
}

std::function<std::vector<TBindWall>(CFurnitureTree *)> &TCBindsFurnitureTree::WallsOf()
{
    // Returned by reference so that a provider can be assigned from outside. It is shared by all
    // trees and starts empty, which RefreshFixed tests before calling it.
    static std::function<std::vector<TBindWall>(CFurnitureTree *)> walls;
    return walls;
}

float TCBindsFurnitureTree::SnapReach(float pixelsPerMillimetre)
{
    // At 0.5 pixels per millimetre the reach is 40 / 500 = 0.08. A scale of zero or less falls
    // back to 0.04, the value for one pixel per millimetre.
    return pixelsPerMillimetre > 0 ? 40.0f / (pixelsPerMillimetre * 1000.0f) : 0.04f;
}

// Bit 2 of the edit flags switches binding on. `force` skips the test of the tree as well, so a
// forced refresh needs a tree to be set.
bool TCBindsFurnitureTree::Active(bool force) const { return force || (FTree && (FTree->m_Edit.BindFlags & 2)); }

bool TCBindsFurnitureTree::Takes(CFurnitureNode *node) const
{
    if (!node) return false;
    // Visibility and standalone state are asked only of nodes that have an information node; the
    // others go on to the remaining tests.
    if (TInfoFurnitureNode *info = GetInfoNode(node)) {
        if (!info->IsVisible() || !info->IsStandalone()) return false;
    }
    if (!FTree->MayMoveAlone(node)) return false;
    CFurnitureAbout *about = node->GetAbout();
    const QString &name = about ? about->m_Product.name : QString();
    // A product name that begins with a line break keeps the node out of both lists.
    if (name.startsWith(QLatin1Char('\n')) || name.startsWith(QLatin1Char('\r'))) return false;
    return about != nullptr;
}

void TCBindsFurnitureTree::Refresh(uint32_t axisMask, bool force)
{
    RefreshMoving(axisMask, force);
    RefreshFixed(axisMask, force);
}

void TCBindsFurnitureTree::RefreshMoving(uint32_t axisMask, bool force)
{
    // When binding is off the method leaves before the clear, so the list from the last active
    // refresh stays in place.
    if (!Active(force)) return;
    Binds.Clear(TBinds3D::ListMoving);
    for (int i = 0; i < FTree->Count(); ++i) {
        CFurnitureNode *node = FTree->GetNodeAt(i);
        if (FTree->IsSelected(node) && Takes(node)) AddNodeBinds(node, TBinds3D::ListMoving, axisMask, 0, 0);
    }
}

void TCBindsFurnitureTree::RefreshFixed(uint32_t axisMask, bool force)
{
    if (!Active(force)) return;
    Binds.Clear(TBinds3D::ListFixed);
    // Forgotten without restoring its kind: after the clear, UnmarkFixed would write through a
    // pointer to a candidate that is gone.
    FMarked = nullptr; // went with the candidates
    float reach = 0.04f;
    // The reach follows the zoom at the camera's target, so it stays about 40 pixels on screen.
    // With any other engine the default of 0.04 holds.
    if (auto *app = dynamic_cast<CMyD3DApp *>(FTree->Engine())) {
        CCamera *camera = CCamera::ActiveCamera();
        const D3DVECTOR target = camera ? camera->m_vTarget : D3DVECTOR{};
        reach = SnapReach(app->GetScreenScale(&target));
    }
    for (int i = 0; i < FTree->Count(); ++i) {
        CFurnitureNode *node = FTree->GetNodeAt(i);
        if (!FTree->IsSelected(node) && Takes(node)) AddNodeBinds(node, TBinds3D::ListFixed, axisMask, 0, reach);
    }
    if (WallsOf())
        for (const TBindWall &wall : WallsOf()(FTree)) AddWallBinds(wall, axisMask);
}

// Adds the box of a node as up to six faces and, for the fixed list, thin strips along the edges
// of those faces. The matrix rows give the box axes in world space, and the diagonal between the
// two transformed corners, projected on each axis, gives the spans with any scaling included.
void TCBindsFurnitureTree::AddNodeBinds(CFurnitureNode *node, int list, uint32_t axisMask, uint8_t sideCode, float snapReach)
{
    CFurnitureAbout *about = node->GetAbout();
    if (!about || about->m_vMin.x > about->m_vMax.x) return;
    const D3DMATRIX &m = about->m_mWorld;
    D3DVECTOR ax{m._11, m._12, m._13}, ay{m._21, m._22, m._23}, az{m._31, m._32, m._33};
    Normalize3D(ax);
    Normalize3D(ay);
    Normalize3D(az);
    D3DVECTOR pmin = about->m_vMin, pmax = about->m_vMax;
    TransformPoint(pmin, about->m_vMin, m);
    TransformPoint(pmax, about->m_vMax, m);
    const D3DVECTOR d = Sub3D(pmax, pmin);
    const float sx = Dot3D(d, ax), sy = Dot3D(d, ay), sz = Dot3D(d, az);
    const D3DVECTOR ex = Scale3D(ax, sx), ey = Scale3D(ay, sy), ez = Scale3D(az, sz);
    const int32_t key = node->GetKey();
    // A turned object can lose faces here: with mask 1, a box rotated by 45 degrees about y has no
    // axis that passes.
    const bool px = Passes(ax, axisMask), py = Passes(ay, axisMask), pz = Passes(az, axisMask);
    const bool moving = list == TBinds3D::ListMoving;
    // `sideCode` picks one of the six faces of a moving node to carry flag 1. RefreshMoving passes
    // 0, which is the face at `pmax` facing against `az`. Fixed faces get 0.
    const auto flag = [&](int code) { return moving && sideCode == code ? 1 : 0; };
    // Three faces start at `pmin` and three at `pmax`. Their normals point into the box, and the
    // depth is the full span behind the face.
    if (pz) Binds.Add(list, ex, ey, az, pmin, std::fabs(sz), TBind3D::KindFace, key, flag(1));
    if (px) Binds.Add(list, ey, ez, ax, pmin, std::fabs(sx), TBind3D::KindFace, key, flag(3));
    if (py) Binds.Add(list, ez, ex, ay, pmin, std::fabs(sy), TBind3D::KindFace, key, flag(5));
    if (pz) Binds.Add(list, Neg(ey), Neg(ex), Neg(az), pmax, std::fabs(sz), TBind3D::KindFace, key, flag(0));
    if (px) Binds.Add(list, Neg(ez), Neg(ey), Neg(ax), pmax, std::fabs(sx), TBind3D::KindFace, key, flag(2));
    if (py) Binds.Add(list, Neg(ex), Neg(ez), Neg(ay), pmax, std::fabs(sy), TBind3D::KindFace, key, flag(4));
    if (moving) return;
    // Edge strips 0.5 mm wide just outside the edges of each face, reaching into the box.
    struct TAxis {
        bool Pass;
        D3DVECTOR A;
        float S;
        D3DVECTOR B1, B2;
        float S1, S2;
    } const axes[3] = {{px, ax, sx, az, ay, sz, sy}, {py, ay, sy, ax, az, sx, sz}, {pz, az, sz, ax, ay, sx, sy}};
    for (const TAxis &a : axes) {
        if (!a.Pass) continue;
        // At most 30 % of the span, so strips from opposite faces do not meet. With a reach of
        // 0.04, a span of 0.6 gives 0.04, while a panel of 0.016 gives 0.0048. The sign is
        // negative because the strip normals point out of the box.
        const float depth = -std::min(0.3f * std::fabs(a.S), snapReach);
        for (int side = 0; side < 2; ++side) {
            const float sign = side == 0 ? 1.0f : -1.0f;
            const D3DVECTOR c = side == 0 ? pmin : pmax;
            const D3DVECTOR normal = side == 0 ? Neg(a.A) : a.A;
            const D3DVECTOR e1 = Scale3D(a.B1, a.S1 * sign), e2 = Scale3D(a.B2, a.S2 * sign);
            const D3DVECTOR a1 = Scale3D(a.B1, sign), a2 = Scale3D(a.B2, sign);
            // The corner diagonally opposite `c` in the same face. Two strips start at each of the
            // two corners, which covers all four edges.
            const D3DVECTOR far = Add3D(Add3D(c, e1), e2);
            // The negated key tells an edge strip from the faces of the same node.
            Binds.Add(list, e1, Scale3D(a2, -0.0005f), normal, c, depth, TBind3D::KindEdge, -key, 0);
            Binds.Add(list, Scale3D(a1, -0.0005f), e2, normal, c, depth, TBind3D::KindEdge, -key, 0);
            Binds.Add(list, Neg(e1), Scale3D(a2, 0.0005f), normal, far, depth, TBind3D::KindEdge, -key, 0);
            Binds.Add(list, Scale3D(a1, 0.0005f), Neg(e2), normal, far, depth, TBind3D::KindEdge, -key, 0);
        }
    }
}

void TCBindsFurnitureTree::AddWallBinds(const TBindWall &w, uint32_t axisMask)
{
    const D3DVECTOR p1{w.X1, 0, w.Z1}, p2{w.X2, 0, w.Z2};
    D3DVECTOR d = Sub3D(p2, p1);
    const float length = Normalize3D(d);
    // A wall without length has no direction from which to derive a normal.
    if (length == 0) return;
    const D3DVECTOR h{d.z, 0, -d.x};
    if (!Passes(h, axisMask)) return;
    // The end points lie on one face of the wall, and the other lies the full thickness away
    // against `h`. For a wall from (0, 0) to (4, 0) with half thickness 0.05, `h` is (0, 0, -1),
    // so the second face stands at z = 0.1. Both normals point into the wall.
    const float t2 = 2 * w.HalfThickness;
    Binds.Add(TBinds3D::ListFixed, Scale3D(d, length), {0, w.Height, 0}, Neg(h), p1, t2, TBind3D::KindWall, 0, 1);
    Binds.Add(TBinds3D::ListFixed, {0, -w.Height, 0}, Scale3D(d, -length), h, Sub3D({w.X2, w.Height, w.Z2}, Scale3D(h, t2)), t2,
              TBind3D::KindWall, 0, 1);
}

D3DVECTOR TCBindsFurnitureTree::GetCorrection(int32_t fixedKinds, int32_t movingKinds)
{
    // A forced refresh does not count here: while the edit flag is off the correction stays zero,
    // even with filled lists.
    if (!Active(false)) return {0, 0, 0};
    return Binds.GetCorrection(fixedKinds, movingKinds);
}

bool TCBindsFurnitureTree::GetAlignMatrix(D3DMATRIX &out, int32_t fixedKinds, int32_t movingKinds)
{
    D3DMATRIX m;
    const bool found = Binds.GetAlignMatrix(m, fixedKinds, movingKinds);
    out = m;
    return found;
}

bool TCBindsFurnitureTree::PickFixed(D3DVECTOR &hit, TBind3D *&found, const D3DVECTOR &direction, const D3DVECTOR &origin,
                                     int32_t kinds)
{
    return Binds.PickByRay(hit, found, TRay3D(direction, origin), TBinds3D::ListFixed, kinds);
}

bool TCBindsFurnitureTree::PickMoving(D3DVECTOR &hit, TBind3D *&found, const D3DVECTOR &direction, const D3DVECTOR &origin,
                                      int32_t kinds)
{
    return Binds.PickByRay(hit, found, TRay3D(direction, origin), TBinds3D::ListMoving, kinds);
}

bool TCBindsFurnitureTree::RayPickBind(D3DVECTOR &point, TBind3D *&found, const D3DVECTOR &direction,
                                       const D3DVECTOR &origin, int32_t kinds)
{
    // Cleared first so that a true result guarantees a candidate; RayPickBindPlane and MarkFixed
    // use the pointer without testing it.
    found = nullptr;
    return PickFixed(point, found, direction, origin, kinds) && found;
}

bool TCBindsFurnitureTree::RayPickBind(D3DVECTOR &point, const D3DVECTOR &direction, const D3DVECTOR &origin, int32_t kinds)
{
    TBind3D *found = nullptr;
    return RayPickBind(point, found, direction, origin, kinds);
}

bool TCBindsFurnitureTree::RayPickBindPlane(D3DVECTOR &point, D3DVECTOR &normal, float &offset, const D3DVECTOR &direction,
                                            const D3DVECTOR &origin)
{
    TBind3D *found = nullptr;
    if (!RayPickBind(point, found, direction, origin, TBind3D::KindEdge)) return false;
    normal = found->Normal;
    offset = found->Depth;
    return true;
}

bool TCBindsFurnitureTree::MarkFixed(const D3DVECTOR &origin, const D3DVECTOR &direction, int32_t kinds, int32_t mark,
                                     D3DVECTOR *point)
{
    // The old mark goes first, so at most one candidate is marked and the new pick meets the
    // earlier one under its own kind. A miss therefore leaves nothing marked.
    UnmarkFixed();
    D3DVECTOR hit;
    TBind3D *found = nullptr;
    if (!RayPickBind(hit, found, direction, origin, kinds)) return false;
    if (point) *point = hit;
    FMarked = found;
    FMarkedKind = found->Kind;
    found->Kind = mark;
    return true;
}

void TCBindsFurnitureTree::UnmarkFixed()
{
    // Does nothing when no mark is set, so it may be called repeatedly.
    if (FMarked) FMarked->Kind = FMarkedKind;
    FMarked = nullptr;
}

void InstallSceneBinds()
{
    // Each call makes a new bind object, owned by the caller, that only refers to the tree and so
    // must not be used after it.
    SceneBindsFactory() = [](CFurnitureTree *tree, int) -> std::unique_ptr<ISceneBinds> {
        return std::make_unique<TCBindsFurnitureTree>(tree);
    };
}

}
