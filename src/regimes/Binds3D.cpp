/*
 * Works out how a moving object snaps to fixed ones, using rectangles with a depth, kept in a
 * fixed and a moving list. UpdateConnections pairs the two lists into contacts, whose faces look
 * at each other, and walls, where a moving rectangle cuts through a fixed plane. GetCorrection
 * turns the contacts into a shift, GetAlignMatrix the nearest wall into a turn, and PickByRay
 * searches the rectangles directly. The pairs are cached for the last masks, and Add and Clear
 * make them stale.
 */
#include "regimes/Binds3D.h"

#include <algorithm>
#include <cmath>

namespace Geometry3D {

namespace {
constexpr float Tolerance = 0.0005f;
// A cosine: two normals count as opposite when they are within about 8 degrees of it.
constexpr float Facing = -0.99f;

// A mask of 0 accepts every kind; otherwise one common bit is enough, so mask 6 takes kinds 2 and
// 4 but not 1.
bool Accepts(int32_t mask, int32_t kind) { return mask == 0 || (mask & kind) != 0; }

// Keeps the list ascending; equal distances keep the order of finding.
void Insert(std::list<TBinds3D::TSBindConnect> &list, const TBinds3D::TSBindConnect &c)
{
    // The strict comparison puts a new 2 into 1, 2, 3 after the 2 already there.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.Distance > c.Distance; });
    list.insert(it, c);
}
}

// Measures along the two unit sides and ignores the height above the plane. With LengthU 0.6, u
// may run from -0.0005 to 0.6005.
bool TBind3D::Within(const D3DVECTOR &p) const
{
    const D3DVECTOR v = Sub3D(p, Corners[0]);
    const float u = Dot3D(v, U), w = Dot3D(v, V);
    return u >= -Tolerance && u <= LengthU + Tolerance && w >= -Tolerance && w <= LengthV + Tolerance;
}

// The distance is signed, positive on the side the normal points to, and stays unset when the
// projection falls outside.
bool TBind3D::DistanceInside(const D3DVECTOR &p, float &distance) const
{
    const D3DVECTOR projected = Plane.Project(p);
    if (!Within(projected)) return false;
    distance = Dot3D(Sub3D(p, projected), Normal);
    return true;
}

// Corners that project outside the rectangle are left out; when none is inside, the outputs stay
// unset.
bool TBind3D::GetDepthRange(const TBind3D &other, float &smallest, float &largest) const
{
    bool any = false;
    for (const D3DVECTOR &c : other.Corners) {
        float d;
        if (!DistanceInside(c, d)) continue;
        if (!any) smallest = largest = d;
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
        any = true;
    }
    return any;
}

// Needs opposite normals, overlapping depths and a corner of one rectangle inside the other. The
// distance may be set even when the result is false, so callers must check the result first.
bool TBind3D::IsFacing(const TBind3D &a, const TBind3D &b, float &distance)
{
    distance = LargestFloat;
    if (Dot3D(a.Normal, b.Normal) > Facing) return false;
    const float lowA = std::min(a.Depth, 0.0f), highA = std::max(a.Depth, 0.0f);
    const float d1 = Dot3D(Sub3D(b.Corners[0], a.Corners[0]), a.Normal);
    const float d2 = Dot3D(Sub3D(b.Corners[4], a.Corners[0]), a.Normal);
    distance = std::fabs(d1);
    // With a from -0.6 to 0, b from -0.01 to 0.01 overlaps because 0 lies inside it; b from 0.05
    // to 0.07 does not. Ends that merely touch do not count.
    const float lo = std::min(d1, d2), hi = std::max(d1, d2);
    const auto inside = [](float x, float from, float to) { return from < x && x < to; };
    if (!(inside(lowA, lo, hi) || inside(highA, lo, hi) || inside(lo, lowA, highA) || inside(hi, lowA, highA))) return false;
    for (int i = 0; i < 4; ++i)
        if (a.Within(b.Corners[i])) return true;
    // Covers the case where a is the smaller rectangle and lies wholly within b.
    for (int i = 0; i < 4; ++i)
        if (b.Within(a.Corners[i])) return true;
    return false;
}

bool TBind3D::HitByRay(const TRay3D &ray, D3DVECTOR &hit) const
{
    D3DVECTOR p;
    if (!IntersectRayPlane(ray, Plane, p)) return false;
    if (!Within(p)) return false;
    hit = p;
    return true;
}

// The sides come in at full length and are split into unit direction and length. The list owns the
// result; the returned pointer stays good until Clear empties that list. An unknown list gives
// null.
TBind3D *TBinds3D::Add(int list, const D3DVECTOR &first, const D3DVECTOR &second, const D3DVECTOR &normal,
                       const D3DVECTOR &origin, float depth, int32_t kind, int32_t key, int32_t wallFlag)
{
    FValid = false;
    if (list != ListFixed && list != ListMoving) return nullptr;
    auto b = std::make_unique<TBind3D>();
    b->U = first;
    b->LengthU = Normalize3D(b->U);
    b->V = second;
    b->LengthV = Normalize3D(b->V);
    b->Normal = normal;
    Normalize3D(b->Normal);
    b->Corners[0] = origin;
    b->Corners[1] = Add3D(origin, first);
    b->Corners[2] = Add3D(b->Corners[1], second);
    b->Corners[3] = Add3D(origin, second);
    // The depth is signed: a negative one puts corners 4 to 7 behind the face.
    for (int i = 0; i < 4; ++i) b->Corners[i + 4] = Add3D(b->Corners[i], Scale3D(b->Normal, depth));
    b->Kind = kind;
    b->Key = key;
    b->WallFlag = wallFlag;
    b->Depth = depth;
    b->Plane = TPlane3D(b->Normal, origin);
    auto &target = list == ListFixed ? FFixed : FMoving;
    target.push_back(std::move(b));
    return target.back().get();
}

// Bit 1 empties the fixed list, bit 2 the moving one, and 3 both.
void TBinds3D::Clear(int which)
{
    if (which & 2) FMoving.clear();
    if (which & 1) FFixed.clear();
    // The connections point at what was deleted: they are forgotten now and rebuilt on demand.
    FContacts.clear();
    FWalls.clear();
    FValid = false;
}

void TBinds3D::UpdateConnections(int32_t fixedMask, int32_t movingMask)
{
    if (FValid && fixedMask == FFixedMask && movingMask == FMovingMask) return;
    FFixedMask = fixedMask;
    FMovingMask = movingMask;
    FContacts.clear();
    FWalls.clear();
    for (const auto &f : FFixed) {
        if (!Accepts(fixedMask, f->Kind)) continue;
        for (const auto &m : FMoving) {
            if (!Accepts(movingMask, m->Kind)) continue;
            float smallest, largest;
            // Depths from -0.2 to 0.05 lie on both sides of the fixed plane, so the pair is kept
            // with 0.05; a rectangle wholly on one side is not.
            if ((f->WallFlag & m->WallFlag) != 0 && f->GetDepthRange(*m, smallest, largest) && smallest < 0 && largest > 0)
                Insert(FWalls, {f.get(), m.get(), largest});
            float distance;
            if (Dot3D(f->Normal, m->Normal) < Facing && TBind3D::IsFacing(*m, *f, distance))
                Insert(FContacts, {f.get(), m.get(), distance});
        }
    }
    FValid = true;
}

// Adds up at most two shifts: the nearest contact's, and that of the next nearest one
// perpendicular to it, as in a corner. Without contacts the result is zero.
D3DVECTOR TBinds3D::GetCorrection(int32_t fixedMask, int32_t movingMask)
{
    UpdateConnections(fixedMask, movingMask);
    D3DVECTOR result{0, 0, 0};
    if (FContacts.empty()) return result;
    const TSBindConnect &first = FContacts.front();
    const auto shift = [](const TSBindConnect &c) {
        const TBind3D &f = *c.Fixed;
        // Moves along the fixed normal only: with normal (1, 0, 0), a fixed corner at x = 2 and a
        // moving one at x = 1.9, the shift is (0.1, 0, 0).
        return Scale3D(f.Normal, Dot3D(Sub3D(f.Corners[0], c.Moving->Corners[0]), f.Normal));
    };
    result = shift(first);
    for (auto it = std::next(FContacts.begin()); it != FContacts.end(); ++it) {
        // Key 0 names no owner, so such a rectangle counts as a different one.
        const bool otherOwner = it->Fixed->Key != first.Fixed->Key || it->Fixed->Key == 0 || first.Fixed->Key == 0;
        // A nearly perpendicular shift slides along the first contact's plane and so does not undo
        // it.
        if (otherOwner && std::fabs(Dot3D(it->Fixed->Normal, first.Fixed->Normal)) < 0.01f) {
            result = Add3D(result, shift(*it));
            break;
        }
    }
    return result;
}

// When it returns false, out is the identity and can still be applied.
bool TBinds3D::GetAlignMatrix(D3DMATRIX &out, int32_t fixedMask, int32_t movingMask)
{
    SetIdentityMatrix(out);
    UpdateConnections(fixedMask, movingMask);
    if (FWalls.empty()) return false;
    const TBind3D &f = *FWalls.front().Fixed;
    const TBind3D &m = *FWalls.front().Moving;
    D3DVECTOR axis = Cross3D(f.Normal, m.Normal);
    // Parallel or opposite normals have no cross product, so a side of the moving rectangle serves
    // as the axis.
    if (Normalize3D(axis) == 0) {
        axis = m.U;
        if (Normalize3D(axis) == 0) {
            axis = m.V;
            if (Normalize3D(axis) == 0) return false;
        }
    }
    const D3DVECTOR inner = Scale3D(m.Normal, -1);
    const Geometry2D::TAngle angle = SignedAngle3D(f.Normal, inner, axis);
    // Already aligned. The cosine is needed because a half turn also has a sine of 0.
    if (std::fabs(angle.Sin()) < 0.001f && angle.Cos() > 0.999f) return false;
    const D3DVECTOR c = Scale3D(Add3D(m.Corners[0], m.Corners[2]), 0.5f);
    const D3DVECTOR t = Scale3D(f.Normal, Dot3D(Sub3D(f.Corners[0], c), f.Normal));
    const D3DVECTOR p = Add3D(c, t);
    D3DMATRIX shift, toOrigin, turn, back;
    SetTranslationMatrix(shift, t);
    SetTranslationMatrix(toOrigin, Scale3D(p, -1));
    SetAxisRotationMatrix(turn, axis, angle);
    SetTranslationMatrix(back, p);
    // The factors follow the order of action: shift the centre into the fixed plane, then turn
    // about that point p. The later calls use out as both factor and target, which MultiplyMatrix
    // must allow.
    MultiplyMatrix(out, shift, toOrigin);
    MultiplyMatrix(out, out, turn);
    MultiplyMatrix(out, out, back);
    return true;
}

// The nearest hit along the ray wins; at equal distance the first found stays, and the fixed list
// is searched first. Without a hit, found is null and hit is unchanged.
bool TBinds3D::PickByRay(D3DVECTOR &hit, TBind3D *&found, const TRay3D &ray, int lists, int32_t kindMask) const
{
    found = nullptr;
    float best = LargestFloat;
    D3DVECTOR bestHit;
    const auto search = [&](const std::vector<std::unique_ptr<TBind3D>> &list) {
        for (const auto &b : list) {
            if (!Accepts(kindMask, b->Kind)) continue;
            D3DVECTOR p;
            if (!b->HitByRay(ray, p)) continue;
            const float d = Dot3D(Sub3D(p, ray.Origin), ray.Direction);
            if (d < best) {
                best = d;
                bestHit = p;
                found = b.get();
            }
        }
    };
    if (lists & 1) search(FFixed);
    if (lists & 2) search(FMoving);
    if (best >= LargestFloat) {
        found = nullptr;
        return false;
    }
    hit = bestHit;
    return true;
}

}
