/*
 * Computes the share of a lamp's light that a hit takes: the cosine between normal and light, 0
 * when facing away, and for spot lamps also a fade between the inner and outer cone.
 */
#include "RtLights.h"

#include <cmath>

void CDirectLight::PrepareDirection()
{
    unitDirection = Normalized(direction - LampPosition(*this));
}

float DirectLightIntensity(const CDirectLight &lamp, const HitRecord &hit)
{
    const Vector3 way = Normalized(lamp.direction - LampPosition(lamp));
    const float w = -Dot(hit.normal, way);
    return w > 0 ? w : 0;
}

Vector3 SpotLightIntensity(const CSpotLight &lamp, const HitRecord &hit)
{
    const Vector3 p = LampPosition(lamp), x = hit.point;
    const Vector3 toPoint = x - p;
    const float span = std::sqrt(Dot(toPoint, toPoint)) * std::sqrt(Dot(lamp.direction, lamp.direction));
    // A point at the lamp or a cone without an axis gets no light (no 0/0).
    if (!(span > 0))
        return {0, 0, 0};
    const float cosA = Dot(lamp.direction, toPoint) / span;
    if (!(std::cos(lamp.outerHalfAngle) < cosA))
        return {0, 0, 0};
    const float w = Dot(hit.normal, Normalized(p - x));
    if (w < 0)
        return {0, 0, 0};
    const float alpha = std::fabs(std::acos(std::fmin(cosA, 1.0f)));
    float factor = 1;
    const float width = lamp.outerHalfAngle - lamp.innerHalfAngle;
    // With half angles 0.4 and 0.6, alpha 0.5 and falloff 2 the factor is (0.1 / 0.2)^2 = 0.25;
    // equal angles skip the fade, whose width would divide by zero.
    if (alpha >= lamp.innerHalfAngle && width != 0)
        factor = std::pow(std::fabs((lamp.outerHalfAngle - alpha) / width), lamp.falloff);
    return {w * factor, w * factor, w * factor};
}
