/*
 * Checks that the clock's shown time stands still without listeners and catches up when one
 * arrives.
 */
#include "framework/core/events/Clock.h"

#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

TEST(ObservableClock, TicksOnlyWhileSomeoneListens) {
    TestClient client;
    Clock& clock = Clock::GetInstance();
    const auto shown = [&] { return clock.get("now").number() - TestClient::kStartTime; };
    client.skip(5);
    EXPECT_EQ(shown(), 0);

    std::vector<double> heard;
    Connection first = clock.addListener("now", [&] { heard.push_back(shown()); });
    Connection second = clock.addListener([] {});
    client.skip(1);
    first.disconnect();
    client.skip(1);
    second.disconnect();
    client.skip(3);
    // Listening starts at 5 and `first` leaves after 6; `second` keeps the clock going to 7.
    EXPECT_THAT(heard, testing::ElementsAre(5, 6));
    EXPECT_EQ(shown(), 7);

    first = clock.addListener([] {});
    client.skip(1);
    // 5 + 1 + 1 + 3 + 1 seconds, including those nobody heard.
    EXPECT_EQ(shown(), 11);
}

} // namespace
} // namespace veldrane
