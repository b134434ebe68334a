/*
 * Turns a guide line about an axis along X or Z into a solid and keeps the parameters of such
 * bodies so they can be edited again. NewBody or Load sets the guide, origin and state; BuildBody
 * then reads the frame, makes the mesh through MakeObject and BuildRotorMesh, and either inserts a
 * node or replaces the parts of the node with the current key. Store files the result under that
 * key. The idle state makes BuildBody return at once, so it is set while frame fields are written.
 * WriteImage and ReadImage share one byte layout.
 */
#include "viewtools/Rotator.h"

#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MouseModes.h"
#include "engine/SceneDrawing.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "scene/Shkaf.h"
#include "walls/ContourTriangulation.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace ViewTools {
namespace {
constexpr size_t MaxVertices = 65535, MaxFaces = 65535 / 3;
// A record is five integers (20 bytes), eight flag bytes, a four-byte slot and the origin (32
// bytes); a point is eight floats.
constexpr size_t RecordSize = 64, PointSize = 32;

D3DVECTOR Pos(const TGuidePoint &p) { return {p.x, p.y, p.z}; }

// The guide with its open ends carried onto the axis.
std::vector<TGuidePoint> WindingOutline(const std::vector<TGuidePoint> &guide, bool closed, const TGuidePoint &o, int axis)
{
    std::vector<TGuidePoint> pts = guide;
    if (closed || pts.empty()) return pts;
    auto onAxis = [&](TGuidePoint p) {
        (axis == RotateAboutX ? p.z : p.x) = axis == RotateAboutX ? o.z : o.x;
        return p;
    };
    const TGuidePoint first = onAxis(pts.front()), last = onAxis(pts.back());
    // The ends are compared bit by bit, so an end already on the axis gets no duplicate point.
    if (std::memcmp(&first, &pts.front(), sizeof first) != 0) pts.insert(pts.begin(), first);
    if (std::memcmp(&last, &pts.back(), sizeof last) != 0) pts.push_back(last);
    return pts;
}

// Radius and the offset the start angle is taken from, of a guide point about the axis.
void RadiusOf(const TGuidePoint &p, const TGuidePoint &o, int axis, double &r, double &d)
{
    if (axis == RotateAboutX) {
        r = std::hypot(double(p.y) - o.y, double(p.z) - o.z);
        d = double(p.z) - o.z;
    } else {
        r = std::hypot(double(p.x) - o.x, double(p.y) - o.y);
        d = double(p.y) - o.y;
    }
}

D3DVECTOR RingPoint(const TGuidePoint &p, const TGuidePoint &o, int axis, double r, double t)
{
    if (axis == RotateAboutX) return {p.x, float(std::cos(t) * r + o.y), float(std::sin(t) * r + o.z)};
    return {float(std::cos(t) * r + o.x), float(std::sin(t) * r + o.y), p.z};
}

D3DVECTOR AxisPoint(const TGuidePoint &p, const TGuidePoint &o, int axis)
{
    return axis == RotateAboutX ? D3DVECTOR{p.x, o.y, o.z} : D3DVECTOR{o.x, o.y, p.z};
}

void PutInt(QByteArray &out, int32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void PutFloats(QByteArray &out, const TGuidePoint &p)
{
    const float f[8] = {p.x, p.y, p.z, p.nx, p.ny, p.nz, p.tu, p.tv};
    for (float v : f) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
}

TGuidePoint GetPoint(const char *p)
{
    TGuidePoint g;
    float *f[8] = {&g.x, &g.y, &g.z, &g.nx, &g.ny, &g.nz, &g.tu, &g.tv};
    for (int i = 0; i < 8; ++i) *f[i] = qFromLittleEndian<float>(p + 4 * i);
    return g;
}
}

// The whole part of |v| counts quarter turns and the fraction goes through acos, which keeps its
// argument below 1. For v = 1 that is acos(0) + pi/2 = pi, for v = 1.5 it is pi/3 + pi/2, and a
// negative v gives the negated angle.
double RotorStartAngle(double v)
{
    const double a = std::fabs(v), f = std::floor(a);
    return (v >= 0 ? 1 : -1) * (std::acos(a - f) + f * M_PI / 2);
}

// Tells whether BuildRotorMesh must swap two corners of its triangles. It takes the direction in
// which the guide turns at its highest z, corrects it for the side of the axis the guide lies on,
// and applies the user's flip last.
bool RotorWinding(const std::vector<TGuidePoint> &guide, bool closed, const TGuidePoint &o, int axis, bool flip)
{
    const std::vector<TGuidePoint> pts = WindingOutline(guide, closed, o, axis);
    if (pts.size() < 2) return flip;
    size_t f = 0;
    float minX = pts[0].x, maxX = pts[0].x, minZ = pts[0].z, maxZ = pts[0].z;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].z > pts[f].z) f = i;
        minX = std::min(minX, pts[i].x), maxX = std::max(maxX, pts[i].x);
        minZ = std::min(minZ, pts[i].z), maxZ = std::max(maxZ, pts[i].z);
    }
    const size_t n = pts.size();
    // The neighbours of an extreme point show the sense of the whole outline. For the closed
    // square (1,0), (2,0), (2,1), (1,1) in x and z the point is (2,1), a = (-1,0), b = (0,-1), and
    // 0*0 - (-1)*(-1) = -1 sets the flag.
    const D3DVECTOR a = Pos(pts[(f + 1) % n]) - Pos(pts[f]), b = Pos(pts[(f + n - 1) % n]) - Pos(pts[f]);
    bool flag = a.z * b.x - a.x * b.z < 0; // (a x b).y
    // A guide whose middle lies on the negative side of the axis counts as mirrored, so the sense
    // is reversed.
    if (axis == RotateAboutZ && (maxX + minX) / 2 < o.x) flag = !flag;
    if (axis == RotateAboutX && (maxZ + minZ) / 2 < o.z) flag = !flag;
    return flip ? !flag : flag;
}

