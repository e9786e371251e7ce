/*
 * Exercises two things: a registry that loads named components and runs them in two phases, and
 * the setup call that wires popups, the rating prompt and number formatting together. The registry
 * tests share a fixture whose components write into one list, so the order of that list is the
 * result. The setup tests build a client first, then call SetupConfig, and observe the effect
 * through global objects such as RateUs::GetConfig() and g_appDelegate(). Sheet values and records
 * that the setup depends on are put in place before that call.
 */
#include "game/app/flow/ComponentManager.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/SheetConstants.h"
#include "framework/net/NetSession.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/GameUtils.h"
#include "game/app/flow/RateUs.h"
#include "game/app/flow/ResumeController.h"
#include "game/boot/UlvConfig.h"
#include "game/hud/GameAppDelegate.h"
#include "platform/app/Application.h"
#include "platform/device/Device.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;

/// Notes each phase that reaches it.
struct NotingComponent final : Component {
    NotingComponent(std::string name, std::vector<std::string>& calls) : name(std::move(name)), calls(calls) {}
    void OnDefine() override { calls.push_back(name + " define"); }
    void OnStart() override { calls.push_back(name + " start"); }

    std::string name;
    // A reference to the fixture's list, so a component must not run a phase once the fixture is
    // gone.
    std::vector<std::string>& calls;
};

class ComponentManagerTest : public testing::Test {
protected:
    // Modules are defined under the full name and registered under the short one: define("A")
    // creates "AComponent", which RegisterComponent("A") finds. The factory copies the name but
    // captures the fixture itself.
    void define(const std::string& name) {
        ComponentManager::DefineModule(name + "Component", [this, name] { return make<NotingComponent>(name, calls); });
    }

    TestClient client;
    std::vector<std::string> calls;
};

TEST_F(ComponentManagerTest, TheLastRegisteredRunsFirstAndEveryoneDefinesBeforeAnyStarts) {
    define("A");
    define("B");
    ComponentManager::RegisterComponent("A");
    ComponentManager::RegisterComponent("B");
    ComponentManager::RegisterComponent("Bare");
    ComponentManager::RegisterComponent("A");
    // The list is newest first and keeps duplicates: A, B, Bare, A comes back as A, Bare, B, A.
    EXPECT_THAT(ComponentManager::initialization_order(), ElementsAre("A", "Bare", "B", "A"));
    // The answer depends on registration alone, since no module was ever defined for Bare.
    EXPECT_TRUE(ComponentManager::HasComponent("Bare"));
    EXPECT_FALSE(ComponentManager::HasComponent("Unknown"));

    ComponentManager::InitAllComponents();
    // A second call adds nothing to the list. The double registration of A doesn't repeat its
    // phases either, and Bare is passed over without a logged error.
    ComponentManager::InitAllComponents();
    EXPECT_THAT(calls, ElementsAre("A define", "B define", "A start", "B start"));
}

TEST_F(ComponentManagerTest, AModuleThatFailsIsReportedAtEachLoadAndTheOthersStillRun) {
    define("Good");
    ComponentManager::DefineModule("BrokenComponent", []() -> Ref<Object> { throw ScriptError("syntax error"); });
    ComponentManager::DefineModule("MissingComponent",
                                   []() -> Ref<Object> { throw ModuleNotFound("MissingComponent"); });
    // The name inside ModuleNotFound decides. A component whose own module is absent is passed
    // over quietly, as Missing is, but one that fails on another module is reported.
    ComponentManager::DefineModule("NeedyComponent", []() -> Ref<Object> { throw ModuleNotFound("OtherComponent"); });
    ComponentManager::DefineModule("PlainComponent", [] { return make<Object>(); });
    client.expectLog("syntax error");
    client.expectLog("module 'OtherComponent' not found");
    client.expectLog("component PlainComponent must implement Component");
    for (const char* name : {"Good", "Broken", "Missing", "Needy", "Plain"})
        ComponentManager::RegisterComponent(name);
    ComponentManager::InitAllComponents();
    // One registration and one init call give three reports, so a failure is not remembered: the
    // module is tried again at each load.
    EXPECT_EQ(client.countLogged("syntax error"), 3);
    // All three come from Needy; a report for Missing would raise the count.
    EXPECT_EQ(client.countLogged("not found"), 3);
    // Plain loads but is no Component, so neither phase reaches it.
    EXPECT_THAT(calls, ElementsAre("Good define", "Good start"));
    EXPECT_TRUE(ComponentManager::HasComponent("Broken"));
}

