
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/net/NetController.h"
#include "game/diagnostics/BIClientController.h"
#include "game/diagnostics/UlvUserActionController.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/diagnostics/MetricsChannel.h"
#include "platform/storage/FileManager.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {

namespace {

using namespace platform;

/// The payloads of that id at the service, once all that was pushed so far has arrived.
std::vector<Value> received(Journey& journey, std::string_view id) {
    const Value session = ApplicationInfo::GetInstance().metricsSessionId;
    MetricsChannel::GetInstance().push("last", Value::map());
    std::vector<Value> payloads;
    EXPECT_TRUE(journey.client.runUntil([&] {
        payloads.clear();
        Value metric;
        for (const Value& entry : journey.sandbox.metrics().items()) {
            metric = json::decode(entry["message"].text()).value();
            if (metric["id"].text() == id)
                payloads.push_back(metric["data"]);
            if (metric["id"] == "last" && metric["session"] == session)
                return true;
        }
        return false;
    }));
    return payloads;
}

TEST(DiagnosticsJourney, ARunThatEndsWhileActiveIsReportedOnceAndAnOrderlyOneNever) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    // Putting the file back after the goodbye leaves the disk as a kill would.
    const std::string path =
        FileManager::GetInstance().getDocumentDirectory() + "/unexpected_termination_sentinel.json";
    const std::string sentinel = files::read(path).value();
    ZRNotificationCenter::GetInstance()
        .addObserver(notifications::kApplicationTerminate, [&] { files::write(path, sentinel); })
        .keep();
    for (int launch = 0; launch < 2; ++launch) {
        journey.client.restart();
        ASSERT_TRUE(journey.reachGame());
        EXPECT_EQ(received(journey, "game_unexpected_termination_id").size(), 1U);
    }
}

TEST(DiagnosticsJourney, AFailingTaskReachesTheServiceAndTheServerTakesEvents) {
    Journey journey;
    ApplicationInfo::GetInstance().submissionBuild = true;
    ASSERT_TRUE(journey.reachGame());
    journey.client.expectLog("the task broke");
    TaskScheduler::GetInstance().spawn([] { throw ScriptError("the task broke"); });
    journey.client.frames(2);
    const std::vector<Value> reports = received(journey, "game_taskscheduler_id");
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_TRUE(reports[0]["traceback"].text().starts_with("the task broke"));
    EXPECT_FALSE(reports[0]["task_scheduler_context"].text().empty());

    const Value extras = {{"referrer", 3}};
    BIClientController::SendGameEvent(BIClientController::kTypeGoldStoreShown, {.extras = extras});
    EXPECT_TRUE(extras["client"].isText() && extras["referrer"].isAbsent());
    BIClientController::SendClickQuestBarEvent("7");
    UlvUserActionController::Upload(UlvUserActionController::kTypeStuck);
    EXPECT_TRUE(journey.client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
}

} // namespace

} // namespace veldrane
