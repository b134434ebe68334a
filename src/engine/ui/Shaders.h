#pragma once
// The views' shaders. Matrices are Direct3D's row-vector matrices uploaded unchanged, so a
// GLSL matrix is their transpose and M * v computes v · M.
#include <string>

namespace Shaders {

// Compiled as it stands for any lights and materials, and in variants for one drawing state,
// chosen by defines after the version line: UNLIT (lighting off), LIGHT_COUNT n (the lights in
// use), DIRECTIONAL_LIGHTS (all of them directional), NO_SPECULAR (a material without
// highlights), NO_CLIP_PLANE (no mirror's plane clips). The software rasteriser runs every side
// of a branch for every vertex and reads a light indexed by the loop's counter lane by lane, so
// each variant leaves out what its state never reaches; every variant computes what the full
// shader computes in that state.
inline const char *MeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTex;

uniform mat4 uWorld, uWorldViewProj;
uniform mat3 uNormalMatrix;
uniform bool uRemapDepth;
uniform bool uLighting, uLocalViewer;
uniform vec3 uEye, uViewDir;
uniform vec4 uDiffuse, uAmbient, uSpecular, uEmissive;
uniform float uPower;

struct Light {
    int type;           // 0 off, 1 point, 2 spot, 3 directional
    vec4 diffuse, specular, ambient;
    vec3 position, direction;
    float range, falloff;
    vec3 attenuation;
    float cosHalfTheta, cosHalfPhi;
};
uniform Light uLights[8];
uniform int uLightCount; // the lights in use come first
uniform vec3 uSceneAmbient; // lights the material's ambient colour, or its diffuse one without it
uniform vec4 uClipPlane; // world plane of a mirror's reflection (used while clipping is on)

out vec4 vColour;
out vec3 vSpecular;
out vec2 vTex;

void main()
{
    gl_Position = uWorldViewProj * vec4(aPos, 1.0);
    if (uRemapDepth)
        gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
#ifndef NO_CLIP_PLANE
    gl_ClipDistance[0] = dot(uWorld * vec4(aPos, 1.0), uClipPlane);
#endif
    vTex = aTex;
#ifdef UNLIT
    vColour = vec4(1.0);
    vSpecular = vec3(0.0);
#else
    if (!uLighting) {
        vColour = vec4(1.0);
        vSpecular = vec3(0.0);
        return;
    }
    vec4 world = uWorld * vec4(aPos, 1.0);
    vec3 P = world.xyz / world.w;
    vec3 N = normalize(uNormalMatrix * aNormal);
    vec3 toViewer = uLocalViewer ? normalize(uEye - P) : -uViewDir;
    vec3 ambient = vec3(0.0), diffuse = vec3(0.0), specular = vec3(0.0);
#ifdef LIGHT_COUNT
    for (int i = 0; i < LIGHT_COUNT; ++i) {
#else
    for (int i = 0; i < uLightCount; ++i) {
#endif
        Light l = uLights[i];
        vec3 L;
        float atten = 1.0;
#ifdef DIRECTIONAL_LIGHTS
        L = normalize(-l.direction);
#else
        if (l.type == 3) {
            L = normalize(-l.direction);
        } else {
            vec3 d = l.position - P;
            float dist = length(d);
            if (dist > l.range)
                continue;
            L = d / max(dist, 1e-12);
            float a = l.attenuation.x + l.attenuation.y * dist + l.attenuation.z * dist * dist;
            atten = a > 0.0 ? 1.0 / a : 1.0;
            if (l.type == 2) {
                float rho = dot(normalize(l.direction), -L);
                if (rho <= l.cosHalfPhi)
                    continue;
                if (rho <= l.cosHalfTheta) {
                    float s = (rho - l.cosHalfPhi) / max(l.cosHalfTheta - l.cosHalfPhi, 1e-6);
                    atten *= l.falloff == 1.0 ? s : pow(s, l.falloff);
                }
            }
        }
#endif
        ambient += atten * l.ambient.rgb;
        float nl = max(dot(N, L), 0.0);
        diffuse += atten * nl * l.diffuse.rgb;
#ifndef NO_SPECULAR
        if (nl > 0.0 && uPower > 0.0) {
            vec3 H = normalize(toViewer + L);
            specular += atten * pow(max(dot(N, H), 0.0), uPower) * l.specular.rgb;
        }
#endif
    }
    vec3 fill = any(greaterThan(uAmbient.rgb, vec3(0.0))) ? uAmbient.rgb : uDiffuse.rgb;
    vColour = vec4(uEmissive.rgb + fill * uSceneAmbient + uAmbient.rgb * ambient + uDiffuse.rgb * diffuse, uDiffuse.a);
    vSpecular = uSpecular.rgb * specular;
#endif
}
)";

// Compiled twice: with TEXTURED defined (after the version line) and without.
inline const char *MeshFragment = R"(
in vec4 vColour;
in vec3 vSpecular;
in vec2 vTex;
uniform vec4 uDiffuse;
uniform sampler2D uTexture;
uniform vec4 uId; // the mesh's colour in the shadows' identification picture, when one is drawn
layout(location = 0) out vec4 fragColour;
layout(location = 1) out vec4 idColour;
void main()
{
    vec3 c = vColour.rgb;
#ifdef TEXTURED
    c *= texture(uTexture, vTex).rgb;
#endif
    // Alpha is the material's, never the texture's.
    fragColour = vec4(c + vSpecular, uDiffuse.a);
    idColour = uId;
}
)";

