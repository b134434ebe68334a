#include "RtContainer.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <unordered_set>

namespace {
bool Inside(Vector3 p, Vector3 min, Vector3 max)
{
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}
}

float CMyRectangle::Search(Vector3 direction, Vector3 origin, TTraceState &ts)
{
    CMyRectangle &c = *this;
    if (ts.PrimaryRay) {
        if (c.screenRect.Rejects(ts.CurrentColumn, ts.CurrentRow))
            return -1;
        const float t = RayBoxDistance(origin, direction, c.boxMin, c.boxMax);
        // A box that starts beyond the best hit so far holds no nearer one.
        if (t < 0 || (t > ts.BestHitDistance && ts.BestHitDistance > 0.001f))
            return -1;
    } else {
        if (!c.bound.Test(origin, direction))
            return -1;
        // The same cull as for camera rays: a box that starts beyond the best hit holds no nearer one.
        const float t = RayBoxDistance(origin, direction, c.boxMin, c.boxMax);
        if (t < 0 || (t > ts.BestHitDistance && ts.BestHitDistance > 0.001f))
            return -1;
    }
    if (!c.tree.Empty())
        return SearchTree(c, direction, origin, ts);
    size_t run = 0;
    for (size_t k = 0; k < c.children.size(); ++k) {
        if (run < c.runs.size() && c.runs[run].first == k) {
            const CMyRectangle::TChildRun &r = c.runs[run++];
            bool refused;
            if (ts.PrimaryRay && r.screenRect.Rejects(ts.CurrentColumn, ts.CurrentRow)) {
                refused = true;
            } else {
                const float t = RayBoxDistance(origin, direction, r.boxMin, r.boxMax);
                refused = t < 0 || (t > ts.BestHitDistance && ts.BestHitDistance > 0.001f);
            }
            if (refused) {
                k += r.count - 1;
                continue;
            }
        }
        if (!c.entries.empty() && c.entries[k].container) {
            // The child's own refusal by its rectangle and box, from the side-by-side copy.
            const CMyRectangle::TChildEntry &e = c.entries[k];
            if (ts.PrimaryRay && e.screenRect.Rejects(ts.CurrentColumn, ts.CurrentRow))
                continue;
            const float t = RayBoxDistance(origin, direction, e.boxMin, e.boxMax);
            if (t < 0 || (t > ts.BestHitDistance && ts.BestHitDistance > 0.001f))
                continue;
        }
        const auto &child = c.children[k];
        if (child->kind == KindContainer) {
            static_cast<CMyRectangle &>(*child).Search(direction, origin, ts);
            continue;
        }
        const float t = child->Intersect(direction, origin, ts);
        if (t >= 0.0001f && (t < ts.BestHitDistance || ts.BestHitDistance < 0)) {
            ts.BestHitDistance = t;
            ts.BestHitPrimitive = child.get();
            ts.SavedHit = ts.CurrentHit;
        }
    }
    if (ts.BestHitPrimitive)
        ts.CurrentHit = ts.SavedHit;
    return ts.BestHitDistance;
}

float CMyRectangle::Intersect(Vector3 direction, Vector3 origin, TTraceState &ts)
{
    if (ts.PrimaryRay ? screenRect.Rejects(ts.CurrentColumn, ts.CurrentRow) : !bound.Test(origin, direction))
        return -1;
    if (!ts.BestHitPrimitive)
        return -1;
    ts.CurrentHit = ts.SavedHit;
    return ts.BestHitDistance;
}

