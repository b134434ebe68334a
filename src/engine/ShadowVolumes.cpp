#include "engine/ShadowVolumes.h"

#include "engine/D3DMesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace {
// Scales a vector so that its largest component is ±1 (the zero vector stays).
D3DVECTOR ByLargest(const D3DVECTOR &v)
{
    const float m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    return m > 0 ? (1 / m) * v : v;
}

float Determinant3(const D3DMATRIX &m)
{
    return m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
           m._13 * (m._21 * m._32 - m._22 * m._31);
}
}

CShadowEdges::CShadowEdges(const CD3DMesh &mesh)
{
    // Faces naming a vertex the mesh lacks take no part.
    const auto &idx = mesh.Indices;
    const size_t n = mesh.Vertices.size();
    std::vector<Use> uses;
    uses.reserve(idx.size());
    for (size_t f = 0; f + 3 <= idx.size(); f += 3) {
        const uint32_t ia = idx[f], ib = idx[f + 1], ic = idx[f + 2];
        if (ia >= n || ib >= n || ic >= n)
            continue;
        const auto face = uint32_t(f);
        uses.insert(uses.end(), {{face, ia, ib}, {face, ib, ic}, {face, ic, ia}});
    }
    // Stable counting sort by the smaller end, then each small bucket by the larger end: the
    // uses of one edge lie together, in face order.
    std::vector<uint32_t> start(n + 1, 0);
    for (const Use &u : uses)
        ++start[std::min(u.From, u.To) + 1];
    for (size_t v = 0; v < n; ++v)
        start[v + 1] += start[v];
    Uses.resize(uses.size());
    std::vector<uint32_t> at(start.begin(), start.end() - 1);
    for (const Use &u : uses)
        Uses[at[std::min(u.From, u.To)]++] = u;
    First.reserve(uses.size() / 2 + 1);
    for (size_t v = 0; v < n; ++v) {
        // A bucket holds a vertex's few edges: an insertion sort keeps their face order.
        Use *const begin = Uses.data() + start[v], *const end = Uses.data() + start[v + 1];
        auto larger = [](const Use &u) { return std::max(u.From, u.To); };
        for (Use *u = begin + 1; u < end; ++u)
            for (Use *w = u; w > begin && larger(*w) < larger(*(w - 1)); --w)
                std::swap(*w, *(w - 1));
        for (const Use *u = begin; u != end; ++u)
            if (u == begin || larger(*u) != larger(*(u - 1)))
                First.push_back(uint32_t(u - Uses.data()));
    }
    First.push_back(uint32_t(Uses.size()));
}

HRESULT CShadowVolume::Build(const CD3DMesh &mesh, const D3DVECTOR &light, bool directional)
{
    return Build(mesh, CShadowEdges(mesh), light, directional);
}

