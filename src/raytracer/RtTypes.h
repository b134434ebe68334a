#pragma once
// The ray tracer's value types, the hit record and the primitive base. Geometry is in 32-bit
// floats; a ray is a unit direction and an origin in world space.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(float s, Vector3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(Vector3 a, Vector3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// sqrt(x² + y² + z²).
inline float VectorLength(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }
// |a - b|.
inline float PointDistance(Vector3 a, Vector3 b)
{
    const Vector3 d = a - b;
    return VectorLength(d.x, d.y, d.z);
}
// A zero vector stays zero (no NaN from 0/0).
inline Vector3 Normalized(Vector3 v)
{
    const float length = VectorLength(v.x, v.y, v.z);
    if (!(length > 0))
        return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

struct ColorRGB {
    float r = 0, g = 0, b = 0;
};

// Rows 0..2: the images of the axes; row 3: the translation.
struct Transform3x4 {
    Vector3 row[4]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    Vector3 Point(Vector3 p) const { return p.x * row[0] + p.y * row[1] + p.z * row[2] + row[3]; }
    // Computed as the image of the point minus row3, as the point and direction must agree.
    Vector3 Direction(Vector3 d) const { return Point(d) - row[3]; }
};

struct HitRecord {
    float distance = 0;
    Vector3 point, normal;
    float surfaceU = 0, surfaceV = 0;
    float texU = 0, texV = 0;
    int32_t faceIndex = 0;
    float layerColor[4]{0, 0, 0, 0};
};

class Primitive;
struct Cfile;

// What one tracing thread writes while it traces: the latest hit, the nearest-hit search over
// the containers, the camera-ray pixel and the random sequence of sampled lamps.
struct TTraceState {
    HitRecord CurrentHit;
    float BestHitDistance = -1;
    Primitive *BestHitPrimitive = nullptr;
    HitRecord SavedHit;
    bool PrimaryRay = false;
    int32_t CurrentColumn = 0, CurrentRow = 0;
    float RandomValue = 0;
    double AnimationTime = 0;
    // The pixel being traced: its background, its mask entry (none without a mask) and what
    // its rays hit (the primary hit's normal; the id of the primitive, halved per blocked lamp).
    ColorRGB PixelBackground;
    uint8_t *BackgroundMask = nullptr;
    struct {
        Vector3 vector;
        uint64_t id = 0;
    } PixelHit;
    // Set by a caller that reads no PixelHit and whose scene draws no random numbers: the ray a
    // hit sends on for each channel (one direction for all three) is traced again for the next
    // channel only when the other weight could change what the first trace did.
    bool ReuseChannelTraces = false;
    // The reflection and transmission tests of the trace being watched (kernel use).
    struct TWeightTests *WeightTests = nullptr;
};

// Grows [min, max] by the point; a coordinate not comparable to the box (NaN) replaces it.
void GrowBox(Vector3 &min, Vector3 &max, float x, float y, float z);

// Read only while tracing, so that threads may share it.
struct BoundSphere {
    Vector3 centre;
    float radiusSquared = 0;
    // The distance to the sphere along the ray, -1 when the line misses it (may be negative).
    float Intersect(Vector3 origin, Vector3 direction) const;
    // The origin inside, or the sphere met at a non-negative distance.
    bool Test(Vector3 origin, Vector3 direction) const;
};

struct Material;

enum PrimitiveKind : uint8_t {
    KindParallelogram = 4,
    KindSphere = 8,
    KindPolyMesh = 11,
    KindSpotLight = 13,
    KindDirectLight = 14,
    KindContainer = 111,
};

class Primitive {
public:
    virtual ~Primitive() = default;
    // Distance along the unit direction, -1 for no hit; fills ts.CurrentHit on a hit.
    virtual float Intersect(Vector3 direction, Vector3 origin, TTraceState &ts) = 0;
    virtual Vector3 SamplePoint(TTraceState &ts) = 0;
    virtual Vector3 PointAt(float u, float v) = 0;
    virtual Vector3 NormalAt(float u, float v) = 0;
    virtual Vector3 NormalAtPoint(Vector3 p) = 0;
    // 0 when the keyword is one of the class (its values read from the reader), 1 otherwise.
    virtual int ReadParameter(const char *, Cfile &) { return 1; }
    virtual void CountElements(int &vertices, int &faces) = 0;
    virtual void ExtendBounds(Vector3 &min, Vector3 &max) = 0;

    uint8_t kind = 0;
    uint32_t identity = 0;  // shared by the pieces of one mesh; tells hit primitives apart
    int32_t visible = 1;
    bool castsShadows = true;
    bool receivesShadows = true;
    bool isLight = false;
};

class Surface : public Primitive {
public:
    Surface() { castsShadows = false; receivesShadows = false; }
    virtual float IntersectBound(Vector3 origin, Vector3 direction, TTraceState &ts) = 0;
    // Applies the old transform first, then the move.
    void Translate(float dx, float dy, float dz);
    // Applies the old transform first, then the scale; a scale of 0 leaves toObject unusable.
    void Scale(float sx, float sy, float sz);

    Material *material = nullptr;
    Transform3x4 toWorld, toObject, normalTransform;
    const Vector3 *texCoords = nullptr;
    bool lightShadows = true;
};

// The top-level primitives of one render's scene (containers, loose meshes, lamps); owns them.
// New ones go to the front, as the search order expects.
class TPrimitiveList {
public:
    Primitive *Push(std::unique_ptr<Primitive> p)
    {
        FItems.insert(FItems.begin(), std::move(p));
        return FItems.front().get();
    }
    const std::vector<std::unique_ptr<Primitive>> &Items() const { return FItems; }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<Primitive>> FItems;
};

// Distance along the ray to the box: 0 for an origin inside, -1 when the ray misses it.
inline float RayBoxDistance(Vector3 origin, Vector3 direction, Vector3 boxMin, Vector3 boxMax)
{
    // Every slab narrows the interval; a direction parallel to a slab tests the origin instead
    // of dividing zero by zero.
    const float o[3]{origin.x, origin.y, origin.z}, d[3]{direction.x, direction.y, direction.z};
    const float lo[3]{boxMin.x, boxMin.y, boxMin.z}, hi[3]{boxMax.x, boxMax.y, boxMax.z};
    float tmin = -3.4028235e38f, tmax = 3.4028235e38f;
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0) {
            if (!(o[a] >= lo[a] && o[a] <= hi[a]))
                return -1;
            continue;
        }
        const float inv = 1 / d[a];
        float t1 = (lo[a] - o[a]) * inv, t2 = (hi[a] - o[a]) * inv;
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (!(tmin <= tmax))
            return -1;
    }
    if (tmax < 0)
        return -1;  // wholly behind the origin
    return std::max(tmin, 0.0f);
}

