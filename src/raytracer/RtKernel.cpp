/*
 * Prepares a scene for tracing and follows rays through it to three channel intensities, held in
 * the order green, red, blue. PrepareForTracing must run first: it collects the lamps that shading
 * and shadow tests walk and builds what the searches read. TracePrimaryRay resets the pixel's
 * record and enters TraceRay, which finds the nearest hit, shades it lamp by lamp and calls itself
 * for reflection and transmission until depth or weight runs out. The scene stays const meanwhile;
 * what a ray changes lives in TTraceState, whose CurrentHit a later search may overwrite, so a hit
 * is copied or used up first.
 */
#include "RtKernel.h"

#include "RtContainer.h"

#include <cmath>
#include <utility>

void TRtScene::PrepareForTracing()
{
    // LightSamples holds plain pointers into PrimitiveList, which keeps the ownership. Starting
    // from empty lets the preparation run again without doubled lamps, and it has to run again
    // once the list's primitives change.
    LightSamples.clear();
    // The containers' trees are built in one set of working arrays, given back once they are
    // made (a render builds its scene's trees once).
    TSearchTreeScratch buildScratch;
    for (const auto &p : PrimitiveList.Items()) {
        if (p->kind == KindContainer) {
            BuildTriangleCaches(static_cast<CMyRectangle &>(*p));
            BuildChildRuns(static_cast<CMyRectangle &>(*p), plainWalk);
            BuildSearchTree(static_cast<CMyRectangle &>(*p), plainWalk, &buildThreads, &buildScratch);
            continue;
        }
        if (p->kind == KindPolyMesh)
            static_cast<PolyMesh &>(*p).BuildTriangleCache();
        // No continue here: a directional light goes on to the lamp test below and is collected as
        // well.
        if (p->kind == KindDirectLight)
            static_cast<CDirectLight &>(*p).PrepareDirection();
        // Every primitive marked isLight must derive from Sphere, as the cast is unchecked.
        // Inserting at the front leaves the lamps in the reverse of the list's order.
        if (p->isLight)
            LightSamples.insert(LightSamples.begin(), static_cast<Sphere *>(p.get()));
    }
}

namespace {
// The id of a hit primitive: odd multiples of 2^32, so that halving one never gives another.
uint64_t HitIdOf(const Primitive &p)
{
    return (2 * uint64_t(p.identity) + 1) << 32;
}

void MarkMask(TTraceState &ts)
{
    if (ts.BackgroundMask)
        *ts.BackgroundMask = 1;
}

// The surface colour term of a lamp at a hit, shared by the lit shading and the light that
// reaches a translucent occluder.
float Attenuation(const Material &lamp, float d)
{
    // A lamp's emissive colour serves as the constant, linear and quadratic terms of its falloff,
    // and callers multiply by 1 / result. With terms 1, 0 and 0.25 a lamp 2 away gives 1 + 0 + 1 =
    // 2, half its light. The result may be zero, so callers test it before dividing.
    return lamp.emissive.r + lamp.emissive.g * d + lamp.emissive.b * d * d;
}

ColorRGB LampColour(const Material &lamp)
{
    // For a lamp the three transparence values carry its light's colour; its emissive is taken by
    // the falloff.
    return {lamp.transparence[0], lamp.transparence[1], lamp.transparence[2]};
}

// The light that reaches the occluder's hit point, taken from 1.
std::array<float, 3> OccluderShadow(const TRtScene &scene, TTraceState &ts, const HitRecord &h, const Material &m)
{
    // Starts from the occluder's own emission and adds what each lamp contributes at the hit
    // point, so that a brightly lit occluder ends with a lower shadow value.
    std::array<float, 3> acc{m.emissive.g, m.emissive.r, m.emissive.b};
    for (Sphere *lamp : scene.LightSamples) {
        if (!lamp->material)
            continue;
        const Vector3 s = lamp->SamplePoint(ts);
        const float d = PointDistance(s, h.point);
        // The absolute value lights the hit from either side, as a translucent occluder is often
        // lit from behind the face the shadow ray meets.
        const float c = std::fabs(Dot(h.normal, Normalized(s - h.point)));
        const float att = Attenuation(*lamp->material, d);
        if (!(att > 0) || d == 0)
            continue;
        const float spec = std::pow(c, m.glossiness) * m.spec_level;
        const ColorRGB ci = LampColour(*lamp->material);
        for (int i = 0; i < 3; ++i) {
            const float lambda = scene.settings.Wavelengths[size_t(i)];
            acc[size_t(i)] += (1 / att) *
                              (spec * ChannelOf(m.specular, i) * ChannelOf(ci, i) +
                               (1 - m.transparence[0]) * m.DiffuseAt(lambda, h, ts.AnimationTime) * ChannelOf(ci, i)) * c;
        }
    }
    for (float &a : acc)
        a = 1 - a;
    return acc;
}
}

