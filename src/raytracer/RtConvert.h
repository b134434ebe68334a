#pragma once
// The furniture scene turned into the ray tracer's scene: one bounding container per top-level
// node (and per group below it), one mesh per material group of every shown engine mesh, the
// meshes the tree does not hold, the lamps and the camera. The 3D application fills the plain
// records below, so that the conversion runs and is tested without a display.
#include "RtKernel.h"

#include <QString>
#include <functional>

struct TConvertVertex {
    Vector3 position, normal;
    float tu = 0, tv = 0;
};

struct TConvertGroup {
    bool hasIndices = true;
    std::vector<uint32_t> indices;
    float glossiness = 0, specularLevel = 0, transparency = 0, mirror = 0;
    ColorRGB diffuse, specular, emissive, absorption;
    QString textureName;
};

struct TConvertLayer {
    QString textureName;
    std::vector<std::pair<float, float>> uv;  // per vertex
};

struct TConvertMesh {
    Transform3x4 world;
    std::vector<TConvertVertex> vertices;
    bool visible = true, castsShadows = true, receivesShadows = true;
    bool lampBody = false, hidden = false;
    std::vector<TConvertGroup> groups;
    std::vector<TConvertLayer> layers;
};

// A node of the scene tree: a group holds children; a leaf names its engine mesh (-1: none).
struct TConvertNode {
    std::vector<TConvertNode> children;
    int mesh = -1;
};

struct TConvertLight {
    int slot = 0;
    int type = 1;  // 1 point, 2 spot, 3 directional
    Vector3 position, direction;
    ColorRGB ambient;
    float attenuation[3]{1, 0, 0};
    float theta = 0, phi = 0, falloff = 0;
    bool castsShadows = false;  // of the scene lamp with this slot's index; false when none
};

struct TConvertCamera {
    Vector3 eye{0, -1, 0}, target{0, 0, 0}, up{0, 0, 1};
    float fov = 0;  // radians
};

struct TConvertInput {
    TConvertCamera camera;
    std::vector<TConvertNode> roots;
    std::vector<TConvertMesh> meshes;  // the application's scene-mesh list
    std::vector<TConvertLight> lights;
    bool virtualLight = false;
    bool vertexNormals = true;
    float lightBrightness = 1;
    int bufferWidth = 320, bufferHeight = 240;
    // The picture of an engine texture (none when it does not load) and a clip's file.
    std::function<std::unique_ptr<TexMap>(const QString &)> texturePixels;
    std::function<QString(const QString &)> texturePath;
};

struct TConvertCounts {
    int SceneObjectCount = 0, SceneFaceCount = 0, SceneVertexCount = 0, SceneLampCount = 0;
};

// The camera of a render: 2 tan(fov / 2) at distance 1; a camera without a field of view (and
// an orthographic one) traces in perspective with the default view plane.
TRtView ViewOfCamera(const TConvertCamera &camera);
// World to camera space: x right, y up, z the depth.
Transform3x4 ViewTransformOf(const TRtView &view);

// Builds the scene (its primitives, materials and arrays) and answers the counts.
TConvertCounts BuildScene(const TConvertInput &input, TRtScene &scene, TRtView &view);
// The object preview's scene: every root under one container, no loose meshes and no lamps of
// the light table, one lamp at the eye that casts shadows.
TConvertCounts BuildObjectScene(const TConvertInput &input, TRtScene &scene, TRtView &view);
