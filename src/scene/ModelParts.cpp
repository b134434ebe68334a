/*
 * Edits furniture models in place as lists of vertices and faces, builds a cube, recognises parts
 * by name and stores cut-out outlines. The vertex operations work about the coordinate origin, so
 * a turn about another axis is made of a shift, the turn and the shift back, as OpenShutter does.
 * Part names get their meaning from a process-wide table that is filled by registration and starts
 * empty. Until then no box, shutter or accessory is found. HoleBlock writes and reads its fields
 * in one fixed order.
 */
#include "scene/ModelParts.h"

#include "framework/Error.h"
#include "framework/Translate.h"
#include "scene/ImageText.h"

#include <algorithm>
#include <cmath>
#include <map>

// ---------------------------------------------------------------- vertex operations

namespace {
// A negative p means every part; a p past the last part does nothing.
template <class F> void ForParts(std::vector<Obj> &parts, int p, F f)
{
    if (p >= 0) {
        if (p < int(parts.size())) f(parts[std::size_t(p)]);
        return;
    }
    for (Obj &part : parts) f(part);
}
}

// With a negative p the box covers all parts. When nothing is measured it keeps its starting
// values, and MoveMinToOrigin takes a minimum above the maximum as the sign of that.
void shkaf::GetBounds(int p, D3DVECTOR &minimum, D3DVECTOR &maximum) const
{
    StartEmptyBox(minimum, maximum);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (p >= 0 && int(i) != p) continue;
        D3DVECTOR lo, hi;
        parts[i].GetBounds(lo, hi);
        minimum = {std::min(minimum.x, lo.x), std::min(minimum.y, lo.y), std::min(minimum.z, lo.z)};
        maximum = {std::max(maximum.x, hi.x), std::max(maximum.y, hi.y), std::max(maximum.z, hi.z)};
    }
}

// Only the measuring depends on p: the factors found from that part's box stretch all parts, so
// they stay in proportion. Stretching is about the origin, so the near corner moves too. For
// example, a box from x = 100 to 700 given width 900 has the factor 900 / 600 = 1.5 and ends at
// 150 to 1050. A size of 0.001 or less leaves its axis alone.
void shkaf::ScaleTo(float width, float depth, float height, int p)
{
    D3DVECTOR lo, hi;
    GetBounds(p, lo, hi);
    const auto factor = [](float size, float from, float to) {
        const float extent = to - from;
        // No extent (or no vertices at all): nothing to stretch along this axis.
        return size > 0.001f && extent > 0 && std::isfinite(extent) ? size / extent : 1.0f;
    };
    const float fx = factor(width, lo.x, hi.x), fy = factor(height, lo.y, hi.y), fz = factor(depth, lo.z, hi.z);
    for (Obj &part : parts)
        for (ObjVertex &v : part.vertices) v.x *= fx, v.y *= fy, v.z *= fz;
}

// Shifts the whole model by the corner of the measured part, so the parts keep their places
// relative to one another.
void shkaf::MoveMinToOrigin(int p)
{
    D3DVECTOR lo, hi;
    GetBounds(p, lo, hi);
    if (lo.x > hi.x) return;  // no vertices
    for (Obj &part : parts)
        for (ObjVertex &v : part.vertices) v.x -= lo.x, v.y -= lo.y, v.z -= lo.z;
}

// If p yields no vertices, the first step changes nothing and x, y, z act as a plain offset.
void shkaf::MoveTo(float x, float y, float z, int p)
{
    MoveMinToOrigin(p);
    for (Obj &part : parts)
        for (ObjVertex &v : part.vertices) v.x += x, v.y += y, v.z += z;
}

// The axis passes through the origin, not through the part. A quarter turn (c = 0, s = 1) takes
// the point x = 1, z = 0 to x = 0, z = -1. The new x waits in a local because the new z still
// needs the old one.
void shkaf::RotateY(float angle, int p)
{
    const float c = std::cos(angle), s = std::sin(angle);
    ForParts(parts, p, [&](Obj &part) {
        for (ObjVertex &v : part.vertices) {
            const float x = v.x * c + v.z * s;
            v.z = v.z * c - v.x * s;
            v.x = x;
        }
    });
}

