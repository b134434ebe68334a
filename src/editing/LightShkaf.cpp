/*
 * Keeps the lamps of a furniture scene: light records sent to the 3D engine, their marker nodes in
 * the tree, and the line and cones drawn between the markers. Setters change the record and send
 * it on through Apply; dragging goes the other way, SyncWithNodes reading the markers' places back
 * into the record. The list of lamps owns them and is found by its scene through a shared
 * registry. Writing and reading turn the list into a chunk of the tree's image, and
 * InstallLampHooks connects that chunk, the registry and the engine's question about light
 * indices. A lamp needs its index before its engine, and its engine and tree before its markers.
 */
#include "editing/LightShkaf.h"

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/Serialization/MemoryCursor.h"
#include "framework/Translate.h"
#include "scene/FurnitureTree.h"
#include "scene/ImageText.h"
#include "scene/ModelParts.h"
#include "editing/SceneEdit.h"
#include "framework/Events/Provisions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

// While true, Apply sends nothing to the engine, and ReadLights neither checks, binds nor creates
// markers.
bool LightShkaf::LampsSuspended = false;
// Lets PlaceAt draw the scene right after it makes a marker; ReadLights switches it off while it
// works and on at its end.
bool LightShkaf::RenderAfterPlacement = false;

namespace {
constexpr float Pi = 3.1415927f;

// One pass over the lamps (probing index by index went over them all for every index).
int32_t LowestFreeIndex(const TLamps *joining)
{
    if (!joining) return 0;
    // With n lamps at most n of these n + 1 slots can be taken, so the search below always finds a
    // free one. Indices 0, 1 and 5 give four slots: 5 falls outside and is ignored, and the result
    // is 2.
    std::vector<bool> used(joining->size() + 1, false);
    for (const LightShkaf *l : *joining)
        if (l->Index >= 0 && std::size_t(l->Index) < used.size()) used[std::size_t(l->Index)] = true;
    return int32_t(std::find(used.begin(), used.end(), false) - used.begin());
}

// Every node of the tree by key, the first in tree order where a key is borne twice (as the
// tree's own look-up finds it).
LightShkaf::TKnownNodes NodesByKey(CFurnitureTree *tree)
{
    LightShkaf::TKnownNodes known;
    auto &nodes = known.ByKey;
    std::vector<CFurnitureNode *> stack;
    for (CFurnitureNode *n = tree ? tree->GetFirst() : nullptr; n; n = n->GetNext()) stack.push_back(n);
    known.Tops.insert(stack.begin(), stack.end());
    // The stack is popped from its back, so the top nodes are reversed to come out in tree order.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        CFurnitureNode *n = stack.back();
        stack.pop_back();
        // emplace leaves an existing entry alone, which is what makes the first node win for a
        // repeated key.
        nodes.emplace(n->GetKey(), n);
        if (n->IsChild()) continue;
        std::vector<CFurnitureNode *> children;
        for (CFurnitureNode *c = n->GetChild(); c; c = c->GetNext()) children.push_back(c);
        // Pushed last to first, so the first child is visited next and a whole branch is done
        // before its following sibling.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return known;
}

// Starts from the object's own address and counts up past ids in the list: an id can outlive its
// object, and a new lamp may be allocated at the same address.
uintptr_t FreeId(const void *self, const TLamps *joining)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(self);
    while (joining && joining->IsIdUsed(id)) ++id;
    return id;
}

using TLampsProvisions = Events::TProvisions<CFurnitureTree, TLamps>;
// Built at the first call, so it does not depend on the order in which static objects are set up.
TLampsProvisions &LampsProvisions()
{
    static TLampsProvisions provisions;
    return provisions;
}

// The box is kept in the node's own space; its centre goes through the world matrix, so this is
// right only when the matrices have been applied.
D3DVECTOR BoxCentreWorld(CFurnitureAbout *a)
{
    D3DVECTOR c{(a->m_vMin.x + a->m_vMax.x) / 2, (a->m_vMin.y + a->m_vMax.y) / 2, (a->m_vMin.z + a->m_vMax.z) / 2};
    TransformPoint(c, c, a->m_mWorld);
    return c;
}

// Climbs until a node is its own top-level node, so a marker inside nested groups yields the
// outermost one; null when the tree names no top.
CFurnitureNode *TopOf(CFurnitureTree *tree, CFurnitureNode *node)
{
    while (node) {
        CFurnitureNode *top = tree->GetTopLevelNode(node);
        if (top == node || !top) return top;
        node = top;
    }
    return nullptr;
}

// A white point light. With only the linear attenuation set, its strength falls as 1 / (0.1 x
// distance), which is 1 at 10 units. The inner cone of 45 degrees and the outer of 60 matter once
// the lamp becomes a spot.
void DefaultLight(D3DLIGHT7 &l)
{
    l = D3DLIGHT7{};
    l.dltType = D3DLIGHT_POINT;
    l.dcvDiffuse = l.dcvSpecular = l.dcvAmbient = {1, 1, 1, 0};
    l.dvRange = std::sqrt(FLT_MAX);
    l.dvAttenuation1 = 0.1f;
    l.dvTheta = Pi / 4;
    l.dvPhi = Pi / 3;
}
}

TLamps *LampsOf(const CFurnitureTree *scene) { return LampsProvisions().Find(scene); }

Events::TLink ProvideLamps(const CFurnitureTree &scene, TLamps &lamps) { return LampsProvisions().Provide(scene, lamps); }

// The list stores plain pointers but owns them: ownership leaves the unique_ptr here and is taken
// back in Drop.
LightShkaf *TLamps::Add(std::unique_ptr<LightShkaf> lamp)
{
    FLamps.push_back(lamp.release());
    return FLamps.back();
}

