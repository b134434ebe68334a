#include "objects/ProductShapes.h"

#include <array>
#include <cmath>

namespace Objects {

namespace {

// Appends a part; faces are (a, b, c) triples of its vertices, counter-clockwise seen from
// outside, all in one material group. The engine's front faces wind clockwise seen from outside
// (as Direct3D's; the others are culled), so each face is stored reversed.
void AddPart(shkaf &object, std::vector<ObjVertex> vertices, const std::vector<std::array<int32_t, 3>> &faces,
             const QString &part, const QString &material)
{
    Obj o;
    o.name = part;
    o.vertices = std::move(vertices);
    fmat group;
    group.name = material;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        ObjFace f;
        f.a = faces[i][0];
        f.b = faces[i][2];
        f.c = faces[i][1];
        o.faces.push_back(f);
        group.indices.push_back(static_cast<int32_t>(i));
    }
    o.materials.Add(group);
    object.parts.push_back(std::move(o));
    object.ApplyMaterialNames();
}

ObjVertex V(float x, float y, float z, float u, float v, float nx, float ny, float nz)
{
    return ObjVertex{x, y, z, u, v, nx, ny, nz};
}

float Distance(const D3DVECTOR &a, const D3DVECTOR &b)
{
    const float x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return std::sqrt(x * x + y * y + z * z);
}

// A flat quad (a b c d counter-clockwise seen from outside) as two faces with its own vertices.
// Its texture runs along its longer side (a board's grain along the board), one repeat per
// TextureRepeat metres.
void Quad(std::vector<ObjVertex> &vs, std::vector<std::array<int32_t, 3>> &fs, const D3DVECTOR &a, const D3DVECTOR &b,
          const D3DVECTOR &c, const D3DVECTOR &d, const D3DVECTOR &n)
{
    const int32_t k = static_cast<int32_t>(vs.size());
    const float ab = Distance(a, b) / TextureRepeat, ad = Distance(a, d) / TextureRepeat;
    // (u, v) of a, b, c and d: u from a towards b, or towards d when that side is the longer.
    const std::array<QPointF, 4> t = ab >= ad ? std::array<QPointF, 4>{QPointF(0, 0), QPointF(ab, 0), QPointF(ab, ad), QPointF(0, ad)}
                                              : std::array<QPointF, 4>{QPointF(0, 0), QPointF(0, ab), QPointF(ad, ab), QPointF(ad, 0)};
    const D3DVECTOR corners[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        vs.push_back(V(corners[i].x, corners[i].y, corners[i].z, float(t[size_t(i)].x()), float(t[size_t(i)].y()), n.x, n.y, n.z));
    fs.push_back({k, k + 1, k + 2});
    fs.push_back({k, k + 2, k + 3});
}

}

void AddBox(shkaf &object, const D3DVECTOR &lo, const D3DVECTOR &hi, const QString &part, const QString &material)
{
    std::vector<ObjVertex> vs;
    std::vector<std::array<int32_t, 3>> fs;
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    Quad(vs, fs, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1});
    Quad(vs, fs, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {0, 0, -1});
    Quad(vs, fs, {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {1, 0, 0});
    Quad(vs, fs, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {-1, 0, 0});
    Quad(vs, fs, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, {0, 1, 0});
    Quad(vs, fs, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0});
    AddPart(object, std::move(vs), fs, part, material);
}

void AddCylinder(shkaf &object, const D3DVECTOR &base, float radius, float height, int sides, const QString &part,
                 const QString &material)
{
    sides = std::max(sides, 3);
    std::vector<ObjVertex> vs;
    std::vector<std::array<int32_t, 3>> fs;
    const float top = base.y + height;
    const int32_t cb = 0, ct = 1;
    vs.push_back(V(base.x, base.y, base.z, 0.5f, 0.5f, 0, -1, 0));
    vs.push_back(V(base.x, top, base.z, 0.5f, 0.5f, 0, 1, 0));
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * M_PI * i / sides, a1 = 2 * M_PI * (i + 1) / sides;
        const float c0 = float(std::cos(a0)), s0 = float(std::sin(a0)), c1 = float(std::cos(a1)), s1 = float(std::sin(a1));
        const D3DVECTOR p0{base.x + radius * c0, base.y, base.z + radius * s0};
        const D3DVECTOR p1{base.x + radius * c1, base.y, base.z + radius * s1};
        const int32_t k = static_cast<int32_t>(vs.size());
        // Round the side: u by the arc, v by the height, one repeat per TextureRepeat metres.
        const float u0 = float(radius * a0) / TextureRepeat, u1 = float(radius * a1) / TextureRepeat, v1 = height / TextureRepeat;
        vs.push_back(V(p0.x, base.y, p0.z, u0, 0, c0, 0, s0));
        vs.push_back(V(p1.x, base.y, p1.z, u1, 0, c1, 0, s1));
        vs.push_back(V(p1.x, top, p1.z, u1, v1, c1, 0, s1));
        vs.push_back(V(p0.x, top, p0.z, u0, v1, c0, 0, s0));
        fs.push_back({k, k + 2, k + 1});
        fs.push_back({k, k + 3, k + 2});
        fs.push_back({cb, k, k + 1});
        fs.push_back({ct, k + 2, k + 3});
    }
    AddPart(object, std::move(vs), fs, part, material);
}

void AddExtrusion(shkaf &object, const std::vector<QPointF> &outline, float z0, float z1, const QString &part,
                  const QString &material)
{
    if (outline.size() < 3) return;
    std::vector<ObjVertex> vs;
    std::vector<std::array<int32_t, 3>> fs;
    QPointF centre;
    for (const QPointF &p : outline) centre += p;
    centre /= double(outline.size());
    const int32_t c0 = 0, c1 = 1;
    // The ends take the outline's own coordinates, one repeat per TextureRepeat metres.
    const auto u = [](double x) { return float(x) / TextureRepeat; };
    vs.push_back(V(float(centre.x()), float(centre.y()), z0, u(centre.x()), u(centre.y()), 0, 0, -1));
    vs.push_back(V(float(centre.x()), float(centre.y()), z1, u(centre.x()), u(centre.y()), 0, 0, 1));
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF a = outline[i], b = outline[(i + 1) % n];
        const float x0 = float(a.x()), y0 = float(a.y()), x1 = float(b.x()), y1 = float(b.y());
        float nx = y1 - y0, ny = -(x1 - x0);
        const float len = std::sqrt(nx * nx + ny * ny);
        if (len > 0) nx /= len, ny /= len;
        const int32_t k = static_cast<int32_t>(vs.size());
        Quad(vs, fs, {x0, y0, z1}, {x0, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {nx, ny, 0});
        vs.push_back(V(x0, y0, z0, u(x0), u(y0), 0, 0, -1));
        vs.push_back(V(x1, y1, z0, u(x1), u(y1), 0, 0, -1));
        vs.push_back(V(x0, y0, z1, u(x0), u(y0), 0, 0, 1));
        vs.push_back(V(x1, y1, z1, u(x1), u(y1), 0, 0, 1));
        fs.push_back({c0, k + 5, k + 4});
        fs.push_back({c1, k + 6, k + 7});
    }
    AddPart(object, std::move(vs), fs, part, material);
}

void ObjectBounds(const shkaf &object, D3DVECTOR &lo, D3DVECTOR &hi)
{
    lo = {3.4e38f, 3.4e38f, 3.4e38f};
    hi = {-3.4e38f, -3.4e38f, -3.4e38f};
    for (const Obj &part : object.parts)
        for (const ObjVertex &v : part.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
}

}