namespace {
template <class F> void ForEachContainer(const TPrimitiveList &list, F f)
{
    for (const auto &p : list.Items())
        if (p->kind == KindContainer)
            f(static_cast<CMyRectangle &>(*p));
}

void Project(CMyRectangle &c, const TRenderCamera &camera, std::unordered_set<const ScreenPositions *> &projected)
{
    for (const auto &child : c.children) {
        if (child->kind == KindContainer) {
            Project(static_cast<CMyRectangle &>(*child), camera, projected);
        } else if (child->kind == KindPolyMesh) {
            auto &mesh = static_cast<PolyMesh &>(*child);
            if (mesh.screenPositions && projected.count(mesh.screenPositions.get()))
                continue;
            mesh.ProjectVertices(camera);
            projected.insert(mesh.screenPositions.get());
        }
    }
}

// The triangle's vertices inside the box, bounds included.
int VerticesInside(const PolyMesh &m, size_t first, Vector3 min, Vector3 max)
{
    int n = 0;
    for (size_t k = first; k < first + 3; ++k)
        n += Inside(m.vertices[m.indices[k]], min, max) ? 1 : 0;
    return n;
}

float Axis(Vector3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
void SetAxis(Vector3 &v, int a, float value) { (a == 0 ? v.x : a == 1 ? v.y : v.z) = value; }

// The lower half box of the mesh on axis a.
Vector3 LowerHalfMax(const PolyMesh &m, int a)
{
    Vector3 max = m.boxMax;
    SetAxis(max, a, Axis(m.boxMin, a) + 0.5f * (Axis(m.boxMax, a) - Axis(m.boxMin, a)));
    return max;
}

// The axis to cut the mesh on, -1 for none.
int ChooseAxis(const PolyMesh &m)
{
    float dev[3];
    for (int a = 0; a < 3; ++a) {
        const Vector3 max = LowerHalfMax(m, a);
        int count = 0;
        for (size_t k = 0; k + 2 < m.indices.size(); k += 3)
            count += VerticesInside(m, k, m.boxMin, max) >= 2 ? 3 : 0;
        dev[a] = std::fabs(float(count) / float(m.indices.size()) - 0.5f);
    }
    const float x = dev[0], y = dev[1], z = dev[2];
    if ((x < y && x <= z) || (x <= y && x < z))
        return 0;
    if (((y <= x && y < z) || (y < x && y <= z)) && std::fabs(y - 0.5f) > 0.001f)
        return 1;
    if (((z < x && z <= y) || (z <= x && z < y)) && std::fabs(z - 0.5f) >= 0.001f)
        return 2;
    // Equally good on every axis (a symmetric box, say): cut on x all the same, or such a mesh
    // would be searched whole by every ray.
    if (x == y && y == z && std::fabs(x - 0.5f) > 0.001f)
        return 0;
    return -1;
}

std::unique_ptr<PolyMesh> Piece(const PolyMesh &m)
{
    auto p = std::make_unique<PolyMesh>();
    p->identity = m.identity;
    p->visible = m.visible;
    p->castsShadows = m.castsShadows;
    p->receivesShadows = m.receivesShadows;
    p->material = m.material;
    p->vertexCount = m.vertexCount;
    p->vertices = m.vertices;
    p->normals = m.normals;
    p->texCoords = m.texCoords;
    p->screenPositions = m.screenPositions;
    p->layers = m.layers;
    return p;
}

void TakeTriangle(PolyMesh &piece, const PolyMesh &m, size_t first)
{
    for (size_t k = first; k < first + 3; ++k) {
        piece.indices.push_back(m.indices[k]);
        if (!m.normalIndices.empty())
            piece.normalIndices.push_back(m.normalIndices[k]);
        if (!m.texIndices.empty())
            piece.texIndices.push_back(m.texIndices[k]);
    }
}

// The container that replaces the mesh: its triangles inside the lower half box first.
std::unique_ptr<CMyRectangle> Split(const PolyMesh &m, int axis)
{
    const Vector3 max = LowerHalfMax(m, axis);
    auto inside = Piece(m), outside = Piece(m);
    for (size_t k = 0; k + 2 < m.indices.size(); k += 3)
        TakeTriangle(VerticesInside(m, k, m.boxMin, max) >= 2 ? *inside : *outside, m, k);
    inside->Prepare();
    outside->Prepare();
    auto n = std::make_unique<CMyRectangle>();
    n->Add(std::move(inside));
    n->Add(std::move(outside));
    return n;
}

void GrowByMeshes(const Primitive &p, Vector3 &min, Vector3 &max)
{
    if (p.kind == KindContainer) {
        for (const auto &child : static_cast<const CMyRectangle &>(p).children)
            GrowByMeshes(*child, min, max);
    } else if (p.kind == KindPolyMesh) {
        const auto &m = static_cast<const PolyMesh &>(p);
        for (int32_t i : m.indices)
            GrowBox(min, max, m.vertices[i].x, m.vertices[i].y, m.vertices[i].z);
    }
}
}

void ProjectContainers(const TPrimitiveList &list, const TRenderCamera &camera)
{
    // The screen-position arrays filled in this run: the pieces of one mesh share one.
    std::unordered_set<const ScreenPositions *> ProjectedArrays;
    ForEachContainer(list, [&](CMyRectangle &c) { Project(c, camera, ProjectedArrays); });
}

namespace {
// fn(k) for every k below count, on the machine's threads; each k touches only its own data.
void ParallelFor(size_t count, const std::function<void(size_t)> &fn)
{
    const size_t threads = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t k; (k = next.fetch_add(1)) < count;)
            fn(k);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
}

// The container children of c, each on its own (they share nothing), before c itself.
void ForChildContainers(CMyRectangle &c, void (*fn)(CMyRectangle &))
{
    std::vector<CMyRectangle *> containers;
    for (const auto &child : c.children)
        if (child->kind == KindContainer)
            containers.push_back(static_cast<CMyRectangle *>(child.get()));
    ParallelFor(containers.size(), [&](size_t k) { fn(*containers[k]); });
}

void SubdivideAfterChildren(CMyRectangle &c, bool childrenDone)
{
    size_t cursor = 0;
    bool madeHere = false;
    while (cursor < c.children.size()) {
        Primitive &child = *c.children[cursor];
        if (child.kind == KindContainer) {
            if (!childrenDone || madeHere)
                SubdivideAfterChildren(static_cast<CMyRectangle &>(child), false);
            madeHere = false;
            ++cursor;
            continue;
        }
        if (child.kind != KindPolyMesh || static_cast<PolyMesh &>(child).IndexCount() < 41) {
            ++cursor;
            continue;
        }
        const auto &mesh = static_cast<PolyMesh &>(child);
        const int axis = ChooseAxis(mesh);
        if (axis < 0) {
            ++cursor;
            continue;
        }
        // The new container and its pieces are examined next. The children before it are done
        // already: examining them again (as a walk from the first child would) changes nothing.
        c.children[cursor] = Split(mesh, axis);
        madeHere = true;
    }
}
}

