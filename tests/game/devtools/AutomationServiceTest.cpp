/*
 * Sends commands to the automation service, both through the platform server and directly, and
 * checks which handlers run and what they write into the result. It then asks the service about a
 * tracked object before and after its last reference goes.
 */
#include "game/devtools/AutomationService.h"
#include "platform/devtools/AutomationServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

using platform::AutomationResult;

TEST(AutomationServiceTest, CommandsReachTheirHandlersInOrderAndTrackedObjectsFollowTheirLife) {
    TestClient client;
    AutomationService& service = AutomationService::GetInstance();
    service.initialize();
    std::vector<std::string> calls;
    // Both registrations share this handler and its list, so seen tells how many calls had been
    // made when the last one wrote it.
    const auto handler = [&](const Value& data, AutomationResult& result) {
        calls.push_back(data["slot"_k].text());
        result.set("seen"_k, static_cast<double>(calls.size()));
    };
    Connection first = service.addCommandHandler("city/goto_building", handler);
    Connection second = service.addCommandHandler("city/goto_building", handler);

    AutomationResult result;
    // Both handlers write to one result, the second over the first, which leaves 2.
    platform::AutomationServer::GetInstance().command("city/goto_building", R"({"slot":4})", result);
    EXPECT_EQ(calls, (std::vector<std::string>{"4", "4"}));
    EXPECT_EQ(result.values["seen"_k].integer(), 2);

    // Removal goes by connection, so the other registration of the same command still runs and
    // adds the third call.
    service.removeCommandHandler("city/goto_building", second);
    AutomationResult once;
    service.handleCommand("city/goto_building", R"({"slot":5})", once);
    EXPECT_EQ(calls.size(), 3U);

    // Arguments that are no object reach no handler.
    AutomationResult refused;
    service.handleCommand("city/goto_building", "[1,", refused);
    EXPECT_EQ(calls.size(), 3U);
    EXPECT_TRUE(refused.values["error"_k].isText());

    // Unlike malformed arguments, an unknown command leaves the result empty, without an error.
    AutomationResult unknown;
    service.handleCommand("no/such_command", "{}", unknown);
    EXPECT_TRUE(unknown.values.empty());

    Ref<Object> controller = make<Object>();
    service.addTrackedObject("ResearchSceneController", controller);
    const auto exists = [&](const std::string& name) {
        AutomationResult answer;
        service.handleCommand("check_tracked_object", R"({"name":")" + name + "\"}", answer);
        return answer.values["exists"_k];
    };
    EXPECT_EQ(exists("ResearchSceneController"), true);
    EXPECT_EQ(exists("never_added"), false);
    // Drops the test's reference; the answer turns false because tracking does not keep the object
    // alive.
    controller = nullptr;
    EXPECT_EQ(exists("ResearchSceneController"), false);
}

} // namespace
} // namespace veldrane
