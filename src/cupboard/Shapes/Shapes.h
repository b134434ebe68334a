#pragma once
// The primitive shapes behind shape masters: a box, a cylinder, a sphere, a cone and a torus,
// each filling the box of its "Width", "Height" and "Depth" (metres, from the origin) and
// made of a number of segments. A shape keeps its parameters by name; a value set for a name
// it does not know is kept with that name, so a block written by another generator goes back
// as it came. Counts and sizes are clamped before anything is allocated.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Shapes {

enum : int32_t { TypeBox = 0, TypeCylinder = 1, TypeSphere = 2, TypeCone = 3, TypeTorus = 4, TypeCount = 5 };

// Position, normal, texture u v: eight floats.
struct TShapeVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};

class TShape {
public:
    virtual ~TShape() = default;
    int32_t Type() const { return FType; }
    // "name=value" (point as decimal separator). A value that is not a finite number is refused.
    bool Set(const QString &assignment);
    // The value of the name, 0 for a name never set.
    double Get(const QString &name) const;
    // The names, comma-separated, in their order (own names first, then kept foreign ones).
    QString ParameterNames() const;
    // The mesh from the parameters.
    void Generate();

    int32_t GroupCount() const { return static_cast<int32_t>(FGroups.size()); }
    // Three times the triangles of the group; 0 for a group it lacks.
    int32_t GroupIndexCount(int32_t group) const;
    int32_t VertexCount() const { return static_cast<int32_t>(FVertices.size()); }
    int32_t IndexCount() const { return static_cast<int32_t>(FIndices.size()); }
    const TShapeVertex *Vertices() const { return FVertices.data(); }
    // Three vertex indices a triangle; the groups follow each other in group order.
    const int16_t *Triangles() const { return FIndices.data(); }

    // Segment counts keep to this range; sizes are finite and within the limit.
    static constexpr int MinSegments = 3, MaxSegments = 256;
    static constexpr double MaxSize = 1000.0;

    struct TParameter {
        QString name;
        double value;
        bool segments;  // a count: rounded and clamped to the segment range
    };

protected:
    TShape(int32_t type, std::vector<TParameter> own);
    double Size(int index) const;     // Width, Height, Depth
    int Segments(const char *name) const;
    virtual void Build() = 0;
    // Adds a grid surface of (columns + 1) x (rows + 1) vertices as one more group.
    template <class F> void AddGrid(int columns, int rows, F point);
    void BeginGroup();
    void EndGroup();
    int32_t AddVertex(const TShapeVertex &v);
    void AddTriangle(int32_t a, int32_t b, int32_t c);

    std::vector<TShapeVertex> FVertices;
    std::vector<int16_t> FIndices;
    std::vector<int32_t> FGroups;  // index count of each group

private:
    TParameter *Find(const QString &name);
    const TParameter *Find(const QString &name) const;
    int32_t FType;
    std::vector<TParameter> FParameters;
    std::size_t FGroupStart = 0;
};

// The library: makes shapes by their type name ("Box", "Cylinder", "Sphere", "Cone", "Torus").
class TShapeLibrary {
public:
    // None for a name it does not know.
    std::unique_ptr<TShape> Create(const QString &typeName) const;
    static const char *TypeName(int32_t type);  // null outside 0..4
};

}