inline const char *LineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uWorld, uView, uProj;
uniform bool uRemapDepth;
uniform vec4 uClipPlane;
void main()
{
    vec4 world = uWorld * vec4(aPos, 1.0);
    gl_Position = uProj * (uView * world);
    if (uRemapDepth)
        gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_ClipDistance[0] = dot(world, uClipPlane);
}
)";

inline const char *LineFragment = R"(#version 330 core
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; }
)";

// The benchmark's reference: one transform, a fixed directional light, nothing else.
inline const char *ReferenceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
out float vShade;
void main()
{
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vShade = max(dot(normalize(aNormal), vec3(0.0, 0.0, -1.0)), 0.2);
}
)";

inline const char *ReferenceFragment = R"(#version 330 core
in float vShade;
out vec4 fragColour;
void main() { fragColour = vec4(vec3(vShade), 1.0); }
)";

// Shows a view's picture in its widget; uDepth (0 unless set) is the quad's depth.
inline const char *BlitVertex = R"(#version 330 core
uniform float uDepth;
out vec2 vTex;
void main()
{
    vec2 p = vec2(float((gl_VertexID & 1) * 2 - 1), float((gl_VertexID >> 1) * 2 - 1));
    vTex = p * 0.5 + 0.5;
    gl_Position = vec4(p, uDepth, 1.0);
}
)";

// A cube reflection: the group's triangles over the reflection vertices, the cube texture
// looked up by the reflected view direction, blended by the reflection's strength.
inline const char *CubeVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aCoord;
uniform mat4 uWorld, uWorldViewProj;
uniform bool uRemapDepth;
uniform vec4 uClipPlane;
out vec3 vCoord;
void main()
{
    gl_Position = uWorldViewProj * vec4(aPos, 1.0);
    if (uRemapDepth)
        gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
    gl_ClipDistance[0] = dot(uWorld * vec4(aPos, 1.0), uClipPlane);
    vCoord = aCoord;
}
)";

inline const char *CubeFragment = R"(#version 330 core
in vec3 vCoord;
uniform samplerCube uCube;
uniform float uStrength;
out vec4 fragColour;
void main() { fragColour = vec4(texture(uCube, vCoord).rgb, uStrength); }
)";

inline const char *BlitFragment = R"(#version 330 core
in vec2 vTex;
uniform sampler2D uPicture;
out vec4 fragColour;
void main() { fragColour = vec4(texture(uPicture, vTex).rgb, 1.0); }
)";

// Lays a painted overlay (premultiplied, top row first) over the view, only on the tiles
// that hold paint: positions are view pixels, y downwards.
inline const char *OverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 aPixel;
uniform vec2 uSize;        // of the view
uniform vec2 uTextureSize; // of the overlay's storage, which may be larger
out vec2 vTex;
void main()
{
    vTex = aPixel / uTextureSize;
    vec2 at = aPixel / uSize;
    gl_Position = vec4(at.x * 2.0 - 1.0, 1.0 - at.y * 2.0, 0.0, 1.0);
}
)";

