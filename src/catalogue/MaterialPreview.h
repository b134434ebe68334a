#pragma once
// The material preview's scene as data: a sphere of the shown material standing on a textured
// floor in a box of backdrop boards, one light, the camera and the 128 x 128 picture, handed
// to the installed preview renderer: the ray tracer's (MaterialPreviewTrace.h) unless another is
// installed. The stand-in shades the sphere and floor alone (one light; no mirror or shadow).
#include <QImage>
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace Catalogue {

using TVec3 = std::array<float, 3>;

// What the preview frame's controls show: transparence and mirror in per cent, colours as the
// colour shapes hold them.
struct TPreviewControls {
    float TransparencePercent = 0, MirrorPercent = 0, Ior = 1, Glossiness = 1, SpecLevel = 1;
    QRgb Emission = 0xFF000000, Diffuse = 0xFFFFFFFF, Absorption = 0xFFFFFFFF, Specular = 0xFF000000;
    QString TexturePath; // empty: untextured
};

// A ray-tracer material, entries in their order.
struct TPreviewMaterial {
    QString Name = QStringLiteral("<default>");
    QImage Texture; // null: no texture map
    float SpecLevel = 1, Glossiness = 1;
    TVec3 Emission{0, 0, 0};
    TVec3 Diffuse{0, 0, 0.1f};
    float Mirror = 0, AfterMirror = 0;
    TVec3 Specular{0, 0, 0};
    TVec3 Absorption{0, -1, -1};
    float AfterAbsorption = 1;
    float Transparency = 0;
    std::array<float, 2> Transmission{-1, -1};
    float Ior = 1;
    std::array<float, 2> AfterIor{-1, 0};
};

enum class TPreviewMaterialSlot { Preview, Light, Floor, Backdrop };

struct TPreviewObject {
    enum TKind { Sphere, Mesh };
    QString Name;
    TKind Kind = Mesh;
    // Spheres: sweep, start and stop angles, scale and move.
    float Sweep = 0, StartAngle = 0, StopAngle = 0;
    float Scale = 1;
    TVec3 Move{0, 0, 0};
    // Meshes: vertices and triangles; texture coordinates with their own triangles (the vertex
    // triangles when empty).
    std::vector<TVec3> Vertices;
    std::vector<std::array<int, 3>> Triangles, TextureTriangles;
    std::vector<std::array<float, 2>> TexCoords;
    int32_t Flag1 = 1;
    uint8_t Flag2 = 0, Flag3 = 0;
    bool Light = false;
    TPreviewMaterialSlot Material = TPreviewMaterialSlot::Backdrop;
};

struct TMaterialPreviewScene {
    std::vector<TPreviewObject> Objects;             // in the order they are made
    std::vector<TPreviewMaterial> Materials;          // indexed by TPreviewMaterialSlot
    std::vector<int> LinkOrder;                       // indices of Objects, as linked for tracing
    TVec3 Eye{0, 3.5f, -1.7f}, Target{0, 0, -1.7f}, Up{0, 0, 1};
    double ViewFactor = 0;
    int Width = 128, Height = 128;

    const TPreviewObject *Find(const QString &name) const;
    const TPreviewMaterial &MaterialOf(TPreviewMaterialSlot slot) const { return Materials[size_t(slot)]; }
};

// The fixed floor and backdrop pictures (128 x 128), drawn by code.
QImage PreviewFloorPicture();
QImage PreviewBackdropPicture();

// The scene with the preview material filled from the controls.
TMaterialPreviewScene BuildMaterialPreviewScene(const TPreviewControls &controls);

// Renders a scene; `stopRequested` is asked before each row and ends the picture early.
using TMaterialPreviewRenderer = std::function<QImage(const TMaterialPreviewScene &, const std::function<bool()> &stopRequested)>;
// The installed renderer (the ray tracer's until another is installed; an empty one brings it
// back).
TMaterialPreviewRenderer &MaterialPreviewRenderer();
QImage RenderPreviewStandIn(const TMaterialPreviewScene &scene, const std::function<bool()> &stopRequested);
QImage RenderMaterialPreview(const TPreviewControls &controls, const std::function<bool()> &stopRequested = {});

// A colour channel as the preview's colour shapes show it: trunc(v x 255) (0.999 gives 254).
int ColourChannel(float v);

}

namespace Catalogue {
// True when `file` lies in `folder` or below it: the canonical folder followed by a separator
// begins the canonical file path ("…/TexturesX/a.jpg" is not in "…/Textures").
bool IsInsideFolder(const QString &file, const QString &folder);
}
