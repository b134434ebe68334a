/*
 * Finds the nearest triangle of a mesh along a ray and fills the hit record that shading reads.
 * Prepare sets the box and sphere once the indices and vertices are in place; for camera rays
 * ProjectVertices and then UpdateScreenRect must also have run, since those rays are sorted out by
 * pixel rectangle instead of by box. IntersectWithin moves the ray into object space, tests the
 * cached triangles and hands the winner to FillHit, which blends the corner data and lays the
 * layer pictures over it.
 */
#include "RtMesh.h"

#include "RtMaterial.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Solve divides by a determinant and by one component of edge 1, so each score is the size of that
// product and the largest gives the steadiest division. For edges (2, 0, 0) and (0, 3, 0) case 0
// wins with det 6, and the offset (1, 1.5, 0) solves to a = 0.5, b = 0.5. The order of the scores
// must match the cases in Solve.
void EdgeSolver::Choose(Vector3 e1, Vector3 e2)
{
    const float dxy = e2.y * e1.x - e2.x * e1.y;
    const float dyz = e2.z * e1.y - e2.y * e1.z;
    const float dxz = e2.z * e1.x - e2.x * e1.z;
    const float dets[6]{dxy, dyz, dxz, -dxy, -dyz, -dxz};
    const float scores[6]{std::fabs(e1.x * dxy), std::fabs(e1.y * dyz), std::fabs(e1.x * dxz),
                          std::fabs(e1.y * dxy), std::fabs(e1.z * dyz), std::fabs(e1.z * dxz)};
    uint8_t best = 0;
    for (uint8_t c = 1; c < 6; ++c)
        if (scores[c] > scores[best])
            best = c;
    projectionCase = best;
    det = dets[best];
}

void PolyMesh::Prepare()
{
    // Without indices there is no first vertex to start from, so box and sphere stay as they were.
    if (indices.empty())
        return;
    Vector3 min = vertices[indices[0]], max = min;
    for (int32_t i : indices)
        GrowBox(min, max, vertices[i].x, vertices[i].y, vertices[i].z);
    boxMin = min;
    boxMax = max;
    bound.centre = 0.5f * (min + max);
    const Vector3 d = max - min;
    // Half the squared diagonal is twice the squared distance to a corner, so the sphere encloses
    // the box with room to spare: a 2 x 2 x 2 box stores 6 while its corners lie at 3.
    bound.radiusSquared = 0.5f * Dot(d, d);
}

// The cache holds copies of the vertex data, and IntersectWithin builds it only when it is empty;
// after vertices or indices change it has to be released or built again.
void PolyMesh::BuildTriangleCache()
{
    const int count = int(indices.size()) / 3;
    triangles.resize(size_t(count));
    for (int k = 0; k < count; ++k) {
        MeshTriangle &t = triangles[size_t(k)];
        t.base = vertices[indices[size_t(3 * k)]];
        t.edge1 = vertices[indices[size_t(3 * k + 1)]] - t.base;
        t.edge2 = vertices[indices[size_t(3 * k + 2)]] - t.base;
        t.normal = Normalized(Cross(t.edge1, t.edge2));
        t.faceNumber = k;
        t.firstIndex = 3 * k;
        t.solver.Choose(t.edge1, t.edge2);
    }
}

namespace {
// A projected coordinate as a pixel number; out-of-range values (a vertex in the eye's plane)
// are held at the int range instead of overflowing.
int32_t PixelOf(float v)
{
    // NaN is the one value unequal to itself; it arises from 0/0 when a vertex projects with zero
    // offset and zero depth.
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483520.0f)
        return -2147483647;
    return int32_t(v);
}

// Interpolation over the triangle's vertices by the weights of its second and third vertex.
Vector3 Blend(Vector3 pa, Vector3 pb, Vector3 pc, float a, float b)
{
    // The first vertex gets the remaining weight 1 - a - b: a = 0.25 and b = 0.5 leave it 0.25.
    return pa + a * (pb - pa) + b * (pc - pa);
}
}

