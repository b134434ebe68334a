// Initialisers of the engine's device records.
#include "engine/EngineMath.h"


void InitMaterial(D3DMATERIAL7 &m, float r, float g, float b, float a)
{
    m = D3DMATERIAL7();
    m.diffuse = {r, g, b, a};
}

void InitLight(D3DLIGHT7 &l, int32_t type, float x, float y, float z)
{
    l = D3DLIGHT7();
    l.dltType = type;
    l.dcvDiffuse = l.dcvSpecular = l.dcvAmbient = {1, 1, 1, 0};
    l.dvPosition = l.dvDirection = {x, y, z};
    // A directional light keeps only the direction; its position is cleared again.
    if (type == D3DLIGHT_DIRECTIONAL)
        l.dvPosition = {};
    l.dvAttenuation0 = 1;
    // About 1.84e19, the largest range whose square still fits in a float.
    l.dvRange = std::sqrt(3.402823466e+38f);
}
