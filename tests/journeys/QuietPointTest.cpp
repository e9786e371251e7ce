#include "framework/net/NetSession.h"
#include "platform/net/ApiSession.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(QuietPoint, WaitsForAnAnswerThatIsStillToCome) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    EXPECT_TRUE(journey.client.isQuiet());

    // Whatever the sandbox makes of a call that it does not know, the answer takes a second.
    journey.sandbox.fail({.match = "quiet/probe", .mode = SandboxFault::Mode::Delay, .seconds = 1});
    int answers = 0;
    NetSession::GetCurrent().getApiSession().request({.controller = "quiet", .action = "probe"},
                                                     [&](const platform::HttpResponse&) { ++answers; });
    journey.client.frame();
    EXPECT_FALSE(journey.client.isQuiet());
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(answers, 1);
}

} // namespace
} // namespace veldrane