namespace {
// The shadow density of the occluder just hit (ts.CurrentHit): whole for an opaque one.
std::array<float, 3> OccluderDensity(const TRtScene &scene, TTraceState &ts, const Surface &occluder)
{
    const Material *m = occluder.material;
    const float tr = m ? m->transparence[0] : 0;
    // An occluder without a material counts as opaque. For a translucent one the shadow value is
    // scaled by what it does not let through: gathered light of 0.25 gives 0.75, and a
    // transparence of 0.8 makes that a density of 0.15, so the shaded point keeps 0.85 of the
    // lamp.
    if (tr <= 0.0001f)
        return {1, 1, 1};
    std::array<float, 3> density = OccluderShadow(scene, ts, ts.CurrentHit, *m);
    for (float &k : density)
        k *= 1 - tr;
    return density;
}
}

// Tells whether something stands between the point p and a lamp, and how much of each channel it
// takes away. For a directional lamp q is the direction its light travels, not a position, so the
// ray goes along -q and no hit counts as lying beyond the lamp.
TShadow ShadowTest(const TRtScene &scene, TTraceState &ts, Vector3 p, Vector3 q, const Primitive &shaded,
                   bool directional, bool soft)
{
    TShadow result;
    const float lampDist = directional ? 3.4028235e38f : PointDistance(p, q);
    if (!shaded.receivesShadows)
        return result;
    // Not normalised for a lamp with a position, so the range tests below compare point distances
    // with lampDist instead of relying on t.
    const Vector3 l = directional ? -q : q - p;
    for (const auto &item : scene.PrimitiveList.Items()) {
        Primitive &x = *item;
        if (&x == &shaded || x.isLight || x.visible == 0)
            continue;
        if (x.kind == KindContainer) {
            auto &c = static_cast<CMyRectangle &>(x);
            // Search shares the best distance with nested searches, so it is cleared first; one
            // left from an earlier search would make this one pass over farther hits.
            ts.BestHitDistance = -1;
            float t = c.Search(l, p, ts);
            const Primitive *h = ts.BestHitPrimitive;
            if (h && (!h->castsShadows || PointDistance(p, ts.CurrentHit.point) > lampDist))
                t = -1;
            // A shaded mesh inside a container is not caught by the comparison with shaded above,
            // which sees the container. This near limit keeps its surface from shadowing itself at
            // the start of the ray.
            if (t >= 0 && t < 0.0001f)
                t = -1;
            if (t < 0 || !h)
                continue;
            result.blocked = true;
            // Taken before the further rays below, whose searches may replace the hit in
            // ts.CurrentHit that the density is computed from.
            result.density = OccluderDensity(scene, ts, static_cast<const Surface &>(*h));
            if (soft) {
                // Ten more rays round the way to the lamp; each blocked one darkens a tenth.
                int count = 0;
                for (int j = 0; j < 10; ++j) {
                    ts.BestHitDistance = -1;
                    const Vector3 dir = ConeDirection(Normalized(l), 0, 6.2831853f * float(j) / 10);
                    if (c.Search(dir, p, ts) >= 0.0001f)
                        ++count;
                }
                for (float &k : result.density)
                    k *= 0.1f * float(count);
            }
            continue;
        }
        if (!x.castsShadows)
            continue;
        float t = x.Intersect(l, p, ts);
        if (t < 0.0001f || PointDistance(p, ts.CurrentHit.point) > lampDist || Dot(ts.CurrentHit.normal, l) < 0)
            t = -1;
        if (t < 0)
            continue;
        // A loose occluder darkens as one in a container does: an opaque one hides the lamp.
        result.blocked = true;
        result.density = OccluderDensity(scene, ts, static_cast<const Surface &>(x));
    }
    // Callers multiply light by 1 - density, so a density above 1 would turn light negative.
    for (float &k : result.density)
        if (k > 1)
            k = 1;
    return result;
}