// The lamp leaves the list before it is destroyed at the end of this method. Its drawings are
// removed explicitly, because the destructor takes only the light out of the engine; marker nodes
// stay in the tree. `i` must be a valid position.
void TLamps::Drop(std::size_t i)
{
    std::unique_ptr<LightShkaf> lamp(FLamps[i]);
    FLamps.erase(FLamps.begin() + std::ptrdiff_t(i));
    lamp->RemoveDrawings();
}

void TLamps::DropFrom(std::size_t count)
{
    while (FLamps.size() > count) Drop(FLamps.size() - 1);
}

bool TLamps::IsLightIndexUsed(int32_t index) const
{
    return std::any_of(begin(), end(), [&](const LightShkaf *l) { return l->Index == index; });
}

bool TLamps::IsIdUsed(uintptr_t id) const
{
    return std::any_of(begin(), end(), [&](const LightShkaf *l) { return l->Id == id; });
}

bool TLamps::IsNodeKey(int32_t key) const
{
    // Zero means "no marker"; without this test it would match each lamp that lacks a target.
    if (key == 0) return false;
    return std::any_of(begin(), end(), [&](const LightShkaf *l) { return l->BodyKey == key || l->TargetKey == key; });
}

bool TLamps::AnySelected() const
{
    return std::any_of(begin(), end(), [](const LightShkaf *l) { return l->IsSelected() != 0; });
}

// Index and id are free only against the lamps already in the list. Add this lamp before
// constructing the next, or both get the same numbers.
LightShkaf::LightShkaf(const TLamps &joining) : Index(LowestFreeIndex(&joining)), Id(FreeId(this, &joining))
{
    DefaultLight(Light);
}

// Skips the search for free numbers; the caller must set Index and Id before the lamp meets an
// engine, as ReadLights does.
LightShkaf::LightShkaf(TUnnumbered) : Index(-1) { DefaultLight(Light); }

// Takes over the light and display settings but not the marker keys or drawings, so two lamps
// never share a node or a mesh. Index and id are chosen anew among the lamps of the same tree.
LightShkaf::LightShkaf(const LightShkaf &other)
    : Light(other.Light), Engine(other.Engine), Tree(other.Tree), Index(LowestFreeIndex(LampsOf(other.Tree))),
      ShowFalloffCone(other.ShowFalloffCone), ShowSpotCone(other.ShowSpotCone), MarkerColour(other.MarkerColour),
      Reserved{other.Reserved[0], other.Reserved[1]}, ReservedScale(other.ReservedScale),
      CastShadows(other.CastShadows), MarkersVisible(other.MarkersVisible), Id(FreeId(this, LampsOf(other.Tree)))
{
}

// Frees the engine's light slot only. Whoever also wants the line, cones or markers gone calls
// RemoveDrawings or DeleteNodes first.
LightShkaf::~LightShkaf()
{
    if (Engine) Engine->RemoveLight(uint32_t(Index));
}

// Sends nothing by itself: the light reaches the engine with the next Apply, under the Index held
// at that time.
void LightShkaf::SetEngine(CMyD3DApp *engine, CFurnitureTree *tree)
{
    Engine = engine;
    Tree = tree;
}

CFurnitureNode *LightShkaf::Node(int32_t key) const
{
    if (!Tree || !key) return nullptr;
    // The snapshot saves a tree search per key while many lamps are handled. Markers created after
    // it was taken are missing from it, hence the fall back to the tree.
    if (KnownNodes)
        if (const auto it = KnownNodes->ByKey.find(key); it != KnownNodes->ByKey.end()) return it->second;
    return Tree->FindNodeByKey(key);
}

bool LightShkaf::IsTopLevel(CFurnitureNode *node) const
{
    if (KnownNodes && KnownNodes->Tops.count(node)) return true;
    return Tree->GetTopLevelNode(node) == node;
}

// ---------------------------------------------------------------- light values

void LightShkaf::SetPosition(float x, float y, float z, bool moveBody)
{
    Light.dvPosition = {x, y, z};
    if (moveBody)
        if (CFurnitureNode *body = Node(BodyKey)) {
            // The marker may stand inside a group, so the matrices are applied again from its
            // outermost node down.
            body->GetAbout()->m_vPosition = {x, y, z};
            Tree->ApplyMatrix(TopOf(Tree, body), nullptr);
        }
    Apply();
}

// dvDirection holds the target's point in the scene, not a direction, throughout this class; Apply
// turns it into a direction for the engine.
void LightShkaf::SetTarget(float x, float y, float z)
{
    Light.dvDirection = {x, y, z};
    Apply();
}
void LightShkaf::SetDiffuse(float r, float g, float b, float a)
{
    Light.dcvDiffuse = {r, g, b, a};
    Apply();
}
void LightShkaf::SetSpecular(float r, float g, float b, float a)
{
    Light.dcvSpecular = {r, g, b, a};
    Apply();
}
void LightShkaf::SetAmbient(float r, float g, float b, float a)
{
    Light.dcvAmbient = {r, g, b, a};
    Apply();
}
void LightShkaf::SetRange(float range)
{
    Light.dvRange = range;
    Apply();
}
void LightShkaf::SetFalloff(float falloff)
{
    Light.dvFalloff = falloff;
    Apply();
}
void LightShkaf::SetAttenuation(float a0, float a1, float a2)
{
    Light.dvAttenuation0 = a0, Light.dvAttenuation1 = a1, Light.dvAttenuation2 = a2;
    Apply();
}

