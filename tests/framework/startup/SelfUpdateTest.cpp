/*
 * Plays whole starts of the client against a scripted server, from the first request to the
 * hand-over to the game. A start runs two branches, the session and the content (manifest, then
 * files), and app_bootstrap comes once both have ended, whichever is last. The tests answer
 * requests one by one, move the clock by hand and read the outcome from the screen, the top alert,
 * the log and the stores. As the stores outlast a restart, a test can end one run and see what the
 * next makes of it. The last tests check the cleanup timer, telemetry and splash art by
 * themselves.
 */
#include "framework/startup/SelfUpdate.h"

#include "base/Json.h"
#include "framework/engine/ZRConfig.h"
#include "framework/settings/Settings.h"
#include "framework/startup/AppDelegate.h"
#include "framework/startup/SelfUpdateUtils.h"
#include "framework/startup/StartupErrors.h"
#include "framework/startup/StartupHooks.h"
#include "framework/startup/StartupPatch.h"
#include "framework/startup/splash/ContentLoader.h"
#include "framework/startup/splash/LoadingBarManager.h"
#include "framework/startup/splash/StartupDocuments.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "platform/app/Application.h"
#include "platform/app/EngineSettings.h"
#include "platform/app/Process.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/content/ContentEngine.h"
#include "platform/device/ExternalServices.h"
#include "platform/storage/Files.h"
#include "platform/storage/SecureStores.h"
#include "support/SampleManifest.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using namespace platform;
using testing::ElementsAre;
using testing::HasSubstr;

// Takes the place of the game and counts hand-overs. The count lives in the fixture because the
// entry installs a new CountingGame at each start, and so it adds up over restarts.
struct CountingGame final : StartupHooks {
    explicit CountingGame(int& count) : bootstraps(count) {}
    void app_bootstrap(const BootstrapData&) override { ++bootstraps; }

    int& bootstraps;
};

class SelfUpdateTest : public testing::Test {
protected:
    // Starts a client afresh, dropping an earlier one. The two default options go in front so that
    // a test's own come later and can set the same property again, as the server choice test does
    // with enable_ab_splash_testing.
    void launch(std::vector<std::string> arguments = {}, DeviceFamily family = DeviceFamily::Linux) {
        arguments.insert(arguments.begin(), {"-uerror_server=\"https://errors\"", "-uenable_ab_splash_testing"});
        screen.reset();
        client.reset();
        client.emplace(TestClientOptions{.device = DeviceDescription::Sample(family),
                                         .arguments = std::move(arguments),
                                         .sampleContent = false,
                                         .entry = [this] {
                                             Runtime::install<StartupHooks, CountingGame>(bootstraps);
                                             createAppDelegate();
                                         }});
        screen.emplace(*client);
        client->frame();
    }

    // Gives the oldest request of that name that still waits for an answer. Looking does not use
    // it up, so a test can check its parameters and then answer it with respond.
    ScriptedRequest& next(std::string_view name) { return client->server().next(name); }

    // Answers the request and runs three frames, in which the client handles the answer and sends
    // what follows from it.
    void respond(std::string_view name, const std::string& body, int status = 200) {
        next(name).respond(body, status);
        client->frames(3);
    }

    /// In the legacy form, and by way of the last of the manifest's forms.
    void sendManifest(std::initializer_list<Value> entries) {
        respond("asset/manifest", R"({"base_cdns": ["https://cdn/"], "base_manifest_url": "https://cdn/m",
            "json_manifest_ext": ".json", "binary_manifest_ext": ".bin", "patch_manifest_ext": ".patch"})");
        // The client goes from patch to binary to JSON as each form fails, here by a 404 and by
        // junk, so the answers have to come in this order.
        respond("https://cdn/m.bin.patch", "", 404);
        respond("https://cdn/m.bin", "junk");
        respond("https://cdn/m.json", jsonManifest(entries));
    }

    void dismissAlert(gfx::AlertResult result) {
        gfx::Alert::Top()->dismiss(result);
        client->frame();
    }

    // Measures the bar as laid out, its width against its parent's, so a test sees what the player
    // sees and not the loader's own figure.
    double barPercent() {
        return screen->find("loading_bar")->GetOffsetWidth() /
               screen->find("loading_bar")->GetParentNode()->GetClientWidth() * 100;
    }

    int bootstraps = 0;
    // The screen is built on the client. launch resets the screen first, and at the end members
    // are destroyed in reverse order, so it has to be declared after the client.
    std::optional<TestClient> client;
    std::optional<Screen> screen;
};

