#pragma once
// Small helpers shared by the vector and geometry tests.
#include "geometry/D3DMath.h"

#include <gtest/gtest.h>

namespace VectorTesting {

inline const D3DVECTOR X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1}, O{0, 0, 0};

inline D3DVECTOR V(float x, float y, float z) { return {x, y, z}; }

inline void ExpectVector(const D3DVECTOR &v, float x, float y, float z, float tol = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

} // namespace VectorTesting
