/*
 * Renders the material editor's small pictures. RenderPreview builds a temporary scene around the
 * caller's material, and TracePreview sends one ray per pixel through it into colour buffers that
 * ShowPicture turns into a QImage. The builders return their objects as unique_ptrs, which
 * BuildMaterialPreviewScene moves into the scene's list in a fixed order. Vertex and texture
 * arrays stay in the scene and the edited material stays the caller's; ball and meshes hold bare
 * pointers to them, so both must outlive the tracing.
 */
#include "RtPreview.h"

#include "RtPicture.h"
#include "RtShared.h"
#include "RtSphere.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

QImage TracePreview(TRtScene &scene, const TRtView &view, int width, int height, const std::function<bool()> &stop)
{
    const int w = std::max(width, 1), h = std::max(height, 1);
    scene.eye = view.eye;
    scene.target = view.target;
    scene.PrepareForTracing();
    const Vector3 e = view.eye;
    const Vector3 f = Normalized(view.target - e);
    // Taking away the part of up that runs along f makes u perpendicular to f, so view.up may be
    // tilted. It must not be parallel to f, or nothing is left to normalize.
    const Vector3 u = Normalized(view.up - Dot(view.up, f) * f);
    const Vector3 r = Cross(f, u);
    // viewPlaneSize spans the shorter side and the longer one grows in proportion: 200 x 100
    // pixels with size 2 give hx = 2 and hy = 1.
    const float half = view.viewPlaneSize / 2;
    const float hx = w < h ? half : half * float(w) / float(h);
    const float hy = w < h ? half * float(h) / float(w) : half;
    const Vector3 corner = e + f - hx * r - hy * u;
    Vector3 rgb[3];
    for (int k = 0; k < 3; ++k)
        rgb[k] = WavelengthToRgb(scene.settings.Wavelengths[size_t(k)]);
    TColourBuffers buffers;
    buffers.Allocate(w, h);
    // Zeros first, so that rows left out after a stop add no light to the picture.
    for (auto &c : buffers.channel)
        std::fill(c.begin(), c.end(), ColorRGB{});
    TTraceState ts;
    // The picture reads no hit ids; a scene that samples parallelograms draws random numbers.
    ts.ReuseChannelTraces = std::none_of(scene.PrimitiveList.Items().begin(), scene.PrimitiveList.Items().end(),
                                         [](const auto &p) { return p->kind == KindParallelogram; });
    for (int i = 0; i < h; ++i) {
        // A stop ends the loop, not the function: the rows traced so far still become a picture,
        // and the caller has to remember that it is partial.
        if (stop && stop())
            break;
        ts.CurrentRow = i;
        // Row 0 lies on the plane's edge and each row is 2 * hy / h further on. Of 128 rows, row
        // 64 lies exactly hy up, level with the view axis, and row 127 ends one step short of the
        // far edge.
        const Vector3 p = corner + (2 * float(i) / float(h) * hy) * u;
        for (int j = 0; j < w; ++j) {
            ts.CurrentColumn = j;
            ts.PixelBackground = {0, 0, 0};
            ts.BackgroundMask = nullptr;
            const Vector3 d = Normalized(p - e + (2 * float(j) / float(w) * hx) * r);
            const ChannelIntensities c = TraceRay(scene, ts, nullptr, scene.defaultMaterial, e, d, 1.0f, 0, 0, 2);
            const size_t at = buffers.Index(j, i);
            // Each channel is one wavelength: its intensity scales that wavelength's colour, and
            // the picture colour is made from the sum of the three.
            for (int k = 0; k < 3; ++k)
                buffers.channel[k][at] = {c.c[size_t(k)] * rgb[k].x, c.c[size_t(k)] * rgb[k].y, c.c[size_t(k)] * rgb[k].z};
        }
    }
    QImage picture(w, h, QImage::Format_RGB32);
    ShowPicture(buffers, 0, picture);
    return picture;
}

// Built on the first call and kept until the program ends, so callers may hold on to the reference
// and see one another's edits.
Material &PreviewMaterial()
{
    static Material material;
    return material;
}

TRtView MaterialPreviewView()
{
    TRtView v;
    v.eye = {0, 3.5f, -1.7f};
    v.target = {0, 0, -1.7f};
    v.up = {0, 0, 1};
    // About 1.998, an opening of 90 degrees: at y = 0, 3.5 ahead of the eye, the view reaches
    // 3.497 to each side, just inside the preview square's half width of 3.5.
    v.viewPlaneSize = 2 * std::tan(0.785f);
    return v;
}