TEST_F(SelfUpdateTest, HandsOverOnceWhicheverBranchEndsLast) {
    launch({"-uautomation_user={\"level\": 3}", "-ukept=1"});
    sendManifest({});
    EXPECT_EQ(bootstraps, 0);
    EXPECT_EQ(next("automation_session/start").json("user_data")["level"], 3);
    respond("automation_session/start", R"({"token": 12, "session": {"user_id": 7}})");
    EXPECT_EQ(bootstraps, 1);
    EXPECT_THROW(SelfUpdate::GetInstance().startAppBootstrap(), ScriptError);
    EXPECT_THAT(PushService::GetInstance().calls(), testing::IsEmpty());
    // The automation user serves one run: after the restart below the client asks
    // game_session/start instead, while the other arguments stay.
    EXPECT_EQ(Process::Current().arguments.back(), "-ukept=1");

    CredentialStore::GetInstance().save({.ctype = "email", .token = "t"});
    // Forgets the requests of the last run, which next and count would find again.
    client->server().clear();
    client->restart();
    client->frame();
    EXPECT_EQ(next("game_session/start").params["token"], "12");
    EXPECT_EQ(next("game_session/start").json("credential_json")["ctype"], "email");
    respond("game_session/start", "{}");
    EXPECT_EQ(bootstraps, 1);
    sendManifest({});
    EXPECT_EQ(bootstraps, 2);
    EXPECT_EQ(PushService::GetInstance().calls().size(), 1U);
}

TEST_F(SelfUpdateTest, TheSessionAnswerDecidesTheAllocatorAndStartsAttribution) {
    // Gives the argument of the first start call it finds. That it differs after the restart shows
    // that the calls of the earlier run are gone.
    const auto attributionStart = [] {
        for (const ServiceCall& call : Attribution::GetInstance().calls()) {
            if (call.operation == "start")
                return call.arguments.at(0);
        }
        return std::string("none");
    };
    launch();
    respond("game_session/start", R"({"token": 5, "enable_lua_allocator": false, "session": {"user_id": 7}})");
    EXPECT_FALSE(EngineSettings::GetInstance().scriptAllocator);
    EXPECT_EQ(attributionStart(), R"({"client_token":5,"user_id":"7"})");
    EXPECT_EQ(IdentifierStore::GetInstance().getPersistentUID(), "5");

    client->server().clear();
    client->restart();
    client->frame();
    EXPECT_EQ(next("game_session/start").params["credential_json"], "");
    respond("game_session/start", "{}");
    // An answer without enable_lua_allocator leaves the allocator on, and one without a token
    // keeps the stored 5.
    EXPECT_TRUE(EngineSettings::GetInstance().scriptAllocator);
    EXPECT_EQ(attributionStart(), R"({"user_id":""})");
    EXPECT_EQ(IdentifierStore::GetInstance().getPersistentUID(), "5");
}

