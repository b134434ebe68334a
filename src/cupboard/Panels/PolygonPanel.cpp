/*
 * Builds flat polygonal panels, kept as planes and not as points: a contour face, a parallel face
 * at the thickness, and one side plane for each edge left after merging. SetContour turns points
 * into these planes, FaceCorners intersects them to get corners back, and BuildObject makes a mesh
 * that AddToTree inserts into the scene tree. From then on the panel knows its node by key, so
 * ReadFromNode must fetch geometry moved in the scene before Rebuild replaces the node. The
 * derived panel adds a plate name, whose table row can set the thickness.
 */
#include "cupboard/Panels/PolygonPanel.h"

#include "editing/SceneEdit.h"
#include "engine/EngineMath.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "geometry/Triangulation.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTree.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <cmath>

using namespace InfoFurniture;

namespace {
std::vector<DFPanel *> &Registry()
{
    // Created at first use, so a panel built during static initialisation finds it ready. It holds
    // plain pointers and owns none of the panels.
    static std::vector<DFPanel *> list;
    return list;
}

// Determinant with rows a, b and c, expanded along the first row.
float Det3(float a1, float a2, float a3, float b1, float b2, float b3, float c1, float c2, float c3)
{
    return a1 * (b2 * c3 - b3 * c2) - a2 * (b1 * c3 - b3 * c1) + a3 * (b1 * c2 - b2 * c1);
}

D3DVECTOR Sub(const D3DVECTOR &a, const D3DVECTOR &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A convex outline (every corner turning the same way) is a fan from its first corner. False
// for any other outline.
bool FanTriangles(const std::vector<FPOINT> &p, std::vector<Triangle> &out)
{
    const std::size_t m = p.size();
    int sense = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const FPOINT &a = p[k], &b = p[(k + 1) % m], &c = p[(k + 2) % m];
        const float z = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        const int s = z > 1e-12f ? 1 : z < -1e-12f ? -1 : 0;
        // A straight or repeated corner has no sense of turn and rejects the fan, as does a turn
        // against the earlier ones; the caller then uses the general triangulation.
        if (s == 0 || (sense != 0 && s != sense)) return false;
        sense = s;
    }
    // The last two indices are exchanged for a clockwise outline, so the triangles come out
    // counter-clockwise either way. A counter-clockwise square gives 0,1,2 and 0,2,3.
    for (std::size_t k = 1; k + 1 < m; ++k) {
        Triangle t;
        t.Index[0] = 0;
        t.Index[1] = static_cast<int32_t>(sense > 0 ? k : k + 1);
        t.Index[2] = static_cast<int32_t>(sense > 0 ? k + 1 : k);
        out.push_back(t);
    }
    return true;
}

// Keeps the tree's analysis quiet and forces the node type for one insertion, also on errors.
struct TInsertionScope {
    explicit TInsertionScope(CFurnitureTree *scene)
        : FInfo(InfoFurniture::FindInfoTree(scene)), FType(FInfo, TInfoFurnitureNode::TypePanel)
    {
        // A counter and not a flag, so nested insertions stay quiet until the outermost one ends.
        if (FInfo) ++FInfo->ProgressSilence;
    }
    ~TInsertionScope()
    {
        if (FInfo) --FInfo->ProgressSilence;
    }
    TInsertionScope(const TInsertionScope &) = delete;
    TInsertionScope &operator=(const TInsertionScope &) = delete;
    // Must stay declared before FType, which is initialised from it.
    TInfoFurnitureTree *FInfo;
    TForcedNodeType FType;
};
}

// The normal is the cross product of p2-p1 and p3-p1, and points p on the plane satisfy n·p = d.
// The points (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1). Points on one line give a zero
// normal, which callers must test for.
DFPlane::DFPlane(const D3DVECTOR &p1, const D3DVECTOR &p2, const D3DVECTOR &p3)
{
    nx = p1.y * (p2.z - p3.z) + p2.y * (p3.z - p1.z) + p3.y * (p1.z - p2.z);
    ny = p1.z * (p2.x - p3.x) + p2.z * (p3.x - p1.x) + p3.z * (p1.x - p2.x);
    nz = p1.x * (p2.y - p3.y) + p2.x * (p3.y - p1.y) + p3.x * (p1.y - p2.y);
    d = nx * p1.x + ny * p1.y + nz * p1.z;
    Normalize();
}

