/*
 * Checks that a triangle mesh is a closed surface with clean indexing, and words the messages for
 * failed checks and failed Boolean operations. ValidateClosedMesh runs its five tests in a fixed
 * order and returns the number of the first that fails. That number, or a Boolean error code, goes
 * through a text function to the Show functions, which hand non-empty text to the caller's sink.
 * Nothing is kept between calls.
 */
#include "modelling/MeshCheck.h"

#include "framework/Translate.h"
#include "scene/Shkaf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct PositionKey {
    uint32_t x, y, z;
    bool operator==(const PositionKey &) const = default;
};

// A collision costs only time, since PositionKey's equality decides whether two positions match.
struct PositionHash {
    size_t operator()(const PositionKey &k) const
    {
        return std::hash<uint64_t>()((uint64_t(k.x) << 32 | k.y) ^ (uint64_t(k.z) * 0x9E3779B97F4A7C15ull));
    }
};

// Float equality as bits: -0 becomes +0; a NaN equals nothing, so it never gets a key.
bool KeyOf(const ObjVertex &v, PositionKey &key)
{
    if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) return false;
    // Without the addition, -0 (bits 0x80000000) and +0 (bits 0) would give different keys for the
    // same position.
    key = {std::bit_cast<uint32_t>(v.x + 0.0f), std::bit_cast<uint32_t>(v.y + 0.0f), std::bit_cast<uint32_t>(v.z + 0.0f)};
    return true;
}

bool HasCoincidentVertices(const Obj &mesh)
{
    std::unordered_set<PositionKey, PositionHash> seen;
    seen.reserve(mesh.vertices.size());
    for (const ObjVertex &v : mesh.vertices) {
        PositionKey key;
        // KeyOf has to come first: when it returns false the key is unset and must not be
        // inserted.
        if (KeyOf(v, key) && !seen.insert(key).second) return true;
    }
    return false;
}

// The edge has no direction: (7, 3) and (3, 7) both give 3 in the upper half and 7 in the lower.
// Negative indices still form a key through the unsigned cast, which matters because this runs
// before the range test.
uint64_t EdgeKey(int32_t a, int32_t b)
{
    const auto lo = static_cast<uint32_t>(std::min(a, b));
    const auto hi = static_cast<uint32_t>(std::max(a, b));
    return uint64_t(lo) << 32 | hi;
}

// Every edge must belong to exactly two distinct faces: then each face that has it finds
// exactly one other face with it.
bool HasOpenEdge(const Obj &mesh)
{
    struct Faces { int32_t first = -1, second = -1; bool more = false; };
    std::unordered_map<uint64_t, Faces> table;
    // A closed triangle mesh has 1.5 edges per face, so two per face leaves room without
    // rehashing: 12 faces have 18 edges and reserve 24.
    table.reserve(mesh.faces.size() * 2);
    for (int32_t f = 0; f < mesh.FaceCount(); ++f) {
        const ObjFace face = mesh.faces[f];
        for (const uint64_t key : {EdgeKey(face.a, face.b), EdgeKey(face.b, face.c), EdgeKey(face.c, face.a)}) {
            Faces &entry = table[key];
            // A face counts once per edge even if it lists the edge twice. Face 4, 4, 7 yields
            // edge 4-7 twice and also edge 4-4, which needs a second face like any other edge.
            if (entry.first == f || entry.second == f) continue;
            if (entry.first < 0) entry.first = f;
            else if (entry.second < 0) entry.second = f;
            else entry.more = true;
        }
    }
    return std::any_of(table.begin(), table.end(), [](const auto &e) { return e.second.second < 0 || e.second.more; });
}

bool InRange(int32_t index, int32_t count) { return index >= 0 && index < count; }