/// A damaged token is kept beside its file, and the player learns of it and may leave to put it back before the server
/// makes a new player.
TEST_F(SelfUpdateTest, ADamagedClientTokenIsSetAsideAndThePlayerChoosesBeforeANewPlayerIsMade) {
    launch();
    respond("game_session/start", R"({"token": "first"})");
    const std::string directory = Process::Current().directories.data + "/private/";
    // Three kinds of damage: a line break, a length of 1,048,576 characters, and an empty file.
    const std::vector<std::string> damaged{"a\nb", std::string(1 << 20, 't'), ""};
    for (const std::string& contents : damaged) {
        ASSERT_TRUE(files::write(directory + "client_token", contents));
        client->server().clear();
        client->restart();
        client->frames(2);
        EXPECT_EQ(client->server().count("game_session/start"), 0) << "no new player before the player has chosen";
        ASSERT_TRUE(gfx::Alert::Top());
        EXPECT_EQ(gfx::Alert::Top()->options().title, "Your city's key is damaged");
        EXPECT_THAT(gfx::Alert::Top()->options().message, HasSubstr("client_token.damaged"));
        EXPECT_THAT(gfx::Alert::Top()->options().message, HasSubstr(directory.substr(0, directory.size() - 1)));
        dismissAlert(gfx::AlertResult::Confirm);
        EXPECT_EQ(next("game_session/start").params["token"], "");
        respond("game_session/start", R"({"token": "second"})");
        EXPECT_EQ(IdentifierStore::GetInstance().getPersistentUID(), "second");
        EXPECT_FALSE(gfx::Alert::Top()) << "a new token after no token is no news";
    }
    EXPECT_EQ(client->countLogged("The stored client_token is damaged"), 3);
    // Each copy takes the first free name, so a later one does not overwrite an earlier one.
    EXPECT_EQ(files::read(directory + "client_token.damaged"), damaged[0]);
    EXPECT_EQ(files::read(directory + "client_token.damaged.1"), damaged[1]);
    EXPECT_EQ(files::read(directory + "client_token.damaged.2"), damaged[2]);

    client->expectLog("a client token that cannot be kept");
    // The store refuses a token with a line break, the same text that counts as damage when it is
    // read, and keeps the one it has.
    EXPECT_FALSE(IdentifierStore::GetInstance().setPersistentUID("x\ny"));
    EXPECT_EQ(IdentifierStore::GetInstance().getPersistentUID(), "second");

    // Quit leaves before the server has made anyone.
    ASSERT_TRUE(files::write(directory + "client_token", "x\ny"));
    client->server().clear();
    client->restart();
    client->frames(2);
    dismissAlert(gfx::AlertResult::Cancel);
    EXPECT_EQ(Application::GetInstance().getExitStatus(), 0);
    EXPECT_EQ(client->server().count("game_session/start"), 0);
}

/// A token that looks whole but that the server does not know (cut short, or another file in its place) makes a new
/// player: the old token is kept as a damaged one and the player is told. A stored account finds its city anyway.
TEST_F(SelfUpdateTest, ATokenThatTheServerDidNotKnowIsKeptAndThePlayerIsTold) {
    launch();
    respond("game_session/start", R"({"token": "0123456789abcdef"})");
    const std::string directory = Process::Current().directories.data + "/private/";
    // The first is the token cut from 16 to 10 characters, the second another file's contents.
    // Both pass the check for damage, so they are sent as they are, and the server's different
    // answer gives them away.
    const std::vector<std::string> spoilt{"0123456789", R"({"token": "0123456789abcdef"})"};
    for (std::size_t run = 0; run < spoilt.size(); ++run) {
        SCOPED_TRACE(spoilt[run]);
        ASSERT_TRUE(files::write(directory + "client_token", spoilt[run]));
        client->server().clear();
        client->restart();
        client->frame();
        EXPECT_EQ(next("game_session/start").params["token"], spoilt[run]);
        respond("game_session/start", R"({"token": "fresh"})");
        ASSERT_TRUE(gfx::Alert::Top());
        EXPECT_EQ(gfx::Alert::Top()->options().title, "You are a new player");
        const std::string copy = run == 0 ? "client_token.damaged" : "client_token.damaged.1";
        EXPECT_THAT(gfx::Alert::Top()->options().message, HasSubstr(copy));
        EXPECT_EQ(files::read(directory + copy), spoilt[run]);
        EXPECT_EQ(IdentifierStore::GetInstance().getPersistentUID(), "fresh");
        dismissAlert(gfx::AlertResult::Confirm);
    }

    // The token handed back, or a token replaced while an account is stored, is no news.
    for (const bool account : {false, true}) {
        if (account)
            CredentialStore::GetInstance().save({.ctype = "email", .token = "t"});
        client->server().clear();
        client->restart();
        client->frame();
        respond("game_session/start", account ? R"({"token": "other"})" : R"({"token": "fresh"})");
        EXPECT_FALSE(gfx::Alert::Top()) << account;
    }
    EXPECT_FALSE(files::isFile(directory + "client_token.damaged.2"));
}

