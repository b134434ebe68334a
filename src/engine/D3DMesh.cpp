/*
 * Holds a triangle mesh with its material groups and turns it into draw calls. Geometry enters
 * through SetGeometry, may be split at creases or smoothing groups and given normals, and
 * SetMaterialFaces copies faces into the groups' own lists. Tessellate and Subdivide prepare a
 * second, finer set, which UseSubdivided swaps with the drawn one. DrawIndices joins the groups
 * into one index list, cached by version, from which Render draws. The splits edit Indices alone,
 * so they belong before faces are handed to groups. Default names and serial numbers come from
 * process-wide counters changed without a lock.
 */
#include "engine/D3DMesh.h"

#include "engine/Camera.h"
#include "engine/Mirrors.h"
#include "engine/MyD3DApp.h"
#include "engine/TextureManager.h"
#include "framework/Error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

CD3DMesh *CD3DMesh::ExcludedMesh = nullptr;
bool CD3DMesh::NoCreaseSplit = false;

namespace {
int defaultNameCounter = 0;
uint64_t lastMeshSerial = 0;
constexpr size_t FirstGroupRecords = 8;
}

namespace {
// "Unknown" and the number in one allocation: eight of these come with every mesh.
QString DefaultMaterialName(int number)
{
    // Digits are collected lowest first and written out backwards: 42 is stored as 2, 4. The
    // negation goes through 64 bits because the smallest int has no positive counterpart in 32.
    char16_t digits[12];
    int n = 0;
    unsigned v = unsigned(number < 0 ? -int64_t(number) : number);
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    static constexpr char16_t prefix[] = u"Unknown";
    constexpr int prefixLength = 7;
    const bool negative = number < 0;
    QString name(prefixLength + negative + n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(name.data());
    std::memcpy(out, prefix, prefixLength * sizeof(char16_t));
    out += prefixLength;
    if (negative) *out++ = u'-';
    while (n) *out++ = digits[--n];
    return name;
}
}

MeshMaterialData::MeshMaterialData() : Name(DefaultMaterialName(++defaultNameCounter)) {}

MeshMaterialData::MeshMaterialData(int defaultNumber) : Name(DefaultMaterialName(defaultNumber)) {}

// Reserves a block of default numbers without making a record: with the counter at 10 and a count
// of 8, the records will be numbered 11 to 18 whenever they are made, and the next list starts at
// 19.
TMeshMaterialList::TMeshMaterialList(size_t count) : FCount(count), FFirstNumber(defaultNameCounter + 1)
{
    defaultNameCounter += int(count);
}

// Makes the records up to i on first access, in order, since a record's number follows from its
// place. The index must be below FCount: the final access has no check.
MeshMaterialData &TMeshMaterialList::Reach(size_t i) const
{
    if (i >= FMade.size() && i < FCount) {
        // Room for the whole list at once: references to records made earlier stay valid.
        FMade.reserve(FCount);
        while (FMade.size() <= i)
            FMade.emplace_back(FFirstNumber + int(FMade.size()));
    }
    return FMade[i];
}

// The name is used just when record i is the next to be made, which spares building a default
// name. A record already made keeps the name it has.
MeshMaterialData &TMeshMaterialList::ReachNamed(size_t i, const QString &name)
{
    if (i == FMade.size() && i < FCount) {
        FMade.reserve(FCount);
        return FMade.emplace_back(name);
    }
    return Reach(i);
}

void TMeshMaterialList::MakeAll() const
{
    if (FCount > FMade.size())
        Reach(FCount - 1);
}

void TMeshMaterialList::resize(size_t count)
{
    // Growing first makes the reserved records so that they keep their numbers; those added behind
    // them take new ones from the global counter. Shrinking cuts records only if some were made
    // past the new end: with 2 of 8 made, a resize to 5 just lowers FCount.
    if (count > FCount)
        MakeAll();
    if (count < FMade.size() || count > FCount)
        FMade.resize(count);
    FCount = count;
}

void TMeshMaterialList::assign(size_t count, const MeshMaterialData &value)
{
    FMade.assign(count, value);
    FCount = count;
}

CD3DMesh::CD3DMesh(const QString &name)
    : Name(name.left(80)), Materials(FirstGroupRecords), serial_(++lastMeshSerial)
{
    InitMaterial(Materials[0].Material, 1, 1, 1, 1);
}

// Names the first group at once. Its reserved number stays unused, and the second group still gets
// the second number of the block.
CD3DMesh::CD3DMesh(const QString &name, const QString &firstGroupName)
    : Name(name.left(80)), Materials(FirstGroupRecords), serial_(++lastMeshSerial)
{
    InitMaterial(Materials.ReachNamed(0, firstGroupName).Material, 1, 1, 1, 1);
}

CD3DMesh::~CD3DMesh()
{
    // A mesh created later at the same address would otherwise be skipped by Render.
    if (ExcludedMesh == this)
        ExcludedMesh = nullptr;
}

void CD3DMesh::SetGeometry(std::vector<D3DVERTEX> vertices, std::vector<uint32_t> indices)
{
    // All indices are checked before anything is moved, so a throw leaves the mesh as it was.
    for (uint32_t i : indices)
        if (i >= vertices.size())
            throw NkError(QStringLiteral("Индекс вершины %1 вне массива из %2 вершин").arg(i).arg(vertices.size()));
    TakeGeometry(std::move(vertices), std::move(indices));
}

// Common end of both SetGeometry forms. The groups' own index lists are copies and stay as they
// are, so they need SetMaterialFaces again after new geometry; the reflection vertices belong to
// the old set and are dropped.
void CD3DMesh::TakeGeometry(std::vector<D3DVERTEX> vertices, std::vector<uint32_t> indices)
{
    NK_CHECK(indices.size() % 3 == 0);
    Vertices = std::move(vertices);
    CubeVertices.clear();
    Indices = std::move(indices);
    HasGeometry = true;
    MarkChanged();
}

// The caller must pass the true maximum of the indices, as it alone is compared with the vertex
// count; this spares a walk over a long array.
void CD3DMesh::SetGeometry(std::vector<D3DVERTEX> vertices, std::vector<uint32_t> indices, uint32_t largestIndex)
{
    // An index past the vertices gets the full check and its message.
    if (!indices.empty() && largestIndex >= vertices.size())
        return SetGeometry(std::move(vertices), std::move(indices));
    TakeGeometry(std::move(vertices), std::move(indices));
}

MeshMaterialData &CD3DMesh::GetMaterial(uint32_t group)
{
    // Growing makes every record up to the group: asking for group 9 of a list of 8 leaves ten
    // made records. It may also move them, so references taken earlier should not be kept across
    // this call.
    if (group >= Materials.size())
        Materials.resize(group + 1);
    return Materials[group];
}

MeshMaterialData &CD3DMesh::GetMaterial(uint32_t group, const QString &name)
{
    if (group >= Materials.size())
        return GetMaterial(group);
    return Materials.ReachNamed(group, name);
}

void CD3DMesh::SetMaterial(uint32_t group, const D3DMATERIAL7 &material, const QString &textureName)
{
    // A group past the end is ignored here, where GetMaterial would add it.
    if (group >= Materials.size())
        return;
    Materials[group].Material = material;
    Materials[group].TextureName = textureName.left(79);
}

// Gives the group its own copy of the corner indices of the listed faces, or of the whole mesh
// when faces is null. Face 4 takes entries 12 to 14 of Indices. An empty list is still a list of
// its own: the group then draws nothing and takes no slice of Indices in DrawIndices.
void CD3DMesh::SetMaterialFaces(uint32_t group, const std::vector<uint32_t> *faces)
{
    if (group >= Materials.size())
        return;
    MeshMaterialData &m = Materials[group];
    std::vector<uint32_t> list;
    if (faces) {
        list.resize(faces->size() * 3);
        uint32_t *out = list.data();
        for (uint32_t f : *faces) {
            NK_CHECK(size_t(f) * 3 + 2 < Indices.size());
            std::memcpy(out, &Indices[3 * size_t(f)], 3 * sizeof(uint32_t));
            out += 3;
        }
    } else {
        list = Indices;
    }
    m.IndexCount = uint32_t(list.size());
    m.Indices = std::move(list);
    MarkChanged();
}

namespace {
D3DVECTOR Position(const D3DVERTEX &v) { return {v.x, v.y, v.z}; }
}

// Duplicates vertices shared by faces that meet sharply, so that ComputeNormals does not smooth
// across the edge. Meshes above the size limit are left whole, since the work at one vertex grows
// with the square of its uses.
void CD3DMesh::SplitCreases()
{
    SmoothingSplit = false;
    if (Indices.size() > CreaseSplitLimit || NoCreaseSplit)
        return;
    const uint32_t n = VertexCount();
    std::vector<D3DVERTEX> copies;
    struct FaceNormal {
        D3DVECTOR n;
        float len2 = 0;
        bool known = false;
    };
    std::vector<FaceNormal> normals(Indices.size() / 3);
    // Indices is rewritten while normals are still being worked out, so a corner may already point
    // to a copy that is not yet in Vertices. The copy has the same position, so the normal does
    // not depend on when it is computed.
    auto vertexAt = [&](uint32_t index) -> const D3DVERTEX & {
        return index < n ? Vertices[index] : copies[index - n];
    };
    auto faceNormal = [&](size_t face) -> const FaceNormal & {
        FaceNormal &f = normals[face];
        if (!f.known) {
            const D3DVECTOR a = Position(vertexAt(Indices[3 * face]));
            const D3DVECTOR b = Position(vertexAt(Indices[3 * face + 1]));
            const D3DVECTOR c = Position(vertexAt(Indices[3 * face + 2]));
            f.n = Cross(b - a, c - a);
            f.len2 = Dot(f.n, f.n);
            f.known = true;
        }
        return f;
    };
    auto isCrease = [&](size_t i, size_t j) {
        const size_t fi = i / 3, fj = j / 3;
        if (fi == fj)
            return false;
        const FaceNormal &a = faceNormal(fi), &b = faceNormal(fj);
        // A face without area has no direction and causes no split.
        if (a.len2 == 0 || b.len2 == 0)
            return false;
        const float d = Dot(a.n, b.n);
        if (d < 0)
            return true;
        // The product is the squared cosine between the normals, so faces turned by more than
        // about 77 degrees are split: 90 degrees gives 0, a crease, while 60 degrees gives 0.25
        // and stays smooth. Obtuse turns were caught by the sign, which squaring would lose.
        return (d / a.len2) * (d / b.len2) < 0.05f;
    };
    // Each position is split at the first later position of its vertex that meets it at a
    // crease. The later positions of every vertex come from a list per vertex, in order, so
    // only occurrences of the same vertex are compared.
    const size_t count = Indices.size();
    // The positions of vertex v fill positions from first[v] up to first[v + 1]. For the indices 0
    // 1 2 0 2 3, first becomes 0 2 3 5 6 and positions becomes 0 3 1 2 4 5.
    std::vector<uint32_t> first(size_t(n) + 1, 0), positions(count), seen(n, 0);
    for (uint32_t v : Indices)
        if (v < n)
            ++first[size_t(v) + 1];
    for (size_t v = 1; v < first.size(); ++v)
        first[v] += first[v - 1];
    {
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (size_t i = 0; i < count; ++i)
            if (Indices[i] < n)
                positions[fill[Indices[i]]++] = uint32_t(i);
    }
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = Indices[i]; // not split yet: only earlier positions were changed
        if (v >= n)
            continue;
        // seen counts the uses of v already passed, which makes self the slot of position i. Only
        // later slots are compared, so the last use of a vertex keeps the original.
        const uint32_t self = first[v] + seen[v]++;
        for (uint32_t k = self + 1; k < first[size_t(v) + 1]; ++k)
            if (isCrease(i, positions[k])) {
                copies.push_back(Vertices[v]);
                // Copies are numbered from n upwards in the order they are appended after the
                // loop; Vertices must not grow before then, or these numbers would be off.
                Indices[i] = n + uint32_t(copies.size()) - 1;
                SplitVertices[int32_t(v)].push_back(int32_t(Indices[i]));
                break;
            }
    }
    if (!copies.empty()) {
        Vertices.insert(Vertices.end(), copies.begin(), copies.end());
        MarkChanged();
    }
}