namespace {
// Answers the light leaving a hit towards the ray's origin, without reflection or transmission,
// which TraceRay adds. Each lamp that is shadowed here also halves the pixel's id.
ChannelIntensities ShadeHit(const TRtScene &scene, TTraceState &ts, Vector3 origin, Vector3 direction,
                            Primitive &o, const Material &m, const HitRecord &hit, float cosN)
{
    const TKernelSettings &set = scene.settings;
    ts.PrimaryRay = false;
    const Vector3 n = hit.normal, p = hit.point;
    ChannelIntensities out;
    if (o.visible == 0) {
        // A shadow catcher: the background, darkened where lamps are hidden.
        out.c = {ts.PixelBackground.g, ts.PixelBackground.r, ts.PixelBackground.b};
        if (!set.CastShadows)
            return out;
        for (Sphere *lamp : scene.LightSamples) {
            if (!lamp->lightShadows)
                continue;
            const bool directional = lamp->kind == KindDirectLight;
            const Vector3 unit = directional ? static_cast<CDirectLight *>(lamp)->unitDirection : Vector3{};
            const Vector3 s = directional ? Vector3{} : lamp->SamplePoint(ts);
            const Vector3 v = directional ? -unit : Normalized(s - p);
            if (!(Dot(v, n) > 0))
                continue;
            const TShadow sh = ShadowTest(scene, ts, p, directional ? unit : s, o, directional, set.SmoothShadows);
            if (!sh.blocked)
                continue;
            // The lamps' shadows multiply: two lamps hidden with density 0.5 each leave a quarter
            // of the background. Lit surfaces below differ, as a density there dims just its own
            // lamp's share.
            for (size_t i = 0; i < 3; ++i)
                out.c[i] *= 1 - sh.density[i];
            // The id starts as an odd number times 2^32, so halving marks a shadow without losing
            // the primitive: identity 3 gives 7 * 2^32, and two shadowing lamps leave 7 * 2^30. Up
            // to 32 halvings are exact.
            ts.PixelHit.id /= 2;
        }
        return out;
    }
    out.c = {m.emissive.g, m.emissive.r, m.emissive.b};
    for (Sphere *lamp : scene.LightSamples) {
        if (lamp == &o || !lamp->material)
            continue;
        const Material &lm = *lamp->material;
        const Vector3 s = lamp->SamplePoint(ts);
        // The attenuation stays 1 for a directional lamp, whose light does not weaken with
        // distance; the other kinds replace it.
        float cosT, spec, att = 1;
        if (lamp->kind == KindSpotLight) {
            cosT = SpotLightIntensity(*static_cast<CSpotLight *>(lamp), hit).x;
            spec = std::pow(cosT, m.glossiness) * m.spec_level;
            const float d = PointDistance(s, p);
            if (d == 0)
                continue;
            att = Attenuation(lm, d);
        } else if (lamp->kind == KindDirectLight) {
            cosT = spec = DirectLightIntensity(*static_cast<CDirectLight *>(lamp), hit);
        } else {
            const float d = PointDistance(s, p);
            if (d == 0)
                continue;  // a lamp at the point lights nothing
            const Vector3 v = Normalized(s - p);
            // With preview lighting, a face met from behind is shaded with its normal turned to
            // the viewer, so that it does not go dark.
            const Vector3 normal = set.PreviewLighting && cosN >= 0 ? -n : n;
            cosT = Dot(normal, v);
            // A translucent surface lets a lamp behind it count as if it stood in front; on an
            // opaque one such a lamp is cut to zero.
            if (m.transparence[0] > 0 && cosT < 0)
                cosT = -cosT;
            if (cosT < 0)
                cosT = 0;
            spec = std::pow(cosT, m.glossiness) * m.spec_level;
            att = Attenuation(lm, d);
        }
        // No brightness or no attenuation: the lamp adds nothing (no division by zero).
        if (!(att > 0))
            continue;
        std::array<float, 3> density{0, 0, 0};
        if (set.CastShadows && lamp->lightShadows) {
            const bool directional = lamp->kind == KindDirectLight;
            const TShadow sh = ShadowTest(scene, ts, p, directional ? static_cast<CDirectLight *>(lamp)->unitDirection : s,
                                          o, directional, set.SmoothShadows);
            if (sh.blocked) {
                ts.PixelHit.id /= 2;
                density = sh.density;
            }
        }
        const ColorRGB ci = LampColour(lm);
        for (int i = 0; i < 3; ++i) {
            const float lambda = set.Wavelengths[size_t(i)];
            const float c = ChannelOf(ci, i);
            out.c[size_t(i)] += cosT * (m.DiffuseAt(lambda, hit, ts.AnimationTime) * (1 - m.transparence[0]) * c +
                                        spec * ChannelOf(m.specular, i) * c) *
                                (1 / att) * (1 - density[size_t(i)]);
        }
    }
    // Scaled before the fog is mixed in, so that the fog's colour enters unscaled.
    for (float &c : out.c)
        c /= 1.72f;
    if (set.FogEnabled) {
        const Vector3 f = Normalized(scene.target - scene.eye);
        // Depth along the camera's viewing axis, not along the ray, measured from this ray's
        // origin. Between start and end the fog's share runs evenly from FogNear to FogFar: with
        // start 10, end 20, near 0 and far 1, a depth of 15 gives 1 - 5 * 1 / 10 = 0.5, half
        // surface and half fog.
        const float z = Dot(f, p - origin);
        if (z >= set.FogStart) {
            const float far = z > set.FogEnd ? set.FogFar
                                             : set.FogFar - (set.FogEnd - z) * (set.FogFar - set.FogNear) / (set.FogEnd - set.FogStart);
            const float k = 1 - far;
            for (int i = 0; i < 3; ++i)
                out.c[size_t(i)] = k * out.c[size_t(i)] + (1 - k) * ChannelOf(set.FogColour, i);
        }
    }
    (void)direction;
    return out;
}
}

