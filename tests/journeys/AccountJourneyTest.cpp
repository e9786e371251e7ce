#include "base/Json.h"
#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/settings/DataCache.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/AccountManager.h"
#include "game/app/AppRestartData.h"
#include "game/app/accounts/CityPortalController.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/items/currency/Currency.h"
#include "platform/app/Application.h"
#include "platform/rml/Document.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"
#include "platform/storage/SecureStores.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr std::string_view kPassword = "Correct-Horse-7";

struct Carried {
    static Value GetData() { return {{"page", "portal"}}; }
};

bool anyFileHolds(const std::string& directory, std::string_view text) {
    for (const std::string& name : platform::files::listRecursively(directory))
        if (platform::files::read(directory + "/" + name).value_or("").find(text) != std::string::npos)
            return true;
    return false;
}

constexpr int kPortalSlot = 38;

/// Once the start's own requests are back, opens the portal's page from the city. Says which step failed, if one did.
std::string openPortalPage(Journey& journey) {
    if (!journey.client.settle())
        return "the start's requests never came back";
    // The portal stands in every player's city; its page learns which city lies beyond, and its button goes there.
    const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(kPortalSlot);
    if (!building || building->uid() != "building_u_portal")
        return "no portal in the city";
    // The city takes taps again only once the page before has gone: the player taps until the page is there.
    if (!journey.client.runUntil([&] {
            if (journey.screen.isVisible("portal_travel_btn"))
                return true;
            if (SceneManager::GetInstance().getActiveSceneName() == "City") {
                CityScene::GetInstance()->moveBuildingIntoScreen(*building);
                journey.client.frame();
                tapSlot(journey.client, kPortalSlot);
                journey.client.advance(0.5);
            }
            return false;
        })) {
        journey.screen.shoot("portal_closed");
        return "no portal page over " + strings::join(journey.screen.documents(), ", ");
    }
    return "";
}

/// Opens the portal's page, taps its way through and waits for the restart that it asks for. Says which step failed,
/// if one did.
std::string portAndRestart(Journey& journey) {
    if (std::string failed = openPortalPage(journey); !failed.empty())
        return failed;
    CityPortalController& portal = CityPortalController::GetInstance();
    if (!journey.client.runUntil(
            [&] { return portal.hasAccountCache() && journey.screen.isVisible("portal_travel_btn"); }))
        return "no linked accounts";
    journey.client.frames(3);
    journey.screen.shoot(User::current()->isPrestigeAccount() ? "portal_home" : "portal");
    if (journey.screen.hasClass("portal_travel_btn", "disabled_btn"))
        return "the open portal's way through is grey";
    AppRestartSerializeClassData::Add<Carried>("Carried");
    journey.screen.tap("portal_travel_btn");
    if (!journey.client.runUntil([&] { return journey.screen.isOpen("portal_splash_popup"); }))
        return "no switch screen";
    if (!journey.client.runUntil([] { return platform::Application::GetInstance().getRestartRequest().has_value(); }))
        return "no restart";
    journey.client.restart();
    if (!journey.reachGame()) {
        std::string open;
        for (const std::string& name : journey.screen.documents())
            open += " " + name;
        return "no game after the restart:" + open;
    }
    return StoredAppRestartData::GetDataForClass("Carried")["page"_k] == "portal" ? "" : "no restart data";
}