// Gives each smoothing group its own copy of a shared vertex. The first group to use the vertex
// keeps the original, and the triangles of another group share one copy: with 4 vertices, vertex 2
// used by groups 1, 5, 1, 5 becomes 2, 4, 2, 4. Unlike crease copies, these are not entered in
// SplitVertices.
void CD3DMesh::SplitSmoothingGroups(const std::vector<int32_t> &groupPerTriangle)
{
    SmoothingSplit = true;
    NK_CHECK(groupPerTriangle.size() >= Indices.size() / 3);
    const uint32_t n = VertexCount();
    std::vector<std::vector<std::pair<int32_t, uint32_t>>> seen(n);
    std::vector<uint32_t> toCopy;
    for (size_t i = 0; i < Indices.size(); ++i) {
        const uint32_t v = Indices[i];
        if (v >= n)
            continue;
        const int32_t g = groupPerTriangle[i / 3];
        auto &list = seen[v];
        auto found = std::find_if(list.begin(), list.end(), [g](const auto &p) { return p.first == g; });
        if (found != list.end()) {
            if (found->second >= n)
                Indices[i] = found->second;
        } else if (list.empty()) {
            list.emplace_back(g, v);
        } else {
            toCopy.push_back(v);
            const uint32_t index = n + uint32_t(toCopy.size()) - 1;
            list.emplace_back(g, index);
            Indices[i] = index;
        }
    }
    if (!toCopy.empty()) {
        for (uint32_t v : toCopy)
            Vertices.push_back(Vertices[v]);
        MarkChanged();
    }
}

