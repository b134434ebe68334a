#include "walls/OpeningModels.h"

#include "scene/ModelParts.h"

#include <algorithm>

namespace {
constexpr float FrameWidth = 0.06f;  // frame bars, seen from the front
constexpr float FrameDepth = 0.08f;
constexpr float LeafDepth = 0.04f;
constexpr float Threshold = 0.01f;   // a door frame's bottom bar

D3DVECTOR Minus(D3DVECTOR a, D3DVECTOR b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Cross(D3DVECTOR a, D3DVECTOR b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A quad facing `normal`: its own four vertices and two faces wound as the engine's front
// faces are.
void AddQuad(Obj &part, D3DVECTOR p0, D3DVECTOR p1, D3DVECTOR p2, D3DVECTOR p3, D3DVECTOR normal)
{
    // The cross product must point against `normal`; if it points along it, swapping p1 and p3
    // reverses the winding but keeps the outline. Callers may therefore go round the quad either
    // way, as long as the points follow its edge.
    const D3DVECTOR c = Cross(Minus(p1, p0), Minus(p2, p0));
    if (c.x * normal.x + c.y * normal.y + c.z * normal.z > 0) std::swap(p1, p3);
    const int32_t n = part.VertexCount();
    for (const D3DVECTOR &p : {p0, p1, p2, p3}) {
        ObjVertex v;
        v.x = p.x, v.y = p.y, v.z = p.z;  // no normals: the engine works them out, crease by crease
        part.vertices.push_back(v);
    }
    ObjFace f;
    MakeFace(f, n, n + 1, n + 2, 2);
    part.faces.push_back(f);
    MakeFace(f, n, n + 2, n + 3, 0);
    part.faces.push_back(f);
}

void AddBox(Obj &part, D3DVECTOR lo, D3DVECTOR hi)
{
    // The bits of i pick the corner: 1 takes hi.x, 2 hi.y, 4 hi.z. So p(6) is lo.x, hi.y, hi.z.
    auto p = [&](int i) { return D3DVECTOR{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
    AddQuad(part, p(0), p(2), p(6), p(4), {-1, 0, 0});
    AddQuad(part, p(1), p(3), p(7), p(5), {1, 0, 0});
    AddQuad(part, p(0), p(1), p(5), p(4), {0, -1, 0});
    AddQuad(part, p(2), p(3), p(7), p(6), {0, 1, 0});
    AddQuad(part, p(0), p(1), p(3), p(2), {0, 0, -1});
    AddQuad(part, p(4), p(5), p(7), p(6), {0, 0, 1});
}

Obj NamedPart(const QString &name, const QString &material)
{
    Obj part;
    part.name = name;
    part.materials.SetCount(1);
    part.materials[0].name = material;
    return part;
}

// Ambient, diffuse and specular bytes of a table entry, so the models stand out from the walls.
void SetColour(shkaf &model, const QString &material, uint8_t r, uint8_t g, uint8_t b)
{
    for (MaterialStruct &m : model.materials)
        if (m.name == material) m.colours = {uint8_t(r / 3), uint8_t(g / 3), uint8_t(b / 3), r, g, b, 40, 40, 40, 0, 0};
}

void CloseMaterialGroup(Obj &part)
{
    // Lists the faces present at this moment, so it has to run once per part, after its last quad.
    for (int32_t k = 0; k < part.FaceCount(); ++k) part.materials[0].indices.push_back(k);
}
}

OpeningModelSizes StandInSizes(int kind)
{
    switch (kind) {
    case 1: return {1.2f, 1.4f, 0.8f};
    case 2:
    case 3: return {0.9f, 2.1f, 0};
    default: return {1.0f, 1.5f, 0};
    }
}

std::unique_ptr<shkaf> MakeOpeningModel(int kind, float width, float height)
{
    // Written as !(size > limit) so that a NaN size is refused too.
    if (kind < 0 || kind > 3 || !(width > 0.01f) || !(height > 0.01f)) return nullptr;
    auto model = std::make_unique<shkaf>();
    const float w = width, h = height;
    if (kind == 0) {
        Obj panel = NamedPart(QStringLiteral("PANEL"), QStringLiteral("matOpening"));
        AddQuad(panel, {0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0, -1});
        CloseMaterialGroup(panel);
        model->parts.push_back(std::move(panel));
        model->ApplyMaterialNames();
        return model;
    }
    // Bars thinner than a third of the opening leave room for the leaves.
    const float f = std::min(FrameWidth, std::min(w, h) / 3);
    // A door keeps a low bar to step over, 1 cm unless f is thinner still; a window has the same
    // bar on all four sides.
    const float bottom = kind == 1 ? f : std::min(Threshold, f);
    // The frame's front face is one ring, so that its outline is the opening's rectangle.
    Obj frame = NamedPart(QStringLiteral("BOX"), QStringLiteral("matOpeningFrame"));
    for (float z : {0.0f, FrameDepth}) {
        const D3DVECTOR n{0, 0, z == 0 ? -1.0f : 1.0f};
        // Four trapezoids meet along the corner diagonals, so the ring has no overlapping faces.
        // It is made twice, facing -z at the front and +z at the back.
        AddQuad(frame, {0, 0, z}, {w, 0, z}, {w - f, bottom, z}, {f, bottom, z}, n);
        AddQuad(frame, {w, 0, z}, {w, h, z}, {w - f, h - f, z}, {w - f, bottom, z}, n);
        AddQuad(frame, {w, h, z}, {0, h, z}, {f, h - f, z}, {w - f, h - f, z}, n);
        AddQuad(frame, {0, h, z}, {0, 0, z}, {f, bottom, z}, {f, h - f, z}, n);
    }
    const float d = FrameDepth;
    AddQuad(frame, {0, 0, 0}, {0, h, 0}, {0, h, d}, {0, 0, d}, {-1, 0, 0});
    AddQuad(frame, {w, 0, 0}, {w, h, 0}, {w, h, d}, {w, 0, d}, {1, 0, 0});
    AddQuad(frame, {0, h, 0}, {w, h, 0}, {w, h, d}, {0, h, d}, {0, 1, 0});
    AddQuad(frame, {0, 0, 0}, {w, 0, 0}, {w, 0, d}, {0, 0, d}, {0, -1, 0});
    // The inner sides face into the opening, hence normals opposite to those of the outer sides
    // above.
    AddQuad(frame, {f, bottom, 0}, {f, h - f, 0}, {f, h - f, d}, {f, bottom, d}, {1, 0, 0});
    AddQuad(frame, {w - f, bottom, 0}, {w - f, h - f, 0}, {w - f, h - f, d}, {w - f, bottom, d}, {-1, 0, 0});
    AddQuad(frame, {f, h - f, 0}, {w - f, h - f, 0}, {w - f, h - f, d}, {f, h - f, d}, {0, -1, 0});
    AddQuad(frame, {f, bottom, 0}, {w - f, bottom, 0}, {w - f, bottom, d}, {f, bottom, d}, {0, 1, 0});
    CloseMaterialGroup(frame);
    model->parts.push_back(std::move(frame));

    // A wide window gets two leaves, a door one.
    const int leaves = kind == 1 && w > 0.8f ? 2 : 1;
    // The leaves share the clear width without a gap. For a window 1.2 wide, f is 0.06 and inner
    // is 1.08 / 2 = 0.54, which puts the leaves at x 0.06 and 0.60.
    const float inner = (w - 2 * f) / float(leaves);
    // Centres the leaf in the frame's depth: (0.08 - 0.04) / 2 = 0.02, so it spans z 0.02 to 0.06.
    const float z0 = (FrameDepth - LeafDepth) / 2;
    for (int i = 0; i < leaves; ++i) {
        Obj leaf = NamedPart(QStringLiteral("SHUTTER%1").arg(i + 1), kind == 1 ? QStringLiteral("matOpeningGlass") : QStringLiteral("matOpeningLeaf"));
        const float x0 = f + inner * float(i);
        AddBox(leaf, {x0, bottom, z0}, {x0 + inner, h - f, z0 + LeafDepth});
        CloseMaterialGroup(leaf);
        model->parts.push_back(std::move(leaf));
    }
    // SetColour searches model.materials, which nothing above fills directly, so the names have to
    // be applied before the colours.
    model->ApplyMaterialNames();
    RestoreStandInColours(*model);
    return model;
}

void RestoreStandInColours(shkaf &model)
{
    // The plain panel's matOpening is not among these and keeps the colours it has.
    SetColour(model, QStringLiteral("matOpeningFrame"), 240, 238, 230);
    SetColour(model, QStringLiteral("matOpeningLeaf"), 150, 105, 60);
    SetColour(model, QStringLiteral("matOpeningGlass"), 165, 200, 230);
}