// A trace's own tests of its reflection and transmission factors against the weight: what it
// did depends on its weight only through them.
struct TWeightTests {
    int depth = 0;
    bool sent = false; // a test sent a ray
    int count = 0;
    float factors[6] = {};
};

namespace {
// A channel's trace kept for the next channels: it serves another weight when it sent no ray and
// none of its tests would send one with that weight either (the rest of a trace does not read
// the weight).
struct TKeptTrace {
    bool made = false;
    TWeightTests tests;
    ChannelIntensities result;
    // With an epsilon of 0.01 and a recorded factor of 0.1, a weight of 0.05 gives 0.005 and the
    // trace serves; a weight of 0.2 gives 0.02, which would send a ray, so it does not. A trace
    // that hit nothing or stopped at the depth limit recorded no factor and serves any weight.
    bool Serves(float weight, float epsilon) const
    {
        if (tests.sent)
            return false;
        for (int k = 0; k < tests.count; ++k)
            if (weight * tests.factors[k] > epsilon)
                return false;
        return true;
    }
};
}

// Follows one ray and answers its light after the way through medium. start is the primitive the
// ray leaves, null for a camera ray; weight is the share of the pixel this ray still carries and
// decides whether further rays are worth sending.
ChannelIntensities TraceRay(const TRtScene &scene, TTraceState &ts, Primitive *start, const Material &medium,
                            Vector3 origin, Vector3 direction, float weight, float distance, int depth, int maxDepth)
{
    ChannelIntensities result;
    result.c = {ts.PixelBackground.g, ts.PixelBackground.r, ts.PixelBackground.b};
    float nearest = -1;
    Primitive *hitPrimitive = nullptr, *catcher = nullptr;
    HitRecord hit, catcherHit;
    // A camera ray takes only primitives with visible above 0 as hits, leaving those at 0 to the
    // catcher branch. A ray sent on from a surface takes those at 0 as hits too.
    const int limit = start ? -1 : 0;
    for (const auto &item : scene.PrimitiveList.Items()) {
        Primitive &p = *item;
        if (p.visible > limit) {
            ts.BestHitDistance = -1;
            // A mesh beyond the nearest hit so far could not be taken: its triangles there are
            // passed over without filling a hit record.
            float t = p.kind == KindContainer ? static_cast<CMyRectangle &>(p).Search(direction, origin, ts)
                      : p.kind == KindPolyMesh && hitPrimitive
                          ? static_cast<PolyMesh &>(p).IntersectWithin(direction, origin, ts, nearest)
                          : p.Intersect(direction, origin, ts);
            Primitive *h = p.kind == KindContainer ? ts.BestHitPrimitive : &p;
            // A ray starts on the surface it leaves, and rounding can find that surface again at
            // almost no distance; such a hit is dropped for the start primitive alone.
            if (h == start && t < 0.0001f)
                t = -1;
            if (t < 0)
                continue;
            result.c = {1, 1, 1};
            MarkMask(ts);
            // A negative depth asks only whether anything is hit: the first hit answers white,
            // with the mask marked and no shading done.
            if (depth < 0)
                return result;
            if (!hitPrimitive || t < nearest) {
                nearest = t;
                hitPrimitive = h;
                hit = ts.CurrentHit;
                catcher = nullptr;
                ts.PixelHit.id = HitIdOf(*h);
            }
        } else if (p.receivesShadows && !hitPrimitive) {
            ts.BestHitDistance = -1;
            const float t = p.Intersect(direction, origin, ts);
            if (t > 0) {
                catcher = p.kind == KindContainer ? ts.BestHitPrimitive : &p;
                catcherHit = ts.CurrentHit;
            }
        }
    }
    if (!(nearest > 0)) {
        if (catcher) {
            const Material *m = static_cast<Surface *>(catcher)->material;
            const Material &cm = m ? *m : scene.defaultMaterial;
            result = ShadeHit(scene, ts, origin, direction, *catcher, cm, catcherHit, Dot(catcherHit.normal, direction));
        }
        return result;
    }
    const float cosN = Dot(hit.normal, direction);
    const float segment = PointDistance(origin, hit.point);
    const Material *hm = static_cast<Surface *>(hitPrimitive)->material;
    const Material &m = hm ? *hm : scene.defaultMaterial;
    result = ShadeHit(scene, ts, origin, direction, *hitPrimitive, m, hit, cosN);
    MarkMask(ts);
    if (hitPrimitive->visible == 0)
        return result;
    if (depth < maxDepth) {
        const TKernelSettings &set = scene.settings;
        std::array<float, 3> reflect{}, transmit{};
        for (size_t i = 0; i < 3; ++i) {
            const float lambda = set.Wavelengths[i];
            // A negative red diffuse selects Fresnel reflection, with the remainder transmitted.
            // Otherwise a negative green means that red holds one factor for all wavelengths.
            if (m.diffuse.r < 0) {
                float nFrom, nTo;
                if (cosN >= 0) {
                    nFrom = m.RefractionIndexAt(lambda);
                    nTo = scene.defaultMaterial.RefractionIndexAt(lambda);
                } else {
                    nFrom = medium.RefractionIndexAt(lambda);
                    nTo = m.RefractionIndexAt(lambda);
                }
                reflect[i] = FresnelReflectance(nFrom, nTo, cosN);
                transmit[i] = 1 - reflect[i];
            } else {
                reflect[i] = m.mirrored * (m.diffuse.g >= 0 ? SpectralValue(m.diffuse, lambda) : m.diffuse.r);
                transmit[i] = m.transparence[0];
            }
        }
        // The tests of this trace, for the caller that watches it (a second trace at the depth
        // watched makes the watched trace serve no other weight).
        if (TWeightTests *watched = ts.WeightTests; watched && watched->depth == depth) {
            if (watched->count == 0)
                for (size_t i = 0; i < 3; ++i) {
                    watched->factors[watched->count++] = reflect[i];
                    watched->factors[watched->count++] = transmit[i];
                }
            else
                watched->sent = true;
        }
        const Vector3 n = hit.normal;
        // The channels' rays go one way with other weights: the first trace of each serves the
        // next channel when that weight sends no ray where the first one sent none.
        TKeptTrace reflected, transmitted;
        auto trace = [&](TKeptTrace &kept, Primitive *from, const Material &through, Vector3 at, Vector3 way, float w) {
            if (ts.ReuseChannelTraces && kept.made && kept.Serves(w, set.RayEpsilon))
                return kept.result;
            TWeightTests tests{depth + 1};
            // Nested tests go to this trace's own record while it runs. The outer record is put
            // back afterwards, since the remaining tests of the current trace still have to mark
            // it.
            TWeightTests *outer = std::exchange(ts.WeightTests, ts.ReuseChannelTraces ? &tests : ts.WeightTests);
            kept.result = TraceRay(scene, ts, from, through, at, way, w, distance + segment, depth + 1, maxDepth);
            ts.WeightTests = outer;
            kept.made = true;
            kept.tests = tests;
            return kept.result;
        };
        for (size_t i = 0; i < 3; ++i) {
            if (weight * reflect[i] > set.RayEpsilon) {
                if (TWeightTests *watched = ts.WeightTests; watched && watched->depth == depth)
                    watched->sent = true;
                // Neither this direction nor the refracted one depends on the channel; the kept
                // traces rely on that, and a direction that varied by channel would make their
                // reuse wrong.
                Vector3 r = Normalized(direction - 2 * Dot(n, direction) * n);
                if (m.reflectionBlur > 0.001f)
                    r = GlossyDirection(r, 1 / m.reflectionBlur);
                const ChannelIntensities sub = trace(reflected, hitPrimitive, medium, hit.point, r, weight * reflect[i]);
                if (sub.c[i] >= 0)
                    result.c[i] += reflect[i] * sub.c[i];
            }
            if (weight * transmit[i] > set.RayEpsilon) {
                if (TWeightTests *watched = ts.WeightTests; watched && watched->depth == depth)
                    watched->sent = true;
                Vector3 t;
                const Material *next;
                if (cosN < 0) {
                    t = RefractDirection(direction, n, medium.ior_base, m.ior_base);
                    next = &m;
                } else {
                    // Leaving the material, the normal is turned to face the incoming ray, as
                    // RefractDirection expects. If the result still points outwards the ray goes
                    // on in the default medium; if it was reflected totally it stays in this
                    // material.
                    t = RefractDirection(direction, -n, medium.ior_base, scene.defaultMaterial.ior_base);
                    next = Dot(t, n) >= 0 ? &scene.defaultMaterial : &m;
                }
                const ChannelIntensities sub = trace(transmitted, hitPrimitive, *next, hit.point, t, weight * transmit[i]);
                result.c[i] += transmit[i] * sub.c[i];
            }
        }
    }
    // Applied to the hit's own light and to what came back from further rays, as both travel this
    // segment. Nested traces have already dimmed theirs, so the losses along a path multiply.
    for (size_t i = 0; i < 3; ++i)
        result.c[i] *= medium.TransmittanceAt(scene.settings.Wavelengths[i], segment);
    // Written after the nested traces, so that the pixel keeps the normal of the outermost hit and
    // not that of something seen in it.
    ts.PixelHit.vector = hit.normal;
    return result;
}