// Faces keep their vertex order, and flipping one or three axes reverses that order as seen from
// outside.
void shkaf::Mirror(bool flipX, bool flipY, bool flipZ)
{
    for (Obj &part : parts)
        for (ObjVertex &v : part.vertices) {
            if (flipX) v.x = -v.x;
            if (flipY) v.y = -v.y;
            if (flipZ) v.z = -v.z;
        }
}

void shkaf::ReverseFaces()
{
    for (Obj &part : parts)
        for (ObjFace &f : part.faces) f.Reverse();
}

void shkaf::ClearVertexTails()
{
    for (Obj &part : parts)
        for (ObjVertex &v : part.vertices) v.nz = v.u = v.v = 0;
}

// Returns what was subtracted, so that OffsetPart with the same values puts the part back. An axis
// without a target is not moved and returns 0.
D3DVECTOR shkaf::MovePartMinTo(int p, std::optional<float> x, std::optional<float> y, std::optional<float> z)
{
    if (p < 0 || p > NumFurn() || parts[std::size_t(p)].vertices.empty()) return {};
    D3DVECTOR m, hi;
    parts[std::size_t(p)].GetBounds(m, hi);
    const D3DVECTOR d{x ? m.x - *x : 0, y ? m.y - *y : 0, z ? m.z - *z : 0};
    for (ObjVertex &v : parts[std::size_t(p)].vertices) v.x -= d.x, v.y -= d.y, v.z -= d.z;
    return d;
}

void shkaf::OffsetPart(int p, std::optional<float> dx, std::optional<float> dy, std::optional<float> dz)
{
    if (p < 0 || p > NumFurn()) return;
    for (ObjVertex &v : parts[std::size_t(p)].vertices) {
        if (dx) v.x += *dx;
        if (dy) v.y += *dy;
        if (dz) v.z += *dz;
    }
}

void shkaf::GetPartNames(std::vector<QString> &names) const
{
    names.clear();
    for (const Obj &part : parts) names.push_back(part.name);
}

// ---------------------------------------------------------------- box object and faces

void MakeFace(ObjFace &face, int32_t a, int32_t b, int32_t c, int hiddenEdge)
{
    face = ObjFace{};
    face.a = a, face.b = b, face.c = c;
    // Edge 0 is AB, 1 is BC and 2 is CA; another number leaves all three visible.
    face.visibleAB = hiddenEdge != 0;
    face.visibleBC = hiddenEdge != 1;
    face.visibleCA = hiddenEdge != 2;
    face.extra[0] = face.extra[1] = face.extra[2] = 0;
    face.last = 1;
}

void MapBoxTexture(Obj &part)
{
    if (part.vertices.empty()) return;
    float mn[3] = {1e30f, 1e30f, 1e30f}, mx[3] = {-1e30f, -1e30f, -1e30f};
    for (const ObjVertex &v : part.vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i) mn[i] = std::min(mn[i], p[i]), mx[i] = std::max(mx[i], p[i]);
    }
    const float e[3] = {mx[0] - mn[0], mx[1] - mn[1], mx[2] - mn[2]};
    // The engine's choice of axes, ties included.
    const int shortest = e[0] <= std::min(e[1], e[2]) ? 0 : (e[1] <= e[2] ? 1 : 2);
    // The tie rules never let one axis be both shortest and longest, which keeps the subtraction
    // below within 0 to 2. Extents 600, 720, 16 give shortest 2, longest 1 and middle 0, so u runs
    // along y and v along x. A cube gives 0, 2 and 1.
    const int longest = e[0] > std::max(e[1], e[2]) ? 0 : (e[2] >= e[1] ? 2 : 1);
    const int middle = 3 - shortest - longest;
    for (size_t k = 0; k < part.vertices.size(); ++k) {
        ObjVertex v = part.vertices[k];
        const float p[3] = {v.x, v.y, v.z};
        // Gives 0 to 1 across the box; a flat axis gives 0 instead of dividing by zero.
        const auto along = [&](int i) { return e[i] != 0 ? (p[i] - mn[i]) / e[i] : 0.0f; };
        v.u = along(longest);
        v.v = along(middle);
        part.vertices[k] = v;
    }
}