namespace rt_preview {

struct TSquare {
    Vector3 corners[4];
    int indices[6];
    int texIndices[6];
    bool receives;
};

// A square of four corners with texture coordinates (0, 0), (1, 0), (0, 1), (1, 1).
std::unique_ptr<PolyMesh> Square(TRtScene &scene, const TSquare &s, Material *material)
{
    std::vector<Vector3> &v = scene.SceneArrays.emplace_back(s.corners, s.corners + 4);
    std::vector<Vector3> &t = scene.SceneArrays.emplace_back(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    auto m = std::make_unique<PolyMesh>();
    m->vertexCount = 4;
    m->vertices = v.data();
    m->texCoords = t.data();
    m->indices.assign(s.indices, s.indices + 6);
    m->normalIndices = m->indices;
    m->texIndices.assign(s.texIndices, s.texIndices + 6);
    m->castsShadows = false;
    m->receivesShadows = s.receives;
    m->material = material;
    m->Prepare();
    return m;
}

// Ground and sky share this white surface without mirroring, specular or emissive colour; they
// differ in their picture and in absorption, (1, 1, 1) for the ground and (0, 0, 0) for the sky.
Material *SurfaceMaterial(TRtScene &scene, const QImage &picture, ColorRGB absorption)
{
    Material *m = scene.AddMaterial();
    m->picture = BitmapToPixelRows(picture);
    m->glossiness = 0;
    m->spec_level = 1;
    m->diffuse = {1, 1, 1};
    m->absorption = absorption;
    m->specular = {0, 0, 0};
    m->emissive = {0, 0, 0};
    m->mirrored = 0;
    return m;
}

}

TPreviewObjects BuildPreviewObjects(TRtScene &scene, Material &material)
{
    using namespace rt_preview;
    const float pi = 3.14159265f;
    TPreviewObjects objects;
    auto ball = std::make_unique<Sphere>();
    ball->angle = 2 * pi;
    ball->start = -pi / 2;
    ball->stop = pi / 2;
    ball->Scale(2, 2, 2);
    ball->Translate(0, 0, -1.6f);
    std::vector<Vector3> &corners = scene.SceneArrays.emplace_back(std::vector<Vector3>{{0, 0, 0}, {0, 4, 0}, {2, 0, 0}, {2, 4, 0}});
    ball->texCoords = corners.data();
    ball->castsShadows = true;
    ball->receivesShadows = false;
    ball->material = &material;
    objects.PreviewSphere = std::move(ball);
    // The square stands 1.75 below the origin, level with the camera; it fills the picture.
    objects.PreviewSquare = Square(scene, {{{-3.5f, 0, -5.25f}, {3.5f, 0, -5.25f}, {-3.5f, 0, 1.75f}, {3.5f, 0, 1.75f}},
                                           {3, 1, 0, 2, 3, 0}, {3, 1, 0, 2, 3, 0}, false},
                                   &material);
    // In pixels: the 128 x 128 picture with a margin of one. It has to change together with the
    // size that RenderPreview asks for.
    objects.PreviewSquare->screenRect = {-1, -1, 129, 129};
    return objects;
}

std::unique_ptr<Sphere> BuildLights(TRtScene &scene)
{
    // White, attenuation (1, 0, 0).
    auto PreviewLamp = std::make_unique<Sphere>();
    Material *lampMaterial = scene.AddMaterial();
    lampMaterial->diffuse = {1, -1, lampMaterial->diffuse.b};
    lampMaterial->emissive = {1, 0, 0};
    lampMaterial->transparence[0] = lampMaterial->transparence[1] = lampMaterial->transparence[2] = 1;
    lampMaterial->mirrored = 0.2f;
    PreviewLamp->material = lampMaterial;
    PreviewLamp->isLight = true;
    PreviewLamp->visible = 0;
    PreviewLamp->Scale(1, 1, 1);
    // The camera is at y = 3.5 and z = -1.7 and looks along -y, so the lamp is 2.5 behind it and
    // 3.7 higher, on the side of the ball that the picture shows.
    PreviewLamp->Translate(3, 6, 2);
    return PreviewLamp;
}

TPreviewEnvironment BuildEnvironment(TRtScene &scene, const QImage &land, const QImage &sky)
{
    using namespace rt_preview;
    Material *ground = SurfaceMaterial(scene, land, {1, 1, 1});
    Material *skyMaterial = SurfaceMaterial(scene, sky, {0, 0, 0});
    // The ground comes first, then the five sky squares. Corner order makes every face look into
    // the box by the right-hand rule: 0, 1, 2 on the ground gives +z, and 2, 1, 0 on the square at
    // y = -30 gives +y. The sky squares reach past one another (x to 50 at y = -30, with walls at
    // x = 35), so their meeting edges leave no gaps.
    const TSquare squares[] = {
        {{{-20, -20, -3.65f}, {20, -20, -3.65f}, {-20, 20, -3.65f}, {20, 20, -3.65f}}, {0, 1, 2, 1, 3, 2}, {0, 1, 2, 1, 3, 2}, true},
        {{{-50, -30, -50}, {50, -30, -50}, {-50, -30, 50}, {50, -30, 50}}, {2, 1, 0, 2, 3, 1}, {2, 1, 0, 2, 3, 1}, false},
        {{{-100, 20, -100}, {100, 20, -100}, {-100, 20, 100}, {100, 20, 100}}, {0, 1, 2, 1, 3, 2}, {0, 1, 2, 1, 3, 2}, true},
        {{{-35, -60, -60}, {-35, 60, -60}, {-35, -60, 60}, {-35, 60, 60}}, {0, 1, 2, 1, 3, 2}, {0, 1, 2, 1, 3, 2}, true},
        {{{35, -60, -60}, {35, 60, -60}, {35, -60, 60}, {35, 60, 60}}, {2, 1, 0, 2, 3, 1}, {0, 1, 2, 1, 3, 2}, true},
        {{{-60, -60, 32}, {60, -60, 32}, {-60, 60, 32}, {60, 60, 32}}, {2, 1, 0, 2, 3, 1}, {2, 1, 0, 2, 3, 1}, true},
    };
    TPreviewEnvironment environment;
    environment.GroundMesh = Square(scene, squares[0], ground);
    // Sky k comes from entry k + 1, so the table needs one more entry than SkyMeshes has places.
    for (size_t k = 0; k < environment.SkyMeshes.size(); ++k)
        environment.SkyMeshes[k] = Square(scene, squares[k + 1], skyMaterial);
    environment.GroundMesh->visible = 1;
    for (auto &sky : environment.SkyMeshes) sky->visible = 1;
    return environment;
}

void BuildMaterialPreviewScene(TRtScene &scene, Material &material, bool sphere, const QImage &land, const QImage &sky)
{
    // Both shapes are built, but only one moves into the scene; the other is destroyed with
    // objects on return. The flat view also returns before the environment is built and so ignores
    // land and sky.
    TPreviewObjects objects = BuildPreviewObjects(scene, material);
    std::unique_ptr<Sphere> PreviewLamp = BuildLights(scene);
    if (!sphere) {
        // Pushed first, so that the lamp stands at the head.
        scene.PrimitiveList.Push(std::move(objects.PreviewSquare));
        scene.PrimitiveList.Push(std::move(PreviewLamp));
        return;
    }
    TPreviewEnvironment environment = BuildEnvironment(scene, land, sky);
    // Pushed last to first: the list runs ball, lamp, ground, sky 1 .. sky 5.
    for (auto it = environment.SkyMeshes.rbegin(); it != environment.SkyMeshes.rend(); ++it)
        scene.PrimitiveList.Push(std::move(*it));
    scene.PrimitiveList.Push(std::move(environment.GroundMesh));
    scene.PrimitiveList.Push(std::move(PreviewLamp));
    scene.PrimitiveList.Push(std::move(objects.PreviewSphere));
}

QImage RenderPreview(Material &material, bool sphere, const QImage &land, const QImage &sky,
                                    const TKernelSettings &settings)
{
    TRtScene scene;
    // A copy, so that forcing the lighting and fog switches below leaves the caller's settings as
    // they were.
    scene.settings = settings;
    scene.settings.PreviewLighting = true;
    scene.settings.FogEnabled = false;
    BuildMaterialPreviewScene(scene, material, sphere, land, sky);
    return TracePreview(scene, MaterialPreviewView(), 128, 128);
}

QImage PreviewLandPicture()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    QPainter p(&picture);
    // A QImage made by size alone starts with undefined pixels; the sixteen 16-pixel fields cover
    // all 64 x 64. Fields with an even x + y, such as the first, are the dark ones.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.fillRect(16 * x, 16 * y, 16, 16, (x + y) % 2 ? QColor(176, 150, 120) : QColor(96, 72, 56));
    return picture;
}

QImage PreviewSkyPicture()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, QColor(120, 160, 220));
    g.setColorAt(1, QColor(235, 240, 250));
    // Fills the whole picture, so no undefined pixel remains; the gradient spans the same 64 rows.
    p.fillRect(picture.rect(), g);
    return picture;
}