// Lays out one ring of vertices per guide point, ring i starting at i * ringSize, followed by the
// cap centres and, if two-sided, a second copy of it all. An empty mesh means refused: fewer than
// two guide points, fewer than three segments, or too many vertices or faces.
TRotorMesh BuildRotorMesh(const std::vector<TGuidePoint> &guide, bool closed, const TGuidePoint &o,
                          const TRotatorParams &params)
{
    TRotorMesh mesh;
    const size_t n = guide.size(), seg = size_t(std::max(0.0, params.Segments));
    if (n < 2 || seg < 3) return mesh;
    const bool full = int(params.Degrees) == 360;
    const double span = full ? 2 * M_PI : params.Degrees * M_PI / 180;
    // A full ring needs no repeated end vertex. A partial one does: 90 degrees in 4 segments takes
    // 5 vertices, 22.5 degrees apart.
    const size_t ringSize = full ? seg : seg + 1, caps = size_t(params.Top) + size_t(params.Bottom);
    // The cut faces of a partial turn of a closed guide.
    std::vector<ContourTriangle> cut;
    if (!full && closed) {
        std::vector<FPOINT> outline;
        for (const TGuidePoint &p : guide) outline.push_back({p.x, p.z});
        // If the outline is refused in its given order it is tried reversed, and index i is mapped
        // back to n - 1 - i; with 4 points, 0 becomes 3.
        if (!TriangulatePolygon(outline, cut)) {
            cut.clear();
            std::reverse(outline.begin(), outline.end());
            TriangulatePolygon(outline, cut);
            for (ContourTriangle &t : cut)
                for (int32_t &i : t.Index) i = int32_t(n - 1) - i;
        }
    }
    const size_t half = n * ringSize + caps;
    // Two triangles per cell of the surface, seg per cap, and the cut twice, once for each end. A
    // closed guide of 4 points in 12 segments, full turn, one-sided and without caps has 3 * 12 *
    // 2 + 24 = 96 faces on 48 vertices.
    const size_t faces = ((n - 1) * seg * 2 + (closed ? seg * 2 : 0) + caps * seg + 2 * cut.size()) * (params.TwoSided ? 2 : 1);
    if (half * (params.TwoSided ? 2 : 1) > MaxVertices || faces > MaxFaces) return mesh;

    double s = 0;
    for (const TGuidePoint &p : guide) {
        double r = 0, d = 0;
        RadiusOf(p, o, params.Axis, r, d);
        // With a zero offset there is no quotient, so the point takes the start angle of the one
        // before it, or 0 if none was set yet.
        if (d != 0) s = RotorStartAngle(r / d);
        for (size_t k = 0; k < ringSize; ++k)
            mesh.Vertices.push_back(RingPoint(p, o, params.Axis, r, s + double(k) * span / double(seg)));
    }
    const size_t top = mesh.Vertices.size();
    if (params.Top) mesh.Vertices.push_back(AxisPoint(guide.front(), o, params.Axis));
    const size_t bottom = mesh.Vertices.size();
    if (params.Bottom) mesh.Vertices.push_back(AxisPoint(guide.back(), o, params.Axis));

    const bool wind = RotorWinding(guide, closed, o, params.Axis, params.Flip);
    auto tri = [&](size_t a, size_t b, size_t c) {
        if (wind) std::swap(b, c);
        mesh.Faces.push_back({int32_t(a), int32_t(b), int32_t(c)});
    };
    // In a full turn step seg falls back on vertex 0 of the ring; in a partial turn it is the
    // ring's own last vertex.
    auto at = [&](size_t ring, size_t k) { return ring * ringSize + (full ? k % seg : k); };
    auto band = [&](size_t i, size_t j) {
        for (size_t k = 0; k < seg; ++k) {
            tri(at(i, k), at(i, k + 1), at(j, k + 1));
            tri(at(i, k), at(j, k + 1), at(j, k));
        }
    };
    for (size_t j = 0; j + 1 < n; ++j) band(j, j + 1);
    if (closed) band(n - 1, 0);
    // Both caps are fans around their centre, with opposite corner orders because they face
    // opposite ways.
    for (size_t k = 0; k < seg; ++k) {
        if (params.Top) tri(top, at(0, k + 1), at(0, k));
        if (params.Bottom) tri(bottom, at(n - 1, k), at(n - 1, k + 1));
    }
    // The same triangles close the start at step 0 and the end at step seg, again in opposite
    // orders.
    for (const ContourTriangle &t : cut) {
        tri(at(size_t(t.Index[0]), 0), at(size_t(t.Index[2]), 0), at(size_t(t.Index[1]), 0));
        tri(at(size_t(t.Index[0]), seg), at(size_t(t.Index[1]), seg), at(size_t(t.Index[2]), seg));
    }
    if (params.TwoSided) {
        const size_t count = mesh.Faces.size();
        mesh.Vertices.insert(mesh.Vertices.end(), mesh.Vertices.begin(), mesh.Vertices.end());
        for (size_t i = 0; i < count; ++i) {
            const auto f = mesh.Faces[i];
            // The back side has its own vertices, half further on. With shared ones the opposite
            // normals summed in MakeObject would cancel out.
            mesh.Faces.push_back({f[0] + int32_t(half), f[2] + int32_t(half), f[1] + int32_t(half)});
        }
    }
    return mesh;
}

