#include "framework/data/User.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/flow/AppFlow.h"
#include "game/boot/AppStartupManager.h"
#include "platform/app/Application.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace veldrane