inline const char *OverlayFragment = R"(#version 330 core
in vec2 vTex;
uniform sampler2D uOverlay;
out vec4 fragColour;
void main() { fragColour = texture(uOverlay, vTex); }
)";

// A quad over the whole view (drawn with BlitVertex) in one colour, or with its alpha times
// the mask's (rows as read back: bottom row first).
inline const char *QuadFragment = R"(#version 330 core
in vec2 vTex;
uniform sampler2D uMask;
uniform bool uTextured;
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uTextured ? vec4(uColour.rgb, uColour.a * texture(uMask, vTex).a) : uColour; }
)";

// The softening of SoftenShadowMask per pixel, for the four channels of the mask at once:
// the marked share of the pixel's window within its object (up and down its column until
// another object, along each of those rows until another object; the pixel's own row counts
// only the pixel), in whole 255ths as the mask's alpha byte would hold it. The view is then
// darkened towards black as by one quad per channel.
// What the softening pass and a plain box pass over the same pictures share: the pictures, the
// mark test and the darkening by the marked shares of the four channels.
inline const char *SoftShadowCommon = R"(#version 330 core
uniform sampler2D uIds;
uniform sampler2D uMarks;
uniform int uRadius;
uniform int uChannels;
uniform float uAlpha;
out vec4 fragColour;
// A variant for one radius and one number of channels defines them (after the version line).
#ifndef RADIUS
#define RADIUS uRadius
#endif
#ifndef CHANNELS
#define CHANNELS uChannels
#endif

ivec4 Marked(ivec2 p) { return ivec4(step(0.5, texelFetch(uMarks, p, 0))); }

// What the view keeps of its colour: 1 where nothing darkens it.
float Kept(ivec4 shadowed, int count)
{
#ifdef FIXED_WINDOW
    // The whole 255ths of shadowed / count by a float division (a software rasteriser divides
    // integers lane by lane): for a window of at most 21 x 21 pixels the numerator is exact
    // and the quotient lies at least half of 1 / count from the next whole number, far beyond
    // the division's error.
    ivec4 alpha = ivec4(floor((vec4(shadowed * 255) + 0.5) / float(count)));
#else
    ivec4 alpha = shadowed * 255 / count;
#endif
    float kept = 1.0;
    for (int c = 0; c < CHANNELS; ++c)
        kept *= 1.0 - uAlpha * float(alpha[c]) / 255.0;
    return kept;
}

void Darken(ivec4 shadowed, int count)
{
    float kept = Kept(shadowed, count);
    if (kept >= 1.0)
        discard;
    fragColour = vec4(0.0, 0.0, 0.0, 1.0 - kept);
}