TEST_F(SelfUpdateTest, TheOfferOfUnitTestsHoldsTheHandOver) {
    launch({"-uenable_unit_tests=true"});
    sendManifest({});
    respond("game_session/start", "{}");
    EXPECT_EQ(gfx::Alert::Top()->options().title, "Begin Unit Tests");
    // Both branches have ended, so the open alert is what holds the game back. Cancel declines the
    // tests and lets the start go on.
    EXPECT_EQ(bootstraps, 0);
    dismissAlert(gfx::AlertResult::Cancel);
    EXPECT_EQ(bootstraps, 1);
}

TEST_F(SelfUpdateTest, TheBarRunsThroughItsSegments) {
    launch();
    client->advance(1.5);
    EXPECT_NEAR(barPercent(), 25, 2);
    sendManifest({manifestEntry("a", std::string(1536, 'a')), manifestEntry("b", std::string(1536, 'b'))});
    respond("https://cdn/a", std::string(1536, 'a'));
    client->advance(0.5);
    // The files fill the segment from 50 to 70 by bytes: 1536 of 3072 is half, so the bar stands
    // at 50 + 20 / 2 = 60. The message gives this figure of the whole bar, not the half.
    EXPECT_NEAR(barPercent(), 60, 0.5);
    EXPECT_EQ(screen->text("loading_message"), "Downloading 1.50 KB of 3.00 KB (60%)");
    EXPECT_FALSE(screen->isVisible("slow_message"));
    client->skip(10);
    respond("https://cdn/b", std::string(1536, 'b'));
    EXPECT_TRUE(screen->isVisible("slow_message"));

    LoadingBarManager::NextPhase(LoadingBarManager::phase::PRE_LOGIN);
    client->advance(2.2);
    // This segment starts at 70 and fills with time instead of bytes. After 30 more seconds it
    // still reads 79%, short of 80.
    EXPECT_NEAR(barPercent(), 74, 0.5);
    client->advance(30);
    EXPECT_EQ(screen->text("loading_message"), "Starting… 79%");
    EXPECT_FALSE(screen->isVisible("trouble_message"));
}

TEST_F(SelfUpdateTest, LaterGroupsShareTheSyncSegmentAndCanBeSkipped) {
    launch({"-uskippable_content_loader=true"});
    sendManifest({manifestEntry("a", "a"), manifestEntry("b", "bbb", "on_demand")});
    ContentLoader& loader = ContentLoader::GetInstance();
    loader.addSyncGroups({1});
    respond("https://cdn/a", "a");
    // The added group joins the same segment: 1 byte of 1 + 3 is a quarter, so 50 + 20 / 4 = 55.
    EXPECT_NEAR(loader.getProgressPercent(), 55, 1e-6);
    respond("game_session/start", "{}");
    // The session and the first group have ended, but the added group holds the hand-over until it
    // is loaded or skipped.
    EXPECT_EQ(bootstraps, 0);

    bool confirms = false;
    loader.setSkipPopup([&](const auto& confirm, const auto& cancel) { confirms ? confirm() : cancel(); });
    loader.allowSkip(true);
    loader.setCurrentSyncOperation(*ContentEngine::GetInstance().syncContentManifest(1), 1);
    screen->tap("skip_button");
    EXPECT_EQ(bootstraps, 0);
    confirms = true;
    screen->tap("skip_button");
    EXPECT_EQ(bootstraps, 1);
    // The skipped file goes on loading and fills the segment to 70, but its end must not hand over
    // a second time.
    respond("https://cdn/b", "bbb");
    EXPECT_NEAR(loader.getProgressPercent(), 70, 1e-6);
    EXPECT_EQ(bootstraps, 1);
}

