/*
 * Checks that a census by generation counts what began in that stretch and is still held, even
 * where a freed object's address is used again.
 */
#include "support/LiveObjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace veldrane {
namespace {

struct Kept final : Object {};
struct Dropped final : Object {};

TEST(LiveObjects, AGenerationListsOnlyWhatOutlivedItsOwnStretch) {
    const Ref<Kept> unwatched = make<Kept>();
    LiveObjects objects;
    const Ref<Kept> earlier = make<Kept>();

    const int first = objects.nextGeneration();
    std::vector<Ref<Object>> held{make<Kept>(), make<Kept>(), make<Dropped>()};
    Ref<Dropped> freed = make<Dropped>();
    const Object* address = freed.get();
    freed.reset();

    const int second = objects.nextGeneration();
    // Lets go of the one `Dropped` in the list, which leaves two `Kept` in the first generation.
    held.pop_back();
    // A later object may well take the address of one that is gone; it belongs to its own generation.
    std::vector<Ref<Dropped>> later;
    // Stops after 64 objects if the address does not come back, and makes at least one, so
    // `at("Dropped")` below finds an entry.
    while (later.size() < 64 && (later.empty() || later.back().get() != address))
        later.push_back(make<Dropped>());

    EXPECT_EQ(objects.census(first), (LiveObjects::Census{{"Kept", 2}})) << LiveObjects::listing(objects.census(first));
    EXPECT_EQ(objects.census(second).at("Dropped"), later.size());
    EXPECT_EQ(objects.census(0), (LiveObjects::Census{{"Kept", 1}})) << "one began before the watcher";
    EXPECT_EQ(LiveObjects::listing(objects.census(first)), "Kept: 2\n");
}

} // namespace
} // namespace veldrane