ChannelIntensities TracePrimaryRay(const TRtScene &scene, TTraceState &ts, Vector3 direction, int maxDepth)
{
    ts.PixelHit.vector = {};
    ts.PixelHit.id = 0;
    // Set again for each camera ray, because the first shading clears it.
    ts.PrimaryRay = true;
    return TraceRay(scene, ts, nullptr, scene.defaultMaterial, scene.eye, direction, 1, 0, 0, maxDepth);
}

// Bends the unit direction d at a surface whose unit normal n faces against it. From 1.5 into 1 at
// 45 degrees the sine becomes 0.707 * 1.5 = 1.06, above 1, so no refracted ray exists and the
// mirrored direction is answered.
Vector3 RefractDirection(Vector3 d, Vector3 n, float nFrom, float nTo)
{
    const float eta = nFrom / nTo;
    const float cosI = Dot(-d, n);
    // Rounding can push the cosine of unit vectors just past 1 or -1, where acos gives no number,
    // so both ends are held.
    const float thetaI = cosI < 1 ? std::acos(std::fmax(cosI, -1.0f)) : 0;
    const float s = std::sin(thetaI) * eta;
    if (s <= 1) {
        const float cosT = std::cos(std::asin(s));
        return eta * d - (eta * Dot(d, n) + cosT) * n;
    }
    return -Normalized(2 * Dot(n, d) * n - d);
}

