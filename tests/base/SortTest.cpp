#include "base/Sort.h"

#include "base/Random.h"

#include <gmock/gmock.h>

#include <numeric>

namespace veldrane {
namespace {

TEST(Sort, KeepsTheOrderOfEqualItems) {
    std::vector<int> items = {31, 12, 35, 11, 20, 33, 10};
    sortBy(items, [](int item) { return item / 10; });
    EXPECT_THAT(items, testing::ElementsAre(12, 11, 10, 20, 31, 35, 33));
}

TEST(Sort, LosesNothingUnderAnInconsistentComparer) {
    std::vector<int> items(100);
    std::iota(items.begin(), items.end(), 0);
    const std::vector<int> before = items;
    Random dice;
    stableSort(items, [&](int, int) { return dice.number() < 0.5; });
    EXPECT_THAT(items, testing::UnorderedElementsAreArray(before));
}

TEST(Sort, SortingValuesInPlaceGivesTheOrderOfSortingByPosition) {
    struct Entry {
        int key;
        int tag;
    };
    Random dice;
    for (const std::size_t count : {0, 1, 2, 7, 64, 1000, 10000}) {
        std::vector<Entry> items;
        for (std::size_t i = 0; i < count; ++i)
            items.push_back({static_cast<int>(dice.number() * 10), static_cast<int>(i)});
        // Not a strict weak order, so that only the same merges give the same result. The longest list takes the
        // passes over cache-sized blocks and then over the whole.
        const auto less = [](const Entry& a, const Entry& b) { return a.key < b.key || (a.tag + b.tag) % 7 == 0; };
        std::vector<Entry> byPosition = items;
        stableSort(byPosition, less);
        stableSortValues(items, less);
        std::vector<int> tags, expected;
        for (std::size_t i = 0; i < count; ++i) {
            tags.push_back(items[i].tag);
            expected.push_back(byPosition[i].tag);
        }
        EXPECT_EQ(tags, expected) << count;
    }
}

} // namespace
} // namespace veldrane