// Sets each vertex normal to the normalised sum of the unit normals of its triangles, so small and
// large triangles weigh the same. Vertices split beforehand are summed apart, which keeps their
// edges hard.
HRESULT CD3DMesh::ComputeNormals()
{
    std::vector<D3DVECTOR> sum(Vertices.size());
    for (size_t k = 0; k + 3 <= Indices.size(); k += 3) {
        const uint32_t a = Indices[k], b = Indices[k + 1], c = Indices[k + 2];
        // Normals are written only after this loop, so a bad index fails with the vertices
        // unchanged.
        if (a >= Vertices.size() || b >= Vertices.size() || c >= Vertices.size())
            return E_FAIL;
        const D3DVECTOR pa = Position(Vertices[a]), pb = Position(Vertices[b]), pc = Position(Vertices[c]);
        D3DVECTOR nrm = Cross(pb - pa, pc - pb);
        float len = Length(nrm);
        if (std::fabs(len) < 1e-6f)
            len = 1;
        nrm = (1 / len) * nrm;
        sum[a] = sum[a] + nrm;
        sum[b] = sum[b] + nrm;
        sum[c] = sum[c] + nrm;
    }
    for (size_t i = 0; i < Vertices.size(); ++i) {
        D3DVECTOR v = sum[i];
        // Unused vertices and those whose faces cancel out have no usable direction and get the Z
        // axis.
        if (Length(v) < 0.1f)
            v = {0, 0, 1};
        float len = Length(v);
        if (std::fabs(len) < 1e-6f)
            len = 1;
        Vertices[i].nx = v.x / len;
        Vertices[i].ny = v.y / len;
        Vertices[i].nz = v.z / len;
    }
    MarkChanged();
    return S_OK;
}