TRotatorList::TRotatorList(TRotatorFrameLink frame) : FFrame(std::move(frame)) { Reset(); }

// Returns to default parameters and makes the next BuildBody insert a new body. The guide, the
// origin and the stored bodies are left alone.
void TRotatorList::Reset()
{
    FState = StateIdle;
    FParams = TRotatorParams{};
    if (FFrame.Write) FFrame.Write(FParams);
    FState = StateNew;
}

void TRotatorList::Clear()
{
    Reset();
    FBodies.clear();
}

void TRotatorList::PurgeDeleted()
{
    // Runs backwards so an erase does not shift entries still to be checked.
    for (size_t i = FBodies.size(); i-- > 0;)
        if (!Tree || !Tree->FindNodeByKey(FBodies[i].Key)) {
            FBodies.erase(FBodies.begin() + std::ptrdiff_t(i));
            Reset();
        }
}

void TRotatorList::SyncWithSelection(int mode, int param)
{
    if (param == 0 && ((mode >= 4 && mode <= 8) || mode == MOUSE_MODE_ROOMS)) LoadFromSelection();
}

void TRotatorList::LoadFromSelection()
{
    if (!Tree || Tree->Selection().empty()) return;
    Load(Tree->Selection().front()->GetKey());
}

int TRotatorList::IndexOf(int32_t key) const
{
    for (size_t i = 0; i < FBodies.size(); ++i)
        if (FBodies[i].Key == key) return int(i);
    return -1;
}

void TRotatorList::Remove(int32_t key)
{
    if (const int i = IndexOf(key); i >= 0) FBodies.erase(FBodies.begin() + i);
}

void TRotatorList::Store()
{
    TRotorBody body;
    body.Key = FKey;
    body.Segments = int32_t(FParams.Segments);
    body.Degrees = int32_t(FParams.Degrees);
    body.Axis = FParams.Axis;
    body.Closed = FClosed;
    body.Top = FParams.Top;
    body.Bottom = FParams.Bottom;
    body.Flip = FParams.Flip;
    body.TwoSided = FParams.TwoSided;
    body.Origin = FOrigin;
    // The guide is stored also over an existing record, so a guide sketched anew for the body
    // lasts beyond the next parameter change.
    body.Guide = FGuide;
    if (const int i = IndexOf(FKey); i >= 0) FBodies[size_t(i)] = std::move(body);
    else FBodies.push_back(std::move(body));
}

