#pragma once
// Matrix operations on descriptions that the scene tree needs beside the geometry kernel's.
#include "geometry/D3DMath.h"

class CFurnitureAbout;

// The description's local matrix; identity for none.
D3DMATRIX GetObjectMatrix(const CFurnitureAbout *about);
// Rewrites position, angles, scale and rotation matrix so that the local matrix becomes
// (local matrix) x m about the same pivot.
void ApplyMatrixToAbout(const D3DMATRIX &m, CFurnitureAbout *about);
// Unit, right-handed axes from three axis vectors; returns their former lengths.
D3DVECTOR OrthonormalizeAxes(D3DVECTOR &a, D3DVECTOR &b, D3DVECTOR &c);
// Whether the 3x3 part of a matrix keeps a right-handed frame; false (and valid false) when
// an axis collapses.
bool IsRightHanded(const D3DMATRIX &m, bool &valid);