// The marked pixels of the window of p within its object, and their count.
#ifdef FIXED_WINDOW
// Every pixel of the square is read (at the picture's edge the nearest inside) and counted
// where the walk reaches it: a software rasteriser runs a loop that stops lane by lane far
// slower than straight code.
ivec4 Window(ivec2 p, vec3 id, out int count)
{
    ivec2 size = textureSize(uIds, 0);
    ivec4 shadowed = Marked(p);
    count = 1;
    for (int dir = -1; dir <= 1; dir += 2) {
        bool column = true;
        for (int k = 1; k <= RADIUS; ++k) {
            int y = p.y + dir * k;
            ivec2 q = ivec2(p.x, clamp(y, 0, size.y - 1));
            bool within = y >= 0 && y < size.y;
            bool same = texelFetch(uIds, q, 0).rgb == id;
            column = column && within && same;
            count += int(column);
            shadowed += int(column) * Marked(q);
            bool left = column, right = column;
            for (int j = 1; j <= RADIUS; ++j) {
                ivec2 l = ivec2(max(p.x - j, 0), q.y), r = ivec2(min(p.x + j, size.x - 1), q.y);
                bool leftSame = texelFetch(uIds, l, 0).rgb == id, rightSame = texelFetch(uIds, r, 0).rgb == id;
                left = left && p.x - j >= 0 && leftSame;
                right = right && p.x + j < size.x && rightSame;
                count += int(left) + int(right);
                shadowed += int(left) * Marked(l) + int(right) * Marked(r);
            }
        }
    }
    return shadowed;
}
#else
ivec4 Window(ivec2 p, vec3 id, out int count)
{
    ivec2 size = textureSize(uIds, 0);
    ivec4 shadowed = Marked(p);
    count = 1;
    for (int dir = -1; dir <= 1; dir += 2) {
        for (int k = 1; k <= RADIUS; ++k) {
            int y = p.y + dir * k;
            if (y < 0 || y >= size.y || texelFetch(uIds, ivec2(p.x, y), 0).rgb != id)
                break;
            count += 1;
            shadowed += Marked(ivec2(p.x, y));
            for (int j = 1; j <= RADIUS; ++j) {
                int x = p.x - j;
                if (x < 0 || texelFetch(uIds, ivec2(x, y), 0).rgb != id)
                    break;
                count += 1;
                shadowed += Marked(ivec2(x, y));
            }
            for (int j = 1; j <= RADIUS; ++j) {
                int x = p.x + j;
                if (x >= size.x || texelFetch(uIds, ivec2(x, y), 0).rgb != id)
                    break;
                count += 1;
                shadowed += Marked(ivec2(x, y));
            }
        }
    }
    return shadowed;
}
#endif
)";

inline const char *SoftShadowMain = R"(
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 id = texelFetch(uIds, p, 0).rgb;
    if (id == vec3(0.0))
        discard; // the background takes no shadow
    int count;
    ivec4 shadowed = Window(p, id, count);
    Darken(shadowed, count);
}
)";

// The softening in two passes, for a view whose shadows' edges are a small part of it; the
// variants define RADIUS and CHANNELS. The first goes over every pixel: one whose whole
// square window holds its own mark in every channel is darkened by its own marks, which is
// what the softening gives it, and marks its stencil; the background and an undarkened pixel
// draw nothing, but mark their stencil too. The second pass softens the pixels left unmarked.
// Neither discards, so the second's stencil test comes before its shading. Drawn with alpha 0,
// a blend leaves the view's colour as it is.
inline const char *SoftShadowFlatMain = R"(
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 id = texelFetch(uIds, p, 0).rgb;
    vec4 mark = texelFetch(uMarks, p, 0);
    ivec4 own = Marked(p);
    // A window reaching beyond the picture's edge is left to the softening.
    ivec2 size = textureSize(uMarks, 0);
    bool inside = all(greaterThanEqual(p, ivec2(RADIUS))) && all(lessThan(p, size - RADIUS));
    vec4 differ = vec4(0.0);
    for (int j = -RADIUS; j <= RADIUS; ++j)
        for (int i = -RADIUS; i <= RADIUS; ++i)
            differ += abs(texelFetch(uMarks, p + ivec2(i, j), 0) - mark);
    if ((differ != vec4(0.0) || !inside) && id != vec3(0.0))
        discard;
    fragColour = vec4(0.0, 0.0, 0.0, id == vec3(0.0) ? 0.0 : 1.0 - Kept(own, 1));
}
)";

inline const char *SoftShadowEdgeMain = R"(
void main()
{
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 id = texelFetch(uIds, p, 0).rgb;
    int count;
    ivec4 shadowed = Window(p, id, count);
    fragColour = vec4(0.0, 0.0, 0.0, 1.0 - Kept(shadowed, count));
}
)";

inline std::string SoftShadowFragment() { return std::string(SoftShadowCommon) + SoftShadowMain; }
// The two passes' fragment shaders for radius r and the number of channels.
inline std::string SoftShadowPassFragment(bool edges, int r, int channels)
{
    std::string common = SoftShadowCommon;
    const size_t line = common.find('\n') + 1;
    common.insert(line, "#define RADIUS " + std::to_string(r) + "\n#define CHANNELS " + std::to_string(channels) +
                            "\n#define FIXED_WINDOW\n");
    return common + (edges ? SoftShadowEdgeMain : SoftShadowFlatMain);
}

}
