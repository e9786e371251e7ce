#include "game/boot/AppStartupManager.h"
#include "framework/scene/SceneManager.h"
#include "framework/startup/StartupNotifications.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/boot/Entry.h"
#include "platform/app/Application.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#include "support/SampleManifest.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

#include <functional>

namespace veldrane {
namespace {

/// The whole client, started against a scripted server that answers every start-up call.
class GameStart : public testing::Test {
protected:
    GameStart() {
        ScriptedServer& server = client.server();
        server.on("asset/manifest", [](ScriptedRequest& request) {
            request.respond(R"({"base_cdns": ["https://cdn/"], "base_manifest_url": "https://cdn/m",
                "json_manifest_ext": ".json", "binary_manifest_ext": ".bin", "patch_manifest_ext": ".patch"})");
        });
        for (const char* form : {"https://cdn/m.bin.patch", "https://cdn/m.bin"})
            server.on(form, [](ScriptedRequest& request) { request.respond("", 404); });
        server.on("https://cdn/m.json", [](ScriptedRequest& request) { request.respond(jsonManifest({})); });
        server.on("game_session/start", [](ScriptedRequest& request) {
            request.respond(R"({"token": "t", "session": {"key": "k", "user_id": 1}})");
        });
        server.always("login/login", {{"user_id", 1}});
    }

    /// Starts again, now that the server has its answers ready.
    void start() {
        client.server().clear();
        client.restart();
    }

    TestClient client{{.entry = enterClient}};
    Screen screen{client};
};

TEST_F(GameStart, AnswersWithoutThePlayersCityEndInAStartUpErrorThatCanBeTriedAgain) {
    client.server().always("sync/get");
    client.expectLog("handleError: (GS4499) The server sent no user or city record");
    start();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("retry_button"); }, 30));
    EXPECT_EQ(screen.text("loading_message"), "The server sent no user or city record for this player (GS4499)");
    EXPECT_FALSE(AppStartupManager::getGameFullyStarted());
    screen.tap("retry_button");
    EXPECT_TRUE(platform::Application::GetInstance().getRestartRequest());
}

TEST_F(GameStart, ACityWithoutAnEmpireStartsAndSaysSo) {
    client.server().always("sync/get", {}, {{"user", {{"1", {{"favor", 5}}}}}, {"city", {{"1", {{"name", "Ost"}}}}}});
    client.expectLog("The server sent no empire record");
    start();
    ASSERT_TRUE(client.advanceUntil(AppStartupManager::getGameFullyStarted, 60));
}

TEST_F(GameStart, ARefusedFetchOfTheLaterRecordsIsAskedLessAndLessOften) {
    // The records that the game runs without come after the start; a server that refuses them is asked again after
    // 10 seconds, then 20, 40, 80, 160 and at most every 300.
    int refused = 0;
    client.server().on("sync/get", [&](ScriptedRequest& request) {
        const Value classes = request.json("classes");
        bool delayed = false;
        for (const Value& key : classes.items())
            delayed = delayed || key == "AllianceResearch";
        if (delayed) {
            ++refused;
            request.fail("error_request_failed");
        } else {
            request.answer({}, {{"user", {{"1", {{"favor", 5}}}}}, {"city", {{"1", {{"name", "Ost"}}}}}});
        }
    });
    client.allowLog("error_request_failed");
    client.allowLog("The server sent no empire record");
    start();
    ASSERT_TRUE(client.advanceUntil(AppStartupManager::getGameFullyStarted, 60));
    ASSERT_TRUE(client.advanceUntil([&] { return refused == 1; }, 60));
    client.advance(609);
    EXPECT_EQ(refused, 6);
    client.advance(300);
    EXPECT_EQ(refused, 7);
}

/// The code shows once, after the text.
TEST_F(GameStart, AFailedLoginShowsItsTextWithItsCodeOnce) {
    struct Case {
        const char* name;
        std::function<void(ScriptedRequest&)> answer;
        const char* shown;
    };
    const Case cases[] = {
        {"lost", [](ScriptedRequest& request) { request.drop(); },
         "The server cannot be reached. Check your connection and try again. (GS4422)"},
        {"not an answer", [](ScriptedRequest& request) { request.respond("<html>"); },
         "The server has run into a problem. Please try again later. (GS4477)"},
        {"an HTTP error", [](ScriptedRequest& request) { request.respond("", 503); },
         "The server has run into a problem. Please try again later. (GS2503)"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        client.server().on("login/login", each.answer);
        client.expectLog("handleError: (GS");
        start();
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("retry_button"); }, 30));
        EXPECT_EQ(screen.text("loading_message"), each.shown);
    }
}

/// The splash covers every popup, so a popup that opens while the first scene comes up, whether before the flow has
/// looked or just after, must not keep the splash up; once it has gone, the popup can be answered.
TEST_F(GameStart, APopupThatOpensAsTheFirstSceneComesUpDoesNotKeepTheSplashUp) {
    struct Case {
        const char* name;
        std::function<void(std::function<void()>)> when;
    };
    const Case cases[] = {
        {"at once", [](std::function<void()> open) { open(); }},
        {"on the next tick", [](std::function<void()> open) { make<platform::ZRTimer>(std::move(open)); }},
        {"on the next frame",
         [](std::function<void()> open) { platform::Application::GetInstance().callNextFrame(std::move(open)); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        client.server().always("sync/get", {},
                               {{"user", {{"1", {{"favor", 5}}}}}, {"city", {{"1", {{"name", "Ost"}}}}}});
        client.expectLog("The server sent no empire record");
        start();
        int opened = 0;
        int openedUnderTheSplash = 0;
        const Connection sceneShown =
            platform::ZRNotificationCenter::GetInstance().addObserver(SceneManager::kSceneChanged, [&] {
                each.when([&] {
                    ++opened;
                    openedUnderTheSplash += AppStartupManager::getGameFullyStarted() ? 0 : 1;
                    PageView::PopupNotice("A word before you play");
                });
            });
        ASSERT_TRUE(client.advanceUntil(AppStartupManager::getGameFullyStarted, 60));
        EXPECT_GT(openedUnderTheSplash, 0);
        EXPECT_GT(Popup::Count(), 0);
    }
}

/// A first scene that is busy as the flow starts (the player is somewhere else than on the idle city) holds the screen
/// for the default handler, which no one can hand back while the splash covers it.
TEST_F(GameStart, AFirstSceneThatIsBusyAsTheFlowStartsDoesNotKeepTheSplashUp) {
    client.server().always("sync/get", {}, {{"user", {{"1", {{"favor", 5}}}}}, {"city", {{"1", {{"name", "Ost"}}}}}});
    client.expectLog("The server sent no empire record");
    start();
    Connection sceneShown;
    sceneShown = platform::ZRNotificationCenter::GetInstance().addObserver(SceneManager::kSceneChanged, [&] {
        sceneShown.disconnect();
        SceneManager::GetInstance().setActiveScene(make<SceneBase>("Elsewhere"));
    });
    ASSERT_TRUE(client.advanceUntil(AppStartupManager::getGameFullyStarted, 60));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Elsewhere");
}

} // namespace
} // namespace veldrane
