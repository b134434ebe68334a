/*
 * Rebuilds one table object with a series of steps and checks that all three tables get the same
 * expected size and hold the float value of sine, cosine and tangent at index times step. Reusing
 * the object shows that a rebuild leaves no old entries behind.
 */
#include "geometry/TrigTables.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TrigTables, EntriesRunOverTheWholeTurnAndARebuildReplacesThem)
{
    const double pi = 3.14159265358979323846;
    struct Case { double step; size_t count; } cases[] = {
        {pi / 180, 361},  // 0 .. 360 degrees
        {pi / 2, 5},      // trunc(4 + 1)
        {1.0, 7},         // trunc(2 pi + 1) = trunc(7.28)
        {0.0, 0}, {-1.0, 0}, {NAN, 0}, {1e-12, 0},
    };
    TTrigTables t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        t.AngleStep = c.step;
        t.BuildTrigTables();
        ASSERT_EQ(t.Sine.size(), c.count);
        ASSERT_EQ(t.Cosine.size(), c.count);
        ASSERT_EQ(t.Tangent.size(), c.count);
        for (size_t i = 0; i < c.count; ++i) {
            const double a = double(i) * c.step;
            EXPECT_EQ(t.Sine[i], float(std::sin(a)));
            EXPECT_EQ(t.Cosine[i], float(std::cos(a)));
            EXPECT_EQ(t.Tangent[i], float(std::tan(a)));
        }
    }
    t.AngleStep = pi / 180;
    t.BuildTrigTables();
    EXPECT_FLOAT_EQ(t.Sine[90], 1);
    EXPECT_FLOAT_EQ(t.Cosine[180], -1);
    EXPECT_FLOAT_EQ(t.Tangent[45], 1);
    EXPECT_NEAR(t.Sine[360], 0, 1e-6);
}
