
/*
 * Drives a whole client against a sandbox server and checks what metrics and messages come out at
 * the far end. The tests share one pattern: start a journey, reach the game, provoke something,
 * then read back what the service holds. That reading pushes a marker metric and runs the client
 * until the marker shows up, so an expected absence is checked against metrics that have arrived,
 * not against an arbitrary delay.
 */
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/data/User.h"
#include "framework/diagnostics/KavrinController.h"
#include "framework/net/NetController.h"
#include "game/diagnostics/BIClientController.h"
#include "game/tutorial/UlvUserActionController.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/diagnostics/MetricsChannel.h"
#include "platform/rml/Document.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {

namespace {

using namespace platform;

/// The payloads of that id at the service, once all that was pushed so far has arrived.
std::vector<Value> received(Journey& journey, std::string_view id) {
    // The marker counts only with this session's id, so one left by an earlier run cannot end the
    // wait. Payloads are matched by id alone, whatever their session.
    const Value session = ApplicationInfo::GetInstance().metricsSessionId;
    MetricsChannel::GetInstance().push("last", Value::map());
    std::vector<Value> payloads;
    EXPECT_TRUE(journey.client.runUntil([&] {
        // The condition runs again and again over the whole list, so each try starts empty;
        // otherwise a payload would be counted once per try.
        payloads.clear();
        Value metric;
        for (const Value& entry : journey.sandbox.metrics().items()) {
            metric = json::decode(entry["message"].text()).value();
            if (metric["id"].text() == id)
                payloads.push_back(metric["data"]);
            // The scan stops at the session's first marker, and entries behind it are not looked
            // at.
            if (metric["id"] == "last" && metric["session"] == session)
                return true;
        }
        return false;
    }));
    return payloads;
}

TEST(DiagnosticsJourney, ARestartIsNoUnexpectedEndAndLeavesNothingOfTheOldRun) {
    Journey journey;
    // Weak references do not keep the old run's objects alive, so they expire only if the restart
    // drops every owner.
    const Weak<rml::Document> splash = journey.screen.document("splash");
    ASSERT_TRUE(journey.reachGame());
    const Weak<User> user = User::current();
    journey.client.restart();
    EXPECT_TRUE(splash.expired() && user.expired());
    ASSERT_TRUE(journey.reachGame());
    EXPECT_TRUE(received(journey, "game_unexpected_termination_id").empty());
}

TEST(DiagnosticsJourney, TheBlacklistAndTheLimitsThinOutMetrics) {
    Journey journey({R"(-ukavrin_metrics_blacklist=["banned"])",
                     R"(-ukavrin_metrics_rate_control={"limited": 3600, "lifted": 3600})",
                     R"(-ukavrin_metrics_rate_control_override={"lifted": 0})"});
    // Of these five pushes three get through: none of "banned", the first "limited", since the
    // second falls within its 3600, and both "lifted", whose 3600 the override sets to 0.
    for (const char* id : {"banned", "limited", "limited", "lifted", "lifted"})
        MetricsChannel::GetInstance().push(id, Value::map());
    ASSERT_TRUE(journey.reachGame());
    for (const auto& [id, count] : {std::pair{"banned", 0U}, {"limited", 1U}, {"lifted", 2U}})
        EXPECT_EQ(received(journey, id).size(), count) << id;
}

TEST(DiagnosticsJourney, AChannelControllerHandsOnOnlyWhatIsJson) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const MessengerOptions service = MetricsChannel::GetInstance().getConfiguration().value();
    // Borrows the metrics channel's own endpoint and credentials.
    const auto controller = make<KavrinController>("chat", std::nullopt,
                                                   KavrinOptions{.api_key = service.appKey,
                                                                 .endpoint = service.endpoint,
                                                                 .rolename = service.roleName,
                                                                 .rolesecret = service.roleSecret});
    std::vector<Value> heard;
    controller->registerMessageHandler([&](const Value& message) { heard.push_back(message); });
    // Sending succeeds even for text that is not JSON; the failure shows up only as a logged
    // decoding error. As "junk" goes out first, finding n in heard[0] shows that the handler never
    // got it.
    EXPECT_TRUE(controller->send("junk"));
    EXPECT_TRUE(controller->send({{"n", 1}}));
    ASSERT_TRUE(journey.client.runUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0]["n"], 1);
    EXPECT_TRUE(journey.client.logged("Error decoding message: 'junk'"));
}

TEST(DiagnosticsJourney, AFailingTaskReachesTheServiceAndTheServerTakesEvents) {
    Journey journey;
    ApplicationInfo::GetInstance().submissionBuild = true;
    ASSERT_TRUE(journey.reachGame());
    // Announced before the task is spawned, as the error is logged while the frames below run.
    journey.client.expectLog("the task broke");
    TaskScheduler::GetInstance().spawn([] { throw ScriptError("the task broke"); });
    journey.client.frames(2);
    const std::vector<Value> reports = received(journey, "game_taskscheduler_id");
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_TRUE(reports[0]["traceback"].text().starts_with("the task broke"));
    EXPECT_FALSE(reports[0]["task_scheduler_context"].text().empty());

    const Value extras = {{"referrer", 3}};
    BIClientController::SendGameEvent(BIClientController::kTypeGoldStoreShown, {.extras = extras});
    // The event is built in the caller's own map: it gains "client" and loses "referrer", although
    // extras is const here.
    EXPECT_TRUE(extras["client"].isText() && extras["referrer"].isAbsent());
    BIClientController::SendClickQuestBarEvent("7");
    UlvUserActionController::Upload(UlvUserActionController::kTypeStuck);
    EXPECT_TRUE(journey.client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
}

} // namespace

} // namespace veldrane