Vector3 PerpendicularUnit(Vector3 v)
{
    // Close to the z axis the second form would be almost a zero vector, so z is swapped with x
    // instead: (0, 0, 1) gives (1, 0, 0), while (1, 0, 0) takes the other way and gives (0, 1, 0).
    if (std::fabs(v.x) < 0.015625f && std::fabs(v.y) < 0.015625f)
        return Normalized({v.z, 0, -v.x});
    return Normalized({-v.y, v.x, 0});
}

// Tilts the axis by halfAngle and turns it round by azimuth in the frame of u and w. The axis must
// have unit length, or w would differ in length from u and the cone would be distorted.
Vector3 ConeDirection(Vector3 axis, float halfAngle, float azimuth)
{
    const Vector3 u = PerpendicularUnit(axis);
    const Vector3 w = Cross(axis, u);
    return Normalized(std::cos(halfAngle) * axis + (std::sin(halfAngle) * std::cos(azimuth)) * u -
                      (std::sin(halfAngle) * std::sin(azimuth)) * w);
}

// Both angles come from c alone, with no random draw, so equal input gives an equal direction and
// the channels of one hit share their blurred ray.
Vector3 GlossyDirection(Vector3 a, float c)
{
    const float theta = std::cos(c), phi = 6.2831853f * std::sin(c);
    const Vector3 u = std::fabs(a.x) < 0.015625f && std::fabs(a.y) < 0.015625f ? Vector3{a.z, 0, -a.x} : Vector3{-a.y, a.x, 0};
    const Vector3 w = Cross(a, u);
    return Normalized(std::cos(theta) * a + (std::sin(theta) * std::cos(phi)) * u - (std::sin(theta) * std::sin(phi)) * w);
}

Vector3 WavelengthToRgb(float lambda)
{
    return {SpectralValue(0.68292f, 0, 0, lambda), SpectralValue(0, 1, 0, lambda), SpectralValue(0, 0, 1.16667f, lambda)};
}