std::unique_ptr<shkaf> MakeBoxObject(float s, float x, float y, float z)
{
    const float h = s / 2;
    Obj part;
    part.name = QStringLiteral("\n");
    const float corners[8][3] = {{x - h, y + h, z - h}, {x - h, y - h, z - h}, {x - h, y - h, z + h},
                                 {x - h, y + h, z + h}, {x + h, y + h, z - h}, {x + h, y - h, z - h},
                                 {x + h, y - h, z + h}, {x + h, y + h, z + h}};
    for (const auto &c : corners) {
        ObjVertex v;
        v.x = c[0], v.y = c[1], v.z = c[2];
        part.vertices.push_back(v);
    }
    enum { AB = 0, BC = 1, CA = 2 };
    // Each side is two triangles, and the hidden edge is the diagonal they share: 2-0 in the first
    // pair. All rows wind the same way, so swapping two corners in one would turn that triangle
    // over.
    const int faces[12][4] = {{2, 1, 0, CA}, {3, 2, 0, BC}, {6, 2, 3, CA}, {7, 6, 3, BC}, {5, 6, 7, CA}, {4, 5, 7, BC},
                              {1, 5, 4, CA}, {0, 1, 4, BC}, {1, 2, 6, CA}, {1, 6, 5, AB}, {7, 3, 0, CA}, {4, 7, 0, BC}};
    for (const auto &f : faces) {
        ObjFace face;
        MakeFace(face, f[0], f[1], f[2], f[3]);
        part.faces.push_back(face);
    }
    auto object = std::make_unique<shkaf>();
    object->parts.push_back(std::move(part));
    return object;
}

// ---------------------------------------------------------------- fillings

namespace {
std::map<QString, QString> &FillingNames()
{
    static std::map<QString, QString> names;
    return names;
}

// Registration and lookup both pass through here, so case and outer spaces don't matter.
QString Key(const QString &name) { return name.trimmed().toUpper(); }

bool HasKind(const QString &name, const char *kind)
{
    const auto it = FillingNames().find(Key(name));
    return it != FillingNames().end() && it->second == QLatin1String(kind);
}
}

// Adds to the names already known, so several languages work side by side; a name registered again
// takes the later kind.
void RegisterFillingNames(const QString &boxName, const QString &shutterName, const QString &accessoryName)
{
    FillingNames()[Key(boxName)] = QStringLiteral("BOX");
    FillingNames()[Key(shutterName)] = QStringLiteral("SHUTTER");
    FillingNames()[Key(accessoryName)] = QStringLiteral("ACCESSORY FOR SHUTTER");
}

void RegisterStandardFillingNames()
{
    RegisterFillingNames(QStringLiteral("BOX"), QStringLiteral("SHUTTER"), QStringLiteral("FURNIT"));
    RegisterFillingNames(TranslateText(QStringLiteral("КОРОБ")), TranslateText(QStringLiteral("СТВОРКА")),
                         TranslateText(QStringLiteral("ФУРНИТ")));
}

bool IsBoxPart(const QString &name) { return HasKind(name, "BOX"); }
bool IsAccessoryPart(const QString &name) { return HasKind(name, "ACCESSORY FOR SHUTTER"); }

// The number is cut off first, so "SHUTTER 2" counts, whereas IsBoxPart and IsAccessoryPart need
// the name without one.
bool IsShutterPart(const QString &name)
{
    QString digits;
    return HasKind(SplitTrailingNumber(name, digits), "SHUTTER");
}