TEST_F(SelfUpdateTest, AnEssentialFileThatCannotBeFetchedStopsTheStartWithItsCode) {
    launch();
    // A standing answer refuses each try, however many the loader makes in the 30 seconds below.
    client->server().on("https://cdn/a", [](ScriptedRequest& request) { request.respond("", 404); });
    client->expectLog("ContentStreamError");
    client->expectLog(
        "handleError: (MD4499) 1 essential content files could not be downloaded; the last: a: status 404");
    sendManifest({manifestEntry("a", "a")});
    respond("game_session/start", "{}");
    client->advance(30);
    EXPECT_EQ(bootstraps, 0);
    EXPECT_THAT(screen->text("loading_message"), HasSubstr("(MD4499)"));
    EXPECT_TRUE(screen->isVisible("retry_button"));
}

TEST_F(SelfUpdateTest, AFullDiskIsToldAndTriedAgain) {
    launch();
    sendManifest({manifestEntry("a", "a")});
    // A storage error brings up an alert, and Confirm leads to a new request for the same file;
    // the 0.7 seconds give it time to go out.
    next("https://cdn/a").drop(HttpError::Code::Storage);
    client->frames(2);
    EXPECT_THAT(gfx::Alert::Top()->options().message, HasSubstr("0.00 MB"));
    dismissAlert(gfx::AlertResult::Confirm);
    client->advance(0.7);
    respond("https://cdn/a", "a");
    respond("game_session/start", "{}");
    EXPECT_EQ(bootstraps, 1);
}

TEST_F(SelfUpdateTest, AnAnswerThatIsNotJsonIsShownWithItsCodeAndCanBeTriedAgain) {
    for (const char* call : {"game_session/start", "asset/manifest"}) {
        SCOPED_TRACE(call);
        launch();
        for (const char* text : {"Request failed for Url", "expected json table", "Failed to", "handleError"})
            client->expectLog(text);
        EXPECT_FALSE(screen->isVisible("retry_button"));
        respond(call, "<html>busy</html>");
        // The prefix tells which call failed, and 4477 is common to both.
        const std::string code = std::string_view(call) == "asset/manifest" ? "(MC4477)" : "(GS4477)";
        EXPECT_THAT(screen->text("loading_message"), HasSubstr(code));
        EXPECT_FALSE(client->logged("busy"));
        EXPECT_EQ(client->server().count("https://errors"), 0);
        screen->tap("retry_button");
        EXPECT_TRUE(Application::GetInstance().getRestartRequest());
    }
}

TEST_F(SelfUpdateTest, AnAnswerThatIsNotJsonIsNeverQuotedAndATicketIsRetried) {
    launch();
    for (const char* text : {"Request failed for Url", "expected json table", "handleError: (GS4477)"})
        client->expectLog(text);
    // The closing brace is left out, so the answer does not parse although it holds a token, which
    // must stay out of the log.
    respond("game_session/start", R"({"token": "hush")");
    EXPECT_FALSE(client->logged("hush"));
    EXPECT_EQ(client->server().count("https://errors"), 0);
    client->advance(20);

    const auto sendTicket = [&] {
        ZRNotificationCenter::GetInstance().post(kFailMessageTicketNotification,
                                                 {{"message", "m"}, {"override_email", "e"}});
    };
    screen->tap("help_button");
    sendTicket();
    const Value params = next("desk/submit_ticket_noauth").params;
    EXPECT_THAT(params["subject"].text(), testing::StartsWith("Stuck on the splash screen at \"Bad response"));
    EXPECT_EQ(params["error_code"], "GS4477");
    EXPECT_EQ(params["req_game_start"], "failed");
    // A result of 1 is not true, so each answer counts as a refusal. The ticket goes out again
    // within 10 seconds of each of the first three, and the fourth ends it: no fifth request
    // follows the last skip.
    for (int attempt = 0; attempt < 4; ++attempt) {
        respond("desk/submit_ticket_noauth", R"([{"content": {"data": {"result": 1}}}])");
        client->skip(10);
    }
    EXPECT_EQ(client->server().count("desk/submit_ticket_noauth"), 4);
    EXPECT_THAT(screen->text("send_ticket_status"), HasSubstr("could not start"));

    sendTicket();
    respond("desk/submit_ticket_noauth", R"([{"content": {"data": {"result": true, "ticket_id": "<b>7</b>"}}}])");
    // The id from the server is shown as plain text; its tags do not become elements.
    EXPECT_EQ(screen->text("send_ticket_status"), "Thank you. Your ticket is <b>7</b>.");
}

