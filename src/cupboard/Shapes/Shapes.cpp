/*
 * Builds triangle meshes for five primitive solids from named numbers. Create makes a shape by its
 * type name with default parameters and generates it at once; Set afterwards changes only the
 * stored numbers, so Generate has to run again before the mesh follows. Generate empties the
 * vertex, index and group arrays and calls the shape's Build, which fills them through AddGrid,
 * AddCap or single vertices and triangles. Triangles refer to vertices by their place in the
 * array, and a group is the run of indices added between BeginGroup and EndGroup.
 */
#include "cupboard/Shapes/Shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Shapes {

namespace {
constexpr double Pi2 = 2.0 * std::numbers::pi;
// Indices are 16-bit: a mesh never has more vertices than that.
constexpr std::size_t MaxVertices = std::numeric_limits<int16_t>::max();

// Exact comparison of position alone: the vertices of a sphere's pole share a place but differ in
// u, and they still have to count as one corner.
bool SamePlace(const TShapeVertex &a, const TShapeVertex &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TShapeVertex Normalised(TShapeVertex v)
{
    const float l = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
    // A zero normal stays zero instead of being divided into NaN.
    if (l > 0) {
        v.nx /= l;
        v.ny /= l;
        v.nz /= l;
    }
    return v;
}

std::vector<TShape::TParameter> Sized(std::initializer_list<const char *> counts);
}

TShape::TShape(int32_t type, std::vector<TParameter> own) : FType(type), FParameters(std::move(own)) {}

// The pointer leads into FParameters, so it holds only until a parameter is added and the vector
// may move.
TShape::TParameter *TShape::Find(const QString &name)
{
    for (TParameter &p : FParameters)
        if (p.name == name) return &p;
    return nullptr;
}

const TShape::TParameter *TShape::Find(const QString &name) const
{
    return const_cast<TShape *>(this)->Find(name);
}

bool TShape::Set(const QString &assignment)
{
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    // A missing sign gives -1 and a leading one 0; neither leaves a name in front of it.
    if (eq <= 0) return false;
    const QString name = assignment.left(eq).trimmed();
    bool ok = false;
    double value = assignment.mid(eq + 1).trimmed().toDouble(&ok);
    // ParameterNames joins the names with commas, so a name holding one would read back as two.
    if (!ok || !std::isfinite(value) || name.contains(QLatin1Char(','))) return false;
    TParameter *p = Find(name);
    if (!p) {
        FParameters.push_back({name, value, false});
        return true;
    }
    // Counts are stored rounded and clamped: 12.6 becomes 13, 1 becomes 3 and 1000 becomes 256.
    // Other values are stored as given, and Size limits them on reading.
    p->value = p->segments ? std::clamp(std::round(value), double(MinSegments), double(MaxSegments))
                           : value;
    return true;
}

double TShape::Get(const QString &name) const
{
    const TParameter *p = Find(name);
    return p ? p->value : 0.0;
}

QString TShape::ParameterNames() const
{
    QStringList names;
    for (const TParameter &p : FParameters) names << p.name;
    return names.join(QLatin1Char(','));
}

// The index must be 0, 1 or 2; it is not checked. A stored width of 5000 is built as 1000 and a
// negative one as 0, while Get still returns the stored number.
double TShape::Size(int index) const
{
    static const QString names[3] = {QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("Depth")};
    return std::clamp(Get(names[index]), 0.0, MaxSize);
}

int TShape::Segments(const char *name) const
{
    // A name the shape lacks reads as 0 through Get and so gives 3 segments.
    return static_cast<int>(std::clamp(Get(QString::fromLatin1(name)), double(MinSegments), double(MaxSegments)));
}

int32_t TShape::GroupIndexCount(int32_t group) const
{
    return group >= 0 && group < GroupCount() ? FGroups[static_cast<std::size_t>(group)] : 0;
}

void TShape::Generate()
{
    // Pointers taken earlier from Vertices or Triangles no longer hold once the arrays are
    // refilled.
    FVertices.clear();
    FIndices.clear();
    FGroups.clear();
    Build();
}

void TShape::BeginGroup() { FGroupStart = FIndices.size(); }

// A group whose triangles were all left out still gets its entry, 0, so the groups after it keep
// their numbers. A cylinder of zero height has such a side group.
void TShape::EndGroup() { FGroups.push_back(static_cast<int32_t>(FIndices.size() - FGroupStart)); }

int32_t TShape::AddVertex(const TShapeVertex &v)
{
    FVertices.push_back(Normalised(v));
    return static_cast<int32_t>(FVertices.size() - 1);
}

void TShape::AddTriangle(int32_t a, int32_t b, int32_t c)
{
    const auto &v = FVertices;
    // A triangle with two corners in one place (a pole, a cone's tip, a zero size) is left out.
    if (SamePlace(v[a], v[b]) || SamePlace(v[b], v[c]) || SamePlace(v[c], v[a])) return;
    // The cast loses nothing while the vertex count stays within MaxVertices. AddGrid sees to that
    // for itself; the caps and the box add few vertices, a cylinder of 256 segments having 514 + 2
    // * 258 = 1030 in all.
    for (int32_t i : {a, b, c}) FIndices.push_back(static_cast<int16_t>(i));
}

// Calls point(u, v) with both running from 0 to 1. The last column repeats the place of the first
// on a closed surface but carries u = 1, so the texture does not run backwards across the seam.
// The template is defined here, so only shapes in this source file can use it.
template <class F> void TShape::AddGrid(int columns, int rows, F point)
{
    // Fewer rows when the grid would pass the 16-bit index range.
    const std::size_t room = MaxVertices - std::min(MaxVertices, FVertices.size());
    const std::size_t perRow = static_cast<std::size_t>(columns) + 1;
    // Two rows of vertices are the least that make a surface; without room for them no group is
    // added.
    if (room < 2 * perRow) return;
    // With 256 columns a row takes 257 vertices, so an empty mesh has room for 32767 / 257 = 127
    // rows of vertices, which is 126 rows of cells. The surface still spans v from 0 to 1, only
    // more coarsely.
    rows = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(rows), room / perRow - 1));
    BeginGroup();
    const int32_t first = static_cast<int32_t>(FVertices.size());
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            TShapeVertex v = point(double(i) / columns, double(j) / rows);
            v.u = float(i) / float(columns);
            v.v = float(j) / float(rows);
            AddVertex(v);
        }
    const auto at = [&](int i, int j) { return first + j * (columns + 1) + i; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // Both triangles of a cell run the same way round, so the surface has one outer side.
            // At a pole or tip one of them collapses and AddTriangle drops it: a 16 by 16 sphere
            // keeps 480 of 512.
            AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    EndGroup();
}