void LightShkaf::SetConeAngles(float theta, float phi)
{
    Light.dvTheta = theta, Light.dvPhi = phi;
    // RebuildCone overwrites the pointer without deleting the mesh it named, so the old cone has
    // to go first. The new angles are stored before that because the drawing reads them.
    if (Engine && ConeDrawing) Engine->Canvas().DeleteMesh(ConeDrawing);
    ConeDrawing = nullptr;
    if ((ShowFalloffCone || ShowSpotCone) && TargetKey && Engine) RebuildCone();
    Apply();
}

void LightShkaf::SetConeDisplay(bool showFalloff, bool showSpot)
{
    ShowFalloffCone = showFalloff, ShowSpotCone = showSpot;
    if (Engine && ConeDrawing) Engine->Canvas().DeleteMesh(ConeDrawing);
    ConeDrawing = nullptr;
    // A cone needs a target to point at, so a point lamp or one without a target marker only
    // remembers the flags; SetType or RebuildDrawings draws from them later.
    if (Light.dltType != D3DLIGHT_POINT && TargetKey && Engine && (showFalloff || showSpot)) RebuildCone();
    Apply();
}

void LightShkaf::Apply()
{
    if (!Engine || LampsSuspended) return;
    // A copy is changed, since the lamp must keep the target point. A lamp at (0, 2, 0) aimed at
    // (0, 1, 0) is sent with the direction (0, -1, 0).
    D3DLIGHT7 record = Light;
    if (Light.dltType != D3DLIGHT_POINT) record.dvDirection = Light.dvDirection - Light.dvPosition;
    Engine->SetLight(uint32_t(Index), record);
}

void LightShkaf::SetType(int32_t type)
{
    Light.dltType = type;
    // Before the markers exist only the type is stored. ReadLights relies on this: it sets the
    // type first and calls again once the nodes are bound.
    if (!Engine || !BodyKey) return;
    if (type == D3DLIGHT_POINT) {
        // A point lamp has no target, so its node is deleted from the tree; the key is cleared at
        // once so that nothing looks the node up again.
        if (CFurnitureNode *target = Node(TargetKey)) Tree->DeleteNode(target);
        TargetKey = 0;
        RemoveDrawings();
    } else {
        if (!Node(TargetKey)) {
            // A lamp without a target gets one a unit below it: position (2, 3, 4) gives target
            // (2, 2, 4). An existing target is kept when changing between spot and directional.
            Light.dvDirection = {Light.dvPosition.x, Light.dvPosition.y - 1.0f, Light.dvPosition.z};
            TargetKey = MakeMarker(TargetSize, Light.dvDirection);
        }
        if (!LineDrawing) BuildLine();
        // Spot and directional lamps have different cone shapes, so the cone is drawn anew even
        // when one exists, while the line can stay.
        if (ConeDrawing) Engine->Canvas().DeleteMesh(ConeDrawing);
        ConeDrawing = nullptr;
        if (ShowFalloffCone || ShowSpotCone) RebuildCone();
    }
    Apply();
}

// ---------------------------------------------------------------- markers and drawings

int32_t LightShkaf::MakeMarker(float size, const D3DVECTOR &at)
{
    // Zero is the key for "no marker", so a failure here reads like a marker never made.
    if (!Tree) return 0;
    const auto box = MakeBoxObject(size, at.x, at.y, at.z);
    InsertObject(Tree, box.get(), 0x30008);
    // The inserted object is expected at position 0; nothing may be inserted between the two
    // calls.
    CFurnitureNode *node = Tree->GetNodeAt(0);
    if (!node) return 0;
    node->GetAbout()->m_vPivot = at;
    ColourLampMarkerAt(0, Engine, Tree);
    return node->GetKey();
}

// The pointers are cleared with or without an engine, so calling this twice deletes nothing twice.
void LightShkaf::RemoveDrawings()
{
    if (Engine) {
        if (LineDrawing) Engine->Canvas().DeleteMesh(LineDrawing);
        if (ConeDrawing) Engine->Canvas().DeleteMesh(ConeDrawing);
    }
    LineDrawing = ConeDrawing = nullptr;
}

void LightShkaf::BuildLine()
{
    if (!Engine) return;
    CDirect3DCanvas &canvas = Engine->Canvas();
    canvas.Colour = MarkerColour;
    // Replaces the pointer without deleting an earlier line: callers remove it first or check that
    // there is none.
    LineDrawing = canvas.BeginMesh(0);
    canvas.Points.push_back(Light.dvPosition);
    canvas.Points.push_back(Light.dvDirection);
    canvas.EndMesh();
}

void LightShkaf::RebuildDirectionLine()
{
    RemoveDrawings();
    // The old drawings are already gone here, so a point lamp ends up with none.
    if (Light.dltType == D3DLIGHT_POINT) return;
    RebuildDrawings();
}

// Does not look at the light's type for the line, so call it only for lamps that have a target.
void LightShkaf::RebuildDrawings()
{
    RemoveDrawings();
    BuildLine();
    if (ShowFalloffCone || ShowSpotCone) RebuildCone();
}

void LightShkaf::RebuildCone()
{
    if (!Engine) return;
    CDirect3DCanvas &canvas = Engine->Canvas();
    canvas.Colour = MarkerColour;
    const D3DVECTOR p = Light.dvPosition, t = Light.dvDirection;
    // Both cones run from the lamp to the target and share one mesh: phi is the outer edge of the
    // light, theta the fully lit core.
    if (Light.dltType == D3DLIGHT_SPOT) {
        ConeDrawing = canvas.BeginMesh(0);
        if (ShowFalloffCone) DrawCone(p, t, Light.dvPhi, true);
        if (ShowSpotCone) DrawCone(p, t, Light.dvTheta, true);
    } else if (Light.dltType == D3DLIGHT_DIRECTIONAL) {
        // An arrowhead with its tip at the target, opening 10 units back towards the lamp whatever
        // their distance: with the lamp at (0, 0, 50) and the target at the origin the factor is
        // 0.2 and the open end lies at (0, 0, 10). The mesh offset is the tip, the fixed point of
        // a mesh of constant size.
        ConeDrawing = canvas.BeginMesh(CANVAS_CONSTANT_SIZE);
        D3DVECTOR q = t;
        const float length = Length(p - t);
        if (p.z != t.z && length > 0) q = t + (10.0f / length) * (p - t);
        DrawCone(t, q, Pi / 12, false);
        canvas.SetMeshOffset(ConeDrawing, t);
    } else {
        // Leaves before EndMesh, since no mesh was begun for a point lamp.
        return;
    }
    canvas.EndMesh();
}