HRESULT CShadowVolume::Build(const CD3DMesh &mesh, const CShadowEdges &edges, const D3DVECTOR &light, bool directional)
{
    Vertices.clear();
    D3DMATRIX inverse;
    if (!Succeeded(InvertMatrix(inverse, mesh.Matrix)))
        return S_OK; // a flattened object casts nothing
    if (directional)
        inverse._41 = inverse._42 = inverse._43 = 0;
    D3DVECTOR l;
    TransformPoint(l, light, inverse);
    const bool mirrored = Determinant3(mesh.Matrix) < 0;
    if (!directional) {
        const D3DVECTOR lo = mesh.Centre - 0.6f * mesh.Size, hi = mesh.Centre + 0.6f * mesh.Size;
        if (l.x > lo.x && l.x < hi.x && l.y > lo.y && l.y < hi.y && l.z > lo.z && l.z < hi.z)
            return S_OK;
    }
    const auto &vs = mesh.Vertices;
    const auto &idx = mesh.Indices;
    auto pos = [&](uint32_t i) { return D3DVECTOR{vs[i].x, vs[i].y, vs[i].z}; };
    // The faces turned to the light.
    std::vector<uint8_t> lit(idx.size() / 3, 0);
    for (size_t f = 0; f + 3 <= idx.size(); f += 3) {
        const uint32_t ia = idx[f], ib = idx[f + 1], ic = idx[f + 2];
        if (ia >= vs.size() || ib >= vs.size() || ic >= vs.size())
            continue;
        const D3DVECTOR A = pos(ia), B = pos(ib), C = pos(ic);
        const D3DVECTOR n = ByLargest(Cross(C - B, B - A));
        const D3DVECTOR L = ByLargest(directional ? l : A - l);
        lit[f / 3] = Dot(n, L) >= 0;
    }
    // An edge of an odd number of such faces is on the outline, in the direction of its last
    // use (uses in pairs cancel out); the stencil's counts do not depend on the edges' order.
    for (size_t g = 0; g + 1 < edges.First.size(); ++g) {
        const CShadowEdges::Use *last = nullptr;
        bool odd = false;
        for (uint32_t u = edges.First[g]; u < edges.First[g + 1]; ++u)
            if (lit[edges.Uses[u].Face / 3]) {
                odd = !odd;
                last = &edges.Uses[u];
            }
        if (!odd)
            continue;
        const D3DVECTOR p1 = pos(last->From), p2 = pos(last->To);
        const D3DVECTOR d1 = Length * ByLargest(directional ? l : p1 - l);
        const D3DVECTOR d2 = Length * ByLargest(directional ? l : p2 - l);
        const D3DVECTOR p3 = p1 + d1, p4 = p2 + d2;
        if (mirrored)
            Vertices.insert(Vertices.end(), {p3, p2, p1, p3, p4, p2});
        else
            Vertices.insert(Vertices.end(), {p1, p2, p3, p2, p4, p3});
    }
    return S_OK;
}

uint8_t ShadowQuadAlpha(float brightness)
{
    const float b = std::clamp(std::isfinite(brightness) ? brightness : 0.0f, 0.0f, 0.5f);
    return uint8_t(std::trunc((0.5f * b + 0.05f) * 255));
}

uint32_t ShadowIdColour(uint32_t k)
{
    auto byte = [](uint32_t hundredths) { return uint32_t(std::lround(float(hundredths) * 0.01f * 255)); };
    return byte((k / 10000) % 100) | (byte((k / 100) % 100) << 8) | (byte(k % 100) << 16);
}