TEST_F(SelfUpdateTest, ASecondTicketLeavesTheFirstOnItsWayWithItsOwnRetries) {
    launch();
    for (const char* text : {"Request failed for Url", "expected json table", "handleError: (GS4477)"})
        client->expectLog(text);
    respond("game_session/start", "<html>busy</html>");
    const auto sendTicket = [&](const char* message) {
        ZRNotificationCenter::GetInstance().post(kFailMessageInitiateNotification);
        ZRNotificationCenter::GetInstance().post(kFailMessageTicketNotification,
                                                 {{"message", message}, {"override_email", "e"}});
        client->frame();
    };
    sendTicket("first");
    sendTicket("second");
    ScriptedRequest& first = next("desk/submit_ticket_noauth");
    ASSERT_EQ(first.params["message"], "first");
    first.respond(R"([{"content": {"data": {"result": false}}}])");
    client->frames(3);
    respond("desk/submit_ticket_noauth", R"([{"content": {"data": {"result": true, "ticket_id": "8"}}}])");
    EXPECT_EQ(screen->text("send_ticket_status"), "Thank you. Your ticket is 8.");

    // The first ticket keeps its own retries after the second was sent.
    client->skip(10);
    EXPECT_EQ(next("desk/submit_ticket_noauth").params["message"], "first");
    respond("desk/submit_ticket_noauth", R"([{"content": {"data": {"result": true, "ticket_id": "7"}}}])");
    EXPECT_EQ(screen->text("send_ticket_status"), "Thank you. Your ticket is 7.");
    EXPECT_EQ(client->server().count("desk/submit_ticket_noauth"), 3);
}

TEST_F(SelfUpdateTest, OnlyTheFirstFailureGetsAnErrorPageAndThatPageIsRestricted) {
    launch();
    for (const char* text : {"Request failed for Url", "Error : ", "Failed to request manifest", "Failed to start a"})
        client->expectLog(text);
    respond("asset/manifest", "", 420);
    respond("game_session/start", "", 503);
    // The later 503 asks for no page, so the code is that of the first failure.
    EXPECT_EQ(client->server().count("https://errors"), 1);
    EXPECT_EQ(next("https://errors").params["code"], "420");

    bool reached = false;
    GlobalFunctions::Register("privileged", [&] { reached = true; });
    // The delimiter x is needed because the page itself holds a closing bracket followed by a
    // quote, which would end a plain raw string.
    respond("https://errors", R"x(<rml><body id="page"><div id="bad" onclick="privileged()"/>
        <div id="good" onclick="restartApplication()"/></body></rml>)x");
    EXPECT_EQ(screen->document("page")->GetData()["code"], 420);
    client->allowLog("privileged");
    // privileged is registered with the global functions, yet the page from the server cannot call
    // it, while restartApplication works.
    screen->find("bad")->Click();
    EXPECT_FALSE(reached);
    screen->find("good")->Click();
    EXPECT_TRUE(Application::GetInstance().getRestartRequest());
}