namespace {
// Treats the vertex as eight floats in a row, so position, normal and texture coordinates are
// blended alike. Blended normals are not brought back to unit length.
D3DVERTEX Lerp(const D3DVERTEX &a, const D3DVERTEX &b, float t)
{
    const float *pa = &a.x, *pb = &b.x;
    D3DVERTEX r;
    float *pr = &r.x;
    for (int i = 0; i < 8; ++i)
        pr[i] = (1 - t) * pa[i] + t * pb[i];
    return r;
}
}

// Prepares a finer set with triangles near targetArea; nothing changes on screen until
// UseSubdivided(true). With cull set, triangles not facing against viewDir stay whole.
void CD3DMesh::Tessellate(float targetArea, bool cull, const D3DVECTOR &viewDir)
{
    // The cutting reads Vertices and the group lists, so the original set must be in place.
    if (Tessellated)
        UseSubdivided(false);
    D3DMATRIX inverse;
    D3DVECTOR e = viewDir;
    if (Succeeded(InvertMatrix(inverse, Matrix))) {
        inverse._41 = inverse._42 = inverse._43 = 0; // a direction: no translation
        TransformPoint(e, viewDir, inverse);
    }
    SubdivideTriangles([&](const D3DVERTEX &A, const D3DVERTEX &B, const D3DVERTEX &C) {
        const D3DVECTOR nrm = Cross(Position(B) - Position(A), Position(C) - Position(A));
        if (cull && !(Dot(nrm, e) < 0))
            return 0;
        const double area2 = double(Dot(nrm, nrm)) * 0.25;
        // The fourth root of the squared area ratio is the square root of the area ratio, and K
        // parts per edge give K * K triangles. Area 20 with target 1 gives 4.47, cut to 4, hence
        // 16 triangles of 1.25 each.
        return int(std::pow(area2 / (double(targetArea) * targetArea), 0.25));
    });
}