namespace {
// The softening for windows whose counts fit below `Shift` bits: a share is packed as
// (count << Shift) | marked, so one addition sums both.
//
// Each row's shares (the pixel's window along its row, stopping at other objects) are made once
// and kept for the 2r + 1 rows around the row being written; a pixel then sums the shares up
// and down its column while the object continues. Every step runs along a whole row without
// branches, so the compiler can vectorise it.
template <class T, int Shift>
void SoftenRows(std::vector<uint32_t> &mask, const std::vector<uint32_t> &ids, size_t w, size_t h, size_t r)
{
    constexpr T One = T(1) << Shift;
    constexpr uint32_t Colour = 0xFFFFFFu;
    const size_t ring = std::min(2 * r + 1, h);
    std::vector<T> share(ring * w), sum(w);
    // 1 where the pixel's object continues from the row above.
    std::vector<uint8_t> sameAbove(ring * w), run(w);
    const uint32_t *const id = ids.data();
    uint32_t *const m = mask.data();
    auto rowShares = [&](size_t y) {
        T *s = &share[(y % ring) * w];
        uint8_t *above = &sameAbove[(y % ring) * w];
        const uint32_t *I = id + y * w, *M = m + y * w;
        for (size_t x = 0; x < w; ++x) s[x] = One + T((M[x] & Colour) == 0);
        if (y == 0)
            std::fill(above, above + w, uint8_t(0));
        else
            for (size_t x = 0; x < w; ++x) above[x] = ((I[x] ^ I[x - w]) & Colour) == 0;
        std::fill(run.begin(), run.end(), uint8_t(1));
        for (size_t k = 1; k <= r && k < w; ++k)
            for (size_t x = k; x < w; ++x) {
                run[x] &= ((I[x - k] ^ I[x - k + 1]) & Colour) == 0;
                s[x] += run[x] ? One + T((M[x - k] & Colour) == 0) : T(0);
            }
        std::fill(run.begin(), run.end(), uint8_t(1));
        for (size_t k = 1; k <= r && k < w; ++k)
            for (size_t x = 0; x + k < w; ++x) {
                run[x] &= ((I[x + k - 1] ^ I[x + k]) & Colour) == 0;
                s[x] += run[x] ? One + T((M[x + k] & Colour) == 0) : T(0);
            }
    };
    size_t made = 0; // rows whose shares are made
    for (size_t y = 0; y < h; ++y) {
        for (; made < h && made <= y + r; ++made) rowShares(made);
        uint32_t *M = m + y * w;
        const uint32_t *I = id + y * w;
        // The pixel's own row counts only the pixel itself.
        for (size_t x = 0; x < w; ++x) sum[x] = One + T((M[x] & Colour) == 0);
        std::fill(run.begin(), run.end(), uint8_t(1));
        for (size_t k = 1; k <= r && k <= y; ++k) {
            const T *s = &share[((y - k) % ring) * w];
            const uint8_t *above = &sameAbove[((y - k + 1) % ring) * w];
            for (size_t x = 0; x < w; ++x) {
                run[x] &= above[x];
                sum[x] += run[x] ? s[x] : T(0);
            }
        }
        std::fill(run.begin(), run.end(), uint8_t(1));
        for (size_t k = 1; k <= r && y + k < h; ++k) {
            const T *s = &share[((y + k) % ring) * w];
            const uint8_t *above = &sameAbove[((y + k) % ring) * w];
            for (size_t x = 0; x < w; ++x) {
                run[x] &= above[x];
                sum[x] += run[x] ? s[x] : T(0);
            }
        }
        for (size_t x = 0; x < w; ++x) {
            const T marked = sum[x] & (One - 1), count = sum[x] >> Shift;
            const uint32_t a = (I[x] & Colour) != 0 ? uint32_t(marked * 255 / count) : 0;
            M[x] = (M[x] & Colour) | (a << 24);
        }
    }
}
}

bool SoftenShadowMask(std::vector<uint32_t> &mask, const std::vector<uint32_t> &ids, int width, int height, int r)
{
    if (width <= 0 || height <= 0 || mask.size() != size_t(width) * size_t(height) || ids.size() != mask.size())
        return false;
    const size_t w = size_t(width), h = size_t(height);
    // A window wider than the picture holds no more pixels.
    const size_t radius = std::min(size_t(std::max(r, 0)), std::max(w, h));
    // A window of (2r + 1)^2 pixels counts below 2^16 up to r = 127.
    if (radius < 128)
        SoftenRows<uint32_t, 16>(mask, ids, w, h, radius);
    else
        SoftenRows<uint64_t, 32>(mask, ids, w, h, radius);
    return true;
}

void CShadowRenderer::AddLight(const D3DVECTOR &vector, bool directional) { lights_.push_back({vector, directional}); }

void CShadowRenderer::ClearLights() { lights_.clear(); }

void CShadowRenderer::MatchLights()
{
    // To the bit: a light moved by the least step casts other volumes.
    auto same = [](const LIGHTNODE &a, const LIGHTNODE &b) {
        return a.Directional == b.Directional && std::memcmp(&a.Vector, &b.Vector, sizeof a.Vector) == 0;
    };
    if (!std::equal(lights_.begin(), lights_.end(), kept_.Lights.begin(), kept_.Lights.end(), same)) {
        kept_.Nodes.clear();
        kept_.Lights = lights_;
    }
}

bool CShadowRenderer::Stale(const Node &node, const CD3DMesh &mesh) const
{
    return node.Volumes.size() != lights_.size() || node.Version != mesh.Version() ||
           node.Vertices != mesh.Vertices.size() ||
           !std::equal(&node.Matrix._11, &node.Matrix._11 + 16, &mesh.Matrix._11);
}