// Adds points in pairs, each pair one line segment, to the mesh the caller has begun: four edges
// from the apex and, on request, the rim.
void LightShkaf::DrawCone(const D3DVECTOR &apex, const D3DVECTOR &end, float angle, bool withRim)
{
    std::vector<D3DVECTOR> &points = Engine->Canvas().Points;
    const D3DVECTOR d = end - apex;
    // The angle is the full opening, so half of it gives the radius: 90 degrees over a length of 4
    // makes a radius of 4.
    const float r = std::tan(angle / 2) * Length(d);
    D3DVECTOR h{1, 0, 0};
    // Looks for a horizontal unit vector square to the axis. With almost no x part in the axis the
    // x direction itself serves; otherwise x and z are swapped with one sign changed, and `l`
    // cannot be zero.
    if (std::fabs(d.x) > 0.0005f) {
        const float l = std::sqrt(d.x * d.x + d.z * d.z);
        h = {d.z / l, 0, -d.x / l};
        if (h.z < 0) h = -1.0f * h;
    }
    const D3DVECTOR r1 = end + r * h, r2 = end - r * h;
    D3DVECTOR w = Cross(r1 - apex, d);
    float wl = Length(w);
    // A cone of no length or radius gives a zero product; dividing by 1 then keeps the points
    // finite.
    if (std::fabs(wl) < 0.000001f) wl = 1;
    w = (1 / wl) * w;
    const D3DVECTOR r3 = end + r * w, r4 = end - r * w;
    for (const D3DVECTOR &rim : {r1, r2, r3, r4}) {
        points.push_back(apex);
        points.push_back(rim);
    }
    if (!withRim) return;
    // The four edge ends average to the rim's centre, and half of each opposite pair's difference
    // is a radius, giving the two axes of the circle.
    const D3DVECTOR c = 0.25f * (r1 + r2 + r3 + r4), a = 0.5f * (r1 - r2), b = 0.5f * (r4 - r3);
    const auto q = [&](int k) {
        const float t = float(k) * 6.2831855f / 32;
        return c + std::cos(t) * a + std::sin(t) * b;
    };
    // 32 segments of 11.25 degrees; each starts where the previous one ended, so the rim closes.
    for (int k = 0; k < 32; ++k) {
        points.push_back(k == 0 ? c + a : q(k));
        points.push_back(q(k + 1));
    }
}

// Takes the markers' world positions as the truth and moves the light to them. Unforced, it works
// only for a lamp with a selected marker, which keeps mouse moves cheap.
void LightShkaf::SyncWithNodes(bool force)
{
    if (!force && IsSelected() == 0) return;
    CFurnitureNode *body = Node(BodyKey);
    if (!body) return;
    Light.dvPosition = BoxCentreWorld(body->GetAbout());
    if (TargetKey) {
        CFurnitureNode *target = Node(TargetKey);
        if (!target) return;
        Light.dvDirection = BoxCentreWorld(target->GetAbout());
        // The line and cones are meshes with fixed points, so they are built again after either
        // end has moved.
        RebuildDrawings();
    }
    Apply();
}

void LightShkaf::CreateNodes()
{
    // Does nothing once a key is set, so it can follow BindNodes and fill in only lamps that got
    // no marker.
    if (BodyKey || TargetKey) return;
    BodyKey = MakeMarker(BodySize, Light.dvPosition);
    if (Light.dltType == D3DLIGHT_POINT) return;
    TargetKey = MakeMarker(TargetSize, Light.dvDirection);
    RebuildDrawings();
}

void LightShkaf::BindNodes(int32_t bodyKey, int32_t targetKey)
{
    BodyKey = bodyKey;
    TargetKey = targetKey;
    const auto bind = [&](int32_t &key) {
        if (!key) return true;
        // The image holds the keys as they were saved; the tree maps them to the keys its nodes
        // have now. `key` is a reference, so the member itself is updated.
        key = int32_t(Tree->TranslateKey(uint32_t(key)));
        CFurnitureNode *node = Node(key);
        if (!node) return false;
        ColourLampMarker(node, Engine);
        MarkLampMarkerMeshes(node, Tree);
        // A marker keeps the service name it was read with ("\n" or "\nLight"): opening and
        // saving a project changes nothing in it.
        if (!node->GetAbout()->m_Product.name.startsWith(QChar(10))) node->GetAbout()->m_Product.name = QStringLiteral("\nLight");
        return true;
    };
    if (!bind(BodyKey) || !bind(TargetKey)) {
        // Both keys are cleared first because CreateNodes refuses to work while one is set. This
        // happens when a nonzero key names no node.
        BodyKey = TargetKey = 0;
        CreateNodes();
        return;
    }
    // A target without its body (a paste of the target alone) gets a body of its own.
    if (!BodyKey && TargetKey) BodyKey = MakeMarker(BodySize, Light.dvPosition);
}

