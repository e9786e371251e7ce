#include "base/Json.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/events/GameEvents.h"
#include "game/hud/UINavMenu.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/world/TileLocation.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
constexpr int kStrongholdSlot = 1;
constexpr int kSiloSlot = 33;

Ref<SyncedBuilding> at(int slot) {
    return City::current() ? City::current()->getBuildingAtSlot(slot) : Ref<SyncedBuilding>{};
}

/// The silo's page stays open while the silo's next level is built: once the kingdom finishes it, the page's
/// figures follow the new level's longer cut of the slot's rest, without the missile being chosen again.
TEST(SecondReadingPairJourney, TheSilosPageFollowsTheSilosNewLevelWhileItShows) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return at(kSiloSlot) && at(kSiloSlot)->getLevel() == 1; }, kPatience))
        << "the silo is granted";
    // The silo's second level asks for a stronghold of the third.
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 3}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(kStrongholdSlot)->getLevel() == 3; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_stronghold_levelup_popup.rml"); }, kPatience));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_stronghold_levelup_popup.rml"); }, kPatience));

    // The silo's next level is begun; the page opened on the silo while it is built still shows the first level's
    // figures, a quarter off the strike missile's two minutes of rest.
    const Ref<SyncedBuilding> silo = at(kSiloSlot);
    const BuildingContext context = BuildingUtils::GetCityBuildingContext(
        {.uid = silo->uid(), .slot_id = kSiloSlot, .building = silo}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(context, {}, BuildingUtils::GetDefaultUpgradeCallbacks(context));
    ASSERT_TRUE(
        client.runUntil([] { return at(kSiloSlot)->isInProgress() && !at(kSiloSlot)->_expected(); }, kPatience));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSiloSlot));
    client.advance(0.5);
    tapSlot(client, kSiloSlot);
    client.advance(0.5);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_missile_silo_upgrade.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil(
        [&] {
            return screen.find("selected_cooldown") &&
                   screen.text("selected_cooldown") == NumberFormatter::formatTimer(90);
        },
        kPatience))
        << strings::join(screen.documents(), ", ");

    journey.sandbox.advanceClock(121);
    ASSERT_TRUE(client.runUntil([] { return at(kSiloSlot)->getLevel() == 2; }, kPatience));
    // The second level takes three tenths off.
    EXPECT_TRUE(client.runUntil(
        [&] {
            return screen.find("selected_cooldown") &&
                   screen.text("selected_cooldown") == NumberFormatter::formatTimer(84);
        },
        kPatience))
        << " over " << strings::join(screen.documents(), ", ");
    EXPECT_TRUE(screen.isOpen("build_missile_silo_upgrade.rml"));
}

/// A city founded while the kingdom's teleport event runs is a newcomer to the kingdom: its owner, a member of the
/// alliance, is told on the rally's page that it cannot join the alliance's rally until the event ends, and no
/// formation opens.
TEST(SecondReadingPairJourney, AMemberWhoCameDuringTheKingdomsEventIsToldItCannotJoinTheRally) {
    constexpr double kDay = 86400;
    constexpr double kEventStart = 3600;
    constexpr double kEventEnd = 7 * 3600;
    Journey leaderJourney;
    ASSERT_TRUE(leaderJourney.reachGame());
    SandboxProcess& sandbox = leaderJourney.sandbox;
    // The kingdom's clock moves into the hours of the day's event before the member's city is founded.
    const double intoDay = std::fmod(sandbox.advanceClock(0), kDay);
    if (intoDay < kEventStart || intoDay > kEventEnd - 1800)
        sandbox.advanceClock(std::fmod(kEventStart + 120 - intoDay + kDay, kDay));
    Journey memberJourney(sandbox);
    ASSERT_TRUE(memberJourney.reachGame());
    Journey rivalJourney(sandbox);
    ASSERT_TRUE(rivalJourney.reachGame());
    const auto idOf = [](Journey& journey) {
        journey.client.activate();
        return User::current()->id();
    };
    const std::int64_t rivalId = idOf(rivalJourney);
    const TileLocation rivalHome = cityPlace();

    leaderJourney.client.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(foundAlliance(leaderJourney.client, leaderJourney.screen, "Wayfarers", "WAY"));
    memberJourney.client.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(joinAllianceByTag(memberJourney.client, memberJourney.screen, "way"));

    // The leader's rally gathers on the rival's city; the kingdom's time stands while the member looks at it.
    setNewPlayerShield(sandbox, rivalId, false);
    sandbox.holdClock();
    leaderJourney.client.activate();
    bool answered = false;
    std::string refusal;
    NetController::GetInstance().netRequest({.controller = "alliancewar",
                                             .action = "declare_war",
                                             .params = {{"province_id", rivalHome.province_id},
                                                        {"chunk_id", rivalHome.chunk_id},
                                                        {"tile_id", rivalHome.tile_id},
                                                        {"troops", json::encode(Value{{"1", 1}})}},
                                             .callback = [&](const Value&) { answered = true; },
                                             ._onError =
                                                 [&](const NetError& failure) {
                                                     refusal = failure.error;
                                                     answered = true;
                                                 },
                                             ._noqueue = true,
                                             ._silent = true});
    ASSERT_TRUE(leaderJourney.client.runUntil([&] { return answered; }, kPatience));
    ASSERT_EQ(refusal, "");

    memberJourney.client.activate();
    TestClient& client = memberJourney.client;
    Screen& screen = memberJourney.screen;
    const auto rally = [] {
        const AllianceWarController::WarList wars = AllianceWarController::GetInstance().getAttackList();
        return wars.empty() ? nullptr : wars.front();
    };
    ASSERT_TRUE(client.runUntil([&] { return rally() != nullptr; }, kPatience)) << "the member hears of the rally";
    ASSERT_TRUE(client.runUntil(
        [] { return bool(GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince)); }, kPatience))
        << "the kingdom's event runs";
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(client, screen, "tab_wars"));
    screen.tap("tab_wars");
    const std::string row = "war_" + std::to_string(rally()->getAllianceId()) + "_" + std::to_string(rally()->war_id());
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row); }, kPatience));
    screen.tap(row);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("alliance_war.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("join_rally"); }, kPatience));
    screen.tap("join_rally");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(screen.text("description"), localize("alliancewar_cannot_rally_desc_beginner"));
    EXPECT_FALSE(screen.isOpen(FormationScene::kDocument)) << "no formation opens";
    EXPECT_TRUE(screen.isOpen("alliance_war.rml"));
    EXPECT_TRUE(rally()->inRallyState()) << "the rally gathers on without the member";
}

} // namespace
} // namespace veldrane
