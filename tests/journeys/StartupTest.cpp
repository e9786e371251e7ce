/*
 * Launches the client against a sandbox server and checks what a launch fetches, shows, logs and
 * keeps, both undisturbed and under faults. The splash is open as soon as a Journey exists, but
 * the launch goes on only while the test runs the client, so faults and amended replies are set
 * before that. restart() begins another launch within a test, and a sandbox reset clears the
 * recorded requests and the faults, so that downloads() then speaks of what follows alone. Several
 * tests delay, stall or hold the session start or the content sync to see how the launch copes.
 */
#include "base/Json.h"
#include "framework/data/User.h"
#include "framework/engine/ZRConfig.h"
#include "framework/net/NetSession.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "framework/startup/StartupNotifications.h"
#include "framework/startup/session/ZRUtilities.h"
#include "framework/startup/splash/ContentLoader.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/boot/AppStartupManager.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/content/ContentEngine.h"
#include "platform/device/Digest.h"
#include "platform/gfx/Alert.h"
#include "platform/net/Reachability.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/SecureStores.h"
#include "support/Journey.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using namespace platform;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const std::string kFile = "text/en/common.json";

// Names keep the order of the requests, which the ElementsAre checks depend on:
// "/content/text/en/common.json" becomes "text/en/common.json". Requests outside the prefix are
// left out. A request that was answered with an error is still listed, as the test of the missing
// manifests needs.
std::vector<std::string> downloads(const Journey& journey) {
    constexpr std::string_view kPrefix = "/content/";
    std::vector<std::string> names;
    for (const std::string& name : journey.sandbox.requests()) {
        if (name.starts_with(kPrefix))
            names.push_back(name.substr(kPrefix.size()));
    }
    return names;
}

// The reset comes before the restart, because a reset made afterwards could wipe requests that the
// new launch had already sent.
bool launchAgain(Journey& journey) {
    journey.sandbox.reset();
    journey.client.restart();
    return journey.reachGame();
}

void allowFailedRequests(TestClient& client) {
    for (const char* text : {"Request failed for Url", "Error : ", "Failed to request manifest", "Failed to start a"})
        client.allowLog(text);
}

TEST(StartupJourney, LaterLaunchesKeepThePlayerAndFetchOnlyWhatChangedOrBroke) {
    Journey journey({"-ukavrin_metrics_role_secret=\"hush-hush\""});
    const Credential credential{.ctype = "email", .token = "credential-token", .emailAddress = "a@example.org"};
    journey.sandbox.amend("game_session/start", {{"credential", credential.toValue()}});
    int bootstraps = 0;
    // The observer is in place before the client runs, so the first launch's bootstrap is counted.
    // The counter is declared ahead of the connection and so outlives it.
    const Connection counting =
        ZRNotificationCenter::GetInstance().addObserver(kDidLoadBootstrapNotification, [&] { ++bootstraps; });
    EXPECT_TRUE(journey.screen.isOpen("splash"));
    ASSERT_TRUE(journey.reachGame());
    EXPECT_EQ(bootstraps, 1);
    EXPECT_EQ(ContentLoader::GetInstance().getProgressPercent(), 100);
    EXPECT_FALSE(journey.screen.isOpen("splash"));
    EXPECT_EQ(CredentialStore::GetInstance().get(), credential);
    EXPECT_EQ(FileManager::GetInstance().readContent("common.json"), files::read(journey.servedPath(kFile)));
    const std::string token = getClientToken();
    const std::string sessionKey = NetSession::GetCurrent().getApiSession().getSessionKey();
    const auto userId = User::current()->id();
    // The search of the log at the end would prove nothing for an empty token.
    ASSERT_FALSE(token.empty());

    ASSERT_TRUE(launchAgain(journey));
    EXPECT_EQ(User::current()->id(), userId);
    // Unchanged content costs not even a manifest request, so the manifest patch in the next check
    // is due to the changed file.
    EXPECT_THAT(downloads(journey), IsEmpty());

    // The added newline changes the served file's bytes but not its JSON. The launch fetches the
    // manifest's patch and then this one file, and the integrity flag stays down, since a newer
    // file is not a broken one.
    files::write(journey.servedPath(kFile), *files::read(journey.servedPath(kFile)) + "\n");
    ASSERT_TRUE(launchAgain(journey));
    EXPECT_THAT(downloads(journey), ElementsAre("game.manifest.bin.patch", kFile));
    EXPECT_FALSE(SelfUpdateUtils::GetInstance().didContentIntegrityCheckFail());

    // This time the player's own copy is damaged and the served one stays as it was. No manifest
    // is fetched, just the file itself, and the integrity flag goes up.
    files::write(*FileManager::GetInstance().findContent(kFile), "{}");
    ASSERT_TRUE(launchAgain(journey));
    EXPECT_THAT(downloads(journey), ElementsAre(kFile));
    EXPECT_TRUE(SelfUpdateUtils::GetInstance().didContentIntegrityCheckFail());

    for (const std::string& secret : {token, sessionKey, credential.token, std::string("hush-hush")})
        EXPECT_FALSE(journey.client.logged(secret)) << secret;
}