void CD3DMesh::Subdivide(float largestEdge, int)
{
    if (Tessellated)
        UseSubdivided(false);
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(largestEdge > 0))
        return;
    // Each edge cut into K equal parts, K the longest edge over the length, rounded up.
    SubdivideTriangles([largestEdge](const D3DVERTEX &A, const D3DVERTEX &B, const D3DVERTEX &C) {
        const float longest = std::max({Length(Position(B) - Position(A)), Length(Position(C) - Position(B)),
                                        Length(Position(A) - Position(C))});
        const double k = std::ceil(double(longest) / double(largestEdge));
        // The limit is applied before the conversion, since a double too large for int has no
        // defined result. An edge of 2.5 with a limit of 1 gives 3 parts.
        return k > 4096 ? 4096 : int(k);
    });
    Subdivided = true;
}

// Cuts each triangle of the groups that have their own list into K * K smaller ones and stores the
// result in SavedIndices and TessVertices, leaving the drawn set alone. A K of 1 or less keeps the
// triangle.
void CD3DMesh::SubdivideTriangles(const std::function<int(const D3DVERTEX &, const D3DVERTEX &, const D3DVERTEX &)> &divisions)
{
    std::vector<D3DVERTEX> added;
    const uint64_t base = Vertices.size();
    for (uint32_t g = 0; g < MaterialCount && g < Materials.size(); ++g) {
        MeshMaterialData &group = Materials[g];
        if (!group.Indices)
            continue;
        std::vector<uint32_t> saved = *group.Indices;
        std::vector<uint32_t> extra;
        const size_t originalCount = saved.size();
        for (size_t t = 0; t + 3 <= originalCount; t += 3) {
            const D3DVERTEX &A = Vertices[saved[t]], &B = Vertices[saved[t + 1]], &C = Vertices[saved[t + 2]];
            const int K = divisions(A, B, C);
            if (K <= 1)
                continue;
            // A grid point (row r from A, column c along the row): r steps along A-B and A-C.
            const uint64_t needed = base + added.size() + uint64_t(K + 1) * (K + 2) / 2;
            if (needed >= std::numeric_limits<uint32_t>::max())
                continue; // the subdivided set could not be indexed: keep the triangle whole
            std::vector<std::vector<uint32_t>> grid(K + 1);
            for (int r = 0; r <= K; ++r) {
                const float s = float(r) / K;
                const D3DVERTEX left = Lerp(A, B, s), right = Lerp(A, C, s);
                for (int c = 0; c <= r; ++c) {
                    // Row 0 is corner A itself, reused without a copy; this also avoids dividing
                    // by r = 0 below. For K = 2 the rows hold 1, 2 and 3 points, of which 5 are
                    // new.
                    if (r == 0) {
                        grid[0].push_back(saved[t]);
                        continue;
                    }
                    added.push_back(Lerp(left, right, float(c) / r));
                    grid[r].push_back(uint32_t(base + added.size() - 1));
                }
            }
            bool first = true;
            for (int r = 0; r < K; ++r)
                for (int c = 0; c <= r; ++c) {
                    // The second triangle fills the gap to the next column and exists only for c <
                    // r; otherwise its 0 is never read. Both keep the winding of A, B, C, so
                    // culling and normals still agree.
                    const uint32_t tri[2][3] = {{grid[r][c], grid[r + 1][c], grid[r + 1][c + 1]},
                                                {grid[r][c], grid[r + 1][c + 1], c < r ? grid[r][c + 1] : 0}};
                    for (int k = 0; k < (c < r ? 2 : 1); ++k) {
                        // The first piece takes the place of the original triangle and the rest
                        // wait in extra, so the positions of triangles still to be cut do not
                        // shift.
                        if (first) {
                            saved[t] = tri[k][0];
                            saved[t + 1] = tri[k][1];
                            saved[t + 2] = tri[k][2];
                            first = false;
                        } else {
                            extra.insert(extra.end(), tri[k], tri[k] + 3);
                        }
                    }
                }
        }
        saved.insert(saved.end(), extra.begin(), extra.end());
        group.SavedIndexCount = uint32_t(saved.size());
        group.SavedIndices = std::move(saved);
    }
    // The original vertices come first, so uncut triangles keep their indices and added point j
    // lies at base + j.
    TessVertices = Vertices;
    TessVertices.insert(TessVertices.end(), added.begin(), added.end());
}