void SubdivideContainer(CMyRectangle &c) { SubdivideAfterChildren(c, false); }

void SubdivideContainers(const TPrimitiveList &list)
{
    // A container's children are cut on their own, then what lies directly in it.
    ForEachContainer(list, [](CMyRectangle &c) {
        ForChildContainers(c, [](CMyRectangle &child) { SubdivideAfterChildren(child, false); });
        SubdivideAfterChildren(c, true);
    });
}

namespace {
void BoxAfterChildren(CMyRectangle &c, bool childrenDone);
}

void ComputeContainerBox(CMyRectangle &c) { BoxAfterChildren(c, false); }

void ComputeContainerBoxes(CMyRectangle &c)
{
    ForChildContainers(c, [](CMyRectangle &child) { BoxAfterChildren(child, false); });
    BoxAfterChildren(c, true);
}

namespace {
void BoxAfterChildren(CMyRectangle &c, bool childrenDone)
{
    const float big = 3.4028235e38f;
    Vector3 min{big, big, big}, max{-big, -big, -big};
    for (const auto &child : c.children) {
        GrowByMeshes(*child, min, max);
        if (child->kind == KindContainer) {
            if (!childrenDone)
                BoxAfterChildren(static_cast<CMyRectangle &>(*child), false);
        } else if (child->kind == KindPolyMesh)
            static_cast<PolyMesh &>(*child).Prepare();
    }
    if (min.x == big || min.y == big || min.z == big || max.x == -big || max.y == -big || max.z == -big)
        min = max = {0, 0, 0};
    c.bound.centre = 0.5f * (min + max);
    const Vector3 d = max - min;
    c.bound.radiusSquared = 0.25f * Dot(d, d);
    c.boxMin = min;
    c.boxMax = max;
}
}