namespace {
// The sizes come first because ParameterNames lists parameters in this order; the counts named by
// the shape follow, each 16 and marked as a segment count.
std::vector<TShape::TParameter> Sized(std::initializer_list<const char *> counts)
{
    std::vector<TShape::TParameter> list{{QStringLiteral("Width"), 1.0, false},
                                         {QStringLiteral("Height"), 1.0, false},
                                         {QStringLiteral("Depth"), 1.0, false}};
    for (const char *name : counts) list.push_back({QString::fromLatin1(name), 16.0, true});
    return list;
}

TShapeVertex At(double x, double y, double z, double nx, double ny, double nz)
{
    TShapeVertex v;
    v.x = float(x), v.y = float(y), v.z = float(z);
    v.nx = float(nx), v.ny = float(ny), v.nz = float(nz);
    return v;
}

// Each face has four corners of its own, 24 vertices in all, because a shared corner could carry
// only one normal and the edges would shade as if rounded.
class TBox : public TShape {
public:
    TBox() : TShape(TypeBox, Sized({})) {}
    void Build() override
    {
        const double s[3] = {Size(0), Size(1), Size(2)};
        BeginGroup();
        // Each face: its axis, the side (0 or 1) and the two axes that span it.
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const int a = (axis + 1) % 3, b = (axis + 2) % 3;
                const int32_t first = VertexCount();
                for (int k = 0; k < 4; ++k) {
                    double p[3], n[3] = {0, 0, 0};
                    p[axis] = side * s[axis];
                    // The corners go round the face: k = 0 to 3 gives (0, 0), (a, 0), (a, b), (0,
                    // b). For axis 0 the spanning axes are 1 and 2, height and depth.
                    p[a] = (k == 1 || k == 2) ? s[a] : 0.0;
                    p[b] = (k >= 2) ? s[b] : 0.0;
                    n[axis] = side ? 1.0 : -1.0;
                    TShapeVertex v = At(p[0], p[1], p[2], n[0], n[1], n[2]);
                    v.u = (k == 1 || k == 2) ? 1.f : 0.f;
                    v.v = k >= 2 ? 1.f : 0.f;
                    AddVertex(v);
                }
                // The far side runs a to b, which turns about the positive axis; the near side
                // swaps two corners so that its triangles face outwards too.
                if (side) {
                    AddTriangle(first, first + 1, first + 2);
                    AddTriangle(first, first + 2, first + 3);
                } else {
                    AddTriangle(first, first + 2, first + 1);
                    AddTriangle(first, first + 3, first + 2);
                }
            }
        EndGroup();
    }
};