TEST(AccountJourney, RegisteringAndSwitchingCitiesComeBackAsTheRightPlayer) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    // The client sends its requests one at a time, so the registration's would wait behind those that the start still
    // has to make, which on a loaded machine take longer than the popups' patience.
    ASSERT_TRUE(journey.client.settle());
    Screen& screen = journey.screen;
    const std::int64_t firstId = User::current()->id();

    AccountManager::Get().loadAccount();
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("v_qd_free_gold"); }));
    screen.tap("free_gold_register");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_email"); }));
    screen.type("email", "player@example.org");
    screen.type("password", kPassword);
    screen.type("confirm_password", kPassword);
    screen.tap("register_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_email_validate"); }));
    screen.tap("check_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_rewards_popup"); }));
    EXPECT_FALSE(screen.isOpen("v_qd_free_gold"));
    EXPECT_EQ(platform::CredentialStore::GetInstance().get()->emailAddress, "player@example.org");

    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    EXPECT_EQ(User::current()->id(), firstId);

    // Registered, the account screens show the address, and lead to the form for another.
    AccountManager::Get().loadAccount();
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("v_qd_loggedin"); }));
    EXPECT_EQ(screen.text("email_address"), "player@example.org");
    screen.tap("change_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_email"); }));
    screen.tap("close_button");
    screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("v_qd_loggedin"); }));

    // A timed trial of the second city is told of as it begins and as it ends. The city's portal lets its player use
    // it.
    EXPECT_TRUE(User::current()->hasPortalAccess());
    const double now = journey.sandbox.holdClock();
    const std::string trial = std::to_string(City::current()->id()) + ".14";
    journey.sandbox.setRecords(
        firstId,
        {{"citybuff", {{trial, {{"buff_id", 14}, {"status", 1}, {"start_time", now}, {"end_time", now + 60}}}}}});
    journey.sandbox.advanceClock(0);
    const auto errorTitle = [] {
        const Ref<rml::Document> popup = Popup::GetPopup("error_popup.rml");
        return popup ? popup->GetData()["title"_k].text() : "";
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return errorTitle() == "trial_active_in_1st_city_title"; }));
    Popup::CloseAll();
    journey.sandbox.advanceClock(61);
    ASSERT_TRUE(journey.client.runUntil([&] { return errorTitle() == "trial_inactive_in_1st_city_title"; }));
    Popup::CloseAll();

    // A new trial opens the portal while it runs. The second city learns how long from the server, and sends the
    // player home when the time is up; its greeting shows on the first visit.
    constexpr double kTrial = 3600;
    const double again = journey.sandbox.advanceClock(0);
    journey.sandbox.setRecords(
        firstId, {{"citybuff",
                   {{trial, {{"buff_id", 14}, {"status", 1}, {"start_time", again}, {"end_time", again + kTrial}}}}}});
    journey.sandbox.advanceClock(0);
    ASSERT_TRUE(journey.client.runUntil([&] { return errorTitle() == "trial_active_in_1st_city_title"; }));
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->canPortLinkedCity(); }));
    ASSERT_EQ(portAndRestart(journey), "");
    const std::int64_t secondId = User::current()->id();
    EXPECT_NE(secondId, firstId);
    EXPECT_TRUE(User::current()->isPrestigeAccount());
    EXPECT_EQ(platform::CredentialStore::GetInstance().get()->emailAddress, "player@example.org");
    // The greeting and the trial's notice come in either order, the one waiting for the other to close.
    bool told = false;
    bool greeted = false;
    for (int step = 0; step < 4 && !(told && greeted); ++step) {
        ASSERT_TRUE(journey.client.runUntil([&] {
            return (!told && errorTitle() == "trial_active_in_2nd_city_title") ||
                   (!greeted && screen.isOpen("portal_greeting_popup"));
        })) << "told "
            << told << ", greeted " << greeted << ", asked "
            << std::ranges::count(journey.sandbox.requests(), "user/get_remaining_trial_duration") << ", trial "
            << json::encode(journey.sandbox.savedPlayer(firstId)["records"]["citybuff"]) << ":"
            << strings::join(screen.documents(), ", ");
        if (!told && errorTitle() == "trial_active_in_2nd_city_title") {
            Popup::Close("error_popup.rml");
            told = true;
        } else {
            screen.tap("ok_button");
            ASSERT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("portal_greeting_popup"); }));
            greeted = true;
        }
    }
    EXPECT_TRUE(DataCache::GetInstance().get("ascend_congratulation")[std::to_string(secondId)].truthy());

    // The trial's buff runs out in the kingdom while its clock stands; the second city's own count then runs out,
    // and the city asks again and hears that no trial runs.
    journey.sandbox.setRecords(firstId, {{"citybuff", {{trial, {{"end_time", again - 1}}}}}});
    journey.client.skip(kTrial + 1);
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("exit_game_popup"); }));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "user/get_remaining_trial_duration"), 2);
    screen.tap("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("portal_splash_popup"); }));
    ASSERT_TRUE(
        journey.client.runUntil([] { return platform::Application::GetInstance().getRestartRequest().has_value(); }));
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    EXPECT_EQ(User::current()->id(), firstId);
    EXPECT_FALSE(User::current()->isPrestigeAccount());
    journey.sandbox.holdClock(false);

    // Unlocked for good, the portal leads to the same second city, which greets the player no more, and back.
    journey.sandbox.setRecords(firstId, {{"empirebonus", {{std::to_string(firstId), {{"unlock_portal", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->canPortLinkedCity(); }));
    ASSERT_EQ(portAndRestart(journey), "");
    EXPECT_EQ(User::current()->id(), secondId);
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(screen.isOpen("portal_greeting_popup"));
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "a portal unlocked for good ends no trial";

    ASSERT_EQ(portAndRestart(journey), "");
    EXPECT_EQ(User::current()->id(), firstId);
    EXPECT_FALSE(User::current()->isPrestigeAccount());

    EXPECT_FALSE(journey.client.logged(kPassword));
    EXPECT_EQ(journey.sandbox.log().find(kPassword), std::string::npos);
    const platform::FileManager& files = platform::FileManager::GetInstance();
    for (const std::string& directory :
         {files.getDocumentDirectory(), files.getCacheDirectory(),
          journey.sandbox.configurationPath().substr(0, journey.sandbox.configurationPath().rfind('/'))})
        EXPECT_FALSE(anyFileHolds(directory, kPassword)) << directory;
}

/// A player without an account who steps through the portal is asked to make one first, and its button leads to the
/// registration; with the account made, a portal that neither a trial nor an unlock opens says why it stays shut.
TEST(AccountJourney, ThePortalAsksForAnAccountFirstAndThenSaysWhyItStaysShut) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    ASSERT_EQ(openPortalPage(journey), "");
    screen.tap("portal_travel_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isVisible("button_0"); }));
    EXPECT_EQ(screen.text("title"), localize("qd_account_second_city_title"));
    EXPECT_EQ(screen.text("button_0"), localize("qd_account_creation_header"));
    journey.client.frames(2);
    screen.shoot("portal_needs_account");
    screen.tap("button_0");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("v_qd_free_gold"); }));
    screen.tap("free_gold_register");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_email"); }));
    screen.type("email", "traveller@example.org");
    screen.type("password", kPassword);
    screen.type("confirm_password", kPassword);
    screen.tap("register_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_email_validate"); }));
    screen.tap("check_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_rewards_popup"); }));
    screen.tap("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("qd_rewards_popup"); }));
    ASSERT_TRUE(AccountManager::Get().getCachedCredential());

    EXPECT_FALSE(City::current()->canPortLinkedCity()) << "no trial runs and the portal is not unlocked";
    ASSERT_EQ(openPortalPage(journey), "");
    EXPECT_EQ(screen.text("portal_state"), localize("portal_confirmation_desc"));
    EXPECT_TRUE(screen.hasClass("portal_travel_btn", "disabled_btn")) << "a shut portal's way through looks open";
    screen.shoot("portal_page_shut");
    screen.tap("portal_travel_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("v_portal_confirmation_popup"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isVisible("ok_button"); }));
    journey.client.frames(2);
    screen.shoot("portal_shut");
    screen.tap("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("v_portal_confirmation_popup"); }));
    EXPECT_FALSE(platform::Application::GetInstance().getRestartRequest()) << "a shut portal takes nobody over";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "account/create_linked_account"), 0);
}

