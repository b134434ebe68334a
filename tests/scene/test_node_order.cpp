// The ordered node list of the scene's read and no-mesh lists: nodes taken out anywhere, the order
// of the rest kept, positions stable until the next look, a reused address listed afresh.
#include "scene/NodeOrder.h"

#include <gtest/gtest.h>

namespace test_node_order {

struct TItem {
    int Id;
};

TEST(NodeOrder, TakingOutKeepsTheOrderOfTheRestAndTheirPositions)
{
    TItem items[6]{{0}, {1}, {2}, {3}, {4}, {5}};
    const auto ids = [](const std::vector<TItem *> &list) {
        std::vector<int> out;
        for (TItem *i : list) out.push_back(i->Id);
        return out;
    };
    const struct {
        const char *Name;
        std::vector<int> Out;
        std::size_t Keep; // positions kept afterwards (the read's cut), 6: all
        std::vector<int> Left;
    } cases[] = {
        {"nothing", {}, 6, {0, 1, 2, 3, 4, 5}},
        {"first and last", {0, 5}, 6, {1, 2, 3, 4}},
        {"every other", {1, 3, 5}, 6, {0, 2, 4}},
        {"all", {0, 1, 2, 3, 4, 5}, 6, {}},
        {"twice the same", {2, 2}, 6, {0, 1, 3, 4, 5}},
        {"before a cut", {1}, 4, {0, 2, 3}},
        {"after a cut", {4}, 3, {0, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TNodeOrder<TItem> list;
        for (TItem &i : items) list.push_back(&i);
        for (int id : c.Out) list.erase(&items[id]);
        // Holes count as positions until the next look at the list.
        EXPECT_EQ(list.size(), 6u);
        list.resize(c.Keep);
        EXPECT_EQ(ids(list.Items()), c.Left);
        EXPECT_EQ(list.empty(), c.Left.empty());
        // After the look, what is left can still be taken out where it now stands.
        if (!c.Left.empty()) {
            list.erase(&items[c.Left.back()]);
            std::vector<int> less = c.Left;
            less.pop_back();
            EXPECT_EQ(ids(list.Items()), less);
        }
    }
}

TEST(NodeOrder, AnAddressListedAgainIsANewEntryAndRemoveIfTakesOutWhatMatches)
{
    TItem a{1}, b{2}, c{3};
    TNodeOrder<TItem> list;
    list.push_back(&a);
    list.push_back(&b);
    list.erase(&a);
    // A new node at a freed address comes last and goes alone.
    list.push_back(&a);
    ASSERT_EQ(list.Items(), (std::vector<TItem *>{&b, &a}));
    list.push_back(&c);
    list.remove_if([](TItem *i) { return i->Id != 2; });
    EXPECT_EQ(list.Items(), (std::vector<TItem *>{&b}));
    list.erase(&c);
    list.erase(&b);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.Items().empty());
    list.push_back(&c);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.size(), 0u);
}

}
