// Geometry queries of an information node: axes, bounds and sizes in a chosen frame,
// conversions to and from the world, stretching and a panel's thickness, collections.
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoProgress.h"
#include "infotree/ZoneScaling.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureBrush.h"
#include "scene/HierarchyTree.h"

#include <cmath>
#include <limits>

using namespace InfoAnalysis;

namespace {
// Measures an information node in a chosen frame, converts between its own space and the world,
// and scales panels to a new thickness. Sizes come from the mesh vertices, or from the scene's
// bounds for nodes that are not panels and have fewer than two face planes. SetThickness ties the
// parts together: GetSize measures along the axes from GetAxes, and Stretch scales the zone
// between the two faces. World results rest on the matrix stored in the scene node, which must be
// current. The constant is the smallest thickness, and the smallest change of it, that
// SetThickness acts on.
constexpr double ThicknessStep = 0.0001;

// Passing the same point as lo and hi grows the box by that single point.
void Merge(D3DVECTOR &min, D3DVECTOR &max, const D3DVECTOR &lo, const D3DVECTOR &hi)
{
    min = {std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
    max = {std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
}

// Turns v about axis by an angle in radians. It has no term for a part of v along the axis, so v
// must be perpendicular to it, as the vectors from GetAxes are.
D3DVECTOR Turned(const D3DVECTOR &v, const D3DVECTOR &axis, double angle)
{
    D3DVECTOR w;
    CrossProduct3(w, v, axis);
    Normalize3(w);
    const auto c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    return {c * v.x + s * w.x, c * v.y + s * w.y, c * v.z + s * w.z};
}
}

// Reads the matrix stored in the scene node and does not compute it. Without a scene node it is
// the identity, so local and world coordinates coincide.
D3DMATRIX TInfoFurnitureNode::WorldMatrix() const { return FNode ? FNode->GetAbout()->m_mWorld : IdentityMatrix(); }

D3DVECTOR TInfoFurnitureNode::GetFaceNormal() const { return PlanesPanel.empty() ? D3DVECTOR{} : PlanesPanel.front()->FNormal; }

// For a panel the axes are renewed from the first face and the texture before they are returned;
// other nodes return the stored ones. Any of the three pointers may be null.
void TInfoFurnitureNode::GetAxes(D3DVECTOR *x, D3DVECTOR *y, D3DVECTOR *z)
{
    if (FType == TypePanel && !PlanesPanel.empty()) {
        FAxisZ = PlanesPanel.front()->FNormal;
        Normalize3(FAxisZ);
        // The texture direction of the plate decides the panel's length axis.
        CFurnitureBrush *data = FNode && FNode->IsChild() ? FNode->GetData() : nullptr;
        ISceneMesh *mesh = data ? data->m_pMesh : nullptr;
        // State 0 exists only if the mesh has at least one material.
        if (mesh && mesh->MaterialCount() > 0) {
            const TEXTURESTATE &state = mesh->TextureState(0);
            D3DVECTOR u = state.AxisU;
            if (Normalize3(u) != 0) {
                D3DVECTOR ax = u, ay;
                // Two cross products lay the texture direction flat in the face. With U = (0.6, 0,
                // 0.8) and normal (0, 0, 1), ay becomes (0, -1, 0) and ax (1, 0, 0): the part
                // along the normal is gone.
                CrossProduct3(ay, ax, FAxisZ);
                Normalize3(ay);
                CrossProduct3(ax, FAxisZ, ay);
                Normalize3(ax);
                // Both axes turn by the same angle about the normal, so they stay perpendicular to
                // each other and to it.
                FAxisX = Turned(ax, FAxisZ, state.Angle);
                FAxisY = Turned(ay, FAxisZ, state.Angle);
            }
        }
    }
    if (x) *x = FAxisX;
    if (y) *y = FAxisY;
    if (z) *z = FAxisZ;
}

// Box of the subtree along the given axes. With a matrix, placements are multiplied together on
// the way down; with useMatrix alone, each leaf uses its own world matrix; with neither, vertices
// stay in mesh coordinates. Origin and axes must be given in the space the vertices end up in.
void TInfoFurnitureNode::GetBounds(D3DVECTOR &min, D3DVECTOR &max, const D3DVECTOR &origin, const D3DVECTOR &ax,
                                   const D3DVECTOR &ay, const D3DVECTOR &az, bool useMatrix, const D3DMATRIX *matrix,
                                   bool includeHidden)
{
    StartEmptyBox(min, max);
    // A hidden group stops here and its children are not asked.
    if (!includeHidden && !IsVisible()) return;
    D3DMATRIX m = IdentityMatrix();
    bool transform = false;
    if (matrix) {
        m = *matrix;
        // The node's own placement comes first, then the matrix from above. A caller can leave out
        // the top node's placement with useMatrix false.
        if (useMatrix && FNode) MultiplyMatrix(m, GetMatrix(), *matrix);
        transform = true;
    } else if (useMatrix) {
        m = WorldMatrix();
        transform = true;
    }
    if (FIsGroup) {
        for (TInfoFurnitureNode *child : FChildren) {
            D3DVECTOR lo, hi;
            // Below the top every placement has to be included, so children get true whenever a
            // matrix is passed down.
            child->GetBounds(lo, hi, origin, ax, ay, az, matrix ? true : useMatrix, matrix ? &m : nullptr, includeHidden);
            Merge(min, max, lo, hi);
        }
        return;
    }
    for (const auto &record : InfoObjs) {
        const Obj *mesh = record->GetObj();
        D3DVECTOR lo{}, hi{};
        if (mesh && !mesh->vertices.empty()) {
            StartEmptyBox(lo, hi);
            for (int32_t i = 0; i < mesh->VertexCount(); ++i) {
                D3DVECTOR p = Position(*mesh, i);
                if (transform) p = WorldPoint(p, m);
                const D3DVECTOR q = PointInAxes3(p, origin, &ax, &ay, &az);
                Merge(lo, hi, q, q);
            }
        }
        Merge(min, max, lo, hi);
    }
}

D3DVECTOR TInfoFurnitureNode::GetExtentAlong(const D3DVECTOR &ax, const D3DVECTOR &ay, const D3DVECTOR &az, bool useWorld,
                                        bool includeHidden)
{
    D3DVECTOR origin{};
    if (useWorld) origin = WorldPoint(origin, WorldMatrix());
    D3DVECTOR min, max;
    GetBounds(min, max, origin, ax, ay, az, useWorld, nullptr, includeHidden);
    return {max.x - min.x, max.y - min.y, max.z - min.z};
}

// A panel's z is its thickness, because GetAxes puts z on the face normal. A panel with fewer than
// two face planes has size zero, which makes SetThickness leave it alone.
D3DVECTOR TInfoFurnitureNode::GetSize()
{
    if (PlanesPanel.size() < 2) {
        if (FType == TypePanel || !FNode) return {};
        const CFurnitureAbout *about = FNode->GetAbout();
        return {about->m_vMax.x - about->m_vMin.x, about->m_vMax.y - about->m_vMin.y, about->m_vMax.z - about->m_vMin.z};
    }
    D3DVECTOR x, y, z;
    GetAxes(&x, &y, &z);
    for (D3DVECTOR *axis : {&x, &y, &z}) {
        ToWorldDirection(*axis);
        // A scale in the world matrix also stretches the axes; unit length keeps the measured
        // sizes true.
        Normalize3(*axis);
    }
    return GetExtent(x, y, z, true, true);
}

void TInfoFurnitureNode::ToWorldDirection(D3DVECTOR &v) const { v = WorldDirection(v, WorldMatrix()); }
void TInfoFurnitureNode::ToWorldPoint(D3DVECTOR &v) const { v = WorldPoint(v, WorldMatrix()); }

void TInfoFurnitureNode::ToLocalDirection(D3DVECTOR &v) const
{
    D3DMATRIX inverse;
    // The inversion is done inside the check's argument, so the check must be evaluated in every
    // build, or inverse would be used unset.
    NK_CHECK_TEXT(Succeeded(InvertMatrix(inverse, WorldMatrix())), "InvertMatrix");
    v = WorldDirection(v, inverse);
}

void TInfoFurnitureNode::ToLocalPoint(D3DVECTOR &v) const
{
    D3DMATRIX inverse;
    NK_CHECK_TEXT(Succeeded(InvertMatrix(inverse, WorldMatrix())), "InvertMatrix");
    v = WorldPoint(v, inverse);
}

// Scales the zone between start and end by factor along direction. With usePlacement the three
// values are taken in the parent's space and converted; if the placement cannot be inverted they
// are used as given. The result is always true.
bool TInfoFurnitureNode::Stretch(D3DVECTOR direction, D3DVECTOR start, D3DVECTOR end, double factor, bool split,
                                 bool usePlacement)
{
    if (usePlacement && FNode) {
        D3DMATRIX inverse;
        if (Succeeded(InvertMatrix(inverse, GetMatrix()))) {
            direction = WorldDirection(direction, inverse);
            Normalize3(direction);
            start = WorldPoint(start, inverse);
            end = WorldPoint(end, inverse);
        }
    }
    if (FIsGroup) {
        for (TInfoFurnitureNode *child : FChildren) child->Stretch(direction, start, end, factor, split, false);
    } else {
        for (const auto &record : InfoObjs) InfoScaling::ScaleAtZone(*record, direction, start, end, factor, split);
        // The planes are checked only after all records are scaled, when the vertices have their
        // final positions.
        for (TInfoPlane *plane : Planes) plane->Check();
    }
    FUpdateGeometry = true;
    return true;
}

// Brings a panel to a thickness by stretching the zone between its two faces: from 16 to 18 the
// factor is 1.125.
void TInfoFurnitureNode::SetThickness(double thickness)
{
    if (FType != TypePanel || PlanesPanel.size() < 2 || thickness == 0) return;
    const double current = GetSize().z;
    // A panel too thin to measure has no factor to scale by.
    if (current < ThicknessStep || std::fabs(current - thickness) < ThicknessStep) return;
    const D3DMATRIX placement = GetMatrix();
    // Stretch is called with usePlacement, so the normal and both face points are first moved into
    // the parent's space.
    D3DVECTOR n = WorldDirection(PlanesPanel[0]->FNormal, placement);
    Normalize3(n);
    Stretch(n, WorldPoint(PlanesPanel[0]->FPoint, placement), WorldPoint(PlanesPanel[1]->FPoint, placement),
            thickness / current, false, true);
    if (!UpdatesWait()) Update();
}

// Lists a group before its children, and whatever type is asked for. Hidden groups are still
// entered, since type and visibility are tested on leaves only.
void TInfoFurnitureNode::CollectNodes(std::vector<TInfoFurnitureNode *> &out, int32_t type, bool includeHidden,
                                      bool includeGroups)
{
    if (FIsGroup) {
        if (includeGroups) out.push_back(this);
        for (TInfoFurnitureNode *child : FChildren) child->CollectNodes(out, type, includeHidden, includeGroups);
        return;
    }
    // Both 0 and 0xFFFF accept every type.
    if ((includeHidden || IsVisible()) && (type == 0 || type == 0xFFFF || type == FType)) out.push_back(this);
}