// Exchanges the drawn and the stored set, so a second call with the opposite value restores the
// first. Asking for the finer set before one was built does nothing.
void CD3DMesh::UseSubdivided(bool on)
{
    if (on == Tessellated || (on && TessVertices.empty()))
        return;
    std::swap(Vertices, TessVertices);
    CubeVertices.clear();
    // Records not made have neither list.
    for (MeshMaterialData &g : Materials.Made()) {
        std::swap(g.Indices, g.SavedIndices);
        std::swap(g.IndexCount, g.SavedIndexCount);
    }
    Tessellated = on;
    MarkChanged();
}

// Groups with their own list are copied from it; the others take consecutive slices of Indices.
// With 12 indices and groups of 6 without a list, 3 with one and 6 without, the starts are 0, 6
// and 9 and the slices 0 to 6 and 6 to 12. Counts reaching past the end are cut.
const std::vector<uint32_t> &CD3DMesh::DrawIndices()
{
    if (drawListVersion_ == version_)
        return drawIndices_;
    drawIndices_.clear();
    // Records not made draw nothing: they start where the list ends (GroupStart past the made ones).
    const TMeshMaterialList::TRecords &made = Materials.Made();
    groupStarts_.assign(made.size(), 0);
    uint32_t slice = 0; // where the next group without its own list starts in Indices
    for (size_t g = 0; g < made.size(); ++g) {
        const MeshMaterialData &m = made[g];
        groupStarts_[g] = uint32_t(drawIndices_.size());
        if (m.Indices) {
            drawIndices_.insert(drawIndices_.end(), m.Indices->begin(), m.Indices->begin() +
                                std::min<size_t>(m.IndexCount, m.Indices->size()));
        } else {
            const uint32_t end = std::min<uint32_t>(slice + m.IndexCount, IndexCount());
            drawIndices_.insert(drawIndices_.end(), Indices.begin() + std::min(slice, end), Indices.begin() + end);
            slice = end;
        }
    }
    drawListVersion_ = version_;
    return drawIndices_;
}

uint32_t CD3DMesh::GroupStart(uint32_t group)
{
    DrawIndices();
    // Past the last made group this is the length of the list, so the start of g + 1 minus the
    // start of g gives the count for the last group too.
    return group < groupStarts_.size() ? groupStarts_[group] : uint32_t(drawIndices_.size());
}