void LightShkaf::DeleteNodes()
{
    if (Tree) {
        // The markers are deleted by way of the tree's selection, so the user's selection is noted
        // first and put back afterwards.
        std::vector<CFurnitureNode *> remembered;
        for (int i = 0; i < Tree->Count(); ++i)
            if (Tree->IsSelectedAt(i)) remembered.push_back(Tree->GetNodeAt(i));
        Tree->DeselectAll();
        CFurnitureNode *body = Node(BodyKey), *target = Node(TargetKey);
        if (body) Tree->Select(body);
        if (target) Tree->Select(target);
        Tree->DeleteSelected();
        // The two markers no longer exist here; their pointers are only compared, not followed.
        for (CFurnitureNode *n : remembered)
            if (n != body && n != target) Tree->Select(n);
    }
    if (Engine) Engine->RemoveLight(uint32_t(Index));
    RemoveDrawings();
    BodyKey = TargetKey = 0;
}

// Part 1 is the body and 2 the target; another number, or a marker that is missing, leaves the
// selection alone. The tree and its controller keep separate selections, so both are emptied and
// filled.
void LightShkaf::SelectPart(int part)
{
    const int32_t key = part == 1 ? BodyKey : part == 2 ? TargetKey : 0;
    CFurnitureNode *node = Node(key);
    if (!node) return;
    Tree->DeselectAll();
    if (Tree->Controller()) Tree->Controller()->Select(nullptr);
    Tree->Select(node);
    if (Tree->Controller()) Tree->Controller()->AddToSelection(node->GetAbout());
}

// Returns 1 for the body, 2 for the target, 0 for neither; the body wins when both are selected.
// The outermost node is asked, so a marker counts as selected along with its group.
int LightShkaf::IsSelected() const
{
    if (!Tree) return 0;
    if (CFurnitureNode *body = Node(BodyKey); body && Tree->IsSelected(TopOf(Tree, body))) return 1;
    if (CFurnitureNode *target = Node(TargetKey); target && Tree->IsSelected(TopOf(Tree, target))) return 2;
    return 0;
}

bool LightShkaf::HitTest(int x, int y, bool refuse)
{
    if (!Engine) return false;
    _COMPLEXMESH *picked = Engine->PickMesh(x, y);
    if (refuse) return false;
    // A pick that hit nothing is ruled out first, or it would equal the null mesh of a missing
    // marker.
    return picked && (picked == FirstLeafMesh(Node(BodyKey)) || picked == FirstLeafMesh(Node(TargetKey)));
}

bool LightShkaf::PlacementToolActive() { return GetMouseMode() == MOUSE_MODE_LIGHTS; }

bool LightShkaf::PlaceAt(int x, int y)
{
    if (PlacementClicks == 0 || !PlacementToolActive() || !Engine) return false;
    // The first click makes the markers; a later one finds the body in place and only counts down.
    if (!Node(BodyKey)) {
        D3DVECTOR o, d;
        const CCamera *camera = CCamera::ActiveCamera();
        Engine->Unproject(float(x), float(y), o, d, camera && camera->m_iProjection == 1);
        D3DVECTOR p = o;
        if (camera && camera->m_iProjection == 1) {
            // In this projection the point is where the ray meets the plane through the camera's
            // target, square to the view. A ray almost parallel to the plane keeps the ray's
            // origin.
            const D3DVECTOR n = camera->m_vDir;
            const float denominator = Dot(n, d);
            if (std::fabs(denominator) > 1e-7f) p = o + (Dot(n, camera->m_vTarget - o) / denominator) * d;
        } else if (std::fabs(d.y) > 1e-7f) {
            // Otherwise the point lies on the floor, y = 0: from (0, 10, 0) along (0.6, -0.8, 0)
            // the factor is 12.5 and the point (7.5, 0, 0).
            p = o + (-o.y / d.y) * d;
        }
        // Looking straight down, the click tells nothing about height, so a point on the floor is
        // raised to 1.95.
        if (p.y == 0 && camera && camera->m_vDir.y == -1) p.y = 1.95f;
        Light.dvPosition = Light.dvDirection = p;
        BodyKey = MakeMarker(BodySize, p);
        SelectPart(1);
        // With two clicks due, the target is created at the same point as the body and selected in
        // its place, ready to be moved away.
        if (PlacementClicks == 2) {
            TargetKey = MakeMarker(TargetSize, p);
            SelectPart(2);
        }
        Apply();
        if (RenderAfterPlacement) Engine->Render();
    }
    --PlacementClicks;
    return true;
}

void LightShkaf::ReleasePlacementClick()
{
    if (PlacementClicks > 0) --PlacementClicks;
}

int LightShkaf::OnMouseMove(int, int, uint8_t shift)
{
    // Follows a drag only while the left button is held, and then only for a selected lamp.
    if (shift & SS_LEFT) SyncWithNodes(false);
    return 0;
}

void LightShkaf::UpdateHighlight()
{
    for (int32_t key : {BodyKey, TargetKey}) {
        CFurnitureNode *node = Node(key);
        if (!node || !Engine) continue;
        auto *mesh = FirstLeafMesh(node);
        // A marker inside a group is hidden, since the group is what the user works with. A marker
        // on the top level gets its colour back in any mode but is shown only in the lamps mode.
        if (IsTopLevel(node)) {
            if (mesh && GetMouseMode() == MOUSE_MODE_LIGHTS) Engine->ShowMesh(mesh);
            ColourLampMarker(node, Engine);
        } else if (mesh) {
            Engine->HideMesh(mesh);
        }
    }
}

