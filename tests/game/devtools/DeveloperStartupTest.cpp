/*
 * Covers the checks made at a developer's launch, the addresses derived from a server URL, and the
 * remote controller that answers JSON messages. The launch checks take a callback that has to be
 * called whether a check is skipped, cannot be made or passes, since the launch waits for it. The
 * remote tests hand messages straight to HandleMessage and need no connection; the last test shows
 * that an endpoint alone starts nothing.
 */
#include "base/Json.h"
#include "framework/engine/ZRConfig.h"
#include "framework/scene/SceneManager.h"
#include "framework/startup/SelfUpdate.h"
#include "framework/startup/launch/LaunchOptions.h"
#include "game/devtools/remote/KavrinRemoteController.h"
#include "game/devtools/startup/DeveloperUtils.h"
#include "game/hud/GameAppDelegate.h"
#include "support/PlainPlayer.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(DeveloperUtilsTest, TheChecksThatAreOffAreSkippedAndTheLaunchGoesOn) {
    TestClient client;
    // Default options leave the three hooks off, and each one announces that it was skipped.
    DeveloperUtils::Configure(LaunchOptions{});
    client.expectLog("DeveloperUtils: hook CheckGameServerPlatforms skipped");
    client.expectLog("DeveloperUtils: hook CheckGameServerReachability skipped");
    client.expectLog("DeveloperUtils: hook WaitForServerBuildStatus skipped");
    bool done = false;
    DeveloperUtils::CheckDeveloperConfiguration([&] { done = true; });
    EXPECT_TRUE(done);

    LaunchOptions options;
    options.supported_platforms = {"android", "linux"};
    DeveloperUtils::Configure(options);
    // Without the start-up there is no platform to name: the check says so and lets the launch go on.
    client.expectLog("Cannot perform platform compatibility check. Failed to load SelfUpdate!");
    done = false;
    DeveloperUtils::CheckDeveloperConfiguration([&] { done = true; });
    EXPECT_TRUE(done);

    // The first call of GetInstance brings SelfUpdate into being, which the platform check needs.
    // The count taken next includes the entry from the run before, so an equal count afterwards
    // means that no further one was written.
    SelfUpdate::GetInstance();
    const int skipped = client.countLogged("Failed to load SelfUpdate!");
    done = false;
    DeveloperUtils::CheckDeveloperConfiguration([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(client.countLogged("Failed to load SelfUpdate!"), skipped);
}

TEST(DeveloperUtilsTest, ServerUrlsGiveTheBuildStatusAndTheDebuggerHost) {
    TestClient client;
    // The deployment name becomes part of the build status path for devserver hosts, as in
    // /cdn/yarl/buildstatus.
    ZRConfig::set("deployment"_k, "yarl");
    struct Case {
        std::string server;
        std::optional<std::string> buildStatus;
        std::string debugger;
    };
    // An IP address or a .local name gives localhost:5000 for the build status and its own host
    // with port 9222 for the debugger. A devserver host keeps its name for the status and gets
    // -crd after its first label for the debugger. Another host keeps its name with port 5000, and
    // its debugger falls back to localhost. Text that is no URL has no status address at all.
    const Case cases[] = {
        {"https://10.0.0.7:8443/index.php", "https://localhost:5000/buildstatus", "10.0.0.7:9222"},
        {"https://mybox.local/index.php", "https://localhost:5000/buildstatus", "mybox.local:9222"},
        {"https://anna.devserver.example.com/x", "https://anna.devserver.example.com/cdn/yarl/buildstatus",
         "anna-crd.devserver.example.com"},
        {"https://game.example.com/index.php", "https://game.example.com:5000/buildstatus", "localhost"},
        {"not a url", std::nullopt, "localhost"},
    };
    client.allowLog("Chrome Debugger is unable to determine web URL from");
    for (const Case& test : cases) {
        EXPECT_EQ(DeveloperUtils::BuildStatusUrl(test.server), test.buildStatus) << test.server;
        EXPECT_EQ(CRDConfig::DebuggerHost(test.server), test.debugger) << test.server;
    }
}

class RemoteControlTest : public testing::Test {
protected:
    RemoteControlTest() {
        syncPlainPlayer(100);
        g_appDelegate();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1.1);
    }

    // A message without a reply, or a reply that does not decode, ends as an empty Value instead
    // of failing here.
    static Value answer(const std::string& message) {
        return json::decode(KavrinRemoteController::HandleMessage(message).value_or("")).value_or(Value());
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(RemoteControlTest, CommandsOfTheTableRunAndEveryOneIsAnswered) {
    EXPECT_EQ(json::encode(answer(R"({"id":"pop_document"})")), R"({"id":"pop_document","ok":true})");
    // The reply repeats id and data and puts ok behind them; the message above had no data, so its
    // reply has none either.
    EXPECT_EQ(json::encode(answer(R"({"id":"dance","data":{"x":1}})")), R"({"id":"dance","data":{"x":1},"ok":true})");

    EXPECT_TRUE(answer(R"({"id":"set_scene","data":{"scene":"Field"}})")["ok"_k].truthy());
    // The reply comes at once, while the scene is looked at after a second of client time.
    client.advance(1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), std::optional<std::string>("Field"));
}

TEST_F(RemoteControlTest, NamesThatTheClientDoesNotHaveAreRefused) {
    const Value path = answer(R"({"id":"push_document","data":{"document":"../private/credential.json"}})");
    EXPECT_FALSE(path["ok"_k].truthy());
    // A path is refused by the same rule as an unknown name, with a reason in error.
    EXPECT_EQ(path["error"_k].text(), "unknown document");
    EXPECT_FALSE(answer(R"({"id":"set_scene","data":{"scene":"Nowhere"}})")["ok"_k].truthy());
    client.expectLog("cannot decode message");
    // Text that is not JSON gets no reply, just a log entry.
    EXPECT_FALSE(KavrinRemoteController::HandleMessage("{not json"));
}

TEST(RemoteControlOffTest, NothingConnectsWithoutItsSwitch) {
    TestClient client;
    // An endpoint is set so that a lacking address cannot be the reason why nothing starts.
    ZRConfig::set("kavrin_rc_endpoint"_k, "wss://127.0.0.1:1/metrics");
    KavrinRemoteController::startKavrinRemoteController();
    EXPECT_FALSE(KavrinRemoteController::IsStarted());
}

} // namespace
} // namespace veldrane
