#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/flow/AppFlow.h"
#include "game/app/flow/ResumeController.h"
#include "game/boot/AppStartupManager.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/quests/gifts/LoginStreakPopupController.h"
#include "game/quests/gifts/UserLoginStreak.h"
#include "game/store/GoldStoreScene.h"
#include "game/store/PromotionController.h"
#include "platform/app/Application.h"
#include "platform/app/ServerTime.h"
#include "platform/device/Device.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/storage/FileManager.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

TEST(FlowJourney, AnAgeLeftOutBringsTheConsentPopupAloneAndThenTheCity) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    EXPECT_FALSE(PageView::GetPopup("coppa_popup_v2"));
    const std::int64_t userId = User::current()->id();
    journey.sandbox.setRecords(
        userId, {{"user", {{std::to_string(userId), {{"tou_response_ts", 1'600'000'000}, {"is_over_age", 0}}}}}});

    journey.client.restart();
    ASSERT_TRUE(journey.client.runUntil([] { return bool(PageView::GetPopup("coppa_popup_v2")); }));
    journey.client.frames(2);
    EXPECT_EQ(AppFlow::GetHandlersInControl(), std::set<std::string>{"tou"});
    EXPECT_EQ(journey.screen.text("confirm"), "I am old enough");

    journey.screen.tap("confirm");
    ASSERT_TRUE(journey.client.runUntil([] {
        return AppStartupManager::getGameFullyStarted() && !PageView::GetPopup("coppa_popup_v2") && Popup::Count() == 0;
    }));
    EXPECT_EQ(User::current()->is_over_age(), 1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(AppFlow::GetHandlersInControl().empty());
}

TEST(FlowJourney, AnAgeDeclinedMeanwhileBringsTheConsentPopupOnceTheResumeHasFetchedTheRecords) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    const std::int64_t userId = User::current()->id();
    journey.sandbox.setRecords(
        userId, {{"user", {{std::to_string(userId), {{"tou_response_ts", 1'600'000'000}, {"is_over_age", 0}}}}}});

    platform::Application& application = platform::Application::GetInstance();
    application.setState(platform::ApplicationState::Background);
    application.setState(platform::ApplicationState::Active);
    ASSERT_TRUE(journey.client.runUntil([] { return bool(PageView::GetPopup("coppa_popup_v2")); }));
    EXPECT_EQ(AppFlow::GetHandlersInControl(), std::set<std::string>{"tou"});
}

/// A player who comes back on another day is offered the login sale in the store, and once the store is left, the
/// day's step of the login streak, whose reward the player claims.
TEST(FlowJourney, AReturningPlayerSeesTheLoginSaleAndThenClaimsTheLoginStreaksStep) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    EXPECT_FALSE(PromotionController::isLoginSaleActive()) << "no login sale on the player's first day";

    journey.sandbox.advanceClock(86400 + 60);
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return PromotionController::isLoginSaleActive(); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "sale_9014"));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("sale_9014"); }, 10))
        << "the store opens where the login sale shows";
    // The sale's buy button, and the store's banner above the list, show the price once the test store sends it.
    const auto prices = [&] {
        std::vector<std::string> shown;
        for (const char* id : {"sale_9014", "store_banner"})
            if (const Ref<rml::Element> holder = journey.screen.find(id)) {
                for (const Ref<rml::Element>& frame : holder->GetElementsByTagName("iframe"))
                    if (const Ref<rml::Document> document = frame->GetContentDocument())
                        if (const Ref<rml::Element> price = document->GetElementById("price"))
                            shown.push_back(price->GetInnerText());
                for (const Ref<rml::Element>& price : holder->GetElementsByClassName("thin_promo_price"))
                    shown.push_back(price->GetInnerText());
            }
        return shown;
    };
    EXPECT_TRUE(journey.client.runUntil([&] { return prices() == std::vector<std::string>{"$9.99", "$9.99"}; }, 10))
        << "shown: " << strings::join(prices(), ", ");
    journey.screen.shoot("login_sale");
    LoginStreakPopupController& streak = LoginStreakPopupController::GetInstance();
    EXPECT_FALSE(streak.isActive()) << "the sale holds the screen";

    // Leaving the store brings the streak, at its first step, since the first day's step was never claimed.
    // A back press that a loaded machine let fall while the store was still busy leaves it open: press again.
    const auto inStore = [] { return SceneManager::GetInstance().getActiveSceneName() == GoldStoreScene::kName; };
    for (int press = 0; press < 5 && inStore(); ++press) {
        journey.screen.pressBack();
        (void)journey.client.runUntil([&] { return !inStore(); }, 5);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return streak.isActive(); }))
        << SceneManager::GetInstance().getActiveSceneName().value_or("") << ": "
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_FALSE(PromotionController::isLoginSaleActive());
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "claim_button"));
    journey.client.frames(3);
    journey.screen.shoot("login_streak");
    ASSERT_TRUE(streak.getUserStreakShown());
    EXPECT_EQ(streak.getUserStreakShown()->streak_uid(), "login_streak_week");
    journey.screen.tap("claim_button");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return streak.isActive() && streak.getUserStreakShown() &&
               streak.getUserStreakShown()->streak_uid() == "login_streak_chest";
    })) << "the claimed streak gives way to the next, in the same popup";
    ASSERT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.unlocalized_title == "login_streak_reward_claimed";
        });
    }));
    EXPECT_EQ(journey.screen.text("title"), "Daily chest");
    // The popup shows the chest in place of the week, and no page of either is left under the other.
    const std::vector<std::string> open = journey.screen.documents();
    EXPECT_EQ(std::ranges::count(open, "v_ulv_daily_login_popup.rml"), 1) << strings::join(open, ", ");
    EXPECT_FALSE(journey.screen.isOpen("ulv_daily_login_chest")) << strings::join(open, ", ");
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !streak.isActive(); }));

    // The daily chest, from the city's daily-login icon, opens in its own document: its reward shows in a popup of
    // its own, and closing that claims it.
    const auto icon = [&] { return journey.screen.find("login_streak_icon_btn"); };
    ASSERT_TRUE(journey.client.runUntil([&] { return icon() && icon()->IsClassSet("due"); }))
        << "the icon marks the chest still to claim";
    journey.screen.tap("login_streak_icon_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return streak.isActive(); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "claim_button"));
    EXPECT_TRUE(journey.screen.isOpen("ulv_daily_login_chest"));
    EXPECT_EQ(journey.screen.text("claim_button"), "Open");
    journey.client.frames(3);
    journey.screen.shoot("login_streak_chest");
    const FavorItem& gold = *FavorItem::GetByUID("pi_gold_100");
    const double goldBefore = gold.getCount();
    journey.screen.tap("claim_button");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "ok_button"));
    EXPECT_TRUE(journey.screen.isOpen("v_vip_reward_popup"));
    EXPECT_NE(journey.screen.find("rewards")->GetInnerText().find("x1"), std::string::npos);
    journey.client.frames(3);
    journey.screen.shoot("login_streak_chest_reward");
    EXPECT_TRUE(streak.isActive()) << "the daily chest waits for its reward's popup";
    journey.screen.tap("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !streak.isActive(); }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(User::current()->id())["records"]["UserLoginStreak"]["2"]["claimed"]
                   .integer() == 1;
    })) << "the sandbox counts the chest claimed";
    EXPECT_TRUE(journey.client.runUntil([&] { return gold.getCount() == goldBefore + 1; }));

    // The city's daily-login icon: with the day's steps claimed it shows the streaks to review, and on the next day,
    // which the kingdom's clock brings while the player stays, it has the sandbox count the day and offers its step.
    ASSERT_TRUE(journey.client.runUntil([&] { return icon() && !icon()->IsClassSet("due"); }))
        << "the icon shows among the city's gifts, with nothing to claim";
    journey.screen.shoot("login_streak_icon");
    journey.screen.tap("login_streak_icon_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return streak.isActive(); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "close_button"));
    EXPECT_FALSE(journey.screen.isVisible("claim_button")) << "a review claims nothing";
    EXPECT_NE(journey.screen.find("steps")->GetInnerText(), "");
    journey.screen.shoot("login_streak_review");
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !streak.isActive(); }));

    const Ref<UserLoginStreak> week = UserLoginStreak::GetAllByPriority().front();
    ASSERT_EQ(week->streak_step(), 1);
    const double nextDay = week->next_ts();
    ASSERT_GT(nextDay, 0);
    journey.sandbox.advanceClock(86400 + 60);
    ASSERT_TRUE(journey.client.runUntil([&] { return serverTime() >= nextDay; }))
        << "the client learns the kingdom's time from its next answer";
    journey.screen.tap("login_streak_icon_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return streak.isActive() && streak.getUserStreakShown(); }))
        << "the refreshed streak opens at its second step";
    EXPECT_EQ(streak.getUserStreakShown()->streak_step(), 2);
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "claim_button"));
    journey.client.frames(3);
    journey.screen.shoot("login_streak_next_day");
    journey.screen.tap("claim_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return week->isClaimed() && streak.getUserStreakShown() != week; }));
    ASSERT_TRUE(streak.isActive()) << "the daily chest's next step follows";
    EXPECT_EQ(streak.getUserStreakShown()->streak_step(), 2);
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !streak.isActive(); }));
    EXPECT_TRUE(week->isClaimed());
    EXPECT_EQ(week->streak_step(), 2);

    // Each day's claim is reported: the second day's of the week's streak names the streak and what it gave.
    ASSERT_TRUE(openReport(journey.client, journey.screen, localize("dailyloginreport_subject_week", {{"day", 2}}),
                           "daily_login_report.rml"));
    EXPECT_EQ(journey.screen.text("report_title"), localize("dailyloginreport_heading"));
    EXPECT_EQ(journey.screen.text("from_label"), localize("dailyloginreport_title_week", {{"day", 2}}));
    EXPECT_EQ(journey.screen.text("streak_name"), localize("login_streak_title"));
    EXPECT_EQ(journey.screen.text("streak_day"), localize("dailyloginreport_day", {{"day", 2}}));
    const std::string rewards = journey.screen.text("rewards");
    EXPECT_FALSE(rewards.empty());
    EXPECT_EQ(rewards.find(localize("report_nothing")), std::string::npos) << "the day's step gives something";
    EXPECT_EQ(rewards.find("_name"), std::string::npos) << rewards;
    journey.client.frames(3);
    journey.screen.shoot("login_streak_report");
}