void LightShkaf::SetMarkersVisible(bool visible)
{
    if (visible == bool(MarkersVisible)) return;
    MarkersVisible = visible;
    for (int32_t key : {BodyKey, TargetKey}) {
        CFurnitureNode *node = Node(key);
        // Markers inside groups are left as they are.
        _COMPLEXMESH *mesh = node && Tree->GetTopLevelNode(node) == node ? FirstLeafMesh(node) : nullptr;
        if (!mesh || !Engine) continue;
        if (visible) Engine->ShowMesh(mesh);
        else Engine->HideMesh(mesh);
    }
    // Unlike the marker meshes, the line and cones are deleted when hidden and built again from
    // the light's current values.
    if (visible) RebuildDirectionLine();
    else RemoveDrawings();
}

void TLamps::Drag(int x, int y, uint8_t shift)
{
    for (LightShkaf *lamp : FLamps) lamp->OnMouseMove(x, y, shift);
}

void TLamps::UpdatePositions()
{
    for (LightShkaf *lamp : FLamps)
        if (lamp->IsSelected()) lamp->SyncWithNodes(true);
}

void TLamps::SyncWithMarkers()
{
    for (LightShkaf *lamp : FLamps)
        if (lamp->Tree) lamp->SyncWithNodes(true);
}

void TLamps::DropWithoutMarkers()
{
    // Only a lamp whose body key is set but names no node goes; one that never had a body is kept.
    DropIf([](const LightShkaf &lamp) { return lamp.Tree && lamp.BodyKey && !lamp.Node(lamp.BodyKey); });
}

void TLamps::ShowAll(bool show)
{
    // Each tree is indexed once however many lamps it has. The lamps hold pointers into this map,
    // which stay valid as it grows because unordered_map does not move its elements.
    std::unordered_map<CFurnitureTree *, LightShkaf::TKnownNodes> trees;
    for (LightShkaf *lamp : FLamps) {
        if (!lamp->Tree) continue;
        auto it = trees.find(lamp->Tree);
        if (it == trees.end()) it = trees.emplace(lamp->Tree, NodesByKey(lamp->Tree)).first;
        lamp->KnownNodes = &it->second;
    }
    for (LightShkaf *lamp : FLamps)
        for (int32_t key : {lamp->BodyKey, lamp->TargetKey})
            if (_COMPLEXMESH *mesh = FirstLeafMesh(lamp->Node(key)); mesh && lamp->Engine) {
                if (show) lamp->Engine->ShowMesh(mesh);
                else lamp->Engine->HideMesh(mesh);
            }
    // The line and the cones go with the markers.
    for (LightShkaf *lamp : FLamps)
        for (_SIMPLEMESH *drawing : {lamp->LineDrawing, lamp->ConeDrawing})
            if (drawing) drawing->Hidden = !show;
    // The index dies with this method, so no lamp may keep a pointer to it.
    for (LightShkaf *lamp : FLamps) lamp->KnownNodes = nullptr;
}

// ---------------------------------------------------------------- marker colouring

void ColourLampMarker(CFurnitureNode *node, CMyD3DApp *engine)
{
    if (!node || !engine) return;
    const auto colour = [&](CFurnitureBrush *b) {
        auto *mesh = b ? AsComplexMesh(b->m_pMesh) : nullptr;
        if (!mesh) return;
        engine->SetMeshColour(mesh, 0, 0, 1);
        if (mesh->GetMesh()) {
            // Only its colours, gloss, texture and name: the marker's other values stay.
            MeshMaterialData &m = mesh->GetMesh()->GetMaterial(0);
            m.Material.diffuse = {0, 0, 0, 1};
            m.Material.specular = {0, 0, 0, 1};
            m.Material.emissive = {0, 0, 1, 1};
            m.Material.power = 0;
            m.TextureName.clear();
            m.Name.clear();
        }
    };
    // A leaf carries its mesh itself; for a group the direct children are coloured.
    if (node->IsChild()) colour(node->GetData());
    else
        for (CFurnitureIterator it(node->GetChild()); !it.Done(); it.Next()) colour(it.GetBrush());
}

void ColourLampMarkerAt(int index, CMyD3DApp *engine, CFurnitureTree *tree)
{
    if (tree) ColourLampMarker(tree->GetNodeAt(index), engine);
}

void MarkLampMarkerMeshes(CFurnitureNode *node, CFurnitureTree *tree)
{
    if (!node || !tree) return;
    // The flag goes on the leaves, where IsLampMarker looks for it when an image is read.
    if (node->IsChild()) tree->SetNodeFlag8(node, true);
    else
        for (CFurnitureIterator it(node->GetChild()); !it.Done(); it.Next()) tree->SetNodeFlag8(it.GetNode(), true);
}

// ---------------------------------------------------------------- the lamp image

namespace {
// Used for both the size and the writing, so the two agree on which lamps are included.
bool Written(const LightShkaf *lamp, bool selectedOnly) { return !selectedOnly || lamp->IsSelected() != 0; }
}

int32_t LightsImageSize(const TLamps *lamps, bool selectedOnly)
{
    int32_t n = 0;
    if (lamps)
        for (const LightShkaf *lamp : *lamps) n += Written(lamp, selectedOnly);
    // The reader takes the low 16 bits of the count: more lamps would be read back as fewer.
    if (n > 0xFFFF) throw NkError(TranslateText(QStringLiteral("Слишком много источников света: %1")).arg(n));
    // Four bytes for the count, then one record per lamp: three lamps take 4 + 3 x RecordSize.
    return 4 + LightShkaf::RecordSize * n;
}

