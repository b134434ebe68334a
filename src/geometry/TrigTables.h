#pragma once
// Sine, cosine and tangent looked up by whole multiples of one angle step (the dimension and
// draft drawing code turns by such steps).
#include <vector>

struct TTrigTables {
    // One degree, in radians.
    double AngleStep = 3.14159265358979323846 / 180;
    std::vector<float> Sine, Cosine, Tangent;

    // Entries i = 0 .. trunc(2 pi / step + 1) - 1 of i x step; the old tables are dropped first.
    // A step that is not positive and finite leaves the tables empty.
    void BuildTrigTables();
};
