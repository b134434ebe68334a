// What the catalogue editor reads: placements.
#include "objects/ProductEditing.h"

#include <gtest/gtest.h>

using namespace Objects;

TEST(ObjectsEditing, PlacementRoundTrips)
{
    EXPECT_EQ(PlacementOf(0), TPlacement::OnFloor);
    EXPECT_EQ(PlacementOf(-32767), TPlacement::UnderCeiling);
    EXPECT_EQ(PlacementOf(700), TPlacement::Fixed);
    // Between the two special heights, yet still Fixed.
    EXPECT_EQ(PlacementOf(-0.5), TPlacement::Fixed);
    // HeightOf needs the height as well, since Fixed alone cannot tell 700 from 900.7.
    for (double h : {0.0, -32767.0, 700.0, 900.7}) EXPECT_EQ(HeightOf(PlacementOf(h), h), h);
}