void WriteLights(InfoFurniture::TMemoryCursor &cursor, const TLamps *lamps, bool selectedOnly)
{
    using SceneImage::Put;
    // The count is worked out from the size, so the limit on lamps is tested before a byte is
    // written.
    Put<int32_t>(cursor, (LightsImageSize(lamps, selectedOnly) - 4) / LightShkaf::RecordSize);
    for (const LightShkaf *lamp : lamps ? lamps->All() : std::vector<LightShkaf *>{}) {
        if (!Written(lamp, selectedOnly)) continue;
        // The order from here on is the file format: light, falloff, spot, shadows, body key,
        // target key. ReadLights must take them in the same order. The light goes out with its
        // target point, not a direction.
        cursor.Put(&lamp->Light, sizeof(D3DLIGHT7));
        Put<uint8_t>(cursor, lamp->ShowFalloffCone);
        Put<uint8_t>(cursor, lamp->ShowSpotCone);
        Put<uint8_t>(cursor, lamp->CastShadows);
        Put<int32_t>(cursor, lamp->BodyKey);
        Put<int32_t>(cursor, lamp->TargetKey);
    }
}

namespace {
struct TLampRecord {
    D3DLIGHT7 Light;
    uint8_t ShowFalloff = 0, ShowSpot = 0, Shadows = 0;
    int32_t BodyKey = 0, TargetKey = 0;
};

// A marker node: every leaf carries the lamp-marker flag.
bool IsLampMarker(CFurnitureTree *tree, CFurnitureNode *node)
{
    if (node->IsChild()) return tree->GetNodeFlag8(node);
    // A group without children has no flagged leaf and so does not count as a marker.
    bool any = false;
    for (CFurnitureIterator it(node->GetChild()); !it.Done(); it.Next()) {
        if (!tree->GetNodeFlag8(it.GetNode())) return false;
        any = true;
    }
    return any;
}

// A lamp binds only to markers that the same read brought, each to one lamp once; a key
// naming any other node of the scene would recolour, rename or (a point lamp's target)
// delete it. Keys naming no node at all get fresh markers, as before.
void CheckBindings(const std::vector<TLampRecord> &records, CFurnitureTree *tree)
{
    if (!tree) return;
    const std::unordered_set<CFurnitureNode *> read(tree->ReadList().begin(), tree->ReadList().end());
    std::unordered_map<int32_t, CFurnitureNode *> byKey;
    for (CFurnitureNode *n : read) byKey.emplace(n->GetKey(), n);
    std::unordered_set<CFurnitureNode *> bound;
    for (const TLampRecord &r : records) {
        // Binding it would lead SetType to delete the target's node, so such a record is refused
        // outright.
        if (r.Light.dltType == D3DLIGHT_POINT && r.TargetKey) SceneImage::ThrowDamaged("point lamp with a target");
        for (int32_t key : {r.BodyKey, r.TargetKey}) {
            if (!key) continue;
            const int32_t translated = int32_t(tree->TranslateKey(uint32_t(key)));
            const auto it = byKey.find(translated);
            // Looking beyond the nodes just read finds a key that names an older node of the
            // scene, which is then refused rather than mistaken for a missing one.
            CFurnitureNode *node = it != byKey.end() ? it->second : tree->FindNodeByKey(translated);
            if (!node) continue;
            // insert fails for a node already claimed, by another lamp or as the other part of
            // this one.
            if (!read.count(node) || !IsLampMarker(tree, node) || !bound.insert(node).second)
                SceneImage::ThrowDamaged("lamp marker");
        }
    }
}
}

