// The scene's mesh lists: found and removed by address, read in insertion order.
#include "engine/IndexedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

// Random runs of additions, removals (also of elements not held), replacements and reads
// against a plain vector: same order, same answers. Many elements share table homes, so the
// removals move entries back along their probe runs.
TEST(IndexedList, BehavesAsAVectorSearchedByAddress)
{
    std::vector<int> pool(600);
    std::mt19937 random(7);
    for (int run = 0; run < 40; ++run) {
        TIndexedList<int *> list;
        std::vector<int *> plain;
        const int steps = 50 + run * 40;
        for (int step = 0; step < steps; ++step) {
            int *p = &pool[random() % (run % 2 ? pool.size() : 40)];
            const int what = int(random() % 10);
            if (what < 5) {
                if (std::find(plain.begin(), plain.end(), p) != plain.end()) continue; // held once
                list.push_back(p);
                plain.push_back(p);
            } else if (what < 8) {
                const auto at = std::find(plain.begin(), plain.end(), p);
                EXPECT_EQ(list.Remove(p), at != plain.end());
                if (at != plain.end()) plain.erase(at);
            } else if (what == 8 && !plain.empty()) {
                // Emptying from the back, as a scene's last meshes go.
                EXPECT_TRUE(list.Remove(plain.back()));
                plain.pop_back();
            } else {
                ASSERT_EQ(list.Items(), plain) << "run " << run << " step " << step;
            }
            ASSERT_EQ(list.size(), plain.size());
            for (int probe = 0; probe < 3; ++probe) {
                int *q = &pool[random() % pool.size()];
                ASSERT_EQ(list.Contains(q), std::find(plain.begin(), plain.end(), q) != plain.end());
            }
        }
        EXPECT_EQ(list.Items(), plain);
        if (!plain.empty()) {
            EXPECT_EQ(list.front(), plain.front());
            EXPECT_EQ(list.back(), plain.back());
        }
        const auto even = [&pool](int *p) { return (p - pool.data()) % 2 == 0; };
        list.KeepIf(even);
        std::erase_if(plain, [&even](int *p) { return !even(p); });
        EXPECT_EQ(list.Items(), plain);
        for (int *p : plain) EXPECT_TRUE(list.Contains(p));
    }
}

TEST(IndexedList, OwnedElementsGoWhenRemovedAndKeepTheirPlaceWhenReplaced)
{
    TIndexedList<std::unique_ptr<int>> list;
    std::vector<int *> raw;
    for (int i = 0; i < 5; ++i) {
        auto item = std::make_unique<int>(i);
        raw.push_back(item.get());
        list.push_back(std::move(item));
    }
    EXPECT_TRUE(list.Remove(raw[1]));
    EXPECT_FALSE(list.Remove(raw[1]));
    EXPECT_FALSE(list.Contains(raw[1]));
    auto fresh = std::make_unique<int>(9);
    int *nine = fresh.get();
    EXPECT_TRUE(list.Replace(raw[3], std::move(fresh)));
    EXPECT_FALSE(list.Contains(raw[3]));
    EXPECT_TRUE(list.Contains(nine));
    std::vector<int> values;
    for (const auto &p : list) values.push_back(*p);
    EXPECT_EQ(values, (std::vector<int>{0, 2, 9, 4}));
    list.KeepIf([](const std::unique_ptr<int> &p) { return *p != 2; });
    values.clear();
    for (const auto &p : list) values.push_back(*p);
    EXPECT_EQ(values, (std::vector<int>{0, 9, 4}));
    EXPECT_TRUE(list.Contains(nine));
}