TEST(UlvConfigTest, PopupsWaitForAResumeOnlyOnceLoggedIn) {
    TestClient client({.game = true});
    client.writeContent("note.rml", "<rml><body/></rml>");
    UlvConfig::SetupConfig();
    platform::Application& application = platform::Application::GetInstance();
    // Closing all popups before returning gives the next call a clean start, whatever this one
    // opened.
    const auto resumeAndOpen = [&] {
        application.setState(platform::ApplicationState::Background);
        application.setState(platform::ApplicationState::Active);
        const bool opened = bool(Popup::LoadModal("note.rml"));
        Popup::CloseAll();
        return opened;
    };
    ResumeController::GetInstance();
    EXPECT_TRUE(resumeAndOpen());
    client.server().logIn();
    client.frames(2);
    ASSERT_TRUE(NetSession::IsLoggedIn());
    // Once logged in, the same trip through the background holds popups back until the sync
    // request is answered.
    EXPECT_FALSE(resumeAndOpen());
    // The request needs a frame to go out before it can be answered, and the answer needs frames
    // to take effect.
    client.frame();
    client.server().last("sync/get").answer();
    client.frames(2);
    EXPECT_FALSE(ResumeController::GetInstance().isResuming());
    EXPECT_TRUE(Popup::LoadModal("note.rml"));
}

TEST(UlvConfigTest, RatingAsksForTheReviewWhereTheDeviceHasOne) {
    for (const auto family : {platform::DeviceFamily::IOS, platform::DeviceFamily::Android}) {
        // A new client for each family keeps the review count of one pass out of the next.
        TestClient client({.device = platform::DeviceDescription::Sample(family), .game = true});
        syncRecord("GameFeatureCohort", "Global", {{"InAppRatingFeature", 1}});
        UlvConfig::SetupConfig();
        RateUs::GetConfig().rate_me_clicked();
        // The feature is on for both families, yet only iOS counts a request.
        EXPECT_EQ(platform::Device::GetInstance().getReviewRequests(), family == platform::DeviceFamily::IOS ? 1 : 0);
    }
}

TEST(UlvConfigTest, TheRatingPromptShowsTheHowToPlayIconAndShowsItAgainWhenItsTimerEnds) {
    TestClient client({.game = true});
    UlvConfig::SetupConfig();
    GameAppDelegate& delegate = g_appDelegate();
    // Any document stands in for the icon's own.
    delegate.addPiece(HudPiece::HowToPlay, "ok_popup.rml");
    // Adding the piece does not allow it; that takes the prompt's callback below.
    EXPECT_FALSE(delegate.isAllowed(HudPiece::HowToPlay));

    RateUs::GetConfig().show_how_to_play_func();
    EXPECT_TRUE(delegate.isAllowed(HudPiece::HowToPlay));
    const Ref<UIDocument> icon = delegate.documentOf(HudPiece::HowToPlay);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->IsShown());

    // The end of the timer leaves the icon allowed and shown. Only hideHowToPlay takes both back.
    RateUs::GetConfig().on_icon_timer_complete_func();
    EXPECT_TRUE(delegate.isAllowed(HudPiece::HowToPlay));
    EXPECT_TRUE(icon->IsShown());

    delegate.hideHowToPlay();
    EXPECT_FALSE(delegate.isAllowed(HudPiece::HowToPlay));
    EXPECT_FALSE(icon->IsShown());
}

TEST(UlvConfigTest, AmountsAreAbbreviatedOnlyAboveALevelThatTheSheetsSet) {
    TestClient client({.game = true});
    UlvConfig::SetupConfig();
    EXPECT_EQ(NumberFormatter::abbreviateNum(1500), "1,500");
    // The limit itself is still written in full; abbreviation starts one above it.
    EXPECT_EQ(GameUtils::FormatCurrency(1'000'000), "1,000,000");
    EXPECT_EQ(GameUtils::FormatCurrency(1'000'001), NumberFormatter::abbreviateNum(1'000'001, {}, true));

    SheetConstants::SetNamespace("MISC", {{"ABBREVIATION_LEVEL", "1000"}, {"CURRENCY_ABBREVIATION_LEVEL", "many"}});
    // The setup runs again so that the new levels are taken up.
    UlvConfig::SetupConfig();
    EXPECT_EQ(NumberFormatter::abbreviateNum(1500), "1.5K");
    // A currency level that is no number leaves the formatter's own.
    EXPECT_EQ(GameUtils::FormatCurrency(999), "999");
    // 1500 is far below the earlier currency limit of 1,000,000, yet it is shortened, because the
    // general level of 1000 now decides.
    EXPECT_EQ(GameUtils::FormatCurrency(1500), "1.5K");
}

} // namespace
} // namespace veldrane
