/*
 * Grows boxes, meets rays with bounding spheres, and moves or scales surfaces while keeping
 * toObject the inverse of toWorld.
 */
#include "RtTypes.h"

namespace {
void GrowAxis(float &min, float &max, float value)
{
    if (!(value >= min))
        min = value;
    if (value > max)
        max = value;
}
}

void GrowBox(Vector3 &min, Vector3 &max, float x, float y, float z)
{
    GrowAxis(min.x, max.x, x);
    GrowAxis(min.y, max.y, y);
    GrowAxis(min.z, max.z, z);
}

float BoundSphere::Intersect(Vector3 origin, Vector3 direction) const
{
    const Vector3 w = centre - origin;
    const float c2 = Dot(w, w);
    // For a unit direction, l reaches the point nearest the centre and o is half the chord. Centre
    // 5 ahead, radiusSquared 4: m = 4 - 25 + 25, o = 2, result 3.
    const float l = Dot(w, direction);
    const float m = radiusSquared - c2 + l * l;
    if (m <= 0)
        return -1;
    const float o = std::sqrt(m);
    float result;
    if (l >= o)
        result = std::fabs(l - o) < 0.000001f ? l + o : l - o;
    else
        result = std::fabs(l + o) < 0.000001f ? l - o : l + o;
    return result;
}

bool BoundSphere::Test(Vector3 origin, Vector3 direction) const
{
    const Vector3 w = origin - centre;
    if (Dot(w, w) <= radiusSquared)
        return true;
    return Intersect(origin, direction) >= 0;
}

void Surface::Translate(float dx, float dy, float dz)
{
    toWorld.row[3] = toWorld.row[3] + Vector3{dx, dy, dz};
    // The inverse undoes the move first, so the old toObject maps the negated offset.
    toObject.row[3] = toObject.Point({-dx, -dy, -dz});
}

void Surface::Scale(float sx, float sy, float sz)
{
    for (Vector3 &r : toWorld.row)
        r = {r.x * sx, r.y * sy, r.z * sz};
    // Object-space input is unscaled before its rows apply, so whole rows are divided.
    toObject.row[0] = (1 / sx) * toObject.row[0];
    toObject.row[1] = (1 / sy) * toObject.row[1];
    toObject.row[2] = (1 / sz) * toObject.row[2];
}