/// What a launch saw of its two branches.
struct Handover {
    bool sessionWasFirst = false;
    int bootstraps = 0;
    Connections observers;

    // Both callbacks keep this pointer, so a Handover has to stay at the address where it was
    // built.
    Handover() {
        ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
        // The order is judged at the moment the content sync completes: if the session request has
        // been answered by then, the session branch came first.
        observers += center.addObserver(kContentSyncCompleteNotification, [this] {
            sessionWasFirst = SelfUpdateUtils::GetInstance().request_status.game_start == RequestStatus::Responded;
        });
        observers += center.addObserver(kDidLoadBootstrapNotification, [this] { ++bootstraps; });
    }
};

TEST(StartupJourney, HandsOverOnceWhicheverBranchEndsFirst) {
    Journey journey;
    // Two seconds of delay on the manifest let the session win. The second launch delays the
    // session instead, and the single bootstrap must hold both ways.
    journey.sandbox.fail({.match = "asset/manifest", .mode = SandboxFault::Mode::Delay, .seconds = 2});
    auto first = std::make_unique<Handover>();
    ASSERT_TRUE(journey.reachGame());
    EXPECT_TRUE(first->sessionWasFirst);
    EXPECT_EQ(first->bootstraps, 1);
    // Drops the first launch's observers, so that they play no part in the next one.
    first.reset();

    journey.sandbox.reset();
    journey.sandbox.fail({.match = "game_session/start", .mode = SandboxFault::Mode::Delay, .seconds = 2});
    journey.client.restart();
    const Handover second;
    ASSERT_TRUE(journey.reachGame());
    EXPECT_FALSE(second.sessionWasFirst);
    EXPECT_EQ(second.bootstraps, 1);
}

TEST(StartupJourney, StartsFromTheJsonManifestWhenBothBinaryFormsAreMissing) {
    Journey journey;
    // One fault covers both binary forms, because "game.manifest.bin" is also part of
    // "game.manifest.bin.patch". The JSON manifest's name does not contain it and is served as
    // usual.
    journey.sandbox.fail({.match = "game.manifest.bin", .status = 404});
    ASSERT_TRUE(journey.reachGame());
    std::vector<std::string> names = downloads(journey);
    // The content files follow the manifests and are cut off here. With fewer than three names
    // resize() would pad with empty ones, and the check would fail as it should.
    names.resize(3);
    EXPECT_THAT(names, ElementsAre("game.manifest.bin.patch", "game.manifest.bin", "game.manifest.json"));
}

TEST(StartupJourney, JunkInEveryManifestShowsItsCodeAndATicketGetsThrough) {
    Journey journey;
    journey.client.expectLog("(MD4477) Invalid manifest data");
    // Status 200 lets the transfer succeed, so the fault lies in the data. The match takes in the
    // patch, the binary and the JSON form alike, which leaves nothing to fall back on.
    journey.sandbox.fail({.match = "game.manifest", .status = 200, .body = "junk"});
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isVisible("help_button"); }));
    EXPECT_EQ(screen.text("loading_message"), "Invalid manifest data (MD4477)");

    screen.tap("help_button");
    screen.type("message", "It is stuck");
    screen.type("email", "a@example.org");
    screen.tap("send");
    EXPECT_TRUE(journey.client.runUntil([&] { return screen.text("send_ticket_status").starts_with("Thank you"); }));
}

TEST(StartupJourney, ShowsTheServersErrorPageOrElseTheBundledOne) {
    Journey journey;
    allowFailedRequests(journey.client);
    journey.sandbox.fail({.match = "game_session/start", .status = 503});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_page"); }));
    EXPECT_THAT(journey.screen.document("error_page")->GetInnerText(), HasSubstr("Error 503"));

    // A stopped sandbox can send no page of its own, so the one shown now has to come from the
    // client.
    journey.sandbox.stop();
    journey.client.restart();
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("login_unexpectedly"); }));
}

