// The texture flags of a loaded object's material slots.
#include "mainwindow/ObjectLoading.h"

#include <gtest/gtest.h>

TEST(ObjectLoading, SlotFlagsOfALoadedObjectGiveTheirLowBitsTo0x400)
{
    // If bit 1 or 2 is set, both are cleared and 0x400 is added: 5 gives 0x404. 0 becomes 0x410,
    // but 0x10 stays unchanged.
    const struct {
        int16_t given, loaded;
    } cases[] = {{0, 0x410}, {3, 0x400}, {1, 0x400}, {2, 0x400}, {5, 0x404}, {0x10, 0x10}, {0x400, 0x400},
                 {int16_t(0x8001), int16_t(0x8400)}};
    for (const auto &c : cases) EXPECT_EQ(ObjectLoading::LoadedMappingKind(c.given), c.loaded) << c.given;
}