/// A release newer than the client's own, once the kingdom offers it, brings the download popup at the next start:
/// "Later" leads to the city, and at the start after that the popup comes again, whose "Get It" opens the store.
TEST(FlowJourney, ANewerReleaseBringsTheDownloadPopupAtEachStart) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    EXPECT_FALSE(PageView::GetPopup("download_popup")) << "no release is offered";

    // One no newer than the client's own is no reason to ask.
    journey.sandbox.kingdom({{"release", "0.1.0"}, {"release_url", "https://store.example/veldrane"}});
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    EXPECT_FALSE(PageView::GetPopup("download_popup"));

    journey.sandbox.kingdom({{"release", "0.10.2"}, {"release_url", "https://store.example/veldrane"}});
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(PageView::GetPopup("download_popup")); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "later"));
    EXPECT_EQ(AppFlow::GetHandlersInControl(), std::set<std::string>{"downloadpopup"});
    EXPECT_EQ(journey.screen.text("title"), "A New Version");
    EXPECT_EQ(journey.screen.text("description"), "Version 0.10.2 of the game is out. Get it from the store?");
    journey.client.frames(3);
    journey.screen.shoot("download_popup");
    journey.screen.tap("later");
    ASSERT_TRUE(journey.client.runUntil([] { return !PageView::GetPopup("download_popup") && Popup::Count() == 0; }));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(AppFlow::GetHandlersInControl().empty());
    EXPECT_TRUE(journey.client.runUntil([&] {
        return std::ranges::count(journey.sandbox.requests(), "biclient/send_download_popup_event") == 1;
    })) << "the player's answer is reported";
    EXPECT_EQ(platform::Device::GetInstance().getLastOpenedURL(), "");

    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "download"));
    EXPECT_EQ(journey.screen.text("download"), "Get It");
    journey.screen.tap("download");
    ASSERT_TRUE(journey.client.runUntil([] { return !PageView::GetPopup("download_popup"); }));
    EXPECT_EQ(platform::Device::GetInstance().getLastOpenedURL(), "https://store.example/veldrane");

    // Once withdrawn, the kingdom offers none again.
    journey.sandbox.kingdom({{"release", ""}});
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    EXPECT_FALSE(PageView::GetPopup("download_popup"));
}