TEST_F(SelfUpdateTest, PatchesFailByKind) {
    const std::string key(32, 'k');
    launch({"-upatch_public_key=\"" + base64Encode(*publicKeyOf(key)) + "\""});
    // A patch is the signature followed by the program, in base64, and the launch option holds the
    // matching public key.
    const auto run = [&](const std::string& program) {
        return StartupPatch::handlePatchCode(base64Encode(*signMessage(program, key) + program));
    };
    EXPECT_FALSE(StartupPatch::handlePatchCode(base64Encode("[]")));
    // The result must be the number 9999: the same digits as text give false.
    EXPECT_FALSE(run(R"({"result": "9999"})"));
    EXPECT_TRUE(run(R"({"require": {"deployment": "yarl"}, "result": 9999})"));

    client->expectLog("requires another value of deployment");
    EXPECT_FALSE(run(R"({"require": {"deployment": "x"}, "set": {"a": 1}, "result": 9999})"));
    EXPECT_EQ(next("https://errors").params["code"], "1002");
    client->expectLog("does not compile");
    EXPECT_FALSE(run(R"({"set": {"a": 1}, "eval": "x"})"));
    // Neither refused patch leaves its a behind, although set stands before eval in the second.
    EXPECT_TRUE(ZRConfig::get("a").isAbsent());
}

TEST_F(SelfUpdateTest, AConfigurationWithoutManifestsIsRejectedAndTheOverrideRedirects) {
    launch({"-uoverride_content_server=true", "-ucontent_server=\"https://mine/\""});
    respond("asset/manifest", R"({"server_manifests": [{"url": "https://cdn/x", "filename": "m", "hash": "h"}],
                                  "binary_manifest_ext": ".bin", "patch_manifest_ext": ".patch"})");
    // content_server replaces the url of the entry, and the filename and the two endings are
    // joined to it: m, .bin, .patch.
    EXPECT_EQ(client->server().count("https://mine/m.bin.patch"), 1);

    client->server().clear();
    client->restart();
    client->expectLog("base_manifest_url is nil");
    client->expectLog("(MD9999)");
    respond("asset/manifest", R"({"server_manifests": []})");
    EXPECT_TRUE(screen->hasClass("loading_message", "loading_error"));
}

