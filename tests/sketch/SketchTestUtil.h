#pragma once
// What the sketch tests share: pi and points compared within a tolerance.
#include "sketch/SketchGeometry.h"

#include <gtest/gtest.h>

constexpr double Pi = SketchPi;

inline void ExpectNear(const TSketchVector &actual, const TSketchVector &expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}