void TRotatorList::FillFrame(const TRotorBody &body)
{
    FParams.Segments = body.Segments;
    FParams.Degrees = body.Degrees;
    FParams.Axis = body.Axis;
    FParams.Flip = body.Flip;
    FParams.TwoSided = body.TwoSided;
    FParams.Top = body.Top;
    FParams.Bottom = body.Bottom;
    if (FFrame.Write) FFrame.Write(FParams);
}

void TRotatorList::Load(int32_t key)
{
    // An unknown key leaves the state idle, so later changes in the frame do not alter the body
    // loaded before.
    FState = StateIdle;
    const int i = IndexOf(key);
    if (i < 0) return;
    const TRotorBody &body = FBodies[size_t(i)];
    FKey = key;
    FOrigin = body.Origin;
    FGuide = body.Guide;
    FClosed = body.Closed;
    FillFrame(body);
    FState = StateEditing;
    if (FFrame.EnableParams) FFrame.EnableParams(true);
    if (FFrame.ShowTab) FFrame.ShowTab();
}

void TRotatorList::NewBody(const std::vector<TGuidePoint> &guide, bool closed, const TGuidePoint &origin)
{
    if (guide.size() <= 1) return;
    if (CCamera *camera = ActiveCamera ? ActiveCamera() : nullptr) {
        FHasPickCamera = true;
        FPickDir = camera->m_vDir;
        FPickUp = camera->m_vUp;
        FPickSide = camera->m_vSide;
    }
    FState = StateIdle;
    FGuide = guide;
    FOrigin = origin;
    FClosed = closed;
    if (FFrame.Read) FParams = FFrame.Read();
    // An open guide gets both caps, a closed one has no ends to cap. The values go to the frame at
    // once because BuildBody reads them back from there.
    FParams.Top = FParams.Bottom = !closed;
    if (FFrame.Write) FFrame.Write(FParams);
    FState = (MouseModeParam ? MouseModeParam() : 0) == 5 ? StateNew : StateEditing;
    BuildBody();
    if (FFrame.EnableParams) FFrame.EnableParams(true);
}

bool TRotatorList::MakeObject(shkaf &object) const
{
    const TRotorMesh mesh = BuildRotorMesh(FGuide, FClosed, FOrigin, FParams);
    if (mesh.Faces.empty()) return false;
    // Into the view the guide was drawn in: the guide's x, y and z run along the camera's
    // negated side, view direction and up.
    const D3DVECTOR r = -1.0f * FPickSide, d = -1.0f * FPickDir, u = -1.0f * FPickUp;
    Obj part;
    part.name = QStringLiteral("\n");
    part.vertices.reserve(mesh.Vertices.size());
    for (const D3DVECTOR &p : mesh.Vertices) {
        const D3DVECTOR q = p.x * r + p.y * d + p.z * u;
        ObjVertex v;
        v.x = q.x, v.y = q.y, v.z = q.z;
        part.vertices.push_back(v);
    }
    // Smooth normals from the faces around each vertex.
    std::vector<D3DVECTOR> normals(part.vertices.size(), D3DVECTOR{});
    for (const auto &f : mesh.Faces) {
        ObjFace face;
        MakeFace(face, f[0], f[1], f[2], -1);
        part.faces.push_back(face);
        const auto P = [&](int32_t i) { return D3DVECTOR{part.vertices[size_t(i)].x, part.vertices[size_t(i)].y, part.vertices[size_t(i)].z}; };
        // The engine's winding normal (b - a) x (c - a) points into the body.
        const D3DVECTOR nrm = Cross(P(f[2]) - P(f[0]), P(f[1]) - P(f[0]));
        // The cross product is not normalised, so larger faces weigh more in a vertex normal.
        for (int32_t i : f) normals[size_t(i)] = normals[size_t(i)] + nrm;
    }
    for (size_t i = 0; i < normals.size(); ++i) {
        const float len = Length(normals[i]);
        const D3DVECTOR nrm = len > 0 ? (1 / len) * normals[i] : normals[i];
        part.vertices[i].nx = nrm.x, part.vertices[i].ny = nrm.y, part.vertices[i].nz = nrm.z;
    }
    object.parts.clear();
    object.parts.push_back(std::move(part));
    return true;
}