void ReadLights(InfoFurniture::TMemoryCursor &cursor, TLamps *lamps, CMyD3DApp *engine, CFurnitureTree *tree,
                const std::vector<int32_t> *onlyBodyKeys)
{
    using SceneImage::Get;
    const int32_t count = Get<int32_t>(cursor) & 0xFFFF;
    // Tested before memory is reserved, so a false count cannot ask for more records than the
    // image has bytes for.
    if (std::size_t(count) * LightShkaf::RecordSize > cursor.Remaining()) SceneImage::ThrowDamaged("lamp count");
    // Every record is read and checked before the first lamp is made: a refused image adds,
    // binds and deletes nothing.
    std::vector<TLampRecord> records;
    records.reserve(std::size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TLampRecord r;
        cursor.Get(&r.Light, sizeof r.Light);
        r.ShowFalloff = Get<uint8_t>(cursor), r.ShowSpot = Get<uint8_t>(cursor), r.Shadows = Get<uint8_t>(cursor);
        r.BodyKey = Get<int32_t>(cursor), r.TargetKey = Get<int32_t>(cursor);
        if (onlyBodyKeys) {
            // A paste binds only to markers it brought along.
            const auto pasted = [&](int32_t key) {
                return std::find(onlyBodyKeys->begin(), onlyBodyKeys->end(), key) != onlyBodyKeys->end();
            };
            // Compared as stored, before translation, so the list must hold the keys of the pasted
            // image. A lamp that loses both markers here is left out altogether.
            if (!pasted(r.BodyKey)) r.BodyKey = 0;
            if (!pasted(r.TargetKey)) r.TargetKey = 0;
            if (!r.BodyKey && !r.TargetKey) continue;
        }
        // An unknown type becomes a point lamp before the bindings are checked, so the rule
        // against point lamps with a target covers it too.
        if (r.Light.dltType < 1 || r.Light.dltType > 3) r.Light.dltType = D3DLIGHT_POINT;
        records.push_back(r);
    }
    if (engine && tree && !LightShkaf::LampsSuspended) CheckBindings(records, tree);

    if (tree) tree->ApplyAllMatrices();
    LightShkaf::RenderAfterPlacement = false;
    // One walk over the tree serves all the new lamps, and is skipped when there are none.
    const auto known = NodesByKey(records.empty() ? nullptr : tree);
    // Indices and ids of the lamps there are, looked at once for all the new lamps.
    if (!lamps) engine = nullptr;
    const std::vector<LightShkaf *> there = lamps ? lamps->All() : std::vector<LightShkaf *>{};
    // One slot for each old and new lamp and one to spare, so the search for a free index cannot
    // run off the end.
    std::vector<bool> usedIndex(there.size() + records.size() + 1, false);
    std::unordered_set<uintptr_t> usedIds;
    for (const LightShkaf *l : there) {
        if (l->Index >= 0 && std::size_t(l->Index) < usedIndex.size()) usedIndex[std::size_t(l->Index)] = true;
        usedIds.insert(l->Id);
    }
    // Moves only upwards, as all lower indices are taken by then. With 0 and 2 in use, two new
    // lamps get 1 and 3.
    std::size_t nextIndex = 0;
    for (const TLampRecord &r : records) {
        const D3DLIGHT7 &light = r.Light;
        auto lamp = std::make_unique<LightShkaf>(LightShkaf::TUnnumbered{});
        while (usedIndex[nextIndex]) ++nextIndex;
        usedIndex[nextIndex] = true;
        lamp->Index = int32_t(nextIndex);
        lamp->Id = reinterpret_cast<uintptr_t>(lamp.get());
        while (!usedIds.insert(lamp->Id).second) ++lamp->Id;
        // Index is set by now, and must be: from here on the setters send the light to the engine
        // under that number.
        if (engine && tree) lamp->SetEngine(engine, tree);
        lamp->KnownNodes = &known;
        lamp->SetType(light.dltType);
        lamp->SetDiffuse(light.dcvDiffuse.r, light.dcvDiffuse.g, light.dcvDiffuse.b, light.dcvDiffuse.a);
        lamp->SetAmbient(light.dcvAmbient.r, light.dcvAmbient.g, light.dcvAmbient.b, light.dcvAmbient.a);
        lamp->SetSpecular(light.dcvSpecular.r, light.dcvSpecular.g, light.dcvSpecular.b, light.dcvSpecular.a);
        // The body is not moved: the markers are bound only later and come with their own places
        // from the image.
        lamp->SetPosition(light.dvPosition.x, light.dvPosition.y, light.dvPosition.z, false);
        lamp->SetTarget(light.dvDirection.x, light.dvDirection.y, light.dvDirection.z);
        lamp->SetRange(light.dvRange);
        lamp->SetFalloff(light.dvFalloff);
        lamp->SetAttenuation(light.dvAttenuation0, light.dvAttenuation1, light.dvAttenuation2);
        lamp->SetConeAngles(light.dvTheta, light.dvPhi);
        lamp->SetConeDisplay(r.ShowFalloff, r.ShowSpot);
        lamp->SetCastShadows(r.Shadows);
        // Without an engine, a tree or a list to join, the lamp is discarded at the end of this
        // turn; the records have still been taken from the cursor.
        if (!engine || !tree) {
            lamp->KnownNodes = nullptr;
            continue;
        }
        if (!LightShkaf::LampsSuspended) {
            // CreateNodes acts only for a record without keys; UpdateHighlight comes last, as it
            // needs the nodes.
            lamp->BindNodes(r.BodyKey, r.TargetKey);
            lamp->CreateNodes();
            lamp->Apply();
            lamp->UpdateHighlight();
        }
        // The same type again, now with markers in place: this time it draws the line and cones of
        // a spot or directional lamp.
        lamp->SetType(lamp->GetType());
        // `known` is local to this function, so the pointer is cleared before the lamp goes to the
        // list.
        lamp->KnownNodes = nullptr;
        lamps->Add(std::move(lamp));
    }
    LightShkaf::RenderAfterPlacement = true;
    // Markers show in the lamps mode only: an undo or redo made there keeps them in sight.
    if (!LightShkaf::LampsSuspended && lamps) lamps->ShowAll(GetMouseMode() == MOUSE_MODE_LIGHTS);
}

namespace {
// The lamps' chunk of a tree's images.
class TLampsChunk final : public ISceneChunkOwner {
public:
    TLampsChunk(TLamps &lamps, CMyD3DApp *engine) : FLamps(lamps), FEngine(engine) {}
    // One entry for three jobs: counting returns the size and needs no cursor, writing and reading
    // return 0. A nonzero option limits counting and writing to selected lamps.
    uint32_t MemoryChunk(CFurnitureTree &tree, InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t option) override
    {
        const bool selectedOnly = option != 0;
        if (mode == InfoFurniture::MEMORY_COUNT) return uint32_t(LightsImageSize(&FLamps, selectedOnly));
        if (mode == InfoFurniture::MEMORY_WRITE) {
            WriteLights(*cursor, &FLamps, selectedOnly);
            return 0;
        }
        ReadLights(*cursor, &FLamps, FEngine, &tree);
        return 0;
    }

private:
    // Held by reference, so the list must outlive the chunk in the tree.
    TLamps &FLamps;
    CMyD3DApp *FEngine;
};
}

// The caller keeps the returned links. The function given to the engine is not among them and
// refers to the list and the tree, so both must live as long as the engine may call it.
std::vector<Events::TLink> InstallLampHooks(TLamps &lamps, CMyD3DApp *engine, CFurnitureTree *tree)
{
    std::vector<Events::TLink> links;
    links.push_back(ProvideLamps(*tree, lamps));
    links.push_back(tree->OwnChunk(std::string(LightSourcesChunk), std::make_unique<TLampsChunk>(lamps, engine)));
    if (engine)
        engine->LampLightIndices = [&lamps, tree]() {
            std::vector<int32_t> indices;
            for (LightShkaf *lamp : lamps) {
                // Counts only lamps of this tree whose body stands on the top level; those inside
                // a group are left out.
                CFurnitureNode *body = lamp->Tree == tree && lamp->BodyKey ? tree->FindNodeByKey(lamp->BodyKey) : nullptr;
                if (body && tree->GetTopLevelNode(body) == body) indices.push_back(lamp->Index);
            }
            return indices;
        };
    return links;
}
