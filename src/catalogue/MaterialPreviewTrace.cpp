#include "catalogue/MaterialPreviewTrace.h"

#include "raytracer/RenderSettings.h"
#include "raytracer/RtKernel.h"
#include "raytracer/RtPicture.h"
#include "raytracer/RtShared.h"
#include "raytracer/RtSphere.h"

namespace Catalogue {

namespace material_preview_trace {

Vector3 V(const TVec3 &v) { return {v[0], v[1], v[2]}; }
ColorRGB C(const TVec3 &v) { return {v[0], v[1], v[2]}; }

void FillMaterial(Material &m, const TPreviewMaterial &p)
{
    m.name = p.Name;
    // The preview keeps its pictures with red and blue exchanged; the tracer's rows are 0x00RRGGBB.
    if (!p.Texture.isNull())
        m.picture = BitmapToPixelRows(p.Texture.rgbSwapped());
    m.spec_level = p.SpecLevel;
    m.glossiness = p.Glossiness;
    m.emissive = C(p.Emission);
    m.diffuse = C(p.Diffuse);
    m.mirrored = p.Mirror;
    m.reflectionBlur = p.AfterMirror;
    m.specular = C(p.Specular);
    m.absorption = C(p.Absorption);
    m.absorptionLength = p.AfterAbsorption;
    m.transparence[0] = p.Transparency;
    m.transparence[1] = p.Transmission[0];
    m.transparence[2] = p.Transmission[1];
    m.ior_base = p.Ior;
    m.dispersion = p.AfterIor[0];
    m.dispersionPole = p.AfterIor[1];
}

std::unique_ptr<Surface> Primitive(const TPreviewObject &o, TRtScene &scene)
{
    std::unique_ptr<Surface> out;
    std::vector<Vector3> &coords = scene.arrays.emplace_back();
    for (const auto &t : o.TexCoords)
        coords.push_back({t[0], t[1], 0});
    if (o.Kind == TPreviewObject::Sphere) {
        auto s = std::make_unique<Sphere>();
        s->angle = o.Sweep;
        s->start = o.StartAngle;
        s->stop = o.StopAngle;
        s->Scale(o.Scale, o.Scale, o.Scale);
        s->Translate(o.Move[0], o.Move[1], o.Move[2]);
        out = std::move(s);
    } else {
        auto m = std::make_unique<PolyMesh>();
        std::vector<Vector3> &vertices = scene.arrays.emplace_back();
        for (const TVec3 &v : o.Vertices)
            vertices.push_back(V(v));
        for (const auto &t : o.Triangles)
            m->indices.insert(m->indices.end(), {t[0], t[1], t[2]});
        for (const auto &t : o.TextureTriangles)
            m->texIndices.insert(m->texIndices.end(), {t[0], t[1], t[2]});
        m->vertexCount = int32_t(vertices.size());
        m->vertices = vertices.data();
        // A triangle naming a vertex the board lacks would read past it.
        for (auto *list : {&m->indices, &m->texIndices})
            for (int32_t &i : *list)
                if (i < 0 || i >= m->vertexCount || size_t(i) >= coords.size())
                    i = 0;
        m->texCoords = coords.data();
        m->Prepare();
        out = std::move(m);
    }
    out->texCoords = coords.empty() ? nullptr : coords.data();
    out->visible = o.Flag1;
    out->castsShadows = o.Flag2 != 0;
    out->receivesShadows = o.Flag3 != 0;
    out->isLight = o.Light;
    return out;
}

}

QImage TraceMaterialPreview(const TMaterialPreviewScene &scene, const std::function<bool()> &stopRequested)
{
    using namespace material_preview_trace;
    const int w = std::max(scene.Width, 1), h = std::max(scene.Height, 1);
    TRtScene rt;
    const TRenderContext &s = RenderSettings();
    rt.settings.CastShadows = s.CastShadows;
    rt.settings.SmoothShadows = s.SmoothShadows;
    rt.settings.PreviewLighting = true;
    rt.settings.FogEnabled = false;
    rt.settings.Wavelengths = s.Wavelengths;
    std::vector<Material *> materials;
    for (const TPreviewMaterial &p : scene.Materials) {
        materials.push_back(rt.AddMaterial());
        FillMaterial(*materials.back(), p);
    }
    // Pushed last to first, so that the list runs in the link order.
    for (auto it = scene.LinkOrder.rbegin(); it != scene.LinkOrder.rend(); ++it) {
        if (*it < 0 || *it >= int(scene.Objects.size()))
            continue;
        const TPreviewObject &o = scene.Objects[size_t(*it)];
        std::unique_ptr<Surface> p = Primitive(o, rt);
        const size_t slot = size_t(o.Material);
        p->material = slot < materials.size() ? materials[slot] : &rt.defaultMaterial;
        rt.primitives.Push(std::move(p));
    }
    rt.eye = V(scene.Eye);
    rt.target = V(scene.Target);
    rt.PrepareForTracing();

    const Vector3 e = V(scene.Eye);
    const Vector3 f = Normalized(V(scene.Target) - e);
    const Vector3 u = Normalized(V(scene.Up) - Dot(V(scene.Up), f) * f);
    const Vector3 r = Cross(f, u);
    const float half = float(scene.ViewFactor) / 2;
    const float hx = w < h ? half : half * float(w) / float(h);
    const float hy = w < h ? half * float(h) / float(w) : half;
    const Vector3 corner = e + f - hx * r - hy * u;
    Vector3 rgb[3];
    for (int k = 0; k < 3; ++k)
        rgb[k] = WavelengthToRgb(rt.settings.Wavelengths[size_t(k)]);

    TColourBuffers buffers;
    buffers.Allocate(w, h);
    for (auto &c : buffers.channel)
        std::fill(c.begin(), c.end(), ColorRGB{});
    TTraceState ts;
    for (int i = 0; i < h; ++i) {
        if (stopRequested && stopRequested())
            break;
        ts.CurrentRow = i;
        const Vector3 p = corner + (2 * float(i) / float(h) * hy) * u;
        for (int j = 0; j < w; ++j) {
            ts.CurrentColumn = j;
            ts.PixelBackground = {0, 0, 0};
            ts.BackgroundMask = nullptr;
            const Vector3 d = Normalized(p - e + (2 * float(j) / float(w) * hx) * r);
            const ChannelIntensities c = TraceRay(rt, ts, nullptr, rt.defaultMaterial, e, d, 1.0f, 0, 0, 2);
            const size_t at = buffers.Index(j, i);
            for (int k = 0; k < 3; ++k)
                buffers.channel[k][at] = {c.c[size_t(k)] * rgb[k].x, c.c[size_t(k)] * rgb[k].y, c.c[size_t(k)] * rgb[k].z};
        }
    }
    QImage picture(w, h, QImage::Format_RGB32);
    ShowPicture(buffers, 0, picture);
    return picture;
}

}