void TRotatorList::BuildBody()
{
    if (FState == StateIdle || FGuide.size() < 2) return;
    if (FFrame.Read) FParams = FFrame.Read();
    // A body loaded before any guide was taken turns into the active view.
    if (!FHasPickCamera) {
        CCamera *camera = ActiveCamera ? ActiveCamera() : nullptr;
        if (!camera) return;
        FPickDir = camera->m_vDir, FPickUp = camera->m_vUp, FPickSide = camera->m_vSide;
    }
    shkaf object;
    if (!MakeObject(object)) return;
    if (FState == StateNew) {
        // Set before the insertion so that the next BuildBody updates this body instead of adding
        // another.
        FState = StateEditing;
        InsertBody(object);
    } else {
        UpdateBody(object);
    }
}

void TRotatorList::InsertBody(shkaf &object)
{
    if (!Tree) return;
    _COMPLEXMESH *mesh = InsertObject(Tree, &object, 0);
    CFurnitureNode *node = mesh ? FindNodeByMesh(*Tree, mesh) : nullptr;
    if (!node) return;
    FKey = node->GetKey();
    // Filed before the node is selected, so a load set off by the selection finds the record.
    Store();
    Tree->Select(node);
    if (Render) Render();
}

void TRotatorList::UpdateBody(shkaf &object)
{
    CFurnitureNode *node = Tree ? Tree->FindNodeByKey(FKey) : nullptr;
    CFurnitureBrush *brush = node ? node->GetData() : nullptr;
    if (!brush) return;
    // The old parts live until the rebuild: a mesh whose geometry waits for its first use
    // still points at them.
    shkaf old = std::exchange(*brush->pData, std::move(object));
    RebuildNodeMesh(*Tree, node, true, 0);
    Store();
    if (Render) Render();
}

uint32_t TRotatorList::ImageSize() const
{
    // The 8 bytes are the total size and the body count. One body with 10 guide points takes 8 +
    // 64 + 320 = 392 bytes.
    size_t size = 8;
    for (const TRotorBody &b : FBodies) size += RecordSize + PointSize * b.Guide.size();
    return uint32_t(size);
}

QByteArray TRotatorList::WriteImage() const
{
    QByteArray out;
    PutInt(out, int32_t(ImageSize()));
    PutInt(out, int32_t(FBodies.size()));
    for (const TRotorBody &b : FBodies) {
        for (int32_t v : {b.Key, b.Segments, b.Degrees, int32_t(b.Guide.size()), b.Axis}) PutInt(out, v);
        const char flags[8] = {char(b.Closed), char(b.Top), char(b.Bottom), char(b.Flip), char(b.TwoSided), 0, 0, 0};
        out.append(flags, 8);
        PutInt(out, 0); // the pointer slot
        PutFloats(out, b.Origin);
        for (const TGuidePoint &p : b.Guide) PutFloats(out, p);
    }
    return out;
}

// Bodies are gathered in a separate list and added after the last one has passed, so a refused
// image changes nothing in the list and leaves used at 0. On success used is the image's own size,
// which may be smaller than the data given.
bool TRotatorList::ReadImage(const char *data, size_t size, size_t &used)
{
    used = 0;
    if (size < 8) return false;
    const int32_t total = qFromLittleEndian<int32_t>(data), count = qFromLittleEndian<int32_t>(data + 4);
    if (total < 8 || size_t(total) > size || count < 0) return false;
    std::vector<TRotorBody> read;
    size_t at = 8;
    for (int32_t i = 0; i < count; ++i) {
        if (size_t(total) - at < RecordSize) return false;
        const char *r = data + at;
        TRotorBody b;
        b.Key = qFromLittleEndian<int32_t>(r);
        b.Segments = qFromLittleEndian<int32_t>(r + 4);
        b.Degrees = qFromLittleEndian<int32_t>(r + 8);
        const int32_t n = qFromLittleEndian<int32_t>(r + 12);
        b.Axis = qFromLittleEndian<int32_t>(r + 16);
        b.Closed = r[20], b.Top = r[21], b.Bottom = r[22], b.Flip = r[23], b.TwoSided = r[24];
        b.Origin = GetPoint(r + 32);
        at += RecordSize;
        // Dividing the bytes left avoids an overflow in n * PointSize; with 100 bytes left at most
        // 3 points pass.
        if (n < 0 || size_t(n) > (size_t(total) - at) / PointSize) return false;
        for (int32_t k = 0; k < n; ++k, at += PointSize) b.Guide.push_back(GetPoint(data + at));
        if (Tree) b.Key = int32_t(Tree->TranslateKey(uint32_t(b.Key)));
        read.push_back(std::move(b));
    }
    FBodies.insert(FBodies.end(), read.begin(), read.end());
    used = size_t(total);
    return true;
}

}
