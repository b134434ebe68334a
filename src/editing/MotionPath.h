#pragma once
// The way an animated object moves between two placements: each placement as a position and
// rotation angles of the object's description, the turn taken the short way round on every axis,
// and the matrix of a pose between them. The open-close animation and the node's animation page
// share it.
#include "geometry/D3DMath.h"

class CFurnitureAbout;

namespace MotionPath {
struct TPose {
    D3DVECTOR Position{0, 0, 0};
    D3DVECTOR Angles{0, 0, 0}; // radians about x, y, z
};
// What a copy of `about` placed by `matrix` derives of it.
TPose PoseOf(const D3DMATRIX &matrix, const CFurnitureAbout &about);
// Per axis the whole turn that brings a difference of angles within a half turn: -2π above π,
// +2π below -π, else 0 (π and 2π as floats).
D3DVECTOR SnapDirectionSigns(float x, float y, float z);
// The finish angles to play from `from`: within a half turn on every axis, or the mirrored turn
// when that one is shorter.
D3DVECTOR ShortestTurn(const D3DVECTOR &from, D3DVECTOR to);
// The pose at share t (0 start, 1 finish) between two poses.
TPose Between(const TPose &start, const TPose &finish, float t);
// The matrix of a copy of `about` in that pose (its scale and pivot kept).
D3DMATRIX MatrixOf(const CFurnitureAbout &about, const TPose &pose);
}