void DFPlane::Normalize()
{
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A zero normal is left alone to avoid dividing by zero. Otherwise d is scaled too, which
    // makes it the plane's distance from the origin along the normal.
    if (length == 0) return;
    nx /= length;
    ny /= length;
    nz /= length;
    d /= length;
}

// Planes in the same place but facing opposite ways are not equal, since their normals differ in
// sign.
bool DFPlane::Equals(const DFPlane &o) const
{
    return std::fabs(nx - o.nx) < 0.001f && std::fabs(ny - o.ny) < 0.001f && std::fabs(nz - o.nz) < 0.001f &&
           std::fabs(d - o.d) < 0.001f;
}

void DFPlane::WriteTo(TMemoryCursor &cursor) const
{
    // Four floats, 16 bytes; GetStreamSize and the count check in ReadFrom rely on that size.
    const float v[4] = {nx, ny, nz, d};
    cursor.Put(v, sizeof v);
}

void DFPlane::ReadFrom(TMemoryCursor &cursor)
{
    float v[4];
    cursor.Get(v, sizeof v);
    nx = v[0];
    ny = v[1];
    nz = v[2];
    d = v[3];
}

// Solves the three plane equations by Cramer's rule. With unit normals a determinant near 0 means
// there is no single common point; out is then left untouched.
bool IntersectPlanes(const DFPlane &f, const DFPlane &a, const DFPlane &b, D3DVECTOR &out)
{
    const float det = Det3(f.nx, f.ny, f.nz, a.nx, a.ny, a.nz, b.nx, b.ny, b.nz);
    if (std::fabs(det) < 0.0001f) return false;
    out.x = Det3(f.d, f.ny, f.nz, a.d, a.ny, a.nz, b.d, b.ny, b.nz) / det;
    out.y = Det3(f.nx, f.d, f.nz, a.nx, a.d, a.nz, b.nx, b.d, b.nz) / det;
    out.z = Det3(f.nx, f.ny, f.d, a.nx, a.ny, a.d, b.nx, b.ny, b.d) / det;
    return true;
}

D3DMATRIX PlaneTextureMatrix(const DFPlane &p)
{
    // Without the threshold a negligible component could still give half a turn, as atan2(0, -1)
    // is π. A normal of (0,0,1) gives two zero angles and so the identity.
    const float alpha = std::fabs(p.ny) > 0.0001f ? std::atan2(p.ny, p.nx) : 0.0f;
    const float beta = std::fabs(p.nx) > 0.0001f ? std::atan2(p.nx, p.nz) : 0.0f;
    D3DMATRIX rx, ry, m;
    SetRotateXMatrix(rx, alpha);
    SetRotateYMatrix(ry, beta);
    MultiplyMatrix(m, rx, ry);
    return m;
}

DFPanel::DFPanel() { Registry().push_back(this); }