void PolyMesh::ProjectVertices(const TRenderCamera &camera)
{
    if (!screenPositions)
        screenPositions = std::make_shared<ScreenPositions>();
    screenPositions->resize(size_t(std::max(vertexCount, 0)));
    // The camera rays' own scale: the view plane spans the shorter side, and the halves are
    // exact, so that the pixel rectangles never drop a pixel the rays reach.
    const float halfW = 0.5f * float(camera.width), halfH = 0.5f * float(camera.height);
    // In an 800 x 600 picture with view plane size 1, f is 600, and a vertex at camera position
    // (0.5, 0, 1) lands on pixel (700, 300).
    const float f = float(std::min(camera.width, camera.height)) / camera.viewPlaneSize;
    const Vector3 look = camera.lookAt - camera.eye;
    for (int i = 0; i < vertexCount; ++i) {
        const Vector3 p = vertices[i];
        const Vector3 cam = camera.ViewTransform.Point(p);
        const float x = halfW + f * cam.x / cam.z;
        const float y = halfH + f * cam.y / cam.z;
        ScreenPoint &s = (*screenPositions)[size_t(i)];
        if (Dot(look, p - camera.eye) >= 0) {
            s = {PixelOf(x), PixelOf(y)};
        } else {
            // Behind the eye: pushed to the far border.
            s.x = x >= 0 ? 0 : camera.width;
            s.y = y >= 0 ? 0 : camera.height;
        }
    }
}

// Relies on ProjectVertices having filled the positions; otherwise the rectangle is left alone,
// and its initial inverted limits reject every pixel, so camera rays would miss the mesh.
void PolyMesh::UpdateScreenRect()
{
    if (!screenPositions || indices.empty() || screenPositions->size() < size_t(vertexCount))
        return;
    // The pixel around the first vertex widens the rectangle; a vertex far off screen sits at the
    // int range's end, so the widening is done in a wider type and clamped back.
    const ScreenPoint first = (*screenPositions)[size_t(indices[0])];
    int64_t minX = int64_t(first.x) - 1, minY = int64_t(first.y) - 1, maxX = int64_t(first.x) + 1, maxY = int64_t(first.y) + 1;
    for (size_t i = 1; i < indices.size(); ++i) {
        const ScreenPoint p = (*screenPositions)[size_t(indices[i])];
        minX = std::min<int64_t>(minX, p.x);
        minY = std::min<int64_t>(minY, p.y);
        maxX = std::max<int64_t>(maxX, p.x);
        maxY = std::max<int64_t>(maxY, p.y);
    }
    const auto narrow = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    screenRect = {narrow(minX), narrow(minY), narrow(maxX), narrow(maxY)};
}

float PolyMesh::Intersect(Vector3 direction, Vector3 origin, TTraceState &ts)
{
    return IntersectWithin(direction, origin, ts, 3.4028235e38f);
}

float PolyMesh::IntersectWithin(Vector3 direction, Vector3 origin, TTraceState &ts, float limit)
{
    const Vector3 d = toObject.Direction(direction);
    const Vector3 o = toObject.Point(origin);
    // This writes to the mesh during a trace, so threads sharing it need the cache built
    // beforehand.
    if (triangles.empty() && !indices.empty())
        BuildTriangleCache();
    if (ts.PrimaryRay) {
        if (screenRect.Rejects(ts.CurrentColumn, ts.CurrentRow))
            return -1;
    } else if (RayBoxDistance(o, d, boxMin, boxMax) < 0) {
        return -1;
    }
    // A transparent material is hit from both sides, which lets a ray inside the body find its way
    // out; otherwise only triangles facing the ray count.
    const bool twoSided = material && material->transparence[0] > 0;
    float best = -1, bestA = 0, bestB = 0;
    const MeshTriangle *hit = nullptr;
    Vector3 bestP;
    for (const MeshTriangle &t : triangles) {
        const float dn = Dot(t.normal, d);
        if (dn == 0 || !(twoSided || dn < 0))
            continue;
        // Distance to the triangle's plane: from (0, 0, 5) along (0, 0, -1) to a base at the
        // origin with normal (0, 0, 1) it is -5 / -1 = 5.
        const float dist = Dot(t.base - o, t.normal) / dn;
        // A triangle too near, beyond the limit or not nearer than the best is never taken.
        if (!(dist >= 0.0001f) || dist > limit || (best >= 0 && !(dist < best)))
            continue;
        const Vector3 p = o + dist * d;
        float a, b;
        t.solver.Solve(p - t.base, t.edge1, t.edge2, a, b);
        // Written as a negated range test so that NaN weights from a degenerate triangle are
        // dropped too.
        if (!(a >= 0 && a <= 1 && b >= 0 && b <= 1 && a + b <= 1))
            continue;
        best = dist;
        hit = &t;
        bestA = a;
        bestB = b;
        bestP = p;
    }
    // A miss returns before the hit record is touched, so an earlier hit stays in it.
    if (!hit)
        return -1;
    return FillHit(ts, *hit, best, bestA, bestB, bestP);
}

