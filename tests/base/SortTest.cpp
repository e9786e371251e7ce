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

} // namespace
} // namespace veldrane