void CShadowRenderer::Rebuild(Node &node, const CD3DMesh &mesh) const
{
    node.Volumes.clear();
    node.Volumes.resize(lights_.size());
    const CShadowEdges edges(mesh);
    for (size_t i = 0; i < lights_.size(); ++i)
        node.Volumes[i].Build(mesh, edges, lights_[i].Vector, lights_[i].Directional);
    node.Version = mesh.Version();
    node.Vertices = mesh.Vertices.size();
    node.Matrix = mesh.Matrix;
}

CShadowRenderer::Node &CShadowRenderer::NodeOf(const CD3DMesh &mesh)
{
    MatchLights();
    Node &node = kept_.Nodes[mesh.Serial()];
    if (Stale(node, mesh))
        Rebuild(node, mesh);
    return node;
}

// The volumes of the casters that need new ones, built on worker threads while the caller goes
// on (each mesh's volumes are its own: the nodes are made before, so the table stays as it is);
// Finish waits for them and passes on a failure.
class CShadowRenderer::TVolumeBuild {
public:
    TVolumeBuild(const CShadowRenderer &renderer, std::vector<std::pair<Node *, const CD3DMesh *>> work)
        : renderer_(renderer), work_(std::move(work))
    {
        // A mesh's volumes take a fraction of a millisecond: a thread for eight of them at least.
        const size_t threads = std::min<size_t>({work_.size() / 8, 4, std::max(1u, std::thread::hardware_concurrency())});
        for (size_t t = 0; t < threads; ++t)
            threads_.emplace_back([this] { Run(); });
    }
    ~TVolumeBuild()
    {
        for (std::thread &t : threads_)
            t.join();
    }
    void Finish()
    {
        Run(); // the caller takes its share (all of it when no thread was started)
        for (std::thread &t : threads_)
            t.join();
        threads_.clear();
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    void Run()
    {
        for (size_t i; (i = next_++) < work_.size();) {
            try {
                renderer_.Rebuild(*work_[i].first, *work_[i].second);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorLock_);
                if (!error_)
                    error_ = std::current_exception();
            }
        }
    }
    const CShadowRenderer &renderer_;
    std::vector<std::pair<Node *, const CD3DMesh *>> work_;
    std::atomic<size_t> next_{0};
    std::vector<std::thread> threads_;
    std::mutex errorLock_;
    std::exception_ptr error_;
};

std::unique_ptr<CShadowRenderer::TVolumeBuild> CShadowRenderer::StartVolumes(const std::vector<Entry> &meshes)
{
    std::vector<std::pair<Node *, const CD3DMesh *>> work;
    std::unordered_set<const Node *> listed; // a mesh listed twice is built once
    for (const Entry &e : meshes) {
        if (!e.Drawn || !e.CastsShadow || !e.Mesh)
            continue;
        Node &node = kept_.Nodes[e.Mesh->Serial()];
        if (Stale(node, *e.Mesh) && listed.insert(&node).second)
            work.emplace_back(&node, e.Mesh);
    }
    return std::make_unique<TVolumeBuild>(*this, std::move(work));
}

const CShadowVolume *CShadowRenderer::Volume(const CD3DMesh &mesh, size_t light)
{
    if (light >= lights_.size())
        return nullptr;
    return &NodeOf(mesh).Volumes[light];
}

void CShadowRenderer::CountVolumes(IRenderDevice &device, const std::vector<Entry> &meshes, size_t i)
{
    device.ClearStencil();
    for (const Entry &e : meshes) {
        if (!e.Drawn || !e.CastsShadow || !e.Mesh)
            continue;
        CShadowVolume &volume = NodeOf(*e.Mesh).Volumes[i]; // built when missing or stale
        if (volume.Vertices.empty())
            continue;
        device.SetWorld(e.Mesh->Matrix);
        device.DrawKeptStencilVolume(volume.Vertices, volume.Device);
    }
}

std::unordered_map<const CD3DMesh *, uint32_t> CShadowRenderer::IdColours(const std::vector<Entry> &meshes)
{
    std::unordered_map<const CD3DMesh *, uint32_t> ids;
    uint32_t k = 0;
    for (const Entry &e : meshes) {
        ++k;
        // A mesh listed twice is drawn in the pass twice: its last colour stays.
        if (e.Drawn && e.Mesh)
            ids[e.Mesh] = ShadowIdColour(k);
    }
    return ids;
}