void PolyMesh::FillHitCorners(HitRecord &h, const Transform3x4 &toWorld, const Transform3x4 &normalTransform,
                              Vector3 faceNormal, int32_t face, float distance, float a, float b, Vector3 p,
                              const Vector3 *normals, const Vector3 *texCoords)
{
    h.distance = distance;
    h.faceIndex = face;
    h.point = toWorld.Point(p);
    // Blended corner normals do not go through normalTransform and so must already be in the
    // record's space; only the face normal is turned, after being negated.
    if (normals)
        h.normal = Normalized(Blend(normals[0], normals[1], normals[2], a, b));
    else
        h.normal = normalTransform.Point(-faceNormal);
    h.surfaceU = a;
    h.surfaceV = b;
    if (texCoords) {
        const Vector3 t = Blend(texCoords[0], texCoords[1], texCoords[2], a, b);
        h.texU = t.x;
        h.texV = t.y;
    } else {
        h.texU = a;
        h.texV = b;
    }
    // DiffuseAt reads the fourth component as the sign of a covering layer, so a value left from
    // an earlier hit would colour this one.
    for (float &c : h.layerColor)
        c = 0;
}

float PolyMesh::FillHit(TTraceState &ts, const MeshTriangle &hit, float distance, float a, float b, Vector3 p) const
{
    const float best = distance, bestA = a, bestB = b;
    HitRecord &h = ts.CurrentHit;
    const int e = hit.firstIndex;
    Vector3 cornerNormals[3], cornerTex[3];
    for (int v = 0; v < 3; ++v) {
        if (normals)
            cornerNormals[v] = normals[NormalIndex(e + v)];
        if (texCoords)
            cornerTex[v] = texCoords[TexIndex(e + v)];
    }
    FillHitCorners(h, toWorld, normalTransform, hit.normal, hit.faceNumber, best, bestA, bestB, p,
                   normals ? cornerNormals : nullptr, texCoords ? cornerTex : nullptr);
    // Later layers overwrite earlier ones, the fourth component included, so the last layer
    // covering the point decides.
    for (const MeshLayer &layer : layers) {
        if (!layer.picture || !layer.picture->HasPixels() || !layer.texCoords)
            continue;
        const Vector3 uv = Blend(layer.texCoords[TexIndex(e)], layer.texCoords[TexIndex(e + 1)],
                                 layer.texCoords[TexIndex(e + 2)], bestA, bestB);
        // Layers do not repeat: outside 0..1 the colour found so far stands.
        if (!(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1))
            continue;
        const int column = std::min(int(FractionalPart(uv.x) * float(layer.picture->width)), layer.picture->width - 1);
        const int row = std::min(int(FractionalPart(uv.y) * float(layer.picture->height)), layer.picture->height - 1);
        const uint32_t pixel = layer.picture->Pixel(column, row);
        h.layerColor[0] = float((pixel >> 16) & 0xff) / 255;
        h.layerColor[1] = float((pixel >> 8) & 0xff) / 255;
        h.layerColor[2] = float(pixel & 0xff) / 255;
        h.layerColor[3] = float((pixel >> 24) & 0xff) / 255;
    }
    return best;
}

void PolyMesh::ExtendBounds(Vector3 &min, Vector3 &max)
{
    // Runs over the whole vertex array, including vertices that no index refers to, unlike
    // Prepare; min and max must hold a starting box.
    for (int i = 0; i < vertexCount; ++i) {
        const Vector3 p = toWorld.Point(vertices[i]);
        GrowBox(min, max, p.x, p.y, p.z);
    }
}

float PolyMesh::IntersectBound(Vector3 origin, Vector3 direction, TTraceState &)
{
    if (!bound.Test(origin, direction))
        return -1;
    return bound.Intersect(origin, direction) + bound.radiusSquared;
}