/// A launcher build lists the games that its configuration names, and the one that the player picks starts as if the
/// build were made for it, keeping its files in a folder of its own.
TEST(FlowJourney, ALauncherBuildStartsTheGameThatThePlayerPicks) {
    Journey journey({"-udeployment=\"launcher\"", "-ugames={\"yarl\":\"Veldrane\"}"});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("games_launcher"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.visibleWithClass("demo_container").size() == 1; }));
    const Ref<rml::Element> game = journey.screen.visibleWithClass("demo_container").front();
    EXPECT_EQ(game->GetInnerText(), "Veldrane");
    journey.client.frames(2);
    journey.screen.shoot("games_launcher");
    EXPECT_FALSE(AppStartupManager::getGameFullyStarted()) << "nothing starts before a game is picked";

    journey.screen.tap(game);
    ASSERT_TRUE(journey.reachGame());
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(platform::FileManager::GetInstance().getDocumentDirectory().ends_with("/yarl"));
}

/// A claim of the login streak that the server fails leaves the step unclaimed: the popup moves on to the next streak
/// and claims nothing, and the next start offers the step again, whose claim then goes through.
TEST(FlowJourney, ALoginStreakClaimThatFailsIsOfferedAgainAtTheNextStart) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    // The controller is made anew with each start.
    const auto streak = []() -> LoginStreakPopupController& { return LoginStreakPopupController::GetInstance(); };
    const auto shown = [&] {
        return streak().isActive() && streak().getUserStreakShown() ? streak().getUserStreakShown()->streak_uid()
                                                                    : std::string();
    };
    const auto openFromIcon = [&] {
        ASSERT_TRUE(journey.client.runUntil([&] {
            const Ref<rml::Element> icon = journey.screen.find("login_streak_icon_btn");
            return icon && icon->IsClassSet("due");
        }));
        journey.screen.tap("login_streak_icon_btn");
        ASSERT_TRUE(journey.client.runUntil([&] { return shown() == "login_streak_week"; })) << shown();
        ASSERT_TRUE(showsSoon(journey.client, journey.screen, "claim_button"));
    };
    const auto weekClaimed = [&] {
        return journey.sandbox.savedPlayer(User::current()->id())["records"]["UserLoginStreak"]["1"]["claimed"]
            .integer();
    };

    journey.sandbox.fail({.match = "login_streak/claim", .count = 1});
    openFromIcon();
    journey.screen.tap("claim_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return shown() == "login_streak_chest"; }))
        << "the failed streak gives way to the next: " << shown();
    const Ref<UserLoginStreak> week = UserLoginStreak::GetAllByPriority().front();
    EXPECT_TRUE(week->claimFailed());
    EXPECT_FALSE(week->isClaimed());
    EXPECT_FALSE(std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
        return toast.unlocalized_title == "login_streak_reward_claimed";
    })) << "nothing was claimed";
    EXPECT_EQ(weekClaimed(), 0);
    journey.client.frames(3);
    journey.screen.shoot("login_streak_claim_failed");
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !streak().isActive(); }))
        << strings::join(journey.screen.documents(), ", ");
    Popup::CloseAll();

    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    openFromIcon();
    journey.screen.tap("claim_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return weekClaimed() == 1; })) << "the claim goes through this time";
    EXPECT_TRUE(journey.client.runUntil([&] { return shown() == "login_streak_chest"; }));

    // The daily chest, opened from the icon in its own document, is claimed as its reward's popup closes; when that
    // claim fails, no message tells of it either, and the chest stays unclaimed.
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !streak().isActive(); }));
    const auto chestClaimed = [&] {
        return journey.sandbox.savedPlayer(User::current()->id())["records"]["UserLoginStreak"]["2"]["claimed"]
            .integer();
    };
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<rml::Element> icon = journey.screen.find("login_streak_icon_btn");
        return icon && icon->IsClassSet("due");
    }));
    journey.sandbox.fail({.match = "login_streak/claim", .count = 1});
    journey.screen.tap("login_streak_icon_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return shown() == "login_streak_chest"; })) << shown();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ulv_daily_login_chest"); }));
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "claim_button"));
    const Ref<UserLoginStreak> chest = streak().getUserStreakShown();
    journey.screen.tap("claim_button");
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "ok_button"));
    journey.screen.tap("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return chest->claimFailed(); })) << "the failed claim is not marked";
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(chestClaimed(), 0);
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "the failed claim put up the server's error";
    EXPECT_FALSE(streak().isActive());

    // The next start offers the chest again.
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<rml::Element> icon = journey.screen.find("login_streak_icon_btn");
        return icon && icon->IsClassSet("due");
    })) << "the unclaimed chest is not due again";
    journey.screen.tap("login_streak_icon_btn");
    EXPECT_TRUE(journey.client.runUntil([&] { return shown() == "login_streak_chest"; })) << shown();
}

