#include "RtContainer.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <unordered_set>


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

float Axis(Vector3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
void SetAxis(Vector3 &v, int a, float value) { (a == 0 ? v.x : a == 1 ? v.y : v.z) = value; }

// The lower half box of the mesh on axis a.
Vector3 LowerHalfMax(const PolyMesh &m, int a)
{
    Vector3 max = m.boxMax;
    SetAxis(max, a, Axis(m.boxMin, a) + 0.5f * (Axis(m.boxMax, a) - Axis(m.boxMin, a)));
    return max;
}

// How a mesh is cut: on an axis (-1 for none), the triangles with two vertices or more in the
// lower half box of each axis (bit a of a triangle's flags) and their counts.
struct TCut {
    int axis = -1;
    std::vector<uint8_t> lower;
    size_t lowerCount[3] = {0, 0, 0};
};

TCut ChooseCut(const PolyMesh &m)
{
    // One pass for the three axes: a vertex is inside the half box of axis a when it lies in
    // the mesh's box with that axis's upper bound lowered to the half.
    TCut cut;
    Vector3 half;
    for (int a = 0; a < 3; ++a)
        SetAxis(half, a, Axis(LowerHalfMax(m, a), a));
    const Vector3 min = m.boxMin, max = m.boxMax;
    cut.lower.resize(m.indices.size() / 3);
    for (size_t k = 0; k + 2 < m.indices.size(); k += 3) {
        int n[3] = {0, 0, 0};
        for (size_t j = k; j < k + 3; ++j) {
            const Vector3 p = m.vertices[m.indices[j]];
            if (!(p.x >= min.x && p.y >= min.y && p.z >= min.z))
                continue;
            const bool x = p.x <= max.x, y = p.y <= max.y, z = p.z <= max.z;
            n[0] += p.x <= half.x && y && z;
            n[1] += x && p.y <= half.y && z;
            n[2] += x && y && p.z <= half.z;
        }
        uint8_t flags = 0;
        for (int a = 0; a < 3; ++a)
            if (n[a] >= 2) {
                flags |= uint8_t(1 << a);
                ++cut.lowerCount[a];
            }
        cut.lower[k / 3] = flags;
    }
    float dev[3];
    for (int a = 0; a < 3; ++a)
        dev[a] = std::fabs(float(3 * cut.lowerCount[a]) / float(m.indices.size()) - 0.5f);
    const float x = dev[0], y = dev[1], z = dev[2];
    if ((x < y && x <= z) || (x <= y && x < z))
        cut.axis = 0;
    else if (((y <= x && y < z) || (y < x && y <= z)) && std::fabs(y - 0.5f) > 0.001f)
        cut.axis = 1;
    else if (((z < x && z <= y) || (z <= x && z < y)) && std::fabs(z - 0.5f) >= 0.001f)
        cut.axis = 2;
    // Equally good on every axis (a symmetric box, say): cut on x all the same, or such a mesh
    // would be searched whole by every ray.
    else if (x == y && y == z && std::fabs(x - 0.5f) > 0.001f)
        cut.axis = 0;
    return cut;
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
std::unique_ptr<CMyRectangle> Split(const PolyMesh &m, const TCut &cut)
{
    auto inside = Piece(m), outside = Piece(m);
    const size_t in = 3 * cut.lowerCount[cut.axis], out = m.indices.size() / 3 * 3 - in;
    for (auto *piece : {inside.get(), outside.get()}) {
        const size_t n = piece == inside.get() ? in : out;
        piece->indices.reserve(n);
        if (!m.normalIndices.empty())
            piece->normalIndices.reserve(n);
        if (!m.texIndices.empty())
            piece->texIndices.reserve(n);
    }
    const auto bit = uint8_t(1 << cut.axis);
    for (size_t k = 0; k + 2 < m.indices.size(); k += 3)
        TakeTriangle(cut.lower[k / 3] & bit ? *inside : *outside, m, k);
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

// A mesh cut while it is large and has an axis to cut on: its place takes a container of the
// two pieces, each cut in turn. The pieces share nothing, so a large one's are cut side by side.
void SubdivideSlot(std::unique_ptr<Primitive> &slot)
{
    if (slot->kind != KindPolyMesh || static_cast<PolyMesh &>(*slot).IndexCount() < 41)
        return;
    const auto &mesh = static_cast<PolyMesh &>(*slot);
    const TCut cut = ChooseCut(mesh);
    if (cut.axis < 0)
        return;
    const bool large = mesh.indices.size() >= 3 * 4096;
    slot = Split(mesh, cut);
    auto &pieces = static_cast<CMyRectangle &>(*slot).children;
    if (large) {
        std::thread first([&] { SubdivideSlot(pieces[0]); });
        SubdivideSlot(pieces[1]);
        first.join();
    } else {
        SubdivideSlot(pieces[0]);
        SubdivideSlot(pieces[1]);
    }
}

void SubdivideAfterChildren(CMyRectangle &c, bool childrenDone)
{
    for (auto &child : c.children) {
        if (child->kind == KindContainer) {
            if (!childrenDone)
                SubdivideAfterChildren(static_cast<CMyRectangle &>(*child), false);
        } else {
            SubdivideSlot(child);
        }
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
// What scanning a container's vertices from the empty box gives, before an empty box collapses
// to the origin. Without NaN among the vertices the scan is a plain minimum and maximum, so a
// parent may take the union of its children's boxes for scanning their vertices again.
struct TRawBox {
    Vector3 min, max;
    bool plain = true; // no NaN met
};

void GrowByMesh(const PolyMesh &m, Vector3 &min, Vector3 &max, bool &plain)
{
    for (int32_t i : m.indices) {
        const Vector3 &v = m.vertices[i];
        plain = plain && v.x == v.x && v.y == v.y && v.z == v.z;
        GrowBox(min, max, v.x, v.y, v.z);
    }
}

// The box of c from its meshes' vertices in the walk's order. childBoxes: the raw boxes of c's
// child containers, in order, already made (else they are made here).
TRawBox BoxAfterChildren(CMyRectangle &c, const std::vector<TRawBox> *childBoxes)
{
    const float big = 3.4028235e38f;
    Vector3 min{big, big, big}, max{-big, -big, -big};
    bool plain = true;
    size_t k = 0;
    for (const auto &child : c.children) {
        if (child->kind == KindContainer) {
            auto &sub = static_cast<CMyRectangle &>(*child);
            const TRawBox raw = childBoxes ? (*childBoxes)[k] : BoxAfterChildren(sub, nullptr);
            ++k;
            if (raw.plain && plain) {
                // A scan from a box met no NaN either: the smaller minimum, the larger maximum
                // (an equal value keeps the earlier one, as the scan does).
                for (int a = 0; a < 3; ++a) {
                    if (Axis(raw.min, a) < Axis(min, a))
                        SetAxis(min, a, Axis(raw.min, a));
                    if (Axis(raw.max, a) > Axis(max, a))
                        SetAxis(max, a, Axis(raw.max, a));
                }
            } else {
                GrowByMeshes(sub, min, max);
                plain = false;
            }
        } else if (child->kind == KindPolyMesh) {
            auto &mesh = static_cast<PolyMesh &>(*child);
            GrowByMesh(mesh, min, max, plain);
            mesh.Prepare();
        }
    }
    const TRawBox raw{min, max, plain};
    if (min.x == big || min.y == big || min.z == big || max.x == -big || max.y == -big || max.z == -big)
        min = max = {0, 0, 0};
    c.bound.centre = 0.5f * (min + max);
    const Vector3 d = max - min;
    c.bound.radiusSquared = 0.25f * Dot(d, d);
    c.boxMin = min;
    c.boxMax = max;
    return raw;
}
}

void ComputeContainerBox(CMyRectangle &c) { BoxAfterChildren(c, nullptr); }

void ComputeContainerBoxes(CMyRectangle &c)
{
    std::vector<CMyRectangle *> containers;
    for (const auto &child : c.children)
        if (child->kind == KindContainer)
            containers.push_back(static_cast<CMyRectangle *>(child.get()));
    std::vector<TRawBox> boxes(containers.size());
    ParallelFor(containers.size(), [&](size_t k) { boxes[k] = BoxAfterChildren(*containers[k], nullptr); });
    BoxAfterChildren(c, &boxes);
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