TEST_F(SelfUpdateTest, AServerIsChosenBeforeAnythingIsAskedOfIt) {
    launch({"-uselection_server=\"https://select\"", "-uenable_ab_splash_testing=true"});
    respond("https://select", R"([{"name": "QA", "ssl_server": "https://qa"}])");
    // Nothing else may go out before the choice, because it decides the address of the calls that
    // follow, as the manifest shows.
    EXPECT_THAT(client->server().names(), ElementsAre("https://select"));
    screen->tap(screen->find("servers")->GetFirstChild());
    EXPECT_THAT(next("asset/manifest").http.url, testing::StartsWith("https://qa"));

    respond("asset/splash", R"({"splash": ["dawn"]})");
    EXPECT_FALSE(Settings::GetInstance().getOption("splash_screen").text().empty());
    EXPECT_TRUE(screen->hasClass("control_splash", "splash_fadein"));
}

TEST_F(SelfUpdateTest, AndroidWaitsForItsAdvertisingId) {
    launch({"-uclient_data_overrides={\"version\": \"9\"}"}, DeviceFamily::Android);
    client->advance(2.6);
    // The client data carries the advertising id, so the first calls wait for it; 2.6 seconds pass
    // without a request.
    EXPECT_THAT(client->server().names(), testing::IsEmpty());
    Attribution::GetInstance().deliverAdvertisingId("Error_denied");
    client->frame();
    const Value data = next("asset/manifest").json("client");
    // The delivered Error_denied is told as the error, not as the id, and the delay reads 2000
    // after 2.6 seconds, not 2600.
    EXPECT_THAT((std::vector{data["adid"], data["adid_error"], data["adid_delay"], data["version"]}),
                ElementsAre("", "Error_denied", 2000, "9"));
    client->advance(5);
    EXPECT_EQ(client->server().count("asset/manifest"), 1);

    getDelegate().finishUpdate();
    Attribution::GetInstance().deliverDeferredDeeplink("veldrane://x", "partner", {{"game", "other"}});
    client->frame();
    // The game named by the link's data gives way to this client's own, yarl.
    EXPECT_EQ(next("login/deeplink_data_update").json("deeplink_data")["game"], "yarl");
}

TEST_F(SelfUpdateTest, TheOfflineAlertComesBackAndTheBackKeyAsksBeforeLeaving) {
    launch({"-uspoof_network_type=\"none\""});
    dismissAlert(gfx::AlertResult::Confirm);
    // Confirm does not get past the offline alert: it comes back while there is no network.
    EXPECT_EQ(gfx::Alert::Top()->options().title, "No connection");

    // The question about leaving lies over the offline alert, so dismissAlert now answers that
    // question: Cancel stays, Confirm leaves.
    ZRNotificationCenter::GetInstance().post("kOnBackPressed");
    dismissAlert(gfx::AlertResult::Cancel);
    EXPECT_FALSE(Application::GetInstance().isStopping());
    ZRNotificationCenter::GetInstance().post("kOnBackPressed");
    dismissAlert(gfx::AlertResult::Confirm);
    EXPECT_TRUE(Application::GetInstance().isStopping());
}

TEST_F(SelfUpdateTest, ASecondCleanupTimerKeepsItsCallback) {
    launch();
    SelfUpdateUtils& utils = SelfUpdateUtils::GetInstance();
    std::string called;
    utils.startCleanupTimer([&] { called += "first"; });
    // The second call takes the place of the first, whose callback is not run.
    utils.startCleanupTimer([&] { called += "second"; });
    client->advance(1.2);
    // At 1.2 seconds the timer can no longer be stopped: the call returns false and the callback
    // still comes by 1.6.
    EXPECT_FALSE(utils.stopCleanupTimer());
    client->advance(0.4);
    EXPECT_EQ(called, "second");
    EXPECT_TRUE(screen->isOpen("splash"));
}

TEST(SelfUpdateUtils, TelemetryTakesTheSettingsOnceThereIsAChoiceOfServer) {
    const TestClient client;
    ZRConfig::set("telemetry_hostname", "configured");
    Settings::GetInstance().setOption("telemetry_hostname", "chosen");
    struct Case {
        Value selectionServer, active;
        std::vector<std::string> connected;
    };
    // Without a choice of server the configured host is used and telemetry_active is not heeded.
    // With one, Settings name the host and the flag decides whether to connect.
    for (const Case& each : {Case{{}, false, {"configured"}}, Case{"https://select", true, {"chosen"}},
                             Case{"https://select", false, {}}}) {
        ZRConfig::set("selection_server", each.selectionServer);
        Settings::GetInstance().setOption("telemetry_active", each.active);
        // One client serves the three cases and its calls add up, so only those after this count
        // belong to the case.
        const std::size_t before = Telemetry::GetInstance().calls().size();
        SelfUpdateUtils::connectTelemetry();
        std::vector<std::string> connected;
        for (std::size_t call = before; call < Telemetry::GetInstance().calls().size(); ++call)
            connected.push_back(Telemetry::GetInstance().calls()[call].arguments.at(0));
        EXPECT_EQ(connected, each.connected) << json::encode(each.active);
    }
}

TEST(StartupDocuments, ArtCoversALandscapeWindow) {
    // The art is taken on its side, 1136 by 640. Filling a width of 1000 scales it by 0.88 to a
    // height of 563, and centring that in 500 puts the top at (500 - 563) / 2, shown as -31.
    const RectF box = StartupDocuments::aspectFill({640, 1136}, {1000, 500});
    EXPECT_EQ(formatText("%d %d %d %d", box.left(), box.top(), box.size.w, box.size.h), "0 -31 1000 563");
}

} // namespace
} // namespace veldrane
