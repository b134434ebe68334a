// The flat table behind the registries that find objects again by their identifiers.
#include "framework/PointerTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

// Random runs of settings, removals (also of keys not held, and of held keys naming another
// object) and look-ups against the standard map. Keys come from small ranges, from counted-up
// runs and from multiples of large powers of two, so that many share a home, runs of taken slots
// cross the table's end and removals move entries back along them.
TEST(PointerTable, AnswersAsTheStandardMap)
{
    std::mt19937_64 random(11);
    int objects[64];
    for (int run = 0; run < 36; ++run) {
        TPointerTable<int> table;
        std::unordered_map<uint64_t, int *> plain;
        const int steps = 200 + run * 300;
        const uint64_t range = run % 3 == 0 ? 50 : run % 3 == 1 ? 5000 : uint64_t(1) << 20;
        uint64_t counter = random();
        for (int step = 0; step < steps; ++step) {
            uint64_t key = run % 4 == 3 ? counter++ : random() % range;
            if (run % 4 == 1) key <<= 32;  // same low bits
            if (run % 4 == 2) key = ~key;  // near the top of the range
            int *object = &objects[random() % 64];
            const int what = int(random() % 8);
            if (what < 4) {
                table.assign(key, object);
                plain[key] = object;
            } else if (what < 7) {
                // Removed only when the key names this very object.
                const auto it = plain.find(key);
                const bool held = it != plain.end() && (what == 6 || it->second == object);
                int *named = it != plain.end() && what == 6 ? it->second : object;
                EXPECT_EQ(table.erase(key, named), held) << "run " << run << " step " << step;
                if (held) plain.erase(it);
            } else {
                const auto it = plain.find(key);
                ASSERT_EQ(table.find(key), it == plain.end() ? nullptr : it->second) << "run " << run << " step " << step;
            }
            ASSERT_EQ(table.size(), plain.size());
        }
        for (const auto &[key, object] : plain) ASSERT_EQ(table.find(key), object);
        // Emptied entry by entry.
        for (const auto &[key, object] : plain) {
            ASSERT_TRUE(table.erase(key, object));
            EXPECT_FALSE(table.contains(key));
        }
        EXPECT_TRUE(table.empty());
        EXPECT_FALSE(table.erase(3, &objects[0]));
        table.assign(7, nullptr);  // null is no object
        EXPECT_TRUE(table.empty());
    }
}