QString SplitTrailingNumber(const QString &name, QString &digits)
{
    const QString trimmed = name.trimmed();
    qsizetype end = trimmed.size();
    while (end > 0 && trimmed.at(end - 1) >= QLatin1Char('0') && trimmed.at(end - 1) <= QLatin1Char('9')) --end;
    digits = trimmed.mid(end);
    return trimmed.left(end);
}

// Kind 0 gives 0 even without a box part; -1 means a kind outside 0 to 3 or no box.
int CountShutters(const shkaf *model, int openingKind)
{
    NK_CHECK_TEXT(model != nullptr, "shk!=0");
    if (openingKind == 0) return 0;
    if (openingKind < 0 || openingKind > 3) return -1;
    if (FindBoxPart(model) < 0) return -1;
    int count = 0;
    for (const Obj &part : model->parts)
        if (IsShutterPart(part.name)) ++count;
    return count;
}

int FindBoxPart(const shkaf *model)
{
    NK_CHECK_TEXT(model != nullptr, "shk!=0");
    for (std::size_t i = 0; i < model->parts.size(); ++i)
        if (IsBoxPart(model->parts[i].name)) return int(i);
    return -1;
}

// n counts shutters from 1 in part order, whatever number their names bear. If there is no such
// shutter, the model stays unchanged.
void OpenShutter(shkaf *model, int n, float angle)
{
    NK_CHECK_TEXT(model != nullptr, "shk!=0");
    std::vector<QString> names;
    model->GetPartNames(names);
    int shutter = -1, count = 0;
    QString shutterDigits;
    for (std::size_t i = 0; i < names.size() && n >= 1; ++i) {
        QString digits;
        const QString text = SplitTrailingNumber(names[i], digits);
        if (!HasKind(text, "SHUTTER")) continue;
        if (++count == n) {
            shutter = int(i);
            shutterDigits = digits;
            break;
        }
    }
    if (shutter < 0) return;
    std::vector<int> accessories;
    for (std::size_t i = 0; i < names.size(); ++i) {
        QString digits;
        const QString text = SplitTrailingNumber(names[i], digits);
        // Digits are compared as text: "2" does not match "02", and a shutter without a number
        // takes the accessories without one.
        if (IsAccessoryPart(text) && digits == shutterDigits) accessories.push_back(int(i));
    }
    // With z left out, d.z is 0, so the hinge is the vertical line at the shutter's least x and at
    // z = 0.
    const D3DVECTOR d = model->MovePartMinTo(shutter, 0.0f, 0.0f, std::nullopt);
    model->RotateY(angle, shutter);
    model->OffsetPart(shutter, d.x, d.y, d.z);
    // Accessories use the shutter's shift, not their own corners, and so swing round the same
    // hinge with it.
    for (int a : accessories) {
        model->OffsetPart(a, -d.x, -d.y, -d.z);
        model->RotateY(angle, a);
        model->OffsetPart(a, d.x, d.y, d.z);
    }
}

// ---------------------------------------------------------------- HoleBlock image

void HoleBlock::WriteImage(InfoFurniture::TMemoryCursor &cursor) const
{
    SceneImage::Put<int32_t>(cursor, openingId);
    SceneImage::Put<int32_t>(cursor, static_cast<int32_t>(points.size()));
    for (const FPOINT &p : points) {
        SceneImage::Put<float>(cursor, p.x);
        SceneImage::Put<float>(cursor, p.y);
    }
}

void HoleBlock::ReadImage(InfoFurniture::TMemoryCursor &cursor)
{
    const int32_t id = SceneImage::Get<int32_t>(cursor);
    // A point takes 8 bytes, two floats, so a damaged count is refused before memory is reserved
    // for it.
    const int32_t n = SceneImage::ReadCount(cursor, 8, "cut-out point count");
    std::vector<FPOINT> read(static_cast<std::size_t>(n));
    for (FPOINT &p : read) {
        p.x = SceneImage::Get<float>(cursor);
        p.y = SceneImage::Get<float>(cursor);
    }
    // Assigned only after every read has succeeded, so a damaged image leaves the old outline
    // whole.
    openingId = id;
    points = std::move(read);
}