/// A return from the background whose fetch the server fails still ends the resume: the player sees no server error,
/// and popups open again, the login streak's among them.
TEST(FlowJourney, AResumeWhoseFetchFailsStillEndsAndLetsPopupsOpen) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    const auto fetches = [&] { return std::ranges::count(journey.sandbox.requests(), "sync/get"); };
    const auto before = fetches();
    journey.sandbox.fail({.match = "sync/get", .count = 1});
    platform::Application& application = platform::Application::GetInstance();
    application.setState(platform::ApplicationState::Background);
    application.setState(platform::ApplicationState::Active);
    ASSERT_TRUE(journey.client.runUntil([&] { return fetches() > before; }));
    ASSERT_TRUE(journey.client.runUntil([] { return !ResumeController::GetInstance().isResuming(); }))
        << "the failed fetch ends the resume";
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "the resume's fetch fails quietly";

    journey.screen.tap("login_streak_icon_btn");
    EXPECT_TRUE(journey.client.runUntil([] { return LoginStreakPopupController::GetInstance().isActive(); }))
        << "a popup opens after the failed resume";
}

/// An age confirmation that the server fails closes the consent popup with the server's error, and the consent asks
/// again once that is closed, until the confirmation goes through.
TEST(FlowJourney, AConsentThatTheServerFailsIsAskedForAgain) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t userId = User::current()->id();
    journey.sandbox.setRecords(
        userId, {{"user", {{std::to_string(userId), {{"tou_response_ts", 1'600'000'000}, {"is_over_age", 0}}}}}});
    journey.client.restart();
    ASSERT_TRUE(journey.client.runUntil([] { return bool(PageView::GetPopup("coppa_popup_v2")); }));
    journey.client.frames(2);

    journey.sandbox.fail({.match = "user/accept_tou", .count = 1});
    journey.screen.tap("confirm");
    ASSERT_TRUE(journey.client.runUntil([] { return bool(Popup::GetPopup("error_popup.rml")); }));
    EXPECT_EQ(User::current()->is_over_age(), 0);
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([] { return bool(PageView::GetPopup("coppa_popup_v2")); }))
        << "the consent asks again";
    ASSERT_TRUE(showsSoon(journey.client, journey.screen, "confirm"));
    journey.client.frames(2);
    journey.screen.tap("confirm");
    ASSERT_TRUE(journey.client.runUntil([] {
        return AppStartupManager::getGameFullyStarted() && !PageView::GetPopup("coppa_popup_v2") && Popup::Count() == 0;
    }));
    EXPECT_EQ(User::current()->is_over_age(), 1);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "user/accept_tou"), 2);
}

} // namespace
} // namespace veldrane