// Shapes of revolution about the vertical axis through the middle of the box, elliptic across.
class TRound : public TShape {
protected:
    using TShape::TShape;
    double A() const { return Size(0) / 2; }
    double B() const { return Size(2) / 2; }
    // A point of the ellipse scaled by r (0..1) at angle t, at height y.
    TShapeVertex Ring(double t, double r, double y, double ny) const
    {
        const double c = std::cos(Pi2 * t), s = std::sin(Pi2 * t);
        return At(A() + r * A() * c, y, B() + r * B() * s, c * B(), ny, s * A());
    }
    // A flat disc at height y facing up (1) or down (-1).
    void AddCap(int segments, double y, double facing)
    {
        BeginGroup();
        const int32_t centre = AddVertex(At(A(), y, B(), 0, facing, 0));
        const int32_t first = VertexCount();
        for (int i = 0; i <= segments; ++i) {
            TShapeVertex v = Ring(double(i) / segments, 1.0, y, 0);
            v.nx = v.nz = 0;
            v.ny = float(facing);
            AddVertex(v);
        }
        for (int i = 0; i < segments; ++i)
            if (facing > 0) AddTriangle(centre, first + i + 1, first + i);
            else AddTriangle(centre, first + i, first + i + 1);
        EndGroup();
    }
};

class TCylinder : public TRound {
public:
    TCylinder() : TRound(TypeCylinder, Sized({"Segments"})) {}
    void Build() override
    {
        const int n = Segments("Segments");
        const double h = Size(1);
        AddGrid(n, 1, [&](double u, double v) { return Ring(u, 1.0, v * h, 0); });
        AddCap(n, h, 1);
        AddCap(n, 0, -1);
    }
};

class TCone : public TRound {
public:
    TCone() : TRound(TypeCone, Sized({"Segments"})) {}
    void Build() override
    {
        const int n = Segments("Segments");
        const double h = Size(1);
        // The radius shrinks to 0 at v = 1, where the whole top row meets in the tip. The lower
        // bound on h keeps the division finite for a cone of zero height.
        AddGrid(n, 1, [&](double u, double v) { return Ring(u, 1.0 - v, v * h, std::max(A(), B()) / std::max(h, 1e-9)); });
        AddCap(n, 0, -1);
    }
};

class TSphere : public TRound {
public:
    TSphere() : TRound(TypeSphere, Sized({"Segments", "Rings"})) {}
    void Build() override
    {
        const double h = Size(1) / 2;
        AddGrid(Segments("Segments"), Segments("Rings"), [&](double u, double v) {
            // v runs from the lower pole to the upper one. With Height 2, v = 0.75 gives phi = pi
            // / 4, a ring of 0.707 of the full radius at y = 1.707.
            const double phi = std::numbers::pi * (v - 0.5);
            return Ring(u, std::cos(phi), h + h * std::sin(phi), std::sin(phi) * std::max(A(), B()));
        });
    }
};

class TTorus : public TShape {
public:
    TTorus() : TShape(TypeTorus, Sized({"Segments", "Sides"})) {}
    void Build() override
    {
        // The tube is as high as the shape and at most as wide as the narrower half.
        const double r = Size(1) / 2, a = Size(0) / 2, b = Size(2) / 2;
        // Width 4, Height 1 and Depth 3 give r = 0.5, a = 2, b = 1.5, so w = 0.5, ra = 1.5 and rb
        // = 1; the outermost point, a + ra + w = 4, just reaches the width.
        const double w = std::min({r, a, b}), ra = a - w, rb = b - w;
        AddGrid(Segments("Segments"), Segments("Sides"), [&](double u, double v) {
            const double c = std::cos(Pi2 * u), s = std::sin(Pi2 * u);
            const double cp = std::cos(Pi2 * v), sp = std::sin(Pi2 * v);
            return At(a + (ra + w * cp) * c, r + r * sp, b + (rb + w * cp) * s, cp * c * r, sp * w, cp * s * r);
        });
    }
};
}

// The name has to match in case as well. The shape comes back with its default mesh, every size 1
// and every count 16.
std::unique_ptr<TShape> TShapeLibrary::Create(const QString &typeName) const
{
    std::unique_ptr<TShape> shape;
    if (typeName == QLatin1String("Box")) shape = std::make_unique<TBox>();
    else if (typeName == QLatin1String("Cylinder")) shape = std::make_unique<TCylinder>();
    else if (typeName == QLatin1String("Sphere")) shape = std::make_unique<TSphere>();
    else if (typeName == QLatin1String("Cone")) shape = std::make_unique<TCone>();
    else if (typeName == QLatin1String("Torus")) shape = std::make_unique<TTorus>();
    if (shape) shape->Generate();
    return shape;
}

const char *TShapeLibrary::TypeName(int32_t type)
{
    // The order must follow the Type constants, and the strings those Create compares with.
    static const char *names[] = {"Box", "Cylinder", "Sphere", "Cone", "Torus"};
    return type >= 0 && type < TypeCount ? names[type] : nullptr;
}

}