/// A player who turns the registration's offer down first, and later registers, tapping the words in a field to write
/// there, goes off to confirm the address outside the game: the return to the game finds the registration confirmed.
TEST(AccountJourney, ARegistrationConfirmedOutsideTheGameIsTakenUpOnTheReturn) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    const auto offerAnAccount = [&] {
        const std::string failed = openPortalPage(journey);
        if (!failed.empty())
            return failed;
        screen.tap("portal_travel_btn");
        if (!journey.client.runUntil([&] { return screen.isOpen("msg_popup.rml") && screen.isVisible("button_0"); }))
            return std::string("no message that the portal needs an account");
        screen.tap("button_0");
        if (!journey.client.runUntil([&] { return screen.isOpen("v_qd_free_gold"); }))
            return std::string("no offer of an account");
        return std::string();
    };
    ASSERT_EQ(offerAnAccount(), "");
    screen.tap(screen.document("v_qd_free_gold.rml")->GetElementById("close_button"));
    ASSERT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("v_qd_free_gold"); }));
    EXPECT_FALSE(screen.isOpen("qd_email")) << "closing the offer opened the form";

    ASSERT_EQ(offerAnAccount(), "");
    screen.tap("free_gold_register");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_email"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isVisible("qdaccount_email_placeholder"); }));
    // The field's words stand over it; a tap on them puts the cursor in the field.
    screen.tap("qdaccount_email_placeholder");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.find("email")->HasFocus(); }))
        << "the tap on the field's words left the field without the cursor";
    screen.type("email", "wanderer@example.org");
    EXPECT_FALSE(screen.isVisible("qdaccount_email_placeholder")) << "the words stay over what was written";
    screen.type("password", kPassword);
    screen.type("confirm_password", kPassword);
    screen.tap("register_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_email_validate"); }));
    ASSERT_TRUE(journey.client.settle());
    const auto asked = [&] { return std::ranges::count(journey.sandbox.requests(), "qdaccount/is_email_confirmed"); };
    EXPECT_EQ(asked(), 0);

    // The player leaves for the mail, confirms there, and comes back without a tap on the check.
    platform::Application& application = platform::Application::GetInstance();
    application.setState(platform::ApplicationState::Background);
    application.setState(platform::ApplicationState::Active);
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_rewards_popup"); }))
        << "the return found no confirmation over " << strings::join(screen.documents(), ", ");
    EXPECT_EQ(asked(), 1);
    EXPECT_FALSE(screen.isOpen("qd_email_validate"));
    ASSERT_TRUE(AccountManager::Get().getCachedCredential());
    EXPECT_EQ(platform::CredentialStore::GetInstance().get()->emailAddress, "wanderer@example.org");
    journey.client.frames(2);
    screen.shoot("account_confirmed_on_return");

    // Confirmed once, a later return asks no more.
    screen.tap("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("qd_rewards_popup"); }));
    application.setState(platform::ApplicationState::Background);
    application.setState(platform::ApplicationState::Active);
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(asked(), 1);
}