bool HasUnusedVertex(const Obj &mesh)
{
    std::vector<char> used(mesh.vertices.size(), 0);
    const int32_t count = mesh.VertexCount();
    // Indices out of range are skipped here rather than reported, because the range test runs
    // later and used[i] must not be written outside its bounds.
    for (const ObjFace &face : mesh.faces)
        for (const int32_t i : {face.a, face.b, face.c})
            if (InRange(i, count)) used[i] = 1;
    return std::find(used.begin(), used.end(), 0) != used.end();
}

bool HasIndexOutOfRange(const Obj &mesh)
{
    const int32_t count = mesh.VertexCount();
    return std::any_of(mesh.faces.begin(), mesh.faces.end(), [count](const ObjFace &f) {
        return !InRange(f.a, count) || !InRange(f.b, count) || !InRange(f.c, count);
    });
}

bool HasDegenerateFace(const Obj &mesh)
{
    return std::any_of(mesh.faces.begin(), mesh.faces.end(),
                       [](const ObjFace &f) { return f.a == f.b || f.b == f.c || f.c == f.a; });
}

QString TwoLines(const char *first, const char *second)
{
    // Each line is translated by its own call, so the translation source needs the two lines as
    // separate entries.
    return TranslateText(QString::fromUtf8(first)) + QStringLiteral("\n") + TranslateText(QString::fromUtf8(second));
}

const char *const SimplifyText = "Упростите объекты или измените их взаиморасположение";

}  // namespace

// The order decides which code a mesh with several faults gets: one with an open edge and a bad
// index returns 2. A mesh without vertices and faces passes every test and returns 0.
MeshCheck ValidateClosedMesh(const Obj &mesh)
{
    if (HasCoincidentVertices(mesh)) return 1;
    if (HasOpenEdge(mesh)) return 2;
    if (HasUnusedVertex(mesh)) return 3;
    if (HasIndexOutOfRange(mesh)) return 4;
    if (HasDegenerateFace(mesh)) return 5;
    return 0;
}

QString MeshErrorText(MeshCheck check, int which)
{
    QString text;
    switch (check) {
    case 1: text = TwoLines("У объекта обнаружены совпадающие вершины.", "При выполнении данной операции их быть не должно"); break;
    case 2: text = TwoLines("Несвязный объект.", "В поверхности объекта не должно быть дыр и щелей"); break;
    case 3: text = TranslateText(QStringLiteral("В объекте есть неиспользуемые вершины")); break;
    case 4: text = TranslateText(QStringLiteral("Неверный индекс вершины")); break;
    case 5: text = TranslateText(QStringLiteral("В объекте обнаружены грани, связанные только с одной или двумя вершинами")); break;
    // Code 0 and unknown codes give an empty text, which ShowMeshError takes as nothing to show.
    default: return {};
    }
    return TranslateText(QStringLiteral("Объект")) + (which == 0 ? QStringLiteral(" A: ") : QStringLiteral(" B: ")) + text;
}

QString BooleanErrorText(BoolError code)
{
    switch (code) {
    case 1: return TwoLines("Не удалось выполнить операцию.", SimplifyText);
    case 4: return TranslateText(QStringLiteral("В результате операции получится пустой объект"));
    case 5: return TwoLines("В получившемся объекте обнаружены ошибки.", SimplifyText);
    case 6: return TwoLines("Ошибка при расчете координат текстур.", "Вырожденные координаты у одного из объектов");
    // Codes without a text, such as 2 and 3, end here and stay silent in ShowBooleanError.
    default: return {};
    }
}

QString CompositeObjectText() { return TranslateText(QStringLiteral("Данная операция неприменима к составным объектам")); }

void ShowMeshError(MeshCheck check, int which, const MessageSink &show)
{
    const QString text = MeshErrorText(check, which);
    // The sink may be empty, and calling an empty std::function would throw.
    if (show && !text.isEmpty()) show(text);
}

void ShowBooleanError(BoolError code, const MessageSink &show)
{
    const QString text = BooleanErrorText(code);
    if (show && !text.isEmpty()) show(text);
}