TEST(StartupJourney, GoingOfflinePausesTheSyncAndComingBackResumesIt) {
    Journey journey;
    journey.sandbox.fail({.match = kFile, .mode = SandboxFault::Mode::Stall});
    // Waits until the stalled file has been asked for, so that the connection is lost in the
    // middle of the sync.
    ASSERT_TRUE(journey.client.runUntil([&] { return std::ranges::count(downloads(journey), kFile) > 0; }));

    Reachability::GetInstance().overrideInternetStatus(InternetStatus::NotReachable);
    ASSERT_TRUE(journey.client.runUntil([] { return bool(gfx::Alert::Top()); }));
    // The reset lifts the stall and empties the request list. The sandbox could serve the file
    // from here on, so a count that stays at 0 shows that the client is holding back. The wait of
    // 0.5 is meant to run out.
    journey.sandbox.reset();
    EXPECT_FALSE(journey.client.runUntil(AppStartupManager::getGameFullyStarted, 0.5));
    EXPECT_EQ(std::ranges::count(downloads(journey), kFile), 0);

    Reachability::GetInstance().overrideInternetStatus(InternetStatus::ReachableViaWiFi);
    ASSERT_TRUE(journey.reachGame());
    EXPECT_FALSE(gfx::Alert::Top());
    EXPECT_EQ(ContentEngine::GetInstance().getRequiredSpaceForDownload(), 0U);
}

TEST(StartupJourney, RunsOnlyAPatchThatIsSigned) {
    const std::string key = randomBytes(32);
    // The program switches the environment to "qa", which gives the test a way to tell from
    // outside whether it ran.
    const std::string program = json::encode({{"set", {{"environment", "qa"}}}, {"result", 9999}});
    Journey journey({"-upatch_public_key=\"" + base64Encode(*publicKeyOf(key)) + "\""});
    // A patch is the signature followed directly by the program, with the two encoded together.
    journey.sandbox.amend("asset/manifest", {{"patch", base64Encode(*signMessage(program, key) + program)}});
    ASSERT_TRUE(journey.client.runUntil(ZREnv::IsQA));
    EXPECT_EQ(SelfUpdateUtils::GetInstance().request_status.manifest, RequestStatus::Pending);

    journey.client.expectLog("does not verify");
    // The program is the same and 64 bytes of "x" sit where the signature belongs, so the
    // signature alone decides the outcome.
    journey.sandbox.amend("asset/manifest", {{"patch", base64Encode(std::string(64, 'x') + program)}});
    journey.client.restart();
    const auto& statuses = SelfUpdateUtils::GetInstance().request_status;
    // IsQA() is false before the reply arrives too, so the test waits for the manifest request to
    // leave Pending before it reads anything into that.
    ASSERT_TRUE(journey.client.runUntil([&] { return statuses.manifest != RequestStatus::Pending; }));
    EXPECT_FALSE(ZREnv::IsQA());
    EXPECT_TRUE(journey.client.logged("makeRequestToErrorServer: 1001"));
}

TEST(StartupJourney, AHoldKeepsTheSplashAndARefusedLoginShowsOnIt) {
    // With the developer tools on, the splash names each phase of the start.
    Journey journey({"-udebug_commands=true"});
    // The hold goes by its key, and the start is let through once the same key is handed to
    // TryFinishUpdate(). In between, the splash reaches its INITIAL_SCENE phase while the game
    // does not count as started.
    AppStartupManager::AddFinishUpdateKey("test");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("phase_label") == "INITIAL_SCENE"; }, 60));
    EXPECT_FALSE(AppStartupManager::getGameFullyStarted());
    AppStartupManager::TryFinishUpdate("test");
    ASSERT_TRUE(journey.reachGame());

    journey.client.expectLog("ContentLoader:handleError: (GS");
    // The refusal travels in the body of a reply with status 200, so it is handled as a login
    // error and not as a failed request.
    journey.sandbox.fail(
        {.match = "login/login", .status = 200, .body = R"([{"type": "error", "content": {"error": "Banned"}}])"});
    journey.client.restart();
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("loading_message") == "Banned (GS9999)"; }));
}

TEST(StartupJourney, APopupOpenedBeforeTheFlowStartsLetsTheSplashGoAndTheFlowGoesOnWhenItCloses) {
    Journey journey;
    bool opened = false;
    bool labelHidden = false;
    const Connection opener =
        ZRNotificationCenter::GetInstance().addObserver(kStartGameProgressNotification, [&](const Notification& note) {
            // The opened flag keeps the popup to one if the label is announced again. The label's
            // class is read before the popup opens, while the splash is still up.
            if (!opened && note.userInfo["label"_k] == "INITIAL_SCENE") {
                labelHidden = journey.screen.hasClass("phase_label", "hidden");
                opened = bool(CommonPopups::Error({.description = "popup_title_notice"}));
            }
        });
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(labelHidden) << "a player's splash names no phase";
    EXPECT_TRUE(Popup::GetPopup(CommonPopups::kErrorPopup));
    // The game counts as started, yet the flow has not moved on behind the popup. The same log
    // line has to appear once the popup is closed.
    EXPECT_FALSE(journey.client.logged("transitioning flow to handler"));

    Popup::Close(CommonPopups::kErrorPopup);
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.client.logged("transitioning flow to handler"); }));
}

} // namespace
} // namespace veldrane
