#pragma once
// The analytic primitives: the (partial) unit sphere placed by its transforms, and the flat
// parallelogram given in world space; both read their parameters from keyword text.
#include "RtMesh.h"

#include <cstdint>

// A read-only view of text in memory.
struct Cfile {
    const char *data = nullptr;
    int32_t position = 0, size = 0;
    bool atEnd = false;  // the last read got no byte
    int Read(char *buffer, int n);
};

// The next token into buffer (NUL-terminated, cut to size - 1 bytes); its length.
int ReadToken(char *buffer, int size, Cfile &reader);
// A number; a trailing degree sign (0xB0) turns degrees into radians.
float ReadAngle(const char *token);
// Decimal text up to the first character that does not fit; 0 when none does.
float ReadNumber(const char *token);

class Sphere : public Surface {
public:
    Sphere() { kind = KindSphere; }

    float Intersect(Vector3 direction, Vector3 origin, TTraceState &ts) override;
    Vector3 SamplePoint(TTraceState &) override { return toWorld.Point({0.05f, 1, 0}); }
    Vector3 PointAt(float u, float v) override;
    Vector3 NormalAt(float u, float v) override { return PointAt(u, v); }
    Vector3 NormalAtPoint(Vector3 p) override { return Normalized(normalTransform.Point(toObject.Point(p))); }
    int ReadParameter(const char *keyword, Cfile &reader) override;
    void CountElements(int &vertices, int &faces) override { ++vertices; ++faces; }
    void ExtendBounds(Vector3 &min, Vector3 &max) override;
    // The box of the eight placed corners of the cube around the unit sphere.
    void ExtendLocalBox(Vector3 &min, Vector3 &max) const;
    float IntersectBound(Vector3 origin, Vector3 direction, TTraceState &ts) override
    {
        return Intersect(direction, origin, ts);
    }

    float angle = 0;  // longitudes 0..angle; 0: a full sphere
    float start = -1.5707963f, stop = 1.5707963f;
};

class Parallelogram : public Surface {
public:
    Parallelogram() { kind = KindParallelogram; }
    // Normal and projection case, whenever base or edges change.
    void Prepare();

    float Intersect(Vector3 direction, Vector3 origin, TTraceState &ts) override;
    Vector3 SamplePoint(TTraceState &ts) override;
    Vector3 PointAt(float u, float v) override { return base + u * edge1 + v * edge2; }
    Vector3 NormalAt(float, float) override { return normal; }
    Vector3 NormalAtPoint(Vector3) override { return normal; }
    int ReadParameter(const char *keyword, Cfile &reader) override;
    void CountElements(int &vertices, int &faces) override { vertices += 4; ++faces; }
    void ExtendBounds(Vector3 &min, Vector3 &max) override;
    float IntersectBound(Vector3, Vector3, TTraceState &) override { return -1; }

    Vector3 base, edge1, edge2, normal;
    EdgeSolver solver;
};
