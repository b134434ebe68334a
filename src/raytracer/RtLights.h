#pragma once
// Lamps: spheres shrunk to their position and marked as lights; spot and directional lamps add
// their direction and cone.
#include "RtSphere.h"

class CSpotLight : public Sphere {
public:
    CSpotLight() { kind = KindSpotLight; }
    Vector3 direction;  // the cone's axis, any length
    float outerHalfAngle = 0, innerHalfAngle = 0;
    float falloff = 0;
};

class CDirectLight : public Sphere {
public:
    CDirectLight() { kind = KindDirectLight; }
    // The light's way, from the lamp towards the point `direction`; made before tracing.
    void PrepareDirection();
    Vector3 direction;
    Vector3 unitDirection;
};

// The lamp position: its sphere's translation.
inline Vector3 LampPosition(const Surface &lamp) { return lamp.toWorld.row[3]; }
// The share of a directional lamp at the hit: 0 for a surface facing away.
float DirectLightIntensity(const CDirectLight &lamp, const HitRecord &hit);
// The share of a spot lamp at the hit, in all three components; 0 outside the outer cone.
Vector3 SpotLightIntensity(const CSpotLight &lamp, const HitRecord &hit);