HRESULT CShadowRenderer::Render(IRenderDevice &device, const std::vector<Entry> &meshes)
{
    if (lights_.empty())
        return S_OK;
    // Volumes of meshes no longer drawn go.
    std::unordered_set<uint64_t> present;
    for (const Entry &e : meshes)
        if (e.Mesh)
            present.insert(e.Mesh->Serial());
    std::erase_if(kept_.Nodes, [&](const auto &n) { return !present.count(n.first); });
    std::erase_if(kept_.Boxes, [&](const auto &n) { return !present.count(n.first); });
    MatchLights();

    const uint8_t alpha = ShadowQuadAlpha(Brightness);
    // The volumes are built while the identification picture is drawn (when the scene did not).
    const std::unique_ptr<TVolumeBuild> volumes = StartVolumes(meshes);
    if (!device.BeginIdPass())
        return E_FAIL;
    uint32_t k = 0;
    for (const Entry &e : meshes) {
        ++k;
        if (!e.Drawn || !e.Mesh || device.IdsFromScene())
            continue;
        device.SetWorld(e.Mesh->Matrix);
        device.DrawIdMesh(*e.Mesh, ShadowIdColour(k));
    }
    D3DVECTOR lo, hi;
    StartEmptyBox(lo, hi);
    for (const Entry &e : meshes) {
        if (!e.Drawn || !e.Mesh)
            continue;
        const CD3DMesh &mesh = *e.Mesh;
        Bounds &b = kept_.Boxes[mesh.Serial()];
        if (b.Version != mesh.Version() || !std::equal(&b.Matrix._11, &b.Matrix._11 + 16, &mesh.Matrix._11)) {
            D3DVECTOR mn, mx;
            StartEmptyBox(mn, mx);
            for (const D3DVERTEX &v : mesh.Vertices)
                WidenBox(mn, mx, {v.x, v.y, v.z});
            StartEmptyBox(b.Min, b.Max);
            if (!mesh.Vertices.empty())
                for (int c = 0; c < 8; ++c) {
                    D3DVECTOR corner{(c & 1) ? mx.x : mn.x, (c & 2) ? mx.y : mn.y, (c & 4) ? mx.z : mn.z}, world;
                    TransformPoint(world, corner, mesh.Matrix);
                    WidenBox(b.Min, b.Max, world);
                }
            b.Version = mesh.Version();
            b.Matrix = mesh.Matrix;
        }
        if (!mesh.Vertices.empty()) {
            WidenBox(lo, hi, b.Min);
            WidenBox(lo, hi, b.Max);
        }
    }
    device.SetShadowBounds(lo, hi);
    volumes->Finish();
    if (SoftenOnDevice && device.EndIdPassOnDevice()) {
        // Four lights at a time, one per channel of the device's mask.
        for (size_t first = 0; first < lights_.size(); first += 4) {
            const size_t count = std::min<size_t>(4, lights_.size() - first);
            for (size_t c = 0; c < count; ++c) {
                CountVolumes(device, meshes, first + c);
                if (!device.KeepShadowMark(int(c)))
                    return E_FAIL;
            }
            if (!device.DrawSoftShadows(int(count), EdgeRadius, alpha))
                return E_FAIL;
        }
        return S_OK;
    }
    std::vector<uint32_t> ids, mask;
    int width = 0, height = 0;
    if (!device.EndIdPass(ids, width, height))
        return E_FAIL;
    for (size_t i = 0; i < lights_.size(); ++i) {
        CountVolumes(device, meshes, i);
        int w = 0, h = 0;
        if (!device.ReadShadowMark(uint32_t(alpha) << 24, mask, w, h) || w != width || h != height)
            return E_FAIL;
        SoftenShadowMask(mask, ids, width, height, EdgeRadius);
        device.DrawShadowMask(mask, alpha);
    }
    return S_OK;
}
