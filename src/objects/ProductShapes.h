#pragma once
// Parametric parts of catalogue models: boxes, cylinders and extruded outlines, each one named
// part of a multi-part object with one material group. Lengths in metres, Y up; faces wind
// clockwise seen from outside, as the engine draws them, and vertex normals point outwards.
#include "scene/Shkaf.h"

#include <QPointF>
#include <QString>
#include <vector>

namespace Objects {

// The parts' texture coordinates: one repeat every TextureRepeat metres of a face, the texture
// size of the default catalogue's board decors, so that a product's wood shows as its boards do.
constexpr float TextureRepeat = 0.8f;

// An axis box between two corners.
void AddBox(shkaf &object, const D3DVECTOR &lo, const D3DVECTOR &hi, const QString &part, const QString &material);
// An upright cylinder: centre of the bottom, radius, height, number of sides (at least 3).
void AddCylinder(shkaf &object, const D3DVECTOR &base, float radius, float height, int sides, const QString &part,
                 const QString &material);
// An outline in the XY plane (counter-clockwise, convex or star-shaped about its first point's
// centroid) extruded along Z from z0 to z1.
void AddExtrusion(shkaf &object, const std::vector<QPointF> &outline, float z0, float z1, const QString &part,
                  const QString &material);
// The object's box over all parts (an empty object gives lo > hi).
void ObjectBounds(const shkaf &object, D3DVECTOR &lo, D3DVECTOR &hi);

}
