/*
 * Checks the long-lived connections and the network status against a scripted server, in simulated
 * time. Its list of sockets grows with each connection, so the last one is the current one, and a
 * test reads what the client sent or closes it to force a reconnect.
 */
#include "platform/net/RealTimeChannel.h"

#include "platform/app/Clock.h"
#include "platform/net/ChannelMessenger.h"
#include "platform/net/Reachability.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane::platform {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(RealTimeChannel, BacksOffUntilAConnectionLasts) {
    TestClient client;
    auto& sockets = client.server().sockets;
    const auto channel = make<RealTimeChannel>(SocketRequest{"wss://host/"});
    // Closes the current socket and counts the seconds until another takes its place. The cast
    // drops the fraction that the length of a frame adds.
    const auto secondsToReconnect = [&] {
        const auto socket = sockets.back();
        const double start = Clock::GetInstance().getSystemTime();
        socket->close();
        EXPECT_TRUE(client.advanceUntil([&] { return sockets.back() != socket; }, 60));
        return static_cast<int>(Clock::GetInstance().getSystemTime() - start);
    };

    // The wait doubles up to 30 s, because none of these connections lasts.
    for (const int expected : {1, 2, 4, 8, 16, 30, 30})
        EXPECT_EQ(secondsToReconnect(), expected);
    // After 11 s the connection counts as stable, and the wait starts again at 1 s.
    client.advance(11);
    EXPECT_TRUE(channel->isConnected());
    EXPECT_EQ(secondsToReconnect(), 1);
}

TEST(ChannelMessenger, RepeatsOnlyWhatIsUnacknowledged) {
    TestClient client;
    auto& sockets = client.server().sockets;
    const auto messenger = make<ChannelMessenger>(MessengerOptions{.endpoint = "wss://host/", .appKey = "key"});
    EXPECT_FALSE(messenger->send("too early"));
    ASSERT_TRUE(messenger->initialize());
    messenger->send("plain");
    messenger->send("confirmed", true);
    messenger->send("lost", true);
    client.frame();
    // A greeting and the three messages; the one sent before initialize was refused, not kept.
    EXPECT_EQ(sockets.at(0)->fromClient.size(), 4u);

    // Id 1 belongs to "confirmed", the first message that asked for an acknowledgement. After the
    // reconnect "lost" alone is repeated, since "plain" asked for none.
    sockets.at(0)->toClient = {R"({"action":"ack","id":1})"};
    sockets.at(0)->close();
    client.advance(2);
    EXPECT_THAT(sockets.at(1)->fromClient, ElementsAre(HasSubstr("hello"), HasSubstr("lost")));
}

TEST(Reachability, AnnouncesEachChangeOnce) {
    TestClient client;
    std::vector<InternetStatus> heard;
    auto& reachability = Reachability::GetInstance();
    const Connection listener = reachability.statusChanged.connect([&](InternetStatus now) { heard.push_back(now); });

    client.server().internetStatus = InternetStatus::NotReachable;
    client.advance(5);
    // The override is announced by the next frame, and the seconds spent unreachable before it
    // gave a single announcement.
    reachability.overrideInternetStatus(InternetStatus::ReachableViaMobile);
    client.frame();
    EXPECT_THAT(heard, ElementsAre(InternetStatus::NotReachable, InternetStatus::ReachableViaMobile));
}

} // namespace
} // namespace veldrane::platform