/// The first registration is paid its gold, which the reward popup promises and a report in the mail lists. A changed
/// address later is told with a notice and earns nothing more.
TEST(AccountJourney, TheFirstRegistrationIsPaidItsGoldWithAReportAndAChangedAddressEarnsNoMore) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    Screen& screen = journey.screen;
    const auto gold = [] { return Currency::GetByUID("cur_favor")->getCount(); };
    const auto registerAs = [&](const char* address) {
        ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_email"); }));
        screen.type("email", address);
        screen.type("password", kPassword);
        screen.type("confirm_password", kPassword);
        screen.tap("register_button");
        ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_email_validate"); }));
        screen.tap("check_button");
    };
    const double before = gold();
    AccountManager::Get().loadAccount();
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("v_qd_free_gold"); }));
    screen.tap("free_gold_register");
    ASSERT_NO_FATAL_FAILURE(registerAs("founder@example.org"));
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("qd_rewards_popup"); }));
    // The sample's registration reward is 200 gold.
    ASSERT_TRUE(journey.client.runUntil([&] { return gold() == before + 200; })) << gold() - before;
    screen.tap("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("qd_rewards_popup"); }));

    ASSERT_TRUE(openReport(journey.client, screen, localize("qdaccountreport_title"), "qd_account_create_report.rml"));
    EXPECT_EQ(screen.text("report_title"), localize("qdaccountreport_heading"));
    EXPECT_EQ(screen.text("subject_label"), localize("qdaccountreport_subject"));
    const std::string reward = screen.text("rewards");
    EXPECT_NE(reward.find("200"), std::string::npos) << reward;
    EXPECT_NE(reward.find(localize("cur_favor_name")), std::string::npos) << reward;
    EXPECT_EQ(screen.text("body_label").find("founder@example.org"), std::string::npos);
    journey.client.frames(3);
    screen.shoot("mail_report_account_created");
    for (int i = 0; i < 4 && screen.isOpen("qd_account_create_report.rml"); ++i) {
        screen.pressBack();
        journey.client.advance(0.5);
    }

    // A new address is confirmed with a notice that names it, and no second reward.
    AccountManager::Get().loadAccount();
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("v_qd_loggedin"); }));
    screen.tap("change_button");
    ASSERT_NO_FATAL_FAILURE(registerAs("keeper@example.org"));
    ASSERT_TRUE(journey.client.runUntil([&] {
        return screen.isOpen("msg_popup.rml") &&
               screen.text("description") ==
                   localize("qdaccount_update_email_confirmed_desc", {{"email", "keeper@example.org"}});
    })) << strings::join(screen.documents(), ", ");
    EXPECT_FALSE(screen.isOpen("qd_rewards_popup"));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(gold(), before + 200) << "the reward is paid once";
}

} // namespace
} // namespace veldrane