DFPanel::~DFPanel()
{
    auto &r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::size_t DFPanel::LivePanels() { return Registry().size(); }

void DFPanel::Clear()
{
    FContourPlane.reset();
    FOffsetPlane.reset();
    FSidePlanes.clear();
}

void DFPanel::SetContour(const std::vector<D3DVECTOR> &points, float thickness)
{
    // Clearing first means that a rejected contour leaves an empty panel, not one with the old
    // planes.
    Clear();
    NK_CHECK_TEXT(points.size() >= 3, "pts.size()>=3");
    const std::size_t n = points.size();
    const D3DVECTOR &p0 = points[0], &p1 = points[1];
    std::size_t i = 2;
    const auto cosine = [&](std::size_t k) {
        // Looks for a third point that makes a clear angle with the first edge. A cosine of 0.9 or
        // more in size is too close to a straight line, and a repeated point counts as 1, so both
        // are passed over.
        const D3DVECTOR a = Sub(p1, p0), b = Sub(p1, points[k]);
        const float la = Length(a), lb = Length(b);
        return la > 0 && lb > 0 ? Dot(a, b) / (la * lb) : 1.0f;
    };
    while (i < n && std::fabs(cosine(i)) >= 0.9f) ++i;
    const QString flat = TranslateText(QStringLiteral("Контур панели не задаёт плоскость."));
    if (i >= n) throw NkError(flat);
    DFPlane plane(p0, p1, points[i]);
    const D3DVECTOR normal = plane.GetNormal();
    // After normalising, the length is about 1 or exactly 0, so 0.5 tells them apart.
    if (Length(normal) < 0.5f) throw NkError(flat);

    // Side plane j holds edge j and the normal; an edge of no length has none.
    std::vector<DFPlane> sides;
    for (std::size_t j = 0; j < n; ++j) {
        const D3DVECTOR &a = points[j], &b = points[(j + 1) % n];
        // Also drops the closing edge when the last point repeats the first.
        if (Length(Sub(b, a)) < 1e-6f) continue;
        // The side normal is the edge crossed with the face normal: an edge from (0,0,0) to
        // (1,0,0) with normal (0,0,1) gives (0,-1,0).
        sides.emplace_back(a, b, D3DVECTOR{a.x + normal.x, a.y + normal.y, a.z + normal.z});
    }
    MergeSidePlanes(plane, sides);
    // Counted after merging, because a contour of many points may have fewer than three real
    // edges.
    if (sides.size() < 3) throw NkError(flat);
    FContourPlane = std::make_unique<DFPlane>(plane);
    FOffsetPlane = std::make_unique<DFPlane>(plane);
    FOffsetPlane->Offset(thickness);
    FSidePlanes = std::move(sides);
}

// Leaves a closed ring in which each neighbouring pair of sides meets the face in one point, which
// FaceCorners counts on. A square with an extra point halfway along one edge goes from five planes
// to four.
void DFPanel::MergeSidePlanes(const DFPlane &plane, std::vector<DFPlane> &sides)
{
    // Collinear neighbours become one edge. Neighbours that are parallel without being equal
    // would leave their corner undefined: running on, they merge; turning back, the contour
    // is refused.
    for (std::size_t k = 0; k < sides.size() && sides.size() > 1;) {
        const DFPlane &a = sides[k], &b = sides[(k + 1) % sides.size()];
        D3DVECTOR corner;
        if (a.Equals(b)) {
            // Erasing invalidates a and b and creates a new pair of neighbours, so the search
            // starts again from the first side.
            sides.erase(sides.begin() + static_cast<std::ptrdiff_t>(k));
            k = 0;
        } else if (!IntersectPlanes(plane, a, b, corner)) {
            if (Dot(a.GetNormal(), b.GetNormal()) < 0)
                throw NkError(TranslateText(QStringLiteral("Контур панели не задаёт плоскость.")));
            sides.erase(sides.begin() + static_cast<std::ptrdiff_t>(k));
            k = 0;
        } else {
            ++k;
        }
    }
}

float DFPanel::GetThickness() const
{
    // Both faces share one unit normal, so the difference of their d values is the distance
    // between them.
    return HasPlanes() ? std::fabs(FContourPlane->d - FOffsetPlane->d) : 0.0f;
}

void DFPanel::SetThickness(float t)
{
    if (!HasPlanes()) return;
    // The offset face moves by the difference: from 0.016 to 0.018 it shifts 0.002 along the
    // normal. This presumes that it lies on the positive side of the contour face.
    FOffsetPlane->Offset(t - GetThickness());
}

// Corner k lies where sides k and k+1 meet, which is the end of edge k. For an unmerged square,
// corner 0 is therefore the second contour point and corner 3 the first.
std::vector<D3DVECTOR> DFPanel::FaceCorners(const DFPlane &face) const
{
    const std::size_t m = FSidePlanes.size();
    std::vector<D3DVECTOR> corners(m);
    for (std::size_t k = 0; k < m; ++k) IntersectPlanes(face, FSidePlanes[k], FSidePlanes[(k + 1) % m], corners[k]);
    return corners;
}

void DFPanel::GetCorners(std::vector<D3DVECTOR> &out) const
{
    if (!HasPlanes()) return;
    const std::vector<D3DVECTOR> c = FaceCorners(*FContourPlane), o = FaceCorners(*FOffsetPlane);
    // Pairs of a contour corner and its counterpart on the offset face are appended; what out
    // already holds is kept.
    for (std::size_t k = 0; k < c.size(); ++k) {
        out.push_back(c[k]);
        out.push_back(o[k]);
    }
}

// Vertices 0 to m-1 are the contour corners and m to 2m-1 the matching offset corners, a layout
// ReadFromNode depends on. Faces follow as contour triangles, offset triangles, then two for each
// side: a square gives 8 vertices and 2+2+8 faces.
std::unique_ptr<shkaf> DFPanel::BuildObject() const
{
    NK_CHECK_TEXT(HasPlanes(), "FContourPlane");
    const std::vector<D3DVECTOR> c = FaceCorners(*FContourPlane), o = FaceCorners(*FOffsetPlane);
    const int32_t m = static_cast<int32_t>(c.size());
    // The turned X and Y serve twice, as the flat outline for triangulating and as texture
    // coordinates shared by both faces.
    const D3DMATRIX frame = PlaneTextureMatrix(*FContourPlane);
    std::vector<FPOINT> flat(m);
    Obj part;
    std::vector<ObjVertex> vertices(2 * m);
    for (int32_t k = 0; k < m; ++k) {
        D3DVECTOR p;
        TransformPoint(p, c[k], frame);
        flat[k] = {p.x, p.y};
        vertices[k] = ObjVertex{c[k].x, c[k].y, c[k].z, p.x, p.y, 0, 0, 0};
        vertices[m + k] = ObjVertex{o[k].x, o[k].y, o[k].z, p.x, p.y, 0, 0, 0};
    }
    const bool ccw = (flat[1].x - flat[0].x) * (flat[2].y - flat[0].y) - (flat[1].y - flat[0].y) * (flat[2].x - flat[0].x) > 0;

    std::vector<Triangle> triangles;
    if (!FanTriangles(flat, triangles)) {
        MWTriangulation triangulation;
        triangulation.SetContour(flat);
        // If this fails, t is 0 and the mesh has just its sides.
        if (triangulation.Triangulate()) triangulation.GetTriangles(triangles);
    }
    const int32_t t = static_cast<int32_t>(triangles.size());
    const auto corner = [m](int32_t index) { return index >= m ? index - m : index; }; // m repeats point 0

    std::vector<ObjFace> faces(2 * t + 2 * m);
    const auto set = [&](int32_t f, int32_t a, int32_t b, int32_t cc, bool ab, bool bc, bool ca) {
        ObjFace &face = faces[f];
        face.a = a;
        face.b = b;
        face.c = cc;
        face.visibleAB = ab;
        face.visibleBC = bc;
        face.visibleCA = ca;
    };
    for (int32_t i = 0; i < t; ++i) {
        const int32_t a = corner(triangles[i].Index[0]), b = corner(triangles[i].Index[1]),
                      cc = corner(triangles[i].Index[2]);
        // Front faces turn clockwise seen from outside, as the side faces below do: the contour
        // face clockwise about the contour's normal (clockwise in the frame when the frame keeps
        // the corners counter-clockwise), the offset face the other way. Whatever way the
        // triangulation turns its triangles.
        const float turn = (flat[b].x - flat[a].x) * (flat[cc].y - flat[a].y) -
                           (flat[b].y - flat[a].y) * (flat[cc].x - flat[a].x);
        if (ccw ? turn <= 0 : turn >= 0) {
            set(i, a, b, cc, false, false, false);
            set(t + i, m + cc, m + b, m + a, false, false, false);
        } else {
            set(i, cc, b, a, false, false, false);
            set(t + i, m + a, m + b, m + cc, false, false, false);
        }
    }
    for (int32_t j = 0; j < m; ++j) {
        // Each side is a quad cut in two, with the diagonal marked invisible. For m = 4 and j = 3
        // the corners are 3, 0, 4 and 7, the modulo closing the ring.
        const int32_t next = (j + 1) % m;
        set(2 * t + 2 * j, j, next, m + j, true, false, true);
        set(2 * t + 2 * j + 1, next, m + next, m + j, true, true, false);
    }
    part.vertices.assign(vertices.begin(), vertices.end());
    part.faces.assign(faces.begin(), faces.end());
    auto object = std::make_unique<shkaf>();
    // Half-open ranges of contour, offset and side faces, each its own material group; for the
    // square they are 0-1, 2-3 and 4-11.
    const int32_t first[3] = {0, t, 2 * t}, last[3] = {t, 2 * t, 2 * t + 2 * m};
    for (int g = 0; g < 3; ++g) {
        fmat group;
        group.name = group.textureName = QStringLiteral("mat") + QString::number(g);
        for (int32_t f = first[g]; f < last[g]; ++f) group.indices.push_back(f);
        part.materials.Add(group);
        MaterialStruct entry;
        // The object's entries get the same names in the same order as the part's groups.
        entry.name = entry.textureName = group.name;
        object->materials.push_back(entry);
    }
    object->parts.push_back(std::move(part));
    return object;
}

int32_t DFPanel::GetStreamSize() const
{
    // The 14 bytes are tag and key (8), two presence flags (2) and the side count (4). A full
    // panel with four sides takes 14+32+64 = 110. It must change together with WriteTo.
    return 14 + (FContourPlane ? 16 : 0) + (FOffsetPlane ? 16 : 0) + 16 * static_cast<int32_t>(FSidePlanes.size());
}

void DFPanel::WriteTo(TMemoryCursor &cursor) const
{
    cursor.Put(&FTag, 4);
    cursor.Put(&FNodeKey, 4);
    for (const DFPlane *plane : {FContourPlane.get(), FOffsetPlane.get()}) {
        const uint8_t present = plane != nullptr;
        cursor.Put(&present, 1);
        if (plane) plane->WriteTo(cursor);
    }
    const int32_t count = static_cast<int32_t>(FSidePlanes.size());
    cursor.Put(&count, 4);
    for (const DFPlane &p : FSidePlanes) p.WriteTo(cursor);
}

void DFPanel::ReadFrom(TMemoryCursor &cursor)
{
    // Read whole before anything changes: a damaged stream leaves the panel as it was.
    const auto tag = cursor.Take<int32_t>();
    const auto key = cursor.Take<int32_t>();
    std::unique_ptr<DFPlane> faces[2];
    for (auto &face : faces) {
        const auto present = cursor.Take<uint8_t>();
        if (present > 1) throw NkDamagedData(TranslateText(QStringLiteral("Данные панели повреждены.")));
        if (present) face = std::make_unique<DFPlane>(cursor);
    }
    const auto count = cursor.Take<int32_t>();
    // Checked against the bytes that are left, at 16 for each plane, before the loop, so a damaged
    // count cannot make it run on or allocate without limit.
    if (count < 0 || static_cast<std::size_t>(count) > cursor.Remaining() / 16)
        throw NkDamagedData(TranslateText(QStringLiteral("Данные панели повреждены.")));
    std::vector<DFPlane> sides;
    for (int32_t k = 0; k < count; ++k) sides.emplace_back(cursor);
    FTag = tag;
    FNodeKey = key;
    FContourPlane = std::move(faces[0]);
    FOffsetPlane = std::move(faces[1]);
    FSidePlanes = std::move(sides);
}

// Translation overwrites FNodeKey, so ask for it once after loading; a second time would translate
// the new key again. A key whose node is gone is reset to 0.
CFurnitureNode *DFPanel::FindNode(CFurnitureTree *tree, bool translate)
{
    NK_CHECK_TEXT(tree != nullptr, "pTree != NULL");
    if (FNodeKey != 0 && translate) FNodeKey = static_cast<int32_t>(tree->TranslateKey(static_cast<uint32_t>(FNodeKey)));
    CFurnitureNode *node = nullptr;
    if (FNodeKey != 0) {
        node = tree->FindNodeByKey(FNodeKey);
        if (!node) FNodeKey = 0;
    }
    return node;
}

void DFPanel::AddToTree(CFurnitureTree *tree)
{
    const TInsertionScope scope(tree);
    const std::unique_ptr<shkaf> object = BuildObject();
    InsertObject(tree, object.get(), 0);
    // The object was inserted at position 0, so the new node is found there. The mesh is still
    // owned by this function and is freed on return.
    CFurnitureNode *node = tree->GetNodeAt(0);
    FNodeKey = node ? node->GetKey() : 0;
}

void DFPanel::RemoveFromTree(CFurnitureTree *tree)
{
    if (FNodeKey == 0) return;
    // A node already deleted elsewhere is not an error; the key is cleared all the same.
    if (CFurnitureNode *node = tree->FindNodeByKey(FNodeKey)) tree->DeleteNode(node);
    NK_CHECK_TEXT(tree->FindNodeByKey(FNodeKey) == nullptr, "pTree->GetNodeById(getID()) == NULL");
    FNodeKey = 0;
}

// Rebuilds the planes from the mesh in its node, in world coordinates, so movement in the scene is
// taken over. If the node or its mesh is gone, the planes stay as they are.
void DFPanel::ReadFromNode(CFurnitureTree *tree)
{
    CFurnitureNode *node = tree->FindNodeByKey(FNodeKey);
    if (!node || !node->GetData() || !node->GetData()->pData) return;
    CFurnitureAbout *about = node->GetAbout();
    about->UpdateMatrix();
    const D3DMATRIX world = about->m_mWorld;
    // Read before Clear, after which the thickness would be 0.
    const float t = GetThickness();
    const shkaf &object = *node->GetData()->pData;
    if (object.parts.empty()) return;
    const Obj &part = object.parts[0];
    std::vector<D3DVECTOR> contour;
    // The first half of the vertices is the contour face, as BuildObject lays them out.
    for (int32_t k = 0; k < part.VertexCount() / 2; ++k) {
        const ObjVertex v = part.vertices[k];
        D3DVECTOR p;
        TransformPoint(p, D3DVECTOR{v.x, v.y, v.z}, world);
        contour.push_back(p);
    }
    Clear();
    SetContour(contour, t);
}

void DFPanel::Rebuild(CFurnitureTree *tree)
{
    // This order matters: the geometry has to be read while the old node still exists, and
    // AddToTree then stores the new key.
    ReadFromNode(tree);
    RemoveFromTree(tree);
    AddToTree(tree);
}

void DFMaterialPanel::SetThickness(float t)
{
    // Kept here too, so the value survives while the panel has no planes and the base call does
    // nothing.
    FThickness = t;
    DFPanel::SetThickness(t);
}

void DFMaterialPanel::SetPlateMaterial(const QString &name)
{
    // With no lookup set, or no row for this name, the earlier thickness stays.
    if (const std::optional<double> row = FPlateThickness ? FPlateThickness(name) : std::nullopt) FThickness = *row;
    // Written as a negated comparison so that NaN also falls back to 0.01.
    if (!(FThickness >= 0.00001)) FThickness = 0.01;
    FPlateMaterial = name;
    SetThickness(static_cast<float>(FThickness));
}

void DFMaterialPanel::SetContour(const std::vector<D3DVECTOR> &points, const QString &plate, double thickness)
{
    // The plate goes first because it may set a thickness of its own. A non-zero argument then
    // overrides it: plate 0.016 with 0.018 given makes 0.018, while 0 keeps 0.016.
    SetPlateMaterial(plate);
    if (thickness != 0) FThickness = thickness;
    DFPanel::SetContour(points, static_cast<float>(FThickness));
}

std::unique_ptr<shkaf> DFMaterialPanel::BuildObject() const
{
    std::unique_ptr<shkaf> object = DFPanel::BuildObject();
    // Names are blanked both in the object's entries and in the part's groups, so the two lists
    // still agree.
    for (MaterialStruct &entry : object->materials) entry.name = entry.textureName = QString();
    CMyArray<fmat> &groups = object->parts[0].materials;
    for (int32_t g = 0; g < groups.Count(); ++g) groups[g].name = groups[g].textureName = QString();
    return object;
}

int32_t DFMaterialPanel::GetStreamSize() const
{
    // Must measure the same default record that WriteTo writes; the plate name is not part of this
    // stream.
    return DFPanel::GetStreamSize() + static_cast<int32_t>(PlateMaterialImageSize(PlateMaterial()));
}

void DFMaterialPanel::WriteTo(TMemoryCursor &cursor) const
{
    DFPanel::WriteTo(cursor);
    WritePlateMaterial(PlateMaterial(), cursor);
}

void DFMaterialPanel::ReadFrom(TMemoryCursor &cursor)
{
    DFPanel::ReadFrom(cursor);
    // The record is read just to move the cursor past it; the panel's plate and thickness do not
    // change.
    PlateMaterial dropped;
    ReadPlateMaterial(dropped, cursor);
}

void DFMaterialPanel::AddToTree(CFurnitureTree *tree)
{
    // The new node's plate-material records are named after the panel's plate and edge band.
    const TNewNodeMaterials names(InfoFurniture::FindInfoTree(tree), &TInfoFurnitureTree::RecordNames,
                                  {FPlateMaterial, FEdgeMaterial});
    DFPanel::AddToTree(tree);
}
