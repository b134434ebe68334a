/*
 * Translates the preview scene into the ray tracer's own scene and has the kernel trace it.
 * Materials are converted first, in slot order, so that each object can then pick its material by
 * slot number. Objects become spheres or meshes whose vertex and texture arrays belong to the
 * tracer scene, while the surfaces hold bare pointers into them. That scene is local to the call
 * and lives until the picture is returned.
 */
#include "catalogue/MaterialPreviewTrace.h"

#include "raytracer/RenderSettings.h"
#include "raytracer/RtKernel.h"
#include "raytracer/RtPreview.h"
#include "raytracer/RtShared.h"
#include "raytracer/RtSphere.h"

namespace Catalogue {

namespace material_preview_trace {

Vector3 V(const TVec3 &v) { return {v[0], v[1], v[2]}; }
ColorRGB C(const TVec3 &v) { return {v[0], v[1], v[2]}; }

// The entries behind mirror, absorption and refraction index have plain positional names in the
// preview material and receive their meaning here. Transparency and the two transmission values
// share one array of three, in that order. Without a texture `picture` is left as it was.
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
    // The array must live in the scene because the surface keeps only its address. This reference
    // is used again after a mesh adds a second array, so SceneArrays has to keep references valid
    // as it grows.
    std::vector<Vector3> &coords = scene.SceneArrays.emplace_back();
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
        std::vector<Vector3> &vertices = scene.SceneArrays.emplace_back();
        for (const TVec3 &v : o.Vertices)
            vertices.push_back(V(v));
        for (const auto &t : o.Triangles)
            m->indices.insert(m->indices.end(), {t[0], t[1], t[2]});
        for (const auto &t : o.TextureTriangles)
            m->texIndices.insert(m->texIndices.end(), {t[0], t[1], t[2]});
        // Must be set before the index check below, which compares against it.
        m->vertexCount = int32_t(vertices.size());
        m->vertices = vertices.data();
        // A triangle naming a vertex the board lacks would read past it.
        for (auto *list : {&m->indices, &m->texIndices})
            for (int32_t &i : *list)
                if (i < 0 || i >= m->vertexCount || size_t(i) >= coords.size())
                    i = 0;
        m->texCoords = coords.data();
        // Comes once the arrays are attached and the indices are within range.
        m->Prepare();
        out = std::move(m);
    }
    // An object without texture coordinates, such as the light, gets null instead of the address
    // of an empty array.
    out->texCoords = coords.empty() ? nullptr : coords.data();
    // The numbered flags take effect here: the preview sphere (1, 1, 0) is visible and casts
    // shadows but receives none, while the light's 0 hides it.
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
    TRtScene rt;
    const TRenderContext &s = RenderSettings();
    // Shadows and wavelengths follow the program's render settings; preview lighting and fog are
    // fixed, whatever those settings say.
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
        // An index outside the object list is skipped. In the built scene the sphere, object 0, is
        // pushed first and the board at z 32, object 7, last.
        if (*it < 0 || *it >= int(scene.Objects.size()))
            continue;
        const TPreviewObject &o = scene.Objects[size_t(*it)];
        std::unique_ptr<Surface> p = Primitive(o, rt);
        const size_t slot = size_t(o.Material);
        // A slot without a material falls back to the scene's default one.
        p->material = slot < materials.size() ? materials[slot] : &rt.defaultMaterial;
        rt.PrimitiveList.Push(std::move(p));
    }
    TRtView view;
    view.eye = V(scene.Eye);
    view.target = V(scene.Target);
    view.up = V(scene.Up);
    view.viewPlaneSize = float(scene.ViewFactor);
    return TracePreview(rt, view, scene.Width, scene.Height, stopRequested);
}

}
