#pragma once
// The shading kernel: the light that arrives along a ray, in three wavelength channels, with
// lamps, shadows, reflection, refraction, absorption and fog.
#include "RtLights.h"
#include "RtMaterial.h"
#include "RtTaskPool.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

struct ChannelIntensities {
    std::array<float, 3> c{0, 0, 0};
};

// What the kernel reads of the render options.
struct TKernelSettings {
    bool CastShadows = true;
    bool SmoothShadows = false;
    bool PreviewLighting = false;
    bool FogEnabled = false;
    ColorRGB FogColour;
    float FogStart = 0, FogEnd = 0, FogNear = 0, FogFar = 0;
    float RayEpsilon = 0.001f;
    std::array<float, 3> Wavelengths{530, 660, 470};
};

// The render camera: eye, look-at point, up and the view plane's height at distance 1.
struct TRtView {
    Vector3 eye, target, up{0, 1, 0};
    float viewPlaneSize = 1;
};

// One render's scene: it owns every primitive and material it was given; read only while
// rays are traced, so that threads may share it.
struct TRtScene {
    TPrimitiveList PrimitiveList;
    std::vector<Sphere *> LightSamples;  // the lamps, in the order they are shaded
    std::deque<std::unique_ptr<Material>> SceneMaterials;
    // The object preview's own materials (its eye lamp's), apart from the converted meshes'.
    std::deque<std::unique_ptr<Material>> ObjectSceneMaterials;
    // The arrays the meshes share: the converted meshes' world positions, normals (with vertex
    // normals) and texture coordinates (also the layers'), the loose meshes' pixel positions, and
    // the arrays of scenes built by hand (previews); then the layer pictures.
    std::deque<std::vector<Vector3>> PositionArrays, NormalArrays, TexCoordArrays;
    std::deque<std::shared_ptr<ScreenPositions>> ScreenPositionArrays;
    std::deque<std::vector<Vector3>> SceneArrays;
    std::deque<std::unique_ptr<TexMap>> pictures;
    Material defaultMaterial;      // the air: the medium of camera rays
    TKernelSettings settings;
    Vector3 eye, target;           // the fog's depth runs along them
    bool plainWalk = false;        // search every container child by child (the reference)
    // The threads its search trees are built on, kept so that a later build finds them started.
    TTaskPool buildThreads;

    Material *AddMaterial() { return AddMaterial(SceneMaterials); }
    static Material *AddMaterial(std::deque<std::unique_ptr<Material>> &list)
    {
        list.push_back(std::make_unique<Material>());
        return list.back().get();
    }
    // Lamps listed from the primitives (front first, each pushed ahead of the earlier ones),
    // triangle caches and directional lamps' ways made, before any ray is traced.
    void PrepareForTracing();
};

// The component of a colour that enters channel i: green, red, blue for 530, 660, 470 nm.
inline float ChannelOf(ColorRGB c, int i) { return i == 0 ? c.g : i == 1 ? c.r : c.b; }

// Light along the ray; start is the primitive the ray leaves (none for a camera ray); a
// negative depth asks only whether anything is met.
ChannelIntensities TraceRay(const TRtScene &scene, TTraceState &ts, Primitive *start, const Material &medium,
                            Vector3 origin, Vector3 direction, float weight, float distance, int depth, int maxDepth);
// A camera ray of the pixel whose background, mask entry and column/row are set in ts.
ChannelIntensities TracePrimaryRay(const TRtScene &scene, TTraceState &ts, Vector3 direction, int maxDepth);

struct TShadow {
    bool blocked = false;
    std::array<float, 3> density{0, 0, 0};
};
TShadow ShadowTest(const TRtScene &scene, TTraceState &ts, Vector3 point, Vector3 lamp, const Primitive &shaded,
                   bool directional, bool soft);

Vector3 RefractDirection(Vector3 d, Vector3 n, float nFrom, float nTo);
Vector3 PerpendicularUnit(Vector3 v);
Vector3 ConeDirection(Vector3 axis, float halfAngle, float azimuth);
Vector3 GlossyDirection(Vector3 a, float c);
// The picture colour of a channel's intensity 1 at the wavelength.
Vector3 WavelengthToRgb(float lambda);
