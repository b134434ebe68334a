// Fuzz entries of the modelling tools over meshes and outlines that come from outside (a
// project's or a model file's parts, a font's letters): Booleans of two meshes, smoothing and
// subdivision, and the extruded 3D text. The bytes give small meshes on a coarse grid, so that
// vertices, edges and faces meet exactly as they do in drawn furniture.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "modelling/BoolOperation.h"
#include "modelling/Smoothing.h"
#include "modelling/TextMesh.h"
#include "scene/Shkaf.h"

#include <array>
#include <cmath>

namespace Fuzz {

namespace {
// The input's bytes one at a time; zeros past its end.
struct TBytes {
    const uint8_t *Data;
    std::size_t Size, At = 0;
    uint8_t Next() { return At < Size ? Data[At++] : 0; }
    // A coordinate on a grid of quarters from -32 to 31.75.
    float Grid() { return float(int8_t(Next())) / 4; }
};

// A mesh of 3..34 vertices and 1..64 faces over them, one material group over all faces.
Obj ReadMesh(TBytes &in)
{
    Obj mesh;
    const int vertices = 3 + in.Next() % 32, faces = 1 + in.Next() % 64;
    for (int i = 0; i < vertices; ++i) {
        ObjVertex v{};
        v.x = in.Grid(), v.y = in.Grid(), v.z = in.Grid();
        mesh.vertices.push_back(v);
    }
    fmat group;
    group.name = QStringLiteral("M");
    for (int i = 0; i < faces; ++i) {
        ObjFace f;
        f.a = in.Next() % vertices, f.b = in.Next() % vertices, f.c = in.Next() % vertices;
        group.indices.push_back(mesh.FaceCount());
        mesh.faces.push_back(f);
    }
    mesh.materials.Add(group);
    return mesh;
}

void PutMesh(QByteArray &out, const Obj &mesh)
{
    out += char(mesh.VertexCount() - 3);
    out += char(mesh.FaceCount() - 1);
    for (const ObjVertex &v : mesh.vertices)
        for (float c : {v.x, v.y, v.z}) out += char(int8_t(std::lround(c * 4)));
    for (const ObjFace &f : mesh.faces)
        for (int32_t i : {f.a, f.b, f.c}) out += char(i);
}

// A closed box of `size` grid quarters from (x, y, z), outward in this program's winding.
Obj GridBox(float x, float y, float z, float size)
{
    Obj mesh;
    for (int i = 0; i < 8; ++i) {
        ObjVertex v{};
        v.x = (i & 1) ? x + size : x, v.y = (i & 2) ? y + size : y, v.z = (i & 4) ? z + size : z;
        mesh.vertices.push_back(v);
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads)
        for (const auto &t : {std::array{q[0], q[2], q[1]}, std::array{q[0], q[3], q[2]}}) {
            ObjFace f;
            f.a = t[0], f.b = t[1], f.c = t[2];
            mesh.faces.push_back(f);
        }
    return mesh;
}

// Every face names vertices of its mesh, every material group faces of it, every vertex is a number.
void CheckMesh(const Obj &mesh, const char *what)
{
    for (const ObjFace &f : mesh.faces)
        for (int32_t i : {f.a, f.b, f.c})
            if (i < 0 || i >= mesh.VertexCount()) Finding(what);
    for (int32_t g = 0; g < mesh.MaterialCount(); ++g)
        for (int32_t face : mesh.materials[g].indices)
            if (face < 0 || face >= mesh.FaceCount()) Finding(what);
    for (const ObjVertex &v : mesh.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) Finding(what);
}
}

void Booleans(const uint8_t *data, std::size_t size)
{
    TBytes in{data, size};
    const auto kind = BoolOpKind(in.Next() % 3);
    Obj a = ReadMesh(in), b = ReadMesh(in);
    bool ok = false;
    const std::unique_ptr<Obj> result = BooleanMeshes(a, b, kind, ok, [](const QString &) {});
    if (ok != bool(result)) Finding("a Boolean's answer and its result disagree");
    // The operands are the caller's copies, split and compacted on the way: only the result counts.
    if (result) CheckMesh(*result, "a Boolean's result names what it does not hold");
}

void Smoothing(const uint8_t *data, std::size_t size)
{
    TBytes in{data, size};
    const int iterations = in.Next() % 4, subdivisions = in.Next() % 3;
    Obj mesh = ReadMesh(in);
    VertexFlags flags;
    for (int i = 0; i < mesh.VertexCount(); ++i) flags.push_back(in.Next() & 1);
    const Obj before = mesh;
    TSmoothingRun run;
    run.Begin({&mesh}, {flags});
    run.Recompute(iterations, subdivisions);
    CheckMesh(mesh, "smoothing made a broken mesh");
    if (run.Flags()[0].size() != mesh.vertices.size()) Finding("smoothing's flags are not the mesh's vertices");
    // A second change of the counts starts again from the mesh as it was.
    run.Recompute(subdivisions, iterations);
    CheckMesh(mesh, "smoothing made a broken mesh");
    const std::vector<Obj> backups = run.End();
    if (backups.size() != 1 || backups[0].VertexCount() != before.VertexCount() || backups[0].FaceCount() != before.FaceCount())
        Finding("smoothing's undo copy is not the mesh as it was");
}

void Text3D(const uint8_t *data, std::size_t size)
{
    TBytes in{data, size};
    TextLayout layout;
    layout.scale = 1.0f / 48;
    layout.thickness = float(in.Next()) / 16;
    layout.kerning = float(in.Next()) / 16;
    // 1..3 letters of 0..3 closed contours of 0..15 points each.
    std::vector<MyLetter> letters(1 + in.Next() % 3);
    for (MyLetter &letter : letters) {
        letter.resize(in.Next() % 4);
        for (VECTOR_FPOINT &contour : letter) {
            std::vector<FPOINT> points(in.Next() % 16);
            for (FPOINT &p : points) p.x = in.Grid() * 8, p.y = in.Grid() * 8;
            for (std::size_t k = 0; k < points.size(); ++k) {
                contour.push_back(points[k]);
                contour.push_back(points[(k + 1) % points.size()]);
            }
        }
    }
    const std::optional<shkaf> text = BuildTextMesh(letters, layout);
    if (!text) return;
    for (const Obj &part : text->parts) CheckMesh(part, "a 3D text names what it does not hold");
}

QByteArray BooleanSeed()
{
    // A cube with a box through one face, off the face triangles' diagonal, as a difference.
    QByteArray out(1, char(BoolOpKind::BO_DIFF));
    PutMesh(out, GridBox(0, 0, 0, 4));
    PutMesh(out, GridBox(1, 1.25f, 3, 1.5f));
    return out;
}

QByteArray SmoothingSeed()
{
    QByteArray out("\x02\x01", 2);
    const Obj box = GridBox(-1, -1, -1, 2);
    PutMesh(out, box);
    out += QByteArray(box.VertexCount(), '\x01');
    return out;
}

QByteArray TextSeed()
{
    // One letter of an outer square and a square hole the other way round, and a space.
    QByteArray out("\x20\x08\x01\x02", 4);
    const std::pair<int, int> outer[] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}}, hole[] = {{4, 4}, {4, 12}, {12, 12}, {12, 4}};
    for (const auto &contour : {outer, hole}) {
        out += char(4);
        for (int k = 0; k < 4; ++k) out += char(contour[k].first / 2), out += char(contour[k].second / 2);
    }
    out += char(0);
    return out;
}

}