// Pass 0 draws the opaque groups, pass 1 the translucent ones, and other values draw both.
HRESULT CD3DMesh::Render(CMyD3DApp *app, int pass, const D3DCOLORVALUE *overrideColour)
{
    if (this == ExcludedMesh || !HasGeometry || !app || !app->Device())
        return S_OK;
    IRenderDevice &device = *app->Device();
    DrawIndices();
    // Groups one after another in the draw list with the same material, texture and wrapping
    // go to the device as one draw: the same triangles in the same order under the same state,
    // at a fraction of the cost of a draw each (meshes often hold many such groups).
    struct TRun {
        uint32_t Start = 0, Count = 0;
        bool Translucent = false;
        TDrawMaterial Material;
        bool Continues(uint32_t start, bool translucent, const TDrawMaterial &m) const
        {
            // Runs must touch in the draw list: one at 0 with 6 indices goes on at 6 but not at 9.
            // The bytewise comparison can at worst tell equal values such as 0 and -0 apart, which
            // costs an extra draw and no error.
            return Count > 0 && Start + Count == start && Translucent == translucent && Material.Texture == m.Texture &&
                   Material.WrapFlags == m.WrapFlags && std::memcmp(&Material.Material, &m.Material, sizeof m.Material) == 0;
        }
    } run;
    const auto flush = [&] {
        if (run.Count == 0)
            return;
        device.SetBlend(run.Translucent);
        device.DrawTriangles(*this, run.Start, run.Count, run.Material);
        run.Count = 0;
    };
    for (uint32_t g = 0; g < Materials.Made().size(); ++g) {
        MeshMaterialData &group = Materials.Made()[g];
        if (group.IndexCount == 0)
            continue;
        const bool translucent = group.IsTranslucent();
        if ((pass == 0 || pass == 1) && int(translucent) != pass)
            continue;
        TDrawMaterial draw;
        if (!group.TextureName.isEmpty() && !overrideColour)
            draw.Texture = TextureManager::FindTexture(group.TextureName, app);
        const float alpha = 1 - group.Transparence;
        group.Material.diffuse.a = group.Material.ambient.a = alpha;
        group.Material.specular.a = group.Material.emissive.a = alpha;
        if (!overrideColour) {
            // A material without an ambient colour (the render materials and most models give
            // none) takes the lights' ambient colours as Direct3D does, not at all; the scene's
            // ambient light lights it through its diffuse colour (the device's SetAmbient).
            draw.Material = group.Material;
        } else {
            // An override with alpha 0 stands for the group's own diffuse colour. The colour goes
            // into the emissive part, which lights do not change, while diffuse carries just the
            // alpha.
            D3DCOLORVALUE c = overrideColour->a == 0 ? group.Material.diffuse : *overrideColour;
            draw.Material = D3DMATERIAL7();
            draw.Material.ambient = draw.Material.specular = {0, 0, 0, 1};
            draw.Material.emissive = c;
            draw.Material.diffuse = {0, 0, 0, c.a};
        }
        draw.WrapFlags = group.WrapFlags;
        const uint32_t start = GroupStart(g);
        const uint32_t count = GroupStart(g + 1) - start;
        // Flat and hidden-line drawings (an override colour) show no reflections.
        const bool reflects = count > 0 && !overrideColour && UsesEnvironmentMap(*app, g);
        if (count == 0)
            continue;
        if (!reflects && run.Continues(start, translucent, draw)) {
            run.Count += count;
            continue;
        }
        // The pending run comes earlier in the list and must be drawn before this group to keep
        // the order.
        flush();
        if (reflects) {
            device.SetBlend(translucent);
            EnvironmentMap->PrepareMirrorMask(*app);
            device.DrawTriangles(*this, start, count, draw);
            DrawReflection(*app, g, start, count, draw.Texture);
            continue;
        }
        run = TRun{start, count, translucent, draw};
    }
    flush();
    device.SetBlend(false);
    return S_OK;
}

// While Mirrors.Depth is above 0, flat mirrors draw no reflection and cube maps do so only outside
// the cube pass.
bool CD3DMesh::UsesEnvironmentMap(const CMyD3DApp &app, uint32_t group) const
{
    if (!app.ReflectionsOn || !EnvironmentMap || group >= Materials.size() || Materials[group].Mirrored == 0)
        return false;
    return app.Mirrors.Depth <= 0 || (EnvironmentMap->IsCube && !app.Mirrors.CubePass);
}

void CD3DMesh::DrawReflection(CMyD3DApp &app, uint32_t group, uint32_t start, uint32_t count,
                              const TextureContainer *texture)
{
    IRenderDevice &device = *app.Device();
    const float strength = Materials[group].Mirrored;
    CEnvironmentMap &map = *EnvironmentMap; // kept alive by the reference while drawing
    if (map.IsCube) {
        if (!map.Faces)
            return;
        if (const CCamera *camera = CCamera::ActiveCamera())
            map.ComputeReflectionCoordinates(*this, camera->m_vEye);
        device.DrawCubeReflection(*this, start, count, *map.Faces, CubeVertices, strength);
        return;
    }
    // Rendering the reflection runs scene code that could replace the member; this second owner
    // keeps the map alive until the function ends.
    const std::shared_ptr<CEnvironmentMap> keep = EnvironmentMap;
    map.RenderReflection(app, *this);
    // The mirror over its reflection, translucent by its strength.
    TDrawMaterial over;
    over.Material = D3DMATERIAL7();
    over.Material.ambient = over.Material.specular = over.Material.emissive = {0, 0, 0, 1};
    // A strength of 0.25 gives the mirror surface an alpha of 0.75.
    over.Material.diffuse = {1, 1, 1, 1 - strength};
    over.Texture = texture;
    over.WrapFlags = Materials[group].WrapFlags;
    // The device state is set again because RenderReflection has used the device in between.
    device.SetWorld(Matrix);
    device.SetLighting(true);
    device.SetBlend(true);
    device.DrawTriangles(*this, start, count, over);
}