namespace {
void Include(ScreenRect &r, const ScreenRect &o)
{
    r.minX = std::min(r.minX, o.minX);
    r.minY = std::min(r.minY, o.minY);
    r.maxX = std::max(r.maxX, o.maxX);
    r.maxY = std::max(r.maxY, o.maxY);
}

// The rectangles of c and everything below; sideBySide makes its child containers' on the
// machine's threads (they share nothing).
void RectOf(CMyRectangle &c, bool sideBySide)
{
    std::vector<CMyRectangle *> containers;
    for (const auto &child : c.children)
        if (child->kind == KindContainer)
            containers.push_back(static_cast<CMyRectangle *>(child.get()));
    if (sideBySide)
        ParallelFor(containers.size(), [&](size_t k) { RectOf(*containers[k], false); });
    c.screenRect = ScreenRect{};
    for (const auto &child : c.children) {
        if (child->kind == KindContainer) {
            auto &sub = static_cast<CMyRectangle &>(*child);
            if (!sideBySide)
                RectOf(sub, false);
            Include(c.screenRect, sub.screenRect);
        } else if (child->kind == KindPolyMesh) {
            auto &mesh = static_cast<PolyMesh &>(*child);
            mesh.UpdateScreenRect();
            Include(c.screenRect, mesh.screenRect);
        }
    }
}
}

void ComputeContainerRect(CMyRectangle &c) { RectOf(c, true); }

namespace {
template <class F> void ForEachMesh(CMyRectangle &c, F f)
{
    for (const auto &child : c.children) {
        if (child->kind == KindContainer)
            ForEachMesh(static_cast<CMyRectangle &>(*child), f);
        else if (child->kind == KindPolyMesh)
            f(static_cast<PolyMesh &>(*child));
    }
}
}

void ReleaseTriangleCaches(CMyRectangle &c)
{
    ForEachMesh(c, [](PolyMesh &m) { m.ReleaseTriangleCache(); });
}

void BuildTriangleCaches(CMyRectangle &c)
{
    // Each child's meshes on their own (they share nothing).
    ParallelFor(c.children.size(), [&](size_t k) {
        Primitive &child = *c.children[k];
        if (child.kind == KindContainer)
            ForEachMesh(static_cast<CMyRectangle &>(child), [](PolyMesh &m) { m.BuildTriangleCache(); });
        else if (child.kind == KindPolyMesh)
            static_cast<PolyMesh &>(child).BuildTriangleCache();
    });
}

void BuildChildRuns(CMyRectangle &c, bool plainWalk)
{
    constexpr size_t RunLength = 8;
    c.runs.clear();
    c.entries.clear();
    for (const auto &child : c.children)
        if (child->kind == KindContainer)
            BuildChildRuns(static_cast<CMyRectangle &>(*child), plainWalk);
    if (plainWalk)
        return;
    c.entries.resize(c.children.size());
    for (size_t k = 0; k < c.children.size(); ++k)
        if (c.children[k]->kind == KindContainer) {
            const auto &child = static_cast<const CMyRectangle &>(*c.children[k]);
            c.entries[k] = {true, child.boxMin, child.boxMax, child.screenRect};
        }
    if (c.children.size() <= RunLength)
        return;
    for (size_t first = 0; first < c.children.size(); first += RunLength) {
        const size_t count = std::min(RunLength, c.children.size() - first);
        CMyRectangle::TChildRun r;
        r.first = first;
        r.count = count;
        bool containers = true;
        for (size_t k = first; k < first + count && containers; ++k) {
            if (c.children[k]->kind != KindContainer) {
                containers = false;
                break;
            }
            const auto &child = static_cast<const CMyRectangle &>(*c.children[k]);
            if (k == first) {
                r.boxMin = child.boxMin;
                r.boxMax = child.boxMax;
            } else {
                r.boxMin = {std::min(r.boxMin.x, child.boxMin.x), std::min(r.boxMin.y, child.boxMin.y),
                            std::min(r.boxMin.z, child.boxMin.z)};
                r.boxMax = {std::max(r.boxMax.x, child.boxMax.x), std::max(r.boxMax.y, child.boxMax.y),
                            std::max(r.boxMax.z, child.boxMax.z)};
            }
            r.screenRect.minX = std::min(r.screenRect.minX, child.screenRect.minX);
            r.screenRect.minY = std::min(r.screenRect.minY, child.screenRect.minY);
            r.screenRect.maxX = std::max(r.screenRect.maxX, child.screenRect.maxX);
            r.screenRect.maxY = std::max(r.screenRect.maxY, child.screenRect.maxY);
        }
        // A run holding a mesh is walked child by child.
        if (containers)
            c.runs.push_back(r);
    }
}
