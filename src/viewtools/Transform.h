#pragma once
// A small 4x4 transform in doubles (row vectors: p' = p x M, translation in row 3, A x B applies
// A first) and a directed segment between two homogeneous points, as the axes gizmo needs them.
#include "geometry/D3DMath.h"

#include <array>
#include <cstddef>

class CTransform {
public:
    CTransform() { SetIdentity(); }
    CTransform(const CTransform &) = delete;
    CTransform &operator=(const CTransform &) = delete;

    void SetIdentity();
    void SetTranslation(double x, double y, double z);
    // An infinite or overflowed angle leaves the identity.
    void SetRotationX(double angle);
    void SetRotationY(double angle);
    void SetRotationZ(double angle);
    double Get(int row, int column) const { return FM[size_t(4 * row + column)]; }
    // A float matrix stored row by row (the engine's layout).
    void SetFromMatrix(const float m[16]);
    // this = this x other; a matrix may be multiplied by itself.
    CTransform &Multiply(const CTransform &other);
    // Each point is x, y, z, w; no division by w.
    void TransformPoints(double *points, size_t count) const;

private:
    std::array<double, 16> FM{};
};

class C3dVector {
public:
    // start (x, y, z, w) then end; the vector is end minus start.
    std::array<double, 8> P{0, 0, 0, 1, 0, 0, 0, 1};

    C3dVector() = default;
    C3dVector(double x0, double y0, double z0, double x1, double y1, double z1) : P{x0, y0, z0, 1, x1, y1, z1, 1} {}
    C3dVector(const C3dVector &) = delete;
    C3dVector &operator=(const C3dVector &) = delete;

    double Length() const;
    C3dVector &Transform(const CTransform &t);
    // The end moves to start + (end - start) x factor; the start stays.
    C3dVector &Scale(double factor);
    C3dVector &Normalize();
};

// (x, y, z, 1) through the transform; w is dropped without division.
D3DVECTOR &TransformVector3(D3DVECTOR &p, const CTransform &t);
